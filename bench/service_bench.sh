#!/usr/bin/env bash
# The running service under wine, measured from outside, for two builds side
# by side ("before" and "after"), in one wine prefix made for the run:
#
#   - CPU of zambersvc.exe -debug and of the prefix's wineserver over SECONDS,
#     read from /proc/<pid>/stat, with 1, 100, 1,000 and 10,000 stored tasks
#     of which none is due, and with 1,000 of which 10 are due every second
#     (their program is missing, so the figure is the service's own work:
#     the start attempt and the log line, not a new process);
#   - the service's memory (VmRSS) at the end of each of those runs;
#   - the delay from a reg.exe change that switches a task on to its first
#     start, over TRIES tries (from reg.exe's end to the log line);
#   - the task editor's and the task overview's opening times with 1,000 stored tasks and the log
#     viewer's with a 20 MB log (bench/zamber_ui_bench.exe, on Xvfb when no
#     display is there);
#   - the time from StartService to RUNNING of the installed service with 1,
#     1,000 and 10,000 stored tasks (START_SIZES), START_TRIES starts each, as
#     tools/zbdctl.exe starttime measures it in one process: StartService,
#     then the status every 2 ms; also how many START_PENDING check points it
#     saw on the way.
#
# The tasks are stored with wine's reg.exe (reg import). The load average is
# printed with every figure: the machine may be shared.
#
# Usage: bench/service_bench.sh --before DIR [--after DIR] [--seconds 60]
#          [--sizes "1 100 1000 10000"] [--tries 20] [--skip cpu,delay,ui,start] [--settle 35] [--warmup 40]
#          [--start-sizes "1 1000 10000"] [--start-tries 3] [--zbdctl FILE]
#   DIR holds zambersvc.exe and zamber.exe of one build (after: build/windows/bin).
set -uo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BEFORE=""
AFTER="$ROOT/build/windows/bin"
UI_BENCH="$ROOT/build/windows/bench/zamber_ui_bench.exe"
ZBDCTL="$ROOT/build/windows/tools/zbdctl.exe"
START_SIZES="1 1000 10000"
START_TRIES=3
SECONDS_PER_RUN=60
SIZES="1 100 1000 10000"
TRIES=20
SKIP=""
# The wineserver writes a changed registry to disk 30 s after the change:
# with 10,000 tasks that is seconds of its time, which belongs to reg.exe's
# import, not to the service. A CPU run starts after it.
SETTLE=35
# After its start the service reads and holds every task and shows every
# task's next run time to other programs (with 10,000 tasks that is some
# 20 s of work under wine, once): the CPU window starts after it.
WARMUP=40
while (($#)); do
    case "$1" in
        --before) BEFORE="$2"; shift 2 ;;
        --after) AFTER="$2"; shift 2 ;;
        --seconds) SECONDS_PER_RUN="$2"; shift 2 ;;
        --sizes) SIZES="$2"; shift 2 ;;
        --tries) TRIES="$2"; shift 2 ;;
        --skip) SKIP="$2"; shift 2 ;;
        --settle) SETTLE="$2"; shift 2 ;;
        --warmup) WARMUP="$2"; shift 2 ;;
        --ui-bench) UI_BENCH="$2"; shift 2 ;;
        --start-sizes) START_SIZES="$2"; shift 2 ;;
        --start-tries) START_TRIES="$2"; shift 2 ;;
        --zbdctl) ZBDCTL="$2"; shift 2 ;;
        *) echo "unknown argument $1" >&2; exit 2 ;;
    esac
done
VARIANTS=()
[[ -n "$BEFORE" ]] && VARIANTS+=(before)
VARIANTS+=(after)
declare -A BIN=([before]="$BEFORE" [after]="$AFTER")
for v in "${VARIANTS[@]}"; do
    [[ -f "${BIN[$v]}/zambersvc.exe" ]] || { echo "no zambersvc.exe in ${BIN[$v]}" >&2; exit 2; }
done
skipped() { [[ ",$SKIP," == *",$1,"* ]]; }

export WINEARCH=win64 WINEDEBUG=-all
WINEPREFIX="$(mktemp -d /tmp/zamber-bench.XXXXXX)"
export WINEPREFIX
WORK="$WINEPREFIX/bench-work"
mkdir -p "$WORK"
SERVICE_PID=""
XVFB_PID=""
FIFO="$WORK/stdin"
mkfifo "$FIFO"
exec 3<>"$FIFO"  # held open: the service's standard input; a line on it stops -debug

cleanup() {
    [[ -n "$SERVICE_PID" ]] && kill "$SERVICE_PID" 2>/dev/null
    wineserver -k >/dev/null 2>&1 || true  # this run's prefix only
    wineserver -w >/dev/null 2>&1 || true
    [[ -n "$XVFB_PID" ]] && kill "$XVFB_PID" 2>/dev/null
    rm -rf "$WINEPREFIX"
}
trap cleanup EXIT

wineboot -i >/dev/null 2>&1
wineserver -w >/dev/null 2>&1
wineserver -p  # one wineserver for the whole run, also while no wine program runs
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1

load() { cut -d' ' -f1 /proc/loadavg; }
now() { date +%s.%N; }
# b - a, in seconds with two decimals.
since() { awk -v a="$1" -v b="${2:-$(now)}" 'BEGIN { printf "%.2f", b - a }'; }
# utime + stime of a process in clock ticks.
ticks() {
    [[ -n "$1" && -r "/proc/$1/stat" ]] || { echo 0; return; }
    awk '{ print $14 + $15 }' "/proc/$1/stat"
}
CLK_TCK=$(getconf CLK_TCK)

# The wineserver of this prefix: the one whose working folder is the prefix's
# server folder (server-<device>-<inode> of the prefix, under a temporary folder).
wineserver_pid() {
    local dir
    dir="server-$(printf '%x' "$(stat -c %d "$WINEPREFIX")")-$(printf '%x' "$(stat -c %i "$WINEPREFIX")")"
    for p in $(pgrep -x wineserver64; pgrep -x wineserver); do
        [[ "$(readlink "/proc/$p/cwd" 2>/dev/null)" == */"$dir" ]] && { echo "$p"; return; }
    done
}

# gen_reg FILE TASKS DUE PROBE: a .reg file with TASKS tasks, the first DUE of
# them due every second (a missing program), the others not due for an hour
# (plain, limited to days and a window, a fixed start time, disabled, in
# turn); with PROBE=1 also the task "Probe", switched off, every second.
gen_reg() {
    awk -v n="$2" -v due="$3" -v probe="$4" 'BEGIN {
        printf "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Tavrel\\Orvik\\Settings]\r\n\"SchedulerEnable\"=\"True\"\r\n\"Programs\"=\""
        for (i = 0; i < n; i++) printf "%sTask %d", (i ? "," : ""), i
        if (probe) printf ",Probe"
        printf "\"\r\n\r\n"
        for (i = 0; i < n; i++) {
            k = i % 4; d = i < due
            printf "[HKEY_LOCAL_MACHINE\\Software\\Tavrel\\Orvik\\Task %d]\r\n", i
            printf "\"Enabled\"=\"%s\"\r\n", (k == 3 && !d) ? "False" : "True"
            printf "\"Interval\"=\"%s\"\r\n\"StartupDelay\"=\"%s\"\r\n", d ? "1S" : "1H", d ? "" : "1H"
            printf "\"Parameters\"=\"-n %d\"\r\n", i
            printf "\"Path\"=\"C:\\\\zb-missing\\\\run %d.exe\"\r\n", i
            e = (k == 1 || k == 2) && !d
            printf "\"EnhancedOptions\"=\"%s\"\r\n", e ? "True" : "False"
            split("Monday Thuesday Wednesday Thursday Friday Saturday Sunday", days, " ")
            for (j = 1; j <= 7; j++) printf "\"%s\"=\"%s\"\r\n", days[j], e ? "True" : "False"
            printf "\"TimeLimitation\"=\"%s\"\r\n", (k == 1 && e) ? "True" : "False"
            printf "\"StartTime\"=\"00:00:00\"\r\n\"StopTime\"=\"23:59:59\"\r\n\"StartTime2\"=\"03:00:00\"\r\n"
            printf "\"StartTimeTrigger\"=\"%s\"\r\n\"Taskoption\"=\"0\"\r\n\r\n", (k == 2 && e) ? "True" : "False"
        }
        if (probe) {
            printf "[HKEY_LOCAL_MACHINE\\Software\\Tavrel\\Orvik\\Probe]\r\n\"Enabled\"=\"False\"\r\n\"Interval\"=\"1S\"\r\n"
            printf "\"Path\"=\"C:\\\\windows\\\\system32\\\\cmd.exe\"\r\n\"Parameters\"=\"/c exit\"\r\n\"Taskoption\"=\"0\"\r\n\r\n"
        }
    }' > "$1"
}

# store TASKS DUE PROBE: replaces the whole store with reg.exe.
store() {
    local file="$WORK/tasks-$1-$2-$3.reg"
    [[ -f "$file" ]] || gen_reg "$file" "$1" "$2" "$3"
    wine reg delete 'HKLM\Software\Tavrel' /f >/dev/null 2>&1
    wine reg import "Z:${file//\//\\}" >/dev/null 2>&1 || echo "reg import failed for $file" >&2
}

# start_service VARIANT: zambersvc.exe -debug from its own program folder;
# returns once it has started serving (it writes "running" into Options.ini).
start_service() {
    local dir="$WINEPREFIX/drive_c/zb-$1"
    mkdir -p "$dir"
    cp "${BIN[$1]}/zambersvc.exe" "$dir/"
    rm -f "$dir/Options.ini" "$dir/LogFile.txt"
    (cd "$dir" && exec wine zambersvc.exe -debug) <&3 >/dev/null 2>&1 &
    SERVICE_PID=$!
    for _ in $(seq 1200); do
        grep -qs running "$dir/Options.ini" && break
        sleep 0.1
    done
    [[ "$(cat "/proc/$SERVICE_PID/comm" 2>/dev/null)" == zambersvc.exe ]] || echo "(pid $SERVICE_PID is $(cat /proc/$SERVICE_PID/comm 2>/dev/null))" >&2
}

stop_service() {
    [[ -z "$SERVICE_PID" ]] && return
    echo >&3
    for _ in $(seq 100); do
        kill -0 "$SERVICE_PID" 2>/dev/null || break
        sleep 0.1
    done
    kill "$SERVICE_PID" 2>/dev/null
    wait "$SERVICE_PID" 2>/dev/null
    SERVICE_PID=""
}

# The starts of the task "Probe" in a log file (0 while there is none).
probe_starts() { local n; n=$(grep -cs '<Probe>' "$1"); echo "${n:-0}"; }

rss_mb() { awk '/VmRSS/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status" 2>/dev/null; }

# cpu_run VARIANT TASKS DUE: one row of the CPU table.
cpu_run() {
    store "$2" "$3" 0
    sleep "$SETTLE"  # the import saved to disk
    start_service "$1"
    sleep "$WARMUP"  # the first passes read and hold everything
    local server svc0 srv0 t0 l0 svc1 srv1 t1 l1 rss
    server="$(wineserver_pid)"
    svc0=$(ticks "$SERVICE_PID"); srv0=$(ticks "$server"); t0=$(now); l0=$(load)
    sleep "$SECONDS_PER_RUN"
    svc1=$(ticks "$SERVICE_PID"); srv1=$(ticks "$server"); t1=$(now); l1=$(load)
    rss=$(rss_mb "$SERVICE_PID")
    stop_service
    awk -v v="$1" -v n="$2" -v d="$3" -v a="$((svc1 - svc0))" -v b="$((srv1 - srv0))" -v hz="$CLK_TCK" \
        -v t="$(since "$t0" "$t1")" -v rss="$rss" -v l0="$l0" -v l1="$l1" 'BEGIN {
        s = a / hz / t * 100; w = b / hz / t * 100
        printf "| %-6s | %6d | %3d | %7.2f %% | %7.2f %% | %7.2f %% | %7s MB | %s-%s |\n", v, n, d, s, w, s + w, rss, l0, l1
    }'
}

echo "zamber service bench, $(date '+%Y-%m-%d %H:%M'), $(nproc) cores, wine $(wine --version 2>/dev/null)"
echo "prefix $WINEPREFIX; before: ${BEFORE:-(none)}; after: $AFTER"

if ! skipped cpu; then
    echo
    echo "CPU share of one core over ${SECONDS_PER_RUN} s (service, its wineserver, both), memory of the service"
    echo "| build  |  tasks | due | zambersvc | wineserver |     total |        RSS | load |"
    echo "|--------|-------:|----:|----------:|-----------:|----------:|-----------:|------|"
    # The prefix alone, without the service: what the wineserver does anyway.
    server="$(wineserver_pid)"
    s0=$(ticks "$server"); t0=$(now); l0=$(load)
    sleep "$SECONDS_PER_RUN"
    s1=$(ticks "$server"); t1=$(now)
    awk -v b="$((s1 - s0))" -v hz="$CLK_TCK" -v t="$(since "$t0" "$t1")" -v l0="$l0" -v l1="$(load)" \
        'BEGIN { printf "| (none) |      - |   - |         - | %7.2f %% |         - |          - | %s-%s |\n", b / hz / t * 100, l0, l1 }'
    for n in $SIZES; do
        for v in "${VARIANTS[@]}"; do cpu_run "$v" "$n" 0; done
    done
    for v in "${VARIANTS[@]}"; do cpu_run "$v" 1000 10; done
fi

if ! skipped delay; then
    echo
    echo "Delay from reg.exe switching a task on (1,000 idle tasks besides) to its first start, ${TRIES} tries"
    store 1000 0 1
    for v in "${VARIANTS[@]}"; do
        start_service "$v"
        sleep 8
        log="$WINEPREFIX/drive_c/zb-$v/LogFile.txt"
        delays=()
        l0=$(load)
        for _ in $(seq "$TRIES"); do
            before=$(probe_starts "$log")
            wine reg add 'HKLM\Software\Tavrel\Orvik\Probe' /v Enabled /d True /f >/dev/null 2>&1
            t0=$(now)
            while (($(probe_starts "$log") <= before)); do
                sleep 0.02
                (($(since "$t0" | cut -d. -f1) >= 30)) && break
            done
            delays+=("$(since "$t0")")
            wine reg add 'HKLM\Software\Tavrel\Orvik\Probe' /v Enabled /d False /f >/dev/null 2>&1
            sleep 1.5
        done
        stop_service
        printf '%s\n' "${delays[@]}" | sort -n | awk -v v="$v" -v l0="$l0" -v l1="$(load)" '
            { d[NR] = $1; sum += $1 }
            END { printf "%-6s: median %.2f s, mean %.2f s, min %.2f s, max %.2f s over %d tries (load %s-%s)\n",
                         v, d[int((NR + 1) / 2)], sum / NR, d[1], d[NR], NR, l0, l1 }'
    done
fi

if ! skipped start; then
    echo
    echo "Time from StartService to RUNNING of the installed service, ${START_TRIES} starts per row"
    echo "| build  |  tasks | median ms | min ms | max ms | START_PENDING check points | load |"
    echo "|--------|-------:|----------:|-------:|-------:|---------------------------:|------|"
    ctl_dir="$WINEPREFIX/drive_c/zb-ctl"
    mkdir -p "$ctl_dir"
    cp "$ZBDCTL" "$ctl_dir/zbdctl.exe"
    # Services run only while some program runs in the prefix.
    (cd "$ctl_dir" && exec wine zbdctl.exe hold) </dev/null >/dev/null 2>&1 &
    HOLDER_PID=$!
    zbdctl() { (cd "$ctl_dir" && wine zbdctl.exe "$@" 2>/dev/null | tr -d '\r'); }
    for n in $START_SIZES; do
        store "$n" 0 0
        sleep "$SETTLE"  # the import saved to disk
        for v in "${VARIANTS[@]}"; do
            dir="$WINEPREFIX/drive_c/zb-start-$v"
            mkdir -p "$dir"
            cp "${BIN[$v]}/zambersvc.exe" "$dir/"
            (cd "$dir" && wine zambersvc.exe -install >/dev/null 2>&1)
            wine sc config ZBD start= demand >/dev/null 2>&1
            l0=$(load)
            times=()
            points=()
            for _ in $(seq "$START_TRIES"); do
                out="$(zbdctl starttime ZBD 120)"
                times+=("$(sed -n 's/.*ms=\([0-9]*\).*/\1/p' <<<"$out")")
                points+=("$(sed -n 's/.*checkpoints=\([0-9]*\).*/\1/p' <<<"$out")")
                [[ "$out" == *"state=4"* ]] || echo "(start of $v with $n tasks: $out)" >&2
                wine sc stop ZBD >/dev/null 2>&1
                zbdctl wait ZBD 1 120 >/dev/null
            done
            (cd "$dir" && wine zambersvc.exe -uninstall >/dev/null 2>&1)
            printf '%s\n' "${times[@]}" | sort -n | awk -v v="$v" -v n="$n" -v p="${points[*]}" -v l0="$l0" -v l1="$(load)" '
                { t[NR] = $1 }
                END { printf "| %-6s | %6d | %9d | %6d | %6d | %26s | %s-%s |\n", v, n, t[int((NR + 1) / 2)], t[1], t[NR], p, l0, l1 }'
        done
    done
    kill "$HOLDER_PID" 2>/dev/null
fi

if ! skipped ui; then
    echo
    echo "Opening times of zamber.exe (menu command to the window drawn): the task editor and the task overview with 1,000 stored tasks, the log viewer with a 20 MB log"
    if [[ -z "${DISPLAY:-}" ]] || ! xdpyinfo >/dev/null 2>&1; then
        n=99
        while [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]]; do n=$((n + 1)); done
        Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
        XVFB_PID=$!
        export DISPLAY=":$n"
        for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    fi
    store 1000 0 0
    # The editor ends the program without the service "ZBD": install it, started by hand only.
    svc="$WINEPREFIX/drive_c/zb-service"
    mkdir -p "$svc"
    cp "$AFTER/zambersvc.exe" "$svc/"
    (cd "$svc" && wine zambersvc.exe -install >/dev/null 2>&1)
    wine sc config ZBD start= demand >/dev/null 2>&1
    for v in "${VARIANTS[@]}"; do
        echo "$v (load $(load)):"
        wine "Z:${UI_BENCH//\//\\}" "Z:${BIN[$v]//\//\\}\\zamber.exe" "C:\\zb-ui-$v" --tries 3 --last-runs 1000 2>&1 | sed 's/^/  /'
    done
    (cd "$svc" && wine zambersvc.exe -uninstall >/dev/null 2>&1)
fi

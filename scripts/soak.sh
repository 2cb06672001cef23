#!/usr/bin/env bash
# The soak run: the real service under wine for MINUTES (default 30) with
# 1,000 tasks, 20 of them due every second, each starting soakmarker.exe,
# which appends the task's name and its own time to marks\<task>.txt. Beside
# it, three loops:
#   changes: reg.exe disables and enables tasks, deletes and restores keys,
#            renames tasks (copy, delete, list) and back, adds and removes
#            tasks, flips flags of the quiet tasks and the global switch;
#   holders: soaktool holds LogFile.txt open for reading (as a viewer does:
#            appends go on, renaming it is refused) or locks it exclusively
#            for a few seconds (the service cannot write its lines);
#   monitor: every 5 s the service's state, process id, handle count and memory.
# LogFile.txt is filled to just below its size limit at the start, so that it
# is renamed to LogFile.old.txt during the run (later when a reader holds it).
#
# At the end it checks and prints in a table:
#   - the service ran all the time, in one process;
#   - every run the markers show has its end record in RunHistory.txt;
#   - every start of the marker has its log line and every log line its
#     start, except for starts while the log was locked; those are counted
#     and must equal the lines the service reported in its event log entries
#     "<n> Zeilen konnten nicht in LogFile.txt geschrieben werden";
#   - handle count and memory of the service: the median of the last quarter
#     of the run at most 10 % (+10 handles, +2 MB) above that of the first;
#   - no task started while it was disabled, deleted, renamed away, or while
#     the global switch was off. A change is in force from the second after
#     the one in which reg.exe returned: the pass running when it returns
#     (one pass, never two at once) has read the flag before it and may still
#     start the task, its line stamped with that second or the next. A start
#     stamped later, before the change that allows it again began, is a fault.
#     The same holds for a start without a line (the log locked), its marker
#     time allowed up to 30 s behind its start (wine starts processes slowly).
#
# Usage: soak.sh [MINUTES] [ZAMBERSVC.EXE ZBDCTL.EXE SOAKMARKER.EXE SOAKTOOL.EXE]
# (scripts/soak_report.py RESULTS prints the table of a finished run again.)
# Without the programs it builds them (build/windows). The results stay in
# $ZAMBER_SOAK_OUT (default build/soak/<date-time>): the log files, the
# markers, the change and holder records, the samples and report.txt.
# The number of tasks due every second can be set with ZAMBER_SOAK_FAST.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

MINUTES="${1:-30}"
FAST="${ZAMBER_SOAK_FAST:-20}"
TOTAL=1000
if (($# >= 5)); then
    SVC_EXE="$2" CTL_EXE="$3" MARKER_EXE="$4" TOOL_EXE="$5"
else
    build_windows -- zambersvc zbdctl soakmarker soaktool >/dev/null || exit 1
    SVC_EXE="$BUILD_WINDOWS/bin/zambersvc.exe" CTL_EXE="$BUILD_WINDOWS/tools/zbdctl.exe"
    MARKER_EXE="$BUILD_WINDOWS/tools/soakmarker.exe" TOOL_EXE="$BUILD_WINDOWS/tools/soaktool.exe"
fi
OUT="${ZAMBER_SOAK_OUT:-$ZAMBER_ROOT/build/soak/$(date -u +%Y%m%d-%H%M%S)}"
mkdir -p "$OUT"
OUT="$(cd "$OUT" && pwd)"
rm -rf "$OUT/marks" "$OUT"/{LogFile,LogFile.old,RunHistory,RunHistory.old,LastRuns,wine-stderr,samples,holds,changes,report}.txt

export WINEARCH=win64 WINEDEBUG=-all
use_german_locale
WINEPREFIX="$(mktemp -d /tmp/zamber-soak.XXXXXX)"
export WINEPREFIX
DIR="$WINEPREFIX/drive_c/Zamber"
WINDIR='C:\Zamber'
TASKS='HKLM\Software\Tavrel\Orvik'
TASKS_REG='HKEY_LOCAL_MACHINE\Software\Tavrel\Orvik'

LOOP_PIDS=()
cleanup() {
    local p
    for p in "${LOOP_PIDS[@]:1}"; do kill "$p" 2>/dev/null; done
    # The loops first, then the prefix (its end ends the holding program).
    wineserver -k >/dev/null 2>&1 || true
    sleep 1
    kill "${LOOP_PIDS[0]}" 2>/dev/null
    wait 2>/dev/null
    wineserver -w >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
}
trap cleanup EXIT

now() { date +%s.%N | cut -c1-14; }
w() { timeout 120 wine "$@" 2>/dev/null | tr -d '\r'; }
ctl() { (cd "$DIR" && w zbdctl.exe "$@"); }
fast_name() { printf 'S%02d' "$1"; }
quiet_name() { printf 'Q%04d' "$1"; }

# A .reg section of a task that starts the marker every second.
fast_task_reg() { # NAME [ENABLED]
    printf '\r\n[%s\\%s]\r\n"Enabled"="%s"\r\n"Interval"="1S"\r\n"StartupDelay"=""\r\n' "$TASKS_REG" "$1" "${2:-True}"
    printf '"Path"="C:\\\\Zamber\\\\soakmarker.exe"\r\n"Parameters"="C:\\\\Zamber\\\\marks %s"\r\n"Taskoption"="0"\r\n' "$1"
    printf '"EnhancedOptions"="False"\r\n"TimeLimitation"="False"\r\n"StartTimeTrigger"="False"\r\n'
}
# A quiet task: a fixed start time an hour before the run began, every day,
# so that it is looked at every second and never due during the run; every
# other one disabled.
quiet_task_reg() { # NAME ENABLED TIME
    local day
    printf '\r\n[%s\\%s]\r\n"Enabled"="%s"\r\n"Interval"=""\r\n"StartupDelay"=""\r\n' "$TASKS_REG" "$1" "$2"
    printf '"Path"="C:\\\\Zamber\\\\soakmarker.exe"\r\n"Parameters"="C:\\\\Zamber\\\\marks %s"\r\n"Taskoption"="0"\r\n' "$1"
    printf '"EnhancedOptions"="True"\r\n"TimeLimitation"="False"\r\n"StartTimeTrigger"="True"\r\n"StartTime2"="%s"\r\n' "$3"
    for day in Monday Thuesday Wednesday Thursday Friday Saturday Sunday; do printf '"%s"="True"\r\n' "$day"; done
}

# --- the prefix, the service, the tasks ----------------------------------------
log "Soak run: $MINUTES min, $TOTAL tasks ($FAST every second), results in $OUT"
wineboot -i >/dev/null 2>&1
wineserver -w >/dev/null 2>&1
mkdir -p "$DIR/marks"
cp "$SVC_EXE" "$DIR/zambersvc.exe"
cp "$CTL_EXE" "$DIR/zbdctl.exe"
cp "$MARKER_EXE" "$DIR/soakmarker.exe"
cp "$TOOL_EXE" "$DIR/soaktool.exe"
# The service's event log entries reach wine's error channel; services.exe
# and the service inherit it from the first program of the prefix.
(cd "$DIR" && WINEDEBUG=-all,err+eventlog exec setsid wine zbdctl.exe hold >/dev/null 2>"$OUT/wine-stderr.txt") &
LOOP_PIDS+=($!)  # ended last: after a crash of wine's server it would wait forever
sleep 3
(cd "$DIR" && timeout 120 wine zambersvc.exe -install >/dev/null 2>&1)
grep -qx 'display=Zamber' <<<"$(ctl config ZBD)" || { echo "FAIL the service could not be installed"; exit 1; }

quiet_time="$(date -d '-1 hour' +%H:%M:%S)"
programs=""
{
    printf 'REGEDIT4\r\n'
    for ((i = 1; i <= FAST; i++)); do
        fast_task_reg "$(fast_name "$i")"
        programs+="$(fast_name "$i"),"
    done
    for ((i = 1; i <= TOTAL - FAST; i++)); do
        quiet_task_reg "$(quiet_name "$i")" "$( ((i % 2)) && echo True || echo False)" "$quiet_time"
        programs+="$(quiet_name "$i"),"
    done
    printf '\r\n[%s\\Settings]\r\n"SchedulerEnable"="True"\r\n"Programs"="%s"\r\n' "$TASKS_REG" "${programs%,}"
} >"$DIR/tasks.reg"
PROGRAMS="${programs%,}"
w reg import "$WINDIR\\tasks.reg" >/dev/null || { echo "FAIL reg import of the tasks"; exit 1; }

# LogFile.txt just below its limit: it reaches it within the first third of
# the run even when only 5 lines of 56 bytes come a second.
limit=$((10 * 1024 * 1024))
head_room=$((MINUTES * 60 * 5 * 56 / 3))
python3 - "$DIR/LogFile.txt" $((limit - head_room)) <<'EOF'
import sys
line = b"[01.12.2026 08:00:00] ... Task: <Vorlauf> wurde ausgef\xfchrt.\r\n"
size = int(sys.argv[2])
with open(sys.argv[1], "wb") as f:
    f.write(line * (size // len(line)))
EOF
prefill_size=$(stat -c %s "$DIR/LogFile.txt")

w sc start ZBD >/dev/null
ctl wait ZBD 4 60 >/dev/null || { echo "FAIL the service does not start"; exit 1; }
run_begin=$(now)
run_end=$(($(date +%s) + MINUTES * 60))
echo "service running since $(date -d "@${run_begin%.*}" +%H:%M:%S), until $(date -d "@$run_end" +%H:%M:%S)"

# --- monitor: state, process, handles, memory -----------------------------------
(
    while (($(date +%s) < run_end + 5)); do
        # The holding program ends only when wine's server does (a crash).
        holder=alive
        kill -0 "${LOOP_PIDS[0]}" 2>/dev/null || holder=gone
        printf '%s %s holder=%s\n' "$(now)" "$(cd "$DIR" && w soaktool.exe service ZBD)" "$holder"
        sleep 5
    done
) >"$OUT/samples.txt" &
LOOP_PIDS+=($!)

# --- holders: a reader now and then, an exclusive lock now and then ------------
(
    RANDOM=7
    while (($(date +%s) < run_end - 30)); do
        sleep $((5 + RANDOM % 10))
        if ((RANDOM % 2)); then mode=read secs=$((4 + RANDOM % 12)); else mode=lock secs=$((2 + RANDOM % 4)); fi
        printf '%s %s\n' "$mode" "$(cd "$DIR" && w soaktool.exe hold "$mode" "$WINDIR\\LogFile.txt" "$secs")"
    done
) >"$OUT/holds.txt" &
LOOP_PIDS+=($!)

# --- changes with reg.exe ---------------------------------------------------------
# Each line of changes.txt: BEGIN END ACTION TASK (TASK "*" for the switch).
# The fast tasks go through the states on (the default), off (Enabled
# False), gone (key deleted), renamed (key copied to R.., deleted, the list
# names the new one, which the service takes up under that name); each change brings a task from "on" to another state or back.
(
    RANDOM=11
    declare -A state
    added=0 last_added=""
    record() { printf '%s %s %s %s\n' "$1" "$(now)" "$2" "$3"; }
    set_list() { w reg add "$TASKS\\Settings" /v Programs /d "$1" /f >/dev/null; }
    list="$PROGRAMS"
    while (($(date +%s) < run_end - 20)); do
        sleep "$((1 + RANDOM % 3)).$((RANDOM % 10))"
        t="$(fast_name $((1 + RANDOM % FAST)))"
        # Half of the time a task that is not on comes back, so that most run.
        if ((RANDOM % 2)); then
            for u in "${!state[@]}"; do [[ "${state[$u]}" != on ]] && t="$u" && break; done
        fi
        s="${state[$t]:-on}"
        begin=$(now)
        case "$((RANDOM % 10)):$s" in
            [0-2]:on)
                w reg add "$TASKS\\$t" /v Enabled /d False /f >/dev/null
                state[$t]=off; record "$begin" off "$t" ;;
            [3-4]:on)
                w reg delete "$TASKS\\$t" /f >/dev/null
                state[$t]=gone; record "$begin" gone "$t" ;;
            [5-6]:on)
                w reg copy "$TASKS\\$t" "$TASKS\\R${t#S}" /s /f >/dev/null
                w reg delete "$TASKS\\$t" /f >/dev/null
                list="${list/$t,/R${t#S},}"; set_list "$list"
                state[$t]=renamed; record "$begin" renamed "$t" ;;
            7:*)
                w reg add "$TASKS\\Settings" /v SchedulerEnable /d False /f >/dev/null
                record "$begin" switchoff '*'
                sleep "$((2 + RANDOM % 4))"
                begin=$(now)
                w reg add "$TASKS\\Settings" /v SchedulerEnable /d True /f >/dev/null
                record "$begin" switchon '*' ;;
            8:*)
                # A new task (the running service takes it up), or the last one removed.
                if [[ -z "$last_added" ]]; then
                    added=$((added + 1)) last_added="N$added"
                    fast_task_reg "$last_added" | { printf 'REGEDIT4\r\n'; cat; } >"$DIR/add.reg"
                    w reg import "$WINDIR\\add.reg" >/dev/null
                    list="$list,$last_added"; set_list "$list"
                    record "$begin" added "$last_added"
                else
                    w reg delete "$TASKS\\$last_added" /f >/dev/null
                    list="${list/,$last_added/}"; set_list "$list"
                    record "$begin" gone "$last_added"; last_added=""
                fi ;;
            9:*)
                q="$(quiet_name $((1 + RANDOM % (TOTAL - FAST))))"
                w reg add "$TASKS\\$q" /v Sunday /d "$( ((RANDOM % 2)) && echo True || echo False)" /f >/dev/null
                record "$begin" flag "$q" ;;
            *:off)
                w reg add "$TASKS\\$t" /v Enabled /d True /f >/dev/null
                state[$t]=on; record "$begin" on "$t" ;;
            *:gone)
                fast_task_reg "$t" | { printf 'REGEDIT4\r\n'; cat; } >"$DIR/back.reg"
                w reg import "$WINDIR\\back.reg" >/dev/null
                state[$t]=on; record "$begin" on "$t" ;;
            *:renamed)
                w reg copy "$TASKS\\R${t#S}" "$TASKS\\$t" /s /f >/dev/null
                w reg delete "$TASKS\\R${t#S}" /f >/dev/null
                list="${list/R${t#S},/$t,}"; set_list "$list"
                state[$t]=on; record "$begin" on "$t" ;;
            *) ;;
        esac
    done
    # Everything back on for the last seconds.
    for t in "${!state[@]}"; do
        [[ "${state[$t]}" == on ]] && continue
        begin=$(now)
        case "${state[$t]}" in
            off) w reg add "$TASKS\\$t" /v Enabled /d True /f >/dev/null ;;
            gone) fast_task_reg "$t" | { printf 'REGEDIT4\r\n'; cat; } >"$DIR/back.reg"
                  w reg import "$WINDIR\\back.reg" >/dev/null ;;
            renamed) w reg copy "$TASKS\\R${t#S}" "$TASKS\\$t" /s /f >/dev/null
                     w reg delete "$TASKS\\R${t#S}" /f >/dev/null ;;
        esac
        record "$begin" on "$t"
    done
) >"$OUT/changes.txt" &
LOOP_PIDS+=($!)

while (($(date +%s) < run_end)); do sleep 5; done
wait "${LOOP_PIDS[@]:1}" 2>/dev/null
LOOP_PIDS=("${LOOP_PIDS[0]}")
run_stop=$(now)
# Markers started in the last seconds finish; then the service stops (lines
# lost and not yet reported are reported as it ends).
sleep 20
w sc stop ZBD >/dev/null
ctl wait ZBD 1 60 >/dev/null
stopped=$?
sleep 2
cp "$DIR"/LogFile*.txt "$DIR"/RunHistory*.txt "$DIR"/LastRuns.txt "$OUT/" 2>/dev/null
rm -rf "$OUT/marks" && cp -r "$DIR/marks" "$OUT/marks"

printf '%s %s %s %s %s %s %s\n' "$run_begin" "$run_stop" "$MINUTES" "$FAST" "$TOTAL" "$prefill_size" "$stopped" >"$OUT/run.txt"
python3 "$ZAMBER_ROOT/scripts/soak_report.py" "$OUT"

#!/usr/bin/env bash
# End to end: the real service (zambersvc -debug, its event entries on
# stderr) follows every run of its tasks, stored with reg.exe and zamberctl,
# whose program is run_probe (sleeps, may start a child, exits with a code):
#   1. End lines in the log with code and duration; an exit code outside the
#      success codes is a failure with one event entry (121), inside "0-7" a
#      success; "Skip" logs a skipped start once per run.
#   2. A time limit ends the run with its child: one line, one entry (122).
#   3. LastRuns.txt and zamberctl history --json tell the same runs.
#   4. A stop ends nothing and records the run still running; after the
#      restart that run is followed again and its end recorded.
# Usage: runs_e2e.sh ZAMBERSVC.EXE ZAMBERCTL.EXE ZBDCTL.EXE RUN_PROBE.EXE
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/lib.sh"

SVC_EXE="$1"
ZCTL_EXE="$2"
CTL_EXE="$3"
PROBE_EXE="$4"

started=$SECONDS
make_test_prefix runs
trap remove_test_prefix EXIT
DIR="$WINEPREFIX/drive_c/Zamber"
WINDIR='C:\Zamber'
mkdir -p "$DIR"
cp "$SVC_EXE" "$DIR/zambersvc.exe"
cp "$ZCTL_EXE" "$DIR/zamberctl.exe"
cp "$CTL_EXE" "$DIR/zbdctl.exe"
cp "$PROBE_EXE" "$DIR/run_probe.exe"

zc() {
    (cd "$DIR" && timeout 120 wine zamberctl.exe "$@" >"$DIR/zc.out" 2>&1)
    local rc=$?
    iconv -f CP850 -t UTF-8 "$DIR/zc.out" 2>/dev/null | tr -d '\r' >"$DIR/zc.txt"
    return $rc
}
log_utf8() { iconv -f CP1252 -t UTF-8 "$DIR/LogFile.txt" 2>/dev/null | tr -d '\r'; }
count_log() { log_utf8 | grep -c -- "$1"; }
entries() { grep -c -- "$1" "$DIR/debug.err"; }
wait_for() {
    local end=$((SECONDS + $1))
    shift
    while ((SECONDS < end)); do
        "$@" && return 0
        sleep 0.5
    done
    "$@"
}
at_least() { test "$(count_log "$1")" -ge "$2"; }
last_run_outcome() { tr -d '\r' <"$DIR/LastRuns.txt" 2>/dev/null | awk -F'\t' -v t="$1" '$1 == t { print $6 }'; }
outcome_is() { test "$(last_run_outcome "$1")" = "$2"; }

start_service() {
    rm -f "$DIR/stop.fifo"
    mkfifo "$DIR/stop.fifo"
    (cd "$DIR" && timeout 600 wine zambersvc.exe -debug <"$DIR/stop.fifo" >/dev/null 2>>"$DIR/debug.err") &
    SERVICE_PID=$!
    exec 3>"$DIR/stop.fifo"
}
stop_service() {
    echo >&3
    exec 3>&-
    wait "$SERVICE_PID"
}

hold_prefix "$DIR/zbdctl.exe" || fail "the prefix holder runs"
echo "prefix ready after $((SECONDS - started)) s: $WINEPREFIX"

probe='C:\\Zamber\\run_probe.exe'
task() { # NAME PARAMETERS INTERVAL [VALUE=TEXT...]
    local name="$1" params="$2" interval="$3"
    shift 3
    printf '\r\n[HKEY_LOCAL_MACHINE\\Software\\Tavrel\\Orvik\\%s]\r\n"Enabled"="True"\r\n"Path"="%s"\r\n' "$name" "$probe"
    printf '"Parameters"="%s"\r\n"Interval"="%s"\r\n"Taskoption"="0"\r\n"RunIn"="Service"\r\n' "$params" "$interval"
    local pair
    for pair in "$@"; do printf '"%s"="%s"\r\n' "${pair%%=*}" "${pair#*=}"; done
}
{
    printf 'REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Tavrel\\Orvik\\Settings]\r\n'
    printf '"SchedulerEnable"="True"\r\n"Programs"="Ok,Fails,Robo,Hangs"\r\n'
    task Ok "2500 0" 1S Overlap=Skip
    task Fails "100 3" 2S
    task Robo "100 5" 3S SuccessCodes=0-7
    task Hangs "600000 0 600000" 1H Overlap=Skip MaxRunTime=5S
} >"$DIR/runs.reg"
expect "reg import stores the tasks" timeout 120 wine reg import "$WINDIR\\runs.reg"

# --- 1 and 2: end lines, failures, time limit ------------------------------------------
: >"$DIR/debug.err"
start_service
expect "Ok ends with code 0 and its duration" wait_for 60 at_least 'Task: <Ok> beendet, Code 0, Dauer 00:00:0[2-4]' 2
expect "... and skips the starts while it runs, said once per run" \
    bash -c "(( \$(iconv -f CP1252 -t UTF-8 '$DIR/LogFile.txt' | grep -c 'Task: <Ok> wurde übersprungen: der letzte Lauf läuft noch.') <= \$(iconv -f CP1252 -t UTF-8 '$DIR/LogFile.txt' | grep -c 'Task: <Ok> wurde ausgeführt.') ))"
expect "Fails ends as a failure with code 3" wait_for 30 at_least 'Task: <Fails> fehlgeschlagen, Code 3, Dauer' 3
expect "Robo's code 5 is a success of 0-7" wait_for 30 at_least 'Task: <Robo> beendet, Code 5, Dauer' 1
expect "Hangs is ended at its time limit" wait_for 30 at_least 'Task: <Hangs> nach Zeitlimit beendet, Dauer 00:00:0[5-7]' 1
expect "one failure entry (121) for Fails, not one per run" test "$(entries 'event 121:.*| Fails |')" = 1
expect "one time limit entry (122) for Hangs" test "$(entries 'event 122:.*| Hangs | 5 Sekunden')" = 1
history_has() { tr -d '\r' <"$DIR/RunHistory.txt" 2>/dev/null | grep -q "^$1"$'\t'".*"$'\t'"$2"$'\t'; }
expect "the runs are recorded: Fails failed, Robo succeeded, Hangs at the time limit" \
    bash -c "$(declare -f history_has); DIR='$DIR'; history_has Fails failure && history_has Robo success && history_has Hangs timelimit"

# --- 3: zamberctl reads the same runs ---------------------------------------------------
zc history Fails --json --count 5
expect "zamberctl history Fails --json: failed runs with code 3" \
    test "$(grep -o '"Outcome": *"failure"' "$DIR/zc.txt" | wc -l)" -ge 3
grep -q '"ExitCode": *3' "$DIR/zc.txt" || fail "history --json without exit code 3: $(head -c 300 "$DIR/zc.txt")"
zc show Hangs
expect "zamberctl show Hangs tells its last run, ended at the time limit" grep -q 'Zeitlimit erreicht' "$DIR/zc.txt" ||
    cat "$DIR/zc.txt"

# --- 4: a stop ends nothing; the run is followed again after the restart ----------------
zc set Hangs --time-limit 0 --interval 2S
expect "zamberctl set Hangs without limit" test $? = 0
expect "Hangs runs again, without a limit now" wait_for 30 outcome_is Hangs running
# Two more runs of Ok (2.5 s each) give Hangs' program the time to start its child.
ok_ends=$(count_log 'Task: <Ok> beendet')
wait_for 30 at_least 'Task: <Ok> beendet' $((ok_ends + 2)) || fail "Ok runs on"
stop_service
two_processes() {
    tr -d '\r' <"$DIR/LastRuns.txt" |
        awk -F'\t' '$1 == "Hangs" && $6 == "running" && split($7, p, ",") >= 2 { found = 1 } END { exit !found }'
}
# The program and its child (wine adds the console host it starts for them).
expect "the stop records Hangs as running, with its processes" two_processes
two_processes || cat -A "$DIR/LastRuns.txt"
count_before=$(count_log 'Task: <Hangs> wurde ausgeführt.')
zc set Hangs --time-limit 5S
start_service
expect "after the restart Hangs' run is followed again and ended at its new limit" \
    wait_for 60 at_least 'Task: <Hangs> nach Zeitlimit beendet' 2
expect "... without a second start while it ran" \
    test "$(count_log 'Task: <Hangs> wurde ausgeführt.')" -le "$((count_before + 1))"
stop_service

echo "wall time $((SECONDS - started)) s, $failures failure(s)"
((failures == 0))

#!/usr/bin/env bash
# End to end: the real zambersvc with an Options.ini it cannot write, in a
# wine prefix made for this run. Start, pause, continue and stop record the
# run state ("Service") there; when that write fails the service goes on
# quietly: it serves every request, starts its task every second, writes no
# event log entry but its pause notice, and the file stays as it was.
#   Locked: another program holds the file exclusively while the service
#           starts and runs (soaktool hold lock).
#   Folder: a folder has the file's name, so nothing can be written there.
# (A read-only attribute cannot be tried here: the tests run as root, and
# wine writes a read-only file for root. The fakes of the unit tests cover it.)
# Usage: options_readonly_e2e.sh ZAMBERSVC.EXE ZBDCTL.EXE SOAKMARKER.EXE SOAKTOOL.EXE
set -u

export WINEARCH=win64 WINEDEBUG=-all
WINEPREFIX="$(mktemp -d /tmp/zamber-options-ro.XXXXXX)"
export WINEPREFIX
DIR="$WINEPREFIX/drive_c/Zamber"
WINDIR='C:\Zamber'
OUT="$WINEPREFIX/out"

failures=0
ok() { printf 'ok    %s\n' "$*"; }
fail() {
    printf 'FAIL  %s\n' "$*"
    failures=$((failures + 1))
}
expect() { # expect DESCRIPTION COMMAND...
    local what="$1"
    shift
    if "$@"; then ok "$what"; else fail "$what"; fi
}
cleanup() {
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
}
trap cleanup EXIT

w() { (cd "$DIR" && timeout 60 wine "$@" 2>/dev/null | tr -d '\r'); }
ctl() { w zbdctl.exe "$@"; }
wait_state() { ctl wait ZBD "$1" 30 >/dev/null; }
quiet() { "$@" >/dev/null; }
marks() { tr -d '\r' <"$DIR/marks/Marker.txt" 2>/dev/null | grep -c .; }
logged() { iconv -f CP1252 -t UTF-8 "$DIR/LogFile.txt" 2>/dev/null | grep -c 'Task: <Marker> wurde ausgeführt'; }
errors() { grep 'err:eventlog' "$OUT/stderr.txt" | grep -vc 'L"Service paused"'; }
OPTIONS=$'[Section1]\r\nStartType=Automatic\r\nService=haltet\r\nShowTask=False\r\n'

wineboot -i >/dev/null 2>&1
wineserver -w >/dev/null 2>&1
mkdir -p "$DIR/marks" "$OUT"
cp "$1" "$DIR/zambersvc.exe"
cp "$2" "$DIR/zbdctl.exe"
cp "$3" "$DIR/soakmarker.exe"
cp "$4" "$DIR/soaktool.exe"
# The service's event log entries reach wine's error channel on this stderr.
(cd "$DIR" && WINEDEBUG=-all,err+eventlog exec setsid wine zbdctl.exe hold >/dev/null 2>"$OUT/stderr.txt") &
sleep 3
w zambersvc.exe -install >/dev/null
expect "the service is installed" grep -qx 'display=Zamber' <<<"$(ctl config ZBD)"
printf 'REGEDIT4\r\n\r\n[%s\\Settings]\r\n"SchedulerEnable"="True"\r\n"Programs"="Marker"\r\n' \
    'HKEY_LOCAL_MACHINE\Software\Tavrel\Orvik' >"$DIR/tasks.reg"
printf '\r\n[%s\\Marker]\r\n"Enabled"="True"\r\n"Interval"="1S"\r\n"Path"="C:\\\\Zamber\\\\soakmarker.exe"\r\n' \
    'HKEY_LOCAL_MACHINE\Software\Tavrel\Orvik' >>"$DIR/tasks.reg"
printf '"Parameters"="C:\\\\Zamber\\\\marks Marker"\r\n' >>"$DIR/tasks.reg"
expect "reg import stores the task" w reg import "$WINDIR\\tasks.reg"

# Start, run 6 s, pause 3 s, continue, run 6 s, stop; every request is answered.
run_through() { # CASE
    local before_marks after_pause
    expect "$1: start is accepted" quiet w sc start ZBD
    expect "$1: the service runs" wait_state 4
    sleep 6
    before_marks=$(marks)
    expect "$1: the task starts ($before_marks starts in 6 s)" test "$before_marks" -ge 2
    expect "$1: pause is accepted" test "$(ctl control ZBD pause)" = ok
    expect "$1: the service is paused" wait_state 7
    sleep 2
    after_pause=$(marks)
    sleep 3
    expect "$1: ... and starts nothing while paused" test "$(marks)" -le $((after_pause + 1))
    expect "$1: continue is accepted" test "$(ctl control ZBD continue)" = ok
    expect "$1: the service runs again" wait_state 4
    sleep 6
    expect "$1: the task starts again ($(marks) starts)" test "$(marks)" -ge $((after_pause + 3))
    expect "$1: stop is accepted" quiet w sc stop ZBD
    expect "$1: the service stops" wait_state 1
    sleep 3
    expect "$1: every start has its log line ($(logged) lines, $(marks) starts)" test "$(logged)" -eq "$(marks)"
    expect "$1: no event log entry" test "$(errors)" -eq 0
}

# --- locked by another program ------------------------------------------------------
printf '%s' "$OPTIONS" >"$DIR/Options.ini"
(cd "$DIR" && exec timeout 180 wine soaktool.exe hold lock "$WINDIR\\Options.ini" 75 >"$OUT/hold.txt" 2>/dev/null) &
holder=$!
sleep 3
run_through "locked"
stopped_at=$(date +%s)
wait "$holder"
held="$(tr -d '\r' <"$OUT/hold.txt")"
expect "locked: the file was held throughout ($held)" \
    bash -c "[[ '$held' == held* ]] && (( \$(cut -d' ' -f3 <<<'$held' | cut -d. -f1) >= $stopped_at ))"

printf '%s' "$OPTIONS" >"$OUT/Options.expected"
expect "locked: Options.ini is as it was" cmp -s "$DIR/Options.ini" "$OUT/Options.expected"

# --- a folder in its place ------------------------------------------------------------
rm -f "$DIR/marks/Marker.txt" "$DIR/LogFile.txt" "$DIR/Options.ini"
mkdir "$DIR/Options.ini"
run_through "folder"
expect "folder: it is still an empty folder" test -d "$DIR/Options.ini" -a -z "$(ls -A "$DIR/Options.ini")"

echo "$failures failure(s)"
((failures == 0))

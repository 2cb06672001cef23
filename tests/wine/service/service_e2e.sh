#!/usr/bin/env bash
# End to end: zambersvc and zamberdisabler in a wine prefix made for this run,
# checked with wine's own reg.exe and sc.exe and with our client zbdctl.
# Usage: service_e2e.sh ZAMBERSVC.EXE ZAMBERDISABLER.EXE ZBDCTL.EXE FAILSVC.EXE SCMCONTRACT.EXE
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/lib.sh"

SVC_EXE="$1"
DIS_EXE="$2"
CTL_EXE="$3"
FAIL_EXE="$4"
CONTRACT_EXE="$5"

started=$SECONDS
make_test_prefix svc-e2e
trap remove_test_prefix EXIT
RUN_ID="$$"
FOLDER_NAME="Zamber Test $RUN_ID"          # a blank in the folder, on purpose
DIR="$WINEPREFIX/drive_c/$FOLDER_NAME"      # the program folder, seen from Linux
WINDIR="C:\\$FOLDER_NAME"                   # the same, seen from Windows

# --- helpers ---------------------------------------------------------------
in_dir() { (cd "$DIR" && "$@"); }
svc() { in_dir timeout 60 wine zambersvc.exe "$@" >/dev/null 2>&1; }
ctl() { in_dir timeout 60 wine zbdctl.exe "$@" 2>/dev/null | tr -d '\r'; }
wait_state() { ctl wait ZBD "$1" 20 >/dev/null; }
wait_state_of() { ctl wait "$1" "$2" 20 >/dev/null; }
option() { tr -d '\r' <"$DIR/Options.ini" 2>/dev/null | sed -n "s/^$1=//p"; }
lines() { if [[ -f "$1" ]]; then wc -l <"$1" | tr -d ' '; else echo 0; fi; }
markers() { lines "$DIR/marker.txt"; }
# The marker's line count once it has not grown for 3 s (at most 30 s): the
# batch files already started have written their lines, however slowly a
# loaded machine starts them.
settled_markers() {
    local last now same=0 _
    last=$(markers)
    for _ in $(seq 30); do
        sleep 1
        now=$(markers)
        if [[ "$now" == "$last" ]]; then same=$((same + 1)); else same=0; fi
        last=$now
        ((same >= 3)) && break
    done
    echo "$last"
}
log_utf8() { iconv -f CP1252 -t UTF-8 "$DIR/LogFile.txt" 2>/dev/null | tr -d '\r'; }
log_count() { log_utf8 | grep -c -- "$1"; }
svc_processes() { # running processes of our zambersvc (not -debug), from /proc
    local f n=0
    for f in /proc/[0-9]*/cmdline; do
        [[ "$({ tr '\0' ' ' <"$f"; } 2>/dev/null)" == *"$FOLDER_NAME\zambersvc.exe"* ]] && n=$((n + 1))
    done
    echo "$n"
}
between() { (($1 >= $2 && $1 <= $3)); }

# --- a prefix of our own ---------------------------------------------------
mkdir -p "$DIR"
cp "$SVC_EXE" "$DIR/zambersvc.exe"
cp "$DIS_EXE" "$DIR/zamberdisabler.exe"
cp "$CTL_EXE" "$DIR/zbdctl.exe"
cp "$FAIL_EXE" "$DIR/failsvc.exe"
cp "$CONTRACT_EXE" "$DIR/scmcontract.exe"
printf 'echo %%TIME%%>>"%s\\marker.txt"\r\n' "$WINDIR" >"$DIR/marker.bat"
hold_prefix "$DIR/zbdctl.exe" || fail "the prefix holder runs"
echo "prefix ready after $((SECONDS - started)) s: $WINEPREFIX"

# --- tasks, stored with reg.exe ---------------------------------------------
store_task Marker "Interval=2S" "Path=$WINDIR\\marker.bat" || fail "store Marker with reg.exe"
store_task Missing "Interval=2S" "Path=$WINDIR\\missing.exe" || fail "store Missing with reg.exe"
expect "the list of tasks is Marker,Missing" \
    bash -c "wine reg query '$ZAMBER_TASKS_KEY\\Settings' /v Programs 2>/dev/null | tr -d '\r' | grep -q 'REG_SZ *Marker,Missing$'"

# --- the command line before anything is installed ------------------------
# The status as zbdctl answers it; asked again when a loaded machine gave no answer at all.
status_answer() {
    local answer=""
    for _ in 1 2 3; do
        answer="$(ctl status ZBD | head -1)"
        [[ -n "$answer" ]] && break
    done
    echo "$answer"
}
for arg in -Install -INSTALL "-install " " -install" "-install -debug" /install; do
    svc "$arg"
    answer="$(status_answer)"
    expect "\"$arg\" installs nothing (status: $answer)" test "$answer" = "error=1060"
done
svc
rc=$?
expect "no argument outside the service control manager ends at once with an error" test "$rc" -ne 0
expect "... and records no run state" test ! -e "$DIR/Options.ini"

# --- -debug: runs in the foreground as if started, until stopped -----------
(cd "$DIR" && timeout 60 wine zambersvc.exe -debug </dev/null >/dev/null 2>&1; echo $? >"$DIR/debug.rc") &
sleep 6
debug_runs=$(log_count 'Task: <Marker> wurde ausgeführt')
expect "-debug runs the tasks ($debug_runs starts in 6 s)" between "$debug_runs" 2 4
expect "... and the task's program writes its lines" test "$(markers)" -ge 1
expect "-debug records Service=running" test "$(option Service)" = running
ctl debugstop >/dev/null
for _ in $(seq 50); do [[ -f "$DIR/debug.rc" ]] && break; sleep 0.2; done
expect "-debug ends on a close message, exit code 0" test "$(cat "$DIR/debug.rc" 2>/dev/null)" = 0
expect "-debug records Service=haltet when it ends" test "$(option Service)" = haltet
rm -f "$DIR/marker.txt" "$DIR/LogFile.txt" "$DIR/Options.ini" "$DIR/debug.rc"

# --- -install ----------------------------------------------------------------
svc -install
expect "-install ends with exit code 0" test $? -eq 0
config="$(ctl config ZBD)"
expect "configuration: display name Zamber" grep -qx 'display=Zamber' <<<"$config"
expect "configuration: automatic start" grep -qx 'start=2' <<<"$config"
expect "configuration: own process, not interactive" grep -qx 'type=0x10' <<<"$config"
expect "... and so the registry's Type" \
    bash -c "wine reg query 'HKLM\\SYSTEM\\CurrentControlSet\\Services\\ZBD' /v Type 2>/dev/null | tr -d '\r' | grep -q 'REG_DWORD *0x10$'"
expect "configuration: quoted program path" grep -qxF "path=\"$WINDIR\\zambersvc.exe\"" <<<"$config"
expect "setting TimerInterval=1000 under Parameters" \
    bash -c "wine reg query 'HKLM\\SYSTEM\\CurrentControlSet\\Services\\ZBD\\Parameters' /v TimerInterval 2>/dev/null | tr -d '\r' | grep -q 'REG_SZ *1000$'"
source_key='HKLM\SYSTEM\CurrentControlSet\Services\EventLog\Application\ZBD'
expect "event source points to the message table" \
    bash -c "wine reg query '$source_key' /v EventMessageFile 2>/dev/null | grep -qF 'zambersvc.exe'"
expect "event source supports error, warning and information" \
    bash -c "wine reg query '$source_key' /v TypesSupported 2>/dev/null | tr -d '\r' | grep -q 'REG_DWORD *0x7$'"
expect "the message table gives the text of 109" test "$(ctl message "$WINDIR\\zambersvc.exe" 109 'Service paused')" = "Service paused"
expect "the message table gives the text of 110" test "$(ctl message "$WINDIR\\zambersvc.exe" 110 'Service continued')" = "Service continued"
expect "an older registration: own process, interactive" test "$(ctl settype ZBD 0x110)" = ok
expect "... as the configuration shows" grep -qx 'type=0x110' <<<"$(ctl config ZBD)"
svc -install
expect "a second -install fails quietly with a non-zero exit code" test $? -ne 0
expect "... and leaves the service alone" grep -qx 'start=2' <<<"$(ctl config ZBD)"
expect "... except that it is no longer interactive" grep -qx 'type=0x10' <<<"$(ctl config ZBD)"

# --- automatic start: wine starts it when the prefix starts -----------------
wineserver -k >/dev/null 2>&1
wineserver -w >/dev/null 2>&1
hold_prefix "$DIR/zbdctl.exe" || fail "the prefix holder runs again"
expect "the service starts by itself when Windows (the prefix) starts" wait_state 4

# --- start: the tasks run -------------------------------------------------
timeout 60 wine sc stop ZBD >/dev/null 2>&1
wait_state 1
# A batch file started just before the stop may still be writing: its line
# would count as a start without a log line in the new log.
settled_markers >/dev/null
rm -f "$DIR/marker.txt" "$DIR/LogFile.txt" "$DIR/Options.ini"
timeout 60 wine sc start ZBD >/dev/null 2>&1
expect "sc start: the service runs" wait_state 4
expect "the service runs in a process of its own" test "$(svc_processes)" -eq 1
expect "sc query shows RUNNING" test "$(service_state)" = 4
expect "Options.ini holds Service=running" test "$(option Service)" = running
expect "starting it again raises 1056 as -2147220448" grep -q $'^raised -2147220448\tzbdctl\t1056\t&H420\t' <<<"$(ctl raise start ZBD)"
ran_line='^\[[^]]*\] \.\.\. Task: <Marker> wurde ausgeführt\.$'
m0=$(markers)
r0=$(log_count "$ran_line")
sleep 8
m1=$(markers)
r1=$(log_count "$ran_line")
echo "figures: in 8 s Marker (every 2 s) got $((r1 - r0)) starts and wrote $((m1 - m0)) lines"
expect "Marker starts about every two seconds ($((r1 - r0)) starts in 8 s)" between $((r1 - r0)) 3 5
expect "the marker grows ($((m1 - m0)) lines in 8 s)" between $((m1 - m0)) 2 5

# --- pause and continue -------------------------------------------------------
expect "pause is accepted" test "$(ctl control ZBD pause)" = ok
expect "the service is paused" wait_state 7
expect "pause records Service=haltet" test "$(option Service)" = haltet
# While paused nothing starts: each start logged so far has written its line.
p0=$(settled_markers)
ran=$(log_count "$ran_line")
missing=$(log_count '^\[[^]]*\] \.\.\. konnte Task: <Missing> nicht starten\.$')
echo "figures: LogFile.txt has $ran lines for Marker, $missing for Missing; the marker has $p0 lines"
expect "LogFile.txt has a 'wurde ausgeführt' line per start" between "$p0" $((ran - 1)) "$ran"
expect "the missing program gets its 'nicht starten' lines" test "$missing" -ge 3
# A run's end: the marker batch file may end with another code when its file was busy.
other_lines() {
    log_utf8 | grep -v -e 'wurde ausgeführt\.$' -e 'nicht starten\.$' -e '> beendet, Code -\?[0-9]*, Dauer [0-9:]*$' \
        -e '> fehlgeschlagen, Code -\?[0-9]*, Dauer [0-9:]*$'
}
expect "every log line is one of the two kinds, or a run's end" test "$(other_lines | wc -l)" = 0
other_lines | head -3
sleep 4
expect "no task runs while paused" test "$(markers)" = "$p0"
expect "continue is accepted" test "$(ctl control ZBD continue)" = ok
expect "the service runs again" wait_state 4
expect "continue records Service=running" test "$(option Service)" = running
sleep 4
expect "tasks run again after continue" test "$(markers)" -gt "$p0"

# --- stop -----------------------------------------------------------------
timeout 60 wine sc stop ZBD >/dev/null 2>&1
expect "sc stop: the service stops" wait_state 1
for _ in $(seq 25); do [[ $(svc_processes) -eq 0 ]] && break; sleep 0.2; done
expect "the service process has ended" test "$(svc_processes)" -eq 0
expect "stop records Service=haltet" test "$(option Service)" = haltet
expect "a normal stop reports exit code 0" grep -qx 'exit=0' <<<"$(ctl status ZBD)"
s0=$(settled_markers)
sleep 3
expect "no task runs after the stop" test "$(markers)" = "$s0"
expect "stopping a stopped service raises 1062 as -2147220442" grep -q $'^raised -2147220442\tzbdctl\t1062\t&H426\t' <<<"$(ctl raise stop ZBD)"
expect "... and the swallowing flavour returns false" test "$(ctl swallow stop ZBD)" = false
expect "a missing service raises 1060" grep -q $'^raised -2147220444\tzbdctl\t1060\t&H424\t' <<<"$(ctl raise start ZBD-none)"
expect "error text of 5" grep -q $'^5\t&H5\t.' <<<"$(ctl errortext 5)"
expect "error text of a code without message" test "$(ctl errortext 12345)" = $'12345\t&H3039\t(No such error)'
expect "error text of a negative code" test "$(ctl errortext -2147221499)" = $'-2147221499\t&H80040005\t(No such error)'
expect "the fake service control manager answers like this one" in_dir timeout 120 wine scmcontract.exe ZBD

# --- a start-up that fails: stopped, with the error number as exit code -----
timeout 60 wine sc create ZBDFail binPath= "\"$WINDIR\\failsvc.exe\"" >/dev/null 2>&1
# The process writes its event entry to failsvc.log as it ends, after it has
# reported itself stopped. A start that the service control manager gave up on
# (a busy machine: the process never reached the dispatcher) is tried once more.
start_failsvc() {
    rm -f "$DIR/failsvc.log"
    timeout 60 wine sc start ZBDFail >/dev/null 2>&1
    wait_state_of ZBDFail 1
    local i
    for i in $(seq 30); do
        [[ -f "$DIR/failsvc.log" ]] && return 0
        sleep 1
    done
    return 1
}
start_failsvc || start_failsvc
expect "a service whose start-up fails is soon stopped" wait_state_of ZBDFail 1
fail_status="$(ctl status ZBDFail)"
expect "... with a service-specific exit code (1066)" grep -qx 'exit=1066' <<<"$fail_status"
expect "... that is the error number (457)" grep -qx 'specific=457' <<<"$fail_status"
expect "... after an error entry '[457] ...'" grep -q '^\[457\] This key' "$DIR/failsvc.log"
timeout 60 wine sc delete ZBDFail >/dev/null 2>&1

# --- the disabler -------------------------------------------------------------
timeout 60 wine sc start ZBD >/dev/null 2>&1
expect "running again for the disabler" wait_state 4
in_dir timeout 60 wine zamberdisabler.exe >/dev/null 2>&1
expect "zamberdisabler ends with exit code 0" test $? -eq 0
expect "zamberdisabler stops the service" wait_state 1
expect "zamberdisabler leaves start type 4" grep -qx 'start=4' <<<"$(ctl config ZBD)"
expect "a disabled service does not start (1058)" grep -q $'^raised -2147220446\tzbdctl\t1058\t' <<<"$(ctl raise start ZBD)"
in_dir timeout 60 wine zamberdisabler.exe >/dev/null 2>&1
expect "zamberdisabler on a stopped service ends quietly" test $? -eq 0
expect "... and the start type stays 4" grep -qx 'start=4' <<<"$(ctl config ZBD)"

# --- -uninstall -----------------------------------------------------------
before="$(md5sum "$DIR/Options.ini" "$DIR/LogFile.txt" | cut -d' ' -f1)"
svc -uninstall
expect "-uninstall ends with exit code 0" test $? -eq 0
expect "the service is gone" test "$(ctl status ZBD | head -1)" = "error=1060"
expect "its registry key is gone" bash -c "! wine reg query 'HKLM\\SYSTEM\\CurrentControlSet\\Services\\ZBD' >/dev/null 2>&1"
expect "its event source is gone" bash -c "! wine reg query '$source_key' >/dev/null 2>&1"
expect "Options.ini and LogFile.txt are left as they were" \
    test "$before" = "$(md5sum "$DIR/Options.ini" "$DIR/LogFile.txt" | cut -d' ' -f1)"
out="$(in_dir timeout 60 wine zamberdisabler.exe 2>&1)"
rc=$?
expect "zamberdisabler without the service says so by exit code 2, not a message" test "$rc" -eq 2 -a -z "$out"
svc -uninstall
expect "-uninstall without the service fails quietly" test $? -ne 0

echo "wall time $((SECONDS - started)) s, $failures failure(s)"
((failures == 0))

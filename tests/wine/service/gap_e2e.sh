#!/usr/bin/env bash
# End to end: the service across gaps, pauses inside a pass and a log file that
# cannot be renamed, with the real service host in a wine prefix made for this
# run. The service is standinsvc.exe, zambersvc with a stand-in for the power
# seam's call to Windows: a reboot task writes the request it would hand to
# InitiateShutdownW as a line to PowerCalls.txt instead of rebooting.
#   1. Start: with 5,000 stored tasks the service is RUNNING at once and
#      loads the tasks after it, answering a pause and a continue meanwhile;
#      nothing starts while it is paused.
#   2. A reboot task across a pause and across the global switch off:
#      nothing at "continue" or when the switch comes on; the same task with
#      "CatchUpAfterGap"=True reboots once right after each.
#   3. A pause while a pass starts 400 due tasks: no line after "paused".
#   4. LogFile.txt at 10 MB held open by another program: the lines go on
#      into it, one event entry says why it is not renamed, and once it is
#      let go the next line renames it; no line is lost.
# Usage: gap_e2e.sh STANDINSVC.EXE ZBDCTL.EXE SOAKTOOL.EXE
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/lib.sh"

SVC_EXE="$1"
CTL_EXE="$2"
TOOL_EXE="$3"

started=$SECONDS
make_test_prefix gap-e2e
trap remove_test_prefix EXIT
DIR="$WINEPREFIX/drive_c/Zamber"
WINDIR='C:\Zamber'
mkdir -p "$DIR"
cp "$SVC_EXE" "$DIR/zambersvc.exe"
cp "$CTL_EXE" "$DIR/zbdctl.exe"
cp "$TOOL_EXE" "$DIR/soaktool.exe"
printf '@echo %%TIME%%>>"%s\\marker.txt"\r\n' "$WINDIR" >"$DIR/marker.bat"

ctl() { (cd "$DIR" && timeout 150 wine zbdctl.exe "$@" 2>/dev/null | tr -d '\r'); }
wait_state() { ctl wait ZBD "$1" 60 >/dev/null; }
log_utf8() { iconv -f CP1252 -t UTF-8 "$1" 2>/dev/null | tr -d '\r'; }
lines_of() { if [[ -f "$1" ]]; then wc -l <"$1" | tr -d ' '; else echo 0; fi; }
# The stamp is German (dd.mm.yyyy) or English (mm/dd/yyyy), as wine's locale says.
stamp_epoch() {
    local s="$1"
    if [[ "$s" =~ ^([0-9]{2})\.([0-9]{2})\.([0-9]{4})\ (.*)$ ]]; then
        s="${BASH_REMATCH[3]}-${BASH_REMATCH[2]}-${BASH_REMATCH[1]} ${BASH_REMATCH[4]}"
    fi
    date -d "$s" +%s 2>/dev/null || echo 0
}
# The epoch seconds of each start of a task in LogFile.txt.
starts_of() {
    log_utf8 "$DIR/LogFile.txt" | grep -F "Task: <$1> wurde ausgeführt." | sed 's/^\[\([^]]*\)\].*/\1/' |
        while read -r stamp; do stamp_epoch "$stamp"; done
}
# How many of a task's starts lie in [FROM, TO].
starts_between() { starts_of "$1" | awk -v a="$2" -v b="$3" '$1 >= a && $1 <= b { n++ } END { print n + 0 }'; }

# reg_file FILE TASKS...: a .reg file with the global switch on, the list of
# the tasks and each task, given as NAME|VALUE=TEXT|VALUE=TEXT...
reg_file() {
    local file="$1" programs="" spec name v
    shift
    for spec in "$@"; do programs="${programs:+$programs,}${spec%%|*}"; done
    {
        printf 'REGEDIT4\r\n\r\n[%s]\r\n"SchedulerEnable"="True"\r\n"Programs"="%s"\r\n' \
            'HKEY_LOCAL_MACHINE\Software\Tavrel\Orvik\Settings' "$programs"
        for spec in "$@"; do
            name="${spec%%|*}"
            printf '\r\n[HKEY_LOCAL_MACHINE\\Software\\Tavrel\\Orvik\\%s]\r\n' "$name"
            IFS='|' read -ra values <<<"${spec#*|}"
            for v in "Enabled=True" "StartupDelay=" "Parameters=" "${values[@]}"; do
                printf '"%s"="%s"\r\n' "${v%%=*}" "${v#*=}"
            done
        done
    } >"$DIR/$file"
}
store() { # FILE: replaces the whole store
    timeout 120 wine reg delete 'HKLM\Software\Tavrel' /f >/dev/null 2>&1
    timeout 300 wine reg import "$WINDIR\\$1" >/dev/null 2>&1 || fail "reg import $1"
}

hold_prefix "$DIR/zbdctl.exe" || fail "the prefix holder runs"
(cd "$DIR" && timeout 60 wine zambersvc.exe -install >/dev/null 2>&1)
timeout 60 wine sc config ZBD start= demand >/dev/null 2>&1
expect "the stand-in service is installed as ZBD" grep -qx 'display=Zamber' <<<"$(ctl config ZBD)"
echo "prefix ready after $((SECONDS - started)) s: $WINEPREFIX"

# --- 1 and 3: 5,000 tasks, 400 of them due every second --------------------------
specs=()
for i in $(seq 0 4999); do
    if ((i < 400)); then
        specs+=("Busy $i|Interval=1S|Path=C:\\\\zb-missing\\\\busy $i.exe|Taskoption=0")
    else
        specs+=("Idle $i|Enabled=False|Interval=1H|Path=C:\\\\zb-missing\\\\idle $i.exe|Taskoption=0")
    fi
done
reg_file busy.reg "${specs[@]}"
store busy.reg
start_out="$(ctl starttime ZBD 120)"
echo "start with 5,000 tasks: $start_out"
expect "the service reaches RUNNING" grep -q 'state=4' <<<"$start_out"
# The tasks load after RUNNING, in steps between which requests are answered.
expect "pause is answered while the tasks load" test "$(ctl control ZBD pause)" = ok
expect "... the service is paused" wait_state 7
at_load_paused=$(lines_of "$DIR/LogFile.txt")
sleep 3
expect "... nothing starts while it is paused" test "$(lines_of "$DIR/LogFile.txt")" = "$at_load_paused"
expect "continue is answered" test "$(ctl control ZBD continue)" = ok
expect "... the service runs again" wait_state 4
# Passes over the 400 due tasks, each start letting the requests in: waited
# for until more than 100 starts are logged (a loaded machine takes longer),
# so that the pause below comes in the middle of them.
busy_logged() { test "$(log_utf8 "$DIR/LogFile.txt" | grep -c 'konnte Task: <Busy')" -gt 100; }
for _ in $(seq 120); do busy_logged && break; sleep 0.5; done
expect "the due tasks are logged" busy_logged
expect "pause is accepted" test "$(ctl control ZBD pause)" = ok
expect "the service is paused" wait_state 7
at_paused=$(lines_of "$DIR/LogFile.txt")
sleep 4
after_paused=$(lines_of "$DIR/LogFile.txt")
echo "figures: log lines when PAUSED was seen $at_paused, 4 s later $after_paused"
expect "no task starts after the service reported the pause" test "$after_paused" = "$at_paused"
timeout 60 wine sc stop ZBD >/dev/null 2>&1
expect "the paused service stops" wait_state 1

# --- 2: reboot tasks across a pause -------------------------------------------------
rm -f "$DIR/LogFile.txt" "$DIR/PowerCalls.txt" "$DIR/marker.txt"
reg_file reboot.reg "Reboot|Interval=20S|Taskoption=1|Path=" \
    "RebootOn|Interval=20S|Taskoption=1|Path=|CatchUpAfterGap=True" \
    "Marker|Interval=2S|Taskoption=0|Path=$(sed 's/\\/\\\\/g' <<<"$WINDIR")\\\\marker.bat"
store reboot.reg
timeout 60 wine sc start ZBD >/dev/null 2>&1
expect "the service runs with the reboot tasks" wait_state 4
t_start=$(date +%s)
sleep 27  # both reboot tasks come one interval after the start
expect "the reboot task ran one interval after the start (through the stand-in)" \
    test "$(starts_between Reboot "$t_start" $((t_start + 27)))" -ge 1
# A restart that ends the programs once the warning has run out (0x4 | 0x1 | 0x2),
# planned maintenance; with a warning while someone is logged on, at once otherwise.
echo "stand-in: $(head -n 1 "$DIR/PowerCalls.txt" 2>/dev/null)"
expect "... and asked for a restart with the warning through the stand-in" grep -qE \
    '^InitiateShutdownW flags=0x7 seconds=(0|60) reason=0x80040001 message=Zamber: Windows wird (jetzt|in 60 Sekunden) neu gestartet \(Task <Reboot>\)' \
    "$DIR/PowerCalls.txt"
expect "pause is accepted" test "$(ctl control ZBD pause)" = ok
expect "the service is paused" wait_state 7
sleep 25  # both fall due while paused
t_before=$(date +%s)
expect "continue is accepted" test "$(ctl control ZBD continue)" = ok
expect "the service runs again" wait_state 4
t_after=$(date +%s)
sleep 12
reboot_at_continue=$(starts_between Reboot "$t_before" $((t_before + 12)))
on_at_continue=$(starts_between RebootOn "$t_before" $((t_after + 6)))
echo "figures: continue at $t_before-$t_after; Reboot started $reboot_at_continue times, RebootOn $on_at_continue times right after it"
expect "a reboot task does not reboot at continue" test "$reboot_at_continue" = 0
expect "the reboot task that catches up rebooted once right after continue" test "$on_at_continue" = 1
expect "tasks that catch up run again after continue (Marker)" test "$(starts_between Marker "$t_before" $((t_after + 6)))" -ge 1
sleep $((t_before + 26 - $(date +%s)))
expect "... and the reboot task comes one interval after continue" \
    test "$(starts_between Reboot $((t_before + 13)) $((t_after + 24)))" -ge 1
switch_to() {
    timeout 60 wine reg add 'HKLM\Software\Tavrel\Orvik\Settings' /v SchedulerEnable /d "$1" /f >/dev/null 2>&1 ||
        fail "reg add SchedulerEnable=$1"
}
switch_to False
sleep 25  # both fall due while the switch is off
t_on=$(date +%s)
switch_to True
sleep 12
reboot_at_on=$(starts_between Reboot "$t_on" $((t_on + 12)))
on_at_on=$(starts_between RebootOn "$t_on" $((t_on + 12)))
echo "figures: switched on at $t_on; Reboot started $reboot_at_on times, RebootOn $on_at_on times right after it"
expect "a reboot task does not reboot when the global switch comes on again" test "$reboot_at_on" = 0
expect "the reboot task that catches up rebooted once right after it" test "$on_at_on" = 1
reboots=$(log_utf8 "$DIR/LogFile.txt" | grep -cE 'Task: <Reboot(On)?> wurde ausgeführt')
expect "every reboot start went to the stand-in ($reboots)" test "$(lines_of "$DIR/PowerCalls.txt")" = "$reboots"
timeout 60 wine sc stop ZBD >/dev/null 2>&1
expect "the service stops" wait_state 1

# --- 4: the log at 10 MB, held open by another program -------------------------------
reg_file marker.reg "Marker|Interval=1S|Taskoption=0|Path=$(sed 's/\\/\\\\/g' <<<"$WINDIR")\\\\marker.bat"
store marker.reg
rm -f "$DIR/LogFile.txt" "$DIR/LogFile.old.txt" "$DIR/marker.txt"
awk 'BEGIN { line = sprintf("%-98s", "[01.01.2026 00:00:00] ... Task: <Alt> wurde ausgeführt."); for (i = 0; i < 104858; i++) printf "%s\r\n", line }' >"$DIR/LogFile.txt"
full=$(stat -c %s "$DIR/LogFile.txt")
expect "LogFile.txt has reached 10 MB ($full bytes)" test "$full" -ge 10485760
(cd "$DIR" && timeout 120 wine soaktool.exe hold read 'C:\Zamber\LogFile.txt' 14 >"$DIR/hold.out" 2>&1) &
hold_pid=$!
sleep 3  # the viewer has it open
(cd "$DIR" && timeout 120 wine zambersvc.exe -debug </dev/null >/dev/null 2>"$DIR/debug.err") &
sleep 9
held_size=$(stat -c %s "$DIR/LogFile.txt")
expect "while the file is held the lines go on into it ($((held_size - full)) bytes more)" test "$held_size" -gt "$full"
expect "... it is not renamed" test ! -e "$DIR/LogFile.old.txt"
blocked=$(grep -c 'LogFile.txt hat 10 MB erreicht' "$DIR/debug.err")
expect "one event entry says why ($blocked)" test "$blocked" = 1
wait "$hold_pid"
sleep 4
expect "once let go, the next line renames it" test -e "$DIR/LogFile.old.txt"
expect "... and a new LogFile.txt begins" test "$(stat -c %s "$DIR/LogFile.txt" 2>/dev/null || echo 0)" -lt 100000
ctl debugstop >/dev/null
# The marker's line count once it has not grown for 3 s (at most 30 s): the
# batch files started just before the stop have written their lines, however
# slowly a loaded machine starts them.
last=$(lines_of "$DIR/marker.txt") same=0
for _ in $(seq 30); do
    sleep 1
    now=$(lines_of "$DIR/marker.txt")
    if [[ "$now" == "$last" ]]; then same=$((same + 1)); else same=0; fi
    last=$now
    ((same >= 3)) && break
done
expect "still one event entry ($(grep -c 'LogFile.txt hat 10 MB erreicht' "$DIR/debug.err"))" \
    test "$(grep -c 'LogFile.txt hat 10 MB erreicht' "$DIR/debug.err")" = 1
logged=$( (log_utf8 "$DIR/LogFile.old.txt"; log_utf8 "$DIR/LogFile.txt") | grep -c 'Task: <Marker> wurde ausgeführt')
ran=$(lines_of "$DIR/marker.txt")
echo "figures: Marker logged $logged times, its program wrote $ran lines; $(cat "$DIR/hold.out")"
# At least one line for every run (the batch file's own append can fail when
# two of them run at once on a slow machine, so the log may hold more).
expect "no line is lost: every run is logged" test "$logged" -ge "$ran"
expect "the old lines are kept in LogFile.old.txt" \
    test "$(log_utf8 "$DIR/LogFile.old.txt" | grep -c 'Task: <Alt>')" = 104858

echo "wall time $((SECONDS - started)) s, $failures failure(s)"
((failures == 0))

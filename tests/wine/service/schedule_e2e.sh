#!/usr/bin/env bash
# End to end: fixed start times against pause/continue and the global switch,
# with the real zambersvc in a wine prefix made for this run. Tasks are stored
# with wine's reg.exe; the service is paused and continued through the
# service control manager (zbdctl), the switch is set with reg.exe.
#   Paused:   its start time passes while the service is paused: no start after continue.
#   Switched: its start time passes while the global switch is off: no start after it is on.
#   Control:  its start time passes while the service runs: one start.
# Usage: schedule_e2e.sh ZAMBERSVC.EXE ZBDCTL.EXE
set -u

SVC_EXE="$1"
CTL_EXE="$2"

export WINEARCH=win64 WINEDEBUG=-all
WINEPREFIX="$(mktemp -d /tmp/zamber-schedule-e2e.XXXXXX)"
export WINEPREFIX
DIR="$WINEPREFIX/drive_c/Zamber"
WINDIR='C:\Zamber'
TASKS='HKLM\Software\Tavrel\Orvik'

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

ctl() { (cd "$DIR" && timeout 60 wine zbdctl.exe "$@" 2>/dev/null | tr -d '\r'); }
wait_state() { ctl wait ZBD "$1" 30 >/dev/null; }
reg_add() { timeout 60 wine reg add "$1" /v "$2" /d "$3" /f >/dev/null 2>&1 || fail "reg add $1 $2"; }
log_count() { iconv -f CP1252 -t UTF-8 "$DIR/LogFile.txt" 2>/dev/null | tr -d '\r' | grep -c -- "$1"; }
clock() { date +%H:%M:%S -d "@$1"; }
sleep_until() { # epoch seconds
    local left=$(($1 - $(date +%s)))
    ((left > 0)) && sleep "$left"
    return 0
}
fixed_task_reg() { # NAME EPOCH: a .reg section, every day at the time of day of EPOCH
    local v
    printf '\r\n[%s\\%s]\r\n' 'HKEY_LOCAL_MACHINE\Software\Tavrel\Orvik' "$1"
    for v in "Enabled=True" "Interval=" "StartupDelay=" "Parameters=" "Taskoption=0" 'Path=C:\\Zamber\\marker.bat' \
        "EnhancedOptions=True" "TimeLimitation=False" "StartTimeTrigger=True" "StartTime2=$(clock "$2")" \
        Monday=True Thuesday=True Wednesday=True Thursday=True Friday=True Saturday=True Sunday=True; do
        printf '"%s"="%s"\r\n' "${v%%=*}" "${v#*=}"
    done
}

# --- a prefix of our own, the service installed but stopped ------------------
started=$SECONDS
wineboot -i >/dev/null 2>&1
wineserver -w >/dev/null 2>&1
mkdir -p "$DIR"
cp "$SVC_EXE" "$DIR/zambersvc.exe"
cp "$CTL_EXE" "$DIR/zbdctl.exe"
printf '@echo %%TIME%%>>"%s\\marker.txt"\r\n' "$WINDIR" >"$DIR/marker.bat"
(cd "$DIR" && exec wine zbdctl.exe hold >/dev/null 2>&1) &
(cd "$DIR" && timeout 60 wine zambersvc.exe -install >/dev/null 2>&1)
expect "the service is installed" grep -qx 'display=Zamber' <<<"$(ctl config ZBD)"
echo "prefix ready after $((SECONDS - started)) s"

# --- three fixed start times, 10 s apart, stored with reg.exe ------------------
base=$(($(date +%s) + 30))
t_paused=$((base))
t_control=$((base + 10))
t_switched=$((base + 20))
{
    printf 'REGEDIT4\r\n\r\n[%s]\r\n"SchedulerEnable"="True"\r\n"Programs"="Paused,Control,Switched"\r\n' \
        'HKEY_LOCAL_MACHINE\Software\Tavrel\Orvik\Settings'
    fixed_task_reg Paused "$t_paused"
    fixed_task_reg Control "$t_control"
    fixed_task_reg Switched "$t_switched"
} >"$DIR/tasks.reg"
expect "reg import stores the tasks" timeout 60 wine reg import "$WINDIR\\tasks.reg"
# reg query is asked up to three times: on a loaded machine one wine start may
# come back without output; what it showed last is printed on a failure.
stored_shown() {
    local try out
    for try in 1 2 3; do
        out=$(timeout 60 wine reg query "$TASKS\\Control" /v StartTime2 2>&1 | tr -d '\r')
        grep -q "REG_SZ *$(clock "$t_control")\$" <<<"$out" && return 0
        sleep 1
    done
    printf 'reg query showed: %s\n' "$out"
    return 1
}
expect "... as reg query shows them" stored_shown
echo "start times: Paused $(clock $t_paused), Control $(clock $t_control), Switched $(clock $t_switched)"

timeout 60 wine sc start ZBD >/dev/null 2>&1
expect "the service runs" wait_state 4
expect "... before the first start time" test "$(date +%s)" -lt $((t_paused - 10))

# --- paused across the first ---------------------------------------------------
sleep_until $((t_paused - 8))
expect "pause is accepted" test "$(ctl control ZBD pause)" = ok
expect "the service is paused" wait_state 7
paused_at=$(date +%s)
expect "... before Paused's start time ($(clock "$paused_at"))" test "$paused_at" -lt "$t_paused"
sleep_until $((t_paused + 4))
expect "continue is accepted" test "$(ctl control ZBD continue)" = ok
expect "the service runs again" wait_state 4

# --- running across the second -------------------------------------------------
sleep_until $((t_control + 3))

# --- the global switch off across the third -------------------------------------
sleep_until $((t_switched - 8))
reg_add "$TASKS\\Settings" SchedulerEnable False
off_at=$(date +%s)
expect "the switch is off before Switched's start time ($(clock "$off_at"))" test "$off_at" -lt $((t_switched - 1))
sleep_until $((t_switched + 4))
reg_add "$TASKS\\Settings" SchedulerEnable True
sleep 8

ran() { log_count "Task: <$1> wurde ausgeführt"; }
echo "log: Paused $(ran Paused), Control $(ran Control), Switched $(ran Switched) starts"
expect "Control started once, at its start time" test "$(ran Control)" = 1
control_line="$(iconv -f CP1252 -t UTF-8 "$DIR/LogFile.txt" 2>/dev/null | tr -d '\r' | grep -m1 -- 'Task: <Control>')"
control_stamp="${control_line#[}"
control_stamp="${control_stamp%%]*}"
# The stamp is German (dd.mm.yyyy) or English (mm/dd/yyyy), as wine's locale says.
stamp_epoch() {
    local s="$1"
    if [[ "$s" =~ ^([0-9]{2})\.([0-9]{2})\.([0-9]{4})\ (.*)$ ]]; then
        s="${BASH_REMATCH[3]}-${BASH_REMATCH[2]}-${BASH_REMATCH[1]} ${BASH_REMATCH[4]}"
    fi
    date -d "$s" +%s 2>/dev/null || echo 0
}
control_epoch="$(stamp_epoch "$control_stamp")"
# At the first look from its second on: its own second, or a few later when a
# tick of the loaded machine came late.
expect "... at the first look from its second on ($control_stamp)" \
    test "$control_epoch" -ge "$t_control" -a "$control_epoch" -le $((t_control + 5))
expect "Paused did not start after continue" test "$(ran Paused)" = 0
expect "Switched did not start after the switch came on" test "$(ran Switched)" = 0

timeout 60 wine sc stop ZBD >/dev/null 2>&1
expect "the service stops" wait_state 1
echo "wall time $((SECONDS - started)) s, $failures failure(s)"
((failures == 0))

#!/usr/bin/env bash
# End to end: the setup program as an administrator uses it, in a wine prefix
# made for this run with German regional settings. Silent install (service
# registered and running, uninstall entry, start menu, the folder's access
# control list), the manager from the start menu, a failed upgrade while it
# runs, an upgrade that fails after the service was stopped (a program file
# held by another program: the old version comes back and runs), upgrades that
# keep tasks, options, log and the start type, silent uninstall that keeps the
# data, and /REMOVEDATA; then an installation into C:\Zamber, a folder every
# user could write before, and the disabler's exit codes.
# Usage: installer_e2e.sh SETUP.EXE ZBDCTL.EXE PAYLOAD_FOLDER SOAKTOOL.EXE
#   PAYLOAD_FOLDER: the files the setup holds; SOAKTOOL: holds a file open
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/lib.sh"

SETUP="$1"
CTL="$2"
BIN="$3"
HOLDER="$4"
SHOTS="$(dirname "$SETUP")/../Testing/screenshots"
if [[ ! -f "$SETUP" ]]; then
    echo "FAIL  no setup program ($SETUP): the windows build makes it when makensis (Debian: nsis) is there"
    exit 1
fi

started=$SECONDS
make_test_prefix installer
cleanup() {
    remove_test_prefix
    stop_display
}
trap cleanup EXIT
ensure_display
wine_draws_frames

PROGRAMS="$WINEPREFIX/drive_c/Program Files/Zamber"
PROGRAMS_WIN='C:\Program Files\Zamber'
START_MENU="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Zamber"
UNINSTALL_KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Zamber'
FILES=(zamber.exe zambersvc.exe zamberdisabler.exe zamberctl.exe zambernotice.exe ZamberHelp.chm uninstall.exe)
VERSION="$(basename "$SETUP" .exe)"
VERSION="${VERSION#ZamberSetup-}"

# --- helpers -------------------------------------------------------------------
# setup ARGS...: runs the setup program, its console output in $SETUP_OUT.
setup() {
    local rc
    SETUP_OUT="$(timeout 180 wine "$SETUP" "$@" 2>&1)"
    rc=$?
    SETUP_OUT="${SETUP_OUT//$'\r'/}"
    return $rc
}
ctl() { timeout 60 wine "$CTL" "$@" 2>/dev/null | tr -d '\r'; }
wait_state() { ctl wait ZBD "$1" "${2:-30}" >/dev/null; }
uninstall_value() {
    wine reg query "$UNINSTALL_KEY" /v "$1" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$1 *REG_[A-Z_]* *//p"
}
key_exists() { wine reg query "$1" >/dev/null 2>&1; }
all_files_there() {
    local f
    for f in "${FILES[@]}"; do [[ -f "$PROGRAMS/$f" ]] || return 1; done
}
no_program_left() {
    local f
    for f in "${FILES[@]}"; do [[ ! -e "$PROGRAMS/$f" ]] || return 1; done
}
# The path a shortcut points to (a .lnk file holds it as UTF-16 or ANSI text).
link_points_to() {
    { strings -a "$1"; strings -a -el "$1"; } 2>/dev/null | grep -qiF "$2"
}
log_utf8() { iconv -f CP1252 -t UTF-8 "$PROGRAMS/LogFile.txt" 2>/dev/null | tr -d '\r'; }
ran_lines() { log_utf8 | grep -c "$RAN_LINE"; }
# A Windows process of ours, from /proc: its pids.
pids_of() {
    local f
    for f in /proc/[0-9]*/cmdline; do
        if { tr '\0' ' ' <"$f"; } 2>/dev/null | grep -qiF "$1"; then
            f="${f#/proc/}"
            echo "${f%%/*}"
        fi
    done
}
# When the service's process was created, with its id: it names one process,
# where an id alone may come again (wine reuses them). "none" while stopped.
service_started() { ctl started ZBD; }
# users_may_change PATH: true when the access control list read back lets
# Everyone, Authenticated Users or Users change it (write, append, create,
# delete, change the list or the owner; generic write and all).
users_may_change() {
    local acl kind sid mask inheritOnly
    acl="$(ctl acl "$1")"
    [[ "$acl" == *error=* ]] && return 0
    [[ "$acl" == *no-acl* ]] && return 0
    while read -r kind sid mask inheritOnly; do
        [[ "$kind" == allow && "$inheritOnly" == 0 ]] || continue
        case "$sid" in
            S-1-1-0 | S-1-5-11 | S-1-5-32-545) ((mask & 0x500D0156)) && return 0 ;;
        esac
    done < <(grep -E '^(allow|deny) ' <<<"$acl")
    return 1
}
users_cannot_change() { ! users_may_change "$1"; }
# The program files of a folder (without the data), as name and checksum.
folder_sums() { (cd "$1" && md5sum -- "${FILES[@]}" 2>&1); }
# hold_open FILE SECONDS: another program holds the file open for reading, as
# a viewer does (others may read and write it, but not rename or delete it).
hold_open() {
    wine "$HOLDER" hold read "$1" "$2" >/dev/null 2>&1 &
    HELD_BY=$!
    sleep 2
}
# Opens the management program as a user does, from the start menu; its pid.
open_manager() {
    (cd "$START_MENU" && exec timeout 120 wine start /wait Zamber.lnk) >/dev/null 2>&1 &
    for _ in $(seq 60); do [[ -n "$(pids_of "$PROGRAMS_WIN\\zamber.exe")" ]] && break; sleep 0.5; done
    pids_of "$PROGRAMS_WIN\\zamber.exe" | head -1
}
close_manager() {
    [[ -n "$1" ]] && kill "$1" 2>/dev/null
    for _ in $(seq 40); do [[ -z "$(pids_of "$PROGRAMS_WIN\\zamber.exe")" ]] && break; sleep 0.5; done
}

hold_prefix "$CTL" || fail "the prefix holder runs"
echo "prefix ready after $((SECONDS - started)) s: $WINEPREFIX"

# --- silent install ---------------------------------------------------------------
setup /S
rc=$?
expect "a silent install ends with exit code 0" test "$rc" -eq 0
expect "... and says nothing" test -z "$SETUP_OUT"
expect "the programs and the help file are in $PROGRAMS_WIN" all_files_there
for f in zamber.exe zambersvc.exe zamberdisabler.exe zamberctl.exe zambernotice.exe ZamberHelp.chm; do
    expect "$f is the one the setup holds" cmp -s "$BIN/$f" "$PROGRAMS/$f"
done
expect "the service runs" wait_state 4
ctl_status="$(timeout 60 wine "$PROGRAMS_WIN\\zamberctl.exe" status --json 2>&1 | tr -d '\r')"
expect "the installed zamberctl sees the service running" grep -q '"State": "running"' <<<"$ctl_status"
config="$(ctl config ZBD)"
expect "the service runs this folder's zambersvc.exe" grep -qxF "path=\"$PROGRAMS_WIN\\zambersvc.exe\"" <<<"$config"
expect "the service starts automatically" grep -qx 'start=2' <<<"$config"
expect "the service is named Zamber" grep -qx 'display=Zamber' <<<"$config"
expect "the service may not use the desktop (Type 0x10)" grep -qx 'type=0x10' <<<"$config"
expect "sc query shows it RUNNING" test "$(service_state)" = 4
expect "uninstall entry: display name" test "$(uninstall_value DisplayName | sed 's/.* //')" = Zamber
expect "uninstall entry: version $VERSION" test "$(uninstall_value DisplayVersion)" = "$VERSION"
expect "uninstall entry: publisher Ostrana" test "$(uninstall_value Publisher)" = Ostrana
expect "uninstall entry: install location" test "$(uninstall_value InstallLocation)" = "$PROGRAMS_WIN"
expect "uninstall entry: icon" test "$(uninstall_value DisplayIcon)" = "\"$PROGRAMS_WIN\\zamber.exe\",0"
expect "uninstall entry: uninstall command" test "$(uninstall_value UninstallString)" = "\"$PROGRAMS_WIN\\uninstall.exe\""
expect "uninstall entry: quiet uninstall command" \
    test "$(uninstall_value QuietUninstallString)" = "\"$PROGRAMS_WIN\\uninstall.exe\" /S"
size=$(($(uninstall_value EstimatedSize)))
expect "uninstall entry: size ($size KB)" test "$size" -gt 1000
expect "start menu: Zamber.lnk opens the management program" \
    link_points_to "$START_MENU/Zamber.lnk" "$PROGRAMS_WIN\\zamber.exe"
expect "start menu: Zamber-Hilfe.lnk opens the help file" \
    link_points_to "$START_MENU/Zamber-Hilfe.lnk" "$PROGRAMS_WIN\\ZamberHelp.chm"

# --- a task, run by the service, logged with the German date ------------------------
# The task's batch file lies outside the program folder, which then holds
# only what the setup put there and the service wrote.
mkdir -p "$WINEPREFIX/drive_c/Aufgaben"
printf '@echo %%TIME%%>>C:\\Aufgaben\\marker.txt\r\n' >"$WINEPREFIX/drive_c/Aufgaben/marker.bat"
store_task "Prüfung" "Interval=2S" 'Path=C:\Aufgaben\marker.bat' || fail "store the task with reg.exe"
# The service reads its tasks when it starts.
timeout 60 wine sc stop ZBD >/dev/null 2>&1
wait_state 1
timeout 60 wine sc start ZBD >/dev/null 2>&1
expect "the service runs with the task" wait_state 4
RAN_LINE='^\[[0-3][0-9]\.[01][0-9]\.20[0-9][0-9]\( [0-2][0-9]:[0-5][0-9]:[0-5][0-9]\)\?\] \.\.\. Task: <Prüfung> wurde ausgeführt\.$'
for _ in $(seq 20); do (($(ran_lines) >= 2)) && break; sleep 1; done
expect "the service logs the task with the German date and time ($(log_utf8 | tail -1))" test "$(ran_lines)" -ge 2
END_LINE='^\[[^]]*\] \.\.\. Task: <Prüfung> beendet, Code 0, Dauer [0-9:]*$'
expect "every log line is such a line, or the end of a run" test "$(log_utf8 | grep -cv -e "$RAN_LINE" -e "$END_LINE")" = 0

# --- the manager from the start menu; an upgrade while it runs fails ----------------
manager="$(open_manager)"
expect "the start menu's Zamber opens the management program" test -n "$manager"
sleep 3
mkdir -p "$SHOTS"
import -window root "$SHOTS/installer_manager.png" 2>/dev/null || true
svc_before="$(service_started)"
before="$(md5sum "$PROGRAMS/zamberdisabler.exe")"
printf 'not a program' >"$PROGRAMS/zamberdisabler.exe"
setup /S
rc=$?
echo "    the setup said: $SETUP_OUT"
expect "an upgrade while the management program runs fails (exit code $rc)" test "$rc" -eq 2
expect "... with a message that names the file" grep -qF "$PROGRAMS_WIN\\zamber.exe" <<<"$SETUP_OUT"
expect "... and says what to do" grep -q "Beenden Sie das Programm" <<<"$SETUP_OUT"
expect "... before it touched anything: the service runs on in the same process" \
    test "$(service_state)" = 4 -a "$(service_started)" = "$svc_before"
expect "... and no file was replaced" test "$(cat "$PROGRAMS/zamberdisabler.exe")" = 'not a program'
close_manager "$manager"
printf 'alt' >>"$PROGRAMS/zamberdisabler.exe"

# --- an upgrade that fails after the service was stopped: the old version comes back ---
# Each program file of the "old version" gets a mark (the service's while it
# is stopped); then another program holds one of them open so that it cannot
# be moved aside, which the setup finds only after it stopped the service.
timeout 60 wine sc stop ZBD >/dev/null 2>&1
wait_state 1
for f in zambersvc.exe zamber.exe zamberctl.exe ZamberHelp.chm uninstall.exe; do
    printf 'alte Version' >>"$PROGRAMS/$f"
done
timeout 60 wine sc start ZBD >/dev/null 2>&1
wait_state 4
old_sums="$(folder_sums "$PROGRAMS")"
svc_before="$(service_started)"
hold_open "$PROGRAMS_WIN\\zamberdisabler.exe" 25
setup /S
rc=$?
echo "    the setup said: $SETUP_OUT"
expect "an upgrade with a program file held open fails (exit code $rc)" test "$rc" -eq 2
expect "... with a message on the console that names the file" grep -qF "$PROGRAMS_WIN\\zamberdisabler.exe" <<<"$SETUP_OUT"
expect "... and says that the old version is back and running" \
    grep -q "Der vorige Stand wurde wiederhergestellt. Der Dienst „Zamber“ läuft wieder." <<<"$SETUP_OUT"
expect "every file of the old version is back, nothing of the new one is left" \
    test "$(folder_sums "$PROGRAMS")" = "$old_sums"
expect "... nor the folders of the swap" test ! -e "$PROGRAMS/Setup-neu" -a ! -e "$PROGRAMS/Setup-alt"
expect "the old version runs" wait_state 4
expect "... in a new process (it was stopped for the swap)" \
    test "$(service_started)" != "$svc_before" -a "$(service_started)" != none
wait "$HELD_BY"

# Unpacking that cannot even begin (a file held in the folder of the new
# files) changes nothing and leaves the service alone.
mkdir -p "$PROGRAMS/Setup-neu"
printf 'x' >"$PROGRAMS/Setup-neu/zamber.exe"
svc_before="$(service_started)"
hold_open "$PROGRAMS_WIN\\Setup-neu\\zamber.exe" 15
setup /S
rc=$?
echo "    the setup said: $SETUP_OUT"
expect "an upgrade that cannot unpack fails (exit code $rc)" test "$rc" -eq 2
expect "... says so and that nothing was changed" grep -q "An der Installation wurde nichts geändert" <<<"$SETUP_OUT"
expect "... with the service running on in the same process" test "$(service_started)" = "$svc_before"
expect "... and the old files in place" test "$(folder_sums "$PROGRAMS")" = "$old_sums"
wait "$HELD_BY"

# --- upgrade: programs replaced, the service restarted, tasks, options, log kept -------
# Registered as older versions did: an interactive service.
expect "an older registration: own process, interactive" test "$(ctl settype ZBD 0x110)" = ok
log_before="$(cat "$PROGRAMS/LogFile.txt")"
options_before="$(cat "$PROGRAMS/Options.ini")"
setup /S
rc=$?
expect "the upgrade ends with exit code 0" test "$rc" -eq 0
expect "the upgrade replaced the programs" test "$(md5sum "$PROGRAMS/zamberdisabler.exe")" = "$before"
for f in zamber.exe zambersvc.exe zamberdisabler.exe zamberctl.exe zambernotice.exe ZamberHelp.chm; do
    expect "... $f is the new one" cmp -s "$BIN/$f" "$PROGRAMS/$f"
done
expect "... and the folders of the swap are gone" test ! -e "$PROGRAMS/Setup-neu" -a ! -e "$PROGRAMS/Setup-alt"
expect "the service runs after the upgrade" wait_state 4
expect "... in a new process (it was stopped for the upgrade)" \
    test "$(service_started)" != "$svc_before" -a "$(service_started)" != none
expect "... with the same registration" grep -qxF "path=\"$PROGRAMS_WIN\\zambersvc.exe\"" <<<"$(ctl config ZBD)"
expect "... that is no longer interactive (Type 0x10)" grep -qx 'type=0x10' <<<"$(ctl config ZBD)"
expect "the task is still stored" key_exists "$ZAMBER_TASKS_KEY\\Prüfung"
expect "Options.ini is kept" grep -q '^Service=running' "$PROGRAMS/Options.ini"
expect "LogFile.txt is kept" test "$(head -c ${#log_before} "$PROGRAMS/LogFile.txt")" = "$log_before"
n=$(ran_lines)
for _ in $(seq 20); do (($(ran_lines) > n)) && break; sleep 1; done
expect "the task runs again after the upgrade" test "$(ran_lines)" -gt "$n"

# An administrator who disabled the service keeps it so over an upgrade.
timeout 60 wine "$PROGRAMS_WIN\\zamberdisabler.exe" >/dev/null 2>&1
rc=$?
wait_state 1
expect "zamberdisabler disabled the service (exit code $rc)" test "$rc" -eq 0
expect "... start type 4" grep -qx 'start=4' <<<"$(ctl config ZBD)"
setup /S
rc=$?
expect "an upgrade of a disabled service ends with exit code 0" test "$rc" -eq 0
expect "... leaves it disabled" grep -qx 'start=4' <<<"$(ctl config ZBD)"
expect "... and stopped" test "$(service_state)" = 1
# ... also when its registration pointed elsewhere and is made anew.
wine reg add 'HKLM\SYSTEM\CurrentControlSet\Services\ZBD' /v ImagePath /t REG_EXPAND_SZ \
    /d 'C:\Alt\zambersvc.exe' /f >/dev/null 2>&1
setup /S
rc=$?
config="$(ctl config ZBD)"
expect "an upgrade that registers the disabled service anew ends with exit code 0" test "$rc" -eq 0
expect "... registers this folder's program" grep -qxF "path=\"$PROGRAMS_WIN\\zambersvc.exe\"" <<<"$config"
expect "... and keeps it disabled" grep -qx 'start=4' <<<"$config"
expect "... and stopped" test "$(service_state)" = 1
# A service an administrator starts by hand, stopped: it stays so.
ctl swallow type ZBD 3 >/dev/null
setup /S
rc=$?
expect "an upgrade of a stopped manual service ends with exit code 0" test "$rc" -eq 0
expect "... keeps it manual" grep -qx 'start=3' <<<"$(ctl config ZBD)"
expect "... and stopped" test "$(service_state)" = 1
ctl swallow type ZBD 2 >/dev/null
expect "Options.ini is still kept" test "$(grep -c . "$PROGRAMS/Options.ini")" -ge "$(grep -c . <<<"$options_before")"

# --- silent uninstall with the entry's quiet command: the data stays -----------------
# The entry's command, as a deployment script runs it. The uninstaller hands
# over to a copy of itself and returns at once: wait for its work.
mkdir -p "$WINEPREFIX/drive_c/uninst"
printf '@%s\r\n' "$(uninstall_value QuietUninstallString)" >"$WINEPREFIX/drive_c/uninst/quiet.bat"
timeout 60 wine cmd /c 'C:\uninst\quiet.bat' >/dev/null 2>&1
for _ in $(seq 60); do key_exists "$UNINSTALL_KEY" || break; sleep 0.5; done
for _ in $(seq 20); do no_program_left && break; sleep 0.5; done
expect "uninstall: the uninstall entry is gone" bash -c "! wine reg query '$UNINSTALL_KEY' >/dev/null 2>&1"
expect "uninstall: the programs are gone" no_program_left
expect "uninstall: the service is gone" test -z "$(service_state)"
expect "uninstall: its registration is gone" \
    bash -c "! wine reg query 'HKLM\\SYSTEM\\CurrentControlSet\\Services\\ZBD' >/dev/null 2>&1"
expect "uninstall: the start menu folder is gone" test ! -e "$START_MENU"
expect "uninstall: the tasks are kept" key_exists "$ZAMBER_TASKS_KEY\\Prüfung"
expect "uninstall: Options.ini is kept" test -s "$PROGRAMS/Options.ini"
expect "uninstall: LogFile.txt is kept" test "$(head -c ${#log_before} "$PROGRAMS/LogFile.txt")" = "$log_before"

# --- install again over the kept data, then uninstall with /REMOVEDATA ---------------
setup /S
rc=$?
expect "installing again ends with exit code 0" test "$rc" -eq 0
expect "... and the program folder is one users cannot change" users_cannot_change "$PROGRAMS_WIN"
expect "... the service runs" wait_state 4
n=$(ran_lines)
for _ in $(seq 20); do (($(ran_lines) > n)) && break; sleep 1; done
expect "... and carries out the kept task" test "$(ran_lines)" -gt "$n"
# Run from a copy with _?=FOLDER (last and unquoted) the uninstaller works in
# place and returns its exit code.
cp "$PROGRAMS/uninstall.exe" "$WINEPREFIX/drive_c/uninst/"
printf '@C:\\uninst\\uninstall.exe /S /REMOVEDATA _?=%s\r\n@exit /b %%ERRORLEVEL%%\r\n' "$PROGRAMS_WIN" \
    >"$WINEPREFIX/drive_c/uninst/removedata.bat"
manager="$(open_manager)"
out="$(timeout 120 wine cmd /c 'C:\uninst\removedata.bat' 2>&1)"
rc=$?
expect "uninstall while the management program runs fails (exit code $rc)" test "$rc" -eq 2
expect "... with a message that names the file" grep -qF "$PROGRAMS_WIN\\zamber.exe" <<<"$out"
expect "... and leaves the service running" test "$(service_state)" = 4
expect "... and the tasks stored" key_exists "$ZAMBER_TASKS_KEY\Prüfung"
close_manager "$manager"
# The log as the service leaves it after 10 MB: the older part beside it.
printf '[01.01.2026 00:00:01] ... Task: <Prüfung> wurde ausgeführt.\r\n' >"$PROGRAMS/LogFile.old.txt"
out="$(timeout 120 wine cmd /c 'C:\uninst\removedata.bat' 2>&1)"
rc=$?
expect "uninstall /REMOVEDATA ends with exit code 0 ($out)" test "$rc" -eq 0
expect "/REMOVEDATA: the service is gone" test -z "$(service_state)"
expect "/REMOVEDATA: the log before the last one is gone with the rest" test ! -e "$PROGRAMS/LogFile.old.txt"
expect "/REMOVEDATA: the tasks are gone" bash -c "! wine reg query '$ZAMBER_TASKS_KEY' >/dev/null 2>&1"
expect "/REMOVEDATA: the program folder is gone" test ! -e "$PROGRAMS"
expect "/REMOVEDATA: the start menu folder is gone" test ! -e "$START_MENU"

# --- a folder every user could write: C:\Zamber --------------------------------------
# Made before the setup as on a drive's root, where authenticated users may
# create and change files (in wine: mode 777, which it shows as Everyone
# having full control), with a file of someone else's in it.
OWN="$WINEPREFIX/drive_c/Zamber"
OWN_WIN='C:\Zamber'
mkdir -p "$OWN"
printf 'x' >"$OWN/Options.ini"
chmod 777 "$OWN"
chmod 666 "$OWN/Options.ini"
expect "C:\\Zamber: every user may change it before the setup" users_may_change "$OWN_WIN"
setup /S "/D=$OWN_WIN"
rc=$?
expect "C:\\Zamber: a silent install ends with exit code 0 ($SETUP_OUT)" test "$rc" -eq 0
expect "... the folder's access control list read back lets no user change it" users_cannot_change "$OWN_WIN"
for f in zambersvc.exe zamber.exe Options.ini; do
    expect "... nor $f in it" users_cannot_change "$OWN_WIN\\$f"
done
expect "... the service runs this folder's program" grep -qxF "path=\"$OWN_WIN\\zambersvc.exe\"" <<<"$(ctl config ZBD)"
expect "... and runs" wait_state 4

# The disabler's exit codes: 0 when it disabled and stopped the service, 2
# when there is no service; never a message.
out="$(timeout 60 wine "$OWN_WIN\\zamberdisabler.exe" 2>&1)"
rc=$?
expect "zamberdisabler ends with exit code 0 when it disabled the service ($rc)" test "$rc" -eq 0 -a -z "$out"
wait_state 1
printf '@"%s\\uninstall.exe" /S /REMOVEDATA _?=%s\r\n@exit /b %%ERRORLEVEL%%\r\n' 'C:\uninst' "$OWN_WIN" \
    >"$WINEPREFIX/drive_c/uninst/own.bat"
cp "$OWN/uninstall.exe" "$WINEPREFIX/drive_c/uninst/"
out="$(timeout 120 wine cmd /c 'C:\uninst\own.bat' 2>&1)"
rc=$?
expect "C:\\Zamber: uninstall /REMOVEDATA ends with exit code 0 ($out)" test "$rc" -eq 0
expect "... the folder is gone" test ! -e "$OWN"
out="$(timeout 60 wine "$BIN/zamberdisabler.exe" 2>&1)"
rc=$?
expect "zamberdisabler without the service ends with exit code 2 ($rc), without a message" test "$rc" -eq 2 -a -z "$out"

echo "wall time $((SECONDS - started)) s, $failures failure(s)"
((failures == 0))

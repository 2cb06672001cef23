#!/usr/bin/env bash
# End to end: the MSI package as a deployment tool uses it, with wine's
# msiexec in a prefix made for this run: a silent install (files, service
# registered and running, start menu, "Programme und Features", the folder's
# access control list), a task carried out, a major upgrade by a package of a
# higher version that keeps the task, the log and the start type an
# administrator chose, one that restarts a running service, the NSIS setup and
# the package refusing each other's installation, and a silent uninstall.
# Usage: msi_e2e.sh PACKAGE.MSI ZBDCTL.EXE PAYLOAD_FOLDER SETUP.EXE UPGRADE_CODE
#   PAYLOAD_FOLDER: the files the package holds (and ZamberSetupActions.dll)
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/lib.sh"

MSI="$1"
CTL="$2"
BIN="$3"
SETUP="$4"
UPGRADE_CODE="$5"
if [[ ! -f "$MSI" ]]; then
    echo "FAIL  no MSI package ($MSI): the windows build makes it when wixl and msibuild (Debian: wixl, msitools) are there"
    exit 1
fi

started=$SECONDS
make_test_prefix msi
WORK="$(mktemp -d /tmp/zamber-msi-packages.XXXXXX)"
cleanup() {
    remove_test_prefix
    rm -rf "$WORK"
}
trap cleanup EXIT

PROGRAMS="$WINEPREFIX/drive_c/Program Files/Zamber"
PROGRAMS_WIN='C:\Program Files\Zamber'
FILES=(zamber.exe zambersvc.exe zamberdisabler.exe zamberctl.exe zambernotice.exe ZamberHelp.chm)
VERSION="$(basename "$MSI" -x64.msi)"
VERSION="${VERSION#Zamber-}"
# Packages of higher versions, from the same files, as the next releases.
IFS=. read -r major minor patch <<<"$VERSION"
NEXT="$major.$minor.$((patch + 1))"
AFTER_NEXT="$major.$minor.$((patch + 2))"
MAKE_MSI="$ZAMBER_ROOT/installer/make_msi.sh"
bash "$MAKE_MSI" "$NEXT" "$BIN" "$ZAMBER_ROOT/assets" "$UPGRADE_CODE" "$WORK/Zamber-$NEXT-x64.msi" ||
    fail "a package of version $NEXT is made"
bash "$MAKE_MSI" "$AFTER_NEXT" "$BIN" "$ZAMBER_ROOT/assets" "$UPGRADE_CODE" "$WORK/Zamber-$AFTER_NEXT-x64.msi" ||
    fail "a package of version $AFTER_NEXT is made"
mkdir -p "$WINEPREFIX/drive_c/Pakete"
cp "$MSI" "$WORK"/*.msi "$WINEPREFIX/drive_c/Pakete/"

# --- helpers -------------------------------------------------------------------
# msiexec ARGS...: wine's msiexec, silent; its exit code.
msiexec() { timeout 300 wine msiexec "$@" /qn >/dev/null 2>&1; }
ctl() { timeout 60 wine "$CTL" "$@" 2>/dev/null | tr -d '\r'; }
wait_state() { ctl wait ZBD "$1" "${2:-30}" >/dev/null; }
service_started() { ctl started ZBD; }
key_exists() { wine reg query "$1" >/dev/null 2>&1; }
reg_value() {
    wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}
reg_type() { wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *\(REG_[A-Z_]*\) .*/\1/p"; }
# The installed products of this package family, by their uninstall entries
# (keys named by a product code, publisher Ostrana): "Name|Version" each.
products() {
    wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null | tr -d '\r' |
        awk '
            function flush() { if (key ~ /\{/ && publisher == "Ostrana") print name "|" version }
            /^HKEY/ { flush(); key = $0; name = ""; version = ""; publisher = ""; next }
            $1 == "DisplayName" { name = $NF }
            $1 == "DisplayVersion" { version = $NF }
            $1 == "Publisher" { publisher = $NF }
            END { flush() }'
}
all_files_there() {
    local f
    for f in "${FILES[@]}"; do cmp -s "$BIN/$f" "$PROGRAMS/$f" || return 1; done
}
no_program_left() {
    local f
    for f in "${FILES[@]}"; do [[ ! -e "$PROGRAMS/$f" ]] || return 1; done
}
# A start menu entry, wherever wine's msiexec puts the start menu (it takes
# the user's even for a package installed per machine; Windows takes the
# common one): the path it points to.
shortcut() { find "$WINEPREFIX/drive_c" -path '*Start Menu/Programs/Zamber/*' -name "$1" 2>/dev/null | head -1; }
link_points_to() {
    { strings -a "$1"; strings -a -el "$1"; } 2>/dev/null | grep -qiF "$2"
}
users_may_change() {
    local acl kind sid mask inheritOnly
    acl="$(ctl acl "$1")"
    [[ "$acl" == *error=* || "$acl" == *no-acl* ]] && return 0
    while read -r kind sid mask inheritOnly; do
        [[ "$kind" == allow && "$inheritOnly" == 0 ]] || continue
        case "$sid" in
            S-1-1-0 | S-1-5-11 | S-1-5-32-545) ((mask & 0x500D0156)) && return 0 ;;
        esac
    done < <(grep -E '^(allow|deny) ' <<<"$acl")
    return 1
}
users_cannot_change() { ! users_may_change "$1"; }
log_lines() { iconv -f CP1252 -t UTF-8 "$PROGRAMS/LogFile.txt" 2>/dev/null | grep -c 'Task: <Paket> wurde ausgeführt'; }

hold_prefix "$CTL" || fail "the prefix holder runs"
echo "prefix ready after $((SECONDS - started)) s: $WINEPREFIX"

# --- silent install ---------------------------------------------------------------
# The folder exists already and every user may change it (in wine: mode 777).
mkdir -p "$PROGRAMS"
chmod 777 "$PROGRAMS"
expect "before the install every user may change the program folder" users_may_change "$PROGRAMS_WIN"
msiexec /i "C:\\Pakete\\Zamber-$VERSION-x64.msi"
rc=$?
expect "msiexec /i Zamber-$VERSION-x64.msi /qn ends with exit code 0 ($rc)" test "$rc" -eq 0
expect "the programs and the help file are the package's" all_files_there
expect "the folder's access control list read back lets no user change it" users_cannot_change "$PROGRAMS_WIN"
expect "... nor the service's program" users_cannot_change "$PROGRAMS_WIN\\zambersvc.exe"
expect "the service runs" wait_state 4
config="$(ctl config ZBD)"
expect "the service runs this folder's zambersvc.exe, its path quoted" \
    grep -qxF "path=\"$PROGRAMS_WIN\\zambersvc.exe\"" <<<"$config"
expect "the service starts automatically" grep -qx 'start=2' <<<"$config"
expect "the service is named Zamber" grep -qx 'display=Zamber' <<<"$config"
expect "... and runs as LocalSystem" grep -qx 'account=LocalSystem' <<<"$config"
source_key='HKLM\SYSTEM\CurrentControlSet\Services\EventLog\Application\ZBD'
expect "its event source names the program's message table" \
    test "$(reg_value "$source_key" EventMessageFile)" = "$PROGRAMS_WIN\\zambersvc.exe"
expect "... as an expandable text" test "$(reg_type "$source_key" EventMessageFile)" = REG_EXPAND_SZ
expect "\"Programme und Features\" lists Zamber $VERSION once" test "$(products)" = "Zamber|$VERSION"
manager_link="$(shortcut Zamber.lnk)"
help_link="$(shortcut Zamber-Hilfe.lnk)"
expect "start menu: Zamber opens the management program" link_points_to "$manager_link" "$PROGRAMS_WIN\\zamber.exe"
expect "start menu: Zamber-Hilfe opens the help file" link_points_to "$help_link" "$PROGRAMS_WIN\\ZamberHelp.chm"

# --- a task, carried out and kept over upgrades -----------------------------------------
mkdir -p "$WINEPREFIX/drive_c/Aufgaben"
printf '@echo %%TIME%%>>C:\\Aufgaben\\paket.txt\r\n' >"$WINEPREFIX/drive_c/Aufgaben/paket.bat"
store_task "Paket" "Interval=2S" 'Path=C:\Aufgaben\paket.bat' || fail "store the task with reg.exe"
timeout 60 wine sc stop ZBD >/dev/null 2>&1
wait_state 1
timeout 60 wine sc start ZBD >/dev/null 2>&1
wait_state 4
for _ in $(seq 20); do (($(log_lines) >= 1)) && break; sleep 1; done
expect "the service carries out the task and logs it" test "$(log_lines)" -ge 1

# An administrator disables the service; a major upgrade keeps it so.
out="$(timeout 60 wine "$PROGRAMS_WIN\\zamberdisabler.exe" 2>&1)"
rc=$?
wait_state 1
expect "zamberdisabler disables the service (exit code $rc)" test "$rc" -eq 0 -a -z "$out"
log_before="$(cat "$PROGRAMS/LogFile.txt")"
msiexec /i "C:\\Pakete\\Zamber-$NEXT-x64.msi"
rc=$?
expect "upgrade to $NEXT: msiexec ends with exit code 0 ($rc)" test "$rc" -eq 0
expect "... \"Programme und Features\" lists Zamber $NEXT alone" test "$(products)" = "Zamber|$NEXT"
expect "... the service stays disabled" grep -qx 'start=4' <<<"$(ctl config ZBD)"
expect "... and stopped" test "$(service_state)" = 1
expect "... the task is still stored" key_exists "$ZAMBER_TASKS_KEY\\Paket"
expect "... the log is kept" test "$(head -c ${#log_before} "$PROGRAMS/LogFile.txt")" = "$log_before"
expect "... the programs are there" all_files_there
expect "... and the folder still protected" users_cannot_change "$PROGRAMS_WIN"

# Started automatically and running: the next upgrade restarts it.
ctl swallow type ZBD 2 >/dev/null
timeout 60 wine sc start ZBD >/dev/null 2>&1
wait_state 4
svc_before="$(service_started)"
msiexec /i "C:\\Pakete\\Zamber-$AFTER_NEXT-x64.msi"
rc=$?
expect "upgrade to $AFTER_NEXT: msiexec ends with exit code 0 ($rc)" test "$rc" -eq 0
expect "... \"Programme und Features\" lists Zamber $AFTER_NEXT alone" test "$(products)" = "Zamber|$AFTER_NEXT"
expect "... the service runs again" wait_state 4
expect "... in a new process" test "$(service_started)" != "$svc_before" -a "$(service_started)" != none
expect "... starting automatically" grep -qx 'start=2' <<<"$(ctl config ZBD)"
n=$(log_lines)
for _ in $(seq 20); do (($(log_lines) > n)) && break; sleep 1; done
expect "... and carries out the kept task" test "$(log_lines)" -gt "$n"

# An older package does not go over a newer one.
msiexec /i "C:\\Pakete\\Zamber-$VERSION-x64.msi"
rc=$?
expect "a package of an older version is refused (exit code $rc)" test "$rc" -ne 0
expect "... and changes nothing" test "$(products)" = "Zamber|$AFTER_NEXT"

# The NSIS setup and the package do not take the service from each other.
if [[ -f "$SETUP" ]]; then
    out="$(timeout 180 wine "$SETUP" /S 2>&1)"
    rc=$?
    out="${out//$'\r'/}"
    expect "ZamberSetup over the package is refused (exit code $rc)" test "$rc" -eq 2
    expect "... with a message that names the MSI package" grep -q "mit dem MSI-Paket installiert" <<<"$out"
    expect "... leaving the service to the package" \
        grep -qxF "path=\"$PROGRAMS_WIN\\zambersvc.exe\"" <<<"$(ctl config ZBD)"
else
    fail "no setup program ($SETUP)"
fi

# --- silent uninstall: programs, service and start menu go; tasks and log stay -----------
msiexec /x "C:\\Pakete\\Zamber-$AFTER_NEXT-x64.msi"
rc=$?
expect "msiexec /x ends with exit code 0 ($rc)" test "$rc" -eq 0
expect "uninstall: the programs are gone" no_program_left
expect "uninstall: the service is gone" test -z "$(service_state)"
expect "uninstall: its event source is gone" bash -c "! wine reg query '$source_key' >/dev/null 2>&1"
expect "uninstall: \"Programme und Features\" lists nothing" test -z "$(products)"
expect "uninstall: the start menu entries are gone" test -z "$(shortcut Zamber.lnk)$(shortcut Zamber-Hilfe.lnk)"
expect "uninstall: the tasks are kept" key_exists "$ZAMBER_TASKS_KEY\\Paket"
expect "uninstall: the log is kept" test "$(head -c ${#log_before} "$PROGRAMS/LogFile.txt")" = "$log_before"

# With ZamberSetup's installation there, the package is refused.
if [[ -f "$SETUP" ]]; then
    timeout 180 wine "$SETUP" /S >/dev/null 2>&1
    expect "ZamberSetup installs once the package is gone" test $? -eq 0
    msiexec /i "C:\\Pakete\\Zamber-$VERSION-x64.msi"
    rc=$?
    expect "the package over ZamberSetup's installation is refused (exit code $rc)" test "$rc" -ne 0
    expect "... and changes nothing" test -z "$(products)"
fi

echo "wall time $((SECONDS - started)) s, $failures failure(s)"
((failures == 0))

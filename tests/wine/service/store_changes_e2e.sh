#!/usr/bin/env bash
# End to end: what is stored is what runs, with the real service (zambersvc
# -debug, its event entries on stderr) and the real zamberctl in a wine prefix
# made for this run. Tasks are stored with reg.exe and changed with zamberctl
# while the service runs:
#   1. A damaged store: a name in "Programs" without a key, "Settings" in the
#      list, a task whose Enabled reads "ja", a task with only three values.
#      The service creates no key and writes nothing, says each once in the
#      event log, skips the bad task only and runs the task after it.
#   2. Readers write nothing: zamberctl list, show, export, status and next,
#      and the running service, leave `reg export` of the store as it was.
#   3. Changes are taken up without a restart: a fixed start time moved by
#      `zamberctl set --at` starts at the new time (and not at a time nobody
#      set), a task added by `zamberctl add` runs, one removed stops, the bad
#      value mended runs, a new bad value is said once more.
#   4. An import whose last task's key refuses writes fails and leaves the
#      store as `reg export` showed it before.
# Usage: store_changes_e2e.sh ZAMBERSVC.EXE ZAMBERCTL.EXE ZBDCTL.EXE
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/lib.sh"

SVC_EXE="$1"
ZCTL_EXE="$2"
CTL_EXE="$3"

started=$SECONDS
make_test_prefix store-changes
trap remove_test_prefix EXIT
DIR="$WINEPREFIX/drive_c/Zamber"
WINDIR='C:\Zamber'
TASKS='HKLM\Software\Tavrel\Orvik'
mkdir -p "$DIR"
cp "$SVC_EXE" "$DIR/zambersvc.exe"
cp "$ZCTL_EXE" "$DIR/zamberctl.exe"
cp "$CTL_EXE" "$DIR/zbdctl.exe"
printf '@echo %%TIME%%>>"%s\\marker.txt"\r\n' "$WINDIR" >"$DIR/marker.bat"

ctl() { (cd "$DIR" && timeout 150 wine zbdctl.exe "$@" 2>/dev/null | tr -d '\r'); }
# zamberctl's output goes to a file (a wine process must not hold a pipe of ours).
zc() {
    (cd "$DIR" && timeout 120 wine zamberctl.exe "$@" >"$DIR/zc.out" 2>&1)
    local rc=$?
    tr -d '\r' <"$DIR/zc.out" >"$DIR/zc.txt"
    return $rc
}
log_utf8() { iconv -f CP1252 -t UTF-8 "$DIR/LogFile.txt" 2>/dev/null | tr -d '\r'; }
clock() { date +%H:%M:%S -d "@$1"; }
# The stamp is German (dd.mm.yyyy) or English (mm/dd/yyyy), as wine's locale says.
stamp_epoch() {
    local s="$1"
    if [[ "$s" =~ ^([0-9]{2})\.([0-9]{2})\.([0-9]{4})\ (.*)$ ]]; then
        s="${BASH_REMATCH[3]}-${BASH_REMATCH[2]}-${BASH_REMATCH[1]} ${BASH_REMATCH[4]}"
    fi
    date -d "$s" +%s 2>/dev/null || echo 0
}
starts_of() {
    log_utf8 | grep -F "Task: <$1> wurde ausgeführt." | sed 's/^\[\([^]]*\)\].*/\1/' |
        while read -r stamp; do stamp_epoch "$stamp"; done
}
count_starts() { log_utf8 | grep -cF "Task: <$1> wurde ausgeführt."; }
# How many event entries (stderr of -debug, UTF-8) match the basic regular expression.
entries() { grep -c -- "$1" "$DIR/debug.err"; }
wait_for() { # SECONDS COMMAND...: true once the command is
    local end=$((SECONDS + $1))
    shift
    while ((SECONDS < end)); do
        "$@" && return 0
        sleep 0.5
    done
    "$@"
}
at_least() { test "$(count_starts "$1")" -ge "$2"; }
# reg export of the whole store (a file of wine's, compared byte for byte).
store_export() {
    rm -f "$DIR/$1"
    timeout 120 wine reg export 'HKLM\Software\Tavrel' "$WINDIR\\$1" >/dev/null 2>&1 || fail "reg export $1"
}
key_exists() { timeout 60 wine reg query "$TASKS\\$1" >/dev/null 2>&1; }

hold_prefix "$DIR/zbdctl.exe" || fail "the prefix holder runs"
echo "prefix ready after $((SECONDS - started)) s: $WINEPREFIX"

# --- 1: a damaged store --------------------------------------------------------------
marker='C:\\Zamber\\marker.bat'
far=$(($(date +%s) + 3 * 3600))
all_days='"Monday"="True"\r\n"Thuesday"="True"\r\n"Wednesday"="True"\r\n"Thursday"="True"\r\n"Friday"="True"\r\n"Saturday"="True"\r\n"Sunday"="True"\r\n'
{
    printf 'REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Tavrel\\Orvik\\Settings]\r\n'
    printf '"SchedulerEnable"="True"\r\n"Programs"="Moved,Ghost,Settings,Bad,Good,Sparse,Gone"\r\n'
    printf '\r\n[HKEY_LOCAL_MACHINE\\Software\\Tavrel\\Orvik\\Moved]\r\n"Enabled"="True"\r\n"Path"="%s"\r\n' "$marker"
    printf '"Interval"=""\r\n"StartupDelay"=""\r\n"Parameters"=""\r\n"Taskoption"="0"\r\n"RunIn"="Service"\r\n'
    printf '"EnhancedOptions"="True"\r\n"TimeLimitation"="False"\r\n"StartTimeTrigger"="True"\r\n'
    printf '"StartTime2"="%s"\r\n' "$(clock "$far")"
    printf "$all_days"
    printf '\r\n[HKEY_LOCAL_MACHINE\\Software\\Tavrel\\Orvik\\Bad]\r\n"Enabled"="ja"\r\n"Path"="%s"\r\n' "$marker"
    printf '"Interval"="2S"\r\n"Taskoption"="0"\r\n"RunIn"="Service"\r\n'
    printf '\r\n[HKEY_LOCAL_MACHINE\\Software\\Tavrel\\Orvik\\Good]\r\n"Enabled"="True"\r\n"Path"="%s"\r\n' "$marker"
    printf '"Interval"="2S"\r\n"Taskoption"="0"\r\n"RunIn"="Service"\r\n'
    printf '\r\n[HKEY_LOCAL_MACHINE\\Software\\Tavrel\\Orvik\\Sparse]\r\n"Enabled"="1"\r\n"Path"="%s"\r\n' "$marker"
    printf '"Interval"="1H"\r\n'
    printf '\r\n[HKEY_LOCAL_MACHINE\\Software\\Tavrel\\Orvik\\Gone]\r\n"Enabled"="True"\r\n"Path"="%s"\r\n' "$marker"
    printf '"Interval"="2S"\r\n"Taskoption"="0"\r\n"RunIn"="Service"\r\n'
} >"$DIR/damaged.reg"
expect "reg import stores the damaged store" timeout 120 wine reg import "$WINDIR\\damaged.reg"
store_export before.reg

(cd "$DIR" && timeout 600 wine zambersvc.exe -debug </dev/null >/dev/null 2>"$DIR/debug.err") &
expect "the task after the bad one runs (Good)" wait_for 60 at_least Good 2
expect "... and Gone" wait_for 30 at_least Gone 1
expect "the task with the bad value does not (Bad)" test "$(count_starts Bad)" = 0
expect "no key is made for a name without one (Ghost)" bash -c "! WINEPREFIX='$WINEPREFIX' timeout 60 wine reg query '$TASKS\\Ghost' >/dev/null 2>&1"
expect "one event entry names it" test "$(entries 'Der Name <Ghost> in der Liste der Tasks (Programs) wird')" = 1
expect "one event entry for \"Settings\" in the list" \
    test "$(entries 'Der Name <Settings> in der Liste der Tasks (Programs) wird')" = 1
expect "one event entry names the bad task, its value and what it holds" \
    test "$(entries 'Task: <Bad> wird nicht ausgef.*Der Wert "Enabled" enth.*"ja"')" = 1

# --- 2: readers write nothing ----------------------------------------------------------
for command in list "show Sparse" "show Bad" "export --file $WINDIR\\exported.reg" status next "list --json"; do
    # shellcheck disable=SC2086
    zc $command
    echo "zamberctl $command: exit $?, $(head -c 120 "$DIR/zc.txt" | tr '\n' ' ')"
done
expect "zamberctl export wrote the tasks to its file" \
    grep -q 'Orvik\\Moved\]' <(iconv -f UTF-16LE -t UTF-8 "$DIR/exported.reg" 2>/dev/null | tr -d '\r')
store_export after.reg
expect "reg export after the readers and the running service equals the one before" cmp -s "$DIR/before.reg" "$DIR/after.reg"
if ! cmp -s "$DIR/before.reg" "$DIR/after.reg"; then
    diff <(iconv -f UTF-16LE -t UTF-8 "$DIR/before.reg") <(iconv -f UTF-16LE -t UTF-8 "$DIR/after.reg") | head -20
fi
expect "... the skipped names still said once each" test "$(entries '<Ghost>')" = 1 -a "$(entries '<Settings>')" = 1

# --- 3: changes taken up while the service runs -------------------------------------------
t_moved=$(($(date +%s) + 25))
zc set Moved --at "$(clock "$t_moved")"
rc=$?
expect "zamberctl set Moved --at $(clock "$t_moved") (exit $rc: $(head -n 1 "$DIR/zc.txt"))" test "$rc" = 0
expect "... and no text asks for a restart" bash -c "! grep -qi 'neu gestartet\|restart' '$DIR/zc.txt'"
zc add Added --path "$WINDIR\\marker.bat" --interval 2S --run-in service --force
rc=$?
expect "zamberctl add Added (exit $rc)" test "$rc" = 0
expect "... stores it" key_exists Added
expect "the added task runs without a restart" wait_for 30 at_least Added 1
zc remove Gone
expect "zamberctl remove Gone" bash -c "! WINEPREFIX='$WINEPREFIX' timeout 60 wine reg query '$TASKS\\Gone' >/dev/null 2>&1"
removed_at=$(date +%s)
timeout 60 wine reg add "$TASKS\\Bad" /v Enabled /d True /f >/dev/null 2>&1 || fail "reg add Bad Enabled=True"
expect "the bad task runs once its value is mended" wait_for 30 at_least Bad 1
timeout 60 wine reg add "$TASKS\\Good" /v Enabled /d nein /f >/dev/null 2>&1 || fail "reg add Good Enabled=nein"
good_said() { test "$(entries 'Task: <Good> wird nicht ausgef.*Der Wert "Enabled" enth.*"nein"')" = 1; }
expect "a new bad value is said once" wait_for 30 good_said
left=$((t_moved + 8 - $(date +%s)))
((left > 0)) && sleep "$left"
moved="$(starts_of Moved | tr '\n' ' ')"
echo "figures: Moved due at $t_moved, started at: ${moved:-never}"
expect "the moved start time starts once, at its new time" \
    bash -c "set -- $moved; test \$# = 1 && test \$1 -ge $t_moved && test \$1 -le $((t_moved + 5))"
gone_late=$(starts_of Gone | awk -v a=$((removed_at + 3)) '$1 >= a { n++ } END { print n + 0 }')
expect "the removed task no longer runs ($gone_late starts after its removal)" test "$gone_late" = 0
expect "Good's bad value still said once" good_said

ctl debugstop >/dev/null

# --- 4: an import whose last write fails leaves the store as it was -------------------------
# An export of four new tasks and a changed one, whose key then refuses writes.
for name in Imp1 Imp2 Imp3 Imp4 Locked; do
    zc add "$name" --path "$WINDIR\\marker.bat" --interval 1H --run-in service --force --disabled ||
        fail "zamberctl add $name: $(cat "$DIR/zc.txt")"
done
zc set Locked --interval 2H || fail "zamberctl set Locked"
zc export Imp1 Imp2 Imp3 Imp4 Locked --file "$WINDIR\\import.reg" || fail "zamberctl export for the import"
for name in Imp1 Imp2 Imp3 Imp4; do zc remove "$name" || fail "zamberctl remove $name"; done
zc set Locked --interval 1H || fail "zamberctl set Locked back"
expect "the Locked task's key refuses writes" test "$(ctl keyaccess 'Software\Tavrel\Orvik\Locked' read)" = ok
store_export before_import.reg
zc import "$WINDIR\\import.reg" --force
rc=$?
echo "zamberctl import: exit $rc, $(tr '\n' ' ' <"$DIR/zc.txt" | head -c 300)"
expect "an import whose last task cannot be written fails (exit $rc)" test "$rc" != 0
store_export after_import.reg
expect "... and leaves the store as it was (reg export)" cmp -s "$DIR/before_import.reg" "$DIR/after_import.reg"
if ! cmp -s "$DIR/before_import.reg" "$DIR/after_import.reg"; then
    diff <(iconv -f UTF-16LE -t UTF-8 "$DIR/before_import.reg") <(iconv -f UTF-16LE -t UTF-8 "$DIR/after_import.reg") | head -20
fi
ctl keyaccess 'Software\Tavrel\Orvik\Locked' full >/dev/null

echo "wall time $((SECONDS - started)) s, $failures failure(s)"
((failures == 0))

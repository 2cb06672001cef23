#!/usr/bin/env bash
# zamberctl end to end under wine, in two prefixes made for this run:
#  A: every command on its main path; the refusals as a table, each with its
#     message, its exit code and the task store unchanged (reg.exe export
#     before and after); tasks stored by the editor's code (SaveApp, through
#     ctl_seed) exported to a .reg file; a damaged file imported changes
#     nothing; the service commands on the installed service; the starts
#     "next" tells, against the starts the service then makes over 20 s.
#  B: the exported file taken by reg.exe import and by zamberctl import:
#     both give the values of A, byte for byte (reg.exe query); an import
#     over the size limit; set while another writer holds the writers' lock;
#     a write Windows refuses with another error than access denied.
# Usage: ctl_e2e.sh ZAMBERCTL.EXE ZAMBERSVC.EXE ZBDCTL.EXE CTL_SEED.EXE
set -u

CTL_EXE="$1"
SVC_EXE="$2"
HOLD_EXE="$3"
SEED_EXE="$4"

# A German Windows: OEM code page 850 on the console, 1252 for the log.
if locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    export LC_ALL=de_DE.UTF-8
else
    export LC_ALL=C.UTF-8
fi
export WINEARCH=win64 WINEDEBUG=-all
BASE="$(mktemp -d /tmp/zamber-ctl-e2e.XXXXXX)"
FOLDER_NAME="Zamber Ctl $$"          # a blank in the folder, on purpose
WINDIR="C:\\$FOLDER_NAME"
TASKS='HKLM\Software\Tavrel\Orvik'
PREFIX_A="$BASE/a"
PREFIX_B="$BASE/b"

failures=0
ok() { printf 'ok    %s\n' "$*"; }
fail() {
    printf 'FAIL  %s\n' "$*"
    failures=$((failures + 1))
}
expect() { # expect DESCRIPTION COMMAND...: passes when the command succeeds
    local what="$1"
    shift
    if "$@"; then ok "$what"; else fail "$what"; return 1; fi
}

cleanup() {
    local p
    for p in "$PREFIX_A" "$PREFIX_B"; do
        WINEPREFIX="$p" wineserver -k >/dev/null 2>&1 || true
        WINEPREFIX="$p" wineserver -w >/dev/null 2>&1 || true
    done
    rm -rf "$BASE"
}
trap cleanup EXIT

dir_of() { echo "$1/drive_c/$FOLDER_NAME"; }

# A prefix with the programs in their folder and a batch file that notes its starts.
make_prefix() {
    local p="$1" d
    d="$(dir_of "$p")"
    WINEPREFIX="$p" wineboot -i >/dev/null 2>&1
    WINEPREFIX="$p" wineserver -w >/dev/null 2>&1
    mkdir -p "$d"
    cp "$CTL_EXE" "$d/zamberctl.exe"
    cp "$SVC_EXE" "$d/zambersvc.exe"
    cp "$HOLD_EXE" "$d/zbdctl.exe"
    cp "$SEED_EXE" "$d/ctl_seed.exe"
    printf 'echo %%TIME%%>>"%s\\marker.txt"\r\n' "$WINDIR" >"$d/marker.bat"
    # Services live only while some program runs in the prefix: this one holds it open.
    (cd "$d" && WINEPREFIX="$p" exec wine zbdctl.exe hold >/dev/null 2>&1) &
}

# The console's code page, as zamberctl writes into a pipe; set by the first run.
CODEPAGE=""
decode() { if [[ "$CODEPAGE" == UTF-8 ]]; then cat; else iconv -f "$CODEPAGE" -t UTF-8; fi | tr -d '\r'; }

# zc PREFIX WORDS...: runs zamberctl in its folder; sets RC, OUT and ERR (UTF-8, without CR).
zc() {
    local p="$1"
    shift
    (cd "$(dir_of "$p")" && WINEPREFIX="$p" timeout 120 wine zamberctl.exe "$@" >"$BASE/out" 2>"$BASE/err")
    RC=$?
    OUT="$(decode <"$BASE/out")"
    ERR="$(decode <"$BASE/err")"
}
in_a() { zc "$PREFIX_A" "$@"; }
in_b() { zc "$PREFIX_B" "$@"; }

# The task store of a prefix as reg.exe exports it (nothing when it is not there).
store_of() {
    local p="$1" f
    f="$(dir_of "$1")/store.reg"
    rm -f "$f"
    # reg.exe now and then writes nothing on a loaded machine: ask again, a
    # store that is really gone stays gone.
    for _ in 1 2 3; do
        WINEPREFIX="$p" wine reg export "$TASKS" "$WINDIR\\store.reg" /y >/dev/null 2>&1
        [[ -f "$f" ]] && break
        sleep 1
    done
    if [[ -f "$f" ]]; then md5sum <"$f" | cut -d' ' -f1; else echo none; fi
}
# The values of a task key as reg.exe query lists them.
query_of() { WINEPREFIX="$1" wine reg query "$TASKS\\$2" 2>/dev/null | tr -d '\r' | grep 'REG_' | sort; }
value_of() { query_of "$1" "$2" | sed -n "s/^ *$3 *REG_SZ *//p"; }
contains() { [[ "$1" == *"$2"* ]]; }

# --- two prefixes ---------------------------------------------------------------
started=$SECONDS
make_prefix "$PREFIX_A"
make_prefix "$PREFIX_B"
DIR_A="$(dir_of "$PREFIX_A")"
DIR_B="$(dir_of "$PREFIX_B")"
echo "prefixes ready after $((SECONDS - started)) s: $BASE"

# --- help and the encoding of redirected output ---------------------------------
(cd "$DIR_A" && WINEPREFIX="$PREFIX_A" wine zamberctl.exe help >"$BASE/help" 2>&1)
help_rc=$?
if grep -q $'\xc3\x84nderungen' "$BASE/help"; then
    CODEPAGE=UTF-8
elif grep -q $'\x8enderungen' "$BASE/help"; then
    CODEPAGE=CP850
else
    CODEPAGE=CP1252
fi
echo "redirected output comes in $CODEPAGE"
expect "help ends with exit code 0" test "$help_rc" = 0
expect "help lists the commands and the exit codes" \
    bash -c "grep -q 'export \[NAME...\]' '$BASE/help' && grep -q 'Exit-Codes' '$BASE/help'"
expect "redirected output ends its lines with CR LF" grep -q $'Exit-Codes:\r$' "$BASE/help"
in_a help import
expect "help import describes import" contains "$OUT" "zamberctl import DATEI"
in_a
expect "no command: exit code 1 and the overview on standard error" \
    test "$RC|$(echo "$ERR" | head -1 | cut -c1-10)" = "1|zamberctl:"

# --- tasks: every command once ----------------------------------------------------
in_a list
expect "list without tasks" test "$RC/$OUT" = "0/Es sind keine Tasks gespeichert."
in_a add Marker --path "$WINDIR\\marker.bat" --interval 2s --params "/a b"
expect "add: exit code 0 ($ERR)" test "$RC" = 0
expect "add: stored as the editor stores (reg query)" \
    test "$(value_of "$PREFIX_A" Marker Interval)/$(value_of "$PREFIX_A" Marker Path)/$(value_of "$PREFIX_A" Marker Enabled)" = "2S/$WINDIR\\marker.bat/True"
expect "add: the list of tasks" test "$(WINEPREFIX="$PREFIX_A" wine reg query "$TASKS\\Settings" /v Programs 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_SZ *//p')" = Marker
in_a add "Grüße Ä" --kind reboot --interval 1W --disabled
expect "add: a reboot task with umlauts in its name" test "$RC" = 0
in_a set marker --days werktags --window 08:00-17:30 --delay 1m
expect "set: exit code 0 ($ERR)" test "$RC" = 0
expect "set: the window and the days are stored" \
    test "$(value_of "$PREFIX_A" Marker TimeLimitation)/$(value_of "$PREFIX_A" Marker StopTime)/$(value_of "$PREFIX_A" Marker Saturday)/$(value_of "$PREFIX_A" Marker StartupDelay)" = "True/17:30:00/False/1M"
in_a show Marker
expect "show in words" contains "$OUT" $'Zeitfenster:      08:00-17:30\nStartzeit:        -'
in_a show "grüße ä" --json
expect "show --json: ASCII escapes, stored names as keys" contains "$OUT" $'"Name": "Gr\\u00fc\\u00dfe \\u00c4",\n  "Enabled": false,'
in_a list
expect "list: one line per task" test "$(echo "$OUT" | wc -l)" = 3
expect "list: the umlauts survive the console code page" contains "$OUT" "Grüße Ä"
in_a list --json
expect "list --json: an array of two" test "$(echo "$OUT" | grep -c '"Name"')/$(echo "$OUT" | head -c1)" = "2/["
in_a rename "Grüße Ä" Neustart
expect "rename: exit code 0" test "$RC" = 0
expect "rename: the old key is gone, the new one holds the values" \
    test "$(query_of "$PREFIX_A" "Grüße Ä" | wc -l)/$(value_of "$PREFIX_A" Neustart Taskoption)" = "0/1"
in_a remove neustart
expect "remove: exit code 0" test "$RC" = 0
expect "remove: the key is gone" test "$(query_of "$PREFIX_A" Neustart | wc -l)" = 0
in_a switch on
expect "switch on" test "$RC/$(WINEPREFIX="$PREFIX_A" wine reg query "$TASKS\\Settings" /v SchedulerEnable 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_SZ *//p')" = "0/True"

# --- refusals: message, exit code, the store unchanged ---------------------------------
M_BADCHAR="Der Name eines Tasks darf kein Komma (,), keinen umgekehrten Schrägstrich (\\) und keine Tabulatoren oder Zeilenumbrüche enthalten."
M_RESERVED='Der Name "Settings" ist für die Einstellungen von Ostrana'
M_INTERVAL='Das Feld "Intervalle" enthält kein gültiges Intervall.'
M_PATH="Der von ihnen angegebene Pfad konnte nicht gefunden werden oder existiert nicht."
M_MISSING="Sie haben nicht alle notwendigen Felder ausgefüllt."
M_NOTASK='Der Task "Fehlt" wurde nicht gefunden.'
refuse() { # refuse CODE FIRST-LINE-BEGINS WORDS...
    local code="$1" line="$2"
    shift 2
    local before after first
    before="$(store_of "$PREFIX_A")"
    in_a "$@"
    after="$(store_of "$PREFIX_A")"
    first="$(echo "$ERR" | head -1)"
    expect "refused ($*): exit $code, \"$first\", store unchanged" \
        test "$RC|${first:0:${#line}}|$OUT|$after" = "$code|$line||$before" ||
        printf '      exit %s, output "%s", store %s -> %s\n' "$RC" "$OUT" "$before" "$after"
}
refuse 1 "$M_BADCHAR" add "a,b" --path "$WINDIR\\marker.bat" --interval 5M
refuse 1 "$M_BADCHAR" add 'a\b' --path "$WINDIR\\marker.bat" --interval 5M
refuse 1 "$M_RESERVED" add settings --path "$WINDIR\\marker.bat" --interval 5M
refuse 1 "$M_INTERVAL" add Neu --path "$WINDIR\\marker.bat" --interval 5X
refuse 1 "$M_INTERVAL" set Marker --interval 100M
refuse 1 '"8":' add Neu --path "$WINDIR\\marker.bat" --days Mo --at 8
refuse 1 "$M_PATH" add Neu --path "$WINDIR\\fehlt.exe" --interval 5M
refuse 1 "$M_MISSING" add Neu --interval 5M
refuse 2 "$M_NOTASK" set Fehlt --interval 5M
refuse 2 "$M_NOTASK" remove Fehlt
refuse 2 "$M_NOTASK" rename Fehlt Neu
refuse 2 "$M_NOTASK" export Fehlt
refuse 1 'Ein Task mit dem Namen "Marker" existiert bereits.' add MARKER --path "$WINDIR\\marker.bat" --interval 5M
refuse 1 "Bitte geben Sie den vollständigen Pfad des Programms an" add Neu --path marker.bat --interval 5M
refuse 1 '"3601" ist für "--timeout" zu groß: höchstens 3600 Sekunden (eine Stunde).' service start --timeout 3601
# A program in a folder every user may change (as on a drive's root; in wine
# the folder's mode): refused without --force, stored with it.
mkdir -p "$PREFIX_A/drive_c/Frei"
printf 'echo x\r\n' >"$PREFIX_A/drive_c/Frei/job.bat"
chmod 777 "$PREFIX_A/drive_c/Frei"
refuse 1 "Die Programmdatei oder ein Ordner darüber kann von Benutzern ohne Administratorrechte geändert werden:" \
    add Frei --path 'C:\Frei\job.bat' --interval 5M
expect "... the warning names the folder and the group" contains "$ERR" $'\tC:\\Frei\n"Jeder" darf in diesem Ordner Dateien anlegen.'
expect "... and tells of --force" contains "$ERR" "Mit --force wird der Task trotzdem gespeichert."
in_a add Frei --path 'C:\Frei\job.bat' --interval 5M --force
expect "add --force: stored all the same ($ERR)" test "$RC/$(value_of "$PREFIX_A" Frei Path)" = '0/C:\Frei\job.bat'
in_a remove Frei

# --- export of tasks stored by the editor's code -----------------------------------------
(cd "$DIR_A" && WINEPREFIX="$PREFIX_A" wine ctl_seed.exe "$WINDIR" >/dev/null 2>&1)
expect "the editor's code stored three tasks" test "$(value_of "$PREFIX_A" Sicherung StopTime)" = "17:30:15"
in_a export Sicherung Abschalten "Grüße" --file "$WINDIR\\tasks.reg"
expect "export: exit code 0 ($ERR)" test "$RC" = 0
expect "export: UTF-16LE with byte order mark" test "$(head -c2 "$DIR_A/tasks.reg" | od -An -tx1 | tr -d ' ')" = fffe
expect "export: the header and CR LF" \
    bash -c "iconv -f UTF-16 -t UTF-8 '$DIR_A/tasks.reg' | head -1 | grep -q $'^Windows Registry Editor Version 5.00\r$'"
# The file written beside the target before it takes its place is a new one
# of its own: a name taken by another file (here a hard link to someone
# else's file) is passed over, and nothing is written through it.
printf 'fremd\r\n' >"$DIR_A/fremd.txt"
ln "$DIR_A/fremd.txt" "$DIR_A/tasks2.reg.zamberctl-tmp"
in_a export Sicherung --file "$WINDIR\\tasks2.reg"
expect "export beside a planted link: exit code 0 ($ERR)" test "$RC" = 0
expect "... the linked file is untouched" test "$(cat "$DIR_A/fremd.txt")" = $'fremd\r'
expect "... the export is complete" \
    bash -c "iconv -f UTF-16 -t UTF-8 '$DIR_A/tasks2.reg' | grep -q 'Orvik\\\\Sicherung'"
expect "... and no file of its own is left beside it" test ! -e "$DIR_A/tasks2.reg.zamberctl-tmp-1"
for t in Sicherung Abschalten "Grüße"; do query_of "$PREFIX_A" "$t" >"$BASE/a-$t"; done

# The file on a second machine, which has the programs' folder.
# (reg.exe writes into a pipe in the console's code page too.)
programs_of() { WINEPREFIX="$1" wine reg query "$TASKS\\Settings" /v Programs 2>/dev/null | decode | sed -n 's/.*REG_SZ *//p'; }
cp "$DIR_A/tasks.reg" "$DIR_B/tasks.reg"
WINEPREFIX="$PREFIX_B" wine reg import "$WINDIR\\tasks.reg" >/dev/null 2>&1
rc=$?
expect "reg.exe import takes the file (exit code $rc)" test "$rc" = 0
for t in Sicherung Abschalten "Grüße"; do
    expect "reg.exe import: $t has the values of A" diff "$BASE/a-$t" <(query_of "$PREFIX_B" "$t")
done
expect "reg.exe import: the file's list of tasks" test "$(programs_of "$PREFIX_B")" = "Sicherung,Abschalten,Grüße"
# Again with zamberctl, into a list with a task of B's own.
for t in Sicherung Abschalten "Grüße"; do in_b remove "$t"; done
in_b add Eigener --path "$WINDIR\\marker.bat" --interval 1H
in_b list
expect "B: only its own task is left" test "$(echo "$OUT" | tail -n +2 | cut -d' ' -f1)" = Eigener
in_b import tasks.reg
expect "zamberctl import: exit code 0 ($ERR)" test "$RC" = 0
expect "zamberctl import: three new tasks" contains "$OUT" "3 Tasks wurden importiert (3 neu, 0 geändert)."
for t in Sicherung Abschalten "Grüße"; do
    expect "zamberctl import: $t has the values of A, byte for byte" diff "$BASE/a-$t" <(query_of "$PREFIX_B" "$t")
done
expect "zamberctl import: merged behind the task of B" test "$(programs_of "$PREFIX_B")" = "Eigener,Sicherung,Abschalten,Grüße"

# A damaged or cut-off file changes nothing.
size=$(stat -c %s "$DIR_A/tasks.reg")
head -c $((size - 40)) "$DIR_A/tasks.reg" >"$DIR_B/cut.reg"
head -c $(((size / 2) | 1)) "$DIR_A/tasks.reg" >"$DIR_B/odd.reg"
iconv -f UTF-16 -t UTF-8 "$DIR_A/tasks.reg" | sed 's/"Monday"="True"/"Monday"="vielleicht"/' >"$DIR_B/bad.reg"
for f in cut odd bad; do
    before="$(store_of "$PREFIX_B")"
    in_b import "$f.reg"
    expect "import of $f.reg: exit code 1, nothing changed ($(echo "$ERR" | head -2 | tail -1))" \
        test "$RC|$(store_of "$PREFIX_B")" = "1|$before"
done
in_b import fehlt.reg
expect "import of a missing file: exit code 1" test "$RC" = 1
truncate -s 65M "$DIR_B/riesig.reg"
before="$(store_of "$PREFIX_B")"
in_b import riesig.reg
expect "import of a 65 MB file: exit code 1, nothing changed ($(echo "$ERR" | head -1))" \
    test "$RC|$(store_of "$PREFIX_B")|$(contains "$ERR" "zu groß" && echo said)" = "1|$before|said"

# --- other writers, and writes Windows refuses ----------------------------------------------
# Another writer holds the writers' lock: set waits a few seconds for it and
# then writes nothing (exit 1); once it is given back, set writes.
rm -f "$DIR_B/held" "$DIR_B/held.release"
(cd "$DIR_B" && WINEPREFIX="$PREFIX_B" exec timeout 150 wine ctl_seed.exe --hold-lock "$WINDIR\\held" >/dev/null 2>&1) &
holder=$!
for _ in $(seq 1 600); do [[ -f "$DIR_B/held" ]] && break; sleep 0.1; done
expect "another writer holds the lock" test -f "$DIR_B/held"
before="$(store_of "$PREFIX_B")"
in_b set Eigener --interval 2H
expect "set while another writer holds the lock: exit code 1, nothing changed ($(echo "$ERR" | head -1))" \
    test "$RC|$(echo "$ERR" | head -1)|$(store_of "$PREFIX_B")" = \
    "1|Die Tasks werden gerade von einem anderen Programm geändert (Ostrana Zamber oder zamberctl).|$before"
touch "$DIR_B/held.release"
wait "$holder"
in_b set Eigener --interval 2H
expect "set once the lock is given back: exit code 0 ($ERR)" test "$RC|$(value_of "$PREFIX_B" Eigener Interval)" = "0|2H"
# A write refused for another cause than access denied (a lasting task key
# below a base key kept in memory: error 1021): exit 1, naming Windows'
# error, without the administrator's message.
WINEPREFIX="$PREFIX_B" wine reg delete "$TASKS" /f >/dev/null 2>&1
(cd "$DIR_B" && WINEPREFIX="$PREFIX_B" wine ctl_seed.exe --volatile-base >/dev/null 2>&1)
in_b add Fluechtig --path "$WINDIR\\marker.bat" --interval 5M
expect "a write refused with error 1021: exit code 1, the error named ($(echo "$ERR" | head -1))" \
    bash -c '[[ "$0" == 1 && "$1" == *"(Fehler 1021"* && "$1" != *Administrator* ]]' "$RC" "$ERR"

# --- the service -----------------------------------------------------------------------
in_a status
expect "status without the service: exit code 4" test "$RC" = 4
expect "status without the service says so" contains "$OUT" "Dienst ZBD:        nicht installiert"
in_a service start
expect "service start without the service: exit code 4" test "$RC|$ERR" = "4|Der Dienst ZBD (Ostrana Zamber) ist nicht installiert."
# Marker runs every two seconds, whatever the day and the hour.
in_a set Marker --days off --window off --delay ""
expect "set --days off --delay \"\": the further settings are off, no delay" \
    test "$RC/$(value_of "$PREFIX_A" Marker EnhancedOptions)/$(value_of "$PREFIX_A" Marker StartupDelay)" = "0/False/"
(cd "$DIR_A" && WINEPREFIX="$PREFIX_A" timeout 60 wine zambersvc.exe -install >/dev/null 2>&1)
in_a service start
expect "service start: exit code 0 ($ERR)" test "$RC|$OUT" = "0|Der Dienst ZBD läuft."
in_a status
expect "status: running, automatic, switch on" \
    contains "$OUT" $'Dienst ZBD:        läuft\nStarttyp:          automatisch\nGlobaler Schalter: ein\nTasks:             4'
in_a service pause
expect "service pause" test "$RC|$OUT" = "0|Der Dienst ZBD ist angehalten (pausiert)."
in_a status --json
expect "status --json while paused" contains "$OUT" '"State": "paused"'
in_a service continue
expect "service continue" test "$RC|$OUT" = "0|Der Dienst ZBD läuft."
in_a service restart
expect "service restart" test "$RC|$OUT" = "0|Der Dienst ZBD läuft."
sleep 6
in_a log --tail 2
expect "log --tail 2: two lines of Marker's runs (starts and ends)" \
    test "$(echo "$OUT" | grep -c -e '^\[.*\] \.\.\. Task: <Marker> wurde ausgeführt\.$' \
        -e '^\[.*\] \.\.\. Task: <Marker> beendet, Code 0, Dauer [0-9:]*$')" = 2
in_a status
expect "status: the log's last line" contains "$OUT" "Letzte Zeile:      ["
in_a service stop
expect "service stop" test "$RC|$OUT" = "0|Der Dienst ZBD ist gestoppt."
in_a service stop
expect "service stop when stopped: nothing to do" test "$RC" = 0
in_a service pause
expect "service pause when stopped: exit code 4" test "$RC" = 4
in_a switch off
expect "switch off" test "$RC" = 0

# --- next: the starts told against the starts the service then makes ----------------
in_a switch on
in_a set Marker --interval 3s
in_a add Sieben --path "$WINDIR\\marker.bat" --interval 7s --delay 4s
in_a add Aus --path "$WINDIR\\marker.bat" --interval 2s --disabled
# A fixed start time a few seconds after the service starts, every day.
in_a add Fest --path "$WINDIR\\marker.bat" --days taeglich --at "$(date -d '+12 sec' +%H:%M:%S)"
in_a next
expect "next with the service stopped: exit code 0 ($ERR)" test "$RC" = 0
expect "next with the service stopped says so first" \
    test "$(echo "$OUT" | head -1)" = "Der Dienst läuft nicht: die Zeiten gelten, wenn er jetzt gestartet wird."
listed="$(echo "$OUT" | tail -n +2 | awk '{print $NF}' | grep -xE 'Fest|Marker|Sieben|Aus' | sort | tr '\n' ' ')"
expect "next lists each enabled task once, not the disabled one ($listed)" test "$listed" = "Fest Marker Sieben "
in_a service start
expect "service start for next: exit code 0 ($ERR)" test "$RC" = 0
sleep 2
in_a add Spaet --path "$WINDIR\\marker.bat" --interval 2s
# The running service takes up a task added after its start at its next
# pass; until then next marks it and says so.
in_a next --count 60
if contains "$OUT" $'  Spaet *\n'; then
    expect "... next says why the added task is marked" contains "$OUT" 'er tut es bei seinem n'
fi
taken_up() { in_a next --count 60; test "$RC" = 0 && contains "$OUT" '  Spaet' && ! contains "$OUT" $'  Spaet *\n'; }
for _ in $(seq 20); do taken_up && break; sleep 0.5; done
expect "the service takes up the task added after its start (next no longer marks it)" taken_up
told="$OUT"
# From the second after next answered: a start in the second it asked may
# have been made before it read the times.
from=$(($(date +%s) + 1))
expect "next --count 60: exit code 0 ($ERR)" test "$RC" = 0
expect "next --count 60: sixty starts" test "$(echo "$told" | grep -c '^[A-Z][a-z] [0-9.]* [0-9:]*  ')" = 60

sleep 20
to=$(($(date +%s) - 2))
in_a log --tail 400
# "SECONDS NAME" of each start, as told and as logged. A pass on a loaded
# machine may start a task up to 2 s after its time (the next times stay on
# their grid), so each start made is paired with the start told for the same
# task at most 2 s before it; a told start whose time lies inside the span,
# or a made one, without its pair is a difference.
as_seconds() { while read -r t n; do echo "$(date -d "$t" +%s) $n"; done; }
echo "$told" | grep -v ' \*$' | awk '$1 ~ /^[A-Z][a-z]$/ {print $3, $4}' | as_seconds >"$BASE/told"
echo "$OUT" | sed -n 's/^\[[0-9.]* \([0-9:]*\)\] \.\.\. Task: <\(.*\)> wurde ausgeführt\.$/\1 \2/p' | as_seconds >"$BASE/made_all"
awk -v from="$from" -v to="$to" '$1 >= from && $1 <= to' "$BASE/made_all" >"$BASE/made"
unpaired() {
    awk -v from="$from" -v to="$to" '
        FNR == NR { told_t[NR] = $1; told_n[NR] = $2; n = NR; next }
        {
            paired = 0
            for (i = 1; i <= n; i++)
                if (!used[i] && told_n[i] == $2 && told_t[i] <= $1 && $1 - told_t[i] <= 2) { used[i] = 1; paired = 1; break }
            if (!paired && $1 >= from && $1 <= to) print "made, not told:", $1, $2
        }
        END {
            for (i = 1; i <= n; i++)
                if (!used[i] && told_t[i] >= from && told_t[i] <= to - 2) print "told, not made:", told_t[i], told_n[i]
        }' "$BASE/told" "$BASE/made_all"
}
differences="$(unpaired | while read -r a b c t n; do echo "$a $b $c $(date -d "@$t" +%T) $n"; done)"
echo "starts in $(date -d "@$from" +%T)-$(date -d "@$to" +%T): made $(wc -l <"$BASE/made")${differences:+; }$differences"
expect "next: the starts told are the starts the service made over $((to - from)) s" test -z "$differences"
made_starts=$(wc -l <"$BASE/made")
made_tasks=$(cut -d' ' -f2 "$BASE/made" | sort -u | tr '\n' ' ')
expect "next: compared over at least 8 starts of at least two tasks ($made_tasks)" \
    test "$made_starts" -ge 8 -a "$(wc -w <<<"$made_tasks")" -ge 2
expect "the service starts the task added after its start, without a restart" \
    test "$(grep -c ' Spaet$' "$BASE/made")" -ge 1
in_a service stop
expect "service stop after next" test "$RC" = 0

echo "wall time $((SECONDS - started)) s, $failures failure(s)"
((failures == 0))

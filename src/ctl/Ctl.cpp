/*
 * Runs one zamberctl command line by looking up its first word in a table of commands, each row
 * carrying the help texts and a handler that gets the remaining words. Help requests are answered
 * from the same table. Either a top-level "help" or a help flag after a command name routes to
 * Help instead of the handler. Every result leaves Run as an exit code, and every exception the
 * handlers let through becomes one message on standard error plus a code. The Session made from
 * the context carries all output, so handlers and Help write only through it.
 */
#include "ctl/Ctl.h"

#include <exception>
#include <new>

#include "common/Errors.h"
#include "common/Text.h"
#include "ctl/Session.h"

namespace zamber::ctl {

namespace {

using Handler = int (*)(Session&, std::span<const std::string>);

// One row of the command table. name is compared exactly, so the letter case of the command word
// counts. run receives only the words after the command name and returns the exit code.
struct Command {
    const char* name;
    const char* synopsis;
    const char* summary;
    // Help prints this after the summary and a period. Each text here already ends with a newline,
    // so Help adds only one more line break before the exit code list.
    const char* details;  // the rest of "help COMMAND"
    Handler run;
};

// The row order is the order of the overview. Lookup in Run and Help scans the rows and stops at
// the first exact name match, so with two equal names only the first could ever run. A new command
// needs a row here and a function with Handler's signature.
const Command kCommands[] = {
    {"list", "list [--json]", "alle Tasks mit ihren Einstellungen",
     "Zeigt jeden gespeicherten Task in einer Zeile: Aktiv, Art (normal, reboot, shutdown), Intervall,\n"
     "Startverzögerung, Tage, Zeitfenster, Startzeit, Pfad, Parameter, wo das Programm läuft, ob er\n"
     "nach einer Unterbrechung nachholt, Überlappung, Zeitlimit, Erfolgscodes und seinen letzten Lauf\n"
     "(Start und Ergebnis, \"noch keiner\" für einen Task, den der Dienst noch nicht gestartet hat).\n"
     "  --json   ein JSON-Array, je Task ein Objekt mit \"Name\", den gespeicherten Werten unter ihren\n"
     "           Namen (Enabled, Interval, StartupDelay, ..., Taskoption, RunIn, CatchUpAfterGap, Overlap,\n"
     "           MaxRunTime, SuccessCodes) und \"LastRun\": der letzte Lauf wie bei \"zamberctl help\n"
     "           history\", oder null.\n",
     CmdList},
    {"show", "show NAME [--json]", "ein Task mit allen Einstellungen",
     "Zeigt alle Einstellungen des Tasks NAME (Groß- und Kleinschreibung zählen nicht) und seinen\n"
     "letzten Lauf: Start, Dauer, Exit-Code und Ergebnis (\"Erfolg\", \"Fehler\", \"Zeitlimit erreicht\",\n"
     "\"für neuen Start beendet\", \"Start verweigert\", \"Ende nicht beobachtet\" oder \"läuft\").\n"
     "  --json   ein JSON-Objekt mit \"Name\", den gespeicherten Werten unter ihren Namen und \"LastRun\"\n"
     "           (wie bei \"zamberctl help history\", oder null).\n",
     CmdShow},
    {"add", "add NAME OPTIONEN", "einen Task anlegen",
     "Legt den Task NAME an, eingeschaltet (mit --disabled ausgeschaltet). Es gelten dieselben Prüfungen\n"
     "und Meldungen wie beim Speichern im Editor: ein normaler Task braucht --path und --interval (außer\n"
     "mit --at), reboot und shutdown brauchen ein Intervall, solange kein Zeitfenster und keine Startzeit\n"
     "gilt, die Programmdatei muss mit vollständigem Pfad angegeben und vorhanden sein.\n"
     "Der Dienst startet das Programm als SYSTEM, mit allen Rechten auf diesem Rechner. Wer die\n"
     "Programmdatei oder einen Ordner darüber ändern darf, kann daher alles auf diesem Rechner: legen Sie\n"
     "Programme in einen Ordner, in den nur Administratoren schreiben dürfen, z. B. unter\n"
     "C:\\Program Files. Dürfen Benutzer ohne Administratorrechte (Benutzer, Authentifizierte Benutzer,\n"
     "Jeder) die Datei oder einen Ordner darüber ändern, wird der Task nur mit --force gespeichert.\n"
     "Optionen:\n"
     "  --path DATEI          das Programm oder die Batchdatei, mit vollständigem Pfad (Laufwerk oder\n"
     "                        Freigabe)\n"
     "  --params TEXT         Parameter für das Programm\n"
     "  --interval CODE       wie oft: Anzahl 1-99 und Einheit S, M, H, D oder W, z. B. 5M, 2H, 1D\n"
     "  --delay CODE          Startverzögerung nach dem Start des Dienstes, z. B. 1M\n"
     "  --kind ART            normal (startet das Programm), reboot oder shutdown\n"
     "  --run-in ORT          wo das Programm läuft: user (in der Sitzung des angemeldeten Benutzers,\n"
     "                        sichtbar für ihn; so legt add einen Task an) oder service (im Hintergrund\n"
     "                        als Dienst, auch ohne angemeldeten Benutzer)\n"
     "  --days TAGE           Mo,Di,Mi,Do,Fr,Sa,So oder werktags, wochenende, taeglich; off: jeden Tag\n"
     "  --window START-ENDE   nur in diesem Zeitfenster, z. B. 08:00-17:30; off: ohne Zeitfenster\n"
     "  --at ZEIT             einmal am Tag zu dieser Zeit statt nach Intervall, z. B. 18:00; off: aus\n"
     "  --enabled, --disabled  ein- oder ausschalten\n"
     "  --catch-up, --no-catch-up\n"
     "                        nach einer Unterbrechung (Energiesparmodus, Ruhezustand, Schnellstart,\n"
     "                        Dienst angehalten oder beendet, globaler Schalter aus, Uhr weit\n"
     "                        vorgestellt) einmal nachholen, was in der Zeit fällig wurde, oder nicht.\n"
     "                        Ohne Angabe: ein normaler Task mit Intervall holt nach, ein reboot- oder\n"
     "                        shutdown-Task und ein Task mit Startzeit nicht. Eine Startzeit wird nur\n"
     "                        nachgeholt, wenn sie in den letzten 24 Stunden an einem gewählten Tag lag.\n"
     "  --overlap WAHL        was geschieht, wenn der letzte Lauf noch läuft, wenn der Task wieder fällig\n"
     "                        wird: skip (nicht starten, solange der letzte Lauf läuft; so legt add\n"
     "                        einen Task an), parallel (parallel starten) oder restart (letzten Lauf\n"
     "                        beenden und neu starten)\n"
     "  --time-limit DAUER    der Dienst beendet einen Lauf, der länger dauert: Anzahl 1-99999 und\n"
     "                        Einheit S, M, H oder D, z. B. 30M, 2H; 0 oder off: kein Zeitlimit (so\n"
     "                        legt add einen Task an)\n"
     "  --success-codes CODES  die Exit-Codes, die als Erfolg zählen, z. B. 0, 0-7 oder 0,3010 (auch\n"
     "                        negative wie -1073741510); vorgegeben 0. Ein anderer Code zählt als Fehler.\n"
     "  --value NAME=TEXT     einen gespeicherten Wert direkt setzen, z. B. --value Monday=True\n"
     "  --no-check-path       nicht prüfen, ob die Programmdatei hier vorhanden ist und wer sie ändern\n"
     "                        darf (für einen Pfad, den es nur auf dem Zielrechner gibt)\n"
     "  --force               auch speichern, wenn Benutzer ohne Administratorrechte das Programm oder\n"
     "                        einen Ordner darüber ändern dürfen\n"
     "--days, --window und --at schalten die weiteren Einstellungen ein, wie das Ankreuzen im Editor;\n"
     "ein Zeitfenster oder eine Startzeit braucht daher auch --days. --window und --at schließen\n"
     "sich aus.\n"
     "Beispiel: zamberctl add Sicherung --path \"C:\\Program Files\\Werkzeuge\\sicherung.bat\" --interval 1D\n"
     "          --at 18:00 --days werktags\n",
     CmdAdd},
    {"set", "set NAME OPTIONEN", "einen Task ändern",
     "Ändert die angegebenen Einstellungen des Tasks NAME; die übrigen bleiben. Optionen und Prüfungen\n"
     "wie bei \"zamberctl help add\".\n"
     "Beispiel: zamberctl set Sicherung --window 08:00-17:30 --interval 30M\n",
     CmdSet},
    {"rename", "rename ALT NEU [--no-check-path] [--force]", "einen Task umbenennen",
     "Gibt dem Task ALT den Namen NEU, wie das Umbenennen im Editor: der Task wird zuerst unter dem\n"
     "neuen Namen ganz gespeichert, behält seinen Platz in der Liste (die Reihenfolge, in der der Dienst\n"
     "die Tasks prüft), und erst zuletzt wird der alte Name gelöscht. Ein anderer Task mit dem Namen NEU\n"
     "wird nicht überschrieben. Es gelten die Prüfungen von \"zamberctl help add\".\n",
     CmdRename},
    {"remove", "remove NAME", "einen Task löschen", "Löscht den Task NAME mit allen seinen Werten.\n", CmdRemove},
    {"next", "next [--count N]", "die nächsten Starts, wie der Dienst sie macht",
     "Zeigt den nächsten Start jedes eingeschalteten Tasks, nach der Zeit geordnet, berechnet nach den\n"
     "Regeln des Dienstes aus den gespeicherten Tasks und der Uhr. Bei einem laufenden Dienst gelten\n"
     "seine nächsten Laufzeiten (er legt sie unter HKLM\\SYSTEM\\CurrentControlSet\\Services\\ZBD\\\n"
     "Parameters\\NextRuns ab); einen Task, den er noch nicht gezeigt hat, nimmt er beim nächsten\n"
     "Durchlauf auf (mit * markiert). Läuft der Dienst nicht, gelten die Zeiten für einen Start jetzt. Mit dem\n"
     "globalen Schalter aus sagt die erste Zeile das; die Starts kämen nach dem Einschalten.\n"
     "Ein Task, den der Dienst nie starten würde (kein Tag gewählt, kein gültiges Intervall), steht mit\n"
     "\"nie\" am Ende. Geänderte Einstellungen eines Tasks übernimmt der laufende Dienst beim nächsten\n"
     "Durchlauf, ohne Neustart.\n"
     "  --count N   die nächsten N Starts insgesamt (ein Task kann mehrmals vorkommen)\n",
     CmdNext},
    {"history", "history NAME [--count N] [--json]", "die letzten Läufe eines Tasks",
     "Zeigt die letzten Läufe des Tasks NAME, die der Dienst verfolgt hat, der älteste zuerst: Start, Ende,\n"
     "Dauer, Exit-Code und Ergebnis (\"Erfolg\", \"Fehler\", \"Zeitlimit erreicht\", \"für neuen Start\n"
     "beendet\", \"Start verweigert\", \"Ende nicht beobachtet\"). Ein Lauf, der noch läuft, steht als letzter\n"
     "da, mit der Dauer bis jetzt und \"läuft\". Der Dienst hält die Läufe in RunHistory.txt und\n"
     "RunHistory.old.txt im Programmordner fest (mindestens die letzten 10.000 Läufe aller Tasks).\n"
     "  --count N   die letzten N Läufe (vorgegeben 20)\n"
     "  --json      ein JSON-Array, je Lauf ein Objekt: Start und End (\"2026-12-14 10:35:05\", End null\n"
     "              für einen laufenden Lauf), DurationSeconds, ExitCode (null, solange keiner bekannt ist),\n"
     "              Outcome (success, failure, timelimit, replaced, refused, unobserved oder running).\n",
     CmdHistory},
    {"export", "export [NAME...] [--file DATEI]", "Tasks als .reg-Datei",
     "Schreibt die genannten Tasks (ohne NAME: alle) und die Liste dieser Tasks als .reg-Datei, wie\n"
     "\"reg.exe import\" und Gruppenrichtlinien-Einstellungen sie lesen (UTF-16, \"Windows Registry Editor\n"
     "Version 5.00\"). Ohne --file geht die Datei auf die Standardausgabe.\n"
     "Achtung: \"reg.exe import\" ersetzt die Liste der Tasks des Zielrechners durch die der Datei;\n"
     "\"zamberctl import\" fügt die Tasks der vorhandenen Liste hinzu.\n",
     CmdExport},
    {"import", "import DATEI [--no-check-path] [--force]", "Tasks aus einer .reg-Datei übernehmen",
     "Liest eine .reg-Datei von \"zamberctl export\" (oder \"reg.exe export\" der Tasks), prüft jeden Task\n"
     "wie \"zamberctl add\" (--no-check-path und --force wie dort) und schreibt dann alle oder keinen:\n"
     "neue Tasks kommen ans Ende der Liste, vorhandene werden geändert, andere bleiben. Eine beschädigte,\n"
     "unvollständige oder zu große Datei (über 64 MB) ändert nichts (Exit-Code 1); schlägt ein Schreiben\n"
     "fehl, stellt import alles wieder her, wie es vorher war. Der globale Schalter wird nicht übernommen.\n",
     CmdImport},
    {"status", "status [--json]", "Dienst, globaler Schalter, Tasks, Protokoll",
     "Zeigt den Zustand und den Starttyp des Dienstes ZBD, den globalen Schalter, die Zahl der Tasks,\n"
     "Größe und letzte Zeile von LogFile.txt. Exit-Code 4, wenn der Dienst nicht installiert ist.\n"
     "  --json   ein JSON-Objekt (ServiceName, Installed, State, StartType, SchedulerEnable, Tasks,\n"
     "           Programs, LogFile, LogSize, LastLogLine).\n",
     CmdStatus},
    {"switch", "switch [on|off]", "der globale Schalter",
     "Schaltet alle Tasks ein oder aus (der Dienst sieht es innerhalb einer Sekunde). Ohne Angabe:\n"
     "zeigt den Schalter.\n",
     CmdSwitch},
    {"service", "service start|stop|restart|pause|continue [--timeout SEK]", "den Dienst steuern",
     "Startet, stoppt, startet neu, hält an oder setzt den Dienst ZBD fort und wartet, bis er den neuen\n"
     "Zustand meldet (höchstens --timeout Sekunden: vorgegeben 30, erlaubt 1 bis 3600). Der laufende\n"
     "Dienst übernimmt die Änderungen von add, set, rename, remove und import ohne Neustart.\n",
     CmdService},
    {"log", "log [--tail N]", "das Ende des Protokolls", "Zeigt die letzten N Zeilen von LogFile.txt (vorgegeben 10).\n",
     CmdLog},
};

// Listed at the end of the overview and of every command's help. It names the same five values as
// ExitCode in Ctl.h.
const char* const kExitCodes =
    "Exit-Codes:\n"
    "  0  erledigt\n"
    "  1  Eingabe abgelehnt oder nichts geschrieben: auch eine beschädigte, unvollständige oder zu große\n"
    "     Importdatei, ein anderes Programm ändert gerade die Tasks (Editor oder zamberctl; nach\n"
    "     einigen Sekunden noch einmal versuchen), ein anderer Schreibfehler der Registrierung als\n"
    "     \"Zugriff verweigert\" (die Meldung nennt den Fehler von Windows), ein unerwarteter Fehler\n"
    "  2  kein Task mit diesem Namen\n"
    "  3  Zugriff verweigert (nicht als Administrator ausgeführt)\n"
    "  4  Dienstfehler (auch: der Dienst ist nicht installiert)\n";

// Builds the general help: a header, one aligned line per table row plus a line for help itself,
// the exit codes and the administrator note. It is used both by "help" without a word (standard
// output) and by an empty command line (standard error).
std::string Overview() {
    std::string out =
        "zamberctl: die Tasks und der Dienst von Ostrana Zamber auf der Kommandozeile\n\n"
        "Aufruf: zamberctl BEFEHL [ANGABEN] [OPTIONEN]\n\nBefehle:\n";
    // The column width is the longest synopsis, cut to 34, so a single very long synopsis cannot
    // push every summary far to the right.
    std::size_t width = 0;
    for (const Command& c : kCommands) width = std::max(width, std::string_view(c.synopsis).size());
    // The service synopsis is longer than 34 characters, so width ends at 34 with this table, and
    // summaries start at column 38 (two leading spaces, the synopsis, padding).
    width = std::min<std::size_t>(width, 34);
    for (const Command& c : kCommands) {
        std::string line = "  " + std::string(c.synopsis);
        // Pads short lines to width+4. For example "  list [--json]" is 15 characters and gets 23
        // spaces to reach 38. A line already 38 or longer (a synopsis over 36 characters) gets
        // just two spaces, so its summary starts further right.
        line = line.size() < width + 4 ? line + std::string(width + 4 - line.size(), ' ') : line + "  ";
        out += line + c.summary + "\n";
    }
    // "  help [BEFEHL]" is 15 characters, so this pads it to the same column as the table rows.
    // The subtraction is unsigned and stays positive only while width is at least 11, which the
    // table's synopses give.
    out += "  help [BEFEHL]" + std::string(width + 4 - 15, ' ') + "diese Hilfe, oder die eines Befehls\n\n";
    out += kExitCodes;
    out += "\nÄnderungen an HKEY_LOCAL_MACHINE und am Dienst brauchen eine Eingabeaufforderung, die mit\n"
           "\"Als Administrator ausführen\" gestartet wurde.\n";
    return out;
}

// words are the words after "help". With none it prints the overview and succeeds. With one it
// prints that command's help: synopsis, summary, details and the exit codes. With more, or an
// unknown name, it raises Failure with kRefused, which Run reports.
int Help(Session& s, std::span<const std::string> words) {
    if (words.empty()) {
        s.Out(Overview());
        return kDone;
    }
    // Only one command can be described at a time, so a second word is refused rather than
    // ignored.
    if (words.size() > 1) throw Failure(kRefused, "\"help\" nimmt höchstens einen Befehl.");
    // Uses the same exact, case-sensitive comparison as Run, so "help LIST" is refused as unknown.
    for (const Command& c : kCommands) {
        if (words[0] == c.name) {
            s.Out("zamberctl " + std::string(c.synopsis) + "\n\n" + c.summary + ".\n" + c.details + "\n" + kExitCodes);
            return kDone;
        }
    }
    // help has no row in the table, so its own description is handled after the table scan fails.
    if (words[0] == "help") {
        s.Out("zamberctl help [BEFEHL]\n\nZeigt die Übersicht oder die Beschreibung eines Befehls.\n");
        return kDone;
    }
    throw Failure(kRefused, "Unbekannter Befehl " + Quoted(words[0]) + ". \"zamberctl help\" zeigt alle Befehle.");
}

// Finds a help flag among a command's words. It stops at "--", so words after it are never taken
// as help. For example {"Sicherung", "--help"} yields true, while {"--", "-h"} yields false and
// the words go to the handler.
bool AsksForHelp(std::span<const std::string> words) {
    for (const std::string& w : words) {
        if (w == "--") return false;
        if (w == "--help" || w == "-h" || w == "/?") return true;
    }
    return false;
}

}  // namespace

// Session is made before the try block so that every catch clause below can write the error text
// through it.
int Run(const std::vector<std::string>& words, CtlContext& context) {
    Session session(context);
    try {
        // An empty command line shows the overview on standard error and counts as refused input.
        // Running "help" shows it on standard output and counts as done.
        if (words.empty()) {
            session.Err(Overview());
            return kRefused;
        }
        const std::string& command = words[0];
        // words is known to be non-empty here, so size() - 1 cannot wrap. For {"show", "X"} the
        // span holds just "X".
        const std::span<const std::string> rest(words.data() + 1, words.size() - 1);
        // These four spellings all go to Help with the rest of the words, so "zamberctl -h add"
        // describes add.
        if (command == "help" || command == "--help" || command == "-h" || command == "/?") return Help(session, rest);
        for (const Command& c : kCommands) {
            if (command != c.name) continue;
            // A help flag anywhere before "--" wins over running the command, so nothing is read
            // or written. Help gets a one-word span holding just the command name and answers as
            // for "help NAME".
            if (AsksForHelp(rest)) return Help(session, std::span<const std::string>(words.data(), 1));
            return c.run(session, rest);
        }
        // Reached only when no row matched; the message points to the overview.
        throw Failure(kRefused, "Unbekannter Befehl " + Quoted(command) + ". \"zamberctl help\" zeigt alle Befehle.");
    } catch (const Failure& failure) {
        std::string message = failure.what();
        // Adds a final line break only when the message lacks one, so messages written with or
        // without it end the same way. An empty message becomes a bare line break.
        if (message.empty() || message.back() != '\n') message += '\n';
        session.Err(message);
        return failure.Code();
    } catch (const ZamberError& error) {
        // Nothing of ours raises here; should the store, say so and end.
        session.Err("Fehler " + std::to_string(error.Number()) + ": " + ConsoleText(error.Description()) + "\n");
        // A ZamberError carries a number and description but no exit code, so it is reported as
        // refused input.
        return kRefused;
    } catch (const std::bad_alloc&) {
        // Memory shortage gets its own message and is caught before std::exception, which would
        // otherwise match it too.
        session.Err("Nicht genug Arbeitsspeicher, um den Befehl auszuführen. Der Befehl wurde abgebrochen.\n");
        return kRefused;
    } catch (const std::exception& error) {
        session.Err(std::string("Unerwarteter Fehler: ") + error.what() + "\nDer Befehl wurde abgebrochen.\n");
        return kRefused;
    } catch (...) {
        // Anything not derived from std::exception still ends with a message and kRefused, so no
        // exception leaves Run.
        session.Err("Unerwarteter Fehler. Der Befehl wurde abgebrochen.\n");
        return kRefused;
    }
}

}  // namespace zamber::ctl

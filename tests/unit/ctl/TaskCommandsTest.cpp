// add, set, rename, remove, list and show on fakes: the editor's checks and
// messages, what is stored, refusals that leave the store alone, and the
// table of stored fields driving what is shown.
#include <gtest/gtest.h>

#include "CtlFixture.h"
#include "engine/TaskChecks.h"
#include "store/TaskName.h"
#include "unit/store/TaskSettingsTesting.h"

namespace zamber::testing {
namespace {

using ctl::ExitCode;
namespace TC = TaskChecks;

class CtlTasks : public CtlTest {};

// The name and the parameters are trimmed, the interval is upper-cased ("5m" to "5M"), and the
// days mix an abbreviation, lower case and a full name. The window end keeps its seconds, and the
// unused start time is stored as "00:00:00".
TEST_F(CtlTasks, AddStoresWhatTheEditorWouldStore) {
    ASSERT_EQ(RunWords({"add", " Backup ", "--path", kBatch, "--params", " /q ", "--interval", "5m", "--delay",
                        "1m", "--days", "Mo,mi,Freitag", "--window", "8:00-17:30:15"}),
              ctl::kDone)
        << host.err;
    EXPECT_NE(host.out.find("\"Backup\" wurde angelegt"), std::string::npos) << host.out;
    EXPECT_EQ(Programs(), "Backup");
    const std::map<std::string, std::string> expected = {
        {"Enabled", "True"},          {"Interval", "5M"},          {"StartupDelay", "1M"},
        {"Parameters", "/q"},         {"Path", kBatch},            {"EnhancedOptions", "True"},
        {"Monday", "True"},           {"Thuesday", "False"},       {"Wednesday", "True"},
        {"Thursday", "False"},        {"Friday", "True"},          {"Saturday", "False"},
        {"Sunday", "False"},          {"TimeLimitation", "True"},  {"StartTime", "08:00:00"},
        {"StopTime", "17:30:15"},     {"StartTime2", "00:00:00"},  {"StartTimeTrigger", "False"},
        {"Taskoption", "0"},          {"RunIn", "User"},
        {"CatchUpAfterGap", "<none>"},  // no choice: the kind's default
        // No second run while the last one runs, no time limit, exit code 0 is success.
        {"Overlap", "Skip"},          {"MaxRunTime", "<none>"},    {"SuccessCodes", "0"},
    };
    // Walking kTaskFields instead of the map makes a stored field added later fail here until its
    // expected text is listed.
    for (const StoredField& field : kTaskFields) {
        EXPECT_EQ(Stored("Backup", field.valueName), expected.at(field.valueName)) << field.valueName;
    }
}

TEST_F(CtlTasks, AddOfEachKindAndStartTime) {
    // --at stores the trigger and StartTime2 and leaves Interval empty; "werktags" ticks Monday to
    // Friday but not Saturday.
    ASSERT_EQ(Run("add Abends --path C:\\Tools\\run.exe --at 18:00 --days werktags"), ctl::kDone) << host.err;
    EXPECT_EQ(Stored("Abends", "StartTimeTrigger"), "True");
    EXPECT_EQ(Stored("Abends", "StartTime2"), "18:00:00");
    EXPECT_EQ(Stored("Abends", "Interval"), "");
    EXPECT_EQ(Stored("Abends", "Saturday"), "False");
    EXPECT_EQ(Stored("Abends", "Friday"), "True");
    // The kind word is matched without regard to case (reboot, SHUTDOWN), and the kinds are stored
    // as Taskoption 1 and 2. A reboot task needs no path.
    ASSERT_EQ(Run("add Neustart --kind reboot --interval 1W --disabled"), ctl::kDone) << host.err;
    EXPECT_EQ(Stored("Neustart", "Taskoption"), "1");
    EXPECT_EQ(Stored("Neustart", "Enabled"), "False");
    EXPECT_EQ(Stored("Neustart", "Path"), "");
    EXPECT_EQ(Stored("Abends", "RunIn"), "User") << "a new program task runs in the user's session";
    EXPECT_EQ(Stored("Neustart", "RunIn"), "Service") << "the service itself ends Windows";
    ASSERT_EQ(Run("add Aus --kind SHUTDOWN --days wochenende --at 22:00"), ctl::kDone) << host.err;
    EXPECT_EQ(Stored("Aus", "Taskoption"), "2");
    // The list keeps the order of creation.
    EXPECT_EQ(Programs(), "Abends,Neustart,Aus");
}

// A relative path would be looked for by the service elsewhere than here
// (the system folder, then PATH): refused with the request for the full path,
// even where the current folder holds the file.
TEST_F(CtlTasks, RelativePathIsRefusedAndNoCheckPathSkipsTheFileTest) {
    // The file exists under the absolute path, yet the relative name is still refused.
    files.Put("C:\\Work\\job.bat", "");
    ASSERT_EQ(Run("add Rel --path job.bat --interval 1H"), ctl::kRefused);
    EXPECT_EQ(host.err, ctl::ConsoleText(TC::kRelativePath) + "\n");
    EXPECT_EQ(Programs(), "<none>");
    ASSERT_EQ(Run("add Rel --path C:\\Work\\job.bat --interval 1H"), ctl::kDone) << host.err;
    EXPECT_EQ(Stored("Rel", "Path"), "C:\\Work\\job.bat");

    // The fake file system has no such file, so the existence check refuses it. --no-check-path
    // skips that check and stores the path as given.
    ASSERT_EQ(Run("add Fern --path D:\\Nur\\dort.exe --interval 1H"), ctl::kRefused);
    EXPECT_EQ(host.err, ctl::ConsoleText(TC::kPathNotFound) + "\n");
    ASSERT_EQ(Run("add Fern --path D:\\Nur\\dort.exe --interval 1H --no-check-path"), ctl::kDone) << host.err;
    EXPECT_EQ(Stored("Fern", "Path"), "D:\\Nur\\dort.exe");
}

// A program that users who are not administrators may change (the file, or
// a folder above it) is stored only with --force; the refusal is the
// editor's warning with the hint, and nothing is stored. --no-check-path
// leaves the judgement to the machine the task is meant for.
TEST_F(CtlTasks, AProgramUsersMayChangeNeedsForce) {
    using platform::AccessEntry;
    using platform::Principal;
    const std::vector<AccessEntry> adminOnly = {{Principal::System, true, 0x1F01FF, false},
                                                {Principal::Administrators, true, 0x1F01FF, false},
                                                {Principal::Users, true, 0x1200A9, false}};
    pathSecurity.PutFolder("C:\\", adminOnly);
    pathSecurity.PutFolder("C:\\Tools", adminOnly);
    pathSecurity.PutFile(kProgram, {{Principal::Everyone, true, 0x1F01FF, false}});
    // The expected text comes from the same TaskChecks function the editor uses, applied to a
    // stored normal task, followed by the --force hint. This ties the console refusal to the
    // editor's wording.
    const std::string warning =
        ctl::ConsoleText(*TC::WritableProgramWarning(TC::InputOfStoredTask("A", NormalTask()), pathSecurity)) +
        "\nMit --force wird der Task trotzdem gespeichert.\n";
    // The warning names the program on its own indented line and the group that may change it.
    EXPECT_NE(warning.find("\n\t" + std::string(kProgram) + "\n\"Jeder\" darf diese Datei ändern."), std::string::npos)
        << warning;

    EXPECT_EQ(RunWords({"add", "A", "--path", kProgram, "--interval", "5M"}), ctl::kRefused);
    EXPECT_EQ(host.err, warning);
    EXPECT_EQ(Programs(), "<none>");
    ASSERT_EQ(RunWords({"add", "A", "--path", kProgram, "--interval", "5M", "--force"}), ctl::kDone) << host.err;
    EXPECT_EQ(Stored("A", "Path"), kProgram);

    // Every change of the task is judged again, as every save in the editor.
    EXPECT_EQ(Run("set A --interval 10M"), ctl::kRefused);
    EXPECT_EQ(host.err, warning);
    EXPECT_EQ(Stored("A", "Interval"), "5M");
    EXPECT_EQ(Run("set A --interval 10M --force"), ctl::kDone) << host.err;
    // A rename is judged as well, since it saves the task under the new key.
    EXPECT_EQ(Run("rename A B"), ctl::kRefused);
    EXPECT_EQ(Run("rename A B --force"), ctl::kDone) << host.err;
    EXPECT_EQ(Programs(), "B");

    // --no-check-path skips the security judgement as well as the existence test, so no --force is
    // needed.
    EXPECT_EQ(RunWords({"add", "C", "--path", kProgram, "--interval", "5M", "--no-check-path"}), ctl::kDone)
        << host.err;

    // Only administrators may change it: stored without a word.
    pathSecurity.PutFile(kProgram, adminOnly);
    EXPECT_EQ(Run("set B --interval 1H"), ctl::kDone) << host.err;
    EXPECT_EQ(host.err, "");
}

// Each refusal: the command, its message (exact, or a part of it) and the exit code; nothing is stored.
struct Refusal {
    // words is the full argument list passed to RunWords.
    std::vector<std::string> words;
    std::string message;  // the whole of standard error, unless partial
    // code is the exit code the refusal must end with.
    int code;
    // When partial is set, message only has to appear somewhere in standard error.
    bool partial = false;
};

// The rows run against a store that holds "Vorhanden" and "Zweiter". Field checks come from
// TaskChecks and name checks from TaskName, wrapped as on the console. Note that a relative path
// is refused even with --no-check-path, an empty --interval on set clears it into missing fields,
// and "--at 8" quotes the input before the time-format message.
std::vector<Refusal> Refusals() {
    const std::string p = "C:\\Tools\\run.exe";
    const auto console = [](const std::string& m) { return ctl::ConsoleText(m) + "\n"; };
    return {
        {{"add", "A", "--interval", "5M"}, console(TC::kMissingFieldsNormal), ctl::kRefused},
        {{"add", "A", "--path", p}, console(TC::kMissingFieldsNormal), ctl::kRefused},
        {{"add", "A", "--kind", "reboot"}, console(TC::kMissingFieldsOther), ctl::kRefused},
        {{"add", "a,b", "--path", p, "--interval", "5M"}, console(TaskName::kBadCharacter), ctl::kRefused},
        {{"add", "a\\b", "--path", p, "--interval", "5M"}, console(TaskName::kBadCharacter), ctl::kRefused},
        {{"add", "settings", "--path", p, "--interval", "5M"}, console(TaskName::kReserved), ctl::kRefused},
        {{"add", std::string(256, 'x'), "--path", p, "--interval", "5M"}, console(TaskName::kTooLong), ctl::kRefused},
        {{"add", "A", "--path", p, "--interval", "5X"}, console(TC::kInvalidInterval), ctl::kRefused},
        {{"add", "A", "--path", p, "--interval", "100M"}, console(TC::kInvalidInterval), ctl::kRefused},
        {{"add", "A", "--path", p, "--interval", "5M", "--delay", "0S"}, console(TC::kInvalidDelay),
         ctl::kRefused},
        {{"add", "A", "--path", "C:\\Tools\\fehlt.exe", "--interval", "5M"}, console(TC::kPathNotFound),
         ctl::kRefused},
        {{"add", "A", "--path", "run.exe", "--interval", "5M"}, console(TC::kRelativePath), ctl::kRefused},
        {{"add", "A", "--path", "Tools\\run.exe", "--interval", "5M", "--no-check-path"}, console(TC::kRelativePath),
         ctl::kRefused},
        {{"add", "A", "--path", p, "--interval", "5M", "--window", "08:00-09:00"}, console(TC::kNoDay),
         ctl::kRefused},
        {{"add", "A", "--path", p, "--interval", "5M", "--days", "Mo", "--window", "08:00-25:00"},
         console(TC::InvalidTimeMessage("25:00")), ctl::kRefused},
        {{"add", "A", "--path", p, "--days", "Mo", "--at", "8"}, "\"8\":\n" + console(TC::TimeFormatMessage()),
         ctl::kRefused},
        {{"add", "A", "--path", p, "--days", "Mo", "--value", "TimeLimitation=True", "--interval", "5M"},
         console(TC::kNoTimeWindow), ctl::kRefused},
        {{"add", "A", "--path", p, "--days", "Mo", "--value", "StartTimeTrigger=True"}, console(TC::kNoStartTime),
         ctl::kRefused},
        {{"add", "A", "--path", p, "--interval", "5M", "--value", "Taskoption=7"}, console(TC::kNoKind),
         ctl::kRefused},
        {{"add", "A", "--path", p, "--days", "Mo", "--window", "08:00-09:00", "--at", "10:00"}, "schließen sich aus",
         ctl::kRefused, true},
        {{"add", "A", "--enabled", "--disabled", "--path", p, "--interval", "5M"}, "schließen sich aus",
         ctl::kRefused, true},
        {{"add", "A", "--kind", "neustart"}, "keine Art von Task", ctl::kRefused, true},
        {{"add", "A", "--days", "Mo,Xy"}, "\"Xy\" ist kein Wochentag", ctl::kRefused, true},
        {{"add", "A", "--window", "08:00"}, "kein Zeitfenster", ctl::kRefused, true},
        {{"add", "A", "--value", "Enabled=vielleicht"}, "kein Wahrheitswert", ctl::kRefused, true},
        {{"add", "A", "--value", "Colour=red"}, "--value erwartet NAME=TEXT", ctl::kRefused, true},
        {{"add", "A", "--value", "Taskoption=x"}, "keine Zahl", ctl::kRefused, true},
        {{"add", "A", "--colour", "red"}, "Unbekannte Option \"--colour\"", ctl::kRefused, true},
        {{"add", "A", "--path"}, "fehlt ihr Wert", ctl::kRefused, true},
        {{"add"}, "fehlen Angaben", ctl::kRefused, true},
        {{"add", "Vorhanden", "--path", p, "--interval", "5M"}, "existiert bereits", ctl::kRefused, true},
        {{"set", "Fehlt", "--interval", "5M"}, "Der Task \"Fehlt\" wurde nicht gefunden.\n", ctl::kNoSuchTask},
        {{"set", "Vorhanden"}, "keine Änderung", ctl::kRefused, true},
        {{"set", "Vorhanden", "--interval", ""}, console(TC::kMissingFieldsNormal), ctl::kRefused},
        {{"set", "Vorhanden", "--path", "C:\\weg.exe"}, console(TC::kPathNotFound), ctl::kRefused},
        {{"rename", "Fehlt", "B"}, "Der Task \"Fehlt\" wurde nicht gefunden.\n", ctl::kNoSuchTask},
        {{"rename", "Vorhanden", "Zweiter"}, "existiert bereits", ctl::kRefused, true},
        {{"rename", "Vorhanden", "x,y"}, console(TaskName::kBadCharacter), ctl::kRefused},
        {{"remove", "Fehlt"}, "Der Task \"Fehlt\" wurde nicht gefunden.\n", ctl::kNoSuchTask},
        {{"show", "Fehlt"}, "Der Task \"Fehlt\" wurde nicht gefunden.\n", ctl::kNoSuchTask},
        {{"frobnicate"}, "Unbekannter Befehl \"frobnicate\"", ctl::kRefused, true},
    };
}

// Every refusal must leave the whole registry as in the snapshot and print nothing to standard
// output. The order of the rows does not matter, because none of them writes.
TEST_F(CtlTasks, RefusalsSayWhyAndChangeNothing) {
    SaveTask("Vorhanden", NormalTask());
    SaveTask("Zweiter", NormalTask());
    const RegistrySnapshot before = Snapshot(registry);
    for (const Refusal& r : Refusals()) {
        // Only the first 20 characters of the second word go into the trace, which keeps the
        // 256-character name readable.
        SCOPED_TRACE(r.words[0] + " " + (r.words.size() > 1 ? r.words[1].substr(0, 20) : ""));
        EXPECT_EQ(RunWords(r.words), r.code);
        if (r.partial) {
            EXPECT_NE(host.err.find(r.message), std::string::npos) << host.err;
        } else {
            EXPECT_EQ(host.err, r.message);
        }
        EXPECT_EQ(host.out, "");
        EXPECT_EQ(Snapshot(registry), before);
    }
}

TEST_F(CtlTasks, SetChangesOnlyWhatIsGiven) {
    TaskSettings s = NormalTask();
    s.parameters = "-x";
    s.delay = "2M";
    SaveTask("Job", s);
    // "job" finds "Job" regardless of case. Giving days turns on the further settings, and --at
    // turns on the start-time trigger. The parameters and delay saved before are kept.
    ASSERT_EQ(Run("set job --interval 10s --days Sa,So --at 06:30"), ctl::kDone) << host.err;
    TaskSettings after;
    ASSERT_TRUE(Load("Job", after));
    TaskSettings expected = s;
    expected.interval = "10S";
    expected.moreSettings = true;
    expected.saturday = expected.sunday = true;
    expected.startTimeOnly = true;
    // A time of day is held as a date on 1899-12-30, as the window times are elsewhere.
    expected.fixedStartTime = dates::FromParts(1899, 12, 30, 6, 30, 0);
    ExpectSameSettings(expected, after);

    // A window clears the start time, as the editor's boxes do; off switches them off again.
    ASSERT_EQ(Run("set Job --window 09:00-10:00"), ctl::kDone) << host.err;
    EXPECT_EQ(Stored("Job", "TimeLimitation"), "True");
    EXPECT_EQ(Stored("Job", "StartTimeTrigger"), "False");
    // "off" turns the window and the further settings off, but the ticked days stay stored.
    ASSERT_EQ(Run("set Job --window off --days off"), ctl::kDone) << host.err;
    EXPECT_EQ(Stored("Job", "TimeLimitation"), "False");
    EXPECT_EQ(Stored("Job", "EnhancedOptions"), "False");
    EXPECT_EQ(Stored("Job", "Saturday"), "True");  // kept, as the editor keeps the boxes ticked
    ASSERT_EQ(Run("set Job --disabled"), ctl::kDone) << host.err;
    EXPECT_EQ(Stored("Job", "Enabled"), "False");
}

// For each field, Probe is saved with that one field changed, and the text written for it is read
// back. Feeding that text through --value on Job must give the same settings as saving directly.
// Every stored form is thus accepted by --value.
TEST_F(CtlTasks, ValueSetsEveryStoredFieldInItsStoredForm) {
    for (const StoredField& field : kTaskFields) {
        SCOPED_TRACE(field.valueName);
        TaskSettings before = NormalTask();
        // The further settings need a day.
        if (field.member == FieldMember(&TaskSettings::moreSettings)) before.monday = true;
        // Anew: a save without a choice or a run option keeps the one stored before.
        RunWords({"remove", "Job"});
        SaveTask("Job", before);
        TaskSettings wanted = before;
        SetAwayFromDefault(field, wanted);
        // The stored text of the changed field, as SaveTask writes it.
        SaveTask("Probe", wanted);
        const std::string text = Stored("Probe", field.valueName);
        ASSERT_EQ(RunWords({"remove", "Probe"}), ctl::kDone);
        // --no-check-path keeps the path checks out, since only the parsing of the one value is
        // under test here.
        ASSERT_EQ(RunWords({"set", "Job", "--no-check-path", "--value", std::string(field.valueName) + "=" + text}),
                  ctl::kDone)
            << host.err;
        TaskSettings after;
        ASSERT_TRUE(Load("Job", after));
        ExpectSameSettings(wanted, after);
    }
}

// --run-in user|service, and RunIn in its stored form.
TEST_F(CtlTasks, RunInSaysWhereTheProgramRuns) {
    // --run-in is matched without regard to case and stored as "Service" or "User". --value RunIn
    // accepts the lower-case word as well.
    ASSERT_EQ(Run("add Hintergrund --path C:\\Tools\\run.exe --interval 1H --run-in service"), ctl::kDone) << host.err;
    EXPECT_EQ(Stored("Hintergrund", "RunIn"), "Service");
    ASSERT_EQ(Run("set Hintergrund --run-in USER"), ctl::kDone) << host.err;
    EXPECT_EQ(Stored("Hintergrund", "RunIn"), "User");
    ASSERT_EQ(Run("show Hintergrund"), ctl::kDone);
    EXPECT_NE(host.out.find("user (in der Sitzung des angemeldeten Benutzers)\n"), std::string::npos) << host.out;
    ASSERT_EQ(Run("set Hintergrund --value RunIn=service"), ctl::kDone) << host.err;
    EXPECT_EQ(Stored("Hintergrund", "RunIn"), "Service");
    ASSERT_EQ(Run("show Hintergrund"), ctl::kDone);
    EXPECT_NE(host.out.find("service (im Hintergrund als Dienst)\n"), std::string::npos) << host.out;

    // Each of these is refused with kRefused. The checks after the loop show that none of them
    // changed RunIn or added "Neu".
    const struct {
        const char* command;
        const char* inError;
    } refusals[] = {
        {"set Hintergrund --run-in dienst", "\"dienst\" ist kein Ort für das Programm. Erlaubt sind user"},
        {"set Hintergrund --run-in", "--run-in"},
        {"set Hintergrund --value RunIn=Sitzung", "\"Sitzung\" ist für RunIn weder Service noch User."},
        {"add Neu --path C:\\Tools\\run.exe --interval 1H --run-in beides", "kein Ort"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.command);
        EXPECT_EQ(Run(r.command), ctl::kRefused);
        EXPECT_NE(host.err.find(r.inError), std::string::npos) << host.err;
    }
    EXPECT_EQ(Stored("Hintergrund", "RunIn"), "Service");
    EXPECT_EQ(Programs(), "Hintergrund");

    // A reboot task shows no place: the service ends Windows itself.
    ASSERT_EQ(Run("add Neustart --kind reboot --interval 1W --run-in user"), ctl::kDone) << host.err;
    EXPECT_EQ(Stored("Neustart", "RunIn"), "Service");
    ASSERT_EQ(Run("show Neustart"), ctl::kDone);
    EXPECT_NE(host.out.find("Ausführen:        -\n"), std::string::npos) << host.out;
}

TEST_F(CtlTasks, RenameKeepsEverySettingAndThePlaceInTheList) {
    TaskSettings s = NormalTask(kBatch, "2H");
    // Every flag and time of day is moved off its default, so a rename that dropped or reset any
    // of them would fail the comparison.
    for (const StoredField& field : kTaskFields) {
        if (field.form == StoredForm::Flag || field.form == StoredForm::TimeOfDay) SetAwayFromDefault(field, s);
    }
    // The window goes off again, so it is not on together with the start-time trigger; the refusal
    // table shows --window and --at are refused together.
    s.timeWindow = false;
    SaveTask("Alt", s);
    SaveTask("Andere", NormalTask());
    // "alt" finds "Alt" regardless of case. The new name takes the old one's place, first in the
    // list, ahead of "Andere".
    ASSERT_EQ(Run("rename alt Neu"), ctl::kDone) << host.err;
    EXPECT_EQ(Programs(), "Neu,Andere");
    TaskSettings after;
    ASSERT_TRUE(Load("Neu", after));
    ExpectSameSettings(s, after);
    EXPECT_FALSE(registry.KeyExists(platform::RootKey::LocalMachine, "Software\\Tavrel\\Orvik\\Alt"));
    // Letter case alone.
    ASSERT_EQ(Run("rename neu NEU"), ctl::kDone) << host.err;
    EXPECT_EQ(Programs(), "NEU,Andere");
    EXPECT_EQ(registry.SubKeyNames(platform::RootKey::LocalMachine, "Software\\Tavrel\\Orvik"),
              (std::vector<std::string>{"Andere", "NEU", "Settings"}));
}

TEST_F(CtlTasks, RemoveDeletesTheKeyAndTheListEntry) {
    SaveTask("A", NormalTask());
    SaveTask("B", NormalTask());
    ASSERT_EQ(Run("remove a"), ctl::kDone) << host.err;
    EXPECT_EQ(Programs(), "B");
    EXPECT_FALSE(registry.KeyExists(platform::RootKey::LocalMachine, "Software\\Tavrel\\Orvik\\A"));
    // A task that is listed but whose key is gone can still be taken off the list.
    RegistryPath::DeleteKey(registry, std::string(kBaseKeyPath) + "\\B", "B");
    ASSERT_EQ(Run("remove B"), ctl::kDone) << host.err;
    EXPECT_NE(host.out.find("Der Name \"B\" wurde aus der Liste der Tasks (Programs) genommen."), std::string::npos)
        << host.out;
    EXPECT_EQ(Programs(), "");
    EXPECT_FALSE(registry.KeyExists(platform::RootKey::LocalMachine, "Software\\Tavrel\\Orvik\\B"));
    // Once B is neither a key nor in the list, remove reports the task as not found.
    EXPECT_EQ(Run("remove B"), ctl::kNoSuchTask);
}

TEST_F(CtlTasks, WithoutTheRightToWriteEveryChangeEndsWithExitCode3AndChangesNothing) {
    SaveTask("A", NormalTask());
    // With the fake registry read-only, every write fails. Each command must end with
    // kAccessDenied, say nothing was changed and leave the snapshot equal, including "switch on".
    registry.readOnly = true;
    const RegistrySnapshot before = Snapshot(registry);
    const std::vector<std::vector<std::string>> commands = {
        {"add", "B", "--path", kProgram, "--interval", "5M"},
        {"set", "A", "--interval", "7M"},
        {"rename", "A", "B"},
        {"remove", "A"},
        {"switch", "on"},
    };
    for (const auto& words : commands) {
        SCOPED_TRACE(words[0]);
        EXPECT_EQ(RunWords(words), ctl::kAccessDenied);
        EXPECT_NE(host.err.find("Zugriff verweigert"), std::string::npos) << host.err;
        EXPECT_NE(host.err.find("Es wurde nichts geändert."), std::string::npos) << host.err;
        EXPECT_EQ(Snapshot(registry), before);
    }
    // Reading needs no right to write.
    EXPECT_EQ(Run("list"), ctl::kDone);
    EXPECT_EQ(Run("show A"), ctl::kDone);
}

// The path from NormalTask(kBatch, ...) contains blanks. A task saved this way shows "service" for
// where it runs, while add stores "User".
TEST_F(CtlTasks, ShowAndListInWords) {
    TaskSettings s = NormalTask(kBatch, "5M");
    s.parameters = "/q";
    s.delay = "1M";
    s.moreSettings = true;
    s.monday = s.friday = true;
    s.timeWindow = true;
    s.windowStart = dates::FromParts(1899, 12, 30, 8, 0, 0);
    s.windowEnd = dates::FromParts(1899, 12, 30, 17, 30, 15);
    SaveTask("Sicherung", s);
    TaskSettings r;
    r.kind = TaskKind::Reboot;
    r.interval = "1W";
    SaveTask("Neustart", r);

    // "sicherung" finds the task regardless of case. "(Vorgabe)" marks that the kind chose the
    // catch-up; for reboot that choice is "nein".
    ASSERT_EQ(Run("show sicherung"), ctl::kDone) << host.err;
    EXPECT_EQ(host.out,
              "Name:             Sicherung\n"
              "Aktiv:            ja\n"
              "Art:              normal (Normaler Task)\n"
              "Intervall:        5M (5 Minuten)\n"
              "Startverzögerung: 1M (1 Minute)\n"
              "Tage:             Mo,Fr\n"
              "Zeitfenster:      08:00-17:30:15\n"
              "Startzeit:        -\n"
              "Pfad:             C:\\Tools\\Sicherung mit Blank.bat\n"
              "Parameter:        /q\n"
              "Ausführen:        service (im Hintergrund als Dienst)\n"
              "Nachholen:        ja (Vorgabe)\n"
              "Überlappung:      parallel (parallel starten)\n"
              "Zeitlimit:        keins\n"
              "Erfolgscodes:     0\n"
              "Letzter Lauf:     noch keiner\n");
    ASSERT_EQ(Run("show Neustart"), ctl::kDone) << host.err;
    EXPECT_NE(host.out.find("\nNachholen:        nein (Vorgabe)\n"), std::string::npos) << host.out;
    // Once a choice is stored, show prints it without "(Vorgabe)".
    ASSERT_EQ(Run("set Neustart --catch-up"), ctl::kDone) << host.err;
    ASSERT_EQ(Run("show Neustart"), ctl::kDone) << host.err;
    EXPECT_NE(host.out.find("\nNachholen:        ja\n"), std::string::npos) << host.out;

    ASSERT_EQ(Run("list"), ctl::kDone) << host.err;
    // Each column is as wide as its longest entry plus two blanks: "Sicherung" has 9 letters, so
    // Name is 11 wide. A task without days shows "jeden Tag".
    EXPECT_EQ(host.out,
              "Name       Aktiv  Art     Intervall  Verzögerung  Tage       Zeitfenster     Startzeit  "
              "Pfad                              Parameter  Ausführen  Nachholen  Überlappung  Zeitlimit  "
              "Erfolgscodes  Letzter Lauf\n"
              "Sicherung  ja     normal  5M         1M           Mo,Fr      08:00-17:30:15  -          "
              "C:\\Tools\\Sicherung mit Blank.bat  /q         service    ja         parallel     keins      "
              "0             noch keiner\n"
              "Neustart   nein   reboot  1W         -            jeden Tag  -               -          "
              "-                                 -          -          ja         parallel     keins      "
              "0             noch keiner\n");
}

// --catch-up and --no-catch-up store the choice; without either a task has
// none, and its kind decides. Both at once are refused.
TEST_F(CtlTasks, CatchUpChoice) {
    struct Case {
        const char* command;
        int exitCode;
        const char* stored;  // "CatchUpAfterGap" afterwards, "<none>" when absent
    };
    const Case cases[] = {
        {"add Job --path C:\\Tools\\run.exe --interval 1H", ctl::kDone, "<none>"},
        {"set Job --no-catch-up", ctl::kDone, "False"},
        {"set Job --interval 2H", ctl::kDone, "False"},  // kept by a set that does not name it
        {"set Job --catch-up", ctl::kDone, "True"},
        {"set Job --catch-up --no-catch-up", ctl::kRefused, "True"},
        {"add Zwei --path C:\\Tools\\run.exe --interval 1H --no-catch-up --catch-up", ctl::kRefused, "True"},
        {"set Job --value CatchUpAfterGap=False", ctl::kDone, "False"},
        {"set Job --value CatchUpAfterGap=vielleicht", ctl::kRefused, "False"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.command), c.exitCode) << c.command << ": " << host.err;
        EXPECT_EQ(Stored("Job", "CatchUpAfterGap"), c.stored) << c.command;
    }
    // JSON gives a stored choice as a boolean and no choice as null.
    ASSERT_EQ(Run("show Job --json"), ctl::kDone);
    EXPECT_NE(host.out.find("\"CatchUpAfterGap\": false"), std::string::npos) << host.out;
    ASSERT_EQ(Run("add Neu --path C:\\Tools\\run.exe --interval 1H"), ctl::kDone);
    ASSERT_EQ(Run("show Neu --json"), ctl::kDone);
    EXPECT_NE(host.out.find("\"CatchUpAfterGap\": null"), std::string::npos) << host.out;
}

TEST_F(CtlTasks, JsonHasEveryStoredValueUnderItsName) {
    TaskSettings s = NormalTask("C:\\Tools\\\"Ä\".exe", "5M");
    SaveTask("Ü", s);
    ASSERT_EQ(Run("show Ü --json"), ctl::kDone) << host.err;
    EXPECT_EQ(host.out,
              "{\n"
              "  \"Name\": \"\\u00dc\",\n"
              "  \"Enabled\": true,\n"
              "  \"Interval\": \"5M\",\n"
              "  \"StartupDelay\": \"\",\n"
              "  \"Parameters\": \"\",\n"
              "  \"Path\": \"C:\\\\Tools\\\\\\\"\\u00c4\\\".exe\",\n"
              "  \"EnhancedOptions\": false,\n"
              "  \"Monday\": false,\n"
              "  \"Thuesday\": false,\n"
              "  \"Wednesday\": false,\n"
              "  \"Thursday\": false,\n"
              "  \"Friday\": false,\n"
              "  \"Saturday\": false,\n"
              "  \"Sunday\": false,\n"
              "  \"TimeLimitation\": false,\n"
              "  \"StartTime\": \"00:00:00\",\n"
              "  \"StopTime\": \"00:00:00\",\n"
              "  \"StartTime2\": \"00:00:00\",\n"
              "  \"StartTimeTrigger\": false,\n"
              "  \"Taskoption\": 0,\n"
              "  \"RunIn\": \"Service\",\n"
              "  \"CatchUpAfterGap\": null,\n"
              "  \"Overlap\": \"\",\n"
              "  \"MaxRunTime\": \"\",\n"
              "  \"SuccessCodes\": \"\",\n"
              "  \"LastRun\": null\n"
              "}\n");
    ASSERT_EQ(Run("list --json"), ctl::kDone);
    // With one task, the list is a JSON array holding that task's object.
    EXPECT_EQ(host.out.substr(0, 4), "[\n  ");
    EXPECT_EQ(host.out.substr(host.out.size() - 4), "}\n]\n");
    EXPECT_EQ(Run("remove Ü"), ctl::kDone);
    ASSERT_EQ(Run("list --json"), ctl::kDone);
    // An empty store gives "[]" in JSON and a sentence in words.
    EXPECT_EQ(host.out, "[]\n");
    ASSERT_EQ(Run("list"), ctl::kDone);
    EXPECT_EQ(host.out, "Es sind keine Tasks gespeichert.\n");
}

// Every stored field shows in both forms: changing any one of them changes
// what show prints and what --json gives.
TEST_F(CtlTasks, EveryStoredFieldIsShown) {
    // moreSettings and a day are needed for the days, window and start time to show at all.
    TaskSettings base = NormalTask();
    base.moreSettings = true;  // the days, the window and the start time apply
    base.monday = true;
    SaveTask("Base", base);
    ASSERT_EQ(Run("show Base"), ctl::kDone);
    const std::string words = host.out;
    ASSERT_EQ(Run("show Base --json"), ctl::kDone);
    const std::string json = host.out;
    for (const StoredField& field : kTaskFields) {
        SCOPED_TRACE(field.valueName);
        TaskSettings changed = base;
        // A flag is flipped rather than moved off its default, since base may already hold its
        // non-default value.
        if (field.form == StoredForm::Flag) {
            field.Flag(changed) = !field.Flag(base);
        } else {
            SetAwayFromDefault(field, changed);
        }
        // A time shows where it applies.
        if (field.member == FieldMember(&TaskSettings::fixedStartTime)) changed.startTimeOnly = true;
        if (field.form == StoredForm::TimeOfDay && field.member != FieldMember(&TaskSettings::fixedStartTime)) {
            changed.timeWindow = true;
        }
        SaveTask("Base", changed);
        EXPECT_EQ(Run("show Base"), ctl::kDone);
        EXPECT_NE(host.out, words);
        EXPECT_EQ(Run("show Base --json"), ctl::kDone);
        EXPECT_NE(host.out, json);
        // The JSON key is the stored value name, as in kTaskFields.
        EXPECT_NE(host.out.find(std::string("\"") + field.valueName + "\": "), std::string::npos);
        // Base is saved back as it was, so each field is judged against the same outputs.
        SaveTask("Base", base);
    }
}

TEST_F(CtlTasks, HelpDescribesEachCommandAndTheExitCodes) {
    ASSERT_EQ(Run("help"), ctl::kDone);
    const std::string overview = host.out;
    // Each command needs its own line in the overview, indented by two blanks, and its own help
    // page naming "zamberctl COMMAND".
    for (const char* command : {"list", "show", "add", "set", "rename", "remove", "history", "export", "import",
                                "status", "switch", "service", "log", "help"}) {
        EXPECT_NE(overview.find(std::string("\n  ") + command), std::string::npos) << command;
        ASSERT_EQ(RunWords({"help", command}), ctl::kDone) << command;
        EXPECT_NE(host.out.find(std::string("zamberctl ") + command), std::string::npos) << command;
    }
    ASSERT_EQ(Run("help add"), ctl::kDone);
    EXPECT_NE(host.out.find("3  Zugriff verweigert"), std::string::npos);
    EXPECT_NE(host.out.find("--no-check-path"), std::string::npos);
    // "--help" after a command gives the same page as "help add".
    ASSERT_EQ(Run("add --help"), ctl::kDone);
    EXPECT_NE(host.out.find("zamberctl add NAME"), std::string::npos);
    EXPECT_EQ(Run("help frob"), ctl::kRefused);
    // An empty command line is refused with the usage text on standard error, which lists the exit
    // codes.
    EXPECT_EQ(Run(""), ctl::kRefused);
    EXPECT_NE(host.err.find("Exit-Codes"), std::string::npos);
}

}  // namespace
}  // namespace zamber::testing

// Saving a task: the checks in their order with their messages, the names
// and codes that would corrupt the store or make a task run at every pass,
// and the steps of a save in both modes (new task, update, rename).
#include <gtest/gtest.h>

#include "EditorFixture.h"
#include "manager/model/TaskChecks.h"
#include "store/TaskName.h"
#include "unit/store/TaskSettingsTesting.h"

namespace zamber::manager {
namespace {

using platform::MsgButtons;
using platform::MsgIcon;
using testing::EditorTest;
namespace TC = TaskChecks;

// The one program the fixtures put into the fake file system; a path check finds it only because
// `files.Put` registered it, so any other path here is refused as not found.
constexpr const char* kProgram = "C:\\Tools\\run.exe";
// The three time fields, by the setting each holds.
constexpr TimeMember kStartTime = &TaskSettings::windowStart;
constexpr TimeMember kStopTime = &TaskSettings::windowEnd;
// Each constant names a `TaskSettings` member, and `SetTimeText` fills the text the checks read
// for it. Rows show that a time text is judged only while its option is on and the further
// settings are on.
constexpr TimeMember kFixedStartTime = &TaskSettings::fixedStartTime;

// An input that passes every check against the fixture's files, as the first row shows.
// `kindSelected` keeps the `TaskInput` default, which that row shows counts as selected. Rows
// change one thing from here, so each refusal comes from that change alone.
TC::TaskInput Normal() {
    TC::TaskInput in;
    in.settings.kind = TaskKind::Normal;
    in.name = "Backup";
    in.settings.path = kProgram;
    in.settings.interval = "10M";
    return in;
}
// A reboot input that passes with no path set: only normal tasks start a program, so their path is
// the only one tested. The interval "1D" is what lets it pass without further settings.
TC::TaskInput Reboot() {
    TC::TaskInput in;
    in.settings.kind = TaskKind::Reboot;
    in.name = "RebootTask";
    in.settings.interval = "1D";
    return in;
}
// Joins `times` copies of `piece` and returns an empty string when `times` is zero or less. The
// name rows use it to build names whose UTF-16 length differs from their byte length: 255 "ü" take
// 510 UTF-8 bytes but 255 units, and pass.
std::string Repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}
// Takes the input by value, so each row changes its own copy of `Normal()` or `Reboot()`, and no
// row's change leaks into another.
template <typename F>
TC::TaskInput With(TC::TaskInput in, F change) {
    change(in);
    return in;
}

// The checks before saving as a table of field states, each with the
// message of the first check that refuses it (nothing: the task is saved).
TEST(SaveChecks, FirstRefusalInOrder) {
    // `CheckBeforeSave` looks paths up in this fake, not on disk. Only `C:\Tools` and `run.exe`
    // exist, so "missing.exe" fails and the folder itself fails as a program.
    fakes::FakeFiles files;
    files.AddFolder("C:\\Tools");
    files.Put(kProgram, "MZ");
    // The further settings refuse a save without a day (`kNoDay`), so every row about time options
    // ticks Monday to get past that check and reach the one it is about.
    auto monday = [](TC::TaskInput& in) {
        in.settings.moreSettings = true;
        in.settings.monday = true;
    };
    // `message` is `nullopt` when every check passes, which is when the editor would save.
    struct Row {
        const char* what;
        TC::TaskInput input;
        std::optional<std::string> message;
    };
    // The rows pin the order of the checks as well as their results, by giving inputs that break
    // two rules. "no kind selected, before M1" (no kind, empty name) must give `kNoKind`. "M1
    // before M3" (empty name, further settings without a day) must give the missing-fields
    // message. "invalid interval and delay" must give the interval's message.
    const Row rows[] = {
        {"a complete normal task", Normal(), std::nullopt},
        {"no kind selected", With(Normal(), [](auto& in) { in.kindSelected = false; }), TC::kNoKind},
        {"no kind selected, before M1", With(Normal(), [](auto& in) { in.kindSelected = false; in.name = ""; }), TC::kNoKind},
        {"normal: no name", With(Normal(), [](auto& in) { in.name = ""; }), TC::kMissingFieldsNormal},
        {"normal: blank name", With(Normal(), [](auto& in) { in.name = "   "; }), TC::kMissingFieldsNormal},
        {"normal: no path", With(Normal(), [](auto& in) { in.settings.path = " "; }), TC::kMissingFieldsNormal},
        {"normal: no interval", With(Normal(), [](auto& in) { in.settings.interval = ""; }), TC::kMissingFieldsNormal},
        {"normal: M1 before M3",
         With(Normal(), [](auto& in) { in.name = ""; in.settings.moreSettings = true; }), TC::kMissingFieldsNormal},
        {"normal, start time only: no interval needed",
         With(Normal(), [&](auto& in) { monday(in); in.settings.interval = ""; in.settings.startTimeOnly = true; in.SetTimeText(kFixedStartTime, "08:00:00"); }),
         std::nullopt},
        {"normal, start time only: an empty name is refused",
         With(Normal(), [&](auto& in) { monday(in); in.name = ""; in.settings.startTimeOnly = true; in.SetTimeText(kFixedStartTime, "08:00:00"); }),
         TaskName::kEmpty},
        {"normal, start time only: its path is still tested",
         With(Normal(), [&](auto& in) { monday(in); in.settings.path = ""; in.settings.startTimeOnly = true; in.SetTimeText(kFixedStartTime, "08:00:00"); }),
         TC::kPathNotFound},
        {"reboot: complete, no path needed", Reboot(), std::nullopt},
        {"reboot: no name", With(Reboot(), [](auto& in) { in.name = " "; }), TC::kMissingFieldsOther},
        {"shutdown: no name", With(Reboot(), [](auto& in) { in.settings.kind = TaskKind::Shutdown; in.name = ""; }), TC::kMissingFieldsOther},
        {"reboot: no interval", With(Reboot(), [](auto& in) { in.settings.interval = ""; }), TC::kMissingFieldsOther},
        {"reboot: no interval, further settings without a time option",
         With(Reboot(), [&](auto& in) { monday(in); in.settings.interval = ""; }), TC::kMissingFieldsOther},
        {"reboot: no interval inside a time window (it would never run)",
         With(Reboot(), [&](auto& in) { monday(in); in.settings.interval = ""; in.settings.timeWindow = true;
                                         // With a valid window and Monday ticked, the reboot task
                                         // is still refused, because a window without an interval
                                         // never starts it; the window is no start time of its
                                         // own.
                                         in.SetTimeText(kStartTime, "08:00:00"); in.SetTimeText(kStopTime, "09:00:00"); }),
         TC::kMissingFieldsOther},
        {"reboot: no interval with a start time",
         With(Reboot(), [&](auto& in) { monday(in); in.settings.interval = ""; in.settings.startTimeOnly = true; in.SetTimeText(kFixedStartTime, "22:00:00"); }),
         std::nullopt},
        {"reboot: no interval, start time ticked but further settings off",
         With(Reboot(), [](auto& in) { in.settings.interval = ""; in.settings.startTimeOnly = true; in.SetTimeText(kFixedStartTime, "22:00:00"); }),
         TC::kMissingFieldsOther},
        {"interval with an unknown unit", With(Normal(), [](auto& in) { in.settings.interval = "5X"; }), TC::kInvalidInterval},
        {"interval of no length", With(Normal(), [](auto& in) { in.settings.interval = "0M"; }), TC::kInvalidInterval},
        {"interval with a sign", With(Normal(), [](auto& in) { in.settings.interval = "-5M"; }), TC::kInvalidInterval},
        {"interval in lower case", With(Normal(), [](auto& in) { in.settings.interval = "10m"; }), std::nullopt},
        {"interval with blanks around", With(Normal(), [](auto& in) { in.settings.interval = " 5s "; }), std::nullopt},
        {"reboot with an invalid interval", With(Reboot(), [](auto& in) { in.settings.interval = "1Q"; }), TC::kInvalidInterval},
        {"delay with an unknown unit", With(Normal(), [](auto& in) { in.settings.delay = "5x"; }), TC::kInvalidDelay},
        {"a half-typed delay", With(Normal(), [](auto& in) { in.settings.delay = "9"; }), TC::kInvalidDelay},
        {"invalid interval and delay: the interval first",
         With(Normal(), [](auto& in) { in.settings.interval = "5X"; in.settings.delay = "9"; }), TC::kInvalidInterval},
        {"delay in lower case", With(Normal(), [](auto& in) { in.settings.delay = "02h"; }), std::nullopt},
        // Greyed for the current choice: neither judged nor (see below) stored.
        {"a greyed half-typed delay of a reboot task", With(Reboot(), [](auto& in) { in.settings.delay = "9"; }), std::nullopt},
        {"a greyed invalid interval beside a start time",
         With(Normal(), [&](auto& in) { monday(in); in.settings.interval = "5X"; in.settings.startTimeOnly = true; in.SetTimeText(kFixedStartTime, "08:00:00"); }),
         std::nullopt},
        // With the further settings off the service goes by the interval alone,
        // whatever the greyed boxes inside them show.
        {"further settings off, start time ticked: a normal task needs its interval",
         With(Normal(), [](auto& in) { in.settings.interval = ""; in.settings.startTimeOnly = true; in.SetTimeText(kFixedStartTime, "08:00:00"); }),
         TC::kMissingFieldsNormal},
        {"further settings off, start time ticked: the interval must be valid",
         With(Normal(), [](auto& in) { in.settings.interval = "7"; in.settings.startTimeOnly = true; in.SetTimeText(kFixedStartTime, "08:00:00"); }),
         TC::kInvalidInterval},
        {"further settings off, start time ticked: a valid interval saves, the start time is not asked",
         With(Normal(), [](auto& in) { in.settings.startTimeOnly = true; }), std::nullopt},
        {"further settings off, start time ticked: an empty name is M1",
         With(Normal(), [](auto& in) { in.name = ""; in.settings.startTimeOnly = true; in.SetTimeText(kFixedStartTime, "08:00:00"); }),
         TC::kMissingFieldsNormal},
        {"further settings off, start time ticked: a shutdown task needs its interval",
         With(Reboot(), [](auto& in) { in.settings.kind = TaskKind::Shutdown; in.settings.interval = " "; in.settings.startTimeOnly = true; in.SetTimeText(kFixedStartTime, "22:00:00"); }),
         TC::kMissingFieldsOther},
        {"further settings off, time window ticked without times: not asked",
         With(Normal(), [](auto& in) { in.settings.timeWindow = true; in.SetTimeText(kStartTime, "8"); }), std::nullopt},
        {"both time options stored: the window applies and the interval is needed",
         With(Normal(), [&](auto& in) { monday(in); in.settings.interval = ""; in.settings.timeWindow = true; in.settings.startTimeOnly = true;
                                         // With both time options ticked and all three times
                                         // valid, the window governs, so the empty interval is
                                         // refused as a missing field rather than saved as a
                                         // start-time task.
                                         in.SetTimeText(kStartTime, "08:00:00"); in.SetTimeText(kStopTime, "09:00:00"); in.SetTimeText(kFixedStartTime, "08:00:00"); }),
         TC::kMissingFieldsNormal},
        {"name Settings", With(Normal(), [](auto& in) { in.name = "Settings"; }), TaskName::kReserved},
        {"name settings", With(Normal(), [](auto& in) { in.name = " settings "; }), TaskName::kReserved},
        {"reboot named SETTINGS", With(Reboot(), [](auto& in) { in.name = "SETTINGS"; }), TaskName::kReserved},
        {"name Settings2", With(Normal(), [](auto& in) { in.name = "Settings2"; }), std::nullopt},
        {"name with a comma", With(Normal(), [](auto& in) { in.name = "a,b"; }), TaskName::kBadCharacter},
        {"name with a backslash", With(Normal(), [](auto& in) { in.name = "Ordner\\Task"; }), TaskName::kBadCharacter},
        {"name with a tab", With(Normal(), [](auto& in) { in.name = "Sicherung\tTag"; }), TaskName::kBadCharacter},
        {"name with a line break", With(Normal(), [](auto& in) { in.name = "Sicherung\r\nTag"; }), TaskName::kBadCharacter},
        // A registry key name holds 255 UTF-16 units; blanks at both ends do not count.
        {"name of 256 letters", With(Normal(), [](auto& in) { in.name = std::string(256, 'n'); }), TaskName::kTooLong},
        {"name of 255 letters in blanks",
         With(Normal(), [](auto& in) { in.name = " " + std::string(255, 'n') + " "; }), std::nullopt},
        {"name of 255 umlauts", With(Normal(), [](auto& in) { in.name = Repeat("ü", 255); }), std::nullopt},
        {"name of 128 letters of two units each",
         With(Normal(), [](auto& in) { in.name = Repeat("\xF0\x9D\x84\x9E", 128); }), TaskName::kTooLong},
        {"normal: further settings, no day", With(Normal(), [](auto& in) { in.settings.moreSettings = true; }), TC::kNoDay},
        {"shutdown: further settings, no day",
         With(Reboot(), [](auto& in) { in.settings.kind = TaskKind::Shutdown; in.settings.moreSettings = true; }), TC::kNoDay},
        {"days only count with further settings", With(Normal(), [](auto& in) { for (FlagMember day : kDayFlags) in.settings.*day = false; }), std::nullopt},
        {"time window without start",
         With(Normal(), [&](auto& in) { monday(in); in.settings.timeWindow = true; in.SetTimeText(kStopTime, "09:00:00"); }), TC::kNoTimeWindow},
        {"time window with a blank end",
         With(Normal(), [&](auto& in) { monday(in); in.settings.timeWindow = true; in.SetTimeText(kStartTime, "08:00:00"); in.SetTimeText(kStopTime, "  "); }),
         TC::kNoTimeWindow},
        {"M3 before M4", With(Normal(), [](auto& in) { in.settings.moreSettings = true; in.settings.timeWindow = true; }), TC::kNoDay},
        {"start time missing", With(Normal(), [&](auto& in) { monday(in); in.settings.startTimeOnly = true; }), TC::kNoStartTime},
        {"a time window that is no time",
         With(Normal(), [&](auto& in) { monday(in); in.settings.timeWindow = true; in.SetTimeText(kStartTime, "99"); in.SetTimeText(kStopTime, "09:00:00"); }),
         TC::kNoTimeWindow},
        {"a start time that is no time",
         With(Normal(), [&](auto& in) { monday(in); in.settings.startTimeOnly = true; in.SetTimeText(kFixedStartTime, "1:2x"); }), TC::kNoStartTime},
        {"an unused time field is not looked at", With(Normal(), [](auto& in) { in.SetTimeText(kStartTime, "99"); }), std::nullopt},
        {"path not found", With(Normal(), [](auto& in) { in.settings.path = "C:\\Tools\\missing.exe"; }), TC::kPathNotFound},
        {"path with a leading blank", With(Normal(), [](auto& in) { in.settings.path = std::string(" ") + kProgram; }),
         TC::kPathNotFound},
        {"a folder is no program", With(Normal(), [](auto& in) { in.settings.path = "C:\\Tools"; }), TC::kPathNotFound},
        {"a relative path: the service would look elsewhere", With(Normal(), [](auto& in) { in.settings.path = "run.exe"; }),
         TC::kRelativePath},
        {"... also below a folder", With(Normal(), [](auto& in) { in.settings.path = "Tools\\run.exe"; }), TC::kRelativePath},
        {"... or without the drive", With(Normal(), [](auto& in) { in.settings.path = "\\Tools\\run.exe"; }),
         TC::kRelativePath},
        {"a quoted full path is a full path",
         With(Normal(), [](auto& in) { in.settings.path = "\"C:\\Tools\\missing.exe\""; }), TC::kPathNotFound},
        {"reboot: a missing path does not matter", With(Reboot(), [](auto& in) { in.settings.path = "C:\\gibt es nicht"; }),
         std::nullopt},
    };
    // `EXPECT`, not `ASSERT`, so one refused row does not hide the rest, and each failure names
    // its row by `what`.
    for (const Row& r : rows) {
        // `CheckBeforeSave` returns the first refusing check's message, or `nullopt` when all
        // pass. `optional`'s `==` compares absence and text in one step.
        EXPECT_EQ(TC::CheckBeforeSave(r.input, files), r.message) << r.what;
    }
    // A relative path is refused also when the file itself is not looked
    // for (zamberctl's --no-check-path, an import).
    EXPECT_EQ(TC::CheckBeforeSave(With(Normal(), [](auto& in) { in.settings.path = "run.exe"; }), files, false),
              TC::kRelativePath);
}

// Pins each message text exactly, with `\r` as its line break and `\t` as its indent. Other tests
// compare box texts against these constants, so a wording change must be made here too.
TEST(SaveChecks, MessagesAreExact) {
    EXPECT_STREQ(TC::kMissingFieldsNormal,
                 "Sie haben nicht alle notwendigen Felder ausgefüllt.\r\rNotwendige Felder sind:\r\t- Name\r"
                 "\t- Pfad\r\t- Intervalle\rBitte überprüfen Sie Ihre Eingabe.");
    EXPECT_STREQ(TC::kMissingFieldsOther,
                 "Sie haben nicht alle notwendigen Felder ausgefüllt.\r\rNotwendige Felder sind:\r\t- Name\r"
                 "\t- Intervalle\rBitte überprüfen Sie Ihre Eingabe.");
    EXPECT_STREQ(TC::kNoDay,
                 "Sie haben nicht alle notwendigen Optionen eingestellt.\r\rMindestens ein Tag muss ausgewählt "
                 "sein\r\rBitte überprüfen Sie ihre Eingabe");
    EXPECT_STREQ(TC::kNoTimeWindow,
                 "Bitte geben Sie Start und Endzeit ein.\r\rVerwenden Sie folgendes Format:\r\tHH:MM:SS\r\r"
                 "Bitte überprüfen Sie ihre Eingabe");
    EXPECT_STREQ(TC::kNoStartTime,
                 "Bitte geben Sie die Startzeit an.\r\rVerwenden Sie folgendes Format:\r\tHH:MM:SS\r\r"
                 "Bitte überprüfen Sie ihre Eingabe");
    EXPECT_STREQ(TC::kRelativePath,
                 "Bitte geben Sie den vollständigen Pfad des Programms an, mit Laufwerk oder Netzwerkfreigabe, zum "
                 "Beispiel:\r\tC:\\Program Files\\Werkzeuge\\sicherung.bat\r\rEin Pfad ohne Laufwerk wird beim Start in "
                 "anderen Ordnern gesucht als hier.\rBitte überprüfen Sie ihre Pfadangabe.");
    EXPECT_STREQ(TC::kPathNotFound,
                 "Der von ihnen angegebene Pfad konnte nicht gefunden werden oder existiert nicht.\r"
                 "Bitte überprüfen Sie ihre Pfadangabe.");
    // The interval and delay messages share their format text and differ only in the field they
    // name.
    EXPECT_STREQ(TC::kInvalidInterval,
                 "Das Feld \"Intervalle\" enthält kein gültiges Intervall.\r\rVerwenden Sie folgendes Format:\r\tNNT\r\r"
                 "NN -> Intervaldauer (1-99)\r   T -> Intervalart (S,M,H,D,W)\r\rBitte überprüfen Sie ihre Eingabe");
    EXPECT_STREQ(TC::kInvalidDelay,
                 "Das Feld \"Start Verzögerung\" enthält kein gültiges Intervall.\r\rVerwenden Sie folgendes Format:\r"
                 "\tNNT\r\rNN -> Intervaldauer (1-99)\r   T -> Intervalart (S,M,H,D,W)\r\rBitte überprüfen Sie ihre Eingabe");
    // The limit named here matches the 255 UTF-16 units the name rows count, not 255 bytes.
    EXPECT_STREQ(TaskName::kTooLong,
                 "Der Name eines Tasks darf höchstens 255 Zeichen lang sein.\r\rBitte überprüfen Sie Ihre Eingabe.");
}

// Adds a second program beside `run.exe`, so rename, overwrite and concurrent-writer tests can
// move a task between two paths that both pass the path check.
class Saving : public EditorTest {
protected:
    Saving() {
        files.AddFolder("C:\\Tools");
        files.Put(kProgram, "MZ");
        files.Put("C:\\Tools\\other.exe", "MZ");
    }
    // Ticks "enabled" each time, so a stored task reads "True" for `Enabled`. The defaults give a
    // task that passes every check; an empty interval is passed where the start time stands in for
    // it.
    void Enter(const std::string& name, const std::string& path = kProgram, const std::string& interval = "10M") {
        editor->nameField.SetText(name);
        editor->pathField.SetText(path);
        editor->intervalField.SetText(interval);
        editor->enabledBox.SetValue(CheckBox::kChecked);
    }
    // `FindTaskIndex` returns a negative index for a name not in the list. A failing `ASSERT` here
    // returns only from this helper; the calling test goes on.
    void Select(const std::string& name) {
        const int index = TaskEditorForm::FindTaskIndex(name, editor->taskList);
        ASSERT_GE(index, 0) << name;
        editor->taskList.UserSelect(index);
    }
    std::string Stored(const std::string& task, const char* value) {
        return registry.QueryString(platform::RootKey::LocalMachine, "Software\\Tavrel\\Orvik\\" + task, value)
            .value_or("<none>");
    }
    std::string StoredList() {
        return registry.QueryString(platform::RootKey::LocalMachine, "Software\\Tavrel\\Orvik\\Settings", "Programs")
            .value_or("<none>");
    }
    // The names in the editor's list, in their shown order.
    std::vector<std::string> Listed() const { return editor->taskList.Items(); }
};

// A refused save first, then a save of the same fields with the path corrected, so both the
// trimming on store and the state after a success are checked.
TEST_F(Saving, ANewTaskIsStoredAsTheFieldsSayAndShownSelected) {
    TaskEditorForm& e = Open();
    // The name and interval are trimmed or normalised on save, but the path is looked up as typed,
    // so its leading blank makes the file unfindable.
    Enter("  Backup  ", "  C:\\Tools\\run.exe", "10m");  // the path is tested as typed: no such file
    e.saveButton.Click();
    // `BoxTexts()` equal to one message means exactly one box was shown, with that text.
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{TaskChecks::kPathNotFound});
    EXPECT_TRUE(Listed().empty());
    EXPECT_EQ(StoredList(), "<none>");
    // The time fields stay empty after a refusal; only a stored task is shown back with
    // "00:00:00".
    EXPECT_EQ(e.windowStartField.Text(), "") << "a refused save fills in no time";

    // Cleared so the emptiness check below sees only the second save's boxes.
    ui.boxes.clear();
    e.pathField.SetText(kProgram);
    e.parametersField.SetText("  /q /all ");
    // Stored as "02H": the unit is upper-cased and the leading zero is kept.
    e.delayField.SetText("02h");
    e.saveButton.Click();
    EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.size();

    EXPECT_EQ(StoredList(), "Backup") << "stored trimmed";
    EXPECT_EQ(Stored("Backup", "Path"), kProgram);
    EXPECT_EQ(Stored("Backup", "Parameters"), "/q /all");
    EXPECT_EQ(Stored("Backup", "Interval"), "10M");
    EXPECT_EQ(Stored("Backup", "StartupDelay"), "02H");
    EXPECT_EQ(Stored("Backup", "Enabled"), "True");
    EXPECT_EQ(Stored("Backup", "Taskoption"), "0");
    // `Find` gives a null pointer for a task not in the store, hence the `ASSERT` before
    // dereferencing.
    const TaskRecord* stored = store.Get().Find("Backup");
    ASSERT_NE(stored, nullptr);
    // With neither time option on, the times are stored as 0.0, which shows again as "00:00:00".
    EXPECT_EQ(stored->WindowStart(), 0.0);
    EXPECT_EQ(stored->WindowEnd(), 0.0);
    EXPECT_EQ(stored->FixedStartTime(), 0.0);

    EXPECT_EQ(Listed(), std::vector<std::string>{"Backup"});
    EXPECT_EQ(e.taskList.Text(), "Backup");
    // After adding, the editor switches to updating the task it just stored, so the next save
    // changes it instead of adding another.
    EXPECT_TRUE(e.UpdatingMode());
    EXPECT_EQ(e.nameField.Text(), "Backup");
    EXPECT_EQ(e.intervalField.Text(), "10M") << "shown as stored";
    for (const TextBox* t : {&e.windowStartField, &e.windowEndField, &e.fixedStartField}) EXPECT_EQ(t->Text(), "00:00:00") << t->Name();
}

// Where the program runs: the user's session for a new task unless the
// service is chosen; shown and kept for a stored task (one stored before the
// choice existed runs as the service); the service for a kind that starts
// no program.
TEST_F(Saving, WhereTheProgramRunsIsStored) {
    // Stored by an older version: no "RunIn".
    for (const auto& [value, text] : {std::pair{"Enabled", "True"}, {"Path", kProgram}, {"Interval", "10M"}}) {
        // Written straight into the registry, without `RunIn`, the way an older version left a
        // task.
        registry.SetString(platform::RootKey::LocalMachine, "Software\\Tavrel\\Orvik\\Alt", value, text);
    }
    // The editor lists only the tasks named in `Programs`, so "Alt" must be added there as well as
    // under its own key.
    registry.SetString(platform::RootKey::LocalMachine, "Software\\Tavrel\\Orvik\\Settings", "Programs", "Alt");
    TaskEditorForm& e = Open();

    Enter("Neu");
    e.saveButton.Click();
    // A new task runs in the user's session unless the service is chosen.
    EXPECT_EQ(Stored("Neu", "RunIn"), "User");

    e.newButton.Click();
    // "New task" resets the run choice to the user's session even after a task that ran as the
    // service.
    EXPECT_EQ(e.SelectedOption(&e.settingsFrame), &e.userSessionOption) << "a new task again";
    Enter("Hintergrund");
    e.serviceOption.SetValue(true);
    e.saveButton.Click();
    EXPECT_EQ(Stored("Hintergrund", "RunIn"), "Service");

    Select("Alt");
    // With no stored `RunIn` the editor shows the service, which is how such a task already runs.
    EXPECT_EQ(e.SelectedOption(&e.settingsFrame), &e.serviceOption) << "no value: the service, as always";
    Select("Neu");
    EXPECT_EQ(e.SelectedOption(&e.settingsFrame), &e.userSessionOption);
    e.serviceOption.SetValue(true);
    e.saveButton.Click();
    EXPECT_EQ(Stored("Neu", "RunIn"), "Service");
    Select("Alt");
    e.saveButton.Click();
    // Saving "Alt" without a change still writes the shown choice, so `RunIn` now exists.
    EXPECT_EQ(Stored("Alt", "RunIn"), "Service") << "now stored";

    e.newButton.Click();
    // Index 1 is the reboot kind (stored as `Taskoption` "1" elsewhere). Choosing it proposes the
    // name "RebootTask" and greys the user-session choice.
    e.kindList.SetListIndex(1);
    e.intervalField.SetText("1D");
    EXPECT_FALSE(e.userSessionOption.Enabled());
    e.saveButton.Click();
    EXPECT_TRUE(ui.boxes.empty());
    // The name "RebootTask" is the one the kind proposed, as no name was typed.
    EXPECT_EQ(Stored("RebootTask", "RunIn"), "Service") << "the service itself ends Windows";
}

// The catch-up box stores a choice only when the user made one: a task
// saved without touching it keeps following its kind's default; a task
// whose choice was stored keeps it through a save.
TEST_F(Saving, TheCatchUpChoiceIsStoredOnlyWhenMade) {
    // "Plain" never touches the box, so no value is written and the task keeps following its
    // kind's default.
    TaskEditorForm& e = Open();
    Enter("Plain", kProgram, "10M");
    e.saveButton.Click();
    ASSERT_TRUE(ui.boxes.empty());
    EXPECT_EQ(Stored("Plain", "CatchUpAfterGap"), "<none>");

    e.newButton.Click();
    Enter("Chosen", kProgram, "10M");
    // A toggle is the user's choice, so its state ("False") is stored.
    e.catchUpBox.Toggle();  // off, by the user
    e.saveButton.Click();
    ASSERT_TRUE(ui.boxes.empty());
    EXPECT_EQ(Stored("Chosen", "CatchUpAfterGap"), "False");

    // Shown again: the choice stays; the other keeps its default.
    EXPECT_FALSE(e.catchUpBox.Checked());
    // Switching the kind away and back leaves a choice the user made untouched.
    e.kindList.SetListIndex(1);
    e.kindList.SetListIndex(0);
    EXPECT_FALSE(e.catchUpBox.Checked());
    // Selecting "Plain" shows its kind's default, ticked. Saving it unchanged writes nothing for
    // the box, since the shown state came from the default and no choice was made.
    const int plain = TaskEditorForm::FindTaskIndex("Plain", e.taskList);
    e.taskList.UserSelect(plain);
    EXPECT_TRUE(e.catchUpBox.Checked());
    e.saveButton.Click();
    EXPECT_EQ(Stored("Plain", "CatchUpAfterGap"), "<none>");
}

// A reboot task with further settings and a time window, checked value by value in the store and
// then in the fields.
TEST_F(Saving, TheFurtherSettingsAndTheKindAreStored) {
    TaskEditorForm& e = Open();
    e.kindList.SetListIndex(1);
    // The path field is greyed for a reboot task. Its text is still stored, trimmed, but never
    // looked up.
    e.pathField.SetText("  nirgends ");
    e.intervalField.SetText("1d");
    e.moreSettingsBox.Toggle();
    // The weekend option stores Saturday (and by its name Sunday) as "True" and the workdays as
    // "False".
    e.weekendOption.SetValue(true);
    e.timeWindowBox.Toggle();
    e.windowStartField.SetText("22:00:00");
    e.windowEndField.SetText("23:30:00");
    e.saveButton.Click();
    EXPECT_TRUE(ui.boxes.empty());
    // No name was typed; the one the kind proposed is stored.
    EXPECT_EQ(StoredList(), "RebootTask");
    EXPECT_EQ(Stored("RebootTask", "Taskoption"), "1");
    EXPECT_EQ(Stored("RebootTask", "Path"), "nirgends") << "trimmed, never tested";
    EXPECT_EQ(Stored("RebootTask", "Interval"), "1D");
    EXPECT_EQ(Stored("RebootTask", "EnhancedOptions"), "True");
    EXPECT_EQ(Stored("RebootTask", "Saturday"), "True");
    EXPECT_EQ(Stored("RebootTask", "Monday"), "False");
    EXPECT_EQ(Stored("RebootTask", "TimeLimitation"), "True");
    EXPECT_EQ(Stored("RebootTask", "StartTimeTrigger"), "False");
    const TaskRecord* stored = store.Get().Find("RebootTask");
    ASSERT_NE(stored, nullptr);
    // The window times are stored as numbers; `FormatTime` turns them back into the "HH:MM:SS"
    // text typed.
    EXPECT_EQ(dates::FormatTime(stored->WindowStart()), "22:00:00");
    EXPECT_EQ(dates::FormatTime(stored->WindowEnd()), "23:30:00");
    // Shown again as stored: the kind greys the program's fields, the name stays.
    EXPECT_EQ(e.kindList.ListIndex(), 1);
    EXPECT_EQ(e.nameField.Text(), "RebootTask");
    EXPECT_EQ(e.timeWindowBox.Value(), CheckBox::kChecked);
    // The fixed start time is unused with this choice and shows its stored zero.
    EXPECT_EQ(e.fixedStartField.Text(), "00:00:00");
}

// Every stored field shows in its control and comes back from it: a task
// stored with one field away from its default reads back from the fields as
// stored, and saving it unchanged writes every value as it was.
TEST_F(Saving, EveryStoredFieldRoundTripsThroughTheFields) {
    // Registered so a path that names this file passes the path check when a task is set to it.
    files.Put("C:\\Tools\\Path x.exe", "MZ");
    std::vector<TaskSettings> tasks;
    // One task per stored field, named after that field's value name and differing from a default
    // task in that field only.
    for (const StoredField& field : kTaskFields) {
        TaskSettings task;
        task.path = kProgram;
        task.interval = "10M";
        zamber::testing::SetAwayFromDefault(field, task);
        // Without a day a task with further settings would be refused (`kNoDay`), and the save
        // below expects no box.
        if (task.moreSettings) task.saturday = true;  // the further settings need a day
        StoreTask(field.valueName, task);
        tasks.push_back(task);
    }
    TaskEditorForm& e = Open();
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        const char* name = kTaskFields[i].valueName;
        Select(name);
        // `CurrentInput` reads the fields into a `TaskInput` without saving, so this compares what
        // is shown with what was stored.
        const TaskChecks::TaskInput shown = e.CurrentInput();
        EXPECT_EQ(shown.name, name);
        EXPECT_TRUE(shown.kindSelected) << name;
        zamber::testing::ExpectSameSettings(tasks[i], shown.settings, name);

        // A snapshot of every value of the task before the save; the loop below expects each to
        // come back unchanged.
        std::vector<std::string> before;
        for (const StoredField& field : kTaskFields) before.push_back(Stored(name, field.valueName));
        e.saveButton.Click();
        EXPECT_TRUE(ui.boxes.empty()) << name << ": " << (ui.boxes.empty() ? "" : ui.boxes[0].text);
        // Cleared so the next task's check sees only its own save.
        ui.boxes.clear();
        for (std::size_t v = 0; v < std::size(kTaskFields); ++v) {
            EXPECT_EQ(Stored(name, kTaskFields[v].valueName), before[v]) << name << ": " << kTaskFields[v].valueName;
        }
    }
}

// A refused save changes nothing: not the store, not the list, not the mode, not the fields.
TEST_F(Saving, ARefusedSaveChangesNothing) {
    StoreTask("Alt", NormalTask(kProgram));
    TaskEditorForm& e = Open();
    Select("Alt");
    // "Settings" is the key holding the task list itself, so a task under that name would write
    // its values into that key. The check refuses it before anything is written.
    e.nameField.SetText("Settings");
    e.intervalField.SetText("1H");
    e.saveButton.Click();
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, TaskName::kReserved);
    EXPECT_EQ(ui.boxes[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(ui.boxes[0].buttons, MsgButtons::Ok);
    EXPECT_EQ(ui.boxes[0].title, kTitle);
    EXPECT_EQ(StoredList(), "Alt");
    EXPECT_EQ(Stored("Alt", "Interval"), "10M");
    EXPECT_EQ(Listed(), std::vector<std::string>{"Alt"});
    EXPECT_TRUE(e.UpdatingMode());
    // The typed text stays in the fields, so the user can correct it.
    EXPECT_EQ(e.nameField.Text(), "Settings");
    EXPECT_EQ(e.intervalField.Text(), "1H");
    // Neither a key nor a `Path` value under `Settings` appeared, so the refused task left no
    // trace there.
    EXPECT_FALSE(registry.KeyExists(platform::RootKey::LocalMachine, "Software\\Tavrel\\Orvik\\Settings\\Path"));
    EXPECT_EQ(registry.QueryString(platform::RootKey::LocalMachine, "Software\\Tavrel\\Orvik\\Settings", "Path"),
              std::nullopt);
}

// A program that users who are not administrators may change would run as
// SYSTEM: the editor says so and asks; "Nein" saves nothing, "Ja" saves.
TEST_F(Saving, AProgramUsersMayChangeIsSavedOnlyAfterAsking) {
    using platform::AccessEntry;
    using platform::Principal;
    // An entry list used for the drive and for the program file; the folder gets a different
    // single entry below.
    const std::vector<AccessEntry> adminOnly = {{Principal::System, true, 0x1F01FF, false},
                                                {Principal::Administrators, true, 0x1F01FF, false},
                                                {Principal::Users, true, 0x1200A9, false}};
    pathSecurity.PutFolder("C:\\", adminOnly);
    // By the message the editor shows, this entry lets "Authentifizierte Benutzer" create files in
    // the program's folder, which is what triggers the question.
    pathSecurity.PutFolder("C:\\Tools", {{Principal::AuthenticatedUsers, true, 0x1301BF, false}});
    pathSecurity.PutFile(kProgram, adminOnly);
    TaskEditorForm& e = Open();
    Enter("Sicherung");
    // Queues the answer the next yes/no box receives.
    ui.Answer(platform::MsgAnswer::No);
    e.saveButton.Click();
    ASSERT_EQ(ui.boxes.size(), 1u);
    // The expected text is the warning the checks give for the stored form of the same task, plus
    // the question. The `*` relies on a warning being given for this folder.
    const std::string expected =
        *TC::WritableProgramWarning(TC::InputOfStoredTask("Sicherung", NormalTask(kProgram)), pathSecurity) +
        "\r\rMöchten Sie den Task trotzdem speichern?";
    EXPECT_EQ(ui.boxes[0].text, expected);
    EXPECT_NE(ui.boxes[0].text.find("\r\tC:\\Tools\r\"Authentifizierte Benutzer\" darf in diesem Ordner Dateien anlegen."),
              std::string::npos)
        << ui.boxes[0].text;
    EXPECT_EQ(ui.boxes[0].buttons, MsgButtons::YesNo);
    // A question box carries no icon, unlike the refusals, which show the exclamation mark.
    EXPECT_EQ(ui.boxes[0].icon, MsgIcon::None);
    EXPECT_EQ(ui.boxes[0].title, kTitle);
    EXPECT_EQ(StoredList(), "<none>") << "declined: nothing stored";
    EXPECT_TRUE(Listed().empty());

    ui.Answer(platform::MsgAnswer::Yes);
    e.saveButton.Click();
    // Two boxes in all, one per save: the second save asks again and the queued "Ja" lets it
    // store.
    EXPECT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(StoredList(), "Sicherung") << "confirmed: stored";
    EXPECT_EQ(Stored("Sicherung", "Path"), kProgram);

    // A program only administrators may change is saved without a word.
    pathSecurity.PutFolder("C:\\Tools", adminOnly);
    e.newButton.Click();
    Enter("Zweiter");
    e.saveButton.Click();
    // Still two boxes: with the folder changeable only by administrators, no question is shown.
    EXPECT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(StoredList(), "Sicherung,Zweiter");
}

// "Nur Startzeit" ticked, then "Weitere Einstellungen" unticked: the box
// stays ticked (greyed) and the service goes by the interval, so the interval
// is needed; stored, the task shows again with the interval switched on.
TEST_F(Saving, StartTimeOnlyUnderSwitchedOffFurtherSettingsNeedsAnInterval) {
    TaskEditorForm& e = Open();
    // An empty interval, since "Nur Startzeit" will stand in for it.
    Enter("Nachts", kProgram, "");
    e.moreSettingsBox.Toggle();
    e.dailyOption.SetValue(true);
    e.startTimeOnlyBox.Toggle();
    Type(e.fixedStartField, "08:00:00");
    // While "Nur Startzeit" governs, the interval is greyed.
    EXPECT_TRUE(IsOff(e.intervalField));
    // Unticking the further settings hands control back to the interval, which is switched on
    // again and is now required.
    e.moreSettingsBox.Toggle();
    EXPECT_EQ(e.startTimeOnlyBox.Value(), CheckBox::kChecked) << "kept, greyed";
    EXPECT_TRUE(IsOn(e.intervalField));
    e.saveButton.Click();
    // Refused as a missing field, because the start time no longer counts.
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{TaskChecks::kMissingFieldsNormal});
    EXPECT_EQ(StoredList(), "<none>");

    ui.boxes.clear();
    Type(e.intervalField, "5m");
    e.saveButton.Click();
    EXPECT_TRUE(ui.boxes.empty());
    // Both boxes are stored as shown: further settings off and the start-time box still ticked;
    // the service goes by the interval.
    EXPECT_EQ(Stored("Nachts", "EnhancedOptions"), "False");
    EXPECT_EQ(Stored("Nachts", "StartTimeTrigger"), "True");
    EXPECT_EQ(Stored("Nachts", "Interval"), "5M");

    // Shown again (after the fields were cleared) with the interval on and the start time off.
    e.newButton.Click();
    // Selected after "New task" cleared the fields, so what follows comes from the store, not from
    // leftover text.
    Select("Nachts");
    EXPECT_EQ(e.moreSettingsBox.Value(), CheckBox::kUnchecked);
    EXPECT_EQ(e.startTimeOnlyBox.Value(), CheckBox::kChecked);
    EXPECT_TRUE(IsOn(e.intervalField));
    // The start-time field stays greyed because the further settings are off.
    EXPECT_TRUE(IsOff(e.fixedStartField));
    EXPECT_EQ(e.intervalField.Text(), "5M");
}

// A value left in a field that is greyed for the current choice does not
// block saving, and an invalid one is not stored; a valid one is kept, so
// that it is there again when the field is switched on.
TEST_F(Saving, GreyedFieldsDoNotBlockAndKeepNoInvalidValue) {
    struct Row {
        const char* delay;
        const char* stored;
    };
    // Each row opens a fresh editor and saves a reboot task under the proposed name "RebootTask".
    // The unreadable "5" is stored empty (not absent); the readable "5m" is kept as "5M".
    for (const Row& r : {Row{"5", ""}, Row{"5m", "5M"}}) {
        Open();
        editor->intervalField.SetText("1D");
        Type(editor->delayField, r.delay);
        // The reboot kind greys the delay field. From then on its text is neither judged nor, when
        // unreadable, kept.
        editor->kindList.SetListIndex(1);
        EXPECT_TRUE(IsOff(editor->delayField));
        editor->saveButton.Click();
        EXPECT_TRUE(ui.boxes.empty()) << r.delay;
        EXPECT_EQ(Stored("RebootTask", "StartupDelay"), r.stored) << r.delay;
        // After the save the field shows the stored value, so an unreadable delay is no longer
        // seen.
        EXPECT_EQ(editor->delayField.Text(), r.stored) << "shown as stored";
    }

    // An interval half typed, then "Nur Startzeit": the interval is greyed and dropped.
    Open();
    Enter("Frueh", kProgram, "");
    // A half-typed "7" that would be refused as an interval; the start time below greys the field.
    Type(editor->intervalField, "7");
    editor->moreSettingsBox.Toggle();
    editor->workdaysOption.SetValue(true);
    editor->startTimeOnlyBox.Toggle();
    Type(editor->fixedStartField, "06:30:00");
    editor->saveButton.Click();
    EXPECT_TRUE(ui.boxes.empty());
    // The greyed, unreadable interval is stored empty.
    EXPECT_EQ(Stored("Frueh", "Interval"), "");
    EXPECT_EQ(Stored("Frueh", "StartTimeTrigger"), "True");
    const TaskRecord* stored = store.Get().Find("Frueh");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(dates::FormatTime(stored->FixedStartTime()), "06:30:00");
}

TEST_F(Saving, UpdatingAndRenaming) {
    // Two tasks, so the tests below can see list order kept and a rename landing on another task.
    StoreTask("A", NormalTask(kProgram, "1M"));
    StoreTask("C", NormalTask("C:\\Tools\\other.exe", "2M"));
    TaskEditorForm& e = Open();

    // Update in place: the task keeps its place in the list.
    Select("A");
    e.intervalField.SetText("5M");
    e.saveButton.Click();
    // An update keeps the task's place in `Programs`.
    EXPECT_EQ(StoredList(), "A,C");
    EXPECT_EQ(Stored("A", "Interval"), "5M");
    EXPECT_EQ(Listed(), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(e.taskList.Text(), "A");

    // Rename A to B: A goes, B is stored in its place and selected.
    e.nameField.SetText("B");
    // Renaming removes the key under the old name and stores the task in the old one's place in
    // the list.
    e.saveButton.Click();
    EXPECT_EQ(StoredList(), "B,C");
    // No "Path" under "A" means A's key is gone, not merely emptied.
    EXPECT_EQ(Stored("A", "Path"), "<none>");
    EXPECT_EQ(Stored("B", "Interval"), "5M");
    EXPECT_EQ(Listed(), (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(e.taskList.Text(), "B");
    EXPECT_EQ(e.nameField.Text(), "B");

    // A change of letter case only: one task under the new spelling.
    e.nameField.SetText("b");
    // A case-only rename leaves one task under the new spelling, with its values.
    e.saveButton.Click();
    EXPECT_EQ(StoredList(), "b,C");
    EXPECT_EQ(Stored("b", "Path"), kProgram);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"b", "C"}));
    EXPECT_EQ(Stored("b", "Interval"), "5M");

    // Renamed onto another stored task: the edited one goes, C takes its values.
    e.nameField.SetText("C");
    // Renaming onto C overwrites C's values with the edited task and removes the old key, leaving
    // one task and no question.
    e.saveButton.Click();
    EXPECT_EQ(StoredList(), "C");
    EXPECT_EQ(Listed(), std::vector<std::string>{"C"});
    EXPECT_EQ(Stored("C", "Interval"), "5M");
    EXPECT_EQ(Stored("C", "Path"), kProgram);
    // Only C is left in the store.
    EXPECT_EQ(store.Get().Count(), 1u);
    EXPECT_TRUE(ui.boxes.empty());
}

// An update under the same name changes the key in place, writing only what
// changed; a save switches the scheduler on when it was off.
TEST_F(Saving, AnUpdateKeepsTheKeyAndASaveSwitchesTheSchedulerOn) {
    StoreTask("A", NormalTask(kProgram, "1M"));
    // The scheduler is off before the save.
    registry.SetString(platform::RootKey::LocalMachine, "Software\\Tavrel\\Orvik\\Settings", "SchedulerEnable", "False");
    TaskEditorForm& e = Open();
    Select("A");
    e.intervalField.SetText("5M");
    bool deleted = false;
    std::vector<std::string> written;
    // Called on each registry write with the key written. It records the keys and whether A's key
    // was ever missing at a write, which would show a delete and recreate.
    const int id = registry.Listen([&](platform::RootKey, std::string_view key) {
        deleted = deleted || !registry.KeyExists(platform::RootKey::LocalMachine, "Software\\Tavrel\\Orvik\\A");
        written.emplace_back(key);
    });
    e.saveButton.Click();
    registry.StopListening(id);
    // A's key stayed throughout, so the update was made in place.
    EXPECT_FALSE(deleted);
    EXPECT_EQ(Stored("A", "Interval"), "5M");
    EXPECT_EQ(Stored("A", "Enabled"), "True");
    // "Enabled" off, the interval, "Enabled" on, the switch.
    EXPECT_EQ(written.size(), 4u);
    // A save turns the scheduler on when it was off.
    EXPECT_EQ(registry.QueryString(platform::RootKey::LocalMachine, "Software\\Tavrel\\Orvik\\Settings", "SchedulerEnable"),
              "True");
    // The same save again writes nothing.
    const long writes = registry.writes;
    // Selecting again reloads the stored values, so the fields equal the store and saving finds
    // nothing to write.
    Select("A");
    e.saveButton.Click();
    EXPECT_EQ(registry.writes, writes);
}

// Another program adds a task while the editor is open, and changes the
// task the editor shows: a save keeps the added task, and asks before it
// overwrites the changed one ("Nein" shows the stored values, writes nothing).
TEST_F(Saving, OtherWritersAreNotLost) {
    StoreTask("A", NormalTask(kProgram, "1M"));
    TaskEditorForm& e = Open();
    Select("A");
    e.intervalField.SetText("5M");
    // Written behind the open editor, as another program would.
    StoreTask("C", NormalTask(kProgram, "2M"));  // zamberctl add C
    e.saveButton.Click();
    EXPECT_TRUE(ui.boxes.empty());
    // The save merged the list as stored, so C, added after the editor opened, stays.
    EXPECT_EQ(StoredList(), "A,C");
    EXPECT_EQ(Stored("A", "Interval"), "5M");
    EXPECT_EQ(Listed(), (std::vector<std::string>{"A", "C"}));

    Select("A");
    e.intervalField.SetText("7M");
    // A's stored values are changed behind the editor while it shows its own edit.
    TaskSettings changed = NormalTask("C:\\Tools\\other.exe", "5M");  // zamberctl set A --path ...
    StoreTask("A", changed);
    // The next box, the overwrite question, is answered "Nein".
    ui.answers.push_back(platform::MsgAnswer::No);
    e.saveButton.Click();
    ASSERT_EQ(ui.boxes.size(), 1u);
    // The one box is the question about a task changed elsewhere.
    EXPECT_EQ(ui.LastBox().text, TaskEditorForm::kChangedQuestion);
    EXPECT_EQ(Stored("A", "Path"), "C:\\Tools\\other.exe");
    EXPECT_EQ(Stored("A", "Interval"), "5M");
    // After "Nein" the editor reloads and shows the stored values; nothing is written.
    EXPECT_EQ(e.pathField.Text(), "C:\\Tools\\other.exe") << "the fields show the stored task";
    EXPECT_EQ(e.intervalField.Text(), "5M");

    e.intervalField.SetText("7M");
    // A further change behind the editor brings the question up again.
    StoreTask("A", NormalTask(kProgram, "9M"));
    ui.answers.push_back(platform::MsgAnswer::Yes);
    e.saveButton.Click();
    EXPECT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(Stored("A", "Interval"), "7M");
    // "Ja" writes what the editor showed, so the path reloaded before stays, over the later "9M"
    // and `run.exe`.
    EXPECT_EQ(Stored("A", "Path"), "C:\\Tools\\other.exe") << "what the editor showed and saved";
    EXPECT_EQ(StoredList(), "A,C");
}

TEST_F(Saving, AddingUnderAStoredNameReplacesItsValues) {
    StoreTask("Backup", NormalTask(kProgram, "1M"));
    TaskEditorForm& e = Open();
    // Adding under a stored name that differs only in case, while the editor is in add mode.
    Enter("backup", "C:\\Tools\\other.exe", "3H");
    EXPECT_FALSE(e.UpdatingMode());
    e.saveButton.Click();
    EXPECT_TRUE(ui.boxes.empty()) << "no question";
    // The stored spelling "Backup" is kept and its values are replaced, without a question.
    EXPECT_EQ(StoredList(), "Backup") << "the stored spelling stays";
    EXPECT_EQ(Stored("Backup", "Interval"), "3H");
    EXPECT_EQ(Stored("Backup", "Path"), "C:\\Tools\\other.exe");
    EXPECT_EQ(Listed(), std::vector<std::string>{"Backup"});
    EXPECT_EQ(e.taskList.Text(), "Backup");
    // After the save the editor updates that task, as it does after any add.
    EXPECT_TRUE(e.UpdatingMode());
}

// After "No" to the removal question the editor adds: saving stores under the
// name in the field and removes nothing.
TEST_F(Saving, AfterDecliningTheRemovalASaveRemovesNothing) {
    StoreTask("Alt", NormalTask(kProgram));
    TaskEditorForm& e = Open();
    Select("Alt");
    // The removal question is answered "Nein", so "Alt" stays and the editor is left adding.
    ui.Answer(platform::MsgAnswer::No);
    e.removeButton.Click();
    e.nameField.SetText("Neu");
    e.saveButton.Click();
    // The save adds "Neu" beside "Alt" and removes nothing.
    EXPECT_EQ(StoredList(), "Alt,Neu");
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Alt", "Neu"}));
}

}  // namespace
}  // namespace zamber::manager

// The run options in the editor: what a new task and a task stored without
// them show, how each is stored and shown again, the checks that refuse a
// time limit or success codes that cannot be read, and that they apply only
// to tasks that start a program.
#include <gtest/gtest.h>

#include "EditorFixture.h"
#include "manager/model/TaskChecks.h"

namespace zamber::manager {
namespace {

using platform::MsgIcon;
using testing::EditorTest;

constexpr const char* kProgram = "C:\\Tools\\run.exe";
constexpr const char* kTaskKey = "Software\\Tavrel\\Orvik\\";
// overlapList's entries.
constexpr int kParallel = 0;
constexpr int kSkip = 1;
constexpr int kRestart = 2;

// The three options as the editor shows them: the drop-down's entry, the time limit, the success codes.
struct Shown {
    int overlap;
    std::string timeLimit;
    std::string successCodes;
    bool operator==(const Shown&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Shown& s) {
    return out << "{" << s.overlap << ", \"" << s.timeLimit << "\", \"" << s.successCodes << "\"}";
}

class EditorRunOptions : public EditorTest {
protected:
    EditorRunOptions() {
        files.AddFolder("C:\\Tools");
        files.Put(kProgram, "MZ");
    }
    void Enter(const std::string& name) {
        editor->nameField.SetText(name);
        editor->pathField.SetText(kProgram);
        editor->intervalField.SetText("10M");
    }
    void Select(const std::string& name) {
        const int index = TaskEditorForm::FindTaskIndex(name, editor->taskList);
        ASSERT_GE(index, 0) << name;
        editor->taskList.UserSelect(index);
    }
    std::string Stored(const std::string& task, const char* value) {
        return registry.QueryString(platform::RootKey::LocalMachine, kTaskKey + task, value).value_or("<none>");
    }
    Shown Showing() const {
        return {editor->overlapList.ListIndex(), editor->timeLimitField.Text(), editor->successCodesField.Text()};
    }
    void Show(int overlap, const std::string& timeLimit, const std::string& successCodes) {
        editor->overlapList.SetListIndex(overlap);
        editor->timeLimitField.SetText(timeLimit);
        editor->successCodesField.SetText(successCodes);
    }
};

TEST_F(EditorRunOptions, ANewTaskDoesNotStartBesideItsLastRun) {
    TaskEditorForm& e = Open();
    EXPECT_EQ(e.overlapList.Items(),
              (std::vector<std::string>{"Trotzdem starten", "Nicht starten", "Beenden und neu starten"}));
    EXPECT_EQ(Showing(), (Shown{kSkip, "", "0"})) << "on opening";

    Enter("Neu");
    e.saveButton.Click();
    ASSERT_TRUE(ui.boxes.empty()) << ui.boxes.at(0).text;
    EXPECT_EQ(Stored("Neu", "Overlap"), "Skip");
    EXPECT_EQ(Stored("Neu", "MaxRunTime"), "<none>") << "no limit is no value";
    EXPECT_EQ(Stored("Neu", "SuccessCodes"), "0");

    // A new task after one with other options shows the defaults again.
    Show(kRestart, "2H", "0-7");
    e.saveButton.Click();
    ASSERT_TRUE(ui.boxes.empty()) << ui.boxes.at(0).text;
    e.newButton.Click();
    EXPECT_EQ(Showing(), (Shown{kSkip, "", "0"})) << "after \"Neuen Task erstellen\"";
}

// A task stored before the options existed starts in parallel, without a
// limit, with success code 0: the editor shows that, and a save that leaves
// an option as shown keeps it unstored.
TEST_F(EditorRunOptions, ATaskStoredWithoutThemShowsWhatItDoesAndKeepsThemUnstored) {
    StoreTask("Alt", NormalTask(kProgram));
    ASSERT_EQ(Stored("Alt", "Path"), kProgram);
    for (const char* value : {"Overlap", "MaxRunTime", "SuccessCodes"}) ASSERT_EQ(Stored("Alt", value), "<none>") << value;
    TaskEditorForm& e = Open();
    Select("Alt");
    EXPECT_EQ(Showing(), (Shown{kParallel, "", "0"}));

    e.parametersField.SetText("/q");
    e.saveButton.Click();
    ASSERT_TRUE(ui.boxes.empty()) << ui.boxes.at(0).text;
    EXPECT_EQ(Stored("Alt", "Parameters"), "/q");
    for (const char* value : {"Overlap", "MaxRunTime", "SuccessCodes"}) EXPECT_EQ(Stored("Alt", value), "<none>") << value;

    e.overlapList.SetListIndex(kRestart);
    e.saveButton.Click();
    ASSERT_TRUE(ui.boxes.empty()) << ui.boxes.at(0).text;
    EXPECT_EQ(Stored("Alt", "Overlap"), "Restart");
    EXPECT_EQ(Stored("Alt", "SuccessCodes"), "<none>") << "still shown as it was";
}

// Each option as typed, as stored (in its one form), and as shown when the
// task is selected again.
TEST_F(EditorRunOptions, EachOptionIsStoredInItsFormAndShownAgain) {
    struct Row {
        Shown typed;
        const char* overlap;
        const char* timeLimit;
        const char* successCodes;
        Shown shownAgain;
    };
    const Row rows[] = {
        {{kRestart, " 30m ", "0-7"}, "Restart", "30M", "0-7", {kRestart, "30M", "0-7"}},
        {{kParallel, "2h", " 0 , 3010 "}, "Parallel", "2H", "0,3010", {kParallel, "2H", "0,3010"}},
        {{kSkip, "030s", "-1073741510"}, "Skip", "30S", "-1073741510", {kSkip, "30S", "-1073741510"}},
        {{kSkip, "0", "0"}, "Skip", "0", "0", {kSkip, "0", "0"}},
        {{kSkip, "9999d", "0,1-3"}, "Skip", "9999D", "0,1-3", {kSkip, "9999D", "0,1-3"}},
        // An emptied success code list is success code 0.
        {{kRestart, "", ""}, "Restart", "<none>", "<none>", {kRestart, "", "0"}},
    };
    TaskEditorForm& e = Open();
    int n = 0;
    for (const Row& r : rows) {
        const std::string name = "Task" + std::to_string(++n);
        e.newButton.Click();
        Enter(name);
        Show(r.typed.overlap, r.typed.timeLimit, r.typed.successCodes);
        e.saveButton.Click();
        ASSERT_TRUE(ui.boxes.empty()) << name << ": " << ui.boxes.at(0).text;
        EXPECT_EQ(Stored(name, "Overlap"), r.overlap) << name;
        EXPECT_EQ(Stored(name, "MaxRunTime"), r.timeLimit) << name;
        EXPECT_EQ(Stored(name, "SuccessCodes"), r.successCodes) << name;

        e.newButton.Click();
        Select(name);
        EXPECT_EQ(Showing(), r.shownAgain) << name;
    }
}

// A time limit or a success code list that cannot be read is refused with
// its message, and nothing is stored; the time limit is judged first.
TEST_F(EditorRunOptions, UnreadableOptionsAreRefusedOnSave) {
    const std::string time = TaskChecks::kInvalidTimeLimit;
    const std::string codes = TaskChecks::kInvalidSuccessCodes;
    struct Row {
        const char* timeLimit;
        const char* successCodes;
        const std::string& message;
    };
    const Row rows[] = {
        {"30", "0", time},          // no unit
        {"M", "0", time},           // no count
        {"30X", "0", time},         // no such unit
        {"0M", "0", time},          // a limit of nothing
        {"100000M", "0", time},     // a count above 99999
        {"10000D", "0", time},      // above 9999 days
        {"1,5H", "0", time},
        {"30M", "7-0", codes},      // a range going down
        {"30M", "a", codes},
        {"30M", "0,", codes},
        {"30M", "0-", codes},
        {"30M", "4294967296", codes},  // beyond 32 bits
        {"30M", "-1-5", codes},        // a negative start with a positive end
        {"30", "a", time},             // both: the time limit first
    };
    TaskEditorForm& e = Open();
    for (const Row& r : rows) {
        const std::string what = std::string("<") + r.timeLimit + "> <" + r.successCodes + ">";
        ui.boxes.clear();
        Enter("Neu");
        Show(kRestart, r.timeLimit, r.successCodes);
        e.saveButton.Click();
        ASSERT_EQ(ui.boxes.size(), 1u) << what;
        EXPECT_EQ(ui.boxes[0].text, r.message) << what;
        EXPECT_EQ(ui.boxes[0].icon, MsgIcon::Exclamation) << what;
        EXPECT_EQ(e.taskList.ListCount(), 0) << what;
        EXPECT_FALSE(store.Get().Find("Neu")) << what;
        EXPECT_EQ(Stored("Neu", "Overlap"), "<none>") << what;
        EXPECT_EQ(Showing(), (Shown{kRestart, r.timeLimit, r.successCodes})) << what << ": the fields stay";
    }
}

// Reboot and shutdown tasks start no program: the options are switched off
// with the program's fields, and what their fields hold refuses no save; an
// unreadable text there is not stored (it would make the task unreadable).
TEST_F(EditorRunOptions, TheyApplyToTasksThatStartAProgram) {
    TaskEditorForm& e = Open();
    auto expectSwitched = [&](bool on, const char* what) {
        EXPECT_EQ(e.runFrame.Enabled(), on) << what;
        EXPECT_EQ(e.overlapList.Enabled(), on) << what;
        for (const Label* label : {&e.overlapLabel, &e.timeLimitLabel, &e.timeLimitHint, &e.successCodesLabel}) {
            EXPECT_EQ(label->Enabled(), on) << what << ": " << label->Name();
        }
        for (const TextBox* field : {&e.timeLimitField, &e.successCodesField}) {
            EXPECT_EQ(on ? IsOn(*field) : IsOff(*field), true) << what << ": " << field->Name();
        }
    };
    expectSwitched(true, "a new normal task");
    for (int kind : {1, 2}) {
        e.kindList.SetListIndex(kind);
        expectSwitched(false, "reboot or shutdown");
        e.kindList.SetListIndex(0);
        expectSwitched(true, "normal again");
    }

    e.kindList.SetListIndex(1);  // proposes its name
    e.intervalField.SetText("1D");
    Show(kRestart, "30", "0-7");
    e.saveButton.Click();
    ASSERT_TRUE(ui.boxes.empty()) << ui.boxes.at(0).text;
    const std::string name = e.nameField.Text();
    EXPECT_EQ(Stored(name, "Taskoption"), "1");
    EXPECT_EQ(Stored(name, "MaxRunTime"), "<none>") << "unreadable, not stored";
    EXPECT_EQ(Stored(name, "SuccessCodes"), "0-7");
    EXPECT_EQ(Stored(name, "Overlap"), "Restart");
    store.Get().ReloadTask(name);
    EXPECT_TRUE(store.Get().Find(name)) << "the stored task reads back";

    e.newButton.Click();
    expectSwitched(true, "a new task after it");
    Select(name);
    expectSwitched(false, "the stored reboot task");
}

}  // namespace
}  // namespace zamber::manager

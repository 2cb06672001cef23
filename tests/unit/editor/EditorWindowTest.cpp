// The task editor's window: its controls, opening and closing, the task
// list, selecting, creating and removing tasks, filling and clearing the
// fields, and choosing the program file.
#include <gtest/gtest.h>

#include "EditorFixture.h"
#include "manager/model/FormPos.h"
#include "store/OptionsFile.h"
#include "unit/store/TaskSettingsTesting.h"

namespace zamber::manager {
namespace {

using fakes::ProgramEnded;
using platform::MsgAnswer;
using platform::MsgButtons;
using platform::MsgIcon;
using testing::EditorTest;
using zamber::testing::SetDays;

// Path under HKEY_LOCAL_MACHINE of the settings key that holds the global switch
// ("SchedulerEnable") and the comma-separated task list ("Programs"). The helpers below read it
// straight from the fake registry, so tests check what was stored rather than what the window
// shows.
constexpr const char* kSettingsKey = "Software\\Tavrel\\Orvik\\Settings";

// Adds readers of the stored settings to the editor fixture, and a selection helper that goes
// through the task list the way a user's click does.
class EditorWindow : public EditorTest {
protected:
    // The list box's entries in display order. The list is sorted, so this order can differ from
    // the stored "Programs" order.
    std::vector<std::string> ListEntries() const { return editor->taskList.Items(); }
    std::string StoredSwitch() {
        return registry.QueryString(platform::RootKey::LocalMachine, kSettingsKey, "SchedulerEnable").value_or("<none>");
    }
    std::string StoredList() {
        return registry.QueryString(platform::RootKey::LocalMachine, kSettingsKey, "Programs").value_or("<none>");
    }
    // Selects a task by its name through the list's own lookup, so the name need not match the
    // entry's case.
    void Select(const std::string& name) {
        const int index = TaskEditorForm::FindTaskIndex(name, editor->taskList);
        // ASSERT inside a void helper returns only from Select. The calling test goes on, but the
        // failure is recorded with the name that was not found.
        ASSERT_GE(index, 0) << name;
        // UserSelect rather than setting the index, so the selection handler runs and fills the
        // fields. Selecting the entry that is already selected shows the task again, and
        // SelectingShowsTheTaskAndSwitchesToUpdating relies on that.
        editor->taskList.UserSelect(index);
    }
};

TEST_F(EditorWindow, ControlsWithTheirCaptionsAndPlaces) {
    TaskEditorForm& e = Open();
    EXPECT_EQ(e.Caption(), kTitle);
    EXPECT_EQ(e.Name(), "TaskEditorForm");
    // The same section name is the last part of the registry key under which
    // ClosingKeepsThePosition finds the saved bounds.
    EXPECT_STREQ(TaskEditorForm::kPositionSection, "frmTestSched");
    EXPECT_EQ(e.Style(), FormStyle::MdiChild);
    EXPECT_EQ(e.ClientWidth(), 9840);
    // Taller than the original editor by the choice of where the program runs.
    EXPECT_EQ(e.ClientHeight(), 8580);
    // CheckLayout returns a list of problems, and an empty list means every control passes.
    EXPECT_EQ(CheckLayout(e), std::vector<std::string>{});

    // One expected control. The index is -1 for a single control and 0 to 6 for members of the
    // dayBoxes array.
    struct Row {
        const char* name;
        int index;
        const char* caption;
        const char* container;  // nullptr: the window itself
    };
    const Row rows[] = {
        {"serviceFrame", -1, "Dienststatus", nullptr},
        {"serviceStateLabel", -1, "Dienst gestoppt", "serviceFrame"},
        {"serviceButton", -1, "Dienst starten", nullptr},
        {"globalSwitchBox", -1, "Orvik Aktiviert", nullptr},
        {"taskListLabel", -1, "Taskliste", nullptr},
        {"newButton", -1, "Neuen Task erstellen", nullptr},
        {"saveButton", -1, "<<       Task hinzufügen", nullptr},
        {"kindLabel", -1, "Taskoptionen:", nullptr},
        {"removeButton", -1, "Task entfernen          >>", nullptr},
        {"settingsFrame", -1, "Task Einstellungen", nullptr},
        {"nameLabel", -1, "Name:", "settingsFrame"},
        {"enabledBox", -1, "Aktiviert", "settingsFrame"},
        {"pathLabel", -1, "Pfad:", "settingsFrame"},
        {"browseButton", -1, " ...", "settingsFrame"},
        {"parametersLabel", -1, "Parameter: ", "settingsFrame"},
        {"intervalLabel", -1, "Intervalle:", "settingsFrame"},
        {"delayLabel", -1, "Start Verzögerung:", "settingsFrame"},
        {"catchUpBox", -1, "Verpasstes nachholen", "settingsFrame"},
        {"moreSettingsBox", -1, "Weitere Einstellungen", "settingsFrame"},
        {"runInLabel", -1, "Ausführen:", "settingsFrame"},
        {"userSessionOption", -1, "in der Sitzung des angemeldeten Benutzers", "settingsFrame"},
        {"serviceOption", -1, "im Hintergrund als Dienst", "settingsFrame"},
        {"moreSettingsFrame", -1, "Weitere Einstellungen", nullptr},
        {"dayBoxes", 0, "Montag", "moreSettingsFrame"},
        {"dayBoxes", 1, "Dienstag", "moreSettingsFrame"},
        {"dayBoxes", 2, "Mittwoch", "moreSettingsFrame"},
        {"dayBoxes", 3, "Donnerstag", "moreSettingsFrame"},
        {"dayBoxes", 4, "Freitag", "moreSettingsFrame"},
        {"dayBoxes", 5, "Samstag", "moreSettingsFrame"},
        {"dayBoxes", 6, "Sonntag", "moreSettingsFrame"},
        {"workdaysOption", -1, "Werktags", "moreSettingsFrame"},
        {"weekendOption", -1, "Wochenende", "moreSettingsFrame"},
        {"dailyOption", -1, "täglich", "moreSettingsFrame"},
        {"timeWindowBox", -1, "Startzeit/Endzeit", "moreSettingsFrame"},
        {"windowStartLabel", -1, "Startzeit:", "moreSettingsFrame"},
        {"windowEndLabel", -1, "Endzeit:", "moreSettingsFrame"},
        {"startTimeOnlyBox", -1, "Nur Startzeit", "moreSettingsFrame"},
        {"fixedStartLabel", -1, "Startzeit:", "moreSettingsFrame"},
    };
    // Each row's control must exist and carry exactly its caption, including padding such as "
    // ..." or the spaces before the arrows. It must also sit in the stated container.
    for (const Row& r : rows) {
        const Control* c = e.FindControl(r.name, r.index);
        ASSERT_NE(c, nullptr) << r.name;
        EXPECT_EQ(c->Caption(), r.caption) << c->FullName();
        // Containers are compared by name, with "-" on both sides for a control placed directly on
        // the window.
        EXPECT_EQ(c->Container() ? c->Container()->Name() : std::string("-"), r.container ? r.container : "-")
            << c->FullName();
    }
    // The text fields have no caption, so only their container is checked.
    for (const char* field : {"nameField", "pathField", "parametersField", "intervalField", "delayField"}) {
        EXPECT_EQ(e.FindControl(field)->Container(), &e.settingsFrame) << field;
    }
    for (const char* field : {"windowStartField", "windowEndField", "fixedStartField"}) EXPECT_EQ(e.FindControl(field)->Container(), &e.moreSettingsFrame);
    for (const char* light : {"runningLight", "stoppedLight", "restartProgress"}) EXPECT_EQ(e.FindControl(light)->Container(), &e.serviceFrame);
    // The list index shows the task kind: 0 normal, 1 reboot, 2 shutdown.
    // FillingShowsEachKindAndKeepsTheStoredName also shows an unknown stored kind as 0.
    EXPECT_EQ(e.kindList.Items(), (std::vector<std::string>{"Normaler Task", "Reboot Task", "Shutdown Task!"}));
    // Because the list sorts itself, TheListIsSortedWhateverTheStoredOrder gets sorted entries
    // whatever order the store gives.
    EXPECT_TRUE(e.taskList.Sorted());
    // The red light lies exactly over the green one, drawn after it.
    const Placement* green = FindPlacement(e.Layout(), "runningLight", -1);
    const Placement* red = FindPlacement(e.Layout(), "stoppedLight", -1);
    // std::tie compares all four numbers of both rectangles at once, so a single differing
    // coordinate fails the check.
    EXPECT_EQ(std::tie(green->left, green->top, green->width, green->height),
              std::tie(red->left, red->top, red->width, red->height));
    const auto& controls = e.Controls();
    // The position in Controls() is the drawing order, so the stopped light must come later than
    // the running light.
    EXPECT_LT(std::find(controls.begin(), controls.end(), &e.runningLight), std::find(controls.begin(), controls.end(), &e.stoppedLight));
}

// Opening writes nothing to the machine's settings: the hidden switch box
// shows the stored switch (the first save switches it on).
TEST_F(EditorWindow, OpeningWritesNothingAndPreparesANewTask) {
    // The store is damaged on purpose: the switch is off, the task "Alt" has only "Monday" and no
    // path, and the listed name "Fehlt" has no key. The editor must open without repairing any of
    // it.
    registry.SetString(platform::RootKey::LocalMachine, kSettingsKey, "SchedulerEnable", "False");
    registry.SetString(platform::RootKey::LocalMachine, "Software\\Tavrel\\Orvik\\Alt", "Monday", "1");
    registry.SetString(platform::RootKey::LocalMachine, kSettingsKey, "Programs", "Alt,Fehlt");
    // The value names of "Alt" are taken before opening, to prove that opening adds no values,
    // such as defaults, to an incomplete task.
    const auto before = registry.ValueNames(platform::RootKey::LocalMachine, "Software\\Tavrel\\Orvik\\Alt");
    TaskEditorForm& e = Open();
    // The stored switch keeps "False" and the box shows it unchecked. Only a later save switches
    // it on.
    EXPECT_EQ(StoredSwitch(), "False");
    EXPECT_EQ(e.globalSwitchBox.Value(), CheckBox::kUnchecked);
    EXPECT_EQ(registry.ValueNames(platform::RootKey::LocalMachine, "Software\\Tavrel\\Orvik\\Alt"), before);
    EXPECT_EQ(registry.QueryString(platform::RootKey::LocalMachine, "Software\\Tavrel\\Orvik\\Alt", "Monday"), "1");
    // A listed name without a key is not created by opening.
    EXPECT_FALSE(registry.KeyExists(platform::RootKey::LocalMachine, "Software\\Tavrel\\Orvik\\Fehlt"));
    registry.SetString(platform::RootKey::LocalMachine, kSettingsKey, "Programs", "");
    // The box that mirrors the stored switch exists but stays hidden.
    EXPECT_FALSE(e.globalSwitchBox.Visible());
    EXPECT_EQ(e.Left(), 0);
    EXPECT_EQ(e.Top(), 1);
    EXPECT_FALSE(e.restartProgress.Visible());
    EXPECT_EQ(e.saveButton.Caption(), TaskEditorForm::kAddCaption);
    // The editor is not in updating mode, so the save button adds a new task.
    EXPECT_FALSE(e.UpdatingMode());

    // Every check box and option button takes the form's back colour. Controls of other kinds are
    // not checked here.
    for (const Control* c : e.Controls()) {
        if (c->Kind() == ControlKind::CheckBox || c->Kind() == ControlKind::OptionButton) {
            EXPECT_EQ(c->BackColor(), e.BackColor()) << c->FullName();
        }
    }
    // The kind list starts at index 0, the normal task, and every field a normal task needs is on:
    // enabled and white.
    EXPECT_EQ(e.kindList.ListIndex(), 0);
    EXPECT_EQ(e.nameField.Text(), "");
    for (const TextBox* t : {&e.nameField, &e.pathField, &e.parametersField, &e.intervalField, &e.delayField}) {
        EXPECT_TRUE(IsOn(*t)) << t->Name();
    }
    // The further settings panel is off. Each control in it is disabled, each day box is unticked,
    // each time field is off and empty, and no option is picked.
    EXPECT_FALSE(e.moreSettingsFrame.Enabled());
    for (const Control* c : std::initializer_list<const Control*>{&e.timeWindowBox, &e.startTimeOnlyBox, &e.workdaysOption, &e.weekendOption,
                                                                  &e.dailyOption, &e.windowStartLabel, &e.windowEndLabel, &e.fixedStartLabel}) {
        EXPECT_FALSE(c->Enabled()) << c->Name();
    }
    for (const CheckBox& day : e.dayBoxes) {
        EXPECT_FALSE(day.Enabled());
        EXPECT_FALSE(day.Checked());
    }
    for (const TextBox* t : {&e.windowStartField, &e.windowEndField, &e.fixedStartField}) {
        EXPECT_TRUE(IsOff(*t)) << t->Name();
        EXPECT_EQ(t->Text(), "");
    }
    // SelectedOption looks only inside the given container and returns nullptr when no option
    // there is picked.
    EXPECT_EQ(e.SelectedOption(&e.moreSettingsFrame), nullptr);
    // A new task's program runs in the user's session.
    EXPECT_EQ(e.SelectedOption(&e.settingsFrame), &e.userSessionOption);
    // The choice of where the program runs is enabled for a new task.
    for (const Control* c : std::initializer_list<const Control*>{&e.runInLabel, &e.userSessionOption, &e.serviceOption}) {
        EXPECT_TRUE(c->Enabled()) << c->Name();
    }
    // Opening on this damaged store shows no message box.
    EXPECT_TRUE(ui.boxes.empty());
}

// One task store for the whole run: a second opening uses the first one,
// read again, so a task stored meanwhile by another program is listed.
TEST_F(EditorWindow, OneTaskStoreForTheWholeRun) {
    // The shared store is created by the first Open, not by the fixture.
    EXPECT_FALSE(store.Created());
    Open();
    EXPECT_TRUE(store.Created());
    // The address is kept to show that the second Open reuses this same object.
    TaskStore* first = &store.Get();
    // Unload closes the window, but the store outlives it.
    editor->Unload();
    // StoreTask writes through a separate TaskStore, the way another program would.
    StoreTask("Fremd", NormalTask());
    Open();
    EXPECT_EQ(&store.Get(), first);
    // Only "Fremd" is listed, which shows that the reused store read the registry again on
    // opening.
    EXPECT_EQ(ListEntries(), std::vector<std::string>{"Fremd"});
}

// A switch stored as no truth value, which the editor cannot overwrite (a
// user without the right to write the machine's settings): the task
// store raises while the editor opens, the error is shown, the program ends.
TEST_F(EditorWindow, ATaskStoreErrorEndsTheProgram) {
    // "Vielleicht" is no truth value. With the registry read-only, the store cannot write a
    // replacement and raises instead.
    registry.SetString(platform::RootKey::LocalMachine, kSettingsKey, "SchedulerEnable", "Vielleicht");
    registry.readOnly = true;
    // The form is built directly rather than through Open(), because Show throws and Open would
    // never return the form.
    editor = std::make_unique<TaskEditorForm>(context, environment);
    // ProgramEnded is what the fake raises when the program ends, so the test can go on checking.
    EXPECT_THROW(editor->Show(), ProgramEnded);
    // Exactly one box appears, the error, with nothing shown before it.
    ASSERT_EQ(ui.boxes.size(), 1u);
    // rfind with position 0 only looks for a match at the start, so this checks that the text
    // begins with "13: ".
    EXPECT_EQ(ui.LastBox().text.rfind("13: ", 0), 0u) << ui.LastBox().text;
    EXPECT_EQ(ui.LastBox().icon, MsgIcon::Critical);
    EXPECT_TRUE(ui.Ended());
}

TEST_F(EditorWindow, TheListIsSortedWhateverTheStoredOrder) {
    // The names are stored in an unsorted order that mixes case and includes an umlaut.
    for (const char* name : {"Zeta", "beta", "Alpha", "Äpfel", "Mitte"}) StoreTask(name, NormalTask());
    Open();
    // Opening keeps the stored order. Only the list box sorts.
    EXPECT_EQ(StoredList(), "Zeta,beta,Alpha,Äpfel,Mitte");
    // Sorting ignores case and puts "Äpfel" between "Alpha" and "beta".
    EXPECT_EQ(ListEntries(), (std::vector<std::string>{"Alpha", "Äpfel", "beta", "Mitte", "Zeta"}));
    // Nothing is selected after opening.
    EXPECT_EQ(editor->taskList.ListIndex(), -1);
    EXPECT_TRUE(messages.messages.empty()) << "every listed name is known to the store";
}

TEST_F(EditorWindow, FindTaskIndexAndTaskNameOfItem) {
    TaskEditorForm& e = Open();
    // Entries are added straight to the list box, including an empty one and one with a tab, to
    // test the lookups on odd entries.
    for (const char* entry : {"Backup", "", "Prüfung", "Daten\tmit Tab"}) e.taskList.AddItem(entry);
    // Sorted: "", Backup, Daten<TAB>mit Tab, Prüfung
    struct Row {
        const char* name;
        int index;
    };
    // A name matches a whole entry in any case, including umlaut case: "PRÜFUNG" finds "Prüfung"
    // at 3. "Daten" finds the entry with a tab at 2, because the entry's name ends at the tab. The
    // full tabbed text, the prefix "Back", a trailing space and the empty name all give -1, even
    // though an empty entry sits at 0.
    const Row rows[] = {
        {"Backup", 1}, {"backup", 1}, {"BACKUP", 1}, {"PRÜFUNG", 3}, {"prüfung", 3},
        {"Daten", 2},  {"", -1},      {"Back", -1},  {"Backup ", -1},    {"Daten\tmit Tab", -1},
    };
    for (const Row& r : rows) EXPECT_EQ(TaskEditorForm::FindTaskIndex(r.name, e.taskList), r.index) << r.name;

    // TaskNameOfItem cuts an entry at its first tab: "Backup\t10M" gives "Backup", "\tx" gives "",
    // and an empty entry stays empty.
    EXPECT_EQ(TaskEditorForm::TaskNameOfItem("Backup"), "Backup");
    EXPECT_EQ(TaskEditorForm::TaskNameOfItem("Backup\t10M"), "Backup");
    EXPECT_EQ(TaskEditorForm::TaskNameOfItem("\tx"), "");
    EXPECT_EQ(TaskEditorForm::TaskNameOfItem(""), "");
}

TEST_F(EditorWindow, SelectingShowsTheTaskAndSwitchesToUpdating) {
    // Parameters and delay are set so that every text field has a value to show.
    TaskSettings f = NormalTask("C:\\Tools\\backup.exe", "10M");
    f.parameters = "/all /quiet";
    f.delay = "30S";
    StoreTask("Backup", f);
    StoreTask("Andere", NormalTask("C:\\a.exe", "1H"));
    TaskEditorForm& e = Open();
    Select("Backup");
    // Selecting switches the save button to updating and sets the list's tooltip to the task's
    // name.
    EXPECT_EQ(e.saveButton.Caption(), TaskEditorForm::kUpdateCaption);
    EXPECT_EQ(e.taskList.ToolTipText(), "Backup");
    EXPECT_EQ(e.nameField.Text(), "Backup");
    EXPECT_EQ(e.pathField.Text(), "C:\\Tools\\backup.exe");
    EXPECT_EQ(e.parametersField.Text(), "/all /quiet");
    EXPECT_EQ(e.intervalField.Text(), "10M");
    EXPECT_EQ(e.delayField.Text(), "30S");
    EXPECT_EQ(e.enabledBox.Value(), CheckBox::kChecked);
    // Showing a stored task raises no message.
    EXPECT_TRUE(ui.boxes.empty());

    // "Neuen Task erstellen": back to adding, fields empty, the selection stays.
    e.newButton.Click();
    // After "new" the button adds again and the fields are empty, while the list keeps "Backup"
    // selected.
    EXPECT_EQ(e.saveButton.Caption(), TaskEditorForm::kAddCaption);
    EXPECT_EQ(e.taskList.Text(), "Backup");
    EXPECT_EQ(e.nameField.Text(), "");
    EXPECT_EQ(e.pathField.Text(), "");
    EXPECT_EQ(e.enabledBox.Value(), CheckBox::kUnchecked);

    // Clicking the selected entry again shows it again.
    Select("Backup");
    // The same entry is shown again even though the selection did not change.
    EXPECT_EQ(e.pathField.Text(), "C:\\Tools\\backup.exe");
    EXPECT_EQ(e.saveButton.Caption(), TaskEditorForm::kUpdateCaption);
}

// Each kind of task as stored, one after the other in the same editor.
TEST_F(EditorWindow, FillingShowsEachKindAndKeepsTheStoredName) {
    // The reboot task has an interval, path, delay and parameters, so its greyed fields can be
    // seen to keep their values. The shutdown task is a copy that differs only in kind.
    TaskSettings reboot;
    reboot.interval = "1D";
    reboot.path = "C:\\nie.exe";
    reboot.delay = "5M";
    reboot.parameters = "-x";
    reboot.kind = TaskKind::Reboot;
    StoreTask("Neustart", reboot);
    TaskSettings shutdown = reboot;
    shutdown.kind = TaskKind::Shutdown;
    StoreTask("Abends aus", shutdown);
    StoreTask("Normal", NormalTask());
    TaskSettings odd = NormalTask();
    odd.kind = static_cast<TaskKind>(7);  // never written by the editor
    // An unknown kind is shown as a normal task with its fields on.
    StoreTask("Seltsam", odd);
    TaskEditorForm& e = Open();

    struct Row {
        const char* name;
        int kind;
        bool fieldsOn;
    };
    // "Neustart" comes back after other kinds, so its greying is checked after different earlier
    // states.
    const Row rows[] = {
        {"Neustart", 1, false}, {"Normal", 0, true}, {"Abends aus", 2, false}, {"Neustart", 1, false},
        {"Seltsam", 0, true},
    };
    for (const Row& r : rows) {
        Select(r.name);
        EXPECT_EQ(e.kindList.ListIndex(), r.kind) << r.name;
        EXPECT_EQ(e.nameField.Text(), r.name) << "the stored name, not the kind's default";
        // These fields are on for the normal and unknown kinds, and off (disabled, in the form
        // colour) for reboot and shutdown.
        for (const TextBox* t : {&e.pathField, &e.delayField, &e.parametersField}) {
            EXPECT_TRUE(r.fieldsOn ? IsOn(*t) : IsOff(*t)) << r.name << " " << t->Name();
        }
    }
    Select("Neustart");
    EXPECT_EQ(e.pathField.Text(), "C:\\nie.exe") << "kept, only greyed";
    // The parameters are kept as well.
    EXPECT_EQ(e.parametersField.Text(), "-x");
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(EditorWindow, FillingTheFurtherSettingsRunsTheToggles) {
    TaskSettings window = NormalTask();
    window.moreSettings = true;
    // The seven flags follow the dayBoxes order, Montag first, so Monday, Wednesday and Friday are
    // ticked. The check below traces this as i % 2 == 0 && i < 5.
    SetDays(window, {true, false, true, false, true, false, false});
    window.timeWindow = true;
    window.windowStart = dates::FromParts(1899, 12, 30, 0, 0, 0);  // midnight
    window.windowEnd = dates::FromParts(1899, 12, 30, 17, 30, 5);
    window.fixedStartTime = dates::FromParts(1899, 12, 30, 0, 0, 0);
    StoreTask("Fenster", window);
    TaskSettings once = NormalTask();
    once.moreSettings = true;
    SetDays(once, {false, false, false, false, false, true, true});
    once.startTimeOnly = true;
    once.fixedStartTime = dates::FromParts(1899, 12, 30, 6, 15, 0);
    StoreTask("Einmal", once);
    TaskSettings offPanel = NormalTask();
    offPanel.startTimeOnly = true;  // ticked, but the panel is off
    // Every day is ticked, but the panel is off.
    SetDays(offPanel, {true, true, true, true, true, true, true});
    StoreTask("Aus", offPanel);
    TaskEditorForm& e = Open();

    Select("Fenster");
    EXPECT_TRUE(e.moreSettingsFrame.Enabled());
    EXPECT_EQ(e.timeWindowBox.Value(), CheckBox::kChecked);
    EXPECT_EQ(e.startTimeOnlyBox.Value(), CheckBox::kUnchecked);
    EXPECT_EQ(e.windowStartField.Text(), "00:00:00") << "midnight shows as a time";
    EXPECT_EQ(e.windowEndField.Text(), "17:30:05");
    EXPECT_EQ(e.fixedStartField.Text(), "00:00:00");
    EXPECT_TRUE(IsOn(e.windowStartField));
    EXPECT_TRUE(IsOn(e.windowEndField));
    // While the time window is ticked, the fixed start field is off and the interval stays on.
    EXPECT_TRUE(IsOff(e.fixedStartField));
    EXPECT_TRUE(IsOn(e.intervalField));
    // i = 0, 2 and 4 are ticked. i = 6 is even but is not below 5, so it stays unticked.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(e.dayBoxes[i].Checked(), i % 2 == 0 && i < 5) << i;

    Select("Einmal");
    EXPECT_EQ(e.timeWindowBox.Value(), CheckBox::kUnchecked);
    EXPECT_EQ(e.startTimeOnlyBox.Value(), CheckBox::kChecked);
    EXPECT_EQ(e.fixedStartField.Text(), "06:15:00");
    EXPECT_TRUE(IsOn(e.fixedStartField));
    EXPECT_TRUE(IsOff(e.windowStartField));
    // Start time only switches the interval off and the fixed start on.
    EXPECT_TRUE(IsOff(e.intervalField));
    // Only Saturday and Sunday, indices 5 and 6, are ticked.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(e.dayBoxes[i].Checked(), i >= 5) << i;

    Select("Aus");
    EXPECT_FALSE(e.moreSettingsFrame.Enabled());
    EXPECT_EQ(e.moreSettingsBox.Value(), CheckBox::kUnchecked);
    EXPECT_EQ(e.startTimeOnlyBox.Value(), CheckBox::kChecked);
    // The boxes keep their stored ticks, but the fixed start field cannot be used while its panel
    // is off.
    EXPECT_FALSE(e.fixedStartField.EffectivelyEnabled());
    EXPECT_TRUE(IsOn(e.intervalField)) << "the service goes by the interval";
    EXPECT_TRUE(ui.boxes.empty()) << "stored values pass the field checks";
}

// Whatever task was shown before, a stored task is shown with exactly the
// fields switched on that the service uses for it.
TEST_F(EditorWindow, FillingSwitchesOnTheFieldsTheServiceUses) {
    // Each row gives the stored flags and kind first, then what the window must show for them.
    struct Row {
        const char* name;
        bool further, window, startOnly;
        TaskKind kind;
        // Switched on: interval, windowStartField and windowEndField, fixedStartField, path (with delay and parameters).
        bool interval, windowTimes, fixedStart, program;
        bool windowShown, startOnlyShown;  // the two boxes as shown
    };
    // With the panel off (Plain, OffStart, OffWindow) the interval is on and all time fields are
    // off, whatever the boxes say. With Window the window fields are on. With Start the interval
    // is off and the fixed start is on. For Both the time window wins: start-only shows unticked
    // although it is stored ticked, and the interval stays on. Reboot and shutdown switch the
    // program fields off but follow the same time rules.
    const Row rows[] = {
        {"Plain", false, false, false, TaskKind::Normal, true, false, false, true, false, false},
        {"OffStart", false, false, true, TaskKind::Normal, true, false, false, true, false, true},
        {"OffWindow", false, true, false, TaskKind::Normal, true, false, false, true, true, false},
        {"Window", true, true, false, TaskKind::Normal, true, true, false, true, true, false},
        {"Start", true, false, true, TaskKind::Normal, false, false, true, true, false, true},
        {"Both", true, true, true, TaskKind::Normal, true, true, false, true, true, false},
        {"RebootStart", true, false, true, TaskKind::Reboot, false, false, true, false, false, true},
        {"RebootOffStart", false, false, true, TaskKind::Shutdown, true, false, false, false, false, true},
    };
    for (const Row& r : rows) {
        TaskSettings task = NormalTask();
        task.moreSettings = r.further;
        task.monday = true;
        task.timeWindow = r.window;
        task.startTimeOnly = r.startOnly;
        task.kind = r.kind;
        StoreTask(r.name, task);
    }
    TaskEditorForm& e = Open();
    // Every ordered pair of rows, 8 by 8 = 64, is selected first one and then the other. This
    // proves that nothing left over from the earlier task changes what the later one shows.
    for (const Row& before : rows) {
        for (const Row& r : rows) {
            const std::string what = std::string(r.name) + " after " + before.name;
            Select(before.name);
            Select(r.name);
            EXPECT_EQ(e.moreSettingsBox.Checked(), r.further) << what;
            EXPECT_EQ(e.timeWindowBox.Checked(), r.windowShown) << what;
            EXPECT_EQ(e.startTimeOnlyBox.Checked(), r.startOnlyShown) << what;
            // IsOn and IsOff are checked separately, since a field could be neither, for example
            // disabled but white.
            EXPECT_EQ(IsOn(e.intervalField), r.interval) << what;
            EXPECT_EQ(IsOff(e.intervalField), !r.interval) << what;
            for (const TextBox* t : {&e.windowStartField, &e.windowEndField}) {
                EXPECT_EQ(IsOn(*t), r.windowTimes) << what << " " << t->Name();
                EXPECT_EQ(IsOff(*t), !r.windowTimes) << what << " " << t->Name();
            }
            EXPECT_EQ(IsOn(e.fixedStartField), r.fixedStart) << what;
            EXPECT_EQ(IsOff(e.fixedStartField), !r.fixedStart) << what;
            for (const TextBox* t : {&e.pathField, &e.delayField, &e.parametersField}) {
                EXPECT_EQ(IsOn(*t), r.program) << what << " " << t->Name();
            }
            // The panel is enabled exactly when the further settings are stored on.
            EXPECT_EQ(e.moreSettingsFrame.Enabled(), r.further) << what;
        }
    }
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(EditorWindow, ClearingEmptiesEverything) {
    TaskSettings full = NormalTask();
    full.parameters = "-p";
    full.delay = "1M";
    full.moreSettings = true;
    SetDays(full, {true, true, true, true, true, true, true});
    full.timeWindow = true;
    full.windowStart = dates::FromParts(1899, 12, 30, 8, 0, 0);
    full.windowEnd = dates::FromParts(1899, 12, 30, 9, 0, 0);
    // A shutdown task with every field filled, plus the daily option picked by hand, so clearing
    // must reset both stored and typed state.
    full.kind = TaskKind::Shutdown;
    StoreTask("Voll", full);
    TaskEditorForm& e = Open();
    Select("Voll");
    e.dailyOption.SetValue(true);
    e.ClearTaskFields();
    for (const TextBox* t : {&e.nameField, &e.pathField, &e.parametersField, &e.intervalField, &e.delayField,
                             &e.windowStartField, &e.windowEndField, &e.fixedStartField}) {
        EXPECT_EQ(t->Text(), "") << t->Name();
    }
    for (const CheckBox* c : {&e.enabledBox, &e.moreSettingsBox, &e.timeWindowBox, &e.startTimeOnlyBox}) EXPECT_FALSE(c->Checked()) << c->Name();
    for (const CheckBox& day : e.dayBoxes) EXPECT_FALSE(day.Checked());
    EXPECT_EQ(e.SelectedOption(&e.moreSettingsFrame), nullptr);
    // After clearing, the window looks like a new normal task: kind 0, panel off, program fields
    // and interval on, time fields off.
    EXPECT_EQ(e.kindList.ListIndex(), 0);
    EXPECT_FALSE(e.moreSettingsFrame.Enabled());
    for (const TextBox* t : {&e.pathField, &e.delayField, &e.parametersField, &e.intervalField}) {
        EXPECT_TRUE(IsOn(*t)) << t->Name();
    }
    for (const TextBox* t : {&e.windowStartField, &e.windowEndField, &e.fixedStartField}) EXPECT_TRUE(IsOff(*t)) << t->Name();
}

TEST_F(EditorWindow, RemovingAsksFirst) {
    StoreTask("Backup", NormalTask());
    StoreTask("Reinigung", NormalTask());
    TaskEditorForm& e = Open();

    // Nothing selected: nothing at all happens.
    e.removeButton.Click();
    // With nothing selected, no question is asked.
    EXPECT_TRUE(ui.boxes.empty());

    Select("Backup");
    // The answer is queued before the click, and the fake gives it to the next question.
    ui.Answer(MsgAnswer::No);
    e.removeButton.Click();
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Möchten Sie den Task wirklich löschen ?");
    EXPECT_EQ(ui.boxes[0].title, kTitle);
    EXPECT_EQ(ui.boxes[0].icon, MsgIcon::None);
    EXPECT_EQ(ui.boxes[0].buttons, MsgButtons::YesNo);
    // Answering No keeps the list, the selection, the filled fields and the stored list.
    EXPECT_EQ(ListEntries(), (std::vector<std::string>{"Backup", "Reinigung"}));
    EXPECT_EQ(e.taskList.Text(), "Backup");
    EXPECT_EQ(e.nameField.Text(), "Backup");
    EXPECT_EQ(e.saveButton.Caption(), TaskEditorForm::kAddCaption) << "No switches to adding all the same";
    EXPECT_EQ(StoredList(), "Backup,Reinigung");

    // The task is selected again so the second removal starts from updating mode.
    Select("Backup");
    ui.Answer(MsgAnswer::Yes);
    e.removeButton.Click();
    // Answering Yes removes the task from the list, the selection, the fields, the stored list,
    // its key's values and the store's own tasks.
    EXPECT_EQ(ListEntries(), std::vector<std::string>{"Reinigung"});
    EXPECT_EQ(e.taskList.ListIndex(), -1);
    EXPECT_EQ(e.nameField.Text(), "");
    EXPECT_EQ(e.pathField.Text(), "");
    EXPECT_EQ(e.saveButton.Caption(), TaskEditorForm::kAddCaption);
    EXPECT_EQ(StoredList(), "Reinigung");
    EXPECT_FALSE(registry.QueryString(platform::RootKey::LocalMachine, "Software\\Tavrel\\Orvik\\Backup", "Path"));
    EXPECT_EQ(store.Get().Find("Backup"), nullptr);
    // Every queued answer was used.
    EXPECT_EQ(ui.unansweredQuestions, 0);
}

TEST_F(EditorWindow, RemovingTheLastTaskLeavesAnEmptyList) {
    StoreTask("Einzig", NormalTask());
    TaskEditorForm& e = Open();
    Select("Einzig");
    ui.Answer(MsgAnswer::Yes);
    e.removeButton.Click();
    EXPECT_TRUE(ListEntries().empty());
    // The stored list becomes an empty string, not an absent value.
    EXPECT_EQ(StoredList(), "");
    ui.boxes.clear();
    // With the list empty and nothing selected, a second click asks nothing.
    e.removeButton.Click();
    EXPECT_TRUE(ui.boxes.empty());
}

// The file dialog: three filters, the title, the folder of the file chosen
// last; Cancel keeps the typed path and the remembered file.
TEST_F(EditorWindow, ChoosingTheProgramFile) {
    TaskEditorForm& e = Open();
    // A path typed by hand, to show that Cancel leaves it as it is.
    e.pathField.SetText("C:\\von Hand\\getippt.exe");

    e.browseButton.Click();  // no remembered file yet; the user cancels
    ASSERT_EQ(ui.fileRequests.size(), 1u);
    const platform::OpenFileRequest& first = ui.fileRequests[0];
    EXPECT_EQ(first.title, "Welche Datei möchten Sie ausführen ?");
    ASSERT_EQ(first.filters.size(), 3u);
    EXPECT_EQ(first.filters[0].description, "Executable Files (*.exe)");
    EXPECT_EQ(first.filters[0].pattern, "*.exe");
    EXPECT_EQ(first.filters[1].description, "Batch Files (*.bat)");
    EXPECT_EQ(first.filters[1].pattern, "*.bat");
    EXPECT_EQ(first.filters[2].description, "All Files (*.*)");
    EXPECT_EQ(first.filters[2].pattern, "*.*");
    // The request starts at filter index 1 with no preset file name. It needs an existing file and
    // hides the read-only choice.
    EXPECT_EQ(first.filterIndex, 1);
    EXPECT_EQ(first.fileName, "");
    EXPECT_TRUE(first.fileMustExist);
    EXPECT_TRUE(first.hideReadOnly);
    EXPECT_EQ(first.initialFolder, "");
    EXPECT_EQ(e.pathField.Text(), "C:\\von Hand\\getippt.exe") << "Cancel keeps what was typed";
    // Ini reads the options file. LastPath stays empty after a cancel.
    EXPECT_EQ(Ini("Section2", "LastPath"), "");

    // ChooseFile queues the file that the next dialog returns.
    ui.ChooseFile("D:\\Skripte\\Sicherung\\lauf.bat");
    e.browseButton.Click();
    EXPECT_EQ(e.pathField.Text(), "D:\\Skripte\\Sicherung\\lauf.bat");
    // The chosen file goes into the path field and is remembered under Section2, LastPath.
    EXPECT_EQ(Ini("Section2", "LastPath"), "D:\\Skripte\\Sicherung\\lauf.bat");

    e.browseButton.Click();  // cancelled again
    // The start folder comes from the remembered file: "D:\Skripte\Sicherung\lauf.bat" gives
    // "D:\Skripte\Sicherung", with no closing backslash.
    EXPECT_EQ(ui.fileRequests.back().initialFolder, "D:\\Skripte\\Sicherung") << "the folder of the last file";
    EXPECT_EQ(e.pathField.Text(), "D:\\Skripte\\Sicherung\\lauf.bat");
    EXPECT_EQ(Ini("Section2", "LastPath"), "D:\\Skripte\\Sicherung\\lauf.bat");

    // A file at the root of a drive opens the drive's root.
    ui.ChooseFile("E:\\tool.exe");
    // The first click chooses E:\tool.exe and the second cancels. The second request's folder
    // "E:\" keeps its backslash, unlike deeper folders.
    e.browseButton.Click();
    e.browseButton.Click();
    EXPECT_EQ(ui.fileRequests.back().initialFolder, "E:\\");
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(EditorWindow, ClosingKeepsThePosition) {
    TaskEditorForm& e = Open();
    // The bounds 300, 450, 10100 and 8200 are set as if the user had moved and sized the window.
    e.SetBoundsFromView(300, 450, 10100, 8200);
    e.Unload();
    // The bounds are saved under HKEY_CURRENT_USER, below the FormPos root, under "zamber" and the
    // section asserted in ControlsWithTheirCaptionsAndPlaces.
    const std::string key = std::string(FormPos::kSettingsRoot) + "\\zamber\\frmTestSched";
    auto value = [&](const char* name) {
        return registry.QueryString(platform::RootKey::CurrentUser, key, name).value_or("<none>");
    };
    // Each bound is stored as a decimal string.
    EXPECT_EQ(value("FormLeft"), "300");
    EXPECT_EQ(value("FormTop"), "450");
    EXPECT_EQ(value("FormWidth"), "10100");
    EXPECT_EQ(value("FormHeight"), "8200");
    // The unload is the last call recorded on the host.
    EXPECT_EQ(host.calls.back(), "unloaded TaskEditorForm");
}

}  // namespace
}  // namespace zamber::manager

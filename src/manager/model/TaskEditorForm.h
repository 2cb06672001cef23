// The task editor: the list of stored tasks, one task's settings in the
// editor fields, the state of the scheduler service, and the buttons to
// create, save, remove and browse. Its mode is the caption of butSave:
// adding a task or updating the one selected in the list.
//
// The behaviour lives in the controls' handlers, which call each other: a
// check box, option button or list selection that code changes runs the same
// handler as a user's change (only on a real change), and the editor relies
// on that nesting when it loads, clears and saves a task.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "manager/model/Form.h"
#include "manager/model/ManagerContext.h"
#include "manager/model/ServicePanel.h"
#include "manager/model/SharedScheduler.h"
#include "manager/model/TaskChecks.h"
#include "platform/EventLog.h"

namespace zamber::manager {

// What the editor needs beyond the program's context.
struct TaskEditorEnvironment {
    SharedScheduler& scheduler;     // the program's one scheduler object
    platform::EventLog& eventLog;   // where the service lookup reports its failures
    // Lets waiting messages run while the editor waits for the service to
    // stop; the window layer also sleeps there until a message comes or a
    // moment has passed. Empty: Ui::DoEvents alone.
    std::function<void()> idle;
};

class frmTestSched : public Form {
public:
    static constexpr int kWidth = 9840;
    static constexpr int kHeight = 7680;

    // The two captions of butSave, which tell the editor's mode.
    static constexpr const char* kAddCaption = "<<       Task hinzufügen";
    static constexpr const char* kUpdateCaption = "<<     Task aktualisieren";
    static constexpr const char* kRemoveQuestion = "Möchten Sie den Task wirklich löschen ?";
    static constexpr const char* kBrowseTitle = "Welche Datei möchten Sie ausführen ?";

    frmTestSched(ManagerContext& context, TaskEditorEnvironment& environment);
    LayoutTable Layout() const override;

    // ---- controls, in the order of the window (Tab order) ----
    Picture Image1;                 // banner
    Frame Frame2;                   // "Dienststatus"
    Picture Image2;                 // green light
    Picture Image3;                 // red light, over the green one; hidden while the service runs
    Label Label13;                  // service status text
    ProgressBar ProgressBar1;       // the wait of a service restart; hidden
    CommandButton btnStartService;  // "Dienst starten" / "Dienst stoppen"
    CheckBox chkSchedulerEnabled;   // "Orvik Aktiviert": the global switch; never visible
    Label Label5;                   // "Taskliste"
    ListBox lstApps;                // the stored tasks, sorted
    CommandButton butNew;           // "Neuen Task erstellen"
    CommandButton butSave;          // the mode
    Label Label6;                   // "Taskoptionen:"
    ComboBox cmbTaskoption;         // "Normaler Task", "Reboot Task", "Shutdown Task!"
    CommandButton butRemove;        // "Task entfernen          >>"
    Frame fraSettings;              // "Task Einstellungen"
    Label Label1;
    TextBox txtAppName;
    CheckBox chkAppEnabled;         // "Aktiviert"
    Label Label2;
    TextBox txtAppPath;
    CommandButton butBrowse;        // " ..."
    Label Label3;
    TextBox txtAppParameters;
    Label Label4;
    TextBox txtAppInterval;
    Label Label9;
    TextBox txtAppDelay;
    CheckBox Check3;                // "Weitere Einstellungen"
    Frame Frame1;                   // "Weitere Einstellungen"
    ControlArray<CheckBox> Check1;  // "Montag" (0) to "Sonntag" (6)
    OptionButton Option1;           // "Werktags"
    OptionButton Option2;           // "Wochenende"
    OptionButton Option3;           // "täglich"
    CheckBox Check2;                // "Startzeit/Endzeit"
    Label Label10;
    TextBox Time1;                  // start of the time window
    Label Label11;
    TextBox Time2;                  // end of the time window
    CheckBox Check4;                // "Nur Startzeit"
    Label Label12;
    TextBox Time3;                  // the one start time

    // ---- operations the handlers share ----

    // Rebuilds the task list from the scheduler object and clears the option boxes.
    void RefreshTaskList();
    // The index of the first entry whose name equals name without letter
    // case; -1 when none does. An empty entry never matches.
    static int FindTaskIndex(std::string_view name, const ListControl& list);
    // The text before the first tab; the whole text without a tab.
    static std::string TaskNameOfItem(std::string_view item);
    // Shows the open-file dialog in the folder of the file chosen last; the
    // chosen file's full path, "" when the dialog was cancelled or failed.
    std::string ChooseProgramFile(std::string_view title);

    // Shows a stored task in the fields.
    void FillTaskFields(std::string_view name);
    // Shows settings in the fields that hold them (the name field and the
    // option buttons are not among them).
    void ShowSettings(const TaskSettings& settings);
    // Empties every field for a new task.
    void ClearTaskFields();
    // 1 switches the further settings panel on, 0 off; other values do nothing.
    void EnableFurtherSettings(int flag);

    bool UpdatingMode() const { return butSave.Caption() == kUpdateCaption; }

    ServicePanel& Panel() { return panel_; }
    // What the fields hold, for the checks before saving.
    TaskChecks::TaskInput CurrentInput() const;

protected:
    void OnLoad() override;
    void OnUnload() override;

private:
    TaskScheduler& Scheduler() { return environment_.scheduler.Get(); }

    // Handlers.
    void OnTaskSelected();
    void OnNewTask();
    void OnRemoveTask();
    void OnBrowse();
    void OnSchedulerSwitch();
    void OnTimeChanged(TextBox& field);
    void OnCodeChanged(TextBox& field, bool delay);
    void OnTimeWindowClicked();     // Check2
    void OnStartTimeOnlyClicked();  // Check4
    void OnFurtherSettingsClicked();  // Check3
    void OnDayPreset(int first, int last);
    void OnKindChanged();
    void OnSave();

    bool Ask(const char* question);

    // Switches a text field on (enabled, white) or off (disabled, form colour).
    void SwitchField(TextBox& field, bool on);
    // Switches on the fields the service uses for what the boxes and the kind
    // show, and off the others (after a stored task was filled in, whatever
    // order its boxes changed in).
    void SwitchFieldsInUse();
    void InputError(const std::string& message, bool withIcon = true);

    // The control that shows each stored field, in the order of kTaskFields:
    // a check box for a flag, a text field for a text, a code or a time, the
    // kind list for the kind.
    struct FieldControl {
        const StoredField* field;
        Control* control;
    };
    std::vector<FieldControl> BindFields();

    ManagerContext& context_;
    TaskEditorEnvironment& environment_;
    ServicePanel panel_;
    std::vector<FieldControl> fields_;
};

}  // namespace zamber::manager

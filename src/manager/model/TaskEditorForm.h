// The task editor: the list of stored tasks, one task's settings in the
// editor fields, the state of the scheduler service, and the buttons to
// create, save, remove and browse. Its mode is adding a task or updating the
// one selected in the list; saveButton's caption shows it.
//
// The behaviour lives in the controls' handlers, which call each other: a
// check box, option button or list selection that code changes runs the same
// handler as a user's change (only on a real change), and the editor relies
// on that nesting when it loads, clears and saves a task.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "manager/model/Form.h"
#include "manager/model/ManagerContext.h"
#include "manager/model/ServicePanel.h"
#include "manager/model/SharedTaskStore.h"
#include "manager/model/TaskChecks.h"
#include "platform/EventLog.h"
#include "platform/RegistryWatch.h"
#include "store/RunOptions.h"
#include "store/StoreLock.h"

namespace zamber::manager {

// What the editor needs beyond the program's context.
struct TaskEditorEnvironment {
    SharedTaskStore& store;         // the program's one task store
    platform::EventLog& eventLog;   // where the service lookup reports its failures
    // Lets waiting messages run while the editor waits for the service to
    // stop; the window layer also sleeps there until a message comes or a
    // moment has passed. Empty: Ui::DoEvents alone.
    std::function<void()> idle;
    // Tells the editor when something below the store's base key was
    // written, so that it lists the tasks again only then; nullptr: it
    // compares the keys' last-write times at every tick.
    platform::RegistryWatch* storeWatch = nullptr;
};

class TaskEditorForm : public Form {
public:
    static constexpr int kWidth = 9840;
    static constexpr int kHeight = 8580;
    // Where the window's position is kept per user, under the old form's name.
    static constexpr const char* kPositionSection = "frmTestSched";

    // The captions of saveButton in the editor's two modes.
    static constexpr const char* kAddCaption = "<<       Task hinzufügen";
    static constexpr const char* kUpdateCaption = "<<     Task aktualisieren";
    static constexpr const char* kRemoveQuestion = "Möchten Sie den Task wirklich löschen ?";
    static constexpr const char* kChangedQuestion =
        "Der Task wurde seit dem Anzeigen von einem anderen Programm geändert.\r\r"
        "Möchten Sie ihn mit Ihren Eingaben überschreiben ?";
    static constexpr const char* kBrowseTitle = "Welche Datei möchten Sie ausführen ?";

    // The entries of overlapList, in its order: what happens when a run is
    // due while the task's last run still runs.
    struct OverlapChoice {
        Overlap overlap;
        const char* caption;
    };
    static constexpr OverlapChoice kOverlapChoices[] = {
        {Overlap::Parallel, "Trotzdem starten"},
        {Overlap::Skip, "Nicht starten"},
        {Overlap::Restart, "Beenden und neu starten"},
    };

    TaskEditorForm(ManagerContext& context, TaskEditorEnvironment& environment);
    LayoutTable Layout() const override;

    // ---- controls, in the order of the window (Tab order) ----
    Picture bannerPicture;                 // banner
    Frame serviceFrame;                   // "Dienststatus"
    Picture runningLight;                 // green light
    Picture stoppedLight;                 // red light, over the green one; hidden while the service runs
    Label serviceStateLabel;                  // service status text
    ProgressBar restartProgress;       // the wait of a service restart; hidden
    CommandButton serviceButton;  // "Dienst starten" / "Dienst stoppen"
    CheckBox globalSwitchBox;   // "Orvik Aktiviert": the global switch; never visible
    Label taskListLabel;                   // "Taskliste"
    ListBox taskList;                // the stored tasks, sorted
    CommandButton newButton;           // "Neuen Task erstellen"
    CommandButton saveButton;          // the mode
    Label kindLabel;                   // "Taskoptionen:"
    ComboBox kindList;         // "Normaler Task", "Reboot Task", "Shutdown Task!"
    CommandButton removeButton;        // "Task entfernen          >>"
    Frame settingsFrame;              // "Task Einstellungen"
    Label nameLabel;
    TextBox nameField;
    CheckBox enabledBox;         // "Aktiviert"
    Label pathLabel;
    TextBox pathField;
    CommandButton browseButton;        // " ..."
    Label parametersLabel;
    TextBox parametersField;
    Label intervalLabel;
    TextBox intervalField;
    Label delayLabel;
    TextBox delayField;
    // "Verpasstes nachholen": what fell due during a gap starts once after
    // it. Shows the default of the kind and times until the user clicks it;
    // only a click makes a choice that is stored.
    CheckBox catchUpBox;
    CheckBox moreSettingsBox;                // "Weitere Einstellungen"
    Label runInLabel;                      // "Ausführen:"
    OptionButton userSessionOption;        // "in der Sitzung des angemeldeten Benutzers"
    OptionButton serviceOption;            // "im Hintergrund als Dienst"
    Frame moreSettingsFrame;                   // "Weitere Einstellungen"
    ControlArray<CheckBox> dayBoxes;  // "Montag" (0) to "Sonntag" (6)
    OptionButton workdaysOption;           // "Werktags"
    OptionButton weekendOption;           // "Wochenende"
    OptionButton dailyOption;           // "täglich"
    CheckBox timeWindowBox;                // "Startzeit/Endzeit"
    Label windowStartLabel;
    TextBox windowStartField;                  // start of the time window
    Label windowEndLabel;
    TextBox windowEndField;                  // end of the time window
    CheckBox startTimeOnlyBox;                // "Nur Startzeit"
    Label fixedStartLabel;
    TextBox fixedStartField;                  // the one start time
    // How a program task's runs go (its run options); switched off for kinds that start no program.
    Frame runFrame;                        // "Ausführung"
    Label overlapLabel;                    // "Wenn der letzte Lauf noch läuft:"
    ComboBox overlapList;                  // the entries of kOverlapChoices
    Label timeLimitLabel;                  // "Zeitlimit:"
    TextBox timeLimitField;                // e.g. "30M"; empty or 0: no limit
    Label timeLimitHint;                   // what the field takes
    Label successCodesLabel;               // "Erfolgscodes:"
    TextBox successCodesField;             // e.g. "0-7"
    // Every second: lists the tasks again when another program changed the
    // store (FollowStore).
    Timer storeTimer;
    static constexpr int kStoreTimerMs = 1000;

    // ---- operations the handlers share ----

    // Rebuilds the task list from the task store and clears the option boxes.
    void RefreshTaskList();
    // When another program added, removed or changed a task since the list
    // was built: lists the tasks as stored now, keeping the selection and
    // the fields as they are (with what was not saved yet; a save of a task
    // changed elsewhere asks first). The selected task gone, the editor
    // switches to adding (a save stores the fields anew). Cheap when nothing
    // changed: one look at the watch, or at the keys' last-write times.
    void FollowStore();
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

    // Adding a new task, or updating the one selected in the list; saveButton's caption says which.
    enum class Mode { Adding, Updating };
    bool UpdatingMode() const { return mode_ == Mode::Updating; }

    ServicePanel& Panel() { return panel_; }
    // What the fields hold, for the checks before saving.
    TaskChecks::TaskInput CurrentInput() const;

protected:
    void OnLoad() override;
    void OnUnload() override;

private:
    TaskStore& Store() { return environment_.store.Get(); }

    // Handlers.
    void OnTaskSelected();
    void OnNewTask();
    void OnRemoveTask();
    void OnBrowse();
    void OnGlobalSwitch();
    void OnTimeChanged(TextBox& field);
    void OnCodeChanged(TextBox& field, bool delay);
    void OnTimeWindowClicked();
    void OnStartTimeOnlyClicked();
    void OnMoreSettingsClicked();
    void OnDayPreset(int first, int last);
    void OnKindChanged();
    void OnCatchUpClicked();
    void OnSave();

    // Shows the choice in catchUpBox, or without one the default for what
    // the fields hold now.
    void ShowCatchUp();

    bool Ask(const char* question);
    void SetMode(Mode mode);
    // Takes the writers' lock into hold; when it is not got, says why (the
    // box of an input error) and leaves hold empty.
    bool TakeWriterLock(std::optional<StoreLock>& hold);
    // Notes what the list shows now, to compare with later.
    void NoteListedStore();

    // Switches a text field on (enabled, white) or off (disabled, form colour).
    void SwitchField(TextBox& field, bool on);
    // Switches the choice of where the program runs on or off (it applies
    // to tasks that start a program).
    void SwitchRunIn(bool on);
    // Switches the run options on or off (they apply to tasks that start a program).
    void SwitchRunOptions(bool on);
    // Shows a run option's stored text in its control; an empty text shows what it means.
    void ShowRunOption(const StoredField& field, Control& control, const std::string& stored);
    // What a run option's control shows for a stored text: the drop-down's entry or the field's text.
    static std::string RunOptionShown(const StoredField& field, const std::string& stored);
    // Switches on the fields the service uses for what the boxes and the kind
    // show, and off the others (after a stored task was filled in, whatever
    // order its boxes changed in).
    void SwitchFieldsInUse();
    void InputError(const std::string& message, bool withIcon = true);

    // The control that shows each stored field, in the order of kTaskFields:
    // a check box for a flag, a text field for a text, a code or a time, the
    // kind list for the kind, the option "in der Sitzung des angemeldeten
    // Benutzers" for where the program runs (its partner is serviceOption),
    // overlapList for the overlap and a text field for the other run options.
    struct FieldControl {
        const StoredField* field;
        Control* control;
    };
    std::vector<FieldControl> BindFields();

    ManagerContext& context_;
    TaskEditorEnvironment& environment_;
    ServicePanel panel_;
    std::vector<FieldControl> fields_;
    Mode mode_ = Mode::Adding;
    std::optional<bool> catchUpChoice_;  // nothing: no choice made, the default applies
    bool showingCatchUp_ = false;        // catchUpBox is being set by ShowCatchUp
    // The task the fields show, as it was stored when they were filled.
    std::optional<std::pair<std::string, TaskSettings>> shown_;
    // The store's keys as they were when the list was built.
    TaskStore::KeyStamps listed_;
    bool followingStore_ = false;  // FollowStore selects in the list: no filling
    // Above 0 while a handler runs that shows a box or a dialog (their
    // message loops run the timer): the list is not rebuilt under it.
    int handling_ = 0;
    struct Handling {
        explicit Handling(int& depth) : depth_(depth) { ++depth_; }
        ~Handling() { --depth_; }
        Handling(const Handling&) = delete;
        Handling& operator=(const Handling&) = delete;
        int& depth_;
    };
};

}  // namespace zamber::manager

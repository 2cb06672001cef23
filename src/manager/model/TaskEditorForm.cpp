#include "manager/model/TaskEditorForm.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "common/Dates.h"
#include "common/Errors.h"
#include "common/Text.h"
#include "manager/model/FormPos.h"
#include "manager/model/Messages.h"
#include "manager/model/TaskChecks.h"
#include "store/OptionsFile.h"

namespace zamber::manager {

namespace {

// After the warning that users may change a task's program.
constexpr const char* kSaveAnywayQuestion = "\r\rMöchten Sie den Task trotzdem speichern?";

// Twips, relative to the container. Left column: the service panel and the
// task list; beside the list the buttons and the kind list, under both the
// run options; right column: the task's settings and, under them, the
// further settings.
constexpr Placement kLayout[] = {
    {"bannerPicture", -1, 0, 0, TaskEditorForm::kWidth, 975},
    {"serviceFrame", -1, 120, 1080, 2400, 1560},
    {"runningLight", -1, 180, 330, 480, 480},
    {"stoppedLight", -1, 180, 330, 480, 480},
    {"serviceStateLabel", -1, 780, 450, 1500, 255},
    {"restartProgress", -1, 180, 900, 2040, 210},
    {"serviceButton", -1, 300, 2205, 2040, 375},
    {"globalSwitchBox", -1, 300, 2205, 2040, 375},
    {"taskListLabel", -1, 120, 2775, 2400, 255},
    {"taskList", -1, 120, 3045, 2400, 3195},
    {"newButton", -1, 2640, 3045, 2160, 420},
    {"saveButton", -1, 2640, 3555, 2160, 420},
    {"kindLabel", -1, 2640, 4125, 2160, 255},
    {"kindList", -1, 2640, 4395, 2160, 315},
    {"removeButton", -1, 2640, 4860, 2160, 420},
    {"settingsFrame", -1, 4920, 1080, 4800, 3960},
    {"nameLabel", -1, 120, 360, 1680, 255},
    {"nameField", -1, 1860, 330, 1740, 315},
    {"enabledBox", -1, 3720, 345, 960, 285},
    {"pathLabel", -1, 120, 810, 1680, 255},
    {"pathField", -1, 1860, 780, 2400, 315},
    {"browseButton", -1, 4320, 780, 360, 315},
    {"parametersLabel", -1, 120, 1260, 1680, 255},
    {"parametersField", -1, 1860, 1230, 2820, 315},
    {"intervalLabel", -1, 120, 1710, 1680, 255},
    {"intervalField", -1, 1860, 1680, 840, 315},
    {"delayLabel", -1, 120, 2160, 1680, 255},
    {"delayField", -1, 1860, 2130, 840, 315},
    {"catchUpBox", -1, 2820, 2145, 1860, 285},
    {"moreSettingsBox", -1, 120, 2595, 2880, 300},
    {"runInLabel", -1, 120, 3030, 4560, 255},
    {"userSessionOption", -1, 360, 3300, 4320, 285},
    {"serviceOption", -1, 360, 3600, 4320, 285},
    {"moreSettingsFrame", -1, 4920, 5160, 4800, 3300},
    {"dayBoxes", 0, 120, 300, 1380, 285},
    {"dayBoxes", 1, 120, 600, 1380, 285},
    {"dayBoxes", 2, 120, 900, 1380, 285},
    {"dayBoxes", 3, 120, 1200, 1380, 285},
    {"dayBoxes", 4, 1620, 300, 1380, 285},
    {"dayBoxes", 5, 1620, 600, 1380, 285},
    {"dayBoxes", 6, 1620, 900, 1380, 285},
    {"workdaysOption", -1, 3120, 300, 1560, 285},
    {"weekendOption", -1, 3120, 600, 1560, 285},
    {"dailyOption", -1, 3120, 900, 1560, 285},
    {"timeWindowBox", -1, 120, 1620, 2400, 285},
    {"windowStartLabel", -1, 360, 2010, 1020, 255},
    {"windowStartField", -1, 1440, 1980, 1080, 315},
    {"windowEndLabel", -1, 2640, 2010, 780, 255},
    {"windowEndField", -1, 3480, 1980, 1080, 315},
    {"startTimeOnlyBox", -1, 120, 2460, 2400, 285},
    {"fixedStartLabel", -1, 360, 2850, 1020, 255},
    {"fixedStartField", -1, 1440, 2820, 1080, 315},
    {"runFrame", -1, 120, 6360, 4680, 2100},
    {"overlapLabel", -1, 120, 300, 4440, 255},
    {"overlapList", -1, 120, 570, 2700, 315},
    {"timeLimitLabel", -1, 120, 1050, 1140, 255},
    {"timeLimitField", -1, 1320, 1020, 720, 315},
    {"timeLimitHint", -1, 2160, 1050, 2460, 255},
    {"successCodesLabel", -1, 120, 1500, 1140, 255},
    {"successCodesField", -1, 1320, 1470, 2160, 315},
};

// overlapList's index for a stored overlap; a text that names no choice
// shows as parallel starts, which is how the service would run it.
int OverlapIndex(std::string_view stored) {
    const Overlap overlap = ParseOverlap(stored).value_or(Overlap::Parallel);
    for (std::size_t i = 0; i < std::size(TaskEditorForm::kOverlapChoices); ++i) {
        if (TaskEditorForm::kOverlapChoices[i].overlap == overlap) return static_cast<int>(i);
    }
    return 0;
}

// The run options a new task starts with.
const TaskSettings& NewTaskRunOptions() {
    static const TaskSettings defaults = [] {
        TaskSettings s;
        SetNewTaskRunOptions(s);
        return s;
    }();
    return defaults;
}

bool IsOverlapRow(const StoredField& field) { return field.member == FieldMember(&TaskSettings::overlap); }

// The kind list's index for a kind; a stored number that names no kind shows
// as a normal task.
int KindIndex(TaskKind kind) {
    const TaskKindInfo* info = FindTaskKind(kind);
    if (info == nullptr) info = FindTaskKind(TaskKind::Normal);
    return static_cast<int>(info - kTaskKinds);
}

// The folder that holds a file: the text before the last separator ("C:\"
// for a file at the root of a drive); "" for a name without a folder.
std::string FolderOf(std::string_view path) {
    const auto slash = path.find_last_of("\\/");
    if (slash == std::string_view::npos) return {};
    std::string folder(path.substr(0, slash));
    if (folder.size() == 2 && folder[1] == ':') folder += '\\';
    return folder;
}

}  // namespace

TaskEditorForm::TaskEditorForm(ManagerContext& context, TaskEditorEnvironment& environment)
    : Form(context.events, "TaskEditorForm", FormStyle::MdiChild, kWidth, kHeight),
      bannerPicture(*this, "bannerPicture", "banner_editor"),
      serviceFrame(*this, "serviceFrame", "Dienststatus"),
      runningLight(*this, "runningLight", "light_green", &serviceFrame),
      stoppedLight(*this, "stoppedLight", "light_red", &serviceFrame),
      serviceStateLabel(*this, "serviceStateLabel", "Dienst gestoppt", &serviceFrame),
      restartProgress(*this, "restartProgress", &serviceFrame),
      serviceButton(*this, "serviceButton", ServicePanel::kStartCaption),
      globalSwitchBox(*this, "globalSwitchBox", "Orvik Aktiviert"),
      taskListLabel(*this, "taskListLabel", "Taskliste"),
      taskList(*this, "taskList", true),
      newButton(*this, "newButton", "Neuen Task erstellen"),
      saveButton(*this, "saveButton", kAddCaption),
      kindLabel(*this, "kindLabel", "Taskoptionen:"),
      kindList(*this, "kindList"),
      removeButton(*this, "removeButton", "Task entfernen          >>"),
      settingsFrame(*this, "settingsFrame", "Task Einstellungen"),
      nameLabel(*this, "nameLabel", "Name:", &settingsFrame),
      nameField(*this, "nameField", &settingsFrame),
      enabledBox(*this, "enabledBox", "Aktiviert", &settingsFrame),
      pathLabel(*this, "pathLabel", "Pfad:", &settingsFrame),
      pathField(*this, "pathField", &settingsFrame),
      browseButton(*this, "browseButton", " ...", &settingsFrame),
      parametersLabel(*this, "parametersLabel", "Parameter: ", &settingsFrame),
      parametersField(*this, "parametersField", &settingsFrame),
      intervalLabel(*this, "intervalLabel", "Intervalle:", &settingsFrame),
      intervalField(*this, "intervalField", &settingsFrame),
      delayLabel(*this, "delayLabel", "Start Verzögerung:", &settingsFrame),
      delayField(*this, "delayField", &settingsFrame),
      catchUpBox(*this, "catchUpBox", "Verpasstes nachholen", &settingsFrame),
      moreSettingsBox(*this, "moreSettingsBox", "Weitere Einstellungen", &settingsFrame),
      runInLabel(*this, "runInLabel", "Ausführen:", &settingsFrame),
      userSessionOption(*this, "userSessionOption", "in der Sitzung des angemeldeten Benutzers", &settingsFrame),
      serviceOption(*this, "serviceOption", "im Hintergrund als Dienst", &settingsFrame),
      moreSettingsFrame(*this, "moreSettingsFrame", "Weitere Einstellungen"),
      dayBoxes(*this, "dayBoxes", {"Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag"},
             &moreSettingsFrame),
      workdaysOption(*this, "workdaysOption", "Werktags", &moreSettingsFrame),
      weekendOption(*this, "weekendOption", "Wochenende", &moreSettingsFrame),
      dailyOption(*this, "dailyOption", "täglich", &moreSettingsFrame),
      timeWindowBox(*this, "timeWindowBox", "Startzeit/Endzeit", &moreSettingsFrame),
      windowStartLabel(*this, "windowStartLabel", "Startzeit:", &moreSettingsFrame),
      windowStartField(*this, "windowStartField", &moreSettingsFrame),
      windowEndLabel(*this, "windowEndLabel", "Endzeit:", &moreSettingsFrame),
      windowEndField(*this, "windowEndField", &moreSettingsFrame),
      startTimeOnlyBox(*this, "startTimeOnlyBox", "Nur Startzeit", &moreSettingsFrame),
      fixedStartLabel(*this, "fixedStartLabel", "Startzeit:", &moreSettingsFrame),
      fixedStartField(*this, "fixedStartField", &moreSettingsFrame),
      runFrame(*this, "runFrame", "Ausführung"),
      overlapLabel(*this, "overlapLabel", "Wenn der letzte Lauf noch läuft:", &runFrame),
      overlapList(*this, "overlapList", &runFrame),
      timeLimitLabel(*this, "timeLimitLabel", "Zeitlimit:", &runFrame),
      timeLimitField(*this, "timeLimitField", &runFrame),
      timeLimitHint(*this, "timeLimitHint", "(leer: keins; z. B. 30M, 2H)", &runFrame),
      successCodesLabel(*this, "successCodesLabel", "Erfolgscodes:", &runFrame),
      successCodesField(*this, "successCodesField", &runFrame),
      storeTimer(*this, "storeTimer", kStoreTimerMs),
      context_(context),
      environment_(environment),
      panel_({serviceButton, stoppedLight, serviceStateLabel, restartProgress, {&saveButton}}, context, environment.eventLog,
             environment.idle),
      fields_(BindFields()) {
    SetCaption(kTitle);
    restartProgress.SetVisible(false);
    globalSwitchBox.SetVisible(false);
    for (const TaskKindInfo& kind : kTaskKinds) kindList.AddItem(kind.caption);
    for (const OverlapChoice& choice : kOverlapChoices) overlapList.AddItem(choice.caption);
    for (TextBox* field : {&nameField, &pathField, &parametersField, &intervalField, &delayField, &windowStartField, &windowEndField,
                           &fixedStartField, &timeLimitField, &successCodesField}) {
        field->SetBackColor(kWhite);
    }

    taskList.onClick = [this] { OnTaskSelected(); };
    newButton.onClick = [this] { OnNewTask(); };
    removeButton.onClick = [this] { OnRemoveTask(); };
    browseButton.onClick = [this] { OnBrowse(); };
    globalSwitchBox.onClick = [this] { OnGlobalSwitch(); };
    for (TextBox* field : {&windowStartField, &windowEndField, &fixedStartField}) field->onChange = [this, field] { OnTimeChanged(*field); };
    intervalField.onChange = [this] { OnCodeChanged(intervalField, false); };
    delayField.onChange = [this] { OnCodeChanged(delayField, true); };
    timeWindowBox.onClick = [this] { OnTimeWindowClicked(); };
    moreSettingsBox.onClick = [this] { OnMoreSettingsClicked(); };
    startTimeOnlyBox.onClick = [this] { OnStartTimeOnlyClicked(); };
    workdaysOption.onClick = [this] { OnDayPreset(0, 4); };
    weekendOption.onClick = [this] { OnDayPreset(5, 6); };
    dailyOption.onClick = [this] { OnDayPreset(0, 6); };
    kindList.onClick = [this] { OnKindChanged(); };
    catchUpBox.onClick = [this] { OnCatchUpClicked(); };
    saveButton.onClick = [this] { OnSave(); };
    serviceButton.onClick = [this] { panel_.Toggle(); };
    storeTimer.onTimer = [this] { FollowStore(); };
}

LayoutTable TaskEditorForm::Layout() const { return kLayout; }

std::vector<TaskEditorForm::FieldControl> TaskEditorForm::BindFields() {
    std::vector<std::pair<FieldMember, Control*>> controls = {
        {&TaskSettings::enabled, &enabledBox},
        {&TaskSettings::interval, &intervalField},
        {&TaskSettings::delay, &delayField},
        {&TaskSettings::parameters, &parametersField},
        {&TaskSettings::path, &pathField},
        {&TaskSettings::moreSettings, &moreSettingsBox},
        {&TaskSettings::timeWindow, &timeWindowBox},
        {&TaskSettings::windowStart, &windowStartField},
        {&TaskSettings::windowEnd, &windowEndField},
        {&TaskSettings::fixedStartTime, &fixedStartField},
        {&TaskSettings::startTimeOnly, &startTimeOnlyBox},
        {&TaskSettings::kind, &kindList},
        {&TaskSettings::runIn, &userSessionOption},
        {&TaskSettings::catchUp, &catchUpBox},
        {&TaskSettings::overlap, &overlapList},
        {&TaskSettings::timeLimit, &timeLimitField},
        {&TaskSettings::successCodes, &successCodesField},
    };
    for (std::size_t day = 0; day < kDayFlags.size(); ++day) {
        controls.emplace_back(kDayFlags[day], &dayBoxes[static_cast<int>(day)]);
    }
    std::vector<FieldControl> bound;
    for (const StoredField& field : kTaskFields) {
        const auto it = std::find_if(controls.begin(), controls.end(),
                                     [&](const auto& c) { return c.first == field.member; });
        const ControlKind wanted = field.form == StoredForm::Flag || field.form == StoredForm::Choice
                                       ? ControlKind::CheckBox
                                   : field.form == StoredForm::Kind || IsOverlapRow(field) ? ControlKind::ComboBox
                                   : field.form == StoredForm::Place ? ControlKind::OptionButton
                                                                     : ControlKind::TextBox;
        if (it == controls.end() || it->second->Kind() != wanted) {
            throw std::logic_error(std::string("the editor has no fitting control for ") + field.valueName);
        }
        bound.push_back({&field, it->second});
    }
    return bound;
}

// ---- opening and closing ----

void TaskEditorForm::OnLoad() {
    Move(0, 1);
    for (Control* control : Controls()) {
        if (control->Kind() == ControlKind::CheckBox || control->Kind() == ControlKind::OptionButton) {
            control->SetBackColor(BackColor());
        }
    }
    // The editor opens for a new task, whose program runs in the user's
    // session and does not start beside its last run.
    userSessionOption.SetValue(true);
    for (const auto& [field, control] : fields_) {
        if (field->form == StoredForm::Checked) ShowRunOption(*field, *control, field->Text(NewTaskRunOptions()));
    }
    // Opening writes nothing: the box shows the stored switch, and the first
    // save switches the scheduler on (OnSave).
    RefreshTaskList();
    // A service that is not installed ends the program here; a failed lookup
    // has been logged and ends the opening (no kind is selected then, which
    // saving refuses).
    if (panel_.ShowStateAtOpening() == ServicePanel::Opening::LookupFailed) return;
    EnableFurtherSettings(0);
    kindList.SetListIndex(0);
}

void TaskEditorForm::OnUnload() { FormPos::SaveFormPos(context_, *this, kPositionSection); }

// ---- the task list ----

void TaskEditorForm::RefreshTaskList() {
    taskList.Clear();
    TaskStore& store = Store();
    store.Reload();  // the list as stored now, with the tasks other programs added
    globalSwitchBox.SetValue(store.GlobalSwitch() ? CheckBox::kChecked : CheckBox::kUnchecked);
    moreSettingsBox.SetValue(CheckBox::kUnchecked);
    for (CheckBox& day : dayBoxes) day.SetValue(CheckBox::kUnchecked);
    timeWindowBox.SetValue(CheckBox::kUnchecked);
    startTimeOnlyBox.SetValue(CheckBox::kUnchecked);
    NoteListedStore();
    const std::string apps = store.TaskListText();
    if (apps.empty()) return;
    // The list comes from the store's own collection, so every name is known to it.
    taskList.AddItems(text::Split(apps, ','));
}

void TaskEditorForm::NoteListedStore() {
    // Arms the watch too: a change after this moment is told at the next look.
    if (environment_.storeWatch != nullptr) Store().PollWatch(*environment_.storeWatch);
    listed_ = Store().ReadKeyStamps();
}

void TaskEditorForm::FollowStore() {
    if (panel_.Busy() || followingStore_ || handling_ > 0) return;
    if (environment_.storeWatch != nullptr) {
        const platform::KeyChange change = Store().PollWatch(*environment_.storeWatch);
        // Unchanged: nothing written; with stamps too fresh to tell, look again.
        if (change == platform::KeyChange::Unchanged && listed_.keys &&
            TaskStore::SameStamps(listed_, {listed_.keys, listed_.readAt})) {
            return;
        }
    }
    TaskStore& store = Store();
    const TaskStore::KeyStamps now = store.ReadKeyStamps();
    if (TaskStore::SameStamps(listed_, now)) return;
    listed_ = now;

    followingStore_ = true;
    const std::optional<std::string> selected =
        taskList.ListIndex() >= 0 ? std::optional<std::string>(TaskNameOfItem(taskList.Text())) : std::nullopt;
    store.Reload();
    const std::string apps = store.TaskListText();
    std::vector<std::string> names = apps.empty() ? std::vector<std::string>{} : text::Split(apps, ',');
    std::vector<std::string> listedNames = taskList.Items();
    std::vector<std::string> sortedNames = names;
    const auto byFold = [](const std::string& a, const std::string& b) { return text::FoldCase(a) < text::FoldCase(b); };
    std::sort(sortedNames.begin(), sortedNames.end(), byFold);
    std::sort(listedNames.begin(), listedNames.end(), byFold);
    if (sortedNames != listedNames) {
        taskList.Clear();
        taskList.AddItems(std::move(names));
        if (selected) taskList.SetListIndex(FindTaskIndex(*selected, taskList));  // fills nothing (followingStore_)
    }
    followingStore_ = false;

    // The fields stay as they are: a save of a task changed elsewhere asks first.
    if (selected && taskList.ListIndex() < 0 && UpdatingMode()) {
        // The task shown was removed or renamed elsewhere: a save stores the fields as a new task.
        SetMode(Mode::Adding);
    }
    // The switch as stored; showing it writes nothing (OnGlobalSwitch compares).
    try {
        globalSwitchBox.SetValue(store.GlobalSwitch() ? CheckBox::kChecked : CheckBox::kUnchecked);
    } catch (const ZamberError&) {
        // No truth value stored: the box stays as it is until a save stores one.
    }
}

int TaskEditorForm::FindTaskIndex(std::string_view name, const ListControl& list) {
    for (int i = 0; i < list.ListCount(); ++i) {
        const std::string& item = list.List(i);
        if (!item.empty() && text::EqualsNoCase(TaskNameOfItem(item), name)) return i;
    }
    return -1;
}

std::string TaskEditorForm::TaskNameOfItem(std::string_view item) {
    return std::string(item.substr(0, item.find('\t')));
}

void TaskEditorForm::SetMode(Mode mode) {
    mode_ = mode;
    saveButton.SetCaption(mode == Mode::Adding ? kAddCaption : kUpdateCaption);
}

void TaskEditorForm::OnTaskSelected() {
    if (followingStore_) return;           // the list rebuilt under the fields: they stay
    if (taskList.ListIndex() < 0) return;  // an empty selection loads nothing
    SetMode(Mode::Updating);
    FillTaskFields(TaskNameOfItem(taskList.Text()));
    taskList.SetToolTipText(taskList.Text());
}

void TaskEditorForm::OnNewTask() {
    SetMode(Mode::Adding);
    ClearTaskFields();
}

void TaskEditorForm::OnRemoveTask() {
    if (taskList.ListIndex() < 0) return;
    const Handling handling(handling_);
    const platform::MsgAnswer answer =
        context_.ui.MsgBox(kRemoveQuestion, kTitle, platform::MsgIcon::None, platform::MsgButtons::YesNo);
    if (answer == platform::MsgAnswer::Yes) {
        std::optional<StoreLock> hold;
        if (!TakeWriterLock(hold)) return;
        const std::string name = TaskNameOfItem(taskList.Text());
        Store().RemoveTask(name);
        taskList.RemoveItem(taskList.ListIndex());
        taskList.SetListIndex(-1);
        ClearTaskFields();
    }
    SetMode(Mode::Adding);
}

void TaskEditorForm::OnGlobalSwitch() {
    // Written only when it differs from the stored switch (or that is no
    // truth value): showing the stored switch writes nothing.
    const bool on = globalSwitchBox.Value() != CheckBox::kUnchecked;
    std::optional<bool> stored;
    try {
        stored = Store().GlobalSwitch();
    } catch (const ZamberError&) {
    }
    if (stored == on) return;
    std::optional<StoreLock> hold;
    if (TakeWriterLock(hold)) Store().SetGlobalSwitch(on);
}

bool TaskEditorForm::TakeWriterLock(std::optional<StoreLock>& hold) {
    hold.emplace(Store().WriterLock());
    if (hold->Held()) return true;
    const platform::LockOutcome outcome = hold->Outcome();
    hold.reset();
    std::optional<std::string> systemText;
    if (outcome.error != 0) systemText = context_.services.SystemMessage(static_cast<std::int32_t>(outcome.error));
    InputError(StoreLockRefusal(outcome, systemText));
    return false;
}

// ---- the program file ----

void TaskEditorForm::OnBrowse() {
    const Handling handling(handling_);
    const std::string path = ChooseProgramFile(kBrowseTitle);
    // Cancel keeps what the user typed, and the remembered file with it.
    if (path.empty()) return;
    pathField.SetText(path);
    OptionsFile::WriteOption(context_.platform.files, context_.platform.profile, OptionsFile::Option::LastPath, pathField.Text());
}

std::string TaskEditorForm::ChooseProgramFile(std::string_view title) {
    const std::string lastPath =
        OptionsFile::ReadOption(context_.platform.files, context_.platform.profile, OptionsFile::Option::LastPath);
    platform::OpenFileRequest request;
    request.title = std::string(title);
    request.filters = {
        {"Executable Files (*.exe)", "*.exe"},
        {"Batch Files (*.bat)", "*.bat"},
        {"All Files (*.*)", "*.*"},
    };
    request.filterIndex = 1;
    request.initialFolder = FolderOf(lastPath);
    request.fileName.clear();
    request.fileMustExist = true;
    request.hideReadOnly = true;
    return context_.ui.OpenFileDialog(request).value_or(std::string());
}

// ---- filling and clearing ----

void TaskEditorForm::FillTaskFields(std::string_view name) {
    TaskStore& store = Store();
    TaskSettings settings;
    const bool known = store.Find(name) != nullptr;
    store.ReloadTask(name);           // as stored now, also when another program changed it
    store.LoadTask(name, settings);  // an unknown name gets the store's own message
    if (!known) {
        ClearTaskFields();
        return;
    }
    shown_.emplace(std::string(name), settings);
    nameField.SetText(std::string(name));
    ShowSettings(settings);
    // The kind toggle writes its proposed name; the stored name stays.
    nameField.SetText(std::string(name));
    // Both time options stored (the editor never stores them so): the pass
    // applies the window, so the window is what the boxes show.
    if (settings.timeWindow && settings.startTimeOnly) timeWindowBox.SetValue(CheckBox::kChecked);
    SwitchFieldsInUse();
}

void TaskEditorForm::SwitchFieldsInUse() {
    const TaskChecks::FieldsInUse use = TaskChecks::InUse(CurrentInput().settings);
    EnableFurtherSettings(moreSettingsBox.Checked() ? 1 : 0);
    SwitchField(windowStartField, use.timeWindow);
    SwitchField(windowEndField, use.timeWindow);
    SwitchField(fixedStartField, use.fixedStart);
    SwitchField(intervalField, use.interval);
    for (TextBox* field : {&pathField, &delayField, &parametersField}) SwitchField(*field, use.programFields);
    SwitchRunIn(use.programFields);
    SwitchRunOptions(use.programFields);
}

void TaskEditorForm::ShowSettings(const TaskSettings& settings) {
    catchUpChoice_ = settings.catchUp;  // before the kind and the boxes, whose handlers show its default
    for (const auto& [field, control] : fields_) {
        switch (field->form) {
            case StoredForm::Flag:
                static_cast<CheckBox*>(control)->SetValue(field->Flag(settings) ? CheckBox::kChecked
                                                                                : CheckBox::kUnchecked);
                break;
            case StoredForm::Text:
            case StoredForm::IntervalCode: static_cast<TextBox*>(control)->SetText(field->Text(settings)); break;
            case StoredForm::Checked: ShowRunOption(*field, *control, field->Text(settings)); break;
            case StoredForm::TimeOfDay:
                static_cast<TextBox*>(control)->SetText(dates::FormatTime(dates::TimeOfDay(field->Time(settings))));
                break;
            case StoredForm::Kind: static_cast<ComboBox*>(control)->SetListIndex(KindIndex(field->Kind(settings))); break;
            case StoredForm::Place:
                (field->Place(settings) == platform::RunIn::UserSession ? userSessionOption : serviceOption).SetValue(true);
                break;
            case StoredForm::Choice: ShowCatchUp(); break;
        }
    }
}

void TaskEditorForm::ClearTaskFields() {
    shown_.reset();
    nameField.SetText("");
    catchUpChoice_.reset();
    for (OptionButton* option : {&workdaysOption, &weekendOption, &dailyOption}) option->SetValue(false);
    for (const auto& [field, control] : fields_) {
        switch (field->form) {
            case StoredForm::Flag: static_cast<CheckBox*>(control)->SetValue(CheckBox::kUnchecked); break;
            case StoredForm::Text:
            case StoredForm::IntervalCode:
            case StoredForm::TimeOfDay: static_cast<TextBox*>(control)->SetText(""); break;
            case StoredForm::Checked: {
                const TaskSettings& defaults = NewTaskRunOptions();
                ShowRunOption(*field, *control, field->Text(defaults));
                break;
            }
            case StoredForm::Kind: static_cast<ComboBox*>(control)->SetListIndex(KindIndex(TaskKind::Normal)); break;
            // A person who schedules a program expects to see it.
            case StoredForm::Place: userSessionOption.SetValue(true); break;
            case StoredForm::Choice: ShowCatchUp(); break;
        }
    }
}

void TaskEditorForm::EnableFurtherSettings(int flag) {
    if (flag != 0 && flag != 1) return;
    const bool on = flag == 1;
    moreSettingsFrame.SetEnabled(on);
    for (CheckBox& day : dayBoxes) day.SetEnabled(on);
    for (Label* label : {&windowStartLabel, &windowEndLabel, &fixedStartLabel}) label->SetEnabled(on);
    timeWindowBox.SetEnabled(on);
    startTimeOnlyBox.SetEnabled(on);
    if (on) {
        for (OptionButton* option : {&workdaysOption, &weekendOption, &dailyOption}) option->SetEnabled(true);
        if (timeWindowBox.Value() == CheckBox::kChecked) {
            SwitchField(windowStartField, true);
            SwitchField(windowEndField, true);
        }
    } else {
        for (TextBox* field : {&windowStartField, &windowEndField, &fixedStartField}) SwitchField(*field, false);
        for (OptionButton* option : {&workdaysOption, &weekendOption, &dailyOption}) option->SetEnabled(false);
    }
}

// ---- saving ----

TaskChecks::TaskInput TaskEditorForm::CurrentInput() const {
    TaskChecks::TaskInput in;
    in.name = nameField.Text();
    for (const auto& [field, control] : fields_) {
        switch (field->form) {
            case StoredForm::Flag: field->Flag(in.settings) = static_cast<const CheckBox*>(control)->Checked(); break;
            case StoredForm::Text:
            case StoredForm::IntervalCode: field->Text(in.settings) = static_cast<const TextBox*>(control)->Text(); break;
            case StoredForm::Checked: {
                std::string shown;
                if (IsOverlapRow(*field)) {
                    const int index = static_cast<const ComboBox*>(control)->ListIndex();
                    const bool chosen = index >= 0 && index < static_cast<int>(std::size(kOverlapChoices));
                    const OverlapChoice& choice = kOverlapChoices[chosen ? index : OverlapIndex("")];
                    field->Text(in.settings) = OverlapText(choice.overlap);
                    shown = choice.caption;
                } else {
                    shown = static_cast<const TextBox*>(control)->Text();
                    field->Text(in.settings) = shown;
                }
                // Still showing the stored text: it stays as stored (a task without the value keeps none).
                if (shown_ && RunOptionShown(*field, field->Text(shown_->second)) == shown) {
                    field->Text(in.settings) = field->Text(shown_->second);
                }
                break;
            }
            case StoredForm::TimeOfDay: {
                const std::string& typed = static_cast<const TextBox*>(control)->Text();
                field->Time(in.settings) = dates::ParseTime(text::Trim(typed)).value_or(0.0);
                in.SetTimeText(std::get<TimeMember>(field->member), typed);
                break;
            }
            case StoredForm::Kind: {
                const int index = static_cast<const ComboBox*>(control)->ListIndex();
                in.kindSelected = index >= 0 && index < static_cast<int>(std::size(kTaskKinds));
                if (in.kindSelected) field->Kind(in.settings) = kTaskKinds[index].kind;
                break;
            }
            case StoredForm::Place:
                field->Place(in.settings) = static_cast<const OptionButton*>(control)->Value() ? platform::RunIn::UserSession
                                                                                              : platform::RunIn::Service;
                break;
            // The box shows the default while no choice was made; only a choice is stored.
            case StoredForm::Choice: field->Choice(in.settings) = catchUpChoice_; break;
        }
    }
    return in;
}

bool TaskEditorForm::Ask(const char* question) {
    const Handling handling(handling_);
    return context_.ui.MsgBox(question, kTitle, platform::MsgIcon::None, platform::MsgButtons::YesNo) ==
           platform::MsgAnswer::Yes;
}

void TaskEditorForm::OnSave() {
    // Not while a start, stop or restart of the service runs (its waits let messages run).
    if (panel_.Busy()) return;
    const Handling handling(handling_);
    const bool selectedAtStart = taskList.ListIndex() >= 0;
    if (auto refusal = TaskChecks::CheckBeforeSave(CurrentInput(), context_.platform.files)) {
        InputError(*refusal);
        return;
    }
    if (auto refusal = TaskChecks::CheckRunOptions(CurrentInput().settings)) {
        InputError(*refusal);
        return;
    }
    // A program users may change would run as SYSTEM: the user decides.
    if (const auto warning = TaskChecks::WritableProgramWarning(CurrentInput(), context_.pathSecurity);
        warning && !Ask((*warning + kSaveAnywayQuestion).c_str())) {
        return;
    }
    // Stored without surrounding blanks, which would make a second key for the same task.
    const std::string name = text::Trim(nameField.Text());
    // What is compared and written below is read under the writers' lock,
    // so no other program writes in between.
    std::optional<StoreLock> hold;
    if (!TakeWriterLock(hold)) return;
    // The task shown was changed by another program since: overwrite it only
    // when asked to. The question waits without the lock; a change made
    // while it was open is asked about again.
    while (UpdatingMode() && selectedAtStart && shown_) {
        TaskStore& store = Store();
        store.ReloadTask(shown_->first);
        if (store.Find(shown_->first) == nullptr) break;
        TaskSettings now;
        store.LoadTask(shown_->first, now);
        if (now == shown_->second) break;
        hold.reset();
        if (!Ask(kChangedQuestion)) {
            const std::string shownName = shown_->first;
            FillTaskFields(shownName);
            return;
        }
        shown_->second = now;  // the version the user chose to overwrite
        if (!TakeWriterLock(hold)) return;
    }

    // The selected task's name as listed before the list shows the new one
    // (a new spelling of the same name replaces the entry).
    std::optional<std::string> selectedName;
    if (UpdatingMode() && selectedAtStart && taskList.ListIndex() >= 0) selectedName = TaskNameOfItem(taskList.Text());

    const int listed = FindTaskIndex(name, taskList);
    if (listed < 0) {
        taskList.AddItem(name);
    } else {
        taskList.SetList(listed, name);
    }
    for (TextBox* field : {&windowStartField, &windowEndField, &fixedStartField}) {
        if (field->Text().empty()) field->SetText("00:00:00");
    }
    // Updating the selected task under its own name changes its key in
    // place; a changed name renames it (the new key first, the old one after).
    std::optional<std::string> renamedFrom;
    if (selectedName && taskList.ListIndex() >= 0) {
        if (*selectedName != name) renamedFrom = selectedName;
        taskList.RemoveItem(taskList.ListIndex());
    }
    TaskSettings settings = TaskChecks::SettingsToStore(CurrentInput());
    TaskChecks::DropUnreadableRunOptions(settings);
    if (renamedFrom) {
        Store().RenameTask(*renamedFrom, name, settings);
    } else {
        Store().SaveTask(name, settings);
    }
    // Saving a task switches the scheduler on, as opening the editor used to.
    globalSwitchBox.SetValue(CheckBox::kChecked);
    OnGlobalSwitch();  // also when the box showed it on and another program switched it off since
    RefreshTaskList();
    if (const int index = FindTaskIndex(name, taskList); index >= 0) taskList.SetListIndex(index);
    hold.reset();

    // The service reads the tasks when it starts.
    if (panel_.OfferedAction() == ServicePanel::ButtonAction::Stop && UpdatingMode() &&
        Ask(ServicePanel::kRestartQuestion)) {
        panel_.Restart();
    }
    if (taskList.ListCount() == 1 &&
        OptionsFile::ReadOption(context_.platform.files, context_.platform.profile, OptionsFile::Option::Service) == OptionsFile::kStopped &&
        Ask(ServicePanel::kStartQuestion)) {
        panel_.Toggle();
    }
}

// ---- input checks ----

void TaskEditorForm::InputError(const std::string& message, bool withIcon) {
    const Handling handling(handling_);
    context_.ui.MsgBox(message, kTitle, withIcon ? platform::MsgIcon::Exclamation : platform::MsgIcon::None,
                       platform::MsgButtons::Ok);
}

void TaskEditorForm::OnTimeChanged(TextBox& field) {
    const std::string text = field.Text();
    switch (TaskChecks::JudgeTimeText(text)) {
        case TaskChecks::TimeVerdict::Accept: return;
        case TaskChecks::TimeVerdict::Format: InputError(TaskChecks::TimeFormatMessage()); break;
        // Only the single start time's message comes without an icon.
        case TaskChecks::TimeVerdict::InvalidTime: InputError(TaskChecks::InvalidTimeMessage(text), &field != &fixedStartField); break;
    }
    field.SetText("");  // runs this check again, which finds nothing to say
}

void TaskEditorForm::OnCodeChanged(TextBox& field, bool delay) {
    if (TaskChecks::IntervalComplaint(field.Text(), delay) == 0) return;
    InputError(TaskChecks::IntervalFormatMessage());
    field.SetText("");
}

// ---- toggles ----

void TaskEditorForm::SwitchField(TextBox& field, bool on) {
    field.SetEnabled(on);
    field.SetBackColor(on ? kWhite : BackColor());
}

void TaskEditorForm::SwitchRunIn(bool on) {
    runInLabel.SetEnabled(on);
    userSessionOption.SetEnabled(on);
    serviceOption.SetEnabled(on);
}

void TaskEditorForm::SwitchRunOptions(bool on) {
    runFrame.SetEnabled(on);
    for (Label* label : {&overlapLabel, &timeLimitLabel, &timeLimitHint, &successCodesLabel}) label->SetEnabled(on);
    overlapList.SetEnabled(on);
    SwitchField(timeLimitField, on);
    SwitchField(successCodesField, on);
}

void TaskEditorForm::ShowRunOption(const StoredField& field, Control& control, const std::string& stored) {
    if (IsOverlapRow(field)) {
        static_cast<ComboBox&>(control).SetListIndex(OverlapIndex(stored));
    } else {
        static_cast<TextBox&>(control).SetText(RunOptionShown(field, stored));
    }
}

std::string TaskEditorForm::RunOptionShown(const StoredField& field, const std::string& stored) {
    if (IsOverlapRow(field)) return kOverlapChoices[OverlapIndex(stored)].caption;
    // An empty text means the option's default ("0" for the success codes, no time limit).
    if (text::Trim(stored).empty() && field.member == FieldMember(&TaskSettings::successCodes)) {
        return kDefaultSuccessCodesText;
    }
    return stored;
}

void TaskEditorForm::ShowCatchUp() {
    showingCatchUp_ = true;
    catchUpBox.SetValue(CatchesUpAfterGap(CurrentInput().settings) ? CheckBox::kChecked : CheckBox::kUnchecked);
    showingCatchUp_ = false;
}

void TaskEditorForm::OnCatchUpClicked() {
    if (showingCatchUp_) return;  // the default shown, no choice
    catchUpChoice_ = catchUpBox.Checked();
}

void TaskEditorForm::OnTimeWindowClicked() {
    switch (timeWindowBox.Value()) {
        case CheckBox::kChecked:
            SwitchField(windowStartField, true);
            SwitchField(windowEndField, true);
            startTimeOnlyBox.SetValue(CheckBox::kUnchecked);  // undoes "Nur Startzeit" through its own handler
            break;
        case CheckBox::kUnchecked:
            SwitchField(windowStartField, false);
            SwitchField(windowEndField, false);
            break;
        default: break;
    }
    ShowCatchUp();  // the default follows what the task now is
}

void TaskEditorForm::OnStartTimeOnlyClicked() {
    switch (startTimeOnlyBox.Value()) {
        case CheckBox::kChecked:
            SwitchField(fixedStartField, true);
            SwitchField(intervalField, false);
            timeWindowBox.SetValue(CheckBox::kUnchecked);  // undoes "Startzeit/Endzeit" through its own handler
            break;
        case CheckBox::kUnchecked:
            SwitchField(fixedStartField, false);
            SwitchField(intervalField, true);
            break;
        default: break;
    }
    ShowCatchUp();  // the default follows what the task now is
}

void TaskEditorForm::OnMoreSettingsClicked() {
    switch (moreSettingsBox.Value()) {
        case CheckBox::kChecked:
            EnableFurtherSettings(1);
            if (startTimeOnlyBox.Value() == CheckBox::kChecked) {
                SwitchField(intervalField, false);
                SwitchField(fixedStartField, true);
            }
            break;
        case CheckBox::kUnchecked:
            EnableFurtherSettings(0);
            if (!intervalField.Enabled()) SwitchField(intervalField, true);
            break;
        default: break;
    }
    ShowCatchUp();  // the default follows what the task now is
}

void TaskEditorForm::OnDayPreset(int first, int last) {
    for (CheckBox& day : dayBoxes) day.SetValue(CheckBox::kUnchecked);
    for (int i = first; i <= last; ++i) dayBoxes[i].SetValue(CheckBox::kChecked);
}

void TaskEditorForm::OnKindChanged() {
    const int index = kindList.ListIndex();
    if (index < 0 || index >= static_cast<int>(std::size(kTaskKinds))) return;
    const TaskKindInfo& kind = kTaskKinds[index];
    ShowCatchUp();
    nameField.SetText(kind.proposedName);
    for (TextBox* field : {&pathField, &delayField, &parametersField}) SwitchField(*field, kind.startsProgram);
    SwitchRunIn(kind.startsProgram);
    SwitchRunOptions(kind.startsProgram);
}

}  // namespace zamber::manager

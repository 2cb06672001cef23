#include "manager/model/TaskEditorForm.h"

#include <algorithm>
#include <stdexcept>

#include "common/Dates.h"
#include "common/Text.h"
#include "manager/model/FormPos.h"
#include "manager/model/Messages.h"
#include "manager/model/TaskChecks.h"
#include "store/OptionsFile.h"

namespace zamber::manager {

namespace {

// Twips, relative to the container. Left column: the service panel and the
// task list; beside the list the buttons and the kind list; right column:
// the task's settings and, under them, the further settings.
constexpr Placement kLayout[] = {
    {"Image1", -1, 0, 0, frmTestSched::kWidth, 975},
    {"Frame2", -1, 120, 1080, 2400, 1560},
    {"Image2", -1, 180, 330, 480, 480},
    {"Image3", -1, 180, 330, 480, 480},
    {"Label13", -1, 780, 450, 1500, 255},
    {"ProgressBar1", -1, 180, 900, 2040, 210},
    {"btnStartService", -1, 300, 2205, 2040, 375},
    {"chkSchedulerEnabled", -1, 300, 2205, 2040, 375},
    {"Label5", -1, 120, 2775, 2400, 255},
    {"lstApps", -1, 120, 3045, 2400, 4515},
    {"butNew", -1, 2640, 3045, 2160, 420},
    {"butSave", -1, 2640, 3555, 2160, 420},
    {"Label6", -1, 2640, 4125, 2160, 255},
    {"cmbTaskoption", -1, 2640, 4395, 2160, 315},
    {"butRemove", -1, 2640, 4860, 2160, 420},
    {"fraSettings", -1, 4920, 1080, 4800, 3060},
    {"Label1", -1, 120, 360, 1680, 255},
    {"txtAppName", -1, 1860, 330, 1740, 315},
    {"chkAppEnabled", -1, 3720, 345, 960, 285},
    {"Label2", -1, 120, 810, 1680, 255},
    {"txtAppPath", -1, 1860, 780, 2400, 315},
    {"butBrowse", -1, 4320, 780, 360, 315},
    {"Label3", -1, 120, 1260, 1680, 255},
    {"txtAppParameters", -1, 1860, 1230, 2820, 315},
    {"Label4", -1, 120, 1710, 1680, 255},
    {"txtAppInterval", -1, 1860, 1680, 840, 315},
    {"Label9", -1, 120, 2160, 1680, 255},
    {"txtAppDelay", -1, 1860, 2130, 840, 315},
    {"Check3", -1, 120, 2595, 2880, 300},
    {"Frame1", -1, 4920, 4260, 4800, 3300},
    {"Check1", 0, 120, 300, 1380, 285},
    {"Check1", 1, 120, 600, 1380, 285},
    {"Check1", 2, 120, 900, 1380, 285},
    {"Check1", 3, 120, 1200, 1380, 285},
    {"Check1", 4, 1620, 300, 1380, 285},
    {"Check1", 5, 1620, 600, 1380, 285},
    {"Check1", 6, 1620, 900, 1380, 285},
    {"Option1", -1, 3120, 300, 1560, 285},
    {"Option2", -1, 3120, 600, 1560, 285},
    {"Option3", -1, 3120, 900, 1560, 285},
    {"Check2", -1, 120, 1620, 2400, 285},
    {"Label10", -1, 360, 2010, 1020, 255},
    {"Time1", -1, 1440, 1980, 1080, 315},
    {"Label11", -1, 2640, 2010, 780, 255},
    {"Time2", -1, 3480, 1980, 1080, 315},
    {"Check4", -1, 120, 2460, 2400, 285},
    {"Label12", -1, 360, 2850, 1020, 255},
    {"Time3", -1, 1440, 2820, 1080, 315},
};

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

frmTestSched::frmTestSched(ManagerContext& context, TaskEditorEnvironment& environment)
    : Form(context.events, "frmTestSched", FormStyle::MdiChild, kWidth, kHeight),
      Image1(*this, "Image1", "banner_editor"),
      Frame2(*this, "Frame2", "Dienststatus"),
      Image2(*this, "Image2", "light_green", &Frame2),
      Image3(*this, "Image3", "light_red", &Frame2),
      Label13(*this, "Label13", "Dienst gestoppt", &Frame2),
      ProgressBar1(*this, "ProgressBar1", &Frame2),
      btnStartService(*this, "btnStartService", "Dienst starten"),
      chkSchedulerEnabled(*this, "chkSchedulerEnabled", "Orvik Aktiviert"),
      Label5(*this, "Label5", "Taskliste"),
      lstApps(*this, "lstApps", true),
      butNew(*this, "butNew", "Neuen Task erstellen"),
      butSave(*this, "butSave", kAddCaption),
      Label6(*this, "Label6", "Taskoptionen:"),
      cmbTaskoption(*this, "cmbTaskoption"),
      butRemove(*this, "butRemove", "Task entfernen          >>"),
      fraSettings(*this, "fraSettings", "Task Einstellungen"),
      Label1(*this, "Label1", "Name:", &fraSettings),
      txtAppName(*this, "txtAppName", &fraSettings),
      chkAppEnabled(*this, "chkAppEnabled", "Aktiviert", &fraSettings),
      Label2(*this, "Label2", "Pfad:", &fraSettings),
      txtAppPath(*this, "txtAppPath", &fraSettings),
      butBrowse(*this, "butBrowse", " ...", &fraSettings),
      Label3(*this, "Label3", "Parameter: ", &fraSettings),
      txtAppParameters(*this, "txtAppParameters", &fraSettings),
      Label4(*this, "Label4", "Intervalle:", &fraSettings),
      txtAppInterval(*this, "txtAppInterval", &fraSettings),
      Label9(*this, "Label9", "Start Verzögerung:", &fraSettings),
      txtAppDelay(*this, "txtAppDelay", &fraSettings),
      Check3(*this, "Check3", "Weitere Einstellungen", &fraSettings),
      Frame1(*this, "Frame1", "Weitere Einstellungen"),
      Check1(*this, "Check1", {"Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag"},
             &Frame1),
      Option1(*this, "Option1", "Werktags", &Frame1),
      Option2(*this, "Option2", "Wochenende", &Frame1),
      Option3(*this, "Option3", "täglich", &Frame1),
      Check2(*this, "Check2", "Startzeit/Endzeit", &Frame1),
      Label10(*this, "Label10", "Startzeit:", &Frame1),
      Time1(*this, "Time1", &Frame1),
      Label11(*this, "Label11", "Endzeit:", &Frame1),
      Time2(*this, "Time2", &Frame1),
      Check4(*this, "Check4", "Nur Startzeit", &Frame1),
      Label12(*this, "Label12", "Startzeit:", &Frame1),
      Time3(*this, "Time3", &Frame1),
      context_(context),
      environment_(environment),
      panel_({btnStartService, Image3, Label13, ProgressBar1, {&butSave}}, context, environment.eventLog,
             environment.idle),
      fields_(BindFields()) {
    SetCaption(kTitle);
    ProgressBar1.SetVisible(false);
    chkSchedulerEnabled.SetVisible(false);
    for (const TaskKindInfo& kind : kTaskKinds) cmbTaskoption.AddItem(kind.caption);
    for (TextBox* field : {&txtAppName, &txtAppPath, &txtAppParameters, &txtAppInterval, &txtAppDelay, &Time1, &Time2,
                           &Time3}) {
        field->SetBackColor(kWhite);
    }

    lstApps.onClick = [this] { OnTaskSelected(); };
    butNew.onClick = [this] { OnNewTask(); };
    butRemove.onClick = [this] { OnRemoveTask(); };
    butBrowse.onClick = [this] { OnBrowse(); };
    chkSchedulerEnabled.onClick = [this] { OnSchedulerSwitch(); };
    for (TextBox* field : {&Time1, &Time2, &Time3}) field->onChange = [this, field] { OnTimeChanged(*field); };
    txtAppInterval.onChange = [this] { OnCodeChanged(txtAppInterval, false); };
    txtAppDelay.onChange = [this] { OnCodeChanged(txtAppDelay, true); };
    Check2.onClick = [this] { OnTimeWindowClicked(); };
    Check3.onClick = [this] { OnFurtherSettingsClicked(); };
    Check4.onClick = [this] { OnStartTimeOnlyClicked(); };
    Option1.onClick = [this] { OnDayPreset(0, 4); };
    Option2.onClick = [this] { OnDayPreset(5, 6); };
    Option3.onClick = [this] { OnDayPreset(0, 6); };
    cmbTaskoption.onClick = [this] { OnKindChanged(); };
    butSave.onClick = [this] { OnSave(); };
    btnStartService.onClick = [this] { panel_.Toggle(); };
}

LayoutTable frmTestSched::Layout() const { return kLayout; }

std::vector<frmTestSched::FieldControl> frmTestSched::BindFields() {
    std::vector<std::pair<FieldMember, Control*>> controls = {
        {&TaskSettings::enabled, &chkAppEnabled},
        {&TaskSettings::interval, &txtAppInterval},
        {&TaskSettings::delay, &txtAppDelay},
        {&TaskSettings::parameters, &txtAppParameters},
        {&TaskSettings::path, &txtAppPath},
        {&TaskSettings::enhancedOptions, &Check3},
        {&TaskSettings::timeLimitation, &Check2},
        {&TaskSettings::startTime, &Time1},
        {&TaskSettings::stopTime, &Time2},
        {&TaskSettings::startTime2, &Time3},
        {&TaskSettings::startTimeTrigger, &Check4},
        {&TaskSettings::kind, &cmbTaskoption},
    };
    for (std::size_t day = 0; day < kDayFlags.size(); ++day) {
        controls.emplace_back(kDayFlags[day], &Check1[static_cast<int>(day)]);
    }
    std::vector<FieldControl> bound;
    for (const StoredField& field : kTaskFields) {
        const auto it = std::find_if(controls.begin(), controls.end(),
                                     [&](const auto& c) { return c.first == field.member; });
        const ControlKind wanted = field.form == StoredForm::Flag   ? ControlKind::CheckBox
                                   : field.form == StoredForm::Kind ? ControlKind::ComboBox
                                                                    : ControlKind::TextBox;
        if (it == controls.end() || it->second->Kind() != wanted) {
            throw std::logic_error(std::string("the editor has no fitting control for ") + field.valueName);
        }
        bound.push_back({&field, it->second});
    }
    return bound;
}

// ---- opening and closing ----

void frmTestSched::OnLoad() {
    Move(0, 1);
    for (Control* control : Controls()) {
        if (control->Kind() == ControlKind::CheckBox || control->Kind() == ControlKind::OptionButton) {
            control->SetBackColor(BackColor());
        }
    }
    // Opening the editor always switches the scheduler on.
    chkSchedulerEnabled.SetValue(CheckBox::kChecked);
    RefreshTaskList();
    // A service that is not installed ends the program here; a failed lookup
    // has been logged and ends the opening (no kind is selected then, which
    // saving refuses).
    if (panel_.ShowStateAtOpening() == ServicePanel::Opening::LookupFailed) return;
    EnableFurtherSettings(0);
    cmbTaskoption.SetListIndex(0);
}

void frmTestSched::OnUnload() { FormPos::SaveFormPos(context_, *this, Name()); }

// ---- the task list ----

void frmTestSched::RefreshTaskList() {
    lstApps.Clear();
    TaskScheduler& scheduler = Scheduler();
    chkSchedulerEnabled.SetValue(scheduler.SchedulerEnable() ? CheckBox::kChecked : CheckBox::kUnchecked);
    Check3.SetValue(CheckBox::kUnchecked);
    for (CheckBox& day : Check1) day.SetValue(CheckBox::kUnchecked);
    Check2.SetValue(CheckBox::kUnchecked);
    Check4.SetValue(CheckBox::kUnchecked);
    const std::string apps = scheduler.SchedulerApps();
    if (apps.empty()) return;
    // The list comes from the scheduler's own collection, so every name is known to it.
    lstApps.AddItems(text::Split(apps, ','));
}

int frmTestSched::FindTaskIndex(std::string_view name, const ListControl& list) {
    for (int i = 0; i < list.ListCount(); ++i) {
        const std::string& item = list.List(i);
        if (!item.empty() && text::EqualsNoCase(TaskNameOfItem(item), name)) return i;
    }
    return -1;
}

std::string frmTestSched::TaskNameOfItem(std::string_view item) {
    return std::string(item.substr(0, item.find('\t')));
}

void frmTestSched::OnTaskSelected() {
    if (lstApps.ListIndex() < 0) return;  // an empty selection loads nothing
    if (butSave.Caption() == kAddCaption) butSave.SetCaption(kUpdateCaption);
    FillTaskFields(TaskNameOfItem(lstApps.Text()));
    lstApps.SetToolTipText(lstApps.Text());
}

void frmTestSched::OnNewTask() {
    if (butSave.Caption() == kUpdateCaption) butSave.SetCaption(kAddCaption);
    ClearTaskFields();
}

void frmTestSched::OnRemoveTask() {
    if (lstApps.ListIndex() < 0) return;
    const platform::MsgAnswer answer =
        context_.ui.MsgBox(kRemoveQuestion, kTitle, platform::MsgIcon::None, platform::MsgButtons::YesNo);
    if (answer == platform::MsgAnswer::Yes) {
        const std::string name = TaskNameOfItem(lstApps.Text());
        Scheduler().RemoveApp(name);
        lstApps.RemoveItem(lstApps.ListIndex());
        lstApps.SetListIndex(-1);
        ClearTaskFields();
    }
    if (butSave.Caption() == kUpdateCaption) butSave.SetCaption(kAddCaption);
}

void frmTestSched::OnSchedulerSwitch() {
    Scheduler().SetSchedulerEnable(chkSchedulerEnabled.Value() != CheckBox::kUnchecked);
}

// ---- the program file ----

void frmTestSched::OnBrowse() {
    const std::string path = ChooseProgramFile(kBrowseTitle);
    // Cancel keeps what the user typed, and the remembered file with it.
    if (path.empty()) return;
    txtAppPath.SetText(path);
    GetINI::WriteOption(context_.platform.files, context_.platform.profile, GetINI::kLastPath, txtAppPath.Text());
}

std::string frmTestSched::ChooseProgramFile(std::string_view title) {
    const std::string lastPath =
        GetINI::ReadOption(context_.platform.files, context_.platform.profile, GetINI::kLastPath);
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

void frmTestSched::FillTaskFields(std::string_view name) {
    TaskScheduler& scheduler = Scheduler();
    TaskSettings settings;
    const bool known = scheduler.Find(name) != nullptr;
    scheduler.LoadApp(name, settings);  // an unknown name gets the scheduler's own message
    if (!known) {
        ClearTaskFields();
        return;
    }
    txtAppName.SetText(std::string(name));
    ShowSettings(settings);
    // The kind toggle writes its proposed name; the stored name stays.
    txtAppName.SetText(std::string(name));
    // Both time options stored (the editor never stores them so): the pass
    // applies the window, so the window is what the boxes show.
    if (settings.timeLimitation && settings.startTimeTrigger) Check2.SetValue(CheckBox::kChecked);
    SwitchFieldsInUse();
}

void frmTestSched::SwitchFieldsInUse() {
    const TaskChecks::FieldsInUse use = TaskChecks::InUse(CurrentInput().settings);
    EnableFurtherSettings(Check3.Checked() ? 1 : 0);
    SwitchField(Time1, use.timeWindow);
    SwitchField(Time2, use.timeWindow);
    SwitchField(Time3, use.startTime);
    SwitchField(txtAppInterval, use.interval);
    for (TextBox* field : {&txtAppPath, &txtAppDelay, &txtAppParameters}) SwitchField(*field, use.programFields);
}

void frmTestSched::ShowSettings(const TaskSettings& settings) {
    for (const auto& [field, control] : fields_) {
        switch (field->form) {
            case StoredForm::Flag:
                static_cast<CheckBox*>(control)->SetValue(field->Flag(settings) ? CheckBox::kChecked
                                                                                : CheckBox::kUnchecked);
                break;
            case StoredForm::Text:
            case StoredForm::IntervalCode: static_cast<TextBox*>(control)->SetText(field->Text(settings)); break;
            case StoredForm::TimeOfDay:
                static_cast<TextBox*>(control)->SetText(dates::FormatTime(dates::TimeOfDay(field->Time(settings))));
                break;
            case StoredForm::Kind: static_cast<ComboBox*>(control)->SetListIndex(KindIndex(field->Kind(settings))); break;
        }
    }
}

void frmTestSched::ClearTaskFields() {
    txtAppName.SetText("");
    for (OptionButton* option : {&Option1, &Option2, &Option3}) option->SetValue(false);
    for (const auto& [field, control] : fields_) {
        switch (field->form) {
            case StoredForm::Flag: static_cast<CheckBox*>(control)->SetValue(CheckBox::kUnchecked); break;
            case StoredForm::Text:
            case StoredForm::IntervalCode:
            case StoredForm::TimeOfDay: static_cast<TextBox*>(control)->SetText(""); break;
            case StoredForm::Kind: static_cast<ComboBox*>(control)->SetListIndex(KindIndex(TaskKind::Normal)); break;
        }
    }
}

void frmTestSched::EnableFurtherSettings(int flag) {
    if (flag != 0 && flag != 1) return;
    const bool on = flag == 1;
    Frame1.SetEnabled(on);
    for (CheckBox& day : Check1) day.SetEnabled(on);
    for (Label* label : {&Label10, &Label11, &Label12}) label->SetEnabled(on);
    Check2.SetEnabled(on);
    Check4.SetEnabled(on);
    if (on) {
        for (OptionButton* option : {&Option1, &Option2, &Option3}) option->SetEnabled(true);
        if (Check2.Value() == CheckBox::kChecked) {
            SwitchField(Time1, true);
            SwitchField(Time2, true);
        }
    } else {
        for (TextBox* field : {&Time1, &Time2, &Time3}) SwitchField(*field, false);
        for (OptionButton* option : {&Option1, &Option2, &Option3}) option->SetEnabled(false);
    }
}

// ---- saving ----

TaskChecks::TaskInput frmTestSched::CurrentInput() const {
    TaskChecks::TaskInput in;
    in.name = txtAppName.Text();
    for (const auto& [field, control] : fields_) {
        switch (field->form) {
            case StoredForm::Flag: field->Flag(in.settings) = static_cast<const CheckBox*>(control)->Checked(); break;
            case StoredForm::Text:
            case StoredForm::IntervalCode: field->Text(in.settings) = static_cast<const TextBox*>(control)->Text(); break;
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
        }
    }
    return in;
}

bool frmTestSched::Ask(const char* question) {
    return context_.ui.MsgBox(question, kTitle, platform::MsgIcon::None, platform::MsgButtons::YesNo) ==
           platform::MsgAnswer::Yes;
}

void frmTestSched::OnSave() {
    // Not while a start, stop or restart of the service runs (its waits let messages run).
    if (panel_.Busy()) return;
    const bool selectedAtStart = lstApps.ListIndex() >= 0;
    if (auto refusal = TaskChecks::CheckBeforeSave(CurrentInput(), context_.platform.files)) {
        InputError(*refusal);
        return;
    }
    // Stored without surrounding blanks, which would make a second key for the same task.
    const std::string name = text::Trim(txtAppName.Text());

    const int listed = FindTaskIndex(name, lstApps);
    if (listed < 0) {
        lstApps.AddItem(name);
    } else {
        lstApps.SetList(listed, name);
    }
    for (TextBox* field : {&Time1, &Time2, &Time3}) {
        if (field->Text().empty()) field->SetText("00:00:00");
    }
    // Updating the selected task: its old name goes first, so that a changed name renames it.
    if (UpdatingMode() && selectedAtStart && lstApps.ListIndex() >= 0) {
        const std::string old = TaskNameOfItem(lstApps.Text());
        Scheduler().RemoveApp(old);
        lstApps.RemoveItem(lstApps.ListIndex());
    }
    Scheduler().SaveApp(name, TaskChecks::SettingsToStore(CurrentInput()));
    RefreshTaskList();
    if (const int index = FindTaskIndex(name, lstApps); index >= 0) lstApps.SetListIndex(index);

    // The service reads the tasks when it starts.
    if (btnStartService.Caption() == ServicePanel::kStopCaption && UpdatingMode() &&
        Ask(ServicePanel::kRestartQuestion)) {
        panel_.Restart();
    }
    if (lstApps.ListCount() == 1 &&
        GetINI::ReadOption(context_.platform.files, context_.platform.profile, GetINI::kService) == "haltet" &&
        Ask(ServicePanel::kStartQuestion)) {
        panel_.Toggle();
    }
}

// ---- input checks ----

void frmTestSched::InputError(const std::string& message, bool withIcon) {
    context_.ui.MsgBox(message, kTitle, withIcon ? platform::MsgIcon::Exclamation : platform::MsgIcon::None,
                       platform::MsgButtons::Ok);
}

void frmTestSched::OnTimeChanged(TextBox& field) {
    const std::string text = field.Text();
    switch (TaskChecks::JudgeTimeText(text)) {
        case TaskChecks::TimeVerdict::Accept: return;
        case TaskChecks::TimeVerdict::Format: InputError(TaskChecks::TimeFormatMessage()); break;
        // Only the single start time's message comes without an icon.
        case TaskChecks::TimeVerdict::InvalidTime: InputError(TaskChecks::InvalidTimeMessage(text), &field != &Time3); break;
    }
    field.SetText("");  // runs this check again, which finds nothing to say
}

void frmTestSched::OnCodeChanged(TextBox& field, bool delay) {
    if (TaskChecks::IntervalComplaint(field.Text(), delay) == 0) return;
    InputError(TaskChecks::IntervalFormatMessage());
    field.SetText("");
}

// ---- toggles ----

void frmTestSched::SwitchField(TextBox& field, bool on) {
    field.SetEnabled(on);
    field.SetBackColor(on ? kWhite : BackColor());
}

void frmTestSched::OnTimeWindowClicked() {
    switch (Check2.Value()) {
        case CheckBox::kChecked:
            SwitchField(Time1, true);
            SwitchField(Time2, true);
            Check4.SetValue(CheckBox::kUnchecked);  // undoes "Nur Startzeit" through its own handler
            break;
        case CheckBox::kUnchecked:
            SwitchField(Time1, false);
            SwitchField(Time2, false);
            break;
        default: break;
    }
}

void frmTestSched::OnStartTimeOnlyClicked() {
    switch (Check4.Value()) {
        case CheckBox::kChecked:
            SwitchField(Time3, true);
            SwitchField(txtAppInterval, false);
            Check2.SetValue(CheckBox::kUnchecked);  // undoes "Startzeit/Endzeit" through its own handler
            break;
        case CheckBox::kUnchecked:
            SwitchField(Time3, false);
            SwitchField(txtAppInterval, true);
            break;
        default: break;
    }
}

void frmTestSched::OnFurtherSettingsClicked() {
    switch (Check3.Value()) {
        case CheckBox::kChecked:
            EnableFurtherSettings(1);
            if (Check4.Value() == CheckBox::kChecked) {
                SwitchField(txtAppInterval, false);
                SwitchField(Time3, true);
            }
            break;
        case CheckBox::kUnchecked:
            EnableFurtherSettings(0);
            if (!txtAppInterval.Enabled()) SwitchField(txtAppInterval, true);
            break;
        default: break;
    }
}

void frmTestSched::OnDayPreset(int first, int last) {
    for (CheckBox& day : Check1) day.SetValue(CheckBox::kUnchecked);
    for (int i = first; i <= last; ++i) Check1[i].SetValue(CheckBox::kChecked);
}

void frmTestSched::OnKindChanged() {
    const int index = cmbTaskoption.ListIndex();
    if (index < 0 || index >= static_cast<int>(std::size(kTaskKinds))) return;
    const TaskKindInfo& kind = kTaskKinds[index];
    txtAppName.SetText(kind.proposedName);
    for (TextBox* field : {&txtAppPath, &txtAppDelay, &txtAppParameters}) SwitchField(*field, kind.startsProgram);
}

}  // namespace zamber::manager

#include "manager/model/TaskOverviewForm.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <utility>

#include "common/Dates.h"
#include "common/Errors.h"
#include "common/Text.h"
#include "engine/NextRuns.h"
#include "engine/Scheduler.h"
#include "engine/StartOutlook.h"
#include "manager/model/FormPos.h"
#include "store/RegistryPath.h"
#include "svcctl/ServiceByName.h"

namespace zamber::manager {

namespace {

// Margins around the controls, twips.
constexpr int kMargin = 60;
constexpr int kNoteTop = 60;
constexpr int kNoteHeight = 420;  // two lines
constexpr int kTableTop = kNoteTop + kNoteHeight + 60;

// Inside the table's width, with room for its border and a vertical scroll bar.
std::vector<TableView::Column> OverviewColumns() {
    return {{"Task", 1650},          {"Art", 975},       {"Aktiv", 675}, {"Nächster Start", 1755},
            {"Letzter Start", 1755}, {"Ergebnis", 1620}, {"Dauer", 840}};
}

constexpr Placement kLayout[] = {
    {"noteLabel", -1, kMargin * 2, kNoteTop, TaskOverviewForm::kWidth - 4 * kMargin, kNoteHeight},
    {"taskTable", -1, kMargin, kTableTop, TaskOverviewForm::kWidth - 2 * kMargin,
     TaskOverviewForm::kHeight - kTableTop - kMargin},
};

// The kind column: short, the column says what it is.
constexpr std::pair<TaskKind, const char*> kKindTexts[] = {
    {TaskKind::Normal, "Normal"},
    {TaskKind::Reboot, "Reboot"},
    {TaskKind::Shutdown, "Shutdown"},
};

std::optional<int> ParseTwips(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    const std::string t = text::Trim(*text);
    int value = 0;
    const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (error != std::errc{} || end != t.data() + t.size()) return std::nullopt;
    return value;
}

}  // namespace

TaskOverviewForm::TaskOverviewForm(ManagerContext& context, TaskOverviewEnvironment& environment)
    : Form(context.events, "frmTaskOverview", FormStyle::MdiChild, kWidth, kHeight),
      noteLabel(*this, "noteLabel", ""),
      taskTable(*this, "taskTable", OverviewColumns()),
      updateTimer(*this, "updateTimer", kUpdateMs),
      context_(context),
      environment_(environment) {
    SetCaption(kCaption);
    updateTimer.onTimer = [this] { Update(); };
}

TaskOverviewForm::~TaskOverviewForm() {
    if (store_) store_->SetListener(nullptr);
}

LayoutTable TaskOverviewForm::Layout() const { return kLayout; }

// ---- opening and closing ----

void TaskOverviewForm::OnLoad() {
    RestorePosition();
    OpenStore();
    lastRunsStamp_.reset();
    lastRunsRead_ = false;
    published_.reset();
    // The rows are there before the window is first drawn.
    Update();
}

void TaskOverviewForm::OnUnload() {
    FormPos::SaveFormPos(context_, *this, kPositionSection);
    if (store_) store_->SetListener(nullptr);
    store_.reset();
}

// A store of its own, reading everything once and then only what the watch
// tells changed; its flags are held in memory.
void TaskOverviewForm::OpenStore() {
    if (store_) store_->SetListener(nullptr);
    store_ = std::make_unique<TaskStore>(context_.platform.registry, context_.platform.messages,
                                         &environment_.storeWatch);
    store_->SetListener(this);
    tasksChanged_ = true;
}

// Where the user left the window; the window layer's choice when nothing
// readable is stored or the place lies off the main window's area.
void TaskOverviewForm::RestorePosition() {
    platform::Registry& registry = context_.platform.registry;
    const auto left = ParseTwips(FormPos::GetSetting(registry, context_.appName, kPositionSection, FormPos::kLeftValue));
    const auto top = ParseTwips(FormPos::GetSetting(registry, context_.appName, kPositionSection, FormPos::kTopValue));
    if (left && top && *left >= 0 && *top >= 0) Move(*left, *top);
}

// ---- following what changed ----

void TaskOverviewForm::Update() {
    if (!store_) return;
    // A store opened while there was no key to watch takes up the list only
    // at a later change of it: while it holds no task, the list is looked at
    // here (one value).
    if (store_->Count() == 0 && !RegistryPath::ReadValue(context_.platform.registry, kSettingsKeyPath,
                                                         kProgramsValue, "")
                                     .empty()) {
        OpenStore();
    }
    store_->Refresh();  // tells the listener of what other programs wrote
    const bool tasksRead = tasksChanged_;
    if (tasksChanged_) ReadTasks();
    FollowLastRuns();

    std::uint32_t state = 0;
    const bool queried = context_.services.QueryState(ServiceByName::kServiceName, state) == 0;
    const bool serviceUp = queried && ServiceHoldsTimings(state);
    FollowPublished(serviceUp, tasksRead);

    bool switchOn = false;
    try {
        switchOn = store_->GlobalSwitch();
    } catch (const ZamberError&) {
        // No truth value stored: the service reads it as off.
    }
    std::string note;
    if (!switchOn) note = kSwitchOffNote;
    const char* serviceNote = !serviceUp                           ? kServiceStoppedNote
                              : state == platform::kServicePaused ? kServicePausedNote
                                                                   : nullptr;
    if (serviceNote != nullptr) note += (note.empty() ? "" : "\n") + std::string(serviceNote);
    noteLabel.SetCaption(note);

    const StartOutlook outlook(serviceUp, published_.value_or(std::map<std::string, TaskTiming>{}),
                               ReadClock(context_.platform.clock));
    std::vector<TableView::Row> rows;
    rows.reserve(tasks_.size());
    for (const Task& task : tasks_) rows.push_back(RowOf(task, outlook));
    taskTable.SetRows(std::move(rows));
}

void TaskOverviewForm::ReadTasks() {
    tasksChanged_ = false;
    tasks_.clear();
    tasks_.reserve(store_->Count());
    for (const auto& stored : store_->Tasks()) {
        Task task;
        task.name = stored->Key();
        stored->Record().Get(task.settings);
        task.unreadable = stored->Record().Unreadable().has_value();
        tasks_.push_back(std::move(task));
    }
    // In the order of the editor's task list.
    std::stable_sort(tasks_.begin(), tasks_.end(),
                     [](const Task& a, const Task& b) { return ListOrderLess(a.name, b.name); });
}

// Reads LastRuns.txt again only when its stamp changed (or cannot be told).
void TaskOverviewForm::FollowLastRuns() {
    RunRecordFiles records(context_.platform.files);
    const std::optional<platform::FileStamp> stamp = context_.platform.files.Stamp(records.LastRunsPath());
    if (lastRunsRead_ && stamp && lastRunsStamp_ && *stamp == *lastRunsStamp_) return;
    lastRuns_.clear();
    for (RunRecord& record : records.ReadLastRuns()) {
        std::string key = text::FoldCase(record.task);
        lastRuns_.insert_or_assign(std::move(key), std::move(record));
    }
    lastRunsStamp_ = stamp;
    lastRunsRead_ = true;
}

// The timings the service published: read again when the tasks were read
// anew, the service came up, or the watch tells of a change.
void TaskOverviewForm::FollowPublished(bool serviceUp, bool tasksRead) {
    if (!serviceUp) {
        published_.reset();
        return;
    }
    bool read = !published_ || tasksRead || environment_.nextRunsWatch == nullptr;
    if (environment_.nextRunsWatch != nullptr &&
        environment_.nextRunsWatch->Poll(platform::RootKey::LocalMachine, kNextRunsKeyPath) !=
            platform::KeyChange::Unchanged) {
        read = true;
    }
    if (!read) return;
    std::vector<std::string> names;
    names.reserve(tasks_.size());
    for (const Task& task : tasks_) names.push_back(task.name);
    published_ = ReadNextRuns(context_.platform.registry, names);
}

// ---- the rows ----

TableView::Row TaskOverviewForm::RowOf(const Task& task, const StartOutlook& outlook) const {
    TableView::Row row;
    row.cells.resize(kColumnCount);
    row.cells[NameColumn] = task.name;
    row.cells[KindColumn] = KindText(task.settings.kind);
    row.cells[EnabledColumn] = task.settings.enabled ? kEnabledText : kDisabledText;
    if (task.settings.enabled) {
        if (task.unreadable) {
            row.cells[NextColumn] = kUnreadableText;
        } else {
            const auto next = outlook.NextStart(task.name, task.settings);
            row.cells[NextColumn] = next ? TimeText(*next) : kNeverText;
        }
    }
    const auto it = lastRuns_.find(text::FoldCase(task.name));
    if (it != lastRuns_.end()) {
        const RunRecord& run = it->second;
        row.cells[LastColumn] = TimeText(run.start);
        row.cells[ResultColumn] = ResultText(run);
        if (const auto seconds = run.Duration()) {
            row.cells[DurationColumn] = DurationText(*seconds);
        } else if (run.outcome == RunOutcome::Running) {
            row.cells[DurationColumn] = DurationText(std::max<std::int64_t>(0, outlook.Now().wall - run.start));
        }
        row.marked = IsFailure(run.outcome);
    }
    return row;
}

std::string TaskOverviewForm::TimeText(std::int64_t serialSeconds) {
    const dates::DateParts p = dates::ToParts(dates::FromSerialSeconds(serialSeconds));
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d.%02d.%02d %02d:%02d:%02d", p.day, p.month, p.year % 100, p.hour,
                  p.minute, p.second);
    return buffer;
}

std::string TaskOverviewForm::ResultText(const RunRecord& record) {
    std::string text = OutcomeLabel(record.outcome);
    if (record.exitCode) text += " (Code " + ExitCodeText(*record.exitCode) + ")";
    return text;
}

std::string TaskOverviewForm::KindText(TaskKind kind) {
    for (const auto& [known, text] : kKindTexts) {
        if (known == kind) return text;
    }
    return "unbekannt (" + std::to_string(static_cast<int>(kind)) + ")";
}

}  // namespace zamber::manager

#include "engine/TaskScheduler.h"

#include <algorithm>

#include "common/Errors.h"
#include "common/Text.h"
#include "engine/IntervalCodes.h"
#include "engine/LogFile.h"
#include "engine/TaskSchedulerImpl.h"
#include "store/RegistryPath.h"
#include "store/TaskName.h"

namespace zamber {

namespace {

// Runs one step of LoadTask, SaveTask or RemoveTask; a raised error skips only that step.
template <typename F>
void Step(F&& f) {
    try {
        f();
    } catch (const ZamberError&) {
    }
}

// The key the store lives under, as the registry seam names it.
struct BaseKey {
    platform::RootKey root;
    std::string subKey;
};
const BaseKey& TheBaseKey() {
    static const BaseKey base = [] {
        std::string path = kBaseKeyPath;
        std::string hive;
        std::string subKey;
        RegistryPath::SplitPath(path, hive, subKey);
        return BaseKey{RegistryPath::RootKeyOf(hive), subKey};
    }();
    return base;
}

std::string StoredSwitch(platform::Registry& registry) {
    return RegistryPath::ReadValue(registry, kSettingsKeyPath, kSwitchValue, "False");
}

// A truth value, or nothing for a text that is none.
std::optional<bool> JudgeTruth(std::string_view stored) {
    try {
        return text::ToBool(stored);
    } catch (const ZamberError&) {
        return std::nullopt;
    }
}

// Whether what was held of a key is still what it holds: its last-write time
// is the one it had then, and was older than that read by a margin, so that
// a write within the resolution of the registry's clock after the read could
// not have left the same time. A key that is missing is read every time.
bool StampStillTells(const std::optional<std::uint64_t>& stamp, const std::optional<std::uint64_t>& heldStamp,
                     std::uint64_t heldAt) {
    constexpr std::uint64_t kMargin = 2 * 10'000'000;  // two seconds in 100-ns units
    return stamp && heldStamp && *stamp == *heldStamp && *heldStamp + kMargin <= heldAt;
}

// The stored form of the task list: the names in collection order, joined by ",".
std::string JoinNames(const std::vector<std::shared_ptr<TaskEntry>>& entries) {
    std::string list;
    for (const auto& e : entries) {
        if (!list.empty()) list += ',';
        list += e->program->Name();
    }
    return list;
}

}  // namespace

ClockReading ReadClock(platform::Clock& clock) {
    dates::DateParts p = clock.LocalNow();
    p.millisecond = 0;  // the scheduler works in whole seconds
    return {dates::ToSerialSeconds(dates::FromParts(p)), clock.ElapsedMilliseconds()};
}

// --- Impl ---------------------------------------------------------------

TaskTiming TaskEntry::Timing() const {
    TaskTiming t;
    t.nextRun = dates::ToSerialSeconds(program->NextRunTime());
    t.lastLook = lastLook;
    t.firedDay = firedDay;
    return t;
}

bool TaskEntry::SetTiming(const TaskTiming& t) {
    const bool shownChange = dates::ToSerialSeconds(program->NextRunTime()) != t.nextRun || firedDay != t.firedDay;
    program->SetNextRunTime(dates::FromSerialSeconds(t.nextRun));
    lastLook = t.lastLook;
    firedDay = t.firedDay;
    return shownChange;
}

void TaskEntry::TakeTimes() {
    const TaskRecord& p = *program;
    times = TimesOf(p.Interval(), p.Delay(), p.Kind(), p.WindowStart(), p.WindowEnd(), p.FixedStartTime());
}

ClockReading SchedulerState::Now() {
    const ClockReading now = ReadClock(platform.clock);
    if (latestSeen != std::numeric_limits<std::int64_t>::min() && now.wall < latestSeen) {
        for (auto& e : entries) {
            TaskTiming t = e->Timing();
            AfterClockBack(t, e->times, latestSeen, now.wall);
            SetTiming(*e, t);
        }
    }
    latestSeen = now.wall;
    return now;
}

void SchedulerState::ForgetMissed() {
    const ClockReading now = Now();
    for (auto& e : entries) e->lastLook = now;
}

TaskEntry* SchedulerState::FindEntry(std::string_view name) {
    const auto it = index.find(text::FoldCase(text::Trim(name)));
    return it == index.end() ? nullptr : entries[it->second].get();
}

void SchedulerState::RebuildIndex() {
    index.clear();
    for (std::size_t i = 0; i < entries.size(); ++i) index.emplace(text::FoldCase(entries[i]->key), i);
}

void SchedulerState::SetTiming(TaskEntry& e, const TaskTiming& timing) {
    if (e.SetTiming(timing)) ++timingChanges;
}

void SchedulerState::SetFirstRunTime(TaskEntry& e, ClockReading now) {
    e.TakeTimes();
    ++timingChanges;  // a task loaded or added is shown, whatever its time
    e.SetTiming(FirstTiming(e.times, now));
}

void SchedulerState::StorePrograms() {
    RegistryPath::WriteValue(platform.registry, kSettingsKeyPath, kProgramsValue, JoinNames(entries));
}

void SchedulerState::RefreshHeld() {
    if (watch == nullptr) return;
    const BaseKey& base = TheBaseKey();
    const platform::KeyChange change = watch->Poll(base.root, base.subKey);
    if (change == platform::KeyChange::Unchanged && holding) return;
    if (change == platform::KeyChange::Unwatched) {
        if (!holding) return;
        for (auto& e : entries) {
            e->program->ReleaseFlags();
            e->heldStamp.reset();
        }
        holding = false;
        heldSwitch.reset();
        switchStamp.reset();
        return;
    }
    // Something below the base key changed: the keys written since they were
    // held are read again, as their last-write times tell.
    const std::uint64_t now = platform.registry.StampTime();
    std::unordered_map<std::string, std::uint64_t> stamps;
    if (const auto keys = platform.registry.SubKeyStamps(base.root, base.subKey)) {
        for (const platform::SubKeyStamp& k : *keys) stamps.emplace(text::FoldCase(k.name), k.lastWrite);
    }
    auto stampOf = [&](std::string_view name) -> std::optional<std::uint64_t> {
        const auto it = stamps.find(text::FoldCase(name));
        return it == stamps.end() ? std::nullopt : std::optional<std::uint64_t>(it->second);
    };
    for (auto& e : entries) {
        const std::optional<std::uint64_t> stamp = stampOf(e->program->Name());
        if (holding && e->program->HoldsFlags() && StampStillTells(stamp, e->heldStamp, e->heldAt)) continue;
        e->program->HoldFlags();
        e->heldStamp = stamp;
        e->heldAt = now;
    }
    const std::optional<std::uint64_t> settings = stampOf(kSettingsKeyName);
    if (!holding || !StampStillTells(settings, switchStamp, switchAt)) {
        heldSwitch = JudgeTruth(StoredSwitch(platform.registry));
        switchStamp = settings;
        switchAt = now;
    }
    holding = true;
}

bool SchedulerState::Switch() {
    RefreshHeld();
    if (!holding) return text::ToBool(StoredSwitch(platform.registry));
    if (!heldSwitch) RaiseError(kErrTypeMismatch);
    return *heldSwitch;
}

const std::string& SchedulerState::ShowTask() {
    // The elapsed clock measures the settling: a wall clock set back would stretch it.
    return showTask.Read(platform.files, platform.profile,
                         static_cast<std::int64_t>(platform.clock.ElapsedMilliseconds() / 1000));
}

void SchedulerState::ShowLookupError(const char* operation, std::int32_t number) {
    platform.messages.ShowMessage(std::string(operation) + " - Error: " + std::to_string(number) + ", " +
                                  StandardErrorDescription(number));
}

void SchedulerState::ReportLostLogLines() {
    if (lostLogLines == 0) return;
    const std::uint64_t lines = lostLogLines;
    lostLogLines = 0;
    platform.messages.ShowMessage(LogFile::LostLinesText(lines));
}

// --- TaskScheduler ------------------------------------------------------

TaskScheduler::TaskScheduler(platform::Platform& platform, platform::RegistryWatch* watch)
    : impl_(std::make_unique<Impl>(platform, watch)) {
    Impl& s = *impl_;
    const std::string list = RegistryPath::ReadValue(s.platform.registry, kSettingsKeyPath, kProgramsValue, "");
    if (list.empty()) return;
    for (const std::string& element : text::Split(list, ',')) {
        std::string key = text::Trim(element);
        // A blank element is no task; a repeated name is the same task key.
        if (key.empty() || s.FindEntry(key) != nullptr) continue;
        auto entry = std::make_shared<TaskEntry>();
        entry->program = std::make_unique<TaskRecord>(s.platform.registry);
        entry->program->Load(kBaseKeyPath, element);
        entry->key = std::move(key);
        s.SetFirstRunTime(*entry, s.Now());
        s.index.emplace(text::FoldCase(entry->key), s.entries.size());
        s.entries.push_back(std::move(entry));
    }
}

TaskScheduler::~TaskScheduler() {
    // Lines lost while the log stayed locked up to the end are reported now.
    try {
        impl_->ReportLostLogLines();
    } catch (...) {
    }
}

void TaskScheduler::LoadTask(std::string_view name, TaskSettings& out) {
    TaskEntry* e = impl_->FindEntry(name);
    if (e == nullptr) {
        impl_->ShowLookupError("LoadApp", kErrInvalidArgument);
        return;
    }
    impl_->RefreshHeld();
    e->program->Get(out);
}

void TaskScheduler::SaveTask(std::string_view name, const TaskSettings& settings) {
    Impl& s = *impl_;
    if (TaskName::Check(name)) {
        s.ShowLookupError("SaveApp", kErrInvalidArgument);
        return;
    }
    TaskEntry* e = s.FindEntry(name);
    const bool added = e == nullptr;
    if (added) {
        auto entry = std::make_shared<TaskEntry>();
        entry->program = std::make_unique<TaskRecord>(s.platform.registry);
        entry->program->Load(kBaseKeyPath, name);
        if (s.holding) entry->program->HoldFlags();
        entry->key = entry->program->Name();
        s.index.emplace(text::FoldCase(entry->key), s.entries.size());
        s.entries.push_back(std::move(entry));
        ++s.generation;
        e = s.entries.back().get();
    }
    TaskRecord& p = *e->program;
    p.Set(settings);
    e->TakeTimes();
    Step([&] { p.Save(); });
    // A new task starts like one loaded now; an existing one keeps its run time.
    if (added) s.SetFirstRunTime(*e, s.Now());
    Step([&] { s.StorePrograms(); });
}

void TaskScheduler::RemoveTask(std::string_view name) {
    Impl& s = *impl_;
    TaskEntry* e = s.FindEntry(name);
    if (e == nullptr) {
        s.ShowLookupError("RemoveApp", kErrInvalidArgument);
        return;
    }
    Step([&] { e->program->Remove(); });
    std::erase_if(s.entries, [e](const auto& p) { return p.get() == e; });
    s.RebuildIndex();
    ++s.generation;
    Step([&] { s.StorePrograms(); });
}

void TaskScheduler::ForgetMissed() { impl_->ForgetMissed(); }

std::vector<TaskScheduler::PlannedStart> TaskScheduler::NextStarts() {
    Impl& s = *impl_;
    const ClockReading now = s.Now();
    std::vector<PlannedStart> planned;
    planned.reserve(s.entries.size());
    for (const auto& e : s.entries) {
        const TaskRecord& p = *e->program;
        PlannedStart start{e->key, std::nullopt};
        TaskSettings settings;
        settings.interval = p.Interval();
        settings.delay = p.Delay();
        settings.kind = p.Kind();
        settings.windowStart = p.WindowStart();
        settings.windowEnd = p.WindowEnd();
        settings.fixedStartTime = p.FixedStartTime();
        try {
            for (const StoredField& field : kTaskFields) {
                if (field.form == StoredForm::Flag) field.Flag(settings) = p.GetFlag(std::get<FlagMember>(field.member));
            }
            if (const auto next = NextStart(settings, e->Timing(), now)) start.next = dates::FromSerialSeconds(*next);
        } catch (const ZamberError&) {
            // A flag that is no truth value ends every pass that reads it.
        }
        planned.push_back(std::move(start));
    }
    return planned;
}

std::uint64_t TaskScheduler::TimingsVersion() const { return impl_->generation + impl_->timingChanges; }

std::vector<TaskScheduler::TimedTask> TaskScheduler::Timings() const {
    std::vector<TimedTask> timings;
    timings.reserve(impl_->entries.size());
    for (const auto& e : impl_->entries) timings.push_back({e->key, e->Timing()});
    return timings;
}

bool TaskScheduler::GlobalSwitch() const { return impl_->Switch(); }

void TaskScheduler::SetGlobalSwitch(bool on) {
    RegistryPath::WriteValue(impl_->platform.registry, kSettingsKeyPath, kSwitchValue, text::BoolText(on));
    // A held switch stays true to the registry, also when the write failed.
    if (impl_->holding) impl_->heldSwitch = JudgeTruth(StoredSwitch(impl_->platform.registry));
}

std::string TaskScheduler::TaskListText() const { return JoinNames(impl_->entries); }

std::size_t TaskScheduler::Count() const { return impl_->entries.size(); }

const TaskRecord* TaskScheduler::Find(std::string_view name) const {
    const TaskEntry* e = impl_->FindEntry(name);
    return e == nullptr ? nullptr : e->program.get();
}

std::vector<std::string> TaskScheduler::Names() const {
    std::vector<std::string> names;
    names.reserve(impl_->entries.size());
    for (const auto& e : impl_->entries) names.push_back(e->key);
    return names;
}

}  // namespace zamber

#include "engine/TaskScheduler.h"

#include <algorithm>

#include "common/Errors.h"
#include "common/Text.h"
#include "engine/IntervalCodes.h"
#include "engine/TaskSchedulerImpl.h"
#include "store/M_Registry.h"
#include "store/TaskName.h"

namespace zamber {

namespace {

// Runs one step of LoadApp, SaveApp or RemoveApp; a raised error skips only that step.
template <typename F>
void Step(F&& f) {
    try {
        f();
    } catch (const ZamberError&) {
    }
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

void TaskEntry::SetTiming(const TaskTiming& t) {
    program->SetNextRunTime(dates::FromSerialSeconds(t.nextRun));
    lastLook = t.lastLook;
    firedDay = t.firedDay;
}

void TaskEntry::TakeTimes() {
    const CProgram& p = *program;
    times = TimesOf(p.Interval(), p.Delay(), p.Kind(), p.StartTime(), p.StopTime(), p.StartTime2());
}

ClockReading SchedulerState::Now() {
    const ClockReading now = ReadClock(platform.clock);
    if (latestSeen != std::numeric_limits<std::int64_t>::min() && now.wall < latestSeen) {
        for (auto& e : entries) {
            TaskTiming t = e->Timing();
            AfterClockBack(t, e->times, latestSeen, now.wall);
            e->SetTiming(t);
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

void SchedulerState::SetFirstRunTime(TaskEntry& e, ClockReading now) {
    e.TakeTimes();
    e.SetTiming(FirstTiming(e.times, now));
}

void SchedulerState::StorePrograms() {
    M_Registry::SetRegValue(platform.registry, kSettingsKeyPath, "Programs", JoinNames(entries));
}

void SchedulerState::ShowLookupError(const char* operation, std::int32_t number) {
    platform.messages.ShowMessage(std::string(operation) + " - Error: " + std::to_string(number) + ", " +
                                  StandardErrorDescription(number));
}

// --- TaskScheduler ------------------------------------------------------

TaskScheduler::TaskScheduler(platform::Platform& platform) : impl_(std::make_unique<Impl>(platform)) {
    Impl& s = *impl_;
    const std::string list = M_Registry::GetRegValue(s.platform.registry, kSettingsKeyPath, "Programs", "");
    if (list.empty()) return;
    for (const std::string& element : text::Split(list, ',')) {
        std::string key = text::Trim(element);
        // A blank element is no task; a repeated name is the same task key.
        if (key.empty() || s.FindEntry(key) != nullptr) continue;
        auto entry = std::make_shared<TaskEntry>();
        entry->program = std::make_unique<CProgram>(s.platform.registry);
        entry->program->Load(kBaseKeyPath, element);
        entry->key = std::move(key);
        s.SetFirstRunTime(*entry, s.Now());
        s.index.emplace(text::FoldCase(entry->key), s.entries.size());
        s.entries.push_back(std::move(entry));
    }
}

TaskScheduler::~TaskScheduler() = default;

void TaskScheduler::LoadApp(std::string_view name, TaskSettings& out) {
    TaskEntry* e = impl_->FindEntry(name);
    if (e == nullptr) {
        impl_->ShowLookupError("LoadApp", kErrInvalidArgument);
        return;
    }
    e->program->Get(out);
}

void TaskScheduler::SaveApp(std::string_view name, const TaskSettings& settings) {
    Impl& s = *impl_;
    if (TaskName::Check(name)) {
        s.ShowLookupError("SaveApp", kErrInvalidArgument);
        return;
    }
    TaskEntry* e = s.FindEntry(name);
    const bool added = e == nullptr;
    if (added) {
        auto entry = std::make_shared<TaskEntry>();
        entry->program = std::make_unique<CProgram>(s.platform.registry);
        entry->program->Load(kBaseKeyPath, name);
        entry->key = entry->program->Name();
        s.index.emplace(text::FoldCase(entry->key), s.entries.size());
        s.entries.push_back(std::move(entry));
        ++s.generation;
        e = s.entries.back().get();
    }
    CProgram& p = *e->program;
    p.Set(settings);
    e->TakeTimes();
    Step([&] { p.Save(); });
    // A new task starts like one loaded now; an existing one keeps its run time.
    if (added) s.SetFirstRunTime(*e, s.Now());
    Step([&] { s.StorePrograms(); });
}

void TaskScheduler::RemoveApp(std::string_view name) {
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
        const CProgram& p = *e->program;
        PlannedStart start{e->key, std::nullopt};
        TaskSettings settings;
        settings.interval = p.Interval();
        settings.delay = p.Delay();
        settings.kind = p.Kind();
        settings.startTime = p.StartTime();
        settings.stopTime = p.StopTime();
        settings.startTime2 = p.StartTime2();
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

std::vector<TaskScheduler::TimedTask> TaskScheduler::Timings() const {
    std::vector<TimedTask> timings;
    timings.reserve(impl_->entries.size());
    for (const auto& e : impl_->entries) timings.push_back({e->key, e->Timing()});
    return timings;
}

bool TaskScheduler::SchedulerEnable() const {
    return text::ToBool(M_Registry::GetRegValue(impl_->platform.registry, kSettingsKeyPath, "SchedulerEnable", "False"));
}

void TaskScheduler::SetSchedulerEnable(bool on) {
    M_Registry::SetRegValue(impl_->platform.registry, kSettingsKeyPath, "SchedulerEnable", text::BoolText(on));
}

std::string TaskScheduler::SchedulerApps() const { return JoinNames(impl_->entries); }

std::size_t TaskScheduler::Count() const { return impl_->entries.size(); }

const CProgram* TaskScheduler::Find(std::string_view name) const {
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

/*
 * Keeps the scheduler's per-task state between passes and ties the rules of ScheduleRules to the
 * clock, the task store, the log file and the message channel. Each stored task becomes a
 * ScheduledTask, owned by tasks and looked up by StoredTask address through byTask. Its times come
 * from TakeTimes and its first timing from FirstTiming, and the store's TaskAdded, TaskChanged and
 * TaskRemoved calls keep both containers in step. Every clock reading goes through Now, which
 * applies AfterClockBack to all tasks when the wall clock went back. Counters of list and timing
 * changes make up TimingsVersion, and stored-value and log problems are reported once each.
 */
#include "engine/Scheduler.h"

#include <algorithm>

#include "common/Errors.h"
#include "engine/LogFile.h"
#include "engine/SchedulerState.h"

namespace zamber {

ClockReading ReadClock(platform::Clock& clock) {
    dates::DateParts p = clock.LocalNow();
    // Dropping the milliseconds before the conversion makes every reading within one second map to
    // the same serial second.
    p.millisecond = 0;  // the scheduler works in whole seconds
    return {dates::ToSerialSeconds(dates::FromParts(p)), clock.ElapsedMilliseconds()};
}

// --- state ----------------------------------------------------------------

std::string UnreadableValueText(std::string_view task, const TaskRecord::UnreadableValue& value) {
    const char* expected = "";
    switch (value.form) {
        case StoredForm::Flag:
        case StoredForm::Choice: expected = "True oder False"; break;
        case StoredForm::Place: expected = "Service oder User"; break;
        case StoredForm::TimeOfDay: expected = "eine Uhrzeit wie 08:30:00"; break;
        case StoredForm::Kind: expected = "eine ganze Zahl (0 Programm, 1 Neustart, 2 Herunterfahren)"; break;
        case StoredForm::Text:
        case StoredForm::IntervalCode: expected = "ein Text"; break;
        case StoredForm::Checked: expected = RunOptionExpectation(value.valueName); break;
    }
    // The message names the task, the stored value's name, its raw text and the expected form for
    // that StoredForm. Checked values take their expectation from RunOptionExpectation.
    return "Task: <" + std::string(task) + "> wird nicht ausgeführt: Der Wert \"" + value.valueName + "\" enthält \"" +
           value.stored + "\", erwartet wird " + expected + ". Die anderen Tasks laufen weiter.";
}

std::string SkippedNameText(const TaskStore::SkippedName& name) {
    std::string why;
    switch (name.why) {
        case TaskStore::SkippedName::Why::NoKey: why = "es gibt keinen Schlüssel dieses Namens"; break;
        case TaskStore::SkippedName::Why::SettingsKey: why = "es ist der Schlüssel der Einstellungen"; break;
        case TaskStore::SkippedName::Why::BadName: why = "kein Task kann so heißen"; break;
    }
    return "Der Name <" + name.name + "> in der Liste der Tasks (Programs) wird übersprungen: " + why + ".";
}

void ScheduledTask::TakeTimes() {
    // The record's times are converted once here, so the rules read them from memory instead of
    // from the record at each pass.
    const TaskRecord& p = Record();
    times = TimesOf(p.Interval(), p.Delay(), p.Kind(), p.WindowStart(), p.WindowEnd(), p.FixedStartTime(),
                    p.CatchUp());
    runOptions = p.StoredRunOptions();
}

ClockReading SchedulerState::Now() {
    const ClockReading now = ReadClock(seams.clock);
    // The min sentinel means nothing has been read yet, so the first reading never counts as a
    // step back. A later reading below latestSeen is a wall clock set back, and every task gets
    // AfterClockBack through SetTiming so the change is counted.
    if (latestSeen != std::numeric_limits<std::int64_t>::min() && now.wall < latestSeen) {
        for (auto& t : tasks) {
            TaskTiming timing = t->timing;
            AfterClockBack(timing, t->times, latestSeen, now.wall);
            SetTiming(*t, timing);
        }
    }
    // This is stored on every call, including those from Stamp and NextStarts, so a step back is
    // handled at whichever reading sees it first.
    latestSeen = now.wall;
    return now;
}

void SchedulerState::ForgetMissed() {
    const ClockReading now = Now();
    // Forget only marks a gap and moves lastLook, leaving nextRun and firedDay alone, so it
    // bypasses SetTiming and counts no change.
    for (auto& t : tasks) Forget(t->timing, now);
}

ScheduledTask* SchedulerState::FindTask(std::string_view name) {
    const TaskRecord* record = store.Find(name);
    if (record == nullptr) return nullptr;
    for (auto& t : tasks) {
        // The store resolves the name, and the task is matched by record address. A name the store
        // knows but this scheduler does not hold yields null.
        if (&t->Record() == record) return t.get();
    }
    return nullptr;
}

void SchedulerState::SetTiming(ScheduledTask& t, const TaskTiming& timing) {
    // What other programs are shown of it: the next run time and the day of the last fixed start.
    if (t.timing.nextRun != timing.nextRun || t.timing.firedDay != timing.firedDay) ++timingChanges;
    t.timing = timing;
}

void SchedulerState::SetFirstTiming(ScheduledTask& t, ClockReading now, bool atServiceStart) {
    t.TakeTimes();
    ++timingChanges;  // a task loaded or added is shown, whatever its time
    t.timing = FirstTiming(t.times, now, atServiceStart);
}

void SchedulerState::Append(const StoredTask& task, ClockReading now, bool atServiceStart) {
    auto scheduled = std::make_shared<ScheduledTask>();
    scheduled->task = task.shared_from_this();
    SetFirstTiming(*scheduled, now, atServiceStart);
    // byTask holds a raw pointer into the shared_ptr that tasks owns. TaskRemoved erases both
    // together so the map never outlives its entry. shared_from_this requires the StoredTask to be
    // owned by a shared_ptr already.
    byTask.emplace(&task, scheduled.get());
    tasks.push_back(std::move(scheduled));
}

const std::string& SchedulerState::ShowTask() {
    // The elapsed clock measures the settling: a wall clock set back would stretch it.
    return showTask.Read(seams.files, seams.profile, static_cast<std::int64_t>(seams.clock.ElapsedMilliseconds() / 1000));
}

void SchedulerState::NoteRotation(LogFile::Rotation rotation) {
    if (rotation != LogFile::Rotation::Blocked) {
        // Renamed, or not due (the file was emptied or removed by hand): a new block is a new report.
        blockedRenames = 0;
        blockedRenamesReported = false;
        return;
    }
    // The counter grows on every blocked rotation, but the message is shown once, when it reaches
    // kBlockedRenamesReported. After that it stays silent until a rotation that is not blocked
    // resets the flag.
    if (++blockedRenames < LogFile::kBlockedRenamesReported || blockedRenamesReported) return;
    blockedRenamesReported = true;
    seams.messages.ShowMessage(LogFile::RotationBlockedText());
}

std::string SchedulerState::Stamp() {
    // This calls Now, so writing a stamp can itself trigger clock-back handling for all tasks.
    return "[" + seams.clock.FormatGeneralDate(dates::FromSerialSeconds(Now().wall)) + "]";
}

void SchedulerState::WriteLog(const std::string& line) {
    LogFile log(seams.files);
    LogFile::Rotation rotation = LogFile::Rotation::NotDue;
    try {
        log.WriteLog(line, &rotation);
    } catch (const ZamberError&) {
        // The rotation may have been set before the write threw, so it is still noted. The lost
        // line is only counted and is reported after the next successful write.
        NoteRotation(rotation);
        ++lostLogLines;
        return;
    }
    NoteRotation(rotation);
    ReportLostLogLines();
}

void SchedulerState::ReportLostLogLines() {
    if (lostLogLines == 0) return;
    const std::uint64_t lines = lostLogLines;
    // The counter is cleared before the message is shown, so the same lines are reported at most
    // once.
    lostLogLines = 0;
    seams.messages.ShowMessage(LogFile::LostLinesText(lines));
}

bool SchedulerState::HasUnreadableValue(const ScheduledTask& t) {
    const std::optional<TaskRecord::UnreadableValue> bad = t.Record().Unreadable();
    const StoredTask* task = t.task.get();
    if (!bad) {
        reportedUnreadable.erase(task);
        return false;
    }
    const auto it = reportedUnreadable.find(task);
    // The message is shown only when no report exists for this task or its unreadable value
    // differs from the one reported. The same bad value at later passes stays silent, while a
    // different one is reported again.
    if (it == reportedUnreadable.end() || !(it->second == *bad)) {
        reportedUnreadable.insert_or_assign(task, *bad);
        seams.messages.ShowMessage(UnreadableValueText(t.task->Key(), *bad));
    }
    return true;
}

void SchedulerState::ReportSkippedNames() {
    const std::vector<TaskStore::SkippedName>& skipped = store.Skipped();
    // An unchanged list shows nothing. Otherwise only names absent from the last report are shown,
    // for example 25 new names give 10 messages plus one that counts the other 15.
    if (skipped == reportedSkipped) return;
    // One entry for each name, up to a bound: a damaged list of thousands of
    // names gives one more entry that counts the rest.
    constexpr std::size_t kNamedEntries = 10;
    std::size_t told = 0;
    std::size_t untold = 0;
    for (const TaskStore::SkippedName& name : skipped) {
        if (std::find(reportedSkipped.begin(), reportedSkipped.end(), name) != reportedSkipped.end()) continue;
        if (told < kNamedEntries) {
            seams.messages.ShowMessage(SkippedNameText(name));
            ++told;
        } else {
            ++untold;
        }
    }
    if (untold > 0) {
        seams.messages.ShowMessage("Weitere " + std::to_string(untold) +
                                   " Namen in der Liste der Tasks (Programs) werden übersprungen.");
    }
    reportedSkipped = skipped;
}

void SchedulerState::TaskAdded(const StoredTask& task) {
    // A new task starts like one loaded now, without the gap of a service start.
    Append(task, Now(), false);
    ++listChanges;
}

void SchedulerState::TaskChanged(const StoredTask& task) {
    // The rules see its new times from now on, and its timing follows them.
    const auto it = byTask.find(&task);
    // A change to a task this scheduler does not hold is ignored.
    if (it == byTask.end()) return;
    ScheduledTask& t = *it->second;
    const TaskTimes before = t.times;
    t.TakeTimes();
    TaskTiming timing = t.timing;
    AfterChange(timing, before, t.times, Now());
    SetTiming(t, timing);
}

void SchedulerState::TaskRemoved(const StoredTask& task) {
    // The unreadable-value memory is cleared even for a task that is not held, so a task later
    // added at the same address is reported afresh.
    reportedUnreadable.erase(&task);
    const auto it = byTask.find(&task);
    if (it == byTask.end()) return;
    const ScheduledTask* gone = it->second;
    byTask.erase(it);
    std::erase_if(tasks, [gone](const auto& t) { return t.get() == gone; });
    ++listChanges;
}

// --- Scheduler --------------------------------------------------------------

Scheduler::Scheduler(TaskStore& store, const Seams& seams) : impl_(std::make_unique<Impl>(store, seams)) {
    Impl& s = *impl_;
    // Each task reads the clock on its own call to Now while it is loaded.
    s.tasks.reserve(store.Count());
    // Created as the service starts: the time before it is a gap's.
    for (const auto& task : store.Tasks()) s.Append(*task, s.Now(), true);
    // The listener is attached only after the initial load, so the loop above gets no store
    // notifications.
    store.SetListener(&s);
    s.ReportSkippedNames();
    s.TakeUpRuns();
}

Scheduler::~Scheduler() {
    // The store is detached first so that no notification reaches impl_ while it is being torn
    // down. The two calls below swallow exceptions because an exception escaping a destructor
    // would terminate the program.
    impl_->store.SetListener(nullptr);
    try {
        impl_->LetRunsGo();
    } catch (...) {
    }
    // Lines lost while the log stayed locked up to the end are reported now.
    try {
        impl_->ReportLostLogLines();
    } catch (...) {
    }
}

void Scheduler::ForgetMissed() { impl_->ForgetMissed(); }

bool Scheduler::FollowsRuns() const { return !impl_->runs.empty(); }

void Scheduler::FollowRuns() {
    Impl& s = *impl_;
    // Does nothing while inPass is set.
    if (s.inPass) return;
    s.FollowRuns();
    s.WriteLastRuns();
}

std::vector<Scheduler::PlannedStart> Scheduler::NextStarts() {
    Impl& s = *impl_;
    const ClockReading now = s.Now();
    std::vector<PlannedStart> planned;
    planned.reserve(s.tasks.size());
    for (const auto& t : s.tasks) {
        const TaskRecord& p = t->Record();
        PlannedStart start{t->task->Key(), std::nullopt};
        // A task with an unreadable value keeps an empty start.
        if (p.Unreadable()) {
            planned.push_back(std::move(start));  // the pass skips it
            continue;
        }
        TaskSettings settings;
        settings.interval = p.Interval();
        settings.delay = p.Delay();
        settings.kind = p.Kind();
        settings.windowStart = p.WindowStart();
        settings.windowEnd = p.WindowEnd();
        settings.fixedStartTime = p.FixedStartTime();
        settings.catchUp = p.CatchUp();
        try {
            // Only the Flag fields are copied. GetFlag throws ZamberError on stored text that is
            // no truth value, which leaves next empty.
            for (const StoredField& field : kTaskFields) {
                if (field.form == StoredForm::Flag) field.Flag(settings) = p.GetFlag(std::get<FlagMember>(field.member));
            }
            if (const auto next = NextStart(settings, t->timing, now)) start.next = dates::FromSerialSeconds(*next);
        } catch (const ZamberError&) {
            // A flag that is no truth value ends every pass that reads it.
        }
        planned.push_back(std::move(start));
    }
    return planned;
}

// Either counter growing changes the sum, so a caller compares it with the last value it saw to
// know when Timings is stale.
std::uint64_t Scheduler::TimingsVersion() const { return impl_->listChanges + impl_->timingChanges; }

std::vector<Scheduler::TimedTask> Scheduler::Timings() const {
    std::vector<TimedTask> timings;
    timings.reserve(impl_->tasks.size());
    for (const auto& t : impl_->tasks) timings.push_back({t->task->Key(), t->timing});
    return timings;
}

std::optional<dates::Date> Scheduler::NextRunTime(std::string_view name) const {
    const ScheduledTask* t = impl_->FindTask(name);
    if (t == nullptr) return std::nullopt;
    // nextRun is returned whatever the task's rule, including for fixed-time tasks, which never
    // read it.
    return dates::FromSerialSeconds(t->timing.nextRun);
}

}  // namespace zamber

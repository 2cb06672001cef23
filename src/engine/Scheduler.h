// The scheduler: the scheduling pass over the tasks of a task store, and
// where each task stands in time (its next run time, the day its fixed
// start time fired), which lives in memory only. Only the service has one;
// the editor and zamberctl use the store alone.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/Dates.h"
#include "engine/ScheduleRules.h"
#include "platform/Platform.h"
#include "store/TaskStore.h"

namespace zamber {

// The clocks as the scheduler reads them: local wall time in whole seconds
// and the elapsed clock.
ClockReading ReadClock(platform::Clock& clock);

// The event log's texts of a task skipped for a value that cannot be read,
// and of a name of "Programs" that the store skips.
std::string UnreadableValueText(std::string_view task, const TaskRecord::UnreadableValue& value);
std::string SkippedNameText(const TaskStore::SkippedName& name);

class Scheduler {
public:
    // What a pass uses besides the store.
    struct Seams {
        platform::Clock& clock;
        platform::Files& files;              // the log file
        platform::ProfileFile& profile;      // "ShowTask" in Options.ini
        platform::ProgramStarter& starter;
        platform::Power& power;              // reboot and shutdown tasks
        platform::MessageSink& messages;     // the report of lost log lines

        static Seams Of(platform::Platform& p) { return {p.clock, p.files, p.profile, p.starter, p.power, p.messages}; }
    };

    // Gives every task of the store its first run time, as at a service
    // start (the time before it is a gap), and each task the store takes up
    // later (SaveTask) its own; the store must outlive it.
    Scheduler(TaskStore& store, const Seams& seams);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // One scheduling pass. A task with a value that cannot be read is
    // skipped, and said so once in a message (the service's event log) until
    // the value changes; the other tasks go on. Before each start it asks beforeStart (true for
    // a start by interval, which lets the host handle its waiting events
    // first): false ends the pass there, the task as it was (the service is
    // pausing or stopping). A call made while a pass runs (from inside
    // beforeStart) returns at once. A log line that cannot be written does
    // not end the pass: the lost lines are counted and reported in one
    // message (the service's event log) after the next line that is
    // written, or when the object goes.
    void Schedule(const std::function<bool(bool byInterval)>& beforeStart = {});
    // The same with processPendingEvents called before each start by interval.
    void Schedule(const std::function<void()>& processPendingEvents);
    // The host ran no pass up to now on purpose (the service was paused, the
    // global switch was off): a gap, which each task's next look ends by its
    // choice to catch up (ScheduleRules.h). A pass that finds the switch off
    // does the same.
    void ForgetMissed();
    // Takes the ends of the runs it follows and keeps their time limits,
    // without a pass (while the global switch is off); a pass does the same first.
    void FollowRuns();
    // Whether any run is followed now.
    bool FollowsRuns() const;

    // When the pass will next start each task, in collection order, by the
    // rules of ScheduleRules.h: if it looks now and every second after and
    // nothing changes. Nothing for a task it would never start, or whose
    // stored flags cannot be read. The global switch is not looked at: with
    // it off no task starts at all (the store's GlobalSwitch tells).
    struct PlannedStart {
        std::string name;
        std::optional<dates::Date> next;  // local date and time
    };
    std::vector<PlannedStart> NextStarts();

    // Where each task stands, in collection order: what the service shows
    // other programs of it (NextRuns.h).
    struct TimedTask {
        std::string name;
        TaskTiming timing;
    };
    std::vector<TimedTask> Timings() const;
    // Moves on whenever Timings() may have changed (a task's shown timing, a
    // task added or removed); the same number: nothing changed.
    std::uint64_t TimingsVersion() const;
    // The time from which the interval rule finds the task due; nothing for
    // a name the store does not hold.
    std::optional<dates::Date> NextRunTime(std::string_view name) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zamber

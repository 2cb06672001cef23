// The scheduler object: every stored task as a TaskRecord, loaded once at
// creation, plus the global switch and the scheduling pass.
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
#include "platform/RegistryWatch.h"
#include "store/TaskRecord.h"

namespace zamber {

// The clocks as the scheduler reads them: local wall time in whole seconds
// and the elapsed clock.
ClockReading ReadClock(platform::Clock& clock);

class TaskScheduler {
public:
    // Loads every task named in "Programs" and gives each its first run time.
    // A bad list never stops it: a name that comes again (ignoring letter case
    // and surrounding blanks) is loaded once, blank names are skipped.
    //
    // With a watch on the task store (the service's), the stored flags of
    // every task and the global switch are held in memory and read again
    // only after the watch reports a change below the base key; while the
    // key cannot be watched they are read at every use. Without one (the
    // editor's) they are read at every use.
    explicit TaskScheduler(platform::Platform& platform, platform::RegistryWatch* watch = nullptr);
    ~TaskScheduler();
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;

    // One scheduling pass. processPendingEvents lets the host handle its
    // waiting events once per task started by interval. A call made while a
    // pass runs (from inside processPendingEvents) returns at once. A log
    // line that cannot be written does not end the pass: the lost lines are
    // counted and reported in one message (the service's event log) after
    // the next line that is written, or when the object goes.
    void Schedule(const std::function<void()>& processPendingEvents = {});
    // The host ran no pass up to now on purpose (the service was paused, the
    // global switch was off): start times that passed meanwhile are not made
    // up. A pass that finds the switch off does the same.
    void ForgetMissed();

    // When the pass will next start each task, in collection order, by the
    // rules of ScheduleRules.h: if it looks now and every second after and
    // nothing changes. Nothing for a task it would never start, or whose
    // stored flags cannot be read. The global switch is not looked at: with
    // it off no task starts at all (GlobalSwitch tells). The timing lives
    // in memory only, so the object of another program than the service
    // answers for a service started when that object was created.
    struct PlannedStart {
        std::string name;
        std::optional<dates::Date> next;  // local date and time
    };
    std::vector<PlannedStart> NextStarts();

    // Where each task stands in memory, in collection order: what the
    // service shows other programs of it (NextRuns.h).
    struct TimedTask {
        std::string name;
        TaskTiming timing;
    };
    std::vector<TimedTask> Timings() const;
    // Moves on whenever Timings() may have changed (a task's shown timing, a
    // task added or removed); the same number: nothing changed.
    std::uint64_t TimingsVersion() const;

    // Names are looked up without letter case and without surrounding blanks.
    // The stored flags are read at this moment; one that is not a truth
    // value leaves its member of out as it was.
    void LoadTask(std::string_view name, TaskSettings& out);
    // Refuses (with the "SaveApp - Error: 5, ..." box) a name that
    // TaskName::Check refuses; the editor checks it first and says why.
    void SaveTask(std::string_view name, const TaskSettings& settings);
    // Takes the task off the list; deletes its key unless that is the settings key.
    void RemoveTask(std::string_view name);

    // The global switch, read and written at every access. Get raises 13 when
    // the stored text is not a truth value.
    bool GlobalSwitch() const;
    void SetGlobalSwitch(bool on);

    // Task names in collection order, joined by ",".
    std::string TaskListText() const;

    // Read access for the editor and the tests.
    std::size_t Count() const;
    const TaskRecord* Find(std::string_view name) const;  // without letter case; nullptr when absent
    std::vector<std::string> Names() const;              // collection keys in order

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zamber

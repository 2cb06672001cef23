// The scheduler object's state, shared by the task list and the pass.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/ScheduleRules.h"
#include "engine/TaskScheduler.h"
#include "store/OptionsFile.h"

namespace zamber {

struct TaskEntry {
    std::string key;  // the task name without surrounding blanks, as first added
    std::unique_ptr<TaskRecord> program;
    TaskTimes times;  // of the record's in-memory settings, taken again when SaveTask changes them
    // The timing besides the next run time, which the record holds.
    ClockReading lastLook;
    std::int64_t firedDay = std::numeric_limits<std::int64_t>::min();
    // With a watch: the task key's last-write time when its flags were held,
    // and when that was (both on the registry's clock); nothing: read them
    // again at the next change.
    std::optional<std::uint64_t> heldStamp;
    std::uint64_t heldAt = 0;

    TaskTiming Timing() const;
    // True when what other programs are shown of it (next run time, day of
    // the last fixed start) changed.
    bool SetTiming(const TaskTiming& timing);
    void TakeTimes();
};

struct SchedulerState {
    SchedulerState(platform::Platform& p, platform::RegistryWatch* w) : platform(p), watch(w) {}

    platform::Platform platform;
    platform::RegistryWatch* watch;
    // The flags of every task and the switch are held (the watch works).
    bool holding = false;
    std::optional<bool> heldSwitch;  // nothing: the stored text is no truth value
    std::optional<std::uint64_t> switchStamp;  // the settings key's, as for a task
    std::uint64_t switchAt = 0;
    // "ShowTask", read again when Options.ini changed.
    OptionsFile::HeldOption showTask{OptionsFile::Option::ShowTask};

    // Collection order; shared so that a pass can finish a task that events
    // removed meanwhile.
    std::vector<std::shared_ptr<TaskEntry>> entries;
    std::unordered_map<std::string, std::size_t> index;  // folded key -> position
    std::uint64_t generation = 0;                         // bumped by every change of the collection
    std::uint64_t timingChanges = 0;                      // bumped when a task's shown timing changes
    std::int64_t latestSeen = std::numeric_limits<std::int64_t>::min();  // wall time of the latest reading
    bool inPass = false;
    // Log lines that could not be written since the last report of them.
    std::uint64_t lostLogLines = 0;

    // Reads the clocks; local wall time in whole serial seconds. When the
    // wall clock has gone back since the latest reading, every task's next
    // run time is brought back within reach (AfterClockBack).
    ClockReading Now();
    // No pass ran up to now on purpose: no task makes up a start time that passed meanwhile.
    void ForgetMissed();
    TaskEntry* FindEntry(std::string_view name);
    void RebuildIndex();
    // Sets a task's timing, counting a change of what is shown of it.
    void SetTiming(TaskEntry& e, const TaskTiming& timing);
    // Timing of a task that is loaded or added now.
    void SetFirstRunTime(TaskEntry& e, ClockReading now);
    void StorePrograms();
    void ShowLookupError(const char* operation, std::int32_t number);

    // Asks the watch whether the store changed: then the flags of the task
    // keys written since they were held, and the switch when its key was, are
    // read again (the watch is armed again first); while the store cannot be
    // watched they are read at every use.
    void RefreshHeld();
    // The global switch, held or read; raises 13 when it is no truth value.
    bool Switch();
    // "ShowTask" as the pass uses it.
    const std::string& ShowTask();

    // One message with the number of lost log lines, if there are any.
    void ReportLostLogLines();
};

struct TaskScheduler::Impl : SchedulerState {
    using SchedulerState::SchedulerState;
};

}  // namespace zamber

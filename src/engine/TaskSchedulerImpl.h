// The scheduler object's state, shared by the task list and the pass.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/ScheduleRules.h"
#include "engine/TaskScheduler.h"

namespace zamber {

struct TaskEntry {
    std::string key;  // the task name without surrounding blanks, as first added
    std::unique_ptr<CProgram> program;
    TaskTimes times;  // of the record's in-memory settings, taken again when SaveApp changes them
    // The timing besides the next run time, which the record holds.
    ClockReading lastLook;
    std::int64_t firedDay = std::numeric_limits<std::int64_t>::min();

    TaskTiming Timing() const;
    void SetTiming(const TaskTiming& timing);
    void TakeTimes();
};

struct SchedulerState {
    explicit SchedulerState(platform::Platform& p) : platform(p) {}

    platform::Platform platform;
    // Collection order; shared so that a pass can finish a task that events
    // removed meanwhile.
    std::vector<std::shared_ptr<TaskEntry>> entries;
    std::unordered_map<std::string, std::size_t> index;  // folded key -> position
    std::uint64_t generation = 0;                         // bumped by every change of the collection
    std::int64_t latestSeen = std::numeric_limits<std::int64_t>::min();  // wall time of the latest reading
    bool inPass = false;

    // Reads the clocks; local wall time in whole serial seconds. When the
    // wall clock has gone back since the latest reading, every task's next
    // run time is brought back within reach (AfterClockBack).
    ClockReading Now();
    // No pass ran up to now on purpose: no task makes up a start time that passed meanwhile.
    void ForgetMissed();
    TaskEntry* FindEntry(std::string_view name);
    void RebuildIndex();
    // Timing of a task that is loaded or added now.
    void SetFirstRunTime(TaskEntry& e, ClockReading now);
    void StorePrograms();
    void ShowLookupError(const char* operation, std::int32_t number);
};

struct TaskScheduler::Impl : SchedulerState {
    using SchedulerState::SchedulerState;
};

}  // namespace zamber

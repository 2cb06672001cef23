// The scheduler object's state, shared by the task list and the pass.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/TaskScheduler.h"

namespace zamber {

struct TaskEntry {
    std::string key;  // the task name without surrounding blanks, as first added
    std::unique_ptr<CProgram> program;
    // Serial seconds of the last time a pass looked at this task (the
    // creation time before the first pass): the start-time rule fires for a
    // moment after it and not after now.
    std::int64_t lastLook = 0;
    // Serial day on which the start-time rule last fired.
    std::int64_t firedDay = std::numeric_limits<std::int64_t>::min();
};

struct SchedulerState {
    explicit SchedulerState(platform::Platform& p) : platform(p) {}

    platform::Platform platform;
    // Collection order; shared so that a pass can finish a task that events
    // removed meanwhile.
    std::vector<std::shared_ptr<TaskEntry>> entries;
    std::unordered_map<std::string, std::size_t> index;  // folded key -> position
    std::uint64_t generation = 0;                         // bumped by every change of the collection
    std::int64_t latestSeen = std::numeric_limits<std::int64_t>::min();
    bool inPass = false;
    // Log lines that could not be written since the last report of them.
    std::uint64_t lostLogLines = 0;

    // Local now in whole serial seconds. When the clock has gone back since
    // the latest reading, every task's next run time and last look move back
    // by the same amount, so interval tasks do not pause until the clock
    // catches up.
    std::int64_t Now();
    TaskEntry* FindEntry(std::string_view name);
    void RebuildIndex();
    // Next run time of a task that is loaded or added now.
    void SetFirstRunTime(TaskEntry& e, std::int64_t now);
    void StorePrograms();
    void ShowLookupError(const char* operation, std::int32_t number);
    // One message with the number of lost log lines, if there are any.
    void ReportLostLogLines();
};

struct TaskScheduler::Impl : SchedulerState {
    using SchedulerState::SchedulerState;
};

}  // namespace zamber

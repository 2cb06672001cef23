// The coming starts of tasks as the service will make them, for the programs
// that show them (zamberctl next, the manager's task overview): from the
// timing the service published while it runs or is paused, otherwise as the
// service would start now.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/ScheduleRules.h"
#include "store/TaskSettings.h"

namespace zamber {

// True for the states in which the service holds its tasks' timing: running
// and paused. A stopped service starts anew (every task due after its delay).
bool ServiceHoldsTimings(std::uint32_t serviceState);

class StartOutlook {
public:
    // serviceUp: the service runs or is paused; published: the timings it
    // published (ReadNextRuns), by the task names the caller will ask with.
    StartOutlook(bool serviceUp, std::map<std::string, TaskTiming> published, ClockReading now);

    bool ServiceUp() const { return serviceUp_; }
    ClockReading Now() const { return now_; }
    // The service holds the task: it published its timing.
    bool Knows(const std::string& name) const { return published_.count(name) != 0; }

    // The timing the task's starts are told from: the published one, as if
    // the service had looked a second ago (it looks every second); for a task
    // it does not hold, the timing it gives a task it takes up now (or at its
    // start, when it is not running).
    TaskTiming TimingOf(const std::string& name, const TaskSettings& settings) const;
    // The task's next `count` starts (UpcomingStarts); empty when it never starts.
    std::vector<std::int64_t> Starts(const std::string& name, const TaskSettings& settings, std::size_t count) const;
    // The next start alone.
    std::optional<std::int64_t> NextStart(const std::string& name, const TaskSettings& settings) const;

private:
    bool serviceUp_;
    std::map<std::string, TaskTiming> published_;
    ClockReading now_;
};

}  // namespace zamber

// The service's in-memory timing of its tasks (next run time, the day whose
// fixed start time fired) made visible to other programs: the service writes
// it after its passes, zamberctl reads it to tell the next starts as the
// service will make them. It lives in a volatile key below the service's own
// key, never below the task base key: it is state, not settings, and is gone
// after a restart of Windows.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ScheduleRules.h"
#include "engine/Scheduler.h"
#include "platform/Registry.h"

namespace zamber {

// HKLM; one value per task, named as the task's key.
inline constexpr const char* kNextRunsParentPath = "SYSTEM\\CurrentControlSet\\Services\\ZBD\\Parameters";
inline constexpr const char* kNextRunsKeyPath = "SYSTEM\\CurrentControlSet\\Services\\ZBD\\Parameters\\NextRuns";

// "NEXTRUN FIREDDAY": the next run time in serial seconds, the serial day
// whose fixed start time fired last ("-" for none).
std::string NextRunText(const TaskTiming& timing);
// The timing of such a text, with its last look left unset; nothing for
// any other text.
std::optional<TaskTiming> ParseNextRunText(std::string_view text);

// Writes the timing of every task, each value only when it differs from
// what this object wrote last, so that a pass without starts writes
// nothing. The first call starts from an empty key (a service that ran
// before may have left other tasks). When the key cannot be made (no
// service key, no rights) it stops trying: the service runs on without it.
class NextRunPublisher {
public:
    explicit NextRunPublisher(platform::Registry& registry) : registry_(registry) {}
    // False when a value could not be written (it is tried again next time).
    bool Publish(const std::vector<Scheduler::TimedTask>& tasks);
    // The scheduler's timings, looked at only when they may have changed
    // since everything was written: a pass that changed nothing costs nothing,
    // however many tasks there are.
    void Publish(const Scheduler& scheduler);

    long writes = 0;  // values written

private:
    platform::Registry& registry_;
    bool ready_ = false;
    bool broken_ = false;
    std::map<std::string, std::string> written_;  // task key -> text
    std::optional<std::uint64_t> writtenVersion_;  // the scheduler's TimingsVersion when all was written
};

// The published timing of each of these tasks (by the names given).
// Empty when nothing is published.
std::map<std::string, TaskTiming> ReadNextRuns(platform::Registry& registry,
                                             const std::vector<std::string>& names);

}  // namespace zamber

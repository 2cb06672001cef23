// What the scheduler does with the runs it follows: the log's end lines, the
// event entries of failures, and the exit codes it ends runs with.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "store/RunOptions.h"
#include "store/RunRecords.h"

namespace zamber {

// Event numbers of the service's message table (messages.mc), each with
// its inserted texts: the task's name first.
inline constexpr std::uint32_t kEventRunRefused = 120;       // name, Windows' error number
inline constexpr std::uint32_t kEventRunFailed = 121;        // name, exit code, success codes, duration
inline constexpr std::uint32_t kEventRunTimeLimit = 122;     // name, time limit, duration
inline constexpr std::uint32_t kEventRunFailuresHeld = 123;  // name, failures not entered one by one

// A task writes at most one failure entry in this time; the failures
// meanwhile are counted and told with its next entry.
inline constexpr std::int64_t kFailureEntryIntervalMs = 3600 * 1000;

// The exit codes a run ended by the service gets: at its time limit
// (WAIT_TIMEOUT) and for a new start.
inline constexpr std::uint32_t kTimeLimitExitCode = 258;
inline constexpr std::uint32_t kReplacedExitCode = 1;

// The log line of a run's end after the stamp, e.g.
// " ... Task: <Backup> beendet, Code 0, Dauer 00:00:12".
std::string RunEndLogText(const RunRecord& run);
// The log line of a start skipped because the task's last run still runs.
std::string OverlapSkipLogText(std::string_view task);
// The log line of a run left by the service's last life whose end it could not see.
std::string UnobservedRunLogText(const RunRecord& run);
// "30 Minuten", "2 Stunden", "90 Sekunden", "1 Tag" of a time limit.
std::string TimeLimitText(std::uint32_t seconds);

}  // namespace zamber

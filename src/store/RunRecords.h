// The records of the runs the service followed, kept in two files of the
// program folder that the manager and zamberctl read without the service:
//
//   "LastRuns.txt"    one line per task that has run: its last run, ended or
//                     still running (then with its process ids). Written
//                     whole, in one step, after a pass in which a run started
//                     or ended, and when the service stops.
//   "RunHistory.txt"  one line per ended run, appended. Once it has reached
//                     kMaxHistoryBytes it is renamed to "RunHistory.old.txt"
//                     (replacing an older one), as the log is: at least the
//                     last 10,000 runs stay readable.
//
// A line holds tab-separated fields: task name, start, end, duration in
// seconds, exit code, outcome word, process ids (comma-separated); times as
// "YYYY-MM-DD HH:MM:SS" local time; a field that does not apply is empty.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Files.h"

namespace zamber {

enum class RunOutcome : std::uint8_t {
    Running,     // still running
    Succeeded,   // ended with one of the task's success codes
    Failed,      // ended with another exit code
    TimeLimit,   // ended by the service at the task's time limit
    Replaced,    // ended by the service for a new start (overlap "Restart")
    Refused,     // Windows refused the start
    Unobserved,  // ended while the service was stopped: end and code unknown
};

// The stored word of an outcome ("running", "success", ...) and back.
const char* OutcomeWord(RunOutcome outcome);
std::optional<RunOutcome> ParseOutcomeWord(std::string_view word);
// The German label the manager and zamberctl show ("Erfolg", "Fehler", ...).
const char* OutcomeLabel(RunOutcome outcome);
// A failed outcome: one an admin should look at (failure, time limit, refused start).
bool IsFailure(RunOutcome outcome);

struct RunRecord {
    std::string task;
    std::int64_t start = 0;            // local time, serial seconds
    std::optional<std::int64_t> end;   // local time, serial seconds
    std::optional<std::uint32_t> exitCode;
    RunOutcome outcome = RunOutcome::Running;
    std::vector<std::uint32_t> processIds;  // of a running run

    // Seconds from start to end; nothing without an end.
    std::optional<std::int64_t> Duration() const;
    bool operator==(const RunRecord&) const = default;
};

// "00:00:12"; hours go past 24 ("26:00:00").
std::string DurationText(std::int64_t seconds);
// "2026-12-14 10:35:05" of serial seconds, and back.
std::string RecordTimeText(std::int64_t serialSeconds);
std::optional<std::int64_t> ParseRecordTime(std::string_view text);
// An exit code as Windows shows it: NTSTATUS-like codes (high bit set) negative.
std::string ExitCodeText(std::uint32_t code);

std::string FormatRunLine(const RunRecord& record);
// Nothing for a line that is no record (a torn or foreign line is skipped).
std::optional<RunRecord> ParseRunLine(std::string_view line);

class RunRecordFiles {
public:
    static constexpr std::uint64_t kMaxHistoryBytes = 1024 * 1024;
    static constexpr const char* kLastRunsFileName = "LastRuns.txt";
    static constexpr const char* kHistoryFileName = "RunHistory.txt";
    static constexpr const char* kOldHistoryFileName = "RunHistory.old.txt";

    explicit RunRecordFiles(platform::Files& files) : files_(files) {}

    std::string LastRunsPath() const;
    std::string HistoryPath() const;
    std::string OldHistoryPath() const;

    // The last run of each task, in the order of the file; nothing when there is none.
    std::vector<RunRecord> ReadLastRuns() const;
    // Replaces LastRuns.txt; false when it could not be written.
    bool WriteLastRuns(const std::vector<RunRecord>& records);
    // Appends an ended run to RunHistory.txt, renaming a full file first;
    // false when the line could not be written.
    bool AppendHistory(const RunRecord& record);
    // The task's last `count` ended runs (name without letter case), oldest
    // first, from RunHistory.old.txt and RunHistory.txt.
    std::vector<RunRecord> ReadHistory(std::string_view task, std::size_t count) const;

private:
    platform::Files& files_;
};

}  // namespace zamber

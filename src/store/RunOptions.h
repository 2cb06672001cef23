// A task's run options: what happens when its last run still runs at its
// next start (overlap), how long a run may take (time limit), and which exit
// codes count as success. Each is a text value of the task key; a missing or
// empty value is the behaviour of a task stored before the options existed
// (parallel starts, no limit, success code 0).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zamber {

// The value names of the options in a task key.
inline constexpr const char* kOverlapValue = "Overlap";
inline constexpr const char* kTimeLimitValue = "MaxRunTime";
inline constexpr const char* kSuccessCodesValue = "SuccessCodes";

enum class Overlap : std::uint8_t {
    Parallel,  // start anew beside the run that still runs
    Skip,      // do not start while the last run still runs
    Restart,   // end the run that still runs, then start anew
};

// The stored texts of the overlap choices (read in any letter case).
inline constexpr const char* kOverlapParallelText = "Parallel";
inline constexpr const char* kOverlapSkipText = "Skip";
inline constexpr const char* kOverlapRestartText = "Restart";
const char* OverlapText(Overlap overlap);
// What an empty success code list means, and the list a new task starts with.
inline constexpr const char* kDefaultSuccessCodesText = "0";
// An empty text is Parallel; nothing for a text that names no choice.
std::optional<Overlap> ParseOverlap(std::string_view text);

// The longest time limit: 99,999 of any unit, at most 9999 days.
inline constexpr std::uint32_t kMaxTimeLimitSeconds = 9999u * 86400u;
// A time limit is a count of 1 to 99999 and a unit letter S, M, H or D
// (either case), e.g. "30M"; an empty text or "0" is no limit (0 seconds).
// Nothing for any other text and for more than kMaxTimeLimitSeconds.
std::optional<std::uint32_t> ParseTimeLimit(std::string_view text);

// Exit codes that count as success: numbers and ranges separated by commas,
// e.g. "0", "0-7", "0,3010". A code is a 32-bit exit code written in decimal,
// a negative one as Windows shows NTSTATUS codes in decimal (-1073741510).
struct ExitCodeRange {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    bool operator==(const ExitCodeRange&) const = default;
};
struct SuccessCodes {
    std::vector<ExitCodeRange> ranges{{0, 0}};
    bool Contains(std::uint32_t code) const;
    bool operator==(const SuccessCodes&) const = default;
};
// An empty text is "0"; nothing for a text that is no such list or has a
// range whose end lies below its start.
std::optional<SuccessCodes> ParseSuccessCodes(std::string_view text);

// The stored form of each (blanks at both ends and around the separators
// removed, unit letters in capitals); nothing for a text that cannot be read.
std::optional<std::string> CanonicalOverlap(std::string_view text);
std::optional<std::string> CanonicalTimeLimit(std::string_view text);
std::optional<std::string> CanonicalSuccessCodes(std::string_view text);

// What a value of the given name must hold, for a message about a value
// that cannot be read ("Parallel, Skip oder Restart"); "ein Text" for other names.
const char* RunOptionExpectation(std::string_view valueName);

// The three options as the service uses them.
struct RunOptions {
    Overlap overlap = Overlap::Parallel;
    std::uint32_t timeLimitSeconds = 0;  // 0: no limit
    SuccessCodes successCodes;
    bool operator==(const RunOptions&) const = default;
};
// The options of the stored texts; a text that cannot be read gives its
// default (the store skips a task holding one before it runs).
RunOptions ReadRunOptions(std::string_view overlap, std::string_view timeLimit, std::string_view successCodes);

}  // namespace zamber

// A task in words and as JSON. The readable form groups what belongs
// together (the week days; the window with its two times; the start time
// with its switch) and names the kind by its command word; every stored
// field that no group takes is shown on its own under its value name, so a
// new stored field shows up without a change here. The JSON form is the
// stored values under their value names.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ctl/Json.h"
#include "store/RunRecords.h"
#include "store/TaskSettings.h"

namespace zamber::ctl {

// The kinds' command words (--kind), by kTaskKinds row.
struct KindWord {
    TaskKind kind;
    const char* word;
};
inline constexpr KindWord kKindWords[] = {
    {TaskKind::Normal, "normal"},
    {TaskKind::Reboot, "reboot"},
    {TaskKind::Shutdown, "shutdown"},
};
// The word of a kind; nullptr for a number that names no kind.
const char* WordOfKind(TaskKind kind);
// The kind of a word or of its number ("0", "1", "2"), without letter case.
std::optional<TaskKind> KindOfWord(std::string_view word);

// Where a program runs (--run-in): the command words.
inline constexpr const char* kRunInServiceWord = "service";
inline constexpr const char* kRunInUserWord = "user";
const char* WordOfRunIn(platform::RunIn runIn);

// What a task does when its last run still runs at its next start
// (--overlap): the command word and the words show uses.
struct OverlapWord {
    Overlap overlap;
    const char* word;
    const char* label;
};
inline constexpr OverlapWord kOverlapWords[] = {
    {Overlap::Parallel, "parallel", "parallel starten"},
    {Overlap::Skip, "skip", "nicht starten, solange der letzte Lauf läuft"},
    {Overlap::Restart, "restart", "letzten Lauf beenden und neu starten"},
};

// The week days' short names, Monday first as kDayFlags.
inline constexpr std::array<const char*, 7> kDayShort = {"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"};
inline constexpr std::array<const char*, 7> kDayLong = {"Montag",  "Dienstag", "Mittwoch", "Donnerstag",
                                                        "Freitag", "Samstag",  "Sonntag"};

// "HH:MM", or "HH:MM:SS" when the seconds are not zero.
std::string ShortTime(dates::Date time);

struct ReadableItem {
    std::string label;   // in show
    std::string column;  // in list's header
    std::string text;
};
// The task's settings in words; detailed adds explanations (show).
std::vector<ReadableItem> ReadableItems(const TaskSettings& s, bool detailed);

// Characters on screen: code points (no wide East Asian characters here).
std::size_t TextWidth(std::string_view s);
// Rows as lines of columns as wide as their widest entry, two blanks apart.
std::string TableText(const std::vector<std::vector<std::string>>& rows);

// "14.12.2026 10:35:05" of serial seconds, always with the time.
std::string RunTimeText(std::int64_t serialSeconds);

// The last run of the task among the records (name without letter case);
// nullptr when there is none.
const RunRecord* FindRun(const std::vector<RunRecord>& records, std::string_view task);

// How long a run took, or for a running one how long it has run by `now`;
// nothing when that is not known.
std::optional<std::int64_t> RunDuration(const RunRecord& run, std::int64_t now);

// "14.12.2026 10:35:05, Dauer 00:00:12, Code 0, Erfolg"; a running run with
// "Dauer bisher"; "noch keiner" without a run.
std::string LastRunText(const RunRecord* run, std::int64_t now);

// {"Start": "2026-12-14 10:35:05", "End": ... or null, "DurationSeconds": ...
// or null, "ExitCode": ... or null (negative as Windows shows NTSTATUS codes),
// "Outcome": the stored word ("success", "running", ...)}.
void WriteRunJson(JsonWriter& json, const RunRecord& run);

// {"Name": ..., then every stored field under its value name: flags as
// true/false, texts and interval codes as stored, times as "HH:MM:SS", the
// kind as its number, where it runs as stored ("Service", "User"), then
// "LastRun": the task's last run (WriteRunJson) or null}.
void WriteTaskJson(JsonWriter& json, std::string_view name, const TaskSettings& s, const RunRecord* lastRun);

}  // namespace zamber::ctl

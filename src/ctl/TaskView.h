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

// {"Name": ..., then every stored field under its value name: flags as
// true/false, texts and interval codes as stored, times as "HH:MM:SS", the
// kind as its number, where it runs as stored ("Service", "User")}.
void WriteTaskJson(JsonWriter& json, std::string_view name, const TaskSettings& s);

}  // namespace zamber::ctl

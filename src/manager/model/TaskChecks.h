// The task editor's checks and their messages: the checks of single fields
// while the user types (time fields, interval and delay codes) and the checks
// of all fields together before a task is saved.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Files.h"
#include "store/TaskSettings.h"

namespace zamber::manager::TaskChecks {

// ---- messages of the field checks ----

// The format message of the three time fields.
std::string TimeFormatMessage();
// "<text> ist ein ungültiger Zeitwert." CR "Bitte geben Sie einen gültigen Zeitwert ein."
std::string InvalidTimeMessage(std::string_view fieldText);
// The format message of the interval and delay fields.
std::string IntervalFormatMessage();

// ---- messages of saving ----

extern const char* const kMissingFieldsNormal;   // M1: name, path, interval
extern const char* const kMissingFieldsOther;    // M2: name, interval
extern const char* const kNoDay;                 // M3
extern const char* const kNoTimeWindow;          // M4
extern const char* const kNoStartTime;           // M5
extern const char* const kPathNotFound;          // M6
extern const char* const kNoKind;
// An interval or delay field in use that holds no valid interval code.
extern const char* const kInvalidInterval;       // "Intervalle"
extern const char* const kInvalidDelay;          // "Start Verzögerung"

// ---- single characters and short texts ----

// A single character passes the numeric test exactly when it is a digit;
// longer texts pass when they read as a number (blanks, a sign, a decimal
// separator allowed).
bool IsNumericText(std::u16string_view text);

// ---- the field checks ----

enum class TimeVerdict {
    Accept,       // nothing to say
    Format,       // a character in the wrong place: the format message
    InvalidTime,  // a complete "HH:MM:SS" that is no time of day
};

// The time fields, judged after every change of their text. The count is
// taken without surrounding blanks, the last character of the text as it is:
// at 1, 2, 4, 5, 7 and 8 characters the last one must be a digit, at 3 and 6
// it must not be; at 8 the trimmed text must be a time "HH:MM:SS" with hours
// 0-23 and minutes and seconds 0-59.
TimeVerdict JudgeTimeText(std::string_view text);

// The interval field (delay == false) and the delay field (delay == true):
// the number of the first of the four tests that complains about the text,
// 0 when none does. The interval field counts characters without surrounding
// blanks and checks the first character at one and two characters; the delay
// field counts every character and checks the first one only at one.
//   1: one (interval: or two) characters and the first is no digit
//   2: three characters and the first two are no number
//   3: three characters and the last is a digit
//   4: more than three characters
int IntervalComplaint(std::string_view text, bool delay);

// ---- the checks before saving ----

// What the editor's fields hold when the user saves, before anything is
// trimmed or converted.
struct TaskInput {
    std::string name;
    bool kindSelected = true;  // an entry of the kind list is selected: settings.kind
    // The check boxes and the texts as typed; each time of day as its text
    // reads (midnight when it does not).
    TaskSettings settings;
    // The time fields' texts as typed, by the setting they hold.
    std::vector<std::pair<TimeMember, std::string>> timeTexts;

    // The typed text of a time field; "" when there is none.
    const std::string& TimeText(TimeMember time) const;
    void SetTimeText(TimeMember time, std::string text);
};

// Which of a task's fields the service uses, as its scheduling pass decides:
// without the further settings only the interval rule applies, whatever the
// boxes inside them show; with them, a time window runs by interval inside
// the window, and "Nur Startzeit" without a window replaces the interval.
// The editor switches on exactly these fields, judges only these before
// saving, and does not store an invalid value left in one of the others.
struct FieldsInUse {
    bool programFields = true;  // path, parameters and delay: the kind starts a program
    bool interval = true;
    bool timeWindow = false;    // Time1 and Time2
    bool startTime = false;     // Time3
};
FieldsInUse InUse(const TaskSettings& settings);

// The message of the first check that refuses the input, nothing when the
// task may be saved. Only the fields in use are judged. The file test looks
// for the path exactly as typed; the name is judged by TaskName::Check.
std::optional<std::string> CheckBeforeSave(const TaskInput& input, platform::Files& files);

// The settings as the scheduler object stores them: interval codes trimmed
// and in upper case; a code that is not valid in a field not in use is
// dropped (stored empty) instead of being kept for a later run.
TaskSettings SettingsToStore(const TaskInput& input);

}  // namespace zamber::manager::TaskChecks

// The task editor's checks of single fields while the user types (time
// fields, interval and delay codes) and of the run options before saving. The checks of a whole task before it is
// saved, and the messages, are shared with zamberctl (engine/TaskChecks.h)
// and reachable here under the same names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/TaskChecks.h"
#include "store/TaskSettings.h"

namespace zamber::manager::TaskChecks {

using namespace ::zamber::TaskChecks;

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

// ---- the run options ----

// A time limit that cannot be read ("Zeitlimit"), success codes that cannot be read ("Erfolgscodes").
extern const char* const kInvalidTimeLimit;
extern const char* const kInvalidSuccessCodes;

// The message of the first run option that cannot be stored (the time
// limit, then the success codes); nothing when both can, and for a kind
// that starts no program, which does not use them.
std::optional<std::string> CheckRunOptions(const TaskSettings& settings);

// Empties the run options that cannot be read in settings about to be
// stored (only a kind that starts no program gets past CheckRunOptions with
// one): stored as they are, they would make the whole task unreadable.
void DropUnreadableRunOptions(TaskSettings& settings);

}  // namespace zamber::manager::TaskChecks

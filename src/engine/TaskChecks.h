// The checks of a whole task before it is stored, with their messages, and
// how the checked input becomes the settings that are stored. The task
// editor runs them when the user saves, zamberctl before every change it
// writes: one set of rules and one wording for both.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Files.h"
#include "platform/PathSecurity.h"
#include "store/TaskSettings.h"

namespace zamber::TaskChecks {

// ---- messages ----

// The format message of the time fields.
std::string TimeFormatMessage();
// "<text> ist ein ungültiger Zeitwert." CR "Bitte geben Sie einen gültigen Zeitwert ein."
std::string InvalidTimeMessage(std::string_view fieldText);
// The format message of interval codes (interval and start delay).
std::string IntervalFormatMessage();

extern const char* const kMissingFieldsNormal;   // M1: name, path, interval
extern const char* const kMissingFieldsOther;    // M2: name, interval
extern const char* const kNoDay;                 // M3
extern const char* const kNoTimeWindow;          // M4
extern const char* const kNoStartTime;           // M5
extern const char* const kPathNotFound;          // M6
// A program path without drive or share, which the service would look for
// elsewhere than the check here.
extern const char* const kRelativePath;
extern const char* const kNoKind;
// An interval or delay field in use that holds no valid interval code.
extern const char* const kInvalidInterval;       // "Intervalle"
extern const char* const kInvalidDelay;          // "Start Verzögerung"

// ---- the checks before saving ----

// A task as the user gave it, before anything is trimmed or converted: the
// editor's fields when the user saves.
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
    bool timeWindow = false;    // the time window's start and end
    bool fixedStart = false;    // the fixed start time
};
FieldsInUse InUse(const TaskSettings& settings);

// The message of the first check that refuses the input, nothing when the
// task may be saved. Only the fields in use are judged. The file test looks for the path exactly as typed
// (left out when the task is meant for another machine, checkProgramFile
// false); the name is judged by TaskName::Check.
std::optional<std::string> CheckBeforeSave(const TaskInput& input, platform::Files& files,
                                           bool checkProgramFile = true);

// The warning when a task's program, or a folder above it, may be changed by
// a user who is not an administrator (security/AccessRules.h); nothing for a
// task that starts no program, a relative path (CheckBeforeSave refuses it)
// and a program only administrators may change. The caller adds its question
// or hint and lets the user go on.
std::optional<std::string> WritableProgramWarning(const TaskInput& input, platform::PathSecurity& security);

// The input of a stored task shown as the editor shows it: its name, its
// settings and each time of day as "HH:MM:SS".
TaskInput InputOfStoredTask(std::string name, const TaskSettings& stored);

// The settings to store for checked input: interval codes without blanks
// at both ends and in upper case (the store trims every text itself); a
// code that is not valid in a field not in use is dropped (stored empty)
// instead of being kept for a later run. A kind that starts no program runs
// as the service.
TaskSettings SettingsToStore(const TaskInput& input);

}  // namespace zamber::TaskChecks

// A task's settings as plain data, and the one table of the values a task key
// stores them in. The table drives loading and saving a task record, the
// scheduler object's LoadTask and SaveTask, and the editor's fill, clear and
// read-back: a new stored option is a member here, a row in the table, the
// rule that uses it and its control in the editor.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "common/Dates.h"
#include "platform/ProgramStarter.h"
#include "store/RunOptions.h"
#include "store/TaskKind.h"

namespace zamber {

struct TaskSettings {
    bool enabled = false;
    std::string interval;              // interval code: how often
    std::string delay;                 // interval code: how long after the start of the service
    std::string parameters;            // handed to the program after its path
    std::string path;                  // the program or batch file
    bool moreSettings = false;         // the days and the times below apply
    bool monday = false;
    bool tuesday = false;              // stored as "Thuesday"
    bool wednesday = false;
    bool thursday = false;
    bool friday = false;
    bool saturday = false;
    bool sunday = false;
    bool timeWindow = false;           // runs only between windowStart and windowEnd
    dates::Date windowStart = 0.0;     // times of day (zero date part)
    dates::Date windowEnd = 0.0;
    dates::Date fixedStartTime = 0.0;  // the one start time of startTimeOnly
    bool startTimeOnly = false;        // runs once a day at fixedStartTime, not by interval
    TaskKind kind = TaskKind::Normal;
    // Where its program runs. A task stored without the value runs, as
    // before the choice existed, as the service; the editor and zamberctl
    // choose the user's session for a new task.
    platform::RunIn runIn = platform::RunIn::Service;
    // What fell due while the service could not start it (asleep, paused,
    // stopped, the switch off, the clock set far forward) starts once after
    // that gap; nothing: the default of CatchesUpAfterGap.
    std::optional<bool> catchUp;
    // The run options (RunOptions.h) as stored texts: empty for a task
    // stored without them, which runs as before they existed.
    std::string overlap;       // "Parallel", "Skip" or "Restart"
    std::string timeLimit;     // e.g. "30M"; empty or "0": no limit
    std::string successCodes;  // e.g. "0-7"; empty: "0"

    bool operator==(const TaskSettings&) const = default;
};

// The run options a new task starts with, in the editor and in zamberctl: no
// second run beside one that still runs, no time limit, exit code 0 is success.
inline void SetNewTaskRunOptions(TaskSettings& s) {
    s.overlap = kOverlapSkipText;
    s.timeLimit.clear();
    s.successCodes = kDefaultSuccessCodesText;
}

// Whether a task catches up once after a gap: its own choice, or without one
// on for a task that runs by interval, off for reboot and shutdown tasks
// (they would end Windows as it wakes up) and for fixed start times.
constexpr bool CatchesUpAfterGap(std::optional<bool> choice, TaskKind kind, bool fixedStartTime) {
    return choice.value_or(kind != TaskKind::Reboot && kind != TaskKind::Shutdown && !fixedStartTime);
}
// The same for settings, whose flags tell whether the fixed start time applies.
constexpr bool CatchesUpAfterGap(const TaskSettings& s) {
    return CatchesUpAfterGap(s.catchUp, s.kind, s.moreSettings && !s.timeWindow && s.startTimeOnly);
}

// The stored texts of where a task's program runs.
inline constexpr const char* kRunInServiceText = "Service";
inline constexpr const char* kRunInUserText = "User";
const char* RunInText(platform::RunIn runIn);
// "Service" or "User", in any letter case; nothing for any other text.
std::optional<platform::RunIn> ParseRunIn(std::string_view text);

using TextMember = std::string TaskSettings::*;
using FlagMember = bool TaskSettings::*;
using TimeMember = dates::Date TaskSettings::*;
using KindMember = TaskKind TaskSettings::*;
using RunInMember = platform::RunIn TaskSettings::*;
using ChoiceMember = std::optional<bool> TaskSettings::*;
using FieldMember = std::variant<TextMember, FlagMember, TimeMember, KindMember, RunInMember, ChoiceMember>;

// The week days' flags, Monday first, as the editor's day boxes show them.
inline constexpr std::array<FlagMember, 7> kDayFlags = {
    &TaskSettings::monday, &TaskSettings::tuesday, &TaskSettings::wednesday, &TaskSettings::thursday,
    &TaskSettings::friday, &TaskSettings::saturday, &TaskSettings::sunday,
};

// How a value is stored in the task key (every value is a string value).
enum class StoredForm {
    Text,          // the text without blanks at both ends
    IntervalCode,  // a text holding an interval code; the editor stores it in upper case
    Flag,          // "True" or "False"; lives only in the registry: read and written at every access
    TimeOfDay,     // "HH:MM:SS", read back in any form a Windows locale writes; unreadable: not read
    Kind,          // the kind's number as decimal text; no number: not read
    Place,         // where the program runs: "Service" or "User"; anything else reads as the service
    Choice,        // "True" or "False", held in memory; a missing value (or one that is no
                   // truth value) is no choice, and a record without a choice writes none
    Checked,       // a text that its field's canonical function reads and writes in one
                   // form; a text it cannot read is not read (the task is skipped)
};

struct StoredField {
    const char* valueName;
    StoredForm form;
    const char* absent;  // what a missing value reads as
    FieldMember member;
    // For StoredForm::Checked: the stored form of a text, nothing for one that cannot be read.
    std::optional<std::string> (*canonical)(std::string_view) = nullptr;

    std::string& Text(TaskSettings& s) const { return s.*std::get<TextMember>(member); }
    const std::string& Text(const TaskSettings& s) const { return s.*std::get<TextMember>(member); }
    bool& Flag(TaskSettings& s) const { return s.*std::get<FlagMember>(member); }
    bool Flag(const TaskSettings& s) const { return s.*std::get<FlagMember>(member); }
    dates::Date& Time(TaskSettings& s) const { return s.*std::get<TimeMember>(member); }
    dates::Date Time(const TaskSettings& s) const { return s.*std::get<TimeMember>(member); }
    TaskKind& Kind(TaskSettings& s) const { return s.*std::get<KindMember>(member); }
    TaskKind Kind(const TaskSettings& s) const { return s.*std::get<KindMember>(member); }
    platform::RunIn& Place(TaskSettings& s) const { return s.*std::get<RunInMember>(member); }
    platform::RunIn Place(const TaskSettings& s) const { return s.*std::get<RunInMember>(member); }
    std::optional<bool>& Choice(TaskSettings& s) const { return s.*std::get<ChoiceMember>(member); }
    std::optional<bool> Choice(const TaskSettings& s) const { return s.*std::get<ChoiceMember>(member); }
    // Copies this field's value from one record to another.
    void Copy(const TaskSettings& from, TaskSettings& to) const {
        std::visit([&](auto m) { to.*m = from.*m; }, member);
    }
};

// The values of a task key, in the order in which a record loads and saves
// them. The task's name is no value: it is the last component of the key.
inline constexpr StoredField kTaskFields[] = {
    {"Enabled", StoredForm::Flag, "False", &TaskSettings::enabled},
    {"Interval", StoredForm::IntervalCode, "", &TaskSettings::interval},
    {"StartupDelay", StoredForm::IntervalCode, "", &TaskSettings::delay},
    {"Parameters", StoredForm::Text, "", &TaskSettings::parameters},
    {"Path", StoredForm::Text, "", &TaskSettings::path},
    {"EnhancedOptions", StoredForm::Flag, "False", &TaskSettings::moreSettings},
    {"Monday", StoredForm::Flag, "False", &TaskSettings::monday},
    {"Thuesday", StoredForm::Flag, "False", &TaskSettings::tuesday},
    {"Wednesday", StoredForm::Flag, "False", &TaskSettings::wednesday},
    {"Thursday", StoredForm::Flag, "False", &TaskSettings::thursday},
    {"Friday", StoredForm::Flag, "False", &TaskSettings::friday},
    {"Saturday", StoredForm::Flag, "False", &TaskSettings::saturday},
    {"Sunday", StoredForm::Flag, "False", &TaskSettings::sunday},
    {"TimeLimitation", StoredForm::Flag, "False", &TaskSettings::timeWindow},
    {"StartTime", StoredForm::TimeOfDay, "", &TaskSettings::windowStart},
    {"StopTime", StoredForm::TimeOfDay, "", &TaskSettings::windowEnd},
    {"StartTime2", StoredForm::TimeOfDay, "", &TaskSettings::fixedStartTime},
    {"StartTimeTrigger", StoredForm::Flag, "False", &TaskSettings::startTimeOnly},
    {"Taskoption", StoredForm::Kind, "", &TaskSettings::kind},
    {"RunIn", StoredForm::Place, "Service", &TaskSettings::runIn},
    {"CatchUpAfterGap", StoredForm::Choice, "", &TaskSettings::catchUp},
    {kOverlapValue, StoredForm::Checked, "", &TaskSettings::overlap, &CanonicalOverlap},
    {kTimeLimitValue, StoredForm::Checked, "", &TaskSettings::timeLimit, &CanonicalTimeLimit},
    {kSuccessCodesValue, StoredForm::Checked, "", &TaskSettings::successCodes, &CanonicalSuccessCodes},
};

// How many of the values are flags.
inline constexpr std::size_t kStoredFlagCount = [] {
    std::size_t n = 0;
    for (const StoredField& f : kTaskFields) n += f.form == StoredForm::Flag ? 1 : 0;
    return n;
}();

// The row of a member; nullptr for a member that is not stored.
constexpr const StoredField* FindField(FieldMember member) {
    for (const StoredField& field : kTaskFields) {
        if (field.member == member) return &field;
    }
    return nullptr;
}

namespace detail {
// Each form is held in a member of its own type, and no member or value is stored twice.
constexpr bool TableIsSound() {
    for (const StoredField& f : kTaskFields) {
        const bool ok = (f.form == StoredForm::Text || f.form == StoredForm::IntervalCode)
                            ? std::holds_alternative<TextMember>(f.member)
                        : f.form == StoredForm::Checked ? std::holds_alternative<TextMember>(f.member)
                        : f.form == StoredForm::Flag      ? std::holds_alternative<FlagMember>(f.member)
                        : f.form == StoredForm::TimeOfDay ? std::holds_alternative<TimeMember>(f.member)
                        : f.form == StoredForm::Kind      ? std::holds_alternative<KindMember>(f.member)
                        : f.form == StoredForm::Choice    ? std::holds_alternative<ChoiceMember>(f.member)
                                                          : std::holds_alternative<RunInMember>(f.member);
        if (!ok || FindField(f.member) != &f) return false;
        for (const StoredField& g : kTaskFields) {
            if (&g != &f && std::string_view(g.valueName) == f.valueName) return false;
        }
    }
    return true;
}
}  // namespace detail
static_assert(detail::TableIsSound(), "a stored field's form does not match its member, or a field is there twice");

}  // namespace zamber

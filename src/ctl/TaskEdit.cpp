/*
 * Turns the edit options of the add and set commands into changes on a TaskChecks::TaskInput,
 * refusing bad input with Failure(kRefused, ...) and a German message. ApplyEdits first refuses
 * contradictory option pairs, then walks the options in the order given and hands each one to a
 * setter. Each setter parses, checks and writes into input.settings. RefuseUnreadable blocks a
 * command on a stored task with an unreadable value unless that value is given anew. CheckTask
 * runs the editor's pre-save checks and the writable-program warning on the resulting input.
 * ChangesTask tells whether any option besides --no-check-path and --force is present.
 */
#include "ctl/TaskEdit.h"

#include <algorithm>
#include <variant>

#include "common/Errors.h"
#include "common/Text.h"
#include "ctl/StagingRegistry.h"
#include "ctl/TaskView.h"
#include "store/TaskRecord.h"

namespace zamber::ctl {

namespace {

// An empty text is not digits, so a time such as "8:" (which splits into an empty part) is refused
// by CommandLineTime.
bool IsDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void SetTime(TaskChecks::TaskInput& in, TimeMember member, const std::string& typed) {
    in.settings.*member = dates::ParseTime(typed).value_or(0.0);
    in.SetTimeText(member, typed);
}

// "off" only switches the further settings off and leaves the day flags as they were, so switching
// them on again later restores the old days.
void SetDays(TaskChecks::TaskInput& in, std::string_view value) {
    TaskSettings& s = in.settings;
    if (text::EqualsNoCase(value, "off")) {
        s.moreSettings = false;
        return;
    }
    // All days start unset, so the given days replace the stored ones rather than adding to them;
    // indexes 0 to 4 are the working days and 5 and 6 the weekend.
    std::array<bool, 7> days{};
    // The editor's three shortcuts: "Werktags", "Wochenende", "täglich".
    if (text::EqualsNoCase(value, "werktags")) {
        days = {true, true, true, true, true, false, false};
    } else if (text::EqualsNoCase(value, "wochenende")) {
        days = {false, false, false, false, false, true, true};
    } else if (text::EqualsNoCase(value, "taeglich") || text::EqualsNoCase(value, "täglich")) {
        days.fill(true);
    } else {
        // Each comma-separated name is trimmed and matched case-insensitively against the short
        // and the long day name; naming a day twice is harmless.
        for (const std::string& element : text::Split(value, ',')) {
            const std::string day = text::Trim(element);
            // days.size() marks "no match"; if a name matches more than one entry, the last one
            // wins.
            std::size_t found = days.size();
            for (std::size_t i = 0; i < days.size(); ++i) {
                if (text::EqualsNoCase(day, kDayShort[i]) || text::EqualsNoCase(day, kDayLong[i])) found = i;
            }
            // The refusal comes before anything is written to settings, so one bad day name leaves
            // all day flags unchanged.
            if (found == days.size()) {
                throw Failure(kRefused, Quoted(day) + " ist kein Wochentag.\n"
                                                      "Erlaubt sind Mo,Di,Mi,Do,Fr,Sa,So (durch Kommas getrennt), "
                                                      "werktags, wochenende, taeglich oder off.");
            }
            days[found] = true;
        }
    }
    // Writes through the member pointers in kDayFlags. The further settings are switched on
    // because the days count only then (DaysText shows "jeden Tag" otherwise).
    for (std::size_t i = 0; i < days.size(); ++i) s.*kDayFlags[i] = days[i];
    s.moreSettings = true;
}

// "off" clears only the window flag; the stored start and end times stay.
void SetWindow(TaskChecks::TaskInput& in, std::string_view value) {
    TaskSettings& s = in.settings;
    if (text::EqualsNoCase(value, "off")) {
        s.timeWindow = false;
        return;
    }
    // Splits at the first dash. For example, "8:00 - 17:30" gives windowStart "08:00:00" and
    // windowEnd "17:30:00", each normalised and checked by CommandLineTime.
    const auto dash = value.find('-');
    if (dash == std::string_view::npos) {
        throw Failure(kRefused, Quoted(value) + " ist kein Zeitfenster. Verwenden Sie Start-Ende, zum Beispiel "
                                                "08:00-17:30 (oder off).");
    }
    SetTime(in, &TaskSettings::windowStart, CommandLineTime(text::Trim(value.substr(0, dash))));
    SetTime(in, &TaskSettings::windowEnd, CommandLineTime(text::Trim(value.substr(dash + 1))));
    s.timeWindow = true;
    s.startTimeOnly = false;  // "Startzeit/Endzeit" clears "Nur Startzeit"
    s.moreSettings = true;
}

// "off" clears only the start-time flag. For example, "7:05" is stored as "07:05:00" and switches
// the window off.
void SetStartTime(TaskChecks::TaskInput& in, std::string_view value) {
    TaskSettings& s = in.settings;
    if (text::EqualsNoCase(value, "off")) {
        s.startTimeOnly = false;
        return;
    }
    SetTime(in, &TaskSettings::fixedStartTime, CommandLineTime(value));
    s.startTimeOnly = true;
    s.timeWindow = false;  // "Nur Startzeit" clears "Startzeit/Endzeit"
    s.moreSettings = true;
}

void SetKind(TaskChecks::TaskInput& in, std::string_view value) {
    // KindOfWord takes the kind's word in any case or its number.
    const auto kind = KindOfWord(value);
    if (!kind) throw Failure(kRefused, Quoted(value) + " ist keine Art von Task. Erlaubt sind normal, reboot und shutdown.");
    in.settings.kind = *kind;
}

void SetRunIn(TaskChecks::TaskInput& in, std::string_view value) {
    if (text::EqualsNoCase(value, kRunInUserWord)) {
        in.settings.runIn = platform::RunIn::UserSession;
    } else if (text::EqualsNoCase(value, kRunInServiceWord)) {
        in.settings.runIn = platform::RunIn::Service;
    } else {
        throw Failure(kRefused, Quoted(value) + " ist kein Ort für das Programm. Erlaubt sind user (in der Sitzung "
                                                "des angemeldeten Benutzers) und service (im Hintergrund als Dienst).");
    }
}

// --overlap parallel|skip|restart (any case), stored as "Parallel", "Skip" or "Restart".
void SetOverlap(TaskChecks::TaskInput& in, std::string_view value) {
    // A blank or whitespace-only text is refused without asking CanonicalOverlap.
    const auto canonical = text::Trim(value).empty() ? std::nullopt : CanonicalOverlap(value);
    if (!canonical) {
        throw Failure(kRefused, Quoted(value) + " ist für --overlap ungültig; erwartet wird " +
                                    RunOptionExpectation(kOverlapValue) + ".");
    }
    in.settings.overlap = *canonical;
}

// --time-limit 30M; "0", "off" or an empty text: no limit, stored as no value.
void SetTimeLimit(TaskChecks::TaskInput& in, std::string_view value) {
    const std::string given = text::Trim(value);
    // "off" is mapped to zero seconds, the same as a limit of "0".
    const auto seconds = text::EqualsNoCase(given, "off") ? std::optional<std::uint32_t>(0u) : ParseTimeLimit(given);
    if (!seconds) {
        throw Failure(kRefused, Quoted(value) + " ist für --time-limit ungültig; erwartet wird " +
                                    RunOptionExpectation(kTimeLimitValue) + ".");
    }
    // A zero limit is stored as an empty text. For example, "30M" is stored in its canonical form,
    // or trimmed as given when CanonicalTimeLimit returns nothing.
    in.settings.timeLimit = *seconds == 0 ? std::string() : CanonicalTimeLimit(given).value_or(given);
}

// --success-codes 0-7: the exit codes that count as success; an empty text is "0".
void SetSuccessCodes(TaskChecks::TaskInput& in, std::string_view value) {
    const auto canonical = CanonicalSuccessCodes(value);
    if (!canonical) {
        throw Failure(kRefused, Quoted(value) + " ist für --success-codes ungültig; erwartet werden " +
                                    RunOptionExpectation(kSuccessCodesValue) + ".");
    }
    // CanonicalSuccessCodes may accept a text and return an empty canonical form; that is stored
    // as "0".
    in.settings.successCodes = canonical->empty() ? std::string("0") : *canonical;
}

// --value NAME=TEXT: the text read as the store reads that value.
void SetStoredValue(TaskChecks::TaskInput& in, std::string_view assignment) {
    // The name is the text before the first '=' and the value everything after it, so in
    // "NAME=a=b" the value is "a=b".
    const auto eq = assignment.find('=');
    const std::string_view name = eq == std::string_view::npos ? assignment : assignment.substr(0, eq);
    const StoredField* field = nullptr;
    // Names are compared case-insensitively against kTaskFields; with several matches the last one
    // wins.
    for (const StoredField& f : kTaskFields) {
        if (text::EqualsNoCase(name, f.valueName)) field = &f;
    }
    // A missing '=' or an unknown name is refused with the list of all value names, joined by ",
    // ".
    if (eq == std::string_view::npos || field == nullptr) {
        std::string names;
        for (const StoredField& f : kTaskFields) names += std::string(names.empty() ? "" : ", ") + f.valueName;
        throw Failure(kRefused, "--value erwartet NAME=TEXT mit einem dieser Namen: " + names + ".");
    }
    const std::string valueText(assignment.substr(eq + 1));
    TaskSettings& s = in.settings;
    switch (field->form) {
        case StoredForm::Text:
        // Text and interval codes are stored verbatim, untrimmed and unchecked.
        case StoredForm::IntervalCode: field->Text(s) = valueText; break;
        case StoredForm::Checked: {
            // A Checked field brings its own canonical function, which both validates and
            // normalises the text.
            const auto canonical = field->canonical(valueText);
            if (!canonical) {
                throw Failure(kRefused, Quoted(valueText) + " ist für " + field->valueName + " ungültig; erwartet wird " +
                                            RunOptionExpectation(field->valueName) + ".");
            }
            field->Text(s) = *canonical;
            break;
        }
        case StoredForm::Flag:
        case StoredForm::Choice:
            // text::ToBool throws ZamberError for a non-boolean text, and that becomes a refusal
            // naming the field; a Choice set this way always ends up holding a choice.
            try {
                const bool value = text::ToBool(valueText);
                if (field->form == StoredForm::Flag) {
                    field->Flag(s) = value;
                } else {
                    field->Choice(s) = value;
                }
            } catch (const ZamberError&) {
                throw Failure(kRefused, Quoted(valueText) + " ist für " + field->valueName +
                                            " kein Wahrheitswert (True oder False).");
            }
            break;
        case StoredForm::TimeOfDay: {
            // The trimmed text is validated with ParseTime first and then stored through SetTime,
            // so the stored text and the stored value come from the same input.
            if (!dates::ParseTime(text::Trim(valueText))) throw Failure(kRefused, ConsoleText(TaskChecks::TimeFormatMessage()));
            SetTime(in, std::get<TimeMember>(field->member), text::Trim(valueText));
            break;
        }
        case StoredForm::Kind: {
            // The record's own conversion of the stored text.
            StagingRegistry none;
            TaskRecord record(none);
            try {
                record.SetKindText(valueText);
            } catch (const ZamberError&) {
                throw Failure(kRefused, Quoted(valueText) + " ist für " + field->valueName + " keine Zahl.");
            }
            field->Kind(s) = record.Kind();
            break;
        }
        case StoredForm::Place: {
            // Only the place is trimmed here; for Text fields the spaces are kept.
            const auto runIn = ParseRunIn(text::Trim(valueText));
            if (!runIn) {
                throw Failure(kRefused, Quoted(valueText) + " ist für " + field->valueName + " weder " +
                                            kRunInServiceText + " noch " + kRunInUserText + ".");
            }
            field->Place(s) = *runIn;
            break;
        }
    }
}

}  // namespace

// Accepts two or three colon-separated parts of one or two digits each. It pads each part to two
// digits and adds ":00" when seconds are missing, so "8:5" becomes "08:05:00".
std::string CommandLineTime(std::string_view given) {
    const std::string t = text::Trim(given);
    const std::vector<std::string> parts = text::Split(t, ':');
    const bool shaped = (parts.size() == 2 || parts.size() == 3) &&
                        std::all_of(parts.begin(), parts.end(), [](const std::string& p) {
                            return IsDigits(p) && p.size() <= 2;
                        });
    // A wrong shape (such as "8", "8:000" or "a:b") gets the editor's format message, prefixed by
    // the trimmed input.
    if (!shaped) throw Failure(kRefused, Quoted(t) + ":\n" + ConsoleText(TaskChecks::TimeFormatMessage()));
    std::string full;
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string part = i < parts.size() ? parts[i] : "00";
        if (i > 0) full += ':';
        full += part.size() == 1 ? "0" + part : part;
    }
    // A well-shaped time can still be refused when dates::IsStrictTime rejects its values; that
    // refusal uses the invalid-time message.
    if (!dates::IsStrictTime(full)) throw Failure(kRefused, ConsoleText(TaskChecks::InvalidTimeMessage(t)));
    return full;
}

void ApplyEdits(const Args& args, TaskChecks::TaskInput& input) {
    // An option counts as set only if it has a value other than "off", so "--window off --at 8:00"
    // passes the exclusion check and switches the window off.
    const auto on = [&](const char* option) {
        const auto value = args.Value(option);
        return value && !text::EqualsNoCase(*value, "off");
    };
    if (on("window") && on("at")) {
        throw Failure(kRefused, "--window und --at schließen sich aus, wie \"Startzeit/Endzeit\" und \"Nur Startzeit\" "
                                "im Editor: ein Task läuft entweder im Zeitfenster oder zur Startzeit.");
    }
    // These are flags, so their presence alone makes the pair contradictory.
    if (args.Has("enabled") && args.Has("disabled")) {
        throw Failure(kRefused, "--enabled und --disabled schließen sich aus.");
    }
    if (args.Has("catch-up") && args.Has("no-catch-up")) {
        throw Failure(kRefused, "--catch-up und --no-catch-up schließen sich aus.");
    }
    // Options are applied in the order given, and a later one overwrites an earlier one (for
    // example, "--days werktags --days off" ends with the further settings off). Names not handled
    // here, such as no-check-path and force, are skipped. Path, parameters, interval and delay are
    // stored raw; CheckTask judges them.
    for (const auto& [name, value] : args.options) {
        if (name == "path") {
            input.settings.path = value;
        } else if (name == "params") {
            input.settings.parameters = value;
        } else if (name == "interval") {
            input.settings.interval = value;
        } else if (name == "delay") {
            input.settings.delay = value;
        } else if (name == "kind") {
            SetKind(input, value);
        } else if (name == "days") {
            SetDays(input, value);
        } else if (name == "window") {
            SetWindow(input, value);
        } else if (name == "at") {
            SetStartTime(input, value);
        } else if (name == "enabled") {
            input.settings.enabled = true;
        } else if (name == "disabled") {
            input.settings.enabled = false;
        } else if (name == "catch-up") {
            input.settings.catchUp = true;
        } else if (name == "no-catch-up") {
            input.settings.catchUp = false;
        } else if (name == "value") {
            SetStoredValue(input, value);
        } else if (name == "run-in") {
            SetRunIn(input, value);
        } else if (name == "overlap") {
            SetOverlap(input, value);
        } else if (name == "time-limit") {
            SetTimeLimit(input, value);
        } else if (name == "success-codes") {
            SetSuccessCodes(input, value);
        }
    }
}

// Does nothing when the task has no unreadable value. Otherwise it returns as soon as the command
// gives that value anew and refuses in every other case.
void RefuseUnreadable(const TaskRecord& task, const Args& args) {
    const std::optional<TaskRecord::UnreadableValue> bad = task.Unreadable();
    if (!bad) return;
    // The options that give each value anew, besides --value NAME=TEXT.
    static const std::pair<const char*, const char*> kOptionOf[] = {
        {"Enabled", "enabled"},          {"Enabled", "disabled"},    {"EnhancedOptions", "days"},
        {"Monday", "days"},              {"Thuesday", "days"},       {"Wednesday", "days"},
        {"Thursday", "days"},            {"Friday", "days"},         {"Saturday", "days"},
        {"Sunday", "days"},              {"TimeLimitation", "window"}, {"StartTime", "window"},
        {"StopTime", "window"},          {"StartTime2", "at"},       {"StartTimeTrigger", "at"},
        {"Taskoption", "kind"},          {"RunIn", "run-in"},        {"CatchUpAfterGap", "catch-up"},
        {"CatchUpAfterGap", "no-catch-up"}, {kOverlapValue, "overlap"},   {kTimeLimitValue, "time-limit"},
        {kSuccessCodesValue, "success-codes"},
    };
    std::string options;
    // Value names are compared case-insensitively; any present option mapped to the bad value,
    // whatever its argument, counts as giving it anew. The other mapped options are collected as
    // "--a oder --b" for the message.
    for (const auto& [value, option] : kOptionOf) {
        if (!text::EqualsNoCase(value, bad->valueName)) continue;
        if (args.Has(option)) return;
        options += (options.empty() ? "--" : " oder --") + std::string(option);
    }
    // A --value whose trimmed name matches the bad value also counts; whether its text is valid is
    // left to ApplyEdits.
    for (const auto& [name, given] : args.options) {
        if (name != "value") continue;
        const auto eq = given.find('=');
        if (eq != std::string::npos && text::EqualsNoCase(text::Trim(given.substr(0, eq)), bad->valueName)) return;
    }
    // The message offers a full command line for each mapped option and always the --value form.
    const std::string set = "zamberctl set " + Quoted(task.Name()) + " ";
    throw Failure(kRefused, "Der Wert " + bad->valueName + " des Tasks " + Quoted(task.Name()) + " enthält " +
                                Quoted(bad->stored) + " und kann nicht gelesen werden; der Dienst führt den Task "
                                "nicht aus.\nGeben Sie den Wert neu an, mit " +
                                (options.empty() ? "" : set + options + " oder ") + set + "--value " +
                                bad->valueName + "=...; sonst würde sein Vorgabewert an seine Stelle geschrieben.\n"
                                "Es wurde nichts geändert.");
}

// No options at all gives false.
bool ChangesTask(const Args& args) {
    return std::any_of(args.options.begin(), args.options.end(),
                       [](const auto& option) { return option.first != "no-check-path" && option.first != "force"; });
}

void CheckTask(const TaskChecks::TaskInput& input, CtlContext& context, const Args& args) {
    const bool checkPath = !args.Has("no-check-path");
    // With --no-check-path, false is passed to CheckBeforeSave, so the program file counts as
    // present; a refusal here cannot be overridden by --force.
    if (auto refusal = TaskChecks::CheckBeforeSave(input, context.files, checkPath)) {
        throw Failure(kRefused, ConsoleText(*refusal));
    }
    // The writable-program warning is skipped when paths are not checked and is silenced by
    // --force; otherwise it refuses like an error.
    if (!checkPath || args.Has("force")) return;
    if (auto warning = TaskChecks::WritableProgramWarning(input, context.pathSecurity)) {
        throw Failure(kRefused, ConsoleText(*warning) + "\nMit --force wird der Task trotzdem gespeichert.");
    }
}

}  // namespace zamber::ctl

#include "engine/TaskChecks.h"

#include <algorithm>
#include <variant>

#include "common/Dates.h"
#include "common/Text.h"
#include "engine/IntervalCodes.h"
#include "store/TaskName.h"

namespace zamber::TaskChecks {

namespace {

bool IsBlank(std::string_view s) { return text::Trim(s).empty(); }

// A time field in use must hold a time of day that can be stored.
bool IsReadableTime(std::string_view s) { return dates::ParseTime(text::Trim(s)).has_value(); }

}  // namespace

const char* const kMissingFieldsNormal =
    "Sie haben nicht alle notwendigen Felder ausgefüllt.\r\rNotwendige Felder sind:\r\t- Name\r\t- Pfad\r"
    "\t- Intervalle\rBitte überprüfen Sie Ihre Eingabe.";
const char* const kMissingFieldsOther =
    "Sie haben nicht alle notwendigen Felder ausgefüllt.\r\rNotwendige Felder sind:\r\t- Name\r"
    "\t- Intervalle\rBitte überprüfen Sie Ihre Eingabe.";
const char* const kNoDay =
    "Sie haben nicht alle notwendigen Optionen eingestellt.\r\rMindestens ein Tag muss ausgewählt sein\r\r"
    "Bitte überprüfen Sie ihre Eingabe";
const char* const kNoTimeWindow =
    "Bitte geben Sie Start und Endzeit ein.\r\rVerwenden Sie folgendes Format:\r\tHH:MM:SS\r\r"
    "Bitte überprüfen Sie ihre Eingabe";
const char* const kNoStartTime =
    "Bitte geben Sie die Startzeit an.\r\rVerwenden Sie folgendes Format:\r\tHH:MM:SS\r\r"
    "Bitte überprüfen Sie ihre Eingabe";
const char* const kPathNotFound =
    "Der von ihnen angegebene Pfad konnte nicht gefunden werden oder existiert nicht.\r"
    "Bitte überprüfen Sie ihre Pfadangabe.";
const char* const kNoKind =
    "Sie haben keine Taskoption ausgewählt.\r\rBitte wählen Sie unter \"Taskoptionen:\" "
    "Normaler Task, Reboot Task oder Shutdown Task!\rBitte überprüfen Sie Ihre Eingabe.";
std::string TimeFormatMessage() {
    return "Falsche Eingabe, bitte verwenden Sie folgendes Format:\r\r\tHH:MM:SS\r\rHH -> Stunde (0-23)\r"
           "MM -> Minuten (0-59)\rSS -> Sekunden (0-59)";
}

std::string InvalidTimeMessage(std::string_view fieldText) {
    return std::string(fieldText) + " ist ein ungültiger Zeitwert.\rBitte geben Sie einen gültigen Zeitwert ein.";
}

std::string IntervalFormatMessage() {
    return "Falsche Eingabe, bitte verwenden Sie folgendes Format:\r\tNNT\rNN -> Intervaldauer (1-99)\r"
           "   T -> Intervalart (S,M,H,D,W)";
}

const std::string& TaskInput::TimeText(TimeMember time) const {
    static const std::string kNone;
    for (const auto& [member, typed] : timeTexts) {
        if (member == time) return typed;
    }
    return kNone;
}

void TaskInput::SetTimeText(TimeMember time, std::string text) {
    for (auto& [member, typed] : timeTexts) {
        if (member == time) {
            typed = std::move(text);
            return;
        }
    }
    timeTexts.emplace_back(time, std::move(text));
}

std::optional<std::string> CheckBeforeSave(const TaskInput& in, platform::Files& files, bool checkProgramFile) {
    // Without a kind the task would be stored as one the service cannot carry out.
    const TaskKindInfo* kind = in.kindSelected ? FindTaskKind(in.settings.kind) : nullptr;
    if (kind == nullptr) return kNoKind;
    const TaskSettings& s = in.settings;
    const bool nameEmpty = IsBlank(in.name);
    const bool intervalEmpty = IsBlank(s.interval);
    // Only a start time in effect lets a task go without an interval.
    const bool startTimeRules = s.enhancedOptions && s.startTimeTrigger && !s.timeLimitation;

    if (!s.startTimeTrigger && kind->startsProgram && (nameEmpty || IsBlank(s.path) || intervalEmpty)) {
        return kMissingFieldsNormal;
    }
    if (!kind->startsProgram && nameEmpty) return kMissingFieldsOther;
    // A reboot or shutdown task without an interval would never run, or,
    // inside a time window, run at every pass.
    if (kind->needsInterval && intervalEmpty && !startTimeRules) return kMissingFieldsOther;
    // An invalid code counts as no interval at all, so the task would run at every pass.
    for (const StoredField& field : kTaskFields) {
        if (field.form != StoredForm::IntervalCode) continue;
        const std::string code = text::Trim(field.Text(s));
        if (!code.empty() && !IsValidIntervalCode(code)) return IntervalFormatMessage();
    }
    if (auto refusal = TaskName::Check(in.name)) return refusal;
    const bool anyDay = std::any_of(kDayFlags.begin(), kDayFlags.end(), [&](FlagMember day) { return s.*day; });
    if (s.enhancedOptions && !anyDay) return kNoDay;
    const std::string& startTime = in.TimeText(&TaskSettings::startTime);
    const std::string& stopTime = in.TimeText(&TaskSettings::stopTime);
    const std::string& startTime2 = in.TimeText(&TaskSettings::startTime2);
    if (s.timeLimitation && (IsBlank(startTime) || IsBlank(stopTime))) return kNoTimeWindow;
    if (s.startTimeTrigger && IsBlank(startTime2)) return kNoStartTime;
    if (s.timeLimitation && (!IsReadableTime(startTime) || !IsReadableTime(stopTime))) return TimeFormatMessage();
    if (s.startTimeTrigger && !IsReadableTime(startTime2)) return TimeFormatMessage();
    if (checkProgramFile && kind->startsProgram && !files.FileExists(s.path)) return kPathNotFound;
    return std::nullopt;
}

TaskInput InputOfStoredTask(std::string name, const TaskSettings& stored) {
    TaskInput in;
    in.name = std::move(name);
    in.settings = stored;
    for (const StoredField& field : kTaskFields) {
        if (field.form != StoredForm::TimeOfDay) continue;
        in.SetTimeText(std::get<TimeMember>(field.member), dates::FormatTime(dates::TimeOfDay(field.Time(stored))));
    }
    return in;
}

TaskSettings SettingsToStore(const TaskInput& input) {
    TaskSettings settings = input.settings;
    for (const StoredField& field : kTaskFields) {
        if (field.form == StoredForm::IntervalCode) field.Text(settings) = text::FoldCase(text::Trim(field.Text(settings)));
    }
    return settings;
}

}  // namespace zamber::TaskChecks

/*
 * Checks a task as typed in the editor before it is saved, and turns it between the editor's form
 * and the stored settings. InUse decides which fields count for the task's kind and options.
 * CheckBeforeSave runs its checks in a fixed order and returns the first refusal text, or nothing.
 * InputOfStoredTask fills the typed time texts from stored settings, and SettingsToStore tidies
 * the interval codes and the run place before storing. Time fields are held as typed text beside
 * the settings, so a time that cannot be read can be refused.
 */
#include "engine/TaskChecks.h"

#include <algorithm>
#include <variant>

#include "common/Dates.h"
#include "common/Text.h"
#include "engine/IntervalCodes.h"
#include "security/AccessRules.h"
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
const char* const kRelativePath =
    "Bitte geben Sie den vollständigen Pfad des Programms an, mit Laufwerk oder Netzwerkfreigabe, zum Beispiel:\r"
    "\tC:\\Program Files\\Werkzeuge\\sicherung.bat\r\r"
    "Ein Pfad ohne Laufwerk wird beim Start in anderen Ordnern gesucht als hier.\r"
    "Bitte überprüfen Sie ihre Pfadangabe.";
const char* const kNoKind =
    "Sie haben keine Taskoption ausgewählt.\r\rBitte wählen Sie unter \"Taskoptionen:\" "
    "Normaler Task, Reboot Task oder Shutdown Task!\rBitte überprüfen Sie Ihre Eingabe.";
const char* const kInvalidInterval =
    "Das Feld \"Intervalle\" enthält kein gültiges Intervall.\r\rVerwenden Sie folgendes Format:\r\tNNT\r\r"
    "NN -> Intervaldauer (1-99)\r   T -> Intervalart (S,M,H,D,W)\r\rBitte überprüfen Sie ihre Eingabe";
const char* const kInvalidDelay =
    "Das Feld \"Start Verzögerung\" enthält kein gültiges Intervall.\r\rVerwenden Sie folgendes Format:\r\tNNT\r\r"
    "NN -> Intervaldauer (1-99)\r   T -> Intervalart (S,M,H,D,W)\r\rBitte überprüfen Sie ihre Eingabe";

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
    // A static empty string, so the reference returned for a time never typed stays valid after
    // the call.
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
    // Each time member appears once: an existing entry is replaced, and a new one is appended.
    timeTexts.emplace_back(time, std::move(text));
}

FieldsInUse InUse(const TaskSettings& s) {
    FieldsInUse in;
    const TaskKindInfo* kind = FindTaskKind(s.kind);
    // An unknown kind keeps the program fields in use.
    in.programFields = kind == nullptr || kind->startsProgram;
    in.timeWindow = s.moreSettings && s.timeWindow;
    // A fixed start counts only with further settings on and no time window; with a time window
    // ticked too, the window wins and the interval stays in use.
    in.fixedStart = s.moreSettings && s.startTimeOnly && !s.timeWindow;
    in.interval = !in.fixedStart;
    return in;
}

std::optional<std::string> CheckBeforeSave(const TaskInput& in, platform::Files& files, bool checkProgramFile) {
    // Without a kind the task would be stored as one the service cannot carry out.
    const TaskKindInfo* kind = in.kindSelected ? FindTaskKind(in.settings.kind) : nullptr;
    if (kind == nullptr) return kNoKind;
    const TaskSettings& s = in.settings;
    const FieldsInUse use = InUse(s);
    const bool nameEmpty = IsBlank(in.name);
    const bool intervalEmpty = IsBlank(s.interval);

    // A normal task runs by its interval unless a start time is in effect; a
    // "Nur Startzeit" left ticked under switched-off further settings counts
    // for nothing, or the task would run at every pass.
    if (use.interval && kind->startsProgram && (nameEmpty || IsBlank(s.path) || intervalEmpty)) {
        // One message for a blank name, path or interval. With a fixed start in effect none of
        // these is checked here, and the name is checked later by TaskName::Check.
        return kMissingFieldsNormal;
    }
    if (!kind->startsProgram && nameEmpty) return kMissingFieldsOther;
    // A reboot or shutdown task without an interval would never run, or,
    // inside a time window, run at every pass.
    if (kind->needsInterval && intervalEmpty && use.interval) return kMissingFieldsOther;
    // An invalid code counts as no interval at all, so the task would run at every pass.
    if (use.interval && !intervalEmpty && !IsValidIntervalCode(text::Trim(s.interval))) return kInvalidInterval;
    if (use.programFields && !IsBlank(s.delay) && !IsValidIntervalCode(text::Trim(s.delay))) return kInvalidDelay;
    // TaskName::Check returns its own refusal text, which is passed on as it is.
    if (auto refusal = TaskName::Check(in.name)) return refusal;
    // kDayFlags holds pointers to members, read through s.*day; the day check applies only with
    // further settings on.
    const bool anyDay = std::any_of(kDayFlags.begin(), kDayFlags.end(), [&](FlagMember day) { return s.*day; });
    if (s.moreSettings && !anyDay) return kNoDay;
    // A time field in use must hold a time of day that can be stored.
    const std::string& startTime = in.TimeText(&TaskSettings::windowStart);
    const std::string& stopTime = in.TimeText(&TaskSettings::windowEnd);
    // Both window times must read as a time of day, and a time never typed gives the empty string
    // and fails.
    if (use.timeWindow && !(IsReadableTime(startTime) && IsReadableTime(stopTime))) return kNoTimeWindow;
    if (use.fixedStart && !IsReadableTime(in.TimeText(&TaskSettings::fixedStartTime))) return kNoStartTime;
    if (kind->startsProgram && !IsBlank(s.path) && !security::FullPath(s.path)) return kRelativePath;
    // The file is looked for last, and only when the caller asks, after every check that needs no
    // file system.
    if (checkProgramFile && kind->startsProgram && !files.FileExists(s.path)) return kPathNotFound;
    return std::nullopt;
}

std::optional<std::string> WritableProgramWarning(const TaskInput& in, platform::PathSecurity& security) {
    const TaskKindInfo* kind = in.kindSelected ? FindTaskKind(in.settings.kind) : nullptr;
    // Kinds that start no program have no path to warn about; nothing is also returned when no
    // user-writable place is found on the path.
    if (kind == nullptr || !kind->startsProgram) return std::nullopt;
    const auto finding = security::FindUserWritable(security, in.settings.path);
    if (!finding) return std::nullopt;
    return security::WritableWarning(*finding);
}

TaskInput InputOfStoredTask(std::string name, const TaskSettings& stored) {
    TaskInput in;
    in.name = std::move(name);
    in.settings = stored;
    for (const StoredField& field : kTaskFields) {
        if (field.form != StoredForm::TimeOfDay) continue;
        // Each time-of-day field gets its stored value as formatted text, so the editor starts
        // with the same texts it would check on save.
        in.SetTimeText(std::get<TimeMember>(field.member), dates::FormatTime(dates::TimeOfDay(field.Time(stored))));
    }
    return in;
}

TaskSettings SettingsToStore(const TaskInput& input) {
    TaskSettings settings = input.settings;
    const FieldsInUse use = InUse(settings);
    // Where a program runs does not apply to a kind that starts none: the
    // service itself asks Windows to end.
    if (!use.programFields) settings.runIn = platform::RunIn::Service;
    for (const StoredField& field : kTaskFields) {
        if (field.form != StoredForm::IntervalCode) continue;
        std::string& code = field.Text(settings);
        code = text::FoldCase(text::Trim(code));
        // Each interval-code field is trimmed and case-folded. The interval field counts as in use
        // by the interval choice, every other one by the program fields.
        const bool inUse = field.member == FieldMember(&TaskSettings::interval) ? use.interval : use.programFields;
        // Only an invalid code in an unused field is cleared: with a fixed start, an interval of "
        // xx " becomes "xx" and then empty, while a valid "5M" is kept, folded. An invalid code in
        // a field in use stays, and CheckBeforeSave refuses it.
        if (!inUse && !code.empty() && !IsValidIntervalCode(code)) code.clear();
    }
    return settings;
}

}  // namespace zamber::TaskChecks

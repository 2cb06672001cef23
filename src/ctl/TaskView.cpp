#include "ctl/TaskView.h"

#include <algorithm>
#include <cctype>

#include "common/Text.h"
#include "engine/IntervalCodes.h"

namespace zamber::ctl {

const char* WordOfKind(TaskKind kind) {
    for (const KindWord& k : kKindWords) {
        if (k.kind == kind) return k.word;
    }
    return nullptr;
}

std::optional<TaskKind> KindOfWord(std::string_view word) {
    for (const KindWord& k : kKindWords) {
        if (text::EqualsNoCase(word, k.word) || word == std::to_string(static_cast<int>(k.kind))) return k.kind;
    }
    return std::nullopt;
}

const char* WordOfRunIn(platform::RunIn runIn) {
    return runIn == platform::RunIn::UserSession ? kRunInUserWord : kRunInServiceWord;
}

std::string ShortTime(dates::Date time) {
    const std::string full = dates::FormatTime(dates::TimeOfDay(time));
    return full.ends_with(":00") ? full.substr(0, 5) : full;
}

namespace {

std::string OrDash(const std::string& s) { return s.empty() ? "-" : s; }

// "5 Minuten" for a valid code, "ungültig" for one the scheduler reads as 0.
std::string DescribeCode(const std::string& code) {
    const std::int32_t seconds = GetIntervalSeconds(code);
    if (seconds <= 0) return "ungültig";
    struct Unit {
        char letter;
        std::int32_t seconds;
        const char* one;
        const char* many;
    };
    static constexpr Unit kUnits[] = {{'S', 1, "Sekunde", "Sekunden"},
                                      {'M', 60, "Minute", "Minuten"},
                                      {'H', 3600, "Stunde", "Stunden"},
                                      {'D', 86400, "Tag", "Tage"},
                                      {'W', 604800, "Woche", "Wochen"}};
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(code.back())));
    for (const Unit& u : kUnits) {
        if (u.letter != letter) continue;
        const std::int32_t count = seconds / u.seconds;
        return std::to_string(count) + " " + (count == 1 ? u.one : u.many);
    }
    return std::to_string(seconds) + " Sekunden";
}

std::string CodeText(const std::string& code, bool detailed) {
    if (code.empty()) return "-";
    return detailed ? code + " (" + DescribeCode(code) + ")" : code;
}

std::string KindText(TaskKind kind, bool detailed) {
    const char* word = WordOfKind(kind);
    if (word == nullptr) return "unbekannt (" + std::to_string(static_cast<int>(kind)) + ")";
    const TaskKindInfo* info = FindTaskKind(kind);
    return detailed && info != nullptr ? std::string(word) + " (" + info->caption + ")" : std::string(word);
}

std::string DaysText(const TaskSettings& s, bool detailed) {
    if (!s.moreSettings) return detailed ? "jeden Tag (weitere Einstellungen aus)" : "jeden Tag";
    std::string days;
    for (std::size_t i = 0; i < kDayFlags.size(); ++i) {
        if (!(s.*kDayFlags[i])) continue;
        if (!days.empty()) days += ',';
        days += kDayShort[i];
    }
    return days.empty() ? "keine" : days;
}

bool WindowApplies(const TaskSettings& s) { return s.moreSettings && s.timeWindow; }

// Only a kind that starts a program runs it somewhere.
std::string RunInText(const TaskSettings& s, bool detailed) {
    const TaskKindInfo* kind = FindTaskKind(s.kind);
    if (kind != nullptr && !kind->startsProgram) return "-";
    const char* word = WordOfRunIn(s.runIn);
    if (!detailed) return word;
    return std::string(word) + (s.runIn == platform::RunIn::UserSession
                                    ? " (in der Sitzung des angemeldeten Benutzers)"
                                    : " (im Hintergrund als Dienst)");
}

std::string WindowText(const TaskSettings& s, bool) {
    if (!WindowApplies(s)) return "-";
    return ShortTime(s.windowStart) + "-" + ShortTime(s.windowEnd);
}

std::string StartTimeText(const TaskSettings& s, bool detailed) {
    if (!s.moreSettings || !s.startTimeOnly) return "-";
    // The window rules when both are set.
    if (WindowApplies(s)) return detailed ? ShortTime(s.fixedStartTime) + " (ohne Wirkung: das Zeitfenster gilt)" : "-";
    return ShortTime(s.fixedStartTime);
}

// The choice, or what its absence means for this task.
std::string CatchUpText(const TaskSettings& s, bool detailed) {
    const std::string word = CatchesUpAfterGap(s) ? "ja" : "nein";
    if (s.catchUp) return word;
    return detailed ? word + " (Vorgabe)" : word;
}

// A group of stored fields shown as one item.
struct View {
    const char* label;
    const char* column;
    std::vector<FieldMember> members;
    std::string (*render)(const TaskSettings&, bool detailed);
};

const View kViews[] = {
    {"Aktiv", "Aktiv", {&TaskSettings::enabled}, [](const TaskSettings& s, bool) -> std::string {
         return s.enabled ? "ja" : "nein";
     }},
    {"Art", "Art", {&TaskSettings::kind}, [](const TaskSettings& s, bool d) { return KindText(s.kind, d); }},
    {"Intervall", "Intervall", {&TaskSettings::interval},
     [](const TaskSettings& s, bool d) { return CodeText(s.interval, d); }},
    {"Startverzögerung", "Verzögerung", {&TaskSettings::delay},
     [](const TaskSettings& s, bool d) { return CodeText(s.delay, d); }},
    {"Tage",
     "Tage",
     {&TaskSettings::moreSettings, &TaskSettings::monday, &TaskSettings::tuesday, &TaskSettings::wednesday,
      &TaskSettings::thursday, &TaskSettings::friday, &TaskSettings::saturday, &TaskSettings::sunday},
     DaysText},
    {"Zeitfenster", "Zeitfenster", {&TaskSettings::timeWindow, &TaskSettings::windowStart, &TaskSettings::windowEnd},
     WindowText},
    {"Startzeit", "Startzeit", {&TaskSettings::startTimeOnly, &TaskSettings::fixedStartTime}, StartTimeText},
    {"Pfad", "Pfad", {&TaskSettings::path}, [](const TaskSettings& s, bool) { return OrDash(s.path); }},
    {"Parameter", "Parameter", {&TaskSettings::parameters},
     [](const TaskSettings& s, bool) { return OrDash(s.parameters); }},
    {"Ausführen", "Ausführen", {&TaskSettings::runIn}, RunInText},
    {"Nachholen", "Nachholen", {&TaskSettings::catchUp}, CatchUpText},
};

bool InSomeView(const FieldMember& member) {
    for (const View& v : kViews) {
        if (std::find(v.members.begin(), v.members.end(), member) != v.members.end()) return true;
    }
    return false;
}

// A stored field that no view shows, by its form.
std::string FieldText(const StoredField& field, const TaskSettings& s) {
    switch (field.form) {
        case StoredForm::Text:
        case StoredForm::IntervalCode:
        case StoredForm::Checked: return OrDash(field.Text(s));
        case StoredForm::Flag: return field.Flag(s) ? "ja" : "nein";
        case StoredForm::TimeOfDay: return ShortTime(field.Time(s));
        case StoredForm::Kind: return KindText(field.Kind(s), false);
        case StoredForm::Place: return WordOfRunIn(field.Place(s));
        case StoredForm::Choice: return field.Choice(s) ? (*field.Choice(s) ? "ja" : "nein") : "-";
    }
    return {};
}

}  // namespace

std::vector<ReadableItem> ReadableItems(const TaskSettings& s, bool detailed) {
    std::vector<ReadableItem> items;
    for (const View& v : kViews) items.push_back({v.label, v.column, v.render(s, detailed)});
    for (const StoredField& field : kTaskFields) {
        if (!InSomeView(field.member)) items.push_back({field.valueName, field.valueName, FieldText(field, s)});
    }
    return items;
}

void WriteTaskJson(JsonWriter& json, std::string_view name, const TaskSettings& s) {
    json.BeginObject();
    json.Key("Name").String(name);
    for (const StoredField& field : kTaskFields) {
        json.Key(field.valueName);
        switch (field.form) {
            case StoredForm::Text:
            case StoredForm::IntervalCode:
            case StoredForm::Checked: json.String(field.Text(s)); break;
            case StoredForm::Flag: json.Bool(field.Flag(s)); break;
            case StoredForm::TimeOfDay: json.String(dates::FormatTime(dates::TimeOfDay(field.Time(s)))); break;
            case StoredForm::Kind: json.Int(static_cast<int>(field.Kind(s))); break;
            case StoredForm::Place: json.String(zamber::RunInText(field.Place(s))); break;
            case StoredForm::Choice:
                if (const std::optional<bool> choice = field.Choice(s)) {
                    json.Bool(*choice);
                } else {
                    json.Null();  // no choice: the default of the task's kind
                }
                break;
        }
    }
    json.EndObject();
}

}  // namespace zamber::ctl

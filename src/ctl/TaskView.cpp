/*
 * Renders a task's settings and its run records as console text and JSON. Each entry of kViews
 * names one displayed item, the TaskSettings members it covers and a render function. A true
 * detailed flag adds explanations in parentheses. ReadableItems lists the views in order and then
 * every stored field that no view covers, in a plain form chosen by its StoredForm. TableText
 * aligns rows into columns by UTF-8 character count. The run helpers pick a task's last record and
 * format its time, duration, exit code and outcome.
 */
#include "ctl/TaskView.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "common/Text.h"
#include "engine/IntervalCodes.h"

namespace zamber::ctl {

// The first entry of kKindWords with this kind wins; a kind without a word gives nullptr, which
// KindText shows as "unbekannt (n)".
const char* WordOfKind(TaskKind kind) {
    for (const KindWord& k : kKindWords) {
        if (k.kind == kind) return k.word;
    }
    return nullptr;
}

// Matches the word in any case or the kind's exact decimal number, so "2" can match but "02" never
// does; only kinds listed in kKindWords are found.
std::optional<TaskKind> KindOfWord(std::string_view word) {
    for (const KindWord& k : kKindWords) {
        if (text::EqualsNoCase(word, k.word) || word == std::to_string(static_cast<int>(k.kind))) return k.kind;
    }
    return std::nullopt;
}

// Every place other than the user's session is shown as the service word.
const char* WordOfRunIn(platform::RunIn runIn) {
    return runIn == platform::RunIn::UserSession ? kRunInUserWord : kRunInServiceWord;
}

// Drops zero seconds: "08:30:00" becomes "08:30", while "08:30:15" stays whole.
std::string ShortTime(dates::Date time) {
    const std::string full = dates::FormatTime(dates::TimeOfDay(time));
    return full.ends_with(":00") ? full.substr(0, 5) : full;
}

namespace {

std::string OrDash(const std::string& s) { return s.empty() ? "-" : s; }

struct Unit {
    char letter;
    std::int64_t seconds;
    const char* one;
    const char* many;
};
constexpr Unit kUnits[] = {{'S', 1, "Sekunde", "Sekunden"},
                           {'M', 60, "Minute", "Minuten"},
                           {'H', 3600, "Stunde", "Stunden"},
                           {'D', 86400, "Tag", "Tage"},
                           {'W', 604800, "Woche", "Wochen"}};

// "5 Minuten": seconds counted in the unit of the code's last letter.
std::string InUnitOf(const std::string& code, std::int64_t seconds) {
    // The unit comes from the code's last letter in any case, and the count is truncated; for
    // example, code "5m" with 300 seconds gives "5 Minuten", and a count of 1 takes the singular.
    // An unknown letter falls back to plain seconds. CodeText returns before an empty code gets
    // here.
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(code.back())));
    for (const Unit& u : kUnits) {
        if (u.letter != letter) continue;
        const std::int64_t count = seconds / u.seconds;
        return std::to_string(count) + " " + (count == 1 ? u.one : u.many);
    }
    return std::to_string(seconds) + " Sekunden";
}

// "5 Minuten" for a valid code, "ungültig" for one the scheduler reads as 0.
std::string DescribeCode(const std::string& code) {
    // A code the scheduler reads as zero or negative seconds is shown as "ungültig" instead of a
    // count.
    const std::int32_t seconds = GetIntervalSeconds(code);
    if (seconds <= 0) return "ungültig";
    return InUnitOf(code, seconds);
}

std::string CodeText(const std::string& code, bool detailed) {
    if (code.empty()) return "-";
    return detailed ? code + " (" + DescribeCode(code) + ")" : code;
}

std::string KindText(TaskKind kind, bool detailed) {
    const char* word = WordOfKind(kind);
    if (word == nullptr) return "unbekannt (" + std::to_string(static_cast<int>(kind)) + ")";
    const TaskKindInfo* info = FindTaskKind(kind);
    // The caption is added only in detailed output and only when FindTaskKind knows the kind.
    return detailed && info != nullptr ? std::string(word) + " (" + info->caption + ")" : std::string(word);
}

std::string DaysText(const TaskSettings& s, bool detailed) {
    // With the further settings off, the day flags are ignored and the task runs every day; with
    // them on but no day set, the text is "keine".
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
    // A kind that FindTaskKind does not know still shows its place; only a known kind that starts
    // no program shows "-".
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
    // A start time counts only when both the further settings and the start-time flag are on.
    if (!s.moreSettings || !s.startTimeOnly) return "-";
    // The window rules when both are set.
    if (WindowApplies(s)) return detailed ? ShortTime(s.fixedStartTime) + " (ohne Wirkung: das Zeitfenster gilt)" : "-";
    return ShortTime(s.fixedStartTime);
}

// The choice, or what its absence means for this task.
std::string CatchUpText(const TaskSettings& s, bool detailed) {
    // The answer shown comes from CatchesUpAfterGap; only when s.catchUp tests false is it marked
    // as the default in detailed output.
    const std::string word = CatchesUpAfterGap(s) ? "ja" : "nein";
    if (s.catchUp) return word;
    return detailed ? word + " (Vorgabe)" : word;
}

// The run options as the service reads them (an empty text: its default).
std::string OverlapChoiceText(const TaskSettings& s, bool detailed) {
    // An empty or unreadable text is shown as Parallel; an overlap missing from kOverlapWords
    // gives an empty text.
    const Overlap overlap = ParseOverlap(s.overlap).value_or(Overlap::Parallel);
    for (const OverlapWord& o : kOverlapWords) {
        if (o.overlap != overlap) continue;
        return detailed ? std::string(o.word) + " (" + o.label + ")" : std::string(o.word);
    }
    return {};
}

std::string TimeLimitText(const TaskSettings& s, bool detailed) {
    // An empty, unreadable or zero limit shows "keins". For example, "30M" shows as "30M (30
    // Minuten)" in detailed output.
    const std::uint32_t seconds = ParseTimeLimit(s.timeLimit).value_or(0);
    if (seconds == 0) return "keins";
    const std::string code = text::Trim(s.timeLimit);
    return detailed ? code + " (" + InUnitOf(code, seconds) + ")" : code;
}

std::string SuccessCodesText(const TaskSettings& s, bool) {
    const std::string codes = text::Trim(s.successCodes);
    return codes.empty() ? "0" : codes;
}

// A group of stored fields shown as one item.
struct View {
    const char* label;
    const char* column;
    std::vector<FieldMember> members;
    std::string (*render)(const TaskSettings&, bool detailed);
};

// The order here is the display order of the items.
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
    {"Überlappung", "Überlappung", {&TaskSettings::overlap}, OverlapChoiceText},
    {"Zeitlimit", "Zeitlimit", {&TaskSettings::timeLimit}, TimeLimitText},
    {"Erfolgscodes", "Erfolgscodes", {&TaskSettings::successCodes}, SuccessCodesText},
};

// Compares the stored field's member against each view's members by equality.
bool InSomeView(const FieldMember& member) {
    for (const View& v : kViews) {
        if (std::find(v.members.begin(), v.members.end(), member) != v.members.end()) return true;
    }
    return false;
}

// A stored field that no view shows, by its form.
std::string FieldText(const StoredField& field, const TaskSettings& s) {
    // Text forms show "-" when empty; a Choice without a value shows "-", since no choice is
    // stored.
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

// Each view is rendered once, then every kTaskFields entry outside all views follows, with its
// value name as both label and column.
std::vector<ReadableItem> ReadableItems(const TaskSettings& s, bool detailed) {
    std::vector<ReadableItem> items;
    for (const View& v : kViews) items.push_back({v.label, v.column, v.render(s, detailed)});
    for (const StoredField& field : kTaskFields) {
        if (!InSomeView(field.member)) items.push_back({field.valueName, field.valueName, FieldText(field, s)});
    }
    return items;
}

// Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so "Überlappung" is 11 wide
// although it takes 12 bytes.
std::size_t TextWidth(std::string_view s) {
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Each column is as wide as its widest cell, and rows may have different lengths.
std::string TableText(const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::size_t> widths;
    for (const auto& row : rows) {
        widths.resize(std::max(widths.size(), row.size()), 0);
        for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], TextWidth(row[c]));
    }
    std::string out;
    for (const auto& row : rows) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            out += row[c];
            // Every cell but the last is padded to its column width plus two spaces; for example,
            // "ab" in a column 5 wide gets 5 spaces. The last cell gets no padding, so lines have
            // no trailing spaces.
            if (c + 1 < row.size()) out.append(widths[c] + 2 - TextWidth(row[c]), ' ');
        }
        out += "\n";
    }
    return out;
}

std::string RunTimeText(std::int64_t serialSeconds) {
    const dates::DateParts p = dates::ToParts(dates::FromSerialSeconds(serialSeconds));
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%02d.%02d.%04d %02d:%02d:%02d", p.day, p.month, p.year, p.hour, p.minute,
                  p.second);
    return buffer;
}

// A case-insensitive match on the task name; the last matching record in the list is returned, and
// nullptr when none matches.
const RunRecord* FindRun(const std::vector<RunRecord>& records, std::string_view task) {
    const RunRecord* found = nullptr;
    for (const RunRecord& r : records) {
        if (text::EqualsNoCase(r.task, task)) found = &r;
    }
    return found;
}

// A running run counts from its start to now; when now is earlier than the start, no duration is
// shown. A finished run uses its own Duration().
std::optional<std::int64_t> RunDuration(const RunRecord& run, std::int64_t now) {
    if (run.outcome == RunOutcome::Running) {
        if (now < run.start) return std::nullopt;
        return now - run.start;
    }
    return run.Duration();
}

// Built as start time, then duration ("Dauer bisher" while running), then exit code if one exists,
// then the outcome label.
std::string LastRunText(const RunRecord* run, std::int64_t now) {
    if (run == nullptr) return "noch keiner";
    std::string out = RunTimeText(run->start);
    if (const auto duration = RunDuration(*run, now)) {
        out += (run->outcome == RunOutcome::Running ? ", Dauer bisher " : ", Dauer ") + DurationText(*duration);
    }
    if (run->exitCode) out += ", Code " + ExitCodeText(*run->exitCode);
    return out + ", " + OutcomeLabel(run->outcome);
}

// End, DurationSeconds and ExitCode are written as null when absent; the duration here comes only
// from the record, never from the current time.
void WriteRunJson(JsonWriter& json, const RunRecord& run) {
    json.BeginObject();
    json.Key("Start").String(RecordTimeText(run.start));
    json.Key("End");
    if (run.end) {
        json.String(RecordTimeText(*run.end));
    } else {
        json.Null();
    }
    json.Key("DurationSeconds");
    if (const auto duration = run.Duration()) {
        json.Int(*duration);
    } else {
        json.Null();
    }
    json.Key("ExitCode");
    if (run.exitCode) {
        // As Windows shows it: a code with the high bit set (NTSTATUS) negative.
        json.Int(*run.exitCode >= 0x80000000u ? static_cast<std::int64_t>(static_cast<std::int32_t>(*run.exitCode))
                                              : static_cast<std::int64_t>(*run.exitCode));
    } else {
        json.Null();
    }
    json.Key("Outcome").String(OutcomeWord(run.outcome));
    json.EndObject();
}

// Writes Name, then every field of kTaskFields in table order with a JSON type chosen by its form,
// then LastRun as an object or null. Times are written in full with seconds, and a kind as its
// number.
void WriteTaskJson(JsonWriter& json, std::string_view name, const TaskSettings& s, const RunRecord* lastRun) {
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
    json.Key("LastRun");
    if (lastRun != nullptr) {
        WriteRunJson(json, *lastRun);
    } else {
        json.Null();
    }
    json.EndObject();
}

}  // namespace zamber::ctl

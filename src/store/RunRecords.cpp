/*
 * Turns run records into tab-separated lines and back, and keeps them in LastRuns.txt and the
 * history files of the program folder through platform::Files. FormatRunLine writes all seven
 * fields and ParseRunLine reads them back, recomputing the duration from start and end. Every
 * reader drops lines that do not parse. Outcome words and labels come from one table, kOutcomes,
 * which all three outcome lookups scan.
 */
#include "store/RunRecords.h"

#include <charconv>
#include <cstdio>
#include <deque>

#include "common/Dates.h"
#include "common/Text.h"

namespace zamber {

namespace {

struct OutcomeName {
    RunOutcome outcome;
    const char* word;
    const char* label;
};
// One row per outcome; the words must stay distinct, or ParseOutcomeWord returns the first match.
constexpr OutcomeName kOutcomes[] = {
    {RunOutcome::Running, "running", "läuft"},
    {RunOutcome::Succeeded, "success", "Erfolg"},
    {RunOutcome::Failed, "failure", "Fehler"},
    {RunOutcome::TimeLimit, "timelimit", "Zeitlimit erreicht"},
    {RunOutcome::Replaced, "replaced", "für neuen Start beendet"},
    {RunOutcome::Refused, "refused", "Start verweigert"},
    {RunOutcome::Unobserved, "unobserved", "Ende nicht beobachtet"},
};

template <typename T>
std::optional<T> Number(std::string_view s) {
    T value{};
    if (s.empty()) return std::nullopt;
    // The whole text must be the number: "12:" or " 12" gives nothing, and a signed T also accepts
    // a leading "-".
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (error != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

std::string FolderFile(platform::Files& files, const char* name) { return files.ProgramFolder() + "\\" + name; }

// The lines of a file, without their ends.
std::vector<std::string> Lines(const std::string& content) {
    std::vector<std::string> lines;
    std::size_t begin = 0;
    while (begin < content.size()) {
        std::size_t end = content.find('\n', begin);
        if (end == std::string::npos) end = content.size();
        std::string line = content.substr(begin, end - begin);
        // A CRLF file and an LF file give the same lines. Empty lines, such as those between two
        // CRLF pairs, are dropped, and a last line without an end is kept.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(std::move(line));
        begin = end + 1;
    }
    return lines;
}

}  // namespace

const char* OutcomeWord(RunOutcome outcome) {
    for (const OutcomeName& o : kOutcomes) {
        if (o.outcome == outcome) return o.word;
    }
    // An outcome missing from the table is written as "running".
    return "running";
}

std::optional<RunOutcome> ParseOutcomeWord(std::string_view word) {
    for (const OutcomeName& o : kOutcomes) {
        // The match is exact and case-sensitive: "Success" is no outcome word.
        if (word == o.word) return o.outcome;
    }
    return std::nullopt;
}

const char* OutcomeLabel(RunOutcome outcome) {
    for (const OutcomeName& o : kOutcomes) {
        if (o.outcome == outcome) return o.label;
    }
    return "";
}

bool IsFailure(RunOutcome outcome) {
    // Replaced and Unobserved do not count as failures.
    return outcome == RunOutcome::Failed || outcome == RunOutcome::TimeLimit || outcome == RunOutcome::Refused;
}

std::optional<std::int64_t> RunRecord::Duration() const {
    if (!end) return std::nullopt;
    // An end earlier than the start gives 0, not a negative duration.
    return *end >= start ? *end - start : 0;
}

std::string DurationText(std::int64_t seconds) {
    if (seconds < 0) seconds = 0;
    char buf[40];
    // Hours are not wrapped at 24: 93600 gives "26:00:00" and 3725 gives "01:02:05".
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return buf;
}

std::string RecordTimeText(std::int64_t serialSeconds) {
    const dates::DateParts p = dates::ToParts(dates::FromSerialSeconds(serialSeconds));
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute,
                  p.second);
    return buf;
}

std::optional<std::int64_t> ParseRecordTime(std::string_view s) {
    // Only the exact 19-character layout is read; the separators are checked by position before
    // any number is parsed.
    if (s.size() != 19 || s[4] != '-' || s[7] != '-' || s[10] != ' ' || s[13] != ':' || s[16] != ':') {
        return std::nullopt;
    }
    const auto year = Number<int>(s.substr(0, 4));
    const auto month = Number<int>(s.substr(5, 2));
    const auto day = Number<int>(s.substr(8, 2));
    const auto hour = Number<int>(s.substr(11, 2));
    const auto minute = Number<int>(s.substr(14, 2));
    const auto second = Number<int>(s.substr(17, 2));
    if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
    // The day is checked only against 31, not against its month; such a date goes to
    // dates::FromParts as written.
    if (*month < 1 || *month > 12 || *day < 1 || *day > 31 || *hour > 23 || *minute > 59 || *second > 59) {
        return std::nullopt;
    }
    return dates::ToSerialSeconds(dates::FromParts(*year, *month, *day, *hour, *minute, *second));
}

std::string ExitCodeText(std::uint32_t code) {
    // Codes with the high bit set print as signed numbers: 3221225786 gives "-1073741510".
    return code >= 0x80000000u ? std::to_string(static_cast<std::int32_t>(code)) : std::to_string(code);
}

std::string FormatRunLine(const RunRecord& r) {
    // A line always has seven fields and six tabs, even when every optional field is empty, which
    // ParseRunLine requires.
    std::string line = r.task + "\t" + RecordTimeText(r.start) + "\t";
    if (r.end) line += RecordTimeText(*r.end);
    line += "\t";
    if (const auto d = r.Duration()) line += std::to_string(*d);
    line += "\t";
    // The exit code is stored unsigned (4294967295, not "-1"), matching the Number<std::uint32_t>
    // read in ParseRunLine.
    if (r.exitCode) line += std::to_string(*r.exitCode);
    line += "\t";
    line += OutcomeWord(r.outcome);
    line += "\t";
    for (std::size_t i = 0; i < r.processIds.size(); ++i) {
        if (i > 0) line += ",";
        line += std::to_string(r.processIds[i]);
    }
    return line;
}

std::optional<RunRecord> ParseRunLine(std::string_view line) {
    const std::vector<std::string> f = text::Split(line, '\t');
    if (f.size() != 7 || f[0].empty()) return std::nullopt;
    RunRecord r;
    r.task = f[0];
    const auto start = ParseRecordTime(f[1]);
    // The duration field f[3] is never read; Duration() recomputes it from start and end.
    const auto outcome = ParseOutcomeWord(f[5]);
    if (!start || !outcome) return std::nullopt;
    r.start = *start;
    r.outcome = *outcome;
    // An optional field may be empty, but a present one must parse; one bad value rejects the
    // whole line.
    if (!f[2].empty()) {
        r.end = ParseRecordTime(f[2]);
        if (!r.end) return std::nullopt;
    }
    if (!f[4].empty()) {
        r.exitCode = Number<std::uint32_t>(f[4]);
        if (!r.exitCode) return std::nullopt;
    }
    if (!f[6].empty()) {
        for (const std::string& id : text::Split(f[6], ',')) {
            const auto pid = Number<std::uint32_t>(id);
            if (!pid) return std::nullopt;
            r.processIds.push_back(*pid);
        }
    }
    return r;
}

std::string RunRecordFiles::LastRunsPath() const { return FolderFile(files_, kLastRunsFileName); }
std::string RunRecordFiles::HistoryPath() const { return FolderFile(files_, kHistoryFileName); }
std::string RunRecordFiles::OldHistoryPath() const { return FolderFile(files_, kOldHistoryFileName); }

std::vector<RunRecord> RunRecordFiles::ReadLastRuns() const {
    std::vector<RunRecord> records;
    const auto content = files_.ReadAllText(LastRunsPath());
    // A file that cannot be read gives an empty list, as an empty file does.
    if (!content) return records;
    for (const std::string& line : Lines(*content)) {
        if (auto r = ParseRunLine(line)) records.push_back(std::move(*r));
    }
    return records;
}

bool RunRecordFiles::WriteLastRuns(const std::vector<RunRecord>& records) {
    std::string content;
    // Each record ends with CRLF; an empty list writes an empty file.
    for (const RunRecord& r : records) content += FormatRunLine(r) + "\r\n";
    return files_.ReplaceFileText(LastRunsPath(), content);
}

bool RunRecordFiles::AppendHistory(const RunRecord& record) {
    const std::string path = HistoryPath();
    // The size is checked before appending, so the file can pass kMaxHistoryBytes by one line.
    // When no size is known, nothing is renamed.
    if (const auto size = files_.FileSize(path); size && *size >= kMaxHistoryBytes) {
        // A rename that fails (another program holds a file) is tried again at the next line.
        files_.RenameFile(path, OldHistoryPath());
    }
    return files_.AppendLine(path, FormatRunLine(record));
}

std::vector<RunRecord> RunRecordFiles::ReadHistory(std::string_view task, std::size_t count) const {
    std::deque<RunRecord> found;
    // The old file is read first, so records come out oldest first across both files.
    for (const std::string& path : {OldHistoryPath(), HistoryPath()}) {
        const auto content = files_.ReadAllText(path);
        if (!content) continue;
        for (const std::string& line : Lines(*content)) {
            // The name ends at the first tab: lines of other tasks are not parsed.
            const std::size_t tab = line.find('\t');
            if (tab == std::string::npos || !text::EqualsNoCase(std::string_view(line).substr(0, tab), task)) continue;
            if (auto r = ParseRunLine(line)) {
                found.push_back(std::move(*r));
                // The deque keeps only the newest count matches: with count 3, the fourth match
                // pushes out the first, and with count 0 nothing is kept.
                if (found.size() > count) found.pop_front();
            }
        }
    }
    return {found.begin(), found.end()};
}

}  // namespace zamber

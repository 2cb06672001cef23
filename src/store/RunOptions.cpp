/*
 * Parses a task's three run option texts into values and into their stored spelling. Each Parse
 * function returns nothing for text it cannot read, and each Canonical function runs the same
 * parser and rebuilds the text from what it accepted. Success code lists are split at commas, and
 * each entry goes through ParseItem. ParseItem finds a range's dash, reads both ends with
 * ExitCode, and keeps both the range and its normalized text.
 */
#include "store/RunOptions.h"

#include <cctype>
#include <charconv>

#include "common/Text.h"

namespace zamber {

namespace {

// Decimal digits only, no sign, no blanks; nothing on overflow of 64 bits.
std::optional<std::uint64_t> Digits(std::string_view s) {
    // Twelve digits at most keeps every accepted value below 10^12, so from_chars cannot overflow;
    // a longer text is refused even when it is only leading zeros.
    if (s.empty() || s.size() > 12) return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (error != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

// One exit code: decimal digits up to 4294967295, or "-" and digits down to -2147483648.
std::optional<std::uint32_t> ExitCode(std::string_view s) {
    const bool negative = !s.empty() && s.front() == '-';
    const auto magnitude = Digits(negative ? s.substr(1) : s);
    if (!magnitude) return std::nullopt;
    if (negative) {
        if (*magnitude > 2147483648ull) return std::nullopt;
        // Negating in 64 bits and then truncating stores the code in two's complement: "-1" gives
        // 4294967295, "-1073741510" gives 3221225786 and "-2147483648" gives 2147483648.
        return static_cast<std::uint32_t>(-static_cast<std::int64_t>(*magnitude));
    }
    if (*magnitude > 4294967295ull) return std::nullopt;
    return static_cast<std::uint32_t>(*magnitude);
}

// A negative exit code as Windows shows it in decimal.
std::string CodeText(std::uint32_t code, bool negative) {
    // The written sign decides the form, not the value: "-1" stays "-1" and "4294967295" stays
    // "4294967295", though both are the same code.
    return negative ? std::to_string(static_cast<std::int32_t>(code)) : std::to_string(code);
}

struct Item {
    ExitCodeRange range;
    std::string text;
};

// "N" or "N-M" with N and M exit codes; a range's end may not lie below its
// start (compared as written: "-5--1" is a range of negative codes).
std::optional<Item> ParseItem(std::string_view raw) {
    const std::string s = text::Trim(raw);
    if (s.empty()) return std::nullopt;
    // The separator of a range is the first "-" that follows a digit (blanks between allowed).
    std::size_t dash = std::string::npos;
    // Starting at index 1 leaves a leading "-" as the first code's sign. In "3 - 7" the dash at
    // index 2 counts, because the blank before it is passed over to reach the digit 3. In "-5--1"
    // the dash at index 2 counts because it follows the 5.
    for (std::size_t i = 1; i < s.size() && dash == std::string::npos; ++i) {
        if (s[i] != '-') continue;
        std::size_t before = i;
        while (before > 0 && s[before - 1] == ' ') --before;
        if (before > 0 && std::isdigit(static_cast<unsigned char>(s[before - 1]))) dash = i;
    }
    const std::string first = text::Trim(std::string_view(s).substr(0, dash));
    const auto low = ExitCode(first);
    if (!low) return std::nullopt;
    if (dash == std::string::npos) return Item{{*low, *low}, CodeText(*low, first.front() == '-')};
    const std::string second = text::Trim(std::string_view(s).substr(dash + 1));
    const auto high = ExitCode(second);
    if (!high) return std::nullopt;
    const bool lowNegative = first.front() == '-';
    const bool highNegative = second.front() == '-';
    // As signed numbers when both are negative, as unsigned ones otherwise:
    // "-5--1" and "0-7" go up; "0--1" (0 to 4294967295) is no range anybody means.
    if (lowNegative != highNegative) return std::nullopt;
    // When both ends are negative, the stored values keep signed order: "-5--1" is 4294967291 to
    // 4294967295 and passes, while "-1--5" fails.
    if (*high < *low) return std::nullopt;
    // Blanks around the dash drop out of the text: " 0 - 7 " becomes "0-7".
    return Item{{*low, *high}, CodeText(*low, lowNegative) + "-" + CodeText(*high, highNegative)};
}

}  // namespace

const char* OverlapText(Overlap overlap) {
    switch (overlap) {
        case Overlap::Parallel: return kOverlapParallelText;
        case Overlap::Skip: return kOverlapSkipText;
        case Overlap::Restart: return kOverlapRestartText;
    }
    return kOverlapParallelText;
}

std::optional<Overlap> ParseOverlap(std::string_view raw) {
    const std::string s = text::Trim(raw);
    if (s.empty()) return Overlap::Parallel;
    for (const Overlap o : {Overlap::Parallel, Overlap::Skip, Overlap::Restart}) {
        if (text::EqualsNoCase(s, OverlapText(o))) return o;
    }
    return std::nullopt;
}

std::optional<std::uint32_t> ParseTimeLimit(std::string_view raw) {
    const std::string s = text::Trim(raw);
    // Only an empty text and "0" mean no limit; "00" fails at the unit switch and "0M" fails at
    // the count check.
    if (s.empty() || s == "0") return 0u;
    if (s.size() < 2 || s.size() > 6) return std::nullopt;
    std::uint64_t unit = 0;
    switch (std::toupper(static_cast<unsigned char>(s.back()))) {
        case 'S': unit = 1; break;
        case 'M': unit = 60; break;
        case 'H': unit = 3600; break;
        case 'D': unit = 86400; break;
        default: return std::nullopt;
    }
    // Digits rejects blanks, so "30 M" fails because its count part is "30 ".
    const auto count = Digits(std::string_view(s).substr(0, s.size() - 1));
    if (!count || *count == 0 || *count > 99999) return std::nullopt;
    const std::uint64_t seconds = *count * unit;
    // Only the day unit can pass the cap: "9999D" is 863913600 seconds and passes, while "10000D"
    // fails. The check also keeps the narrowing cast below exact.
    if (seconds > kMaxTimeLimitSeconds) return std::nullopt;
    return static_cast<std::uint32_t>(seconds);
}

bool SuccessCodes::Contains(std::uint32_t code) const {
    for (const ExitCodeRange& r : ranges) {
        if (code >= r.low && code <= r.high) return true;
    }
    return false;
}

std::optional<SuccessCodes> ParseSuccessCodes(std::string_view raw) {
    const std::string s = text::Trim(raw);
    SuccessCodes codes;
    if (s.empty()) return codes;
    // The default list holds {0,0}; clearing it first keeps "3010" from also accepting 0.
    codes.ranges.clear();
    for (const std::string& part : text::Split(s, ',')) {
        const auto item = ParseItem(part);
        // One unreadable entry rejects the whole list; no partial list is returned.
        if (!item) return std::nullopt;
        codes.ranges.push_back(item->range);
    }
    return codes;
}

std::optional<std::string> CanonicalOverlap(std::string_view raw) {
    if (text::Trim(raw).empty()) return std::string();
    const auto o = ParseOverlap(raw);
    if (!o) return std::nullopt;
    return std::string(OverlapText(*o));
}

std::optional<std::string> CanonicalTimeLimit(std::string_view raw) {
    std::string s = text::Trim(raw);
    if (!ParseTimeLimit(s)) return std::nullopt;
    // Here s is trimmed and valid: "", "0", or digits and a unit letter. The loop bound below
    // keeps at least one digit before the unit, so "0005s" becomes "5S".
    if (!s.empty()) s.back() = static_cast<char>(std::toupper(static_cast<unsigned char>(s.back())));
    // Leading zeros go: "030m" is stored as "30M".
    while (s.size() > 2 && s.front() == '0') s.erase(s.begin());
    return s;
}

std::optional<std::string> CanonicalSuccessCodes(std::string_view raw) {
    const std::string s = text::Trim(raw);
    if (s.empty()) return std::string();
    std::string out;
    for (const std::string& part : text::Split(s, ',')) {
        const auto item = ParseItem(part);
        if (!item) return std::nullopt;
        if (!out.empty()) out += ",";
        out += item->text;
    }
    return out;
}

const char* RunOptionExpectation(std::string_view valueName) {
    if (text::EqualsNoCase(valueName, kOverlapValue)) return "Parallel, Skip oder Restart";
    if (text::EqualsNoCase(valueName, kTimeLimitValue)) return "eine Dauer wie 30M (Einheit S, M, H oder D) oder 0";
    if (text::EqualsNoCase(valueName, kSuccessCodesValue)) return "Exit-Codes wie 0 oder 0-7,3010";
    return "ein Text";
}

RunOptions ReadRunOptions(std::string_view overlap, std::string_view timeLimit, std::string_view successCodes) {
    RunOptions options;
    // Each option falls back on its own: an unreadable time limit still leaves a readable overlap
    // and success list in effect.
    options.overlap = ParseOverlap(overlap).value_or(Overlap::Parallel);
    options.timeLimitSeconds = ParseTimeLimit(timeLimit).value_or(0);
    options.successCodes = ParseSuccessCodes(successCodes).value_or(SuccessCodes{});
    return options;
}

}  // namespace zamber

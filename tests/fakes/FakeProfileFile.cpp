/*
 * Keeps INI text in the FakeFiles it was given and reads or rewrites it whole on each call. Both
 * methods split the text into lines and scan section headers and key lines, comparing names
 * without letter case. ReadKey returns the value of the first matching key in any matching
 * section, trimmed, unquoted and cut to the caller's buffer. WriteKey replaces the first matching
 * key in the first matching section, adds the key after that section's last non-blank line, or
 * appends a new section at the end. A rewritten file always has CRLF line ends, even if it was
 * read with bare LF.
 */
#include "fakes/FakeProfileFile.h"

#include <vector>

#include "common/Text.h"

namespace zamber::fakes {

namespace {

// Only spaces and tabs count as blanks, so a stray CR or other whitespace stays; " \tk \t" gives
// "k".
std::string TrimBlanks(std::string_view s) {
    std::size_t b = 0;
    std::size_t e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return std::string(s.substr(b, e - b));
}

std::vector<std::string> Lines(const std::string& textValue) {
    std::vector<std::string> lines;
    std::string cur;
    for (char c : textValue) {
        if (c == '\n') {
            // Drops one CR before each LF, so CRLF and LF files give the same lines.
            if (!cur.empty() && cur.back() == '\r') cur.pop_back();
            lines.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    // A last line without LF still counts, but text ending in LF adds no empty line: "a\r\n\nb"
    // gives "a", "", "b".
    if (!cur.empty()) lines.push_back(cur);
    return lines;
}

// The section name of a "[name]" line, or nothing.
std::optional<std::string> SectionOf(const std::string& line) {
    const std::string t = TrimBlanks(line);
    // Without a closing bracket the line is no header; text after the first "]" is ignored, so "[
    // Main ] x" names "Main".
    if (t.size() >= 2 && t.front() == '[') {
        const auto close = t.find(']');
        if (close != std::string::npos) return TrimBlanks(t.substr(1, close - 1));
    }
    return std::nullopt;
}

// The key of a "key=value" line, or nothing.
std::optional<std::string> KeyOf(const std::string& line) {
    // Splits at the first '=', so "a=b=c" has key "a"; blank and comment lines without '=' have no
    // key.
    const auto eq = line.find('=');
    if (eq == std::string::npos) return std::nullopt;
    return TrimBlanks(line.substr(0, eq));
}

}  // namespace

std::string FakeProfileFile::ReadKey(std::string_view file, std::string_view section, std::string_view key,
                                     std::size_t maxChars) {
    // Counted before any check, so reads of missing files count too.
    ++reads;
    const auto content = files_.ReadAllText(file);
    // With maxChars 0 there is no room even for the terminator.
    if (!content || maxChars == 0) return "";
    bool inSection = false;
    for (const auto& line : Lines(*content)) {
        // Every header switches inSection, so a section named twice is searched in both parts, in
        // file order.
        if (const auto s = SectionOf(line)) {
            inSection = text::EqualsNoCase(*s, section);
            continue;
        }
        const auto k = KeyOf(line);
        if (!inSection || !k || !text::EqualsNoCase(*k, key)) continue;
        std::string v = TrimBlanks(line.substr(line.find('=') + 1));
        // Only one matching pair of quotes is stripped: "\"x\"" gives x, while "\"x'" stays as it
        // is.
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
            v = v.substr(1, v.size() - 2);
        }
        // The buffer holds maxChars characters including the terminator.
        const std::u16string wide = text::Utf8ToUtf16(v);
        // Length is counted in UTF-16 units, as a wide buffer holds them; with maxChars 4, "hello"
        // reads as "hel".
        if (wide.size() > maxChars - 1) return text::Utf16ToUtf8(wide.substr(0, maxChars - 1));
        return v;
    }
    return "";
}

bool FakeProfileFile::WriteKey(std::string_view file, std::string_view section, std::string_view key,
                               std::string_view value) {
    const auto content = files_.ReadAllText(file);
    // A missing file acts as empty, which is how the first write creates it.
    std::vector<std::string> lines = content ? Lines(*content) : std::vector<std::string>{};
    const std::string entry = std::string(key) + "=" + std::string(value);

    std::optional<std::size_t> sectionLine;
    std::optional<std::size_t> lastInSection;
    bool inSection = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (const auto s = SectionOf(lines[i])) {
            // Only the first matching section is used; a later header with the same name turns
            // inSection off because sectionLine is already set.
            inSection = !sectionLine && text::EqualsNoCase(*s, section);
            if (inSection) {
                sectionLine = i;
                // Starting at the header puts a key added to an empty section right below that
                // header.
                lastInSection = i;
            }
            continue;
        }
        if (!inSection) continue;
        // Blank lines are not counted, so a new key goes above the blank lines that separate
        // sections.
        if (!TrimBlanks(lines[i]).empty()) lastInSection = i;
        const auto k = KeyOf(lines[i]);
        if (k && text::EqualsNoCase(*k, key)) {
            // The line is rebuilt as key=value in the caller's spelling, dropping the old spacing
            // and quotes; later duplicates stay.
            lines[i] = entry;
            return files_.WriteAll(file, Join(lines));
        }
    }
    if (sectionLine) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*lastInSection + 1), entry);
    } else {
        // The header takes the section name in the caller's letter case.
        lines.push_back("[" + std::string(section) + "]");
        lines.push_back(entry);
    }
    return files_.WriteAll(file, Join(lines));
}

std::string FakeProfileFile::Join(const std::vector<std::string>& lines) {
    std::string out;
    // Every line ends in CRLF, the last one included.
    for (const auto& l : lines) out += l + "\r\n";
    return out;
}

}  // namespace zamber::fakes

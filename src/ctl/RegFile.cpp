/*
 * Reads and writes .reg files that hold only string values. Writing goes from Key and Value lists
 * to text through Text, then to UTF-16LE bytes with a byte order mark through Encode. Parse works
 * the other way: it decodes the bytes, checks the header, then reads lines into keys and their
 * values. Parse stops at the first problem and returns a German error with the line number; keys
 * read before the problem are still in the result.
 */
#include "ctl/RegFile.h"

#include <algorithm>
#include <cstdio>

#include "common/Text.h"

namespace zamber::ctl::RegFile {

namespace {

// Only backslash and quote are escaped, matching the only two escapes that TakeQuoted accepts when
// the file is read back.
std::string Escape(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 2);
    for (const char c : s) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out;
}

// Writes the low byte first, so "A" (0x0041) becomes the bytes 41 00.
void AppendUtf16Le(std::string& out, std::u16string_view text) {
    for (const char16_t c : text) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
}

// Well-formed UTF-8: no stray continuation bytes, no overlong forms, no
// surrogates, nothing beyond U+10FFFF.
bool IsUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        std::size_t n = 0;
        char32_t c = 0;
        // The lead byte fixes how many continuation bytes follow. 0xC0 and 0xC1 are never allowed,
        // because they could only start overlong two-byte forms, and 0xF5 and above are refused.
        if (b < 0x80) {
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            n = 1;
            c = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            n = 2;
            c = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            n = 3;
            c = b & 0x07;
        } else {
            return false;
        }
        // The sequence needs n more bytes after position i, so i + n must still be inside the
        // text.
        if (i + n >= s.size()) return false;  // cut off
        for (std::size_t k = 1; k <= n; ++k) {
            const auto cb = static_cast<unsigned char>(s[i + k]);
            if ((cb & 0xC0) != 0x80) return false;
            c = (c << 6) | (cb & 0x3F);
        }
        // Three-byte forms below U+0800 are overlong, and four-byte forms must lie between U+10000
        // and U+10FFFF; code points in the surrogate range are refused whatever the length.
        if ((n == 2 && c < 0x800) || (n == 3 && (c < 0x10000 || c > 0x10FFFF)) || (c >= 0xD800 && c <= 0xDFFF)) {
            return false;
        }
        i += n + 1;
    }
    return true;
}

// UTF-16LE bytes (after the byte order mark) to UTF-8; nothing for an odd
// count of bytes or an unpaired surrogate.
std::optional<std::string> FromUtf16Le(std::string_view bytes) {
    // An odd byte count cannot hold whole 16-bit units.
    if (bytes.size() % 2 != 0) return std::nullopt;
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                       (static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
    // A high surrogate must be followed directly by a low one, and that pair is skipped together;
    // a low surrogate found on its own fails.
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) return std::nullopt;
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return std::nullopt;
        }
    }
    return text::Utf16ToUtf8(units);
}

// Trims only blanks and tabs, so a line of only blanks becomes empty and is skipped as a blank
// line.
std::string_view StripBlanks(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

// A quoted text at the start of s, with \\ and \" unescaped; advances s past
// its closing quote. Nothing when it is not closed or holds another escape.
std::optional<std::string> TakeQuoted(std::string_view& s) {
    if (s.empty() || s.front() != '"') return std::nullopt;
    std::string out;
    for (std::size_t i = 1; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') {
            s.remove_prefix(i + 1);
            return out;
        }
        if (c == '\\') {
            if (i + 1 >= s.size() || (s[i + 1] != '\\' && s[i + 1] != '"')) return std::nullopt;
            out += s[++i];
            continue;
        }
        out += c;
    }
    return std::nullopt;
}

std::string LineError(std::size_t line, std::string_view what) {
    return "Zeile " + std::to_string(line) + ": " + std::string(what);
}

}  // namespace

// Reports the first character that is a CR, LF or NUL, in the order it appears in the data.
std::optional<std::string> Unrepresentable(std::string_view data) {
    for (const char c : data) {
        if (c == '\r' || c == '\n') return "einen Zeilenumbruch";
        if (c == '\0') return "ein Nullzeichen";
    }
    return std::nullopt;
}

// The header and each key are followed by an empty CR LF line, and each value is written as
// "name"="data".
std::string Text(const std::vector<Key>& keys) {
    std::string out = std::string(kHeader) + "\r\n\r\n";
    for (const Key& key : keys) {
        out += "[" + key.path + "]\r\n";
        for (const Value& v : key.values) out += "\"" + Escape(v.name) + "\"=\"" + Escape(v.data) + "\"\r\n";
        out += "\r\n";
    }
    return out;
}

// The result always starts with the two bytes FF FE, even for empty text.
std::string Encode(std::string_view utf8) {
    std::string bytes = "\xFF\xFE";
    AppendUtf16Le(bytes, text::Utf8ToUtf16(utf8));
    return bytes;
}

ParseResult Parse(std::string_view bytes) {
    ParseResult result;
    std::string textStorage;
    // An FF FE start means UTF-16LE. Any other start is read as UTF-8, with an optional EF BB BF
    // mark removed first.
    if (bytes.starts_with("\xFF\xFE")) {
        auto decoded = FromUtf16Le(bytes.substr(2));
        if (!decoded) {
            result.error = "Die Datei ist als UTF-16 gekennzeichnet, aber ihr Inhalt ist kein gültiges UTF-16 "
                           "(abgeschnitten oder beschädigt).";
            return result;
        }
        textStorage = std::move(*decoded);
    } else {
        if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
        if (bytes.starts_with("\xFE\xFF")) {
            result.error = "Die Datei ist in UTF-16 (Big Endian) geschrieben; erwartet wird UTF-16LE oder UTF-8.";
            return result;
        }
        if (!IsUtf8(bytes)) {
            result.error = "Die Datei ist weder UTF-16LE mit Byte-Order-Mark noch gültiges UTF-8.";
            return result;
        }
        textStorage = std::string(bytes);
    }
    const std::string_view text = textStorage;
    // This NUL check runs after decoding, so it also catches a 00 00 unit in UTF-16.
    if (text.find('\0') != std::string_view::npos) {
        result.error = "Die Datei enthält Nullzeichen.";
        return result;
    }
    // Because the text must end with '\n', the find in the loop below always finds a line end, and
    // end is never npos.
    if (text.empty() || text.back() != '\n') {
        result.error = "Die Datei endet mitten in einer Zeile (unvollständig geschrieben?).";
        return result;
    }

    bool headerSeen = false;
    std::size_t lineNumber = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = text.find('\n', pos);
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        // Accepts both CR LF and bare LF line ends.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = StripBlanks(line);
        // Blank lines and ';' comments are skipped even before the header, so only comments may
        // come before it.
        if (line.empty() || line.front() == ';') continue;
        if (!headerSeen) {
            // The first line that is neither blank nor a comment must equal the header exactly,
            // once blanks around it are removed.
            if (line != kHeader) {
                result.error = LineError(lineNumber, std::string("die Datei beginnt nicht mit \"") + kHeader + "\".");
                return result;
            }
            headerSeen = true;
            continue;
        }
        if (line.front() == '[') {
            // A line holding only "[]" is refused by the size test, so a key path always has at
            // least one character.
            if (line.back() != ']' || line.size() < 3) {
                result.error = LineError(lineNumber, "der Schlüssel ist nicht mit \"]\" abgeschlossen.");
                return result;
            }
            if (line[1] == '-') {
                result.error = LineError(lineNumber, "das Löschen von Schlüsseln wird nicht unterstützt.");
                return result;
            }
            // The brackets are dropped, and the text between them becomes the key's path
            // unchanged.
            result.keys.push_back({std::string(line.substr(1, line.size() - 2)), {}});
            continue;
        }
        if (line.front() == '@') {
            result.error = LineError(lineNumber, "Standardwerte (\"@\") werden nicht unterstützt.");
            return result;
        }
        if (line.front() != '"') {
            result.error = LineError(lineNumber, "diese Zeile ist weder ein Schlüssel noch ein Wert.");
            return result;
        }
        // Every value belongs to the most recent key, so a value line before any key cannot be
        // placed.
        if (result.keys.empty()) {
            result.error = LineError(lineNumber, "ein Wert steht vor dem ersten Schlüssel.");
            return result;
        }
        std::string_view rest = line;
        auto name = TakeQuoted(rest);
        if (!name) {
            result.error = LineError(lineNumber, "der Name des Werts ist nicht richtig in Anführungszeichen gefasst.");
            return result;
        }
        rest = StripBlanks(rest);
        if (rest.empty() || rest.front() != '=') {
            result.error = LineError(lineNumber, "nach dem Namen des Werts fehlt \"=\".");
            return result;
        }
        rest = StripBlanks(rest.substr(1));
        // An unquoted minus after = is the .reg form for deleting a value.
        if (rest == "-") {
            result.error = LineError(lineNumber, "das Löschen von Werten wird nicht unterstützt.");
            return result;
        }
        // Any data that does not start with a quote (dword:, hex: and the like) is refused here.
        if (rest.empty() || rest.front() != '"') {
            result.error = LineError(lineNumber, "nur Zeichenfolgen (REG_SZ, \"…\") werden unterstützt.");
            return result;
        }
        auto data = TakeQuoted(rest);
        if (!data) {
            result.error = LineError(lineNumber, "der Wert ist nicht abgeschlossen oder enthält ein unbekanntes "
                                                 "Escape-Zeichen (erlaubt sind \\\\ und \\\").");
            return result;
        }
        // Only blanks may follow the closing quote of the data.
        if (!StripBlanks(rest).empty()) {
            result.error = LineError(lineNumber, "nach dem Wert folgt noch Text.");
            return result;
        }
        // A line break or another control character in a task's value would
        // end up in a command line or break every later export.
        for (const std::string* part : {&*name, &*data}) {
            const auto control = std::find_if(part->begin(), part->end(), [](char c) {
                return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
            });
            if (control != part->end()) {
                char code[8];
                std::snprintf(code, sizeof code, "%02X", static_cast<unsigned>(static_cast<unsigned char>(*control)));
                result.error = LineError(lineNumber, std::string("der Wert enthält ein Steuerzeichen (0x") + code +
                                                         ", z. B. einen Zeilenumbruch oder Tabulator); das ist nicht "
                                                         "erlaubt.");
                return result;
            }
        }
        // Duplicate value names are kept as separate entries in the order they appear.
        result.keys.back().values.push_back({std::move(*name), std::move(*data)});
    }
    // A file made only of blank and comment lines ends the loop without ever seeing the header,
    // and it is refused here.
    if (!headerSeen) result.error = std::string("Die Datei enthält nicht die Kopfzeile \"") + kHeader + "\".";
    return result;
}

}  // namespace zamber::ctl::RegFile

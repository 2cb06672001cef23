/*
 * Holds UTF-8 text helpers: trimming, case folding for comparison, conversion to and from UTF-16,
 * number and boolean parsing, and splitting. Decoding goes through DecodeUtf8 and DecodeUtf16,
 * which turn malformed input into U+FFFD, so conversions never fail. FoldCase maps lower case to
 * upper case over ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic. EqualsNoCase compares
 * plain ASCII directly and uses FoldCase otherwise. ToBool raises kErrTypeMismatch for text that
 * is neither a boolean word nor a number.
 */
#include "common/Text.h"

#include <cmath>
#include <cstdlib>

#include "common/Errors.h"

namespace zamber::text {

// Removes only spaces, not tabs, unlike ParseNumber and ParseTime, which skip both.
std::string Trim(std::string_view s) {
    std::size_t b = 0;
    std::size_t e = s.size();
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    return std::string(s.substr(b, e - b));
}

namespace {

// Decodes one code point; advances i. Malformed bytes give U+FFFD.
char32_t DecodeUtf8(std::string_view s, std::size_t& i) {
    const auto c = static_cast<unsigned char>(s[i]);
    int extra = 0;
    char32_t cp = 0;
    if (c < 0x80) {
        ++i;
        return c;
    } else if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else {
        // A stray continuation byte or a lead of 0xF8 and up consumes one byte.
        ++i;
        return 0xFFFD;
    }
    // The last continuation byte sits at i + extra. If that index is past the end, the sequence is
    // cut short and only the lead byte is consumed.
    if (i + static_cast<std::size_t>(extra) >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        const auto cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) {
            // Consumes only the lead byte, so the offending byte is decoded again as the start of
            // the next character.
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += static_cast<std::size_t>(extra) + 1;
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // Overlong forms, values above U+10FFFF and surrogates consume the whole sequence but give
    // U+FFFD. For example, C0 80 gives 0, which is below kMin[1].
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
    return cp;
}

void EncodeUtf8(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Maps one code point to its upper case and leaves the rest unchanged. 0xF7 stays as it is, 0xFF
// goes to U+0178, and 0x3C2 is left alone, so it does not equal the upper-case 0x3A3.
char32_t FoldOne(char32_t c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;  // Latin-1
    if (c == 0xFF) return 0x178;
    // In these Latin Extended-A runs, the lower-case letter is the odd code point of each pair; in
    // the next run it is the even one.
    if (c >= 0x100 && c <= 0x137 && (c & 1)) return c - 1;  // Latin Extended-A pairs
    if (c >= 0x139 && c <= 0x148 && !(c & 1)) return c - 1;
    if (c >= 0x14A && c <= 0x177 && (c & 1)) return c - 1;
    if (c >= 0x179 && c <= 0x17E && !(c & 1)) return c - 1;
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 32;  // Greek
    if (c >= 0x430 && c <= 0x44F) return c - 32;                // Cyrillic
    // Maps 0x450..0x45F onto 0x400..0x40F, which lie 80 below rather than 32.
    if (c >= 0x450 && c <= 0x45F) return c - 80;
    return c;
}

}  // namespace

// Folds ASCII without decoding. Every other character is decoded, folded and re-encoded, so
// malformed bytes come out as the three-byte U+FFFD.
std::string FoldCase(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {  // fast path
            out += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
            ++i;
            continue;
        }
        EncodeUtf8(FoldOne(DecodeUtf8(utf8, i)), out);
    }
    return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    // Same-length texts that are all ASCII are settled here byte by byte. Texts of different byte
    // lengths, or with any non-ASCII byte, go through FoldCase.
    if (a.size() == b.size()) {
        bool ascii = true;
        for (std::size_t i = 0; i < a.size(); ++i) {
            const auto ca = static_cast<unsigned char>(a[i]);
            const auto cb = static_cast<unsigned char>(b[i]);
            if (ca >= 0x80 || cb >= 0x80) {
                ascii = false;
                break;
            }
            const auto ua = (ca >= 'a' && ca <= 'z') ? ca - 32 : ca;
            const auto ub = (cb >= 'a' && cb <= 'z') ? cb - 32 : cb;
            if (ua != ub) return false;
        }
        if (ascii) return true;
    }
    return FoldCase(a) == FoldCase(b);
}

// Both conversions write into output of the right size instead of appending
// unit by unit: a log file of many megabytes passes through them when it is shown.

std::u16string Utf8ToUtf16(std::string_view utf8) {
    // Each byte yields at most one unit, and four-byte sequences yield two units from four bytes,
    // so the buffer never overflows. The buffer is shrunk to the units written at the end.
    std::u16string out(utf8.size(), u'\0');  // never more units than bytes
    char16_t* o = out.data();
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            *o++ = c;
            ++i;
            continue;
        }
        const char32_t cp = DecodeUtf8(utf8, i);
        if (cp >= 0x10000) {
            const char32_t v = cp - 0x10000;
            *o++ = static_cast<char16_t>(0xD800 + (v >> 10));
            *o++ = static_cast<char16_t>(0xDC00 + (v & 0x3FF));
        } else {
            *o++ = static_cast<char16_t>(cp);
        }
    }
    out.resize(static_cast<std::size_t>(o - out.data()));
    return out;
}

namespace {

// The code point at utf16[i] (a surrogate pair, or U+FFFD for half of one); advances i.
char32_t DecodeUtf16(std::u16string_view utf16, std::size_t& i) {
    // A high surrogate without a following low one gives U+FFFD and consumes only itself. A lone
    // low surrogate does the same.
    char32_t c = utf16[i++];
    if (c >= 0xD800 && c <= 0xDBFF) {
        if (i < utf16.size() && utf16[i] >= 0xDC00 && utf16[i] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i] - 0xDC00);
            ++i;
        } else {
            c = 0xFFFD;
        }
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
        c = 0xFFFD;
    }
    return c;
}

// Must agree with the encoding branches below, because the first pass sizes the buffer from it;
// U+FFFD counts three bytes.
std::size_t Utf8Length(char32_t cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4; }

}  // namespace

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < utf16.size();) bytes += Utf8Length(DecodeUtf16(utf16, i));
    std::string out(bytes, '\0');
    char* o = out.data();
    for (std::size_t i = 0; i < utf16.size();) {
        const char32_t cp = DecodeUtf16(utf16, i);
        if (cp < 0x80) {
            *o++ = static_cast<char>(cp);
        } else if (cp < 0x800) {
            *o++ = static_cast<char>(0xC0 | (cp >> 6));
            *o++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            *o++ = static_cast<char>(0xE0 | (cp >> 12));
            *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *o++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            *o++ = static_cast<char>(0xF0 | (cp >> 18));
            *o++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *o++ = static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

// Accepts a sign, digits with an optional dot or comma as the decimal mark and an optional
// exponent, with blanks or tabs around them. ".5" and "5," pass, while "." and "1e" do not. " -3,5
// " becomes "-3.5" and then -3.5.
std::optional<double> ParseNumber(std::string_view s) {
    std::size_t i = 0;
    const std::size_t n = s.size();
    auto skipBlanks = [&] {
        while (i < n && (s[i] == ' ' || s[i] == '\t')) ++i;
    };
    skipBlanks();
    std::string norm;
    if (i < n && (s[i] == '+' || s[i] == '-')) norm += s[i++];
    std::size_t digits = 0;
    while (i < n && s[i] >= '0' && s[i] <= '9') {
        norm += s[i++];
        ++digits;
    }
    if (i < n && (s[i] == '.' || s[i] == ',')) {
        norm += '.';
        ++i;
        while (i < n && s[i] >= '0' && s[i] <= '9') {
            norm += s[i++];
            ++digits;
        }
    }
    if (digits == 0) return std::nullopt;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        std::string exp = "e";
        std::size_t j = i + 1;
        if (j < n && (s[j] == '+' || s[j] == '-')) exp += s[j++];
        std::size_t ed = 0;
        while (j < n && s[j] >= '0' && s[j] <= '9') {
            exp += s[j++];
            ++ed;
        }
        if (ed == 0) return std::nullopt;
        norm += exp;
        i = j;
    }
    skipBlanks();
    // Refuses any other character left over, such as "12abc" or "1 2".
    if (i != n) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(norm.c_str(), &end);
    // Refuses values that overflow to infinity, such as "1e999".
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

double RoundHalfEven(double v) {
    // Under the default mode, ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    return std::nearbyint(v);  // default rounding mode: to nearest, ties to even
}

// Checks the two words first, ignoring case, then any number: "0,0" is false and "-2" is true. All
// other text raises, and RaiseError does not return.
bool ToBool(std::string_view s) {
    if (EqualsNoCase(s, kTrueText)) return true;
    if (EqualsNoCase(s, kFalseText)) return false;
    if (auto n = ParseNumber(s)) return *n != 0.0;
    RaiseError(kErrTypeMismatch);
}

const char* BoolText(bool b) { return b ? kTrueText : kFalseText; }

// Always returns at least one part. n separators give n + 1 parts, so "" gives one empty part and
// "a,,b" gives "a", "" and "b".
std::vector<std::string> Split(std::string_view s, char sep) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const auto pos = s.find(sep, start);
        if (pos == std::string_view::npos) {
            parts.emplace_back(s.substr(start));
            return parts;
        }
        parts.emplace_back(s.substr(start, pos - start));
        start = pos + 1;
    }
}

}  // namespace zamber::text

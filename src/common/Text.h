// Text helpers. Inside the programs text is UTF-8; the Win32 boundary uses
// UTF-16 (see TextWin32.h for the ANSI code page).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zamber::text {

// Removes leading and trailing blanks (spaces only, like the classic Trim).
std::string Trim(std::string_view s);

// Case folding good enough for names: ASCII, Latin-1, Latin Extended-A,
// Greek and Cyrillic letters are folded to upper case.
std::string FoldCase(std::string_view utf8);
bool EqualsNoCase(std::string_view a, std::string_view b);

// Conversions between UTF-8 and UTF-16. Invalid input becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// Parses a number the way a lenient numeric conversion does: optional blanks,
// an optional sign, digits with an optional fraction ('.' or ','), an optional
// exponent, optional blanks. Returns nothing when the text is not a number.
std::optional<double> ParseNumber(std::string_view s);

// Rounds to the nearest integer, a half going to the even neighbour.
double RoundHalfEven(double v);

// Reads a truth value: "True"/"False" in any letter case, or a number (zero is
// false). Raises the conversion error (13) for anything else, "" included.
bool ToBool(std::string_view s);
// The stored truth texts.
inline constexpr const char* kTrueText = "True";
inline constexpr const char* kFalseText = "False";
const char* BoolText(bool b);  // kTrueText or kFalseText

// Splits at every occurrence of sep; empty elements stay.
std::vector<std::string> Split(std::string_view s, char sep);

}  // namespace zamber::text

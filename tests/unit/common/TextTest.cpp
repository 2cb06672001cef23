/*
 * Tests the text helpers: trimming, comparison without letter case, UTF-8/UTF-16 conversion that
 * replaces broken input, number and truth-value parsing, rounding, splitting, and the signed
 * numbers that service errors become.
 */
#include <gtest/gtest.h>

#include "common/Errors.h"
#include "common/Text.h"

namespace zamber::text {
namespace {

TEST(Text, TrimRemovesBlanksOnly) {
    EXPECT_EQ(Trim("  a b  "), "a b");
    // Trim removes only spaces; tabs stay.
    EXPECT_EQ(Trim("\ta\t"), "\ta\t");
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(Trim(""), "");
}

TEST(Text, CaseFoldingForNames) {
    EXPECT_TRUE(EqualsNoCase("Settings", "SETTINGS"));
    // ß on both sides compares equal, and letters beyond ASCII fold as well.
    EXPECT_TRUE(EqualsNoCase("Grüße", "GRÜßE"));
    EXPECT_TRUE(EqualsNoCase("Übung", "übung"));
    EXPECT_TRUE(EqualsNoCase("Łódź", "ŁÓDŹ"));
    EXPECT_TRUE(EqualsNoCase("Привет", "ПРИВЕТ"));
    // No trimming happens before the comparison.
    EXPECT_FALSE(EqualsNoCase("A", "A "));
    EXPECT_FALSE(EqualsNoCase("a", "b"));
}

TEST(Text, Utf16RoundTrip) {
    for (const std::string s : {"", "abc", "Grüße €", "\xF0\x9F\x98\x80 emoji"}) {
        EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(s)), s);
    }
    EXPECT_EQ(Utf8ToUtf16("ä"), std::u16string(u"\u00e4"));
    EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x98\x80").size(), 2u);  // surrogate pair
    // Broken input becomes the replacement character instead of vanishing.
    EXPECT_EQ(Utf8ToUtf16("a\xC3"), std::u16string(u"a\uFFFD"));
    EXPECT_EQ(Utf8ToUtf16("\xFF"), std::u16string(u"\uFFFD"));
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
    // Half a surrogate pair anywhere is one replacement character; what follows stays.
    const std::u16string halves{char16_t(0xD83D), u'a', char16_t(0xDE00), u'\u00fc', char16_t(0xD83D)};
    EXPECT_EQ(Utf16ToUtf8(halves), "\xEF\xBF\xBD" "a" "\xEF\xBF\xBD" "\xC3\xBC" "\xEF\xBF\xBD");
    // Two bytes of a cut-off three-byte sequence become two replacement characters, and the
    // following y survives.
    EXPECT_EQ(Utf8ToUtf16("x\xE2\x82y"), std::u16string(u"x\uFFFD\uFFFDy"));
}

TEST(Text, ParseNumber) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // A comma works as the decimal separator and blanks around the number are ignored. An inner
    // blank, a trailing sign or a bare exponent rejects the whole text.
    const Case cases[] = {
        {"0", 0.0},   {"012", 12.0}, {" 5 ", 5.0},  {"-3", -3.0},       {"1.5", 1.5},
        {"2,5", 2.5}, {"1e3", 1000.0}, {"", {}},     {"-", {}},          {"05-", {}},
        {"0 5", {}},  {"abc", {}},   {"1e", {}},    {"0-5", {}},        {".", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(Text, RoundHalfEven) {
    // Ties go to the even neighbour: 0.5 to 0, 2.5 to 2 and -1.5 to -2. Non-ties round normally,
    // so 2.6 gives 3.
    EXPECT_EQ(RoundHalfEven(0.5), 0.0);
    EXPECT_EQ(RoundHalfEven(1.5), 2.0);
    EXPECT_EQ(RoundHalfEven(2.5), 2.0);
    EXPECT_EQ(RoundHalfEven(2.6), 3.0);
    EXPECT_EQ(RoundHalfEven(-1.5), -2.0);
}

TEST(Text, TruthValues) {
    // Any nonzero number is true, whatever its sign or fraction, and zero in any form is false.
    for (const char* t : {"True", "true", "TRUE", "1", "-1", "2.5"}) EXPECT_TRUE(ToBool(t)) << t;
    for (const char* f : {"False", "false", "0", "0.0"}) EXPECT_FALSE(ToBool(f)) << f;
    // Any other text, including empty text, throws a type-mismatch ZamberError instead of yielding
    // false.
    for (const char* bad : {"", "yes", "Wahr", "Tru"}) {
        try {
            ToBool(bad);
            ADD_FAILURE() << "no error for " << bad;
        } catch (const ZamberError& e) {
            EXPECT_EQ(e.Number(), kErrTypeMismatch);
            EXPECT_EQ(e.Description(), "Type mismatch");
        }
    }
    EXPECT_STREQ(BoolText(true), "True");
    EXPECT_STREQ(BoolText(false), "False");
}

TEST(Text, SplitKeepsEmptyElements) {
    EXPECT_EQ(Split("a,b", ','), (std::vector<std::string>{"a", "b"}));
    // Every separator splits, so leading and trailing commas give empty elements, and empty text
    // gives a single empty element.
    EXPECT_EQ(Split(",a,,", ','), (std::vector<std::string>{"", "a", "", ""}));
    EXPECT_EQ(Split("", ','), (std::vector<std::string>{""}));
}

TEST(Errors, ServiceErrorNumbersWrapLikeSigned32Bit) {
    // Each expected number is -2147221504 plus the Windows code, read as a signed 32-bit value;
    // for example, 5 gives -2147221499.
    EXPECT_EQ(ServiceErrorNumber(5), -2147221499);
    EXPECT_EQ(ServiceErrorNumber(1056), -2147220448);
    EXPECT_EQ(ServiceErrorNumber(1062), -2147220442);
    const ZamberError e(ServiceErrorNumber(5), "Ostrana Zamber", "Zugriff verweigert");
    EXPECT_EQ(e.Number(), -2147221499);
    EXPECT_EQ(e.Source(), "Ostrana Zamber");
    EXPECT_EQ(e.Description(), "Zugriff verweigert");
}

}  // namespace
}  // namespace zamber::text

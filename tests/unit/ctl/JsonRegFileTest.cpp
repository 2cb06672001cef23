// The two file formats of zamberctl: JSON output and .reg files.
#include <gtest/gtest.h>

#include "common/Text.h"
#include "ctl/Json.h"
#include "ctl/RegFile.h"

namespace zamber::ctl {
namespace {

TEST(JsonString, EscapesSoThatTheDocumentIsAscii) {
    struct Case {
        const char* utf8;
        const char* json;
    };
    const Case cases[] = {
        {"", "\"\""},
        {"C:\\Tools\\run.exe", "\"C:\\\\Tools\\\\run.exe\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"a\tb\r\nc", "\"a\\tb\\r\\nc\""},
        {"\b\f", "\"\\b\\f\""},
        {"\x01\x1f\x7f", "\"\\u0001\\u001f\\u007f\""},
        {"Grüße", "\"Gr\\u00fc\\u00dfe\""},
        {"Ostrana™", "\"Ostrana\\u2122\""},
        {"\xF0\x9F\x98\x80", "\"\\ud83d\\ude00\""},  // beyond the BMP: a surrogate pair
        {"\xC3", "\"\\ufffd\""},                     // broken UTF-8
        {"/<>", "\"/<>\""},
    };
    // The streamed input names the failing case in the test output.
    for (const Case& c : cases) EXPECT_EQ(JsonString(c.utf8), c.json) << c.utf8;
}

// Each writer call returns the writer, so calls chain. The expected text shows how the output is
// laid out: two blanks of indent per level, a comma after every member but the last, empty
// containers written as [] or {} on one line, and a newline after the root.
TEST(JsonWriter, NestsWithCommasAndIndents) {
    JsonWriter json;
    json.BeginArray();
    json.BeginObject().Key("Name").String("A").Key("Enabled").Bool(true).Key("Taskoption").Int(2).EndObject();
    json.BeginObject().Key("Empty").BeginArray().EndArray().Key("None").Null().Key("Obj").BeginObject().EndObject();
    // The second object is closed in a separate statement, so the writer has to keep its nesting
    // state between calls and not only within one chain.
    json.EndObject();
    json.EndArray();
    EXPECT_EQ(json.Text(),
              "[\n"
              "  {\n"
              "    \"Name\": \"A\",\n"
              "    \"Enabled\": true,\n"
              "    \"Taskoption\": 2\n"
              "  },\n"
              "  {\n"
              "    \"Empty\": [],\n"
              "    \"None\": null,\n"
              "    \"Obj\": {}\n"
              "  }\n"
              "]\n");
}

TEST(JsonWriter, AnEmptyArrayIsTwoBrackets) {
    JsonWriter json;
    // An empty root array is written on one line, like an empty nested one.
    json.BeginArray().EndArray();
    EXPECT_EQ(json.Text(), "[]\n");
}

// ---- .reg files ----

std::string Utf16(std::u16string_view s) {
    // Builds UTF-16 little-endian bytes: the byte order mark FF FE, then the low byte and the high
    // byte of each code unit. For example, 'W' (0x0057) becomes 'W', '\0'. The parser cases use
    // this to get UTF-16 input.
    std::string out = "\xFF\xFE";
    for (char16_t c : s) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

// The key path holds a non-ASCII letter and square brackets. The values hold quotes, backslashes
// (including a UNC-style double backslash) and empty data, which is what the writer has to escape
// or keep.
const std::vector<RegFile::Key> kKeys = {
    {"HKEY_LOCAL_MACHINE\\Software\\Tavrel\\Orvik\\Grüße [1]",
     {{"Path", "C:\\Tools\\a \"b\".exe"}, {"Parameters", "/x \\\\server\\share"}, {"Empty", ""}}},
    {"HKEY_LOCAL_MACHINE\\Software\\Tavrel\\Orvik\\Settings", {{"Programs", "Grüße [1]"}}},
};

TEST(RegFile, WritesUtf16WithHeaderCrLfAndEscapes) {
    // Text yields UTF-8 text: the header line, CRLF line ends and a blank line after each key.
    // Inside value data, backslashes and quotes get a backslash; the key path inside its brackets
    // is written without escapes.
    const std::string text = RegFile::Text(kKeys);
    EXPECT_EQ(text,
              "Windows Registry Editor Version 5.00\r\n\r\n"
              "[HKEY_LOCAL_MACHINE\\Software\\Tavrel\\Orvik\\Grüße [1]]\r\n"
              "\"Path\"=\"C:\\\\Tools\\\\a \\\"b\\\".exe\"\r\n"
              "\"Parameters\"=\"/x \\\\\\\\server\\\\share\"\r\n"
              "\"Empty\"=\"\"\r\n"
              "\r\n"
              "[HKEY_LOCAL_MACHINE\\Software\\Tavrel\\Orvik\\Settings]\r\n"
              "\"Programs\"=\"Grüße [1]\"\r\n"
              "\r\n");
    const std::string bytes = RegFile::Encode(text);
    // The first six bytes are the little-endian byte order mark, then 'W' and 'i' as two-byte
    // units.
    EXPECT_EQ(bytes.substr(0, 6), std::string("\xFF\xFEW\0i\0", 6));
    // The size is 2 bytes of byte order mark plus 2 bytes for each UTF-16 code unit of the text.
    EXPECT_EQ(bytes.size(), 2 + 2 * text::Utf8ToUtf16(text).size());
}

TEST(RegFile, ReadsWhatItWrote) {
    // The round trip goes through Encode, so Parse has to recognise UTF-16 by its byte order mark
    // and decode it.
    const auto parsed = RegFile::Parse(RegFile::Encode(RegFile::Text(kKeys)));
    // ASSERT_FALSE tests the optional, and the message that dereferences it is only evaluated when
    // an error is present.
    ASSERT_FALSE(parsed.error) << *parsed.error;
    ASSERT_EQ(parsed.keys.size(), kKeys.size());
    for (std::size_t k = 0; k < kKeys.size(); ++k) {
        EXPECT_EQ(parsed.keys[k].path, kKeys[k].path);
        ASSERT_EQ(parsed.keys[k].values.size(), kKeys[k].values.size());
        for (std::size_t v = 0; v < kKeys[k].values.size(); ++v) {
            EXPECT_EQ(parsed.keys[k].values[v].name, kKeys[k].values[v].name);
            EXPECT_EQ(parsed.keys[k].values[v].data, kKeys[k].values[v].data);
        }
    }
}

TEST(RegFile, ReadsUtf8CommentsBlankLinesAndLooseBlanks) {
    // The input is UTF-8 with a byte order mark and LF-only line ends. It has a comment line and a
    // blank line before the header, blanks around the key line and around '=', and a trailing tab.
    // Parse accepts all of these.
    const std::string file =
        "\xEF\xBB\xBF"
        "; made by hand\n"
        "\n"
        "Windows Registry Editor Version 5.00\n"
        "  [HKEY_LOCAL_MACHINE\\Software\\Tavrel\\Orvik\\A]  \n"
        "\"Path\" = \"C:\\\\x.exe\"\t\n";
    const auto parsed = RegFile::Parse(file);
    ASSERT_FALSE(parsed.error) << *parsed.error;
    ASSERT_EQ(parsed.keys.size(), 1u);
    ASSERT_EQ(parsed.keys[0].values.size(), 1u);
    // The escaped double backslash in the file decodes to a single one.
    EXPECT_EQ(parsed.keys[0].values[0].data, "C:\\x.exe");
}

// Each case gives an input and only a fragment of the expected German error message, so the
// wording around the fragment can change without breaking the test.
TEST(RegFile, RefusesWhatItCannotReadPlainly) {
    // A valid header and one key, so the cases built on it fail only in the value line that
    // follows.
    const std::string head = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\X]\r\n";
    struct Case {
        const char* what;
        std::string bytes;
        const char* inError;
    };
    // Appending the single byte "[" to this UTF-16 header gives an odd byte count.
    const std::string good = Utf16(u"Windows Registry Editor Version 5.00\r\n");
    const Case cases[] = {
        {"no header", "[HKEY_LOCAL_MACHINE\\Software\\X]\r\n", "beginnt nicht"},
        {"old header", "REGEDIT4\r\n", "beginnt nicht"},
        {"header only after a key", "\r\n", "Kopfzeile"},
        {"empty file", "", "endet mitten"},
        {"cut inside the last line", head + "\"Path\"=\"C:", "endet mitten"},
        {"value not closed", head + "\"Path\"=\"C:\\\\x\r\n", "Zeile 4"},
        {"unknown escape", head + "\"Path\"=\"C:\\x\"\r\n", "Escape"},
        {"dword", head + "\"Enabled\"=dword:00000001\r\n", "REG_SZ"},
        {"hex", head + "\"Enabled\"=hex(2):41,00\r\n", "REG_SZ"},
        {"delete a value", head + "\"Enabled\"=-\r\n", "Löschen von Werten"},
        {"delete a key", "Windows Registry Editor Version 5.00\r\n[-HKEY_LOCAL_MACHINE\\Software\\X]\r\n",
         "Löschen von Schlüsseln"},
        {"default value", head + "@=\"x\"\r\n", "Standardwerte"},
        {"value before a key", "Windows Registry Editor Version 5.00\r\n\"A\"=\"b\"\r\n", "vor dem ersten"},
        {"key not closed", "Windows Registry Editor Version 5.00\r\n[HKEY_LOCAL_MACHINE\\X\r\n", "\"]\""},
        {"text after the value", head + "\"A\"=\"b\" c\r\n", "folgt noch"},
        {"no equals sign", head + "\"A\" \"b\"\r\n", "\"=\""},
        {"stray line", head + "Path=x\r\n", "weder ein Schlüssel"},
        {"odd UTF-16 byte count", good + "[", "UTF-16"},
        {"unpaired surrogate", Utf16(u"Windows Registry Editor Version 5.00\r\n\xD800\r\n"), "UTF-16"},
        {"broken UTF-8", std::string("Windows Registry Editor Version 5.00\r\n\xC3(\r\n"), "UTF-8"},
        {"UTF-16 big endian", std::string("\xFE\xFF\0W", 4), "Big Endian"},
        {"NUL inside", std::string("Windows Registry Editor Version 5.00\r\n\0\r\n", 41), "Nullzeichen"},
    };
    for (const Case& c : cases) {
        const auto parsed = RegFile::Parse(c.bytes);
        // ASSERT_TRUE ends the test before an absent error is dereferenced on the next line.
        ASSERT_TRUE(parsed.error.has_value()) << c.what;
        EXPECT_NE(parsed.error->find(c.inError), std::string::npos) << c.what << ": " << *parsed.error;
    }
}

TEST(RegFile, NamesWhatAValueCannotHold) {
    // Quotes, backslashes and non-ASCII letters can be stored, since the writer escapes or encodes
    // them. Carriage return, line feed and NUL are reported as unrepresentable.
    EXPECT_FALSE(RegFile::Unrepresentable("C:\\a \"b\" ü"));
    EXPECT_TRUE(RegFile::Unrepresentable("a\rb"));
    EXPECT_TRUE(RegFile::Unrepresentable("a\nb"));
    // The string_view with an explicit length keeps the embedded NUL, which a C string would cut
    // off.
    EXPECT_TRUE(RegFile::Unrepresentable(std::string_view("a\0b", 3)));
}

}  // namespace
}  // namespace zamber::ctl

// The options file as the programs read it: any text as "Options.ini",
// read through GetOptions and ReadKey, then one key written and read back.
//
// Input: the first line names the key to write, "section|key|value"; the rest
// of the input is the file.
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "common/Text.h"
#include "fakes/FakeFiles.h"
#include "fakes/FakeProfileFile.h"
#include "store/OptionsFile.h"

using zamber::fuzz::Show;
namespace OptionsFile = zamber::OptionsFile;
using zamber::OptionsFile::Option;

namespace {

// Drops the characters that cannot be part of the name or value in a line of
// an INI file, and the blanks around it (the reader drops those).
std::string Clean(std::string_view s, std::string_view drop) {
    std::string out;
    for (const char c : s) {
        if (c != '\r' && c != '\n' && drop.find(c) == std::string_view::npos) out += c;
    }
    const auto first = out.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return out.substr(first, out.find_last_not_of(" \t") - first + 1);
}

std::string Field(std::string_view& spec) {
    const auto bar = spec.find('|');
    const std::string_view field = spec.substr(0, bar);
    spec = bar == std::string_view::npos ? std::string_view() : spec.substr(bar + 1);
    return std::string(field);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = zamber::fuzz::AsText(data, size);
    const auto newline = input.find('\n');
    std::string_view spec = input.substr(0, newline);
    const std::string_view content = newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);

    zamber::fakes::FakeFiles files("C:\\Programme\\Zamber");
    zamber::fakes::FakeProfileFile profile(files);
    const std::string path = OptionsFile::OptionsFilePath(files);
    files.Put(path, content);

    const OptionsFile::Options before = OptionsFile::GetOptions(files, profile);
    for (std::size_t i = 0; i < OptionsFile::kOptionCount; ++i) {
        const std::string& v = before[static_cast<Option>(i)];
        FUZZ_CHECK(v.find('\n') == std::string::npos, "option " + Show(v));
        FUZZ_CHECK(zamber::text::Utf8ToUtf16(v).size() < OptionsFile::kReadBufferChars, "option of " + std::to_string(v.size()));
    }
    // Reading is repeatable and changes nothing.
    FUZZ_CHECK(OptionsFile::GetOptions(files, profile) == before, "second read");
    FUZZ_CHECK(files.ReadAllText(path) == std::string(content), "file changed by reading");

    std::string section = Clean(Field(spec), "]");
    std::string key = Clean(Field(spec), "[]=");
    const std::string value = Clean(spec, "");
    if (section.empty()) section = "Section1";
    if (key.empty()) key = "Service";

    OptionsFile::WriteKey(profile, path, section, key, value);
    const std::string back = OptionsFile::ReadKey(profile, path, section, key);
    // The reader drops a pair of quotes around a value.
    const bool quoted = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front();
    const std::string expected = quoted ? value.substr(1, value.size() - 2) : value;
    FUZZ_CHECK(back == expected, "[" + Show(section) + "] " + Show(key) + " wrote " + Show(value) + ", read " + Show(back));

    // The other options read as before, unless the write named one of them.
    const OptionsFile::Options after = OptionsFile::GetOptions(files, profile);
    for (std::size_t i = 0; i < OptionsFile::kOptionCount; ++i) {
        const auto option = static_cast<Option>(i);
        const auto& k = OptionsFile::KeyOf(option);
        if (zamber::text::EqualsNoCase(section, k.section) && zamber::text::EqualsNoCase(key, k.key)) {
            FUZZ_CHECK(after[option] == expected, std::string(k.key) + " " + Show(after[option]));
        } else {
            FUZZ_CHECK(after[option] == before[option], std::string(k.key) + " was " + Show(before[option]) + ", is " + Show(after[option]) +
                                                  " after writing [" + Show(section) + "] " + Show(key));
        }
    }
    return 0;
}

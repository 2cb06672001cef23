// Registry files (.reg) as regedit and "reg.exe import" read them:
// "Windows Registry Editor Version 5.00", then keys in square brackets, each
// followed by its values; text in UTF-16LE with a byte order mark and CR LF
// line ends. Only string values are written and read ("name"="data", with
// \\ and \" as the only escapes); anything else a .reg file may hold
// (other value types, deletions, default values) is refused when read, so
// an import never does something the file does not plainly say.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zamber::ctl::RegFile {

inline constexpr const char* kHeader = "Windows Registry Editor Version 5.00";

struct Value {
    std::string name;
    std::string data;
};

struct Key {
    std::string path;  // full path, beginning with the hive name
    std::vector<Value> values;
};

// A text that a string value in a .reg file cannot hold (a line break or a
// NUL): its first such character's description, nothing when it fits.
std::optional<std::string> Unrepresentable(std::string_view data);

// The file's text: CR LF, a blank line after the header and after each
// key. Every value must be representable.
std::string Text(const std::vector<Key>& keys);
// The text as the file's bytes: UTF-16LE with byte order mark.
std::string Encode(std::string_view text);

struct ParseResult {
    std::vector<Key> keys;             // in the order of the file
    std::optional<std::string> error;  // German, with the line; set when the file is refused
};

// Reads a file written by Write, by regedit or by hand: UTF-16LE with byte
// order mark, or UTF-8 (with or without one). Blank lines and comments (";")
// are skipped. The file must end with a line end: a file cut off inside its
// last line is refused.
ParseResult Parse(std::string_view bytes);

}  // namespace zamber::ctl::RegFile

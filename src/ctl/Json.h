// A small JSON writer for zamberctl's --json output: one document, indented
// by two blanks. Every text is escaped so that the document is plain ASCII
// (other characters as \u escapes, beyond the BMP as surrogate pairs): it
// reads the same whatever code page the console or a file uses.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zamber::ctl {

// A JSON string literal for UTF-8 text, quotes included. Invalid UTF-8
// becomes U+FFFD.
std::string JsonString(std::string_view utf8);

class JsonWriter {
public:
    JsonWriter& BeginObject();
    JsonWriter& EndObject();
    JsonWriter& BeginArray();
    JsonWriter& EndArray();
    // The name of the next member of the open object.
    JsonWriter& Key(std::string_view name);
    JsonWriter& String(std::string_view utf8);
    JsonWriter& Bool(bool value);
    JsonWriter& Int(std::int64_t value);
    JsonWriter& Null();

    // The document with a final line end; valid once every object and array is closed.
    std::string Text() const { return out_ + "\n"; }

private:
    // Starts a value: a comma and a line break as the open container needs.
    void BeginValue();
    void Open(char bracket);
    void Close(char bracket);

    struct Level {
        bool isObject;
        bool empty = true;
    };
    std::string out_;
    std::vector<Level> levels_;
    bool afterKey_ = false;
};

}  // namespace zamber::ctl

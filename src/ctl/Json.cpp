/*
 * Builds JSON text in one string. JsonString turns UTF-8 into a quoted literal that is pure ASCII.
 * JsonWriter appends each value as its methods are called and keeps a stack of open containers to
 * place commas, line breaks and two-blank indents. Key sets a flag so that the next value stays on
 * the key's line after ": ".
 */
#include "ctl/Json.h"

#include <cstdio>

#include "common/Text.h"

namespace zamber::ctl {

std::string JsonString(std::string_view utf8) {
    std::string out = "\"";
    char buffer[8];
    for (const char16_t c : text::Utf8ToUtf16(utf8)) {
        switch (c) {
            case u'"': out += "\\\""; break;
            case u'\\': out += "\\\\"; break;
            case u'\b': out += "\\b"; break;
            case u'\f': out += "\\f"; break;
            case u'\n': out += "\\n"; break;
            case u'\r': out += "\\r"; break;
            case u'\t': out += "\\t"; break;
            default:
                if (c >= 0x20 && c < 0x7F) {
                    out += static_cast<char>(c);
                } else {
                    // Controls, DEL and everything beyond ASCII; a character
                    // beyond the BMP is already a surrogate pair here.
                    std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(c));
                    out += buffer;
                }
        }
    }
    return out + "\"";
}

void JsonWriter::BeginValue() {
    // A value that follows Key stays on the key's line: the flag is cleared and no comma or break
    // is written.
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (levels_.empty()) return;
    Level& level = levels_.back();
    // The first member of a container gets no comma; the indent is two blanks per open level.
    if (!level.empty) out_ += ',';
    level.empty = false;
    out_ += '\n';
    out_.append(levels_.size() * 2, ' ');
}

void JsonWriter::Open(char bracket) {
    BeginValue();
    out_ += bracket;
    levels_.push_back({bracket == '{'});
}

void JsonWriter::Close(char bracket) {
    const bool empty = levels_.back().empty;
    levels_.pop_back();
    // An empty container closes at once as {} or []; otherwise the bracket goes on a new line at
    // the parent's depth, so Key("a").Int(1) inside an object yields {, a line with two blanks and
    // "a": 1, then }.
    if (!empty) {
        out_ += '\n';
        out_.append(levels_.size() * 2, ' ');
    }
    out_ += bracket;
}

JsonWriter& JsonWriter::BeginObject() {
    Open('{');
    return *this;
}

JsonWriter& JsonWriter::EndObject() {
    Close('}');
    return *this;
}

JsonWriter& JsonWriter::BeginArray() {
    Open('[');
    return *this;
}

JsonWriter& JsonWriter::EndArray() {
    Close(']');
    return *this;
}

JsonWriter& JsonWriter::Key(std::string_view name) {
    BeginValue();
    out_ += JsonString(name);
    out_ += ": ";
    afterKey_ = true;
    return *this;
}

JsonWriter& JsonWriter::String(std::string_view utf8) {
    BeginValue();
    out_ += JsonString(utf8);
    return *this;
}

JsonWriter& JsonWriter::Bool(bool value) {
    BeginValue();
    out_ += value ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::Int(std::int64_t value) {
    BeginValue();
    out_ += std::to_string(value);
    return *this;
}

JsonWriter& JsonWriter::Null() {
    BeginValue();
    out_ += "null";
    return *this;
}

}  // namespace zamber::ctl

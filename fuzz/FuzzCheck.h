// What the fuzz targets share: a check that reports the broken rule and
// aborts (libFuzzer then keeps the input as a crash artifact), and a readable
// form of any text for those reports.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace zamber::fuzz {

// The text with control characters, quotes and bytes above 0x7E escaped.
inline std::string Show(std::string_view s) {
    std::string out = "\"";
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20 || c > 0x7E) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

[[noreturn]] inline void Fail(const char* rule, const char* file, int line, const std::string& detail) {
    std::fprintf(stderr, "\n%s:%d: broken: %s\n  %s\n", file, line, rule, detail.c_str());
    std::abort();
}

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace zamber::fuzz

// FUZZ_CHECK(rule, detail): detail is any expression giving a std::string.
#define FUZZ_CHECK(rule, detail)                                                 \
    do {                                                                         \
        if (!(rule)) ::zamber::fuzz::Fail(#rule, __FILE__, __LINE__, (detail)); \
    } while (false)

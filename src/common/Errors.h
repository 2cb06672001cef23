// The raised-error type shared by all programs: a number, a source and a
// description, like the automation errors the programs report to users.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace zamber {

// Well-known error numbers.
inline constexpr std::int32_t kErrInvalidArgument = 5;   // collection: no such key
inline constexpr std::int32_t kErrOverflow = 6;
inline constexpr std::int32_t kErrOutOfMemory = 7;
inline constexpr std::int32_t kErrTypeMismatch = 13;     // conversion failed
inline constexpr std::int32_t kErrKeyExists = 457;       // collection: key already there
inline constexpr std::int32_t kErrFileIo = 75;           // path/file access error
inline constexpr std::int32_t kErrInternal = 51;         // a failure that is not one of ours
inline constexpr std::int32_t kErrObjectBase = static_cast<std::int32_t>(0x80040000u);

class ZamberError : public std::runtime_error {
public:
    ZamberError(std::int32_t number, std::string source, std::string description);

    std::int32_t Number() const noexcept { return number_; }
    const std::string& Source() const noexcept { return source_; }
    const std::string& Description() const noexcept { return description_; }

private:
    std::int32_t number_;
    std::string source_;
    std::string description_;
};

// The standard description of a well-known error number ("" when unknown).
std::string StandardErrorDescription(std::int32_t number);

// Raises a well-known error with its standard description.
[[noreturn]] void RaiseError(std::int32_t number, const std::string& source = "Zamber");

// Runs one step of a series in which each step stands alone: a raised error
// skips only that step, and the series goes on with the next.
template <typename F>
void SkipOnError(F&& step) {
    try {
        step();
    } catch (const ZamberError&) {
    }
}

// Service errors: the object error base plus a Windows error code, in signed
// 32-bit arithmetic (code 5 gives -2147221499).
std::int32_t ServiceErrorNumber(std::int32_t windowsCode);

}  // namespace zamber

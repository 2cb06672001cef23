/*
 * Builds and raises ZamberError values. what() carries the number and the description, while the
 * number, source and description also stay readable on their own.
 */
#include "common/Errors.h"

namespace zamber {

// The source is kept apart and does not appear in the what() message.
ZamberError::ZamberError(std::int32_t number, std::string source, std::string description)
    : std::runtime_error(std::to_string(number) + ": " + description),
      number_(number),
      source_(std::move(source)),
      description_(std::move(description)) {}

// Numbers without a case, such as kErrOutOfMemory and kErrInternal, give an empty description.
std::string StandardErrorDescription(std::int32_t number) {
    switch (number) {
        case kErrInvalidArgument: return "Invalid procedure call or argument";
        case kErrOverflow: return "Overflow";
        case kErrTypeMismatch: return "Type mismatch";
        case kErrFileIo: return "Path/File access error";
        case kErrKeyExists: return "This key is already associated with an element of this collection";
        default: return "";
    }
}

void RaiseError(std::int32_t number, const std::string& source) {
    throw ZamberError(number, source, StandardErrorDescription(number));
}

std::int32_t ServiceErrorNumber(std::int32_t windowsCode) {
    // Adds in unsigned arithmetic so the sum wraps instead of overflowing a signed value. It is
    // then read back as signed.
    const auto sum = static_cast<std::uint32_t>(kErrObjectBase) + static_cast<std::uint32_t>(windowsCode);
    return static_cast<std::int32_t>(sum);
}

}  // namespace zamber

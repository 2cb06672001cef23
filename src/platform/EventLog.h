// Seam: entries of the Windows application event log, each with a kind, a
// message number of the program's message table and one inserted text.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zamber::platform {

// EVENTLOG_*_TYPE values.
enum class EventKind : std::uint16_t {
    Error = 1,
    Warning = 2,
    Information = 4,
};

class EventLog {
public:
    virtual ~EventLog() = default;

    // Writes one entry. False when the entry could not be written.
    virtual bool Write(EventKind kind, std::uint32_t messageNumber, std::string_view text) = 0;
    // Writes one entry with several inserted texts (%1, %2, ... of the message).
    virtual bool WriteStrings(EventKind kind, std::uint32_t messageNumber, std::span<const std::string> texts) = 0;
};

}  // namespace zamber::platform

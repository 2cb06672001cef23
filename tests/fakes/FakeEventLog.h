// An event log that keeps its entries in memory, in the order written.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/EventLog.h"

namespace zamber::fakes {

class FakeEventLog : public platform::EventLog {
public:
    struct Entry {
        platform::EventKind kind;
        std::uint32_t messageNumber;
        std::string text;
        bool operator==(const Entry&) const = default;
        friend std::ostream& operator<<(std::ostream& os, const Entry& e) {
            return os << "{kind " << static_cast<int>(e.kind) << ", " << e.messageNumber << ", \"" << e.text << "\"}";
        }
    };

    bool Write(platform::EventKind kind, std::uint32_t messageNumber, std::string_view text) override;
    // Keeps the texts joined by " | ".
    bool WriteStrings(platform::EventKind kind, std::uint32_t messageNumber,
                      std::span<const std::string> texts) override;

    std::vector<Entry> entries;
    // When set, every write fails and nothing is kept (a full or missing log).
    bool failWrites = false;
};

}  // namespace zamber::fakes

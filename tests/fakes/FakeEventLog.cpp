/*
 * Records each write as an entry unless failWrites is set.
 */
#include "fakes/FakeEventLog.h"

namespace zamber::fakes {

bool FakeEventLog::Write(platform::EventKind kind, std::uint32_t messageNumber, std::string_view text) {
    if (failWrites) return false;
    entries.push_back({kind, messageNumber, std::string(text)});
    return true;
}

bool FakeEventLog::WriteStrings(platform::EventKind kind, std::uint32_t messageNumber,
                                std::span<const std::string> texts) {
    std::string joined;
    // {"a", "b"} gives "a | b", and an empty span gives "". An empty first text adds no separator,
    // so {"", "b"} gives "b".
    for (const std::string& t : texts) joined += (joined.empty() ? "" : " | ") + t;
    // Going through Write means failWrites also applies here.
    return Write(kind, messageNumber, joined);
}

}  // namespace zamber::fakes

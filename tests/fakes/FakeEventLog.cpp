#include "fakes/FakeEventLog.h"

namespace zamber::fakes {

bool FakeEventLog::Write(platform::EventKind kind, std::uint32_t messageNumber, std::string_view text) {
    if (failWrites) return false;
    entries.push_back({kind, messageNumber, std::string(text)});
    return true;
}

}  // namespace zamber::fakes

#include "fakes/FakePower.h"

#include <cstdio>

namespace zamber::fakes {

void FakePower::RequestExitWindows(std::uint32_t flags, std::uint32_t reserved) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "ExitWindows 0x%X 0x%X", static_cast<unsigned>(flags),
                  static_cast<unsigned>(reserved));
    calls.emplace_back(buf);
    exitFlags.push_back(flags);
}

}  // namespace zamber::fakes

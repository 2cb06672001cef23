// Records the shutdown calls in order ("EnableShutdownPrivilege",
// "KillProgramManager", "ExitWindows 0x13 0xFFFFFFFF") and reports a
// system version the test chooses. Nothing is ever ended.
#pragma once

#include <string>
#include <vector>

#include "platform/Power.h"

namespace zamber::fakes {

class FakePower : public platform::Power {
public:
    void EnableShutdownPrivilege() override { calls.emplace_back("EnableShutdownPrivilege"); }
    platform::OsVersion Version() override { return version; }
    void KillProgramManager() override { calls.emplace_back("KillProgramManager"); }
    void RequestExitWindows(std::uint32_t flags, std::uint32_t reserved) override;

    // The flags of every RequestExitWindows call, in order.
    std::vector<std::uint32_t> exitFlags;
    std::vector<std::string> calls;
    platform::OsVersion version{2, 10};
};

}  // namespace zamber::fakes

// Records the shutdown calls in order ("EnableShutdownPrivilege",
// "AnyoneLoggedOn", "RequestShutdown") and every request; answers whether
// anyone is logged on, and with the error, as the test chooses. Nothing is
// ever ended.
#pragma once

#include <string>
#include <vector>

#include "platform/Power.h"

namespace zamber::fakes {

class FakePower : public platform::Power {
public:
    void EnableShutdownPrivilege() override { calls.emplace_back("EnableShutdownPrivilege"); }
    std::uint32_t RequestShutdown(const platform::ShutdownRequest& request) override;
    bool AnyoneLoggedOn() override {
        calls.emplace_back("AnyoneLoggedOn");
        return anyoneLoggedOn;
    }

    std::vector<platform::ShutdownRequest> requests;
    // Every request in short: "restart after 60 s", "power off at once".
    std::vector<std::string> endings;
    std::vector<std::string> calls;
    bool anyoneLoggedOn = true;
    std::uint32_t error = 0;  // what RequestShutdown answers
};

}  // namespace zamber::fakes

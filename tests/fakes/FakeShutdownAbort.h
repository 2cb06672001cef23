// Records each request to cancel a pending ending and answers with the
// error the test chooses (0: cancelled). Nothing is ever cancelled.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/ShutdownAbort.h"

namespace zamber::fakes {

class FakeShutdownAbort : public platform::ShutdownAbort {
public:
    std::uint32_t AbortShutdown() override {
        ++aborts;
        return error;
    }
    std::string ErrorText(std::uint32_t code) override {
        const auto found = errorTexts.find(code);
        return found == errorTexts.end() ? std::string() : found->second;
    }

    int aborts = 0;
    std::uint32_t error = 0;
    std::map<std::uint32_t, std::string> errorTexts;
};

}  // namespace zamber::fakes

// Seam: cancelling a reboot or shutdown that Windows is counting down to,
// as the notice's "Abbrechen" does (what "shutdown /a" does).
#pragma once

#include <cstdint>
#include <string>

namespace zamber::platform {

class ShutdownAbort {
public:
    virtual ~ShutdownAbort() = default;

    // Enables the shutdown privilege in this process's token and asks
    // Windows to cancel the ending it is counting down to on this machine:
    // 0 when it did, Windows' error code otherwise (1116 when none was on
    // its way).
    virtual std::uint32_t AbortShutdown() = 0;
    // The system's text for an error code, one line; "" when it has none.
    virtual std::string ErrorText(std::uint32_t code) = 0;
};

}  // namespace zamber::platform

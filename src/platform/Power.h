// Seam: the Windows calls behind reboot and shutdown.
#pragma once

#include <cstdint>
#include <string>

namespace zamber::platform {

// One request to end Windows, as InitiateShutdownW takes it.
struct ShutdownRequest {
    bool restart = false;             // restart afterwards; otherwise shut down and power off
    std::uint32_t warningSeconds = 0; // how long the logged-on users are warned first; 0: at once
    bool forceAfterWarning = false;   // when the warning ends, programs are ended without asking
    std::string message;              // shown to the logged-on users with the warning (UTF-8)
    std::uint32_t reason = 0;         // the reason code Windows records (SHTDN_REASON_*)
};

class Power {
public:
    virtual ~Power() = default;

    virtual void EnableShutdownPrivilege() = 0;
    // Hands the request to Windows: 0 when Windows took it, its error code
    // otherwise. Windows acts after the warning; the call returns at once.
    virtual std::uint32_t RequestShutdown(const ShutdownRequest& request) = 0;
    // Whether a user is logged on (at the console or in another session)
    // who could lose unsaved work.
    virtual bool AnyoneLoggedOn() = 0;
};

}  // namespace zamber::platform

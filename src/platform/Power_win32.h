// The shutdown privilege, and the shutdown request through InitiateShutdownW
// (InitiateSystemShutdownExW where that is missing).
#pragma once

#include <windows.h>

#include "platform/Power.h"
#include "platform/UserSession_win32.h"

namespace zamber::platform {

// The two Windows calls a request goes to. A test hands in stand-ins, so that
// nothing is ever shut down.
struct ShutdownCalls {
    DWORD(WINAPI* initiateShutdown)(LPWSTR, LPWSTR, DWORD, DWORD, DWORD) = ::InitiateShutdownW;
    BOOL(WINAPI* initiateSystemShutdownEx)(LPWSTR, LPWSTR, DWORD, BOOL, BOOL, DWORD) = ::InitiateSystemShutdownExW;
};

// Enables "SeShutdownPrivilege" in this process's token. Results are not
// examined: whatever fails here, the call that needs the privilege says.
void EnableOwnShutdownPrivilege();

class Win32Power : public Power {
public:
    Win32Power() = default;
    explicit Win32Power(ShutdownCalls calls) : calls_(calls) {}

    void EnableShutdownPrivilege() override;
    std::uint32_t RequestShutdown(const ShutdownRequest& request) override;
    bool AnyoneLoggedOn() override;

private:
    ShutdownCalls calls_;
    Win32UserSession sessions_;
};

}  // namespace zamber::platform

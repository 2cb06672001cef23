// Cancels a pending reboot or shutdown with AbortSystemShutdownW, after
// enabling the shutdown privilege in this process's token.
#pragma once

#include <windows.h>

#include "platform/ShutdownAbort.h"

namespace zamber::platform {

// The Windows call. A test hands in a stand-in, so that no real ending is
// ever cancelled (nor one of the test machine's).
struct AbortCalls {
    BOOL(WINAPI* abortSystemShutdown)(LPWSTR) = ::AbortSystemShutdownW;
};

class Win32ShutdownAbort : public ShutdownAbort {
public:
    Win32ShutdownAbort() = default;
    explicit Win32ShutdownAbort(AbortCalls calls) : calls_(calls) {}

    std::uint32_t AbortShutdown() override;
    std::string ErrorText(std::uint32_t code) override;

private:
    AbortCalls calls_;
};

}  // namespace zamber::platform

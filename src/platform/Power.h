// Seam: the Windows calls behind reboot, shutdown and log off.
#pragma once

#include <cstdint>

namespace zamber::platform {

struct OsVersion {
    std::uint32_t platformId = 2;  // 2: NT family
    std::uint32_t majorVersion = 10;
};

class Power {
public:
    virtual ~Power() = default;

    virtual void EnableShutdownPrivilege() = 0;
    virtual OsVersion Version() = 0;
    virtual void KillProgramManager() = 0;
    // Hands the flags to ExitWindowsEx. (Not named ExitWindows: that is a Win32 macro.)
    virtual void RequestExitWindows(std::uint32_t flags, std::uint32_t reserved) = 0;
};

}  // namespace zamber::platform

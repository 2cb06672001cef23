#include "engine/Shutdown.h"

namespace zamber::Shutdown {

namespace {
constexpr std::uint32_t kPlatformWin32NT = 2;
}

ShutdownRequest ComputeShutdownRequest(int mode, int force, bool isWindowsNT, bool isWindows2000OrLater) {
    ShutdownRequest r;
    switch (mode) {
        case 1: r.flags = kEwxShutdown; break;
        case 2: r.flags = kEwxShutdown | kEwxReboot; break;
        case 8: r.flags = kEwxShutdown | kEwxPowerOff; break;
        default: r.flags = kEwxLogoff; break;  // 4 and anything unknown
    }
    if (!isWindows2000OrLater && force == 2) {
        // "Force if hung" does not exist before Windows 2000: plain force.
        force = 1;
        r.flags |= kEwxForce;
    } else if (force == 1) {
        r.flags |= kEwxForce;
    } else if (force == 2) {
        r.flags |= kEwxForceIfHung;
    }
    r.killProgramManager = !isWindowsNT && mode == 4 && force == 1;
    return r;
}

void ShutDownWindows(platform::Power& power, int mode, int force) {
    const bool nt = IsWindowsNT(power);
    if (nt) EnableShutdownPrivilege(power);
    const ShutdownRequest r = ComputeShutdownRequest(mode, force, nt, IsWindows2000OrLater(power));
    if (r.killProgramManager) KillProgramManager(power);
    power.RequestExitWindows(r.flags, kExitReserved);
}

void EnableShutdownPrivilege(platform::Power& power) { power.EnableShutdownPrivilege(); }

bool IsWindowsNT(platform::Power& power) { return power.Version().platformId == kPlatformWin32NT; }

bool IsWindows2000OrLater(platform::Power& power) {
    const platform::OsVersion v = power.Version();
    return v.platformId == kPlatformWin32NT && v.majorVersion > 4;
}

void KillProgramManager(platform::Power& power) { power.KillProgramManager(); }

}  // namespace zamber::Shutdown

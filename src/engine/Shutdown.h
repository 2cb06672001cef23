// Reboot, shut down, power off or log off Windows for reboot and shutdown
// tasks. Reports nothing: whatever fails, Windows decides at the last call.
#pragma once

#include <cstdint>

#include "platform/Power.h"

namespace zamber::Shutdown {

// ExitWindowsEx flags.
inline constexpr std::uint32_t kEwxLogoff = 0x0;
inline constexpr std::uint32_t kEwxShutdown = 0x1;
inline constexpr std::uint32_t kEwxReboot = 0x2;
inline constexpr std::uint32_t kEwxForce = 0x4;
inline constexpr std::uint32_t kEwxPowerOff = 0x8;
inline constexpr std::uint32_t kEwxForceIfHung = 0x10;
inline constexpr std::uint32_t kExitReserved = 0xFFFFFFFFu;

// Modes: 1 shut down, 2 reboot, 4 log off, 8 power off (anything else logs off).
// Force: 0 none, 1 force, 2 force programs that hang (plain force before
// Windows 2000), anything else none.
void ShutDownWindows(platform::Power& power, int mode, int force);

// The flags ShutDownWindows hands to Windows, and whether it ends the Program
// Manager first (log off with force outside the NT family).
struct ShutdownRequest {
    std::uint32_t flags = 0;
    bool killProgramManager = false;
};
ShutdownRequest ComputeShutdownRequest(int mode, int force, bool isWindowsNT, bool isWindows2000OrLater);

void EnableShutdownPrivilege(platform::Power& power);
bool IsWindowsNT(platform::Power& power);
bool IsWindows2000OrLater(platform::Power& power);
void KillProgramManager(platform::Power& power);

}  // namespace zamber::Shutdown

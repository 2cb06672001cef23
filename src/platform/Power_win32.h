// Privilege, system version, Program Manager and ExitWindowsEx.
#pragma once

#include "platform/Power.h"

namespace zamber::platform {

class Win32Power : public Power {
public:
    void EnableShutdownPrivilege() override;
    OsVersion Version() override;
    void KillProgramManager() override;
    void RequestExitWindows(std::uint32_t flags, std::uint32_t reserved) override;
};

}  // namespace zamber::platform

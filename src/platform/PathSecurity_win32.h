// Access control lists of files and folders through the Win32 security
// functions (GetNamedSecurityInfoW, TreeResetNamedSecurityInfoW).
#pragma once

#include "platform/PathSecurity.h"

namespace zamber::platform {

class Win32PathSecurity : public PathSecurity {
public:
    std::optional<SecurityView> Read(std::string_view path) override;
    std::uint32_t Protect(std::string_view path) override;
    std::vector<std::string> Contents(std::string_view folder) override;
};

}  // namespace zamber::platform

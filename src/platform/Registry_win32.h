// The registry through the Reg*W functions.
#pragma once

#include "platform/Registry.h"

namespace zamber::platform {

class Win32Registry : public Registry {
public:
    std::optional<std::string> QueryString(RootKey root, std::string_view subKey, std::string_view valueName) override;
    bool SetString(RootKey root, std::string_view subKey, std::string_view valueName, std::string_view value) override;
    bool DeleteKey(RootKey root, std::string_view subKey) override;
    bool KeyExists(RootKey root, std::string_view subKey) override;
};

}  // namespace zamber::platform

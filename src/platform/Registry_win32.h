// The registry through the Reg*W functions.
#pragma once

#include <memory>

#include "platform/Registry.h"

namespace zamber::platform {

class Win32Registry : public Registry {
public:
    Win32Registry();
    ~Win32Registry() override;
    Win32Registry(const Win32Registry&) = delete;
    Win32Registry& operator=(const Win32Registry&) = delete;

    std::optional<std::string> QueryString(RootKey root, std::string_view subKey, std::string_view valueName) override;
    bool SetString(RootKey root, std::string_view subKey, std::string_view valueName, std::string_view value) override;
    bool DeleteKey(RootKey root, std::string_view subKey) override;
    bool KeyExists(RootKey root, std::string_view subKey) override;
    bool CreateVolatileKey(RootKey root, std::string_view subKey) override;

private:
    // Keys opened for reading stay open between reads (the scheduling pass
    // reads the same task keys every second).
    struct ReadHandles;
    std::unique_ptr<ReadHandles> readHandles_;
};

}  // namespace zamber::platform

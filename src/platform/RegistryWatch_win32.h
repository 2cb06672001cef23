// The registry's change notification (RegNotifyChangeKeyValue) on one key
// with its subtree, polled without waiting.
#pragma once

#include <string>

#include "platform/RegistryWatch.h"
#include "platform/Win32Util.h"

namespace zamber::platform {

class Win32RegistryWatch : public RegistryWatch {
public:
    Win32RegistryWatch();
    KeyChange Poll(RootKey root, std::string_view subKey) override;

private:
    // Opens the key and asks for the next change; false when either fails.
    bool Start();
    bool Arm();
    bool Deleted() const;

    HKEY root_ = nullptr;
    std::wstring subKey_;
    win32::UniqueHKey key_;
    win32::UniqueHandle changed_;  // manual reset; set by the registry on a change
};

}  // namespace zamber::platform

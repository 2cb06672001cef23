// The registry through the Reg*W functions. Every call opens the key it
// needs and closes it again: what is read often is held by its reader, which
// a RegistryWatch tells when to read again.
#pragma once

#include <windows.h>

#include "platform/Registry.h"
#include "platform/Win32Util.h"

namespace zamber::platform {

// The predefined key of a root; nullptr for RootKey::None.
HKEY RootKeyHandle(RootKey root);

class Win32Registry : public Registry {
public:
    std::optional<std::string> QueryString(RootKey root, std::string_view subKey, std::string_view valueName) override;
    std::vector<std::optional<std::string>> QueryStrings(RootKey root, std::string_view subKey,
                                                         std::span<const std::string_view> valueNames) override;
    bool SetString(RootKey root, std::string_view subKey, std::string_view valueName, std::string_view value) override;
    std::vector<bool> SetStrings(RootKey root, std::string_view subKey, std::span<const NamedText> values) override;
    bool DeleteKey(RootKey root, std::string_view subKey) override;
    bool KeyExists(RootKey root, std::string_view subKey) override;
    std::optional<std::vector<SubKeyStamp>> SubKeyStamps(RootKey root, std::string_view subKey) override;
    std::uint64_t StampTime() override;
    bool CreateVolatileKey(RootKey root, std::string_view subKey) override;
    std::uint32_t LastWriteError() const override { return lastWriteError_; }

private:
    // Notes the code of a failed write; true when the call succeeded.
    bool Noted(LONG rc);
    // Opens the key for writing, creating it and the missing keys above it.
    static LONG CreateForWriting(RootKey root, std::string_view subKey, win32::UniqueHKey& key);
    std::uint32_t lastWriteError_ = 0;
};

}  // namespace zamber::platform

// Seam: string values of registry keys. Key and value names compare without
// letter case. Failures are reported by the result, never by an exception.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zamber::platform {

enum class RootKey { None, CurrentUser, LocalMachine, Users, CurrentConfig, DynData };

class Registry {
public:
    virtual ~Registry() = default;

    // The text of a value; nothing when the key or value is missing or the
    // read fails. The stored type is not examined.
    virtual std::optional<std::string> QueryString(RootKey root, std::string_view subKey,
                                                   std::string_view valueName) = 0;
    // Creates the key and any missing keys above it, then writes a string
    // value. False when the key cannot be created or the value not written.
    virtual bool SetString(RootKey root, std::string_view subKey, std::string_view valueName,
                           std::string_view value) = 0;
    // Deletes a key with its values. Fails for a key with subkeys, a missing
    // key and the root itself.
    virtual bool DeleteKey(RootKey root, std::string_view subKey) = 0;
    virtual bool KeyExists(RootKey root, std::string_view subKey) = 0;
    // Creates a volatile key below an existing one: it and its values are
    // kept in memory only and are gone after the next start of Windows
    // (state that other programs may read, never settings). True when the
    // key is there afterwards; a key that exists already stays as it is. A
    // registry that cannot keep such keys says false.
    virtual bool CreateVolatileKey(RootKey /*root*/, std::string_view /*subKey*/) { return false; }
};

}  // namespace zamber::platform

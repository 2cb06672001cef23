// Seam: string values of registry keys. Key and value names compare without
// letter case. Failures are reported by the result, never by an exception.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zamber::platform {

enum class RootKey { None, CurrentUser, LocalMachine, Users, CurrentConfig, DynData };

class Registry {
public:
    virtual ~Registry() = default;

    // The text of a value; nothing when the key or value is missing or the
    // read fails. The stored type is not examined.
    virtual std::optional<std::string> QueryString(RootKey root, std::string_view subKey,
                                                   std::string_view valueName) = 0;
    // Several values of one key, each as QueryString gives it, in the order
    // of the names. The key is opened once for all of them.
    virtual std::vector<std::optional<std::string>> QueryStrings(RootKey root, std::string_view subKey,
                                                                 std::span<const std::string_view> valueNames) {
        std::vector<std::optional<std::string>> values;
        values.reserve(valueNames.size());
        for (const std::string_view name : valueNames) values.push_back(QueryString(root, subKey, name));
        return values;
    }
    // Creates the key and any missing keys above it, then writes a string
    // value. False when the key cannot be created or the value not written.
    virtual bool SetString(RootKey root, std::string_view subKey, std::string_view valueName,
                           std::string_view value) = 0;
    // Deletes a key with its values. Fails for a key with subkeys, a missing
    // key and the root itself.
    virtual bool DeleteKey(RootKey root, std::string_view subKey) = 0;
    virtual bool KeyExists(RootKey root, std::string_view subKey) = 0;
};

}  // namespace zamber::platform

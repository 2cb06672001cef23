/*
 * Turns a full key path such as "HKEY_LOCAL_MACHINE\Software\App" into a root key and a subkey,
 * then reads, writes or deletes through platform::Registry. Each public call resolves the path
 * with SplitPath and RootKeyOf first. An unknown hive makes the call return its defaults or do
 * nothing.
 */
#include "store/RegistryPath.h"

#include <algorithm>

namespace zamber::RegistryPath {

using platform::RootKey;

RootKey RootKeyOf(std::string_view hiveName) {
    // Whole names match exactly and case-sensitively; any other text, "HKLM" or an empty hive
    // among them, gives None.
    if (hiveName == "HKEY_CURRENT_USER") return RootKey::CurrentUser;
    if (hiveName == "HKEY_LOCAL_MACHINE") return RootKey::LocalMachine;
    if (hiveName == "HKEY_USERS") return RootKey::Users;
    if (hiveName == "HKEY_CURRENT_CONFIG") return RootKey::CurrentConfig;
    if (hiveName == "HKEY_DYN_DATA") return RootKey::DynData;
    return RootKey::None;
}

void SplitPath(std::string& fullKeyPath, std::string& hiveName, std::string& subKeyPath) {
    // Line breaks are removed anywhere in the path, not only at its ends.
    std::erase(fullKeyPath, '\r');
    std::erase(fullKeyPath, '\n');
    // Splits at the first backslash only: "HKEY_USERS\A\B" gives hive "HKEY_USERS" and subkey
    // "A\B". With no backslash the subkey is empty.
    const auto pos = fullKeyPath.find('\\');
    if (pos == std::string::npos) {
        hiveName = fullKeyPath;
        subKeyPath.clear();
    } else {
        hiveName = fullKeyPath.substr(0, pos);
        subKeyPath = fullKeyPath.substr(pos + 1);
    }
}

namespace {

struct Target {
    RootKey root;
    std::string subKey;
};

Target Resolve(std::string& fullKeyPath) {
    std::string hive;
    std::string subKey;
    SplitPath(fullKeyPath, hive, subKey);
    return {RootKeyOf(hive), std::move(subKey)};
}

}  // namespace

std::string ReadValue(platform::Registry& reg, std::string fullKeyPath, std::string_view valueName,
                        std::string_view defaultValue) {
    const Target t = Resolve(fullKeyPath);
    if (t.root == RootKey::None) return std::string(defaultValue);
    // Values of any length are read whole.
    auto value = reg.QueryString(t.root, t.subKey, valueName);
    return value ? std::move(*value) : std::string(defaultValue);
}

std::vector<std::optional<std::string>> ReadValues(platform::Registry& reg, std::string fullKeyPath,
                                                     std::span<const std::string_view> valueNames) {
    const Target t = Resolve(fullKeyPath);
    if (t.root == RootKey::None) return std::vector<std::optional<std::string>>(valueNames.size());
    auto values = reg.QueryStrings(t.root, t.subKey, valueNames);
    // Pads with empty entries, or cuts, so the result has exactly one entry per requested name.
    values.resize(valueNames.size());
    return values;
}

void WriteValue(platform::Registry& reg, std::string fullKeyPath, std::string_view valueName,
                 std::string_view value) {
    const Target t = Resolve(fullKeyPath);
    if (t.root == RootKey::None) return;
    reg.SetString(t.root, t.subKey, valueName, value);
}

void DeleteKey(platform::Registry& reg, std::string fullKeyPath, std::string_view name) {
    if (name.empty()) return;
    const Target t = Resolve(fullKeyPath);
    if (t.root == RootKey::None) return;
    // The key deleted is the path's own subkey; name is not appended and only guards against an
    // empty call.
    reg.DeleteKey(t.root, t.subKey);
}

}  // namespace zamber::RegistryPath

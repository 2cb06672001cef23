// Registry access by full key path ("HKEY_LOCAL_MACHINE\Software\..."); every
// value is text. Never raises and never reports: a failed read gives the
// caller's default, a failed write or delete is dropped.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Registry.h"

namespace zamber::RegistryPath {

std::string ReadValue(platform::Registry& reg, std::string fullKeyPath, std::string_view valueName,
                        std::string_view defaultValue);
// Several values of one key at once (the key opened once): each value's
// text, or nothing when it is missing or cannot be read.
std::vector<std::optional<std::string>> ReadValues(platform::Registry& reg, std::string fullKeyPath,
                                                     std::span<const std::string_view> valueNames);
void WriteValue(platform::Registry& reg, std::string fullKeyPath, std::string_view valueName,
                 std::string_view value);
// Deletes the key the path names, with its values; nothing when name is empty.
void DeleteKey(platform::Registry& reg, std::string fullKeyPath, std::string_view name);

// Exact, case-sensitive lookup of the five hive names.
platform::RootKey RootKeyOf(std::string_view hiveName);
// Removes CR and LF from the path (in place), then splits at the first backslash.
void SplitPath(std::string& fullKeyPath, std::string& hiveName, std::string& subKeyPath);

}  // namespace zamber::RegistryPath

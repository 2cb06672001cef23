// Full key paths ("HKEY_LOCAL_MACHINE\Software\...") as RegistryPath splits
// them (SplitPath, RootKeyOf), and a value written, read and its key
// deleted through them on the fake registry.
//
// Input: the path, a NUL byte, the value name, a NUL byte, the value (line
// breaks belong to the path: they are dropped from it).
#include <algorithm>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "fakes/FakeRegistry.h"
#include "store/RegistryPath.h"

using zamber::fuzz::Show;
using zamber::platform::RootKey;
namespace RegistryPath = zamber::RegistryPath;

namespace {

std::string Field(std::string_view& rest) {
    const auto end = rest.find('\0');
    const std::string field(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return field;
}

bool IsHiveName(const std::string& h) {
    return h == "HKEY_CURRENT_USER" || h == "HKEY_LOCAL_MACHINE" || h == "HKEY_USERS" || h == "HKEY_CURRENT_CONFIG" ||
           h == "HKEY_DYN_DATA";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view rest = zamber::fuzz::AsText(data, size);
    const std::string path = Field(rest);
    const std::string valueName = Field(rest);
    const std::string value(rest);

    std::string split = path;
    std::string hive = "left over";
    std::string subKey = "left over";
    RegistryPath::SplitPath(split, hive, subKey);

    std::string withoutBreaks = path;
    std::erase(withoutBreaks, '\r');
    std::erase(withoutBreaks, '\n');
    FUZZ_CHECK(split == withoutBreaks, Show(path) + " became " + Show(split));
    FUZZ_CHECK(hive.find('\\') == std::string::npos, Show(path) + " hive " + Show(hive));
    if (split.find('\\') == std::string::npos) {
        FUZZ_CHECK(hive == split && subKey.empty(), Show(path) + ": " + Show(hive) + " | " + Show(subKey));
    } else {
        FUZZ_CHECK(hive + "\\" + subKey == split, Show(path) + ": " + Show(hive) + " | " + Show(subKey));
    }
    const RootKey root = RegistryPath::RootKeyOf(hive);
    FUZZ_CHECK((root != RootKey::None) == IsHiveName(hive), Show(hive));

    // What is written through a path reads back through it; a path without a
    // known hive stores nothing and reads the default.
    zamber::fakes::FakeRegistry registry;
    const std::string kDefault = "<default>";
    RegistryPath::WriteValue(registry, path, valueName, value);
    const std::string back = RegistryPath::ReadValue(registry, path, valueName, kDefault);
    FUZZ_CHECK(back == (root == RootKey::None ? kDefault : value),
               Show(path) + " " + Show(valueName) + " wrote " + Show(value) + ", read " + Show(back));
    // The path without its line breaks names the same key.
    if (root != RootKey::None) {
        FUZZ_CHECK(RegistryPath::ReadValue(registry, withoutBreaks, valueName, kDefault) == value, Show(path));
    }

    // Deleting needs a name; with one, the key is gone (it has no subkeys),
    // unless it is the hive itself.
    RegistryPath::DeleteKey(registry, path, "");
    FUZZ_CHECK(RegistryPath::ReadValue(registry, path, valueName, kDefault) == back, Show(path) + " deleted without a name");
    RegistryPath::DeleteKey(registry, path, "task");
    const bool hiveItself = subKey.find_first_not_of('\\') == std::string::npos;
    if (root != RootKey::None && !hiveItself) {
        FUZZ_CHECK(!registry.KeyExists(root, subKey), Show(path) + " still there after delete");
        FUZZ_CHECK(RegistryPath::ReadValue(registry, path, valueName, kDefault) == kDefault, Show(path));
    }
    return 0;
}

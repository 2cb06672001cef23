// In-memory registry that behaves like Windows where the programs can tell:
// key and value names compare without letter case, missing keys and values
// read as nothing, writes create intermediate keys, a key with subkeys cannot
// be deleted. Counts reads and writes for benchmarks.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/Registry.h"

namespace zamber::fakes {

class FakeRegistry : public platform::Registry {
public:
    std::optional<std::string> QueryString(platform::RootKey root, std::string_view subKey,
                                           std::string_view valueName) override;
    bool SetString(platform::RootKey root, std::string_view subKey, std::string_view valueName,
                   std::string_view value) override;
    bool DeleteKey(platform::RootKey root, std::string_view subKey) override;
    bool KeyExists(platform::RootKey root, std::string_view subKey) override;
    // Needs the key above; remembers that the key is volatile (Volatile).
    bool CreateVolatileKey(platform::RootKey root, std::string_view subKey) override;
    bool Volatile(platform::RootKey root, std::string_view subKey) const;

    // The value names of a key in the case they were first written, in order of creation.
    std::vector<std::string> ValueNames(platform::RootKey root, std::string_view subKey) const;
    // Subkey names directly below a key.
    std::vector<std::string> SubKeyNames(platform::RootKey root, std::string_view subKey) const;

    // When set, every write and delete fails.
    bool readOnly = false;
    long reads = 0;
    long writes = 0;

private:
    struct Value {
        std::string name;
        std::string data;
    };
    struct Key {
        std::string name;  // last component as first created
        std::map<std::string, Value> values;  // by folded name
        std::vector<std::string> order;       // folded names in creation order
        bool isVolatile = false;
    };
    static std::string Fold(platform::RootKey root, std::string_view subKey);
    std::map<std::string, Key> keys_;  // by folded "root|path"
};

}  // namespace zamber::fakes

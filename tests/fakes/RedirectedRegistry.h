// A registry seam that moves the task store (the Orvik key of the local
// machine and everything below it) to a scratch key, so that tests and
// benchmarks can use the real registry without touching the real tasks.
// Counts the calls.
#pragma once

#include <string>

#include "common/Text.h"
#include "platform/Registry.h"
#include "platform/RegistryWatch.h"

namespace zamber::fakes {

// Every call except StampTime passes its key through Map before reaching inner_, which must
// outlive this object. Reads, writes and enumerations are counted, and KeyExists is not counted at
// all.
class RedirectedRegistry : public platform::Registry {
public:
    // scratchKey: e.g. "Software\ZamberTest-123"; the store becomes scratchKey\Orvik.
    RedirectedRegistry(platform::Registry& inner, platform::RootKey scratchRoot, std::string scratchKey)
        : inner_(inner), scratchRoot_(scratchRoot), scratchKey_(std::move(scratchKey)) {}

    std::optional<std::string> QueryString(platform::RootKey root, std::string_view subKey,
                                           std::string_view valueName) override {
        ++reads;
        const auto [r, k] = Map(root, subKey);
        return inner_.QueryString(r, k, valueName);
    }
    std::vector<std::optional<std::string>> QueryStrings(platform::RootKey root, std::string_view subKey,
                                                         std::span<const std::string_view> valueNames) override {
        // Reads are counted per value name, so one batch read of three values adds three, the same
        // as three QueryString calls.
        reads += static_cast<long>(valueNames.size());
        const auto [r, k] = Map(root, subKey);
        return inner_.QueryStrings(r, k, valueNames);
    }
    bool SetString(platform::RootKey root, std::string_view subKey, std::string_view valueName,
                   std::string_view value) override {
        ++writes;
        const auto [r, k] = Map(root, subKey);
        return inner_.SetString(r, k, valueName, value);
    }
    std::vector<bool> SetStrings(platform::RootKey root, std::string_view subKey,
                                 std::span<const NamedText> values) override {
        // Writes are counted per value in the batch, not once per call.
        writes += static_cast<long>(values.size());
        const auto [r, k] = Map(root, subKey);
        return inner_.SetStrings(r, k, values);
    }
    bool DeleteKey(platform::RootKey root, std::string_view subKey) override {
        // Deleting a key and creating a volatile key each count as one write.
        ++writes;
        const auto [r, k] = Map(root, subKey);
        return inner_.DeleteKey(r, k);
    }
    bool KeyExists(platform::RootKey root, std::string_view subKey) override {
        const auto [r, k] = Map(root, subKey);
        return inner_.KeyExists(r, k);
    }
    std::optional<std::vector<platform::SubKeyStamp>> SubKeyStamps(platform::RootKey root,
                                                                   std::string_view subKey) override {
        ++enumerations;
        const auto [r, k] = Map(root, subKey);
        return inner_.SubKeyStamps(r, k);
    }
    std::uint64_t StampTime() override { return inner_.StampTime(); }
    bool CreateVolatileKey(platform::RootKey root, std::string_view subKey) override {
        ++writes;
        const auto [r, k] = Map(root, subKey);
        return inner_.CreateVolatileKey(r, k);
    }

    long reads = 0;  // values read
    long writes = 0;
    long enumerations = 0;

    // Map is public so that RedirectedRegistryWatch can move its keys in exactly the same way.
    std::pair<platform::RootKey, std::string> Map(platform::RootKey root, std::string_view subKey) const {
        static constexpr std::string_view kStore = "Software\\Tavrel\\Orvik";
        // A key is moved only under LocalMachine, and only when kStore matches without letter case
        // and is followed by the end of subKey or a backslash. A sibling key whose name merely
        // starts with kStore's last part therefore stays where it is.
        if (root == platform::RootKey::LocalMachine && subKey.size() >= kStore.size() &&
            text::EqualsNoCase(subKey.substr(0, kStore.size()), kStore) &&
            (subKey.size() == kStore.size() || subKey[kStore.size()] == '\\')) {
            // The remainder after kStore is kept as written. With scratchKey
            // "Software\ZamberTest-123", kStore followed by \A\B becomes
            // "Software\ZamberTest-123\Orvik\A\B" under scratchRoot_.
            return {scratchRoot_, scratchKey_ + "\\Orvik" + std::string(subKey.substr(kStore.size()))};
        }
        // Every other key, including those under other roots, reaches the inner registry
        // unchanged.
        return {root, std::string(subKey)};
    }

private:
    platform::Registry& inner_;
    platform::RootKey scratchRoot_;
    std::string scratchKey_;
};

// A watch on the keys as a RedirectedRegistry moves them.
class RedirectedRegistryWatch : public platform::RegistryWatch {
public:
    // Both references are kept, so the inner watch and the registry must outlive this watch.
    RedirectedRegistryWatch(platform::RegistryWatch& inner, const RedirectedRegistry& registry)
        : inner_(inner), registry_(registry) {}
    platform::KeyChange Poll(platform::RootKey root, std::string_view subKey) override {
        ++polls;
        // The watch uses the registry's own Map, so it polls exactly the key that the registry
        // reads and writes.
        const auto [r, k] = registry_.Map(root, subKey);
        return inner_.Poll(r, k);
    }
    long polls = 0;

private:
    platform::RegistryWatch& inner_;
    const RedirectedRegistry& registry_;
};

}  // namespace zamber::fakes

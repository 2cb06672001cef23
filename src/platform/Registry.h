// Seam: string values of registry keys. Key and value names compare without
// letter case. Failures are reported by the result, never by an exception.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zamber::platform {

enum class RootKey { None, CurrentUser, LocalMachine, Users, CurrentConfig, DynData };

// A key's name and when it was last written to (a value set or deleted in
// it), in 100-ns units of the registry's clock (StampTime).
struct SubKeyStamp {
    std::string name;
    std::uint64_t lastWrite = 0;
    bool operator==(const SubKeyStamp&) const = default;
};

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
    // Several string values of one key, as SetString writes each, in order;
    // the key is opened once for all of them. One success flag per value.
    struct NamedText {
        std::string_view name;
        std::string_view value;
    };
    virtual std::vector<bool> SetStrings(RootKey root, std::string_view subKey, std::span<const NamedText> values) {
        std::vector<bool> written;
        written.reserve(values.size());
        for (const NamedText& v : values) written.push_back(SetString(root, subKey, v.name, v.value));
        return written;
    }
    // Deletes a key with its values. Fails for a key with subkeys, a missing
    // key and the root itself.
    virtual bool DeleteKey(RootKey root, std::string_view subKey) = 0;
    virtual bool KeyExists(RootKey root, std::string_view subKey) = 0;

    // The keys directly below a key, each with its last-write time, read in
    // one sweep; nothing when the key cannot be opened.
    virtual std::optional<std::vector<SubKeyStamp>> SubKeyStamps(RootKey root, std::string_view subKey) = 0;
    // Now, on the clock the registry stamps writes with. A write within the
    // clock's resolution of an earlier one may get the same stamp.
    virtual std::uint64_t StampTime() = 0;
    // Creates a volatile key below an existing one: it and its values are
    // kept in memory only and are gone after the next start of Windows
    // (state that other programs may read, never settings). True when the
    // key is there afterwards; a key that exists already stays as it is. A
    // registry that cannot keep such keys says false.
    virtual bool CreateVolatileKey(RootKey /*root*/, std::string_view /*subKey*/) { return false; }
    // The Windows error code of the last SetString or DeleteKey of this
    // object that failed (5 access denied, ...); 0 when none failed or the
    // registry cannot tell. A writer names it when it reports the failure.
    virtual std::uint32_t LastWriteError() const { return 0; }
};

}  // namespace zamber::platform

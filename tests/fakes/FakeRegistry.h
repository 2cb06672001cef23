// In-memory registry that behaves like Windows where the programs can tell:
// key and value names compare without letter case, missing keys and values
// read as nothing, writes create intermediate keys, a key with subkeys cannot
// be deleted. Counts reads and writes for benchmarks.
#pragma once

#include <functional>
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
    std::optional<std::vector<platform::SubKeyStamp>> SubKeyStamps(platform::RootKey root,
                                                                   std::string_view subKey) override;
    std::uint64_t StampTime() override { return stampClock; }
    // Needs the key above; remembers that the key is volatile (Volatile).
    bool CreateVolatileKey(platform::RootKey root, std::string_view subKey) override;
    bool Volatile(platform::RootKey root, std::string_view subKey) const;

    // The value names of a key in the case they were first written, in order of creation.
    std::vector<std::string> ValueNames(platform::RootKey root, std::string_view subKey) const;
    // Subkey names directly below a key.
    std::vector<std::string> SubKeyNames(platform::RootKey root, std::string_view subKey) const;

    // The registry's clock: every write stamps its key with it and moves it a
    // second on, unless held (then writes share one stamp, as writes within
    // the resolution of the real clock may).
    static constexpr std::uint64_t kSecond = 10'000'000;
    std::uint64_t stampClock = 134'000'000'000'000'000;
    bool holdStampClock = false;

    // When set, every write and delete fails.
    bool readOnly = false;
    // The error a refused write reports (readOnly, writesLeft): access
    // denied unless a test sets another.
    std::uint32_t refusalError = 5;
    std::uint32_t LastWriteError() const override { return lastWriteError_; }
    // When not negative: that many more writes and deletes go through, the
    // next one fails, and those after it go through again (a write that
    // Windows refuses half-way through a command).
    long writesLeft = -1;
    long reads = 0;
    long writes = 0;
    long enumerations = 0;

    // Told of every change: the key that was created, written or deleted.
    using Listener = std::function<void(platform::RootKey root, std::string_view subKey)>;
    int Listen(Listener listener);
    void StopListening(int id);
    // The key's text as compared: without letter case and surrounding backslashes.
    static std::string Folded(std::string_view subKey);

private:
    void Changed(platform::RootKey root, std::string_view subKey);
    bool Refused();
    // Notes the error of a failed write; false.
    bool Fail(std::uint32_t error) {
        lastWriteError_ = error;
        return false;
    }
    std::uint32_t lastWriteError_ = 0;
    std::uint64_t NextStamp();
    std::map<int, Listener> listeners_;
    int nextListener_ = 0;

    struct Value {
        std::string name;
        std::string data;
    };
    struct Key {
        std::string name;  // last component as first created
        std::uint64_t lastWrite = 0;
        std::map<std::string, Value> values;  // by folded name
        std::vector<std::string> order;       // folded names in creation order
        bool isVolatile = false;
    };
    static std::string Fold(platform::RootKey root, std::string_view subKey);
    std::map<std::string, Key> keys_;  // by folded "root|path"
};

}  // namespace zamber::fakes

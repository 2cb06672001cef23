// The registry's change notification over a FakeRegistry: a write, a new key
// or a deleted key at or below the watched key is reported by the next Poll,
// whoever made it (a test that writes to the registry plays another program).
#pragma once

#include <string>

#include "fakes/FakeRegistry.h"
#include "platform/RegistryWatch.h"

namespace zamber::fakes {

class FakeRegistryWatch : public platform::RegistryWatch {
public:
    explicit FakeRegistryWatch(FakeRegistry& registry);
    ~FakeRegistryWatch() override;
    FakeRegistryWatch(const FakeRegistryWatch&) = delete;
    FakeRegistryWatch& operator=(const FakeRegistryWatch&) = delete;

    platform::KeyChange Poll(platform::RootKey root, std::string_view subKey) override;

    // When set, no key can be watched (as when the notification cannot be set up).
    bool broken = false;
    long polls = 0;

private:
    FakeRegistry& registry_;
    int listener_ = 0;
    bool watching_ = false;
    platform::RootKey root_ = platform::RootKey::None;
    std::string key_;  // folded
    bool signalled_ = false;
};

}  // namespace zamber::fakes

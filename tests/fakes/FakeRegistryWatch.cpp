/*
 * Subscribes to its FakeRegistry for its whole life and sets a flag when a change falls at or
 * below the watched key. Poll reports that flag and clears it, arming the watch again each time it
 * answers Changed.
 */
#include "fakes/FakeRegistryWatch.h"

namespace zamber::fakes {

using platform::KeyChange;

FakeRegistryWatch::FakeRegistryWatch(FakeRegistry& registry) : registry_(registry) {
    listener_ = registry_.Listen([this](platform::RootKey root, std::string_view subKey) {
        // Changes on another root, or while nothing is watched, are dropped.
        if (!watching_ || root != root_) return;
        const std::string changed = FakeRegistry::Folded(subKey);
        // An empty key is the root, so every change on it counts.
        if (key_.empty() || changed == key_ || changed.starts_with(key_ + "\\")) signalled_ = true;
    });
}

FakeRegistryWatch::~FakeRegistryWatch() { registry_.StopListening(listener_); }

KeyChange FakeRegistryWatch::Poll(platform::RootKey root, std::string_view subKey) {
    ++polls;
    const std::string wanted = FakeRegistry::Folded(subKey);
    // A new root or key starts a fresh watch and answers Changed, not Unchanged.
    if (!watching_ || root != root_ || wanted != key_) {
        watching_ = false;
        root_ = root;
        key_ = wanted;
    } else if (!signalled_) {
        return KeyChange::Unchanged;
    }
    // Starting or arming again: only a key that is there can be watched.
    signalled_ = false;
    // Each arming checks that the key exists; a deleted key or broken gives Unwatched, and the
    // next Poll tries again.
    watching_ = !broken && registry_.KeyExists(root, subKey);
    return watching_ ? KeyChange::Changed : KeyChange::Unwatched;
}

}  // namespace zamber::fakes

// Seam: whether anything at or below a registry key changed, told by the
// registry itself (on Windows its change notification), so that a reader can
// keep what it read in memory and read again only after a change.
#pragma once

#include <string_view>

#include "platform/Registry.h"

namespace zamber::platform {

enum class KeyChange {
    Unchanged,  // nothing was written, created or deleted at or below the key since the last Poll
    Changed,    // something may have changed: read again
    Unwatched,  // the key cannot be watched (missing, no access, no notification): read at every use
};

class RegistryWatch {
public:
    virtual ~RegistryWatch() = default;

    // Watches one key with its whole subtree. The first call for a key (and
    // the first after Unwatched) starts the watch and answers Changed, since
    // what happened before cannot be known. A change by any program counts,
    // this one's included. The watch is armed again before Poll returns, so
    // a change made while the caller reads is reported by the next Poll.
    // Unwatched is answered again until the key can be watched; a watched key
    // that is deleted answers Unwatched (Changed when it was created anew).
    // Call it always from the same thread, one that lives as long as the watch.
    virtual KeyChange Poll(RootKey root, std::string_view subKey) = 0;
};

}  // namespace zamber::platform

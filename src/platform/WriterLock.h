// Seam: the one lock that every writer of the task store takes around each
// read-modify-write of "Programs" and of a task's values (the management
// program, zamberctl), so that no writer drops a name another added or
// writes back values another changed in between. On Windows a named mutex in
// the global namespace that only administrators and SYSTEM may open. The
// thread that holds it may take it again; each take needs its release.
#pragma once

#include <cstdint>

namespace zamber::platform {

enum class LockResult {
    Taken,   // held now (also when its last holder ended without releasing it)
    Busy,    // another program held it for the whole wait
    Denied,  // this user may not open it: only administrators and SYSTEM may
    Failed,  // it could not be made or waited for (error tells why)
};

struct LockOutcome {
    LockResult result = LockResult::Taken;
    std::uint32_t error = 0;  // the Windows error code of Failed and Denied
    bool abandoned = false;   // Taken from a holder that ended without releasing it
};

class WriterLock {
public:
    virtual ~WriterLock() = default;
    // Waits at most timeoutMs for the lock (0: only looks).
    virtual LockOutcome Take(std::uint32_t timeoutMs) = 0;
    // Gives back one take of this thread.
    virtual void Release() = 0;
};

}  // namespace zamber::platform

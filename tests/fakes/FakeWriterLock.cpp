/*
 * Take and Release act on the Mutex shared by every lock made from it. A lock destroyed while
 * holding the mutex abandons it.
 */
#include "fakes/FakeWriterLock.h"

namespace zamber::fakes {

FakeWriterLock::~FakeWriterLock() {
    if (mutex_->holder != this) return;
    mutex_->holder = nullptr;
    mutex_->depth = 0;
    mutex_->abandoned = true;
}

platform::LockOutcome FakeWriterLock::Take(std::uint32_t timeoutMs) {
    waits.push_back(timeoutMs);
    if (refusal) return *refusal;
    Mutex& m = *mutex_;
    if (m.holder != nullptr && m.holder != this) return {platform::LockResult::Busy};
    m.holder = this;
    ++m.depth;
    platform::LockOutcome taken{platform::LockResult::Taken};
    // Only the next successful taker learns of the abandonment, because the flag is cleared at
    // once.
    taken.abandoned = m.abandoned;
    m.abandoned = false;
    return taken;
}

void FakeWriterLock::Release() {
    Mutex& m = *mutex_;
    if (m.holder != this) return;  // Windows refuses a release by a thread that does not hold it
    if (--m.depth == 0) m.holder = nullptr;
}

}  // namespace zamber::fakes

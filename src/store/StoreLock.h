// The writers' lock of the task store (platform/WriterLock.h): its name, how
// long a writer waits for it, a hold around one read-modify-write, and what a
// writer says when it did not get it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/WriterLock.h"

namespace zamber {

// The named mutex, one for every session of the machine.
inline constexpr const char* kStoreLockName = "Global\\ZamberTaskStoreWriters";
// How long a writer waits for another one to finish its write.
inline constexpr std::uint32_t kStoreLockWaitMs = 5000;

// Takes the lock for its lifetime. Without a lock (a store on a registry of
// its own) there is nothing to take, and it counts as held.
class StoreLock {
public:
    explicit StoreLock(platform::WriterLock* lock, std::uint32_t waitMs = kStoreLockWaitMs);
    ~StoreLock();
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

    bool Held() const { return outcome_.result == platform::LockResult::Taken; }
    const platform::LockOutcome& Outcome() const { return outcome_; }

private:
    platform::WriterLock* lock_;
    platform::LockOutcome outcome_;
};

// The message for a lock not got (lines broken by CR); systemText is the
// system's text for the outcome's error, when known.
std::string StoreLockRefusal(const platform::LockOutcome& outcome, const std::optional<std::string>& systemText = {});

}  // namespace zamber

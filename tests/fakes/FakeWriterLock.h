// The writers' lock as one named mutex that several programs' locks share:
// each FakeWriterLock is one program (its holder), and those made on the
// same Mutex exclude each other. A holder may take it again. Waiting is not
// imitated: a lock another holds is Busy at once, whatever the timeout.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/WriterLock.h"

namespace zamber::fakes {

class FakeWriterLock : public platform::WriterLock {
public:
    struct Mutex {
        const FakeWriterLock* holder = nullptr;
        int depth = 0;
        bool abandoned = false;  // its holder went without giving it back
    };

    explicit FakeWriterLock(std::shared_ptr<Mutex> mutex = std::make_shared<Mutex>()) : mutex_(std::move(mutex)) {}
    // A holder that goes while it holds the lock abandons it, as a Windows
    // thread that ends does.
    ~FakeWriterLock() override;
    FakeWriterLock(const FakeWriterLock&) = delete;
    FakeWriterLock& operator=(const FakeWriterLock&) = delete;

    platform::LockOutcome Take(std::uint32_t timeoutMs) override;
    void Release() override;

    // Another program's lock on the same mutex.
    std::unique_ptr<FakeWriterLock> Other() const { return std::make_unique<FakeWriterLock>(mutex_); }
    // How often this holder holds the lock now (0: not).
    int Depth() const { return mutex_->holder == this ? mutex_->depth : 0; }

    // When set, every take answers so (a user who may not open the mutex,
    // or one that cannot be made).
    std::optional<platform::LockOutcome> refusal;
    // The timeout of every take, in order.
    std::vector<std::uint32_t> waits;

private:
    std::shared_ptr<Mutex> mutex_;
};

}  // namespace zamber::fakes

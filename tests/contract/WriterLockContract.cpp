// The writers' lock: what the fake must share with a named mutex. Another
// program holding it is played by another thread with a lock of its own
// (a mutex belongs to the thread that took it); nothing waits for time.
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <string>
#include <thread>

#include "contract/Backend.h"

namespace zamber::contract {
namespace {

using platform::LockResult;

// A name no other run uses, below the global namespace like the real one.
std::string LockName(const char* what) {
    return std::string("Global\\ZamberContract-") + what + "-" +
           std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id()) % 100000);
}

// Another holder on a thread of its own: takes the lock, and then gives it
// back or ends without giving it back when told.
class OtherHolder {
public:
    OtherHolder(const std::string& name, bool giveBack) {
        thread_ = std::thread([this, name, giveBack] {
            auto lock = MakeWriterLock(name);
            taken_.set_value(lock->Take(0).result);
            end_.get_future().wait();
            if (giveBack) lock->Release();
        });
    }
    ~OtherHolder() { End(); }
    LockResult Taken() { return taken_.get_future().get(); }
    void End() {
        if (!thread_.joinable()) return;
        end_.set_value();
        thread_.join();
    }

private:
    std::promise<LockResult> taken_;
    std::promise<void> end_;
    std::thread thread_;
};

TEST(WriterLockContract, TheHolderTakesItAgainAndGivesEachTakeBack) {
    const std::string name = LockName("again");
    auto lock = MakeWriterLock(name);
    ASSERT_EQ(lock->Take(0).result, LockResult::Taken);
    ASSERT_EQ(lock->Take(0).result, LockResult::Taken);
    lock->Release();
    {
        OtherHolder other(name, true);
        EXPECT_EQ(other.Taken(), LockResult::Busy) << "still held once";
    }
    lock->Release();
    OtherHolder other(name, true);
    EXPECT_EQ(other.Taken(), LockResult::Taken);
}

TEST(WriterLockContract, ALockAnotherHoldsIsBusyUntilGivenBack) {
    const std::string name = LockName("busy");
    auto lock = MakeWriterLock(name);
    OtherHolder other(name, true);
    ASSERT_EQ(other.Taken(), LockResult::Taken);
    const platform::LockOutcome busy = lock->Take(0);
    EXPECT_EQ(busy.result, LockResult::Busy);
    other.End();
    const platform::LockOutcome taken = lock->Take(0);
    EXPECT_EQ(taken.result, LockResult::Taken);
    EXPECT_FALSE(taken.abandoned);
    lock->Release();
}

// A holder that ended without giving it back leaves it free: the next take
// gets it, and says so.
TEST(WriterLockContract, ALockWhoseHolderEndedIsTaken) {
    const std::string name = LockName("abandoned");
    auto lock = MakeWriterLock(name);
    OtherHolder other(name, false);
    ASSERT_EQ(other.Taken(), LockResult::Taken);
    other.End();
    const platform::LockOutcome taken = lock->Take(0);
    EXPECT_EQ(taken.result, LockResult::Taken);
    EXPECT_TRUE(taken.abandoned);
    lock->Release();
    EXPECT_FALSE(lock->Take(0).abandoned) << "said once";
    lock->Release();
}

TEST(WriterLockContract, LocksOfOtherNamesAreOthers) {
    auto one = MakeWriterLock(LockName("one"));
    OtherHolder other(LockName("two"), true);
    EXPECT_EQ(other.Taken(), LockResult::Taken);
    EXPECT_EQ(one->Take(0).result, LockResult::Taken);
    one->Release();
}

}  // namespace
}  // namespace zamber::contract

// The registry's change notification: what the fake watch must share with
// RegNotifyChangeKeyValue under wine. Changes of another program are made
// by wine's reg.exe there.
#include <gtest/gtest.h>

#include <functional>

#include "contract/Backend.h"

namespace zamber::contract {
namespace {

using platform::KeyChange;
using platform::RootKey;
constexpr RootKey kRoot = RootKey::CurrentUser;

// The watch sits on the fixture's own registry and watches base_\Orvik; every test begins with
// that key missing.
class RegistryWatchContract : public ::testing::Test {
protected:
    // Keys are deleted deepest first and base_ last; deletes of keys a test never made just fail
    // quietly.
    void TearDown() override {
        for (const char* rel : {"\\Orvik\\Task\\Sub", "\\Orvik\\Task", "\\Orvik\\Settings", "\\Orvik", "\\Other", ""}) {
            reg_->DeleteKey(kRoot, base_ + rel);
        }
    }
    KeyChange Poll() { return watch_->Poll(kRoot, watched_); }
    bool Set(const std::string& rel, const std::string& name, const std::string& value) {
        return reg_->SetString(kRoot, base_ + rel, name, value);
    }
    // The watch on a store with one task key, started and quiet.
    void StartOnATask() {
        ASSERT_TRUE(Set("\\Orvik\\Task", "Enabled", "False"));
        ASSERT_EQ(Poll(), KeyChange::Changed);
        ASSERT_EQ(Poll(), KeyChange::Unchanged);
    }

    std::unique_ptr<platform::Registry> reg_ = MakeRegistry();
    std::unique_ptr<platform::RegistryWatch> watch_ = MakeRegistryWatch(*reg_);
    std::string base_ = ScratchKey();
    std::string watched_ = base_ + "\\Orvik";
};

// While the key is missing every poll reports Unwatched; the first poll after it appears starts
// the watch.
TEST_F(RegistryWatchContract, AMissingKeyIsUnwatchedUntilItIsThereAndThenStartsAsChanged) {
    EXPECT_EQ(Poll(), KeyChange::Unwatched);
    EXPECT_EQ(Poll(), KeyChange::Unwatched);
    ASSERT_TRUE(Set("\\Orvik\\Settings", "Programs", "Task"));
    EXPECT_EQ(Poll(), KeyChange::Changed);  // what happened before the start cannot be known
    EXPECT_EQ(Poll(), KeyChange::Unchanged);
    EXPECT_EQ(Poll(), KeyChange::Unchanged);
}

TEST_F(RegistryWatchContract, EveryKindOfChangeAtOrBelowTheKeyIsReportedOnce) {
    StartOnATask();
    struct Case {
        const char* what;
        std::function<bool()> change;
    };
    // Each case is followed by one Changed and then Unchanged, so no change is missed or reported
    // twice. Sub is created, then changed, then deleted, so the order of the cases matters.
    const Case cases[] = {
        {"a value of the key itself", [&] { return Set("\\Orvik", "Note", "1"); }},
        {"a value of a subkey changed", [&] { return Set("\\Orvik\\Task", "Enabled", "True"); }},
        {"a value of a subkey added", [&] { return Set("\\Orvik\\Task", "Path", "C:\\run.exe"); }},
        {"a key two levels down created", [&] { return Set("\\Orvik\\Task\\Sub", "X", "1"); }},
        {"a value two levels down changed", [&] { return Set("\\Orvik\\Task\\Sub", "X", "2"); }},
        {"a key two levels down deleted", [&] { return reg_->DeleteKey(kRoot, watched_ + "\\Task\\Sub"); }},
        {"a sibling subkey created", [&] { return Set("\\Orvik\\Settings", "SchedulerEnable", "True"); }},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.change()) << c.what;
        EXPECT_EQ(Poll(), KeyChange::Changed) << c.what;
        EXPECT_EQ(Poll(), KeyChange::Unchanged) << c.what;
    }
}

// Writes to the parent and to a sibling, including a sibling's delete, do not reach a watch on
// Orvik.
TEST_F(RegistryWatchContract, ChangesOutsideTheKeyAreNotReported) {
    StartOnATask();
    ASSERT_TRUE(Set("", "Beside", "1"));  // the parent
    ASSERT_TRUE(Set("\\Other", "Enabled", "True"));  // a sibling of the watched key
    ASSERT_TRUE(reg_->DeleteKey(kRoot, base_ + "\\Other"));
    EXPECT_EQ(Poll(), KeyChange::Unchanged);
}

// Two writes before one poll give a single Changed.
TEST_F(RegistryWatchContract, SeveralChangesBetweenTwoPollsAreOneAndALaterOneIsNotLost) {
    StartOnATask();
    ASSERT_TRUE(Set("\\Orvik\\Task", "Enabled", "True"));
    ASSERT_TRUE(Set("\\Orvik\\Task", "Monday", "True"));
    EXPECT_EQ(Poll(), KeyChange::Changed);
    // A change right after the poll (while its caller reads) comes with the next one.
    ASSERT_TRUE(Set("\\Orvik\\Task", "Enabled", "False"));
    EXPECT_EQ(Poll(), KeyChange::Changed);
    EXPECT_EQ(Poll(), KeyChange::Unchanged);
}

// Natively these write the fake directly; under wine reg.exe writes them, so the notification must
// come from the registry itself.
TEST_F(RegistryWatchContract, ChangesOfAnotherProgramAreReported) {
    StartOnATask();
    ASSERT_TRUE(OtherProgramSets(*reg_, watched_ + "\\Task", "Enabled", "True"));
    EXPECT_EQ(Poll(), KeyChange::Changed);
    EXPECT_EQ(Poll(), KeyChange::Unchanged);
    EXPECT_EQ(reg_->QueryString(kRoot, watched_ + "\\Task", "Enabled"), "True");
    ASSERT_TRUE(OtherProgramSets(*reg_, watched_ + "\\Neu", "Enabled", "True"));
    EXPECT_EQ(Poll(), KeyChange::Changed);
    ASSERT_TRUE(OtherProgramDeletes(*reg_, watched_ + "\\Neu"));
    EXPECT_EQ(Poll(), KeyChange::Changed);
    EXPECT_EQ(Poll(), KeyChange::Unchanged);
}

// After the delete the watch reports Unwatched, not Changed, until the key is there again.
TEST_F(RegistryWatchContract, ADeletedKeyIsUnwatchedUntilItIsCreatedAgain) {
    ASSERT_TRUE(Set("\\Orvik", "Note", "1"));
    ASSERT_EQ(Poll(), KeyChange::Changed);
    ASSERT_TRUE(reg_->DeleteKey(kRoot, watched_));
    EXPECT_EQ(Poll(), KeyChange::Unwatched);
    EXPECT_EQ(Poll(), KeyChange::Unwatched);
    ASSERT_TRUE(Set("\\Orvik", "Note", "2"));
    EXPECT_EQ(Poll(), KeyChange::Changed);
    EXPECT_EQ(Poll(), KeyChange::Unchanged);
    // A change below the new key is seen, so the watch now sits on the key made anew.
    ASSERT_TRUE(Set("\\Orvik\\Task", "Enabled", "True"));
    EXPECT_EQ(Poll(), KeyChange::Changed);  // the key made anew is watched
}

// A delete and a new key between two polls report Changed rather than Unwatched.
TEST_F(RegistryWatchContract, AKeyDeletedAndMadeAnewBetweenTwoPollsIsChangedAndStaysWatched) {
    ASSERT_TRUE(Set("\\Orvik", "Note", "1"));
    ASSERT_EQ(Poll(), KeyChange::Changed);
    ASSERT_TRUE(OtherProgramDeletes(*reg_, watched_));
    ASSERT_TRUE(OtherProgramSets(*reg_, watched_, "Note", "2"));
    EXPECT_EQ(Poll(), KeyChange::Changed);
    EXPECT_EQ(Poll(), KeyChange::Unchanged);
    // A later write is still seen, so the watch moved to the new key.
    ASSERT_TRUE(Set("\\Orvik", "Note", "3"));
    EXPECT_EQ(Poll(), KeyChange::Changed);
}

}  // namespace
}  // namespace zamber::contract

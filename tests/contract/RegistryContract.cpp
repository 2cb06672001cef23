// The registry seam: what the fake must share with the real registry.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "contract/Backend.h"

namespace zamber::contract {
namespace {

using platform::RootKey;
// Every key in these tests lies below HKEY_CURRENT_USER.
constexpr RootKey kRoot = RootKey::CurrentUser;

// DeleteKey refuses keys that still have subkeys, so TearDown walks created_ backwards: Key is
// called parent before child, which puts the children first in the reverse walk.
class RegistryContract : public ::testing::Test {
protected:
    void TearDown() override {
        // Delete what the test created, deepest keys first.
        for (auto it = created_.rbegin(); it != created_.rend(); ++it) reg_->DeleteKey(kRoot, *it);
    }
    // An empty rel gives base_ itself; every key is recorded for TearDown, even if the test never
    // writes it.
    std::string Key(const std::string& rel) {
        const std::string k = base_ + (rel.empty() ? "" : "\\" + rel);
        created_.push_back(k);
        return k;
    }
    std::unique_ptr<platform::Registry> reg_ = MakeRegistry();
    std::string base_ = ScratchKey();
    // base_ comes first, so it is deleted last, once everything below it is gone.
    std::vector<std::string> created_{base_};
};

TEST_F(RegistryContract, WriteCreatesIntermediateKeysAndReadsBack) {
    // The leaf is recorded by hand after A\B, which keeps created_ in the order base, A, A\B,
    // A\B\C.
    const std::string leaf = Key("A") + "\\B\\C";
    Key("A\\B");
    created_.push_back(leaf);
    // The scratch key must not exist yet, so the write itself must create base, A and A\B.
    ASSERT_FALSE(reg_->KeyExists(kRoot, base_));
    ASSERT_TRUE(reg_->SetString(kRoot, leaf, "Path", "C:\\Tools\\run.exe"));
    EXPECT_TRUE(reg_->KeyExists(kRoot, base_ + "\\A"));
    EXPECT_TRUE(reg_->KeyExists(kRoot, base_ + "\\A\\B"));
    EXPECT_EQ(reg_->QueryString(kRoot, leaf, "Path"), "C:\\Tools\\run.exe");
}

TEST_F(RegistryContract, NamesCompareWithoutLetterCase) {
    const std::string k = Key("Task One");
    ASSERT_TRUE(reg_->SetString(kRoot, k, "Enabled", "True"));
    EXPECT_EQ(reg_->QueryString(kRoot, base_ + "\\TASK one", "eNaBlEd"), "True");
    // Writing under another spelling replaces the same value.
    ASSERT_TRUE(reg_->SetString(kRoot, base_ + "\\task ONE", "ENABLED", "False"));
    EXPECT_EQ(reg_->QueryString(kRoot, k, "Enabled"), "False");
}

TEST_F(RegistryContract, MissingKeysAndValuesReadAsNothingButEmptyValuesAsEmpty) {
    const std::string k = Key("Values");
    EXPECT_EQ(reg_->QueryString(kRoot, k, "Path"), std::nullopt);
    ASSERT_TRUE(reg_->SetString(kRoot, k, "Empty", ""));
    // An empty value reads as a present empty string, unlike a missing one, which reads as
    // nullopt.
    EXPECT_EQ(reg_->QueryString(kRoot, k, "Empty"), std::optional<std::string>(""));
    EXPECT_EQ(reg_->QueryString(kRoot, k, "Other"), std::nullopt);
    // RootKey::None reads nothing and refuses writes.
    EXPECT_EQ(reg_->QueryString(RootKey::None, k, "Empty"), std::nullopt);
    EXPECT_FALSE(reg_->SetString(RootKey::None, k, "X", "1"));
}

TEST_F(RegistryContract, AVolatileKeyNeedsTheKeyAboveAndHoldsValues) {
    const std::string parent = Key("Service");
    const std::string shown = Key("Service\\Shown");
    // A volatile key is not made without its parent, unlike SetString, which creates intermediate
    // keys.
    EXPECT_FALSE(reg_->CreateVolatileKey(kRoot, shown));  // the key above is missing
    EXPECT_FALSE(reg_->KeyExists(kRoot, parent));
    ASSERT_TRUE(reg_->SetString(kRoot, parent, "TimerInterval", "1000"));
    ASSERT_TRUE(reg_->CreateVolatileKey(kRoot, shown));
    ASSERT_TRUE(reg_->SetString(kRoot, shown, "Task", "1 -"));
    // Creating it again succeeds and keeps its values.
    EXPECT_TRUE(reg_->CreateVolatileKey(kRoot, shown));  // there already: stays as it is
    EXPECT_EQ(reg_->QueryString(kRoot, shown, "Task"), "1 -");
    EXPECT_TRUE(reg_->DeleteKey(kRoot, shown));
    EXPECT_FALSE(reg_->CreateVolatileKey(RootKey::None, shown));
}

// A writer that reports a failed write names its cause: the error of the
// last write that failed, not only that one did.
TEST_F(RegistryContract, AFailedWriteTellsItsError) {
    const std::string parent = Key("Errors");
    const std::string shown = Key("Errors\\Shown");
    const std::string child = Key("Errors\\Shown\\Lasting");
    EXPECT_EQ(reg_->LastWriteError(), 0u);
    ASSERT_TRUE(reg_->SetString(kRoot, parent, "X", "1"));
    ASSERT_TRUE(reg_->CreateVolatileKey(kRoot, shown));
    // The cases run in order, and each failure replaces the error before it, so after the loop the
    // third case's error is the last one.
    const struct {
        const char* what;
        std::function<bool()> write;
        std::uint32_t error;
    } cases[] = {
        {"a lasting key below one kept in memory", [&] { return reg_->SetString(kRoot, child, "V", "1"); }, 1021},
        {"a key that is not there", [&] { return reg_->DeleteKey(kRoot, base_ + "\\Errors\\Missing"); }, 2},
        {"a key with a subkey", [&] { return reg_->DeleteKey(kRoot, parent); }, 5},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(c.write()) << c.what;
        EXPECT_EQ(reg_->LastWriteError(), c.error) << c.what;
    }
    // A write that succeeds leaves the last failure's error as it was.
    ASSERT_TRUE(reg_->SetString(kRoot, shown, "V", "1"));
    // The successful write before this check left the third case's error in place.
    EXPECT_EQ(reg_->LastWriteError(), 5u);
    // The failed write under the volatile key created nothing.
    EXPECT_FALSE(reg_->KeyExists(kRoot, child));
}

TEST_F(RegistryContract, LongAndNonAsciiTextsRoundTrip) {
    const std::string k = Key("Texts");
    // Texts of 99, 100, 200 and 5000 characters, plus non-ASCII and path text.
    const std::vector<std::string> texts = {
        std::string(99, 'a'), std::string(100, 'b'), std::string(200, 'c'), std::string(5000, 'd'),
        "Grüße aus Köln – 5 €", "C:\\Program Files\\Tool\\run.exe",
    };
    // Each text gets its own value name, V0 to V5, so no write replaces another.
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string name = "V" + std::to_string(i);
        ASSERT_TRUE(reg_->SetString(kRoot, k, name, texts[i]));
        EXPECT_EQ(reg_->QueryString(kRoot, k, name), texts[i]) << name;
    }
}

TEST_F(RegistryContract, DeleteRemovesLeafWithValuesButNotKeysWithSubkeys) {
    const std::string parent = Key("Parent");
    const std::string child = Key("Parent\\Child");
    ASSERT_TRUE(reg_->SetString(kRoot, child, "X", "1"));
    ASSERT_TRUE(reg_->SetString(kRoot, parent, "Y", "2"));

    // The failed delete must also leave the parent's values in place.
    EXPECT_FALSE(reg_->DeleteKey(kRoot, parent));  // has a subkey
    EXPECT_EQ(reg_->QueryString(kRoot, parent, "Y"), "2");

    EXPECT_TRUE(reg_->DeleteKey(kRoot, child));
    EXPECT_FALSE(reg_->KeyExists(kRoot, child));
    EXPECT_EQ(reg_->QueryString(kRoot, child, "X"), std::nullopt);
    // Deleting a child never removes its parent.
    EXPECT_TRUE(reg_->KeyExists(kRoot, parent));  // parents remain

    EXPECT_FALSE(reg_->DeleteKey(kRoot, child));  // already gone
    EXPECT_TRUE(reg_->DeleteKey(kRoot, parent));
    // An empty path names the root itself, which is never deleted.
    EXPECT_FALSE(reg_->DeleteKey(kRoot, ""));  // never the root itself
}

// The delete drops the key's values too, so writing the key again does not bring back Old.
TEST_F(RegistryContract, AKeyDeletedAndCreatedAgainStartsEmpty) {
    const std::string k = Key("Again");
    ASSERT_TRUE(reg_->SetString(kRoot, k, "Old", "1"));
    ASSERT_TRUE(reg_->DeleteKey(kRoot, k));
    ASSERT_TRUE(reg_->SetString(kRoot, k, "New", "2"));
    EXPECT_EQ(reg_->QueryString(kRoot, k, "Old"), std::nullopt);
    EXPECT_EQ(reg_->QueryString(kRoot, k, "New"), "2");
}

// The keys below a key come with the time of their last write, on the clock
// StampTime reads: a value written moves its key's stamp and no other.
TEST_F(RegistryContract, SubKeysComeWithTheTimeOfTheirLastWrite) {
    const std::string store = Key("Store");
    const std::string a = Key("Store\\Task A");
    const std::string b = Key("Store\\task b");
    // The store key does not exist yet, which gives nullopt, not an empty list.
    EXPECT_EQ(reg_->SubKeyStamps(kRoot, store), std::nullopt);
    EXPECT_EQ(reg_->SubKeyStamps(RootKey::None, store), std::nullopt);
    // Each bound below allows a slack of kSecond stamp units either way: a stamp s passes when
    // before - kSecond <= s <= after + kSecond.
    constexpr std::uint64_t kSecond = 10'000'000;
    const std::uint64_t before = reg_->StampTime();
    ASSERT_TRUE(reg_->SetString(kRoot, a, "Enabled", "True"));
    ASSERT_TRUE(reg_->SetString(kRoot, b, "Enabled", "True"));
    const std::uint64_t after = reg_->StampTime();
    auto Stamps = [&] {
        auto stamps = reg_->SubKeyStamps(kRoot, store).value_or(std::vector<platform::SubKeyStamp>{});
        // std::string compares bytes, so "Task A" sorts before "task b" because an upper-case T
        // comes before a lower-case t.
        std::sort(stamps.begin(), stamps.end(), [](const auto& x, const auto& y) { return x.name < y.name; });
        return stamps;
    };
    const auto first = Stamps();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].name, "Task A");
    EXPECT_EQ(first[1].name, "task b");
    for (const auto& s : first) {
        EXPECT_GE(s.lastWrite + kSecond, before) << s.name;
        EXPECT_LE(s.lastWrite, after + kSecond) << s.name;
    }
    // The pause keeps the next write from landing on the same stamp as the first.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(reg_->SetString(kRoot, a, "Monday", "False"));
    const auto second = Stamps();
    ASSERT_EQ(second.size(), 2u);
    // Only key a was written, so only its stamp moves and b's stays equal.
    EXPECT_GT(second[0].lastWrite, first[0].lastWrite);
    EXPECT_EQ(second[1].lastWrite, first[1].lastWrite);
    // Key a exists but has no subkeys: that gives an empty list. The fallback holds one element,
    // so a nullopt would fail the check.
    EXPECT_EQ(reg_->SubKeyStamps(kRoot, a).value_or(std::vector<platform::SubKeyStamp>{1}).size(), 0u);
}

}  // namespace
}  // namespace zamber::contract

// The real registry seam: what other programs do to the keys between two
// reads (change, delete, create anew, with reg.exe too) is seen at the next
// read, also for several values of a key read at once.
#include <gtest/gtest.h>

#include "WineTestHelpers.h"
#include "platform/Registry_win32.h"
#include "platform/Win32Util.h"

namespace zamber::winetest {
namespace {

using platform::RootKey;

class RegistryHandles : public ::testing::Test {
protected:
    void TearDown() override {
        ::RegDeleteTreeW(HKEY_CURRENT_USER, win32::Widen(base_).c_str());
    }
    // Writes with the plain Win32 calls, as another program would.
    void OtherWrites(const std::string& sub, const std::string& value) {
        win32::UniqueHKey key;
        ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, win32::Widen(sub).c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                                    nullptr, key.put(), nullptr),
                  ERROR_SUCCESS);
        const std::wstring data = win32::Widen(value);
        ASSERT_EQ(::RegSetValueExW(key.get(), L"Enabled", 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                                   static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
    }
    void OtherDeletes(const std::string& sub) {
        ASSERT_EQ(::RegDeleteKeyW(HKEY_CURRENT_USER, win32::Widen(sub).c_str()), ERROR_SUCCESS);
    }
    std::optional<std::string> Read(const std::string& sub) { return reg_.QueryString(RootKey::CurrentUser, sub, "Enabled"); }

    platform::Win32Registry reg_;
    std::string base_ = "Software\\ZamberHandles-" + std::to_string(::GetCurrentProcessId());
    std::string task_ = base_ + "\\Task";
};

TEST_F(RegistryHandles, ChangesDeletionsAndNewKeysOfOtherProgramsAreSeen) {
    EXPECT_EQ(Read(task_), std::nullopt);  // not there yet
    OtherWrites(task_, "True");
    EXPECT_EQ(Read(task_), "True");  // created after a failed read
    OtherWrites(task_, "False");
    EXPECT_EQ(Read(task_), "False");  // a changed value through the open key
    OtherDeletes(task_);
    EXPECT_EQ(Read(task_), std::nullopt);  // gone
    OtherWrites(task_, "1");
    EXPECT_EQ(Read(task_), "1");  // the new key, not the deleted one
    OtherDeletes(task_);
    OtherWrites(task_, "0");  // deleted and created anew between two reads
    EXPECT_EQ(Read(task_), "0");
    const std::string_view names[] = {"Enabled", "Missing", "enabled"};
    EXPECT_EQ(reg_.QueryStrings(RootKey::CurrentUser, task_, names),
              (std::vector<std::optional<std::string>>{"0", std::nullopt, "0"}));
    OtherDeletes(task_);
    EXPECT_EQ(reg_.QueryStrings(RootKey::CurrentUser, task_, names),
              (std::vector<std::optional<std::string>>{std::nullopt, std::nullopt, std::nullopt}));
}

// Several values written at once: the key is made, each value lands as
// SetString would write it, and a key that cannot be opened fails them all.
TEST_F(RegistryHandles, SeveralValuesWrittenWithTheKeyOpenedOnce) {
    const platform::Registry::NamedText values[] = {{"Enabled", "True"}, {"Path", "C:\\Tools\\ä ö.exe"}, {"Leer", ""}};
    EXPECT_EQ(reg_.SetStrings(RootKey::CurrentUser, task_, values), (std::vector<bool>{true, true, true}));
    const std::string_view names[] = {"Enabled", "Path", "Leer"};
    EXPECT_EQ(reg_.QueryStrings(RootKey::CurrentUser, task_, names),
              (std::vector<std::optional<std::string>>{"True", "C:\\Tools\\ä ö.exe", ""}));
    const platform::Registry::NamedText again[] = {{"Enabled", "False"}};
    EXPECT_EQ(reg_.SetStrings(RootKey::CurrentUser, task_, again), (std::vector<bool>{true}));
    EXPECT_EQ(Read(task_), "False");
    EXPECT_EQ(reg_.SetStrings(RootKey::None, task_, values), (std::vector<bool>{false, false, false}));
    EXPECT_NE(reg_.LastWriteError(), 0u);
}

TEST_F(RegistryHandles, RegExeCanDeleteAndRecreateAKeyThatIsOpenForReading) {
    OtherWrites(task_, "True");
    ASSERT_EQ(Read(task_), "True");
    ASSERT_EQ(RunAndWait("reg.exe delete \"HKCU\\" + task_ + "\" /f"), 0);
    EXPECT_EQ(Read(task_), std::nullopt);
    ASSERT_EQ(RunAndWait("reg.exe add \"HKCU\\" + task_ + "\" /v Enabled /d Neu /f"), 0);
    EXPECT_EQ(Read(task_), "Neu");
    // Our own delete works on a key we hold open, and the read after it sees that.
    EXPECT_TRUE(reg_.DeleteKey(RootKey::CurrentUser, task_));
    EXPECT_EQ(Read(task_), std::nullopt);
    EXPECT_FALSE(reg_.KeyExists(RootKey::CurrentUser, task_));
}

}  // namespace
}  // namespace zamber::winetest

/*
 * Tests the RegistryPath helpers over a fake registry. SplitPath cleans a key path in place and
 * splits it into hive name and subkey, and RootKeyOf accepts only the exact hive names. ReadValue,
 * WriteValue and DeleteKey all go through that split. Writes create missing keys, an unknown hive
 * is neither read nor written, and failed writes raise nothing.
 */
#include <gtest/gtest.h>

#include "fakes/FakeRegistry.h"
#include "store/RegistryPath.h"

namespace zamber::RegistryPath {
namespace {

using platform::RootKey;

TEST(SplitPath, SplitsAtTheFirstBackslashAfterDroppingLineBreaks) {
    struct Case {
        std::string path, cleaned, hive, sub;
    };
    // Line breaks are removed before the split, so "Soft\r\nware\n" becomes Software. Without a
    // backslash the whole text is the hive, and a leading backslash gives an empty hive.
    const Case cases[] = {
        {"HKEY_LOCAL_MACHINE", "HKEY_LOCAL_MACHINE", "HKEY_LOCAL_MACHINE", ""},
        {"HKEY_LOCAL_MACHINE\\Software\\Tavrel\\Orvik", "HKEY_LOCAL_MACHINE\\Software\\Tavrel\\Orvik",
         "HKEY_LOCAL_MACHINE", "Software\\Tavrel\\Orvik"},
        {"HKEY_CURRENT_USER\\Soft\r\nware\n", "HKEY_CURRENT_USER\\Software", "HKEY_CURRENT_USER", "Software"},
        {"\\Software", "\\Software", "", "Software"},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        // The outputs start as "old" to prove SplitPath overwrites them, with empty text where
        // nothing was found.
        std::string path = c.path, hive = "old", sub = "old";
        SplitPath(path, hive, sub);
        EXPECT_EQ(path, c.cleaned);  // changed in place
        EXPECT_EQ(hive, c.hive);
        EXPECT_EQ(sub, c.sub);
    }
}

TEST(RootKeyOf, MatchesTheFiveNamesExactly) {
    EXPECT_EQ(RootKeyOf("HKEY_CURRENT_USER"), RootKey::CurrentUser);
    EXPECT_EQ(RootKeyOf("HKEY_LOCAL_MACHINE"), RootKey::LocalMachine);
    EXPECT_EQ(RootKeyOf("HKEY_USERS"), RootKey::Users);
    EXPECT_EQ(RootKeyOf("HKEY_CURRENT_CONFIG"), RootKey::CurrentConfig);
    EXPECT_EQ(RootKeyOf("HKEY_DYN_DATA"), RootKey::DynData);
    // Lower case, the short form, a trailing space, the classes-root hive and empty text all give
    // None.
    for (const char* other : {"HKEY_CLASSES_ROOT", "hkey_local_machine", "HKLM", "HKEY_LOCAL_MACHINE ", ""}) {
        EXPECT_EQ(RootKeyOf(other), RootKey::None) << other;
    }
}

class RegistryAccess : public ::testing::Test {
protected:
    fakes::FakeRegistry reg_;
    const std::string key_ = "HKEY_LOCAL_MACHINE\\Software\\Tavrel\\Orvik\\Task";
};

TEST_F(RegistryAccess, WriteCreatesAllKeysAndReadReturnsTheText) {
    EXPECT_EQ(ReadValue(reg_, key_, "Path", "dflt"), "dflt");
    WriteValue(reg_, key_, "Path", "C:\\run.bat");
    EXPECT_TRUE(reg_.KeyExists(RootKey::LocalMachine, "Software\\Tavrel"));
    EXPECT_EQ(ReadValue(reg_, key_, "Path", "dflt"), "C:\\run.bat");
}

TEST_F(RegistryAccess, EmptyValueIsNotTheDefault) {
    WriteValue(reg_, key_, "Enabled", "");
    EXPECT_EQ(ReadValue(reg_, key_, "Enabled", "False"), "");
}

TEST_F(RegistryAccess, LongValuesReadWhole) {
    // Values of 100 characters and more used to read as missing.
    for (std::size_t len : {99u, 100u, 200u, 4000u}) {
        // Subtracting 3 makes the whole path, including its "C:\" prefix, exactly len characters
        // long.
        const std::string path = "C:\\" + std::string(len - 3, 'x');
        WriteValue(reg_, key_, "Path", path);
        EXPECT_EQ(ReadValue(reg_, key_, "Path", ""), path) << len;
    }
}

TEST_F(RegistryAccess, LineBreaksInThePathAreIgnored) {
    WriteValue(reg_, "HKEY_LOCAL_MACHINE\\Software\\Tav\r\nrel\\Orvik\\Ta\nsk", "Path", "a");
    EXPECT_EQ(ReadValue(reg_, key_, "Path", ""), "a");
}

TEST_F(RegistryAccess, UnknownHiveReadsDefaultAndWritesNothing) {
    WriteValue(reg_, "hkey_local_machine\\Software\\X", "V", "1");
    EXPECT_FALSE(reg_.KeyExists(RootKey::LocalMachine, "Software\\X"));
    // The lower-case hive must not reach the fake registry at all. The reads after it show that
    // this path gives the default even once the key exists under the proper name.
    EXPECT_EQ(reg_.writes, 0);
    WriteValue(reg_, "HKEY_LOCAL_MACHINE\\Software\\X", "V", "1");
    EXPECT_EQ(ReadValue(reg_, "hkey_local_machine\\Software\\X", "V", "d"), "d");
    EXPECT_EQ(ReadValue(reg_, "HKEY_LOCAL_MACHINE\\Software\\X", "V", "d"), "1");
}

TEST_F(RegistryAccess, DeleteNeedsANameAndKeepsParents) {
    WriteValue(reg_, key_, "Path", "a");
    // An empty name deletes nothing, while "Task" removes only the last key of the path and leaves
    // its parents.
    DeleteKey(reg_, key_, "");
    EXPECT_EQ(ReadValue(reg_, key_, "Path", ""), "a");
    DeleteKey(reg_, key_, "Task");
    EXPECT_EQ(ReadValue(reg_, key_, "Path", "gone"), "gone");
    EXPECT_TRUE(reg_.KeyExists(RootKey::LocalMachine, "Software\\Tavrel\\Orvik"));
}

TEST_F(RegistryAccess, FailedWritesAreSilent) {
    reg_.readOnly = true;
    EXPECT_NO_THROW(WriteValue(reg_, key_, "Path", "a"));
    EXPECT_NO_THROW(DeleteKey(reg_, key_, "Task"));
    EXPECT_EQ(ReadValue(reg_, key_, "Path", "d"), "d");
}

}  // namespace
}  // namespace zamber::RegistryPath

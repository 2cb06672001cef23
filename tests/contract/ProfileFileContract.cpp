// The INI seam: what the fake must share with the private-profile functions.
#include <gtest/gtest.h>

#include "contract/Backend.h"

namespace zamber::contract {
namespace {

// Each test gets new backends and an INI file named after the test, which TearDown removes, so
// every test starts without the file.
class ProfileFileContract : public ::testing::Test {
protected:
    void TearDown() override { files_->RemoveFile(path_); }
    FileBackends backends_ = MakeFileBackends();
    platform::Files* files_ = backends_.files.get();
    platform::ProfileFile* ini_ = backends_.profile.get();
    // For example, the test FileIsWrittenAsPlainIniText uses ScratchFolder() +
    // "\FileIsWrittenAsPlainIniText.ini".
    std::string path_ = ScratchFolder() + "\\" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ini";
};

TEST_F(ProfileFileContract, MissingFileSectionOrKeyReadsEmpty) {
    // The last argument is the buffer size, terminator included; 32767 is far above any value
    // here. A missing file reads as empty, not as a failure.
    EXPECT_EQ(ini_->ReadKey(path_, "Section1", "Service", 32767), "");
    ASSERT_TRUE(ini_->WriteKey(path_, "Section1", "Service", "running"));
    EXPECT_EQ(ini_->ReadKey(path_, "Section9", "Service", 32767), "");
    EXPECT_EQ(ini_->ReadKey(path_, "Section1", "Other", 32767), "");
}

TEST_F(ProfileFileContract, FirstWriteCreatesTheFileAndValuesReadBack) {
    ASSERT_FALSE(files_->FileExists(path_));
    // The first write creates the file; no other call is needed.
    ASSERT_TRUE(ini_->WriteKey(path_, "Section0", "StartType", "Manuell"));
    EXPECT_TRUE(files_->FileExists(path_));
    EXPECT_EQ(ini_->ReadKey(path_, "Section0", "StartType", 32767), "Manuell");
    // Another section and a replaced value leave the first key alone.
    ASSERT_TRUE(ini_->WriteKey(path_, "Section3", "ShowTask", "True"));
    ASSERT_TRUE(ini_->WriteKey(path_, "Section3", "ShowTask", "False"));
    EXPECT_EQ(ini_->ReadKey(path_, "Section3", "ShowTask", 32767), "False");
    EXPECT_EQ(ini_->ReadKey(path_, "Section0", "StartType", 32767), "Manuell");
}

// The text is read back through Files, so the fake must lay out sections and keys on disk just as
// the system functions do.
TEST_F(ProfileFileContract, FileIsWrittenAsPlainIniText) {
    ASSERT_TRUE(ini_->WriteKey(path_, "Section1", "Service", "haltet"));
    const auto text = files_->ReadAllText(path_);
    ASSERT_TRUE(text.has_value());
    EXPECT_NE(text->find("[Section1]"), std::string::npos);
    EXPECT_NE(text->find("Service=haltet"), std::string::npos);
}

TEST_F(ProfileFileContract, NamesCompareWithoutLetterCase) {
    ASSERT_TRUE(ini_->WriteKey(path_, "Section2", "LastPath", "C:\\a.exe"));
    EXPECT_EQ(ini_->ReadKey(path_, "SECTION2", "lastpath", 32767), "C:\\a.exe");
    ASSERT_TRUE(ini_->WriteKey(path_, "section2", "LASTPATH", "C:\\b.exe"));
    EXPECT_EQ(ini_->ReadKey(path_, "Section2", "LastPath", 32767), "C:\\b.exe");
}

// An empty value is still written as a key, with nothing after the equals sign.
TEST_F(ProfileFileContract, EmptyValueIsStoredAndReadsEmpty) {
    ASSERT_TRUE(ini_->WriteKey(path_, "Section2", "LastPath", ""));
    EXPECT_EQ(ini_->ReadKey(path_, "Section2", "LastPath", 32767), "");
    const auto text = files_->ReadAllText(path_);
    ASSERT_TRUE(text.has_value());
    EXPECT_NE(text->find("LastPath="), std::string::npos);
}

TEST_F(ProfileFileContract, ValuesAreCutToTheBuffer) {
    ASSERT_TRUE(ini_->WriteKey(path_, "S", "K", "abcdefghij"));
    // A buffer of 5 holds four characters and the terminator; 11 holds all ten.
    EXPECT_EQ(ini_->ReadKey(path_, "S", "K", 5), "abcd");  // the terminator takes one place
    EXPECT_EQ(ini_->ReadKey(path_, "S", "K", 11), "abcdefghij");
}

TEST_F(ProfileFileContract, SurroundingBlanksAreNotPartOfTheValue) {
    // Blanks around the value are dropped on reading.
    ASSERT_TRUE(ini_->WriteKey(path_, "Section3", "ShowTask", " True "));
    EXPECT_EQ(ini_->ReadKey(path_, "Section3", "ShowTask", 32767), "True");
}

// Non-ASCII letters must come back byte for byte.
TEST_F(ProfileFileContract, AnsiTextRoundTrips) {
    ASSERT_TRUE(ini_->WriteKey(path_, "Section2", "LastPath", "C:\\Büro\\Prüfung.exe"));
    EXPECT_EQ(ini_->ReadKey(path_, "Section2", "LastPath", 32767), "C:\\Büro\\Prüfung.exe");
}

}  // namespace
}  // namespace zamber::contract

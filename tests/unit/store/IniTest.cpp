/*
 * Checks the GetINI and INI_File helpers against fake files and a fake profile-file reader. It
 * covers where the options file lives, how four options are read by their index, and the layout
 * WriteINI gives a new file. It also shows that long values are cut short and that a failed write
 * is lost without an error.
 */
#include <gtest/gtest.h>

#include "fakes/FakeFiles.h"
#include "fakes/FakeProfileFile.h"
#include "store/GetINI.h"
#include "store/INI_File.h"

namespace zamber {
namespace {

// Each test gets a fresh fake program folder, and ini_ works on those same fake files, so a write
// through ini_ shows up in files_.ReadAllText.
class OptionsFile : public ::testing::Test {
protected:
    fakes::FakeFiles files_{"C:\\Programme\\Zamber"};
    fakes::FakeProfileFile ini_{files_};
    const std::string path_ = "C:\\Programme\\Zamber\\Options.ini";
};

TEST_F(OptionsFile, PathIsBuiltFromTheProgramFolder) { EXPECT_EQ(GetINI::OptionsFilePath(files_), path_); }

TEST_F(OptionsFile, MissingFileGivesFourEmptyOptions) {
    EXPECT_EQ(GetINI::GetOptions(files_, ini_), (GetINI::Options{"", "", "", ""}));
    EXPECT_FALSE(files_.FileExists(path_));  // reading creates nothing
}

TEST_F(OptionsFile, FirstWriteCreatesTheFileWithOneSectionAndKey) {
    INI_File::WriteINI(ini_, path_, "Section0", "StartType", "Manuell");
    EXPECT_EQ(files_.ReadAllText(path_), "[Section0]\r\nStartType=Manuell\r\n");
}

// The sections are written out of order to show that GetOptions returns options by section index,
// not by write order; Section1 holds the value behind kService.
TEST_F(OptionsFile, OptionsComeInTheirIndexOrder) {
    INI_File::WriteINI(ini_, path_, "Section3", "ShowTask", "True");
    INI_File::WriteINI(ini_, path_, "Section1", "Service", "haltet");
    INI_File::WriteINI(ini_, path_, "Section0", "StartType", "Disabled");
    INI_File::WriteINI(ini_, path_, "Section2", "LastPath", "C:\\x.bat");
    EXPECT_EQ(GetINI::GetOptions(files_, ini_), (GetINI::Options{"Disabled", "haltet", "C:\\x.bat", "True"}));
    GetINI::WriteOption(files_, ini_, GetINI::kService, "running");
    EXPECT_EQ(GetINI::ReadOption(files_, ini_, GetINI::kService), "running");
    EXPECT_EQ(INI_File::ReadINI(ini_, path_, "Section1", "Service"), "running");
}

TEST_F(OptionsFile, EmptyValueIsStoredAndReadsLikeAMissingOne) {
    INI_File::WriteINI(ini_, path_, "Section2", "LastPath", "");
    EXPECT_EQ(files_.ReadAllText(path_), "[Section2]\r\nLastPath=\r\n");
    EXPECT_EQ(INI_File::ReadINI(ini_, path_, "Section2", "LastPath"), "");
}

TEST_F(OptionsFile, ValuesAreCutToTheReadBuffer) {
    const std::string huge(40000, 'x');
    INI_File::WriteINI(ini_, path_, "Section2", "LastPath", huge);
    // A value of 40000 characters reads back one character short of kReadBufferChars, whatever
    // length was written.
    EXPECT_EQ(INI_File::ReadINI(ini_, path_, "Section2", "LastPath").size(), INI_File::kReadBufferChars - 1);
}

TEST_F(OptionsFile, FailedWritesAreSilent) {
    // While the path is locked the write fails without an exception, and after unlocking the key
    // still reads empty, so nothing was stored.
    files_.Lock(path_);
    EXPECT_NO_THROW(INI_File::WriteINI(ini_, path_, "Section1", "Service", "running"));
    files_.Unlock(path_);
    EXPECT_EQ(INI_File::ReadINI(ini_, path_, "Section1", "Service"), "");
}

}  // namespace
}  // namespace zamber

/*
 * Runs the same file checks against OptionsFile and then tests HeldOption, which serves one option
 * from memory and reads the file again only while the file's time-and-size stamp may still change.
 * HeldShowTask counts profile reads and stamp lookups on the fakes to tell whether a read went to
 * the file. The scenarios cover a stamp settling, each kind of change to the file, a write that
 * keeps the stamp, the clock going back, and stamp lookups that fail.
 */
#include <gtest/gtest.h>

#include <functional>

#include "fakes/FakeFiles.h"
#include "fakes/FakeProfileFile.h"
#include "store/OptionsFile.h"
#include "store/OptionsFile.h"

namespace zamber {
namespace {

class OptionsFileTest : public ::testing::Test {
protected:
    fakes::FakeFiles files_{"C:\\Programme\\Zamber"};
    fakes::FakeProfileFile ini_{files_};
    const std::string path_ = "C:\\Programme\\Zamber\\Options.ini";
};

TEST_F(OptionsFileTest, PathIsBuiltFromTheProgramFolder) { EXPECT_EQ(OptionsFile::OptionsFilePath(files_), path_); }

TEST_F(OptionsFileTest, MissingFileGivesFourEmptyOptions) {
    EXPECT_EQ(OptionsFile::GetOptions(files_, ini_), (OptionsFile::Options{"", "", "", ""}));
    EXPECT_FALSE(files_.FileExists(path_));  // reading creates nothing
}

TEST_F(OptionsFileTest, FirstWriteCreatesTheFileWithOneSectionAndKey) {
    OptionsFile::WriteKey(ini_, path_, "Section0", "StartType", "Manuell");
    EXPECT_EQ(files_.ReadAllText(path_), "[Section0]\r\nStartType=Manuell\r\n");
}

TEST_F(OptionsFileTest, OptionsComeInTheirIndexOrder) {
    OptionsFile::WriteKey(ini_, path_, "Section3", "ShowTask", "True");
    OptionsFile::WriteKey(ini_, path_, "Section1", "Service", "haltet");
    OptionsFile::WriteKey(ini_, path_, "Section0", "StartType", "Disabled");
    OptionsFile::WriteKey(ini_, path_, "Section2", "LastPath", "C:\\x.bat");
    EXPECT_EQ(OptionsFile::GetOptions(files_, ini_), (OptionsFile::Options{"Disabled", "haltet", "C:\\x.bat", "True"}));
    OptionsFile::WriteOption(files_, ini_, OptionsFile::Option::Service, "running");
    EXPECT_EQ(OptionsFile::ReadOption(files_, ini_, OptionsFile::Option::Service), "running");
    EXPECT_EQ(OptionsFile::ReadKey(ini_, path_, "Section1", "Service"), "running");
}

TEST_F(OptionsFileTest, EmptyValueIsStoredAndReadsLikeAMissingOne) {
    OptionsFile::WriteKey(ini_, path_, "Section2", "LastPath", "");
    EXPECT_EQ(files_.ReadAllText(path_), "[Section2]\r\nLastPath=\r\n");
    EXPECT_EQ(OptionsFile::ReadKey(ini_, path_, "Section2", "LastPath"), "");
}

TEST_F(OptionsFileTest, ValuesAreCutToTheReadBuffer) {
    const std::string huge(40000, 'x');
    OptionsFile::WriteKey(ini_, path_, "Section2", "LastPath", huge);
    EXPECT_EQ(OptionsFile::ReadKey(ini_, path_, "Section2", "LastPath").size(), OptionsFile::kReadBufferChars - 1);
}

TEST_F(OptionsFileTest, FailedWritesAreSilent) {
    files_.Lock(path_);
    EXPECT_NO_THROW(OptionsFile::WriteKey(ini_, path_, "Section1", "Service", "running"));
    files_.Unlock(path_);
    EXPECT_EQ(OptionsFile::ReadKey(ini_, path_, "Section1", "Service"), "");
}

// "ShowTask" as the pass reads it: from the file only after it changed.
class HeldShowTask : public OptionsFileTest {
protected:
    // Reads at the given second; whether the file was read for it.
    bool ReadsFile(std::int64_t second) {
        // Compares the fake's read counter before and after the call, so true means Read went to
        // the file rather than answering from memory.
        const long before = ini_.reads;
        value_ = option_.Read(files_, ini_, second);
        return ini_.reads != before;
    }
    void Write(const std::string& value) { OptionsFile::WriteOption(files_, ini_, OptionsFile::Option::ShowTask, value); }

    // A single HeldOption bound to ShowTask keeps its remembered value and stamp across all the
    // reads of one test.
    OptionsFile::HeldOption option_{OptionsFile::Option::ShowTask};
    std::string value_;
};

TEST_F(HeldShowTask, AnUnchangedFileIsReadNoMoreOnceItsStampHasSettled) {
    Write("True");
    std::int64_t t = 1000;
    EXPECT_TRUE(ReadsFile(t));
    EXPECT_EQ(value_, "True");
    // Read again until the stamp is older than the settling time...
    while (t < 1000 + OptionsFile::HeldOption::kSettleSeconds) EXPECT_TRUE(ReadsFile(++t)) << t;
    // ... then never again while the file stays as it is.
    for (int i = 0; i < 100; ++i) EXPECT_FALSE(ReadsFile(++t));
    EXPECT_EQ(value_, "True");
    // The count is one first read, kSettleSeconds rereads and 100 reads from memory. For example,
    // with kSettleSeconds at 3 the fake must report 104 stamp lookups.
    EXPECT_EQ(files_.stamps, 1 + OptionsFile::HeldOption::kSettleSeconds + 100) << "one look at the stamp per read";
}

TEST_F(HeldShowTask, EveryChangeOfTheFileIsSeenAtTheNextRead) {
    std::int64_t t = 0;
    EXPECT_TRUE(ReadsFile(t));
    EXPECT_EQ(value_, "") << "no file";
    // Five reads let the stamp of the missing file settle, and the sixth must come from memory.
    for (int i = 0; i < 5; ++i) ReadsFile(++t);
    EXPECT_FALSE(ReadsFile(++t));

    struct Step {
        std::function<void()> change;
        const char* expected;
    };
    // Each step changes the file in its own way: a first write, a change of the same size where
    // only the time differs, and a write to another option that forces a reread without changing
    // the value. The last two steps remove the file, which reads empty, and write it again.
    const Step steps[] = {
        {[&] { Write("True"); }, "True"},
        {[&] { Write("true"); }, "true"},  // the same size
        {[&] { OptionsFile::WriteOption(files_, ini_, OptionsFile::Option::LastPath, "C:\\x.exe"); }, "true"},
        {[&] { files_.RemoveFile(path_); }, ""},
        {[&] { Write("False"); }, "False"},
    };
    for (const Step& step : steps) {
        step.change();
        // Every change must be caught on the very next second, and the option must settle again
        // after five more reads.
        EXPECT_TRUE(ReadsFile(++t));
        EXPECT_EQ(value_, step.expected);
        for (int i = 0; i < 5; ++i) ReadsFile(++t);
        EXPECT_FALSE(ReadsFile(++t));
    }
}

// A second write within the file system's time resolution leaves the same
// stamp (same time, same size); it is still seen, because the option is read
// again until the stamp has settled.
TEST_F(HeldShowTask, AWriteThatLeavesTheSameStampIsStillSeen) {
    // Freezing the fake's write time makes the second write below keep the first write's stamp.
    // ReleaseWriteTime at the end lets later writes move the stamp again.
    files_.HoldWriteTime();
    Write("True");
    EXPECT_TRUE(ReadsFile(50));
    EXPECT_EQ(value_, "True");
    const auto stamp = files_.Stamp(path_);
    Write("Echt");
    ASSERT_EQ(files_.Stamp(path_), stamp) << "the test needs the same stamp";
    // This read comes in the same second with the same stamp, yet it sees the new value, because
    // the stamp had not settled and Read went to the file.
    ReadsFile(50);  // the same second
    EXPECT_EQ(value_, "Echt");
    files_.ReleaseWriteTime();
}

TEST_F(HeldShowTask, AClockGoingBackDelaysTheTrustAndNoStampMeansReadingAlways) {
    Write("True");
    EXPECT_TRUE(ReadsFile(5000));
    // The clock drops from 5000 to 100, and the earlier settling does not carry over, so reads go
    // to the file until 100 plus kSettleSeconds.
    EXPECT_TRUE(ReadsFile(100));  // back by more than an hour
    for (std::int64_t t = 101; t < 100 + OptionsFile::HeldOption::kSettleSeconds; ++t) EXPECT_TRUE(ReadsFile(t)) << t;
    EXPECT_TRUE(ReadsFile(100 + OptionsFile::HeldOption::kSettleSeconds));
    EXPECT_FALSE(ReadsFile(200));

    // While stamp lookups fail, every read goes to the file, so a write is seen at once. The first
    // read after stamps work again still goes to the file.
    files_.stampsFail = true;
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(ReadsFile(300 + i));
    Write("False");
    ReadsFile(400);
    EXPECT_EQ(value_, "False");
    files_.stampsFail = false;
    EXPECT_TRUE(ReadsFile(401));
}

}  // namespace
}  // namespace zamber

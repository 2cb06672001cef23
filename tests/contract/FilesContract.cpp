// The file seam: what the fake must share with the Win32 file functions.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "contract/Backend.h"

namespace zamber::contract {
namespace {

class FilesContract : public ::testing::Test {
protected:
    void TearDown() override { files_->RemoveFile(path_); }
    FileBackends backends_ = MakeFileBackends();
    platform::Files* files_ = backends_.files.get();
    std::string path_ = ScratchFolder() + "\\" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
};

TEST_F(FilesContract, ProgramFolderHasNoTrailingSeparator) {
    const std::string folder = files_->ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder.back(), '\\');
    EXPECT_NE(folder.back(), '/');
}

TEST_F(FilesContract, AppendCreatesTheFileAndAddsLinesInOrder) {
    EXPECT_FALSE(files_->FileExists(path_));
    EXPECT_EQ(files_->ReadAllText(path_), std::nullopt);
    ASSERT_TRUE(files_->AppendLine(path_, "[1] ... Task: <A> wurde ausgeführt."));
    ASSERT_TRUE(files_->AppendLine(path_, ""));
    ASSERT_TRUE(files_->AppendLine(path_, "zwei"));
    EXPECT_TRUE(files_->FileExists(path_));
    EXPECT_EQ(files_->ReadAllText(path_), "[1] ... Task: <A> wurde ausgeführt.\r\n\r\nzwei\r\n");
}

TEST_F(FilesContract, RemoveDeletesOnlyExistingFiles) {
    EXPECT_FALSE(files_->RemoveFile(path_));
    ASSERT_TRUE(files_->AppendLine(path_, "x"));
    EXPECT_TRUE(files_->RemoveFile(path_));
    EXPECT_FALSE(files_->FileExists(path_));
    // The next append starts a new file.
    ASSERT_TRUE(files_->AppendLine(path_, "y"));
    EXPECT_EQ(files_->ReadAllText(path_), "y\r\n");
}

TEST_F(FilesContract, FoldersAreNotFilesAndMissingFoldersCannotBeWritten) {
    EXPECT_FALSE(files_->FileExists(ScratchFolder()));
    const std::string inMissing = ScratchFolder() + "\\no such folder\\log.txt";
    EXPECT_FALSE(files_->AppendLine(inMissing, "x"));
    EXPECT_FALSE(files_->FileExists(inMissing));
}

// The stamp tells a changed file without reading it: missing files and
// folders do not exist, every write that changes the size or comes later
// than the file system's time resolution gives another stamp.
TEST_F(FilesContract, StampTellsExistenceSizeAndWrites) {
    EXPECT_EQ(files_->Stamp(path_), platform::FileStamp{});
    EXPECT_EQ(files_->Stamp(ScratchFolder()), platform::FileStamp{});
    EXPECT_EQ(files_->Stamp(ScratchFolder() + "\\no such folder\\x.txt"), platform::FileStamp{});

    ASSERT_TRUE(files_->AppendLine(path_, "eins"));
    const auto first = files_->Stamp(path_);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->exists);
    EXPECT_EQ(first->size, 6u);
    EXPECT_EQ(files_->Stamp(path_), first) << "unchanged without a write";

    ASSERT_TRUE(files_->AppendLine(path_, "zwei"));
    const auto second = files_->Stamp(path_);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->size, 12u);
    EXPECT_NE(second, first);

    // An INI write of the same length, a while later: the time tells it.
    ASSERT_TRUE(backends_.profile->WriteKey(path_, "Section3", "ShowTask", "True"));
    const auto third = files_->Stamp(path_);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(backends_.profile->WriteKey(path_, "Section3", "ShowTask", "Wahr"));
    const auto fourth = files_->Stamp(path_);
    ASSERT_TRUE(third && fourth);
    EXPECT_EQ(fourth->size, third->size);
    EXPECT_GT(fourth->lastWrite, third->lastWrite);

    ASSERT_TRUE(files_->RemoveFile(path_));
    EXPECT_EQ(files_->Stamp(path_), platform::FileStamp{});
}

// A name that leads elsewhere is neither written nor renamed: the service
// writes with all rights, and a link planted as its log could lead a line
// into any file. (Wine shows hard links; it has no symbolic links of Windows.)
TEST_F(FilesContract, LinksAreNeitherAppendedToNorRenamed) {
    const std::string other = ScratchFolder() + "\\link-target.txt";
    const std::string plainOld = ScratchFolder() + "\\link-old.txt";
    EXPECT_FALSE(files_->IsLink(path_)) << "nothing at all";
    ASSERT_TRUE(files_->AppendLine(other, "fremd"));
    ASSERT_TRUE(files_->AppendLine(plainOld, "alt"));
    EXPECT_FALSE(files_->IsLink(other)) << "a plain file";
    EXPECT_FALSE(files_->IsLink(ScratchFolder())) << "a folder";

    ASSERT_TRUE(MakeHardLink(*files_, other, path_));
    EXPECT_TRUE(files_->IsLink(path_));
    EXPECT_TRUE(files_->IsLink(other)) << "both names of the file";
    EXPECT_FALSE(files_->AppendLine(path_, "eingeschleust"));
    EXPECT_EQ(files_->ReadAllText(other), "fremd\r\n");
    EXPECT_FALSE(files_->RenameFile(path_, ScratchFolder() + "\\link-renamed.txt"));
    EXPECT_FALSE(files_->RenameFile(plainOld, path_)) << "a link is not replaced either";
    EXPECT_TRUE(files_->FileExists(plainOld));
    EXPECT_EQ(files_->ReadAllText(other), "fremd\r\n");

    // With the second name gone the file is a plain one again.
    ASSERT_TRUE(files_->RemoveFile(path_));
    EXPECT_FALSE(files_->IsLink(other));
    EXPECT_TRUE(files_->AppendLine(other, "wieder"));
    files_->RemoveFile(other);
    files_->RemoveFile(plainOld);
}

TEST(ClockContract, NowIsAValidLocalTime) {
    auto clock = MakeClock();
    const dates::DateParts p = clock->LocalNow();
    EXPECT_GE(p.year, 2000);
    EXPECT_TRUE(p.month >= 1 && p.month <= 12);
    EXPECT_TRUE(p.day >= 1 && p.day <= 31);
    EXPECT_TRUE(p.hour >= 0 && p.hour <= 23);
    EXPECT_TRUE(p.minute >= 0 && p.minute <= 59);
    EXPECT_TRUE(p.second >= 0 && p.second <= 59);
    EXPECT_TRUE(p.millisecond >= 0 && p.millisecond <= 999);
}

TEST(ClockContract, ElapsedClockNeverGoesBack) {
    auto clock = MakeClock();
    std::int64_t previous = clock->ElapsedMilliseconds();
    EXPECT_GE(previous, 0);
    for (int i = 0; i < 1000; ++i) {
        const std::int64_t now = clock->ElapsedMilliseconds();
        EXPECT_GE(now, previous);
        previous = now;
    }
}

TEST(ClockContract, GeneralDateLeavesOutMidnight) {
    auto clock = MakeClock();
    const std::string midnight = clock->FormatGeneralDate(dates::FromParts(2002, 12, 11));
    const std::string evening = clock->FormatGeneralDate(dates::FromParts(2002, 12, 11, 17, 18, 5));
    EXPECT_EQ(midnight.find(':'), std::string::npos) << midnight;
    EXPECT_NE(midnight.find("2002"), std::string::npos) << midnight;
    EXPECT_EQ(evening.rfind(midnight + " ", 0), 0u) << evening;  // date, a blank, the time
    EXPECT_NE(evening.find("18"), std::string::npos) << evening;
    EXPECT_NE(evening.find("05"), std::string::npos) << evening;
}

}  // namespace
}  // namespace zamber::contract

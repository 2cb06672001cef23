#include <gtest/gtest.h>

#include "common/Errors.h"
#include "engine/LogFile.h"
#include "fakes/FakeFiles.h"

namespace zamber {
namespace {

TEST(LogFile, AppendsLinesInCallOrderToTheProgramFolder) {
    fakes::FakeFiles files("D:\\Apps\\Zamber");
    EXPECT_EQ(LogFile::FilePath(files), "D:\\Apps\\Zamber\\LogFile.txt");
    LogFile log(files);
    log.WriteLog("[14.12.2026 08:00:00] ... Task: <A> wurde ausgeführt.");
    EXPECT_EQ(files.ReadAllText("D:\\Apps\\Zamber\\LogFile.txt"),
              "[14.12.2026 08:00:00] ... Task: <A> wurde ausgeführt.\r\n");
    log.WriteLog("second");
    log.WriteLog("");
    EXPECT_EQ(files.ReadAllText("D:\\Apps\\Zamber\\LogFile.txt"),
              "[14.12.2026 08:00:00] ... Task: <A> wurde ausgeführt.\r\nsecond\r\n\r\n");
    EXPECT_EQ(files.appends, 3);  // one open and close per line
}

TEST(LogFile, DeletedFileIsCreatedAgainAndAFailedWriteRaises) {
    fakes::FakeFiles files;
    LogFile log(files);
    const std::string path = LogFile::FilePath(files);
    log.WriteLog("one");
    ASSERT_TRUE(files.RemoveFile(path));
    log.WriteLog("two");
    EXPECT_EQ(files.ReadAllText(path), "two\r\n");

    files.Lock(path);
    try {
        log.WriteLog("three");
        ADD_FAILURE() << "a locked log file must raise";
    } catch (const ZamberError& e) {
        EXPECT_EQ(e.Number(), kErrFileIo);
    }
    files.Unlock(path);
    log.WriteLog("four");  // nothing held from the failed write
    EXPECT_EQ(files.ReadAllText(path), "two\r\nfour\r\n");
}

}  // namespace
}  // namespace zamber

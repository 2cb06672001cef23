// The service's log through the link guard: a link is neither written nor
// renamed, and the event log hears of it once, not at every line.
#include <gtest/gtest.h>

#include "common/Errors.h"
#include "engine/LogFile.h"
#include "fakes/FakeFiles.h"
#include "fakes/FakeMessageSink.h"
#include "service/LogLinkGuard.h"

namespace zamber::service {
namespace {

class LogLinkGuardTest : public ::testing::Test {
protected:
    // Writes a line as the scheduling pass does; false when it was lost.
    bool Write(const std::string& line) {
        try {
            LogFile(guard_).WriteLog(line);
            return true;
        } catch (const ZamberError&) {
            return false;
        }
    }

    fakes::FakeFiles files_{"C:\\Zamber"};
    fakes::FakeMessageSink events_;
    LogLinkGuard guard_{files_, events_};
    const std::string log_ = "C:\\Zamber\\LogFile.txt";
    const std::string old_ = "C:\\Zamber\\LogFile.old.txt";
    const std::string elsewhere_ = "C:\\Windows\\system32\\drivers\\etc\\hosts";
};

TEST_F(LogLinkGuardTest, ALinkAsTheLogIsNotWrittenAndReportedOnce) {
    files_.AddFolder("C:\\Windows\\system32\\drivers\\etc");
    files_.Put(elsewhere_, "127.0.0.1 localhost\r\n");
    files_.MakeHardLink(elsewhere_, log_);

    EXPECT_FALSE(Write("[1] ... Task: <A> wurde ausgeführt."));
    EXPECT_FALSE(Write("[2] ... Task: <A> wurde ausgeführt."));
    EXPECT_FALSE(Write("[3] ... Task: <A> wurde ausgeführt."));
    EXPECT_EQ(files_.ReadAllText(elsewhere_), "127.0.0.1 localhost\r\n");
    ASSERT_EQ(events_.messages.size(), 1u);
    EXPECT_EQ(events_.messages[0], LogLinkGuard::RefusedText(log_, false));
    EXPECT_NE(events_.messages[0].find("\"" + log_ + "\" ist eine Verknüpfung"), std::string::npos);

    // Removed by the administrator: the service starts a new file, and a
    // link planted later is reported again.
    files_.Unlink(log_);
    EXPECT_TRUE(Write("[4] ... Task: <A> wurde ausgeführt."));
    EXPECT_EQ(files_.ReadAllText(log_), "[4] ... Task: <A> wurde ausgeführt.\r\n");
    EXPECT_EQ(events_.messages.size(), 1u);
    files_.RemoveFile(log_);
    files_.MakeHardLink(elsewhere_, log_);
    EXPECT_FALSE(Write("[5] ... Task: <A> wurde ausgeführt."));
    EXPECT_EQ(events_.messages.size(), 2u);
}

TEST_F(LogLinkGuardTest, ALinkAsTheOldLogKeepsTheFullLogWhereItIsAndIsReportedOnce) {
    files_.AddFolder("C:\\Windows\\system32\\drivers\\etc");
    files_.Put(elsewhere_, "127.0.0.1 localhost\r\n");
    files_.MakeHardLink(elsewhere_, old_);
    files_.Put(log_, std::string(LogFile::kMaxBytes, 'x'));

    EXPECT_TRUE(Write("eins"));
    EXPECT_TRUE(Write("zwei"));
    EXPECT_EQ(files_.ReadAllText(elsewhere_), "127.0.0.1 localhost\r\n");
    EXPECT_EQ(files_.FileSize(log_), LogFile::kMaxBytes + 12);  // both lines in the full log
    ASSERT_EQ(events_.messages.size(), 1u);
    EXPECT_EQ(events_.messages[0], LogLinkGuard::RefusedText(old_, true));
    EXPECT_NE(events_.messages[0].find("umbenannt"), std::string::npos);

    // Once the link is gone the full log is renamed as usual.
    files_.Unlink(old_);
    EXPECT_TRUE(Write("drei"));
    EXPECT_EQ(files_.ReadAllText(log_), "drei\r\n");
    EXPECT_EQ(files_.FileSize(old_), LogFile::kMaxBytes + 12);
    EXPECT_EQ(events_.messages.size(), 1u);
}

TEST_F(LogLinkGuardTest, PlainFilesPassThroughWithoutAWord) {
    EXPECT_TRUE(Write("eins"));
    files_.Put(log_, std::string(LogFile::kMaxBytes, 'x'));
    EXPECT_TRUE(Write("zwei"));
    EXPECT_EQ(files_.ReadAllText(log_), "zwei\r\n");
    EXPECT_TRUE(files_.FileExists(old_));
    EXPECT_TRUE(events_.messages.empty());
    EXPECT_EQ(guard_.ProgramFolder(), "C:\\Zamber");
}

}  // namespace
}  // namespace zamber::service

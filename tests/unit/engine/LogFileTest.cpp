/*
 * Checks LogFile over in-memory files. Each WriteLog call appends one line ending in CR LF to
 * LogFile.txt in the program folder and opens the file anew for that line. So a deleted file
 * reappears, and a locked one raises ZamberError with kErrFileIo without leaving anything held.
 * Once the file has reached kMaxBytes, the next write first renames it to LogFile.old.txt and
 * reports the outcome through an optional Rotation. A held file blocks the rename but never the
 * line. Line breaks inside a text become spaces, and LostLinesText words the number of lines that
 * could not be written.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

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
    // The file is created again and holds only the line written after the deletion, nothing from
    // before it.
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

// The log is renamed to LogFile.old.txt once it has reached the limit; a
// rename that fails never costs a line and is tried again at the next one.
TEST(LogFile, RotatesAtTheLimitWithoutLosingALine) {
    constexpr std::uint64_t kLimit = LogFile::kMaxBytes;
    const std::string full(kLimit, 'x');
    struct Case {
        const char* what;
        std::uint64_t sizeBefore;
        const char* oldBefore;  // nullptr: no LogFile.old.txt
        const char* held;       // a file another program holds open (no deleting), or nullptr
        LogFile::Rotation rotation;
    };
    using R = LogFile::Rotation;
    const Case cases[] = {
        {"below the limit", kLimit - 1, nullptr, nullptr, R::NotDue},
        {"at the limit", kLimit, nullptr, nullptr, R::Done},
        {"above it (the limit is new)", kLimit + 5000, nullptr, nullptr, R::Done},
        {"an older old file is replaced", kLimit, "older\r\n", nullptr, R::Done},
        {"the current file held open by a viewer", kLimit, nullptr, "LogFile.txt", R::Blocked},
        {"the old file held open", kLimit, "older\r\n", "LogFile.old.txt", R::Blocked},
        {"no file (the viewer deleted it)", 0, "older\r\n", nullptr, R::NotDue},
    };
    for (const Case& c : cases) {
        fakes::FakeFiles files("C:\\Zamber");
        const std::string path = LogFile::FilePath(files);
        const std::string old = LogFile::OldFilePath(files);
        EXPECT_EQ(old, "C:\\Zamber\\LogFile.old.txt");
        // The content is kLimit x's followed by the excess as y's, so LogFile.old.txt shows
        // exactly what was there; for kLimit + 5000 that is kLimit x's and 5000 y's.
        const std::string before = full.substr(0, std::min<std::uint64_t>(c.sizeBefore, kLimit)) +
                                   std::string(c.sizeBefore > kLimit ? c.sizeBefore - kLimit : 0, 'y');
        if (c.sizeBefore > 0) files.Put(path, before);
        if (c.oldBefore != nullptr) files.Put(old, c.oldBefore);
        // A file held open cannot be renamed or deleted, so the rotation reports Blocked while the
        // line still goes into LogFile.txt.
        if (c.held != nullptr) files.HoldOpen(files.ProgramFolder() + "\\" + c.held);

        LogFile log(files);
        // Starts as something else than expected: the call must set it.
        LogFile::Rotation outcome = c.rotation == R::Done ? R::Blocked : R::Done;
        ASSERT_NO_THROW(log.WriteLog("neu", &outcome)) << c.what;
        EXPECT_EQ(outcome, c.rotation) << c.what;
        const bool rotated = c.rotation == LogFile::Rotation::Done;
        if (rotated) {
            EXPECT_EQ(files.ReadAllText(old), before) << c.what;
            EXPECT_EQ(files.ReadAllText(path), "neu\r\n") << c.what;
        } else {
            EXPECT_EQ(files.ReadAllText(path), before + "neu\r\n") << c.what;
            EXPECT_EQ(files.ReadAllText(old), c.oldBefore ? std::optional<std::string>(c.oldBefore) : std::nullopt)
                << c.what;
        }

        // Let go: the next line makes up a rotation that is due.
        if (c.held != nullptr) files.Release(files.ProgramFolder() + "\\" + c.held);
        log.WriteLog("danach");
        const std::string current = files.ReadAllText(path).value_or("");
        const std::string older = files.ReadAllText(old).value_or("");
        // Due by now also when the first line took the file to the limit.
        const bool nowRotated = c.sizeBefore + 5 >= kLimit;
        // For kLimit - 1 bytes, "neu" plus CR LF adds 5 bytes and reaches kLimit + 4. "danach"
        // then rotates, and LogFile.old.txt holds the earlier content plus "neu".
        EXPECT_EQ(current, nowRotated ? (rotated ? "neu\r\ndanach\r\n" : "danach\r\n")
                                      : before + "neu\r\ndanach\r\n")
            << c.what;
        if (nowRotated && !rotated) {
            EXPECT_EQ(older, before + "neu\r\n") << c.what;
        }
    }
}

TEST(LogFile, OneCallIsOneLine) {
    struct Case {
        const char* text;
        const char* line;
    };
    // A CR LF pair is one break and becomes one space; any other CR or LF is a break of its own,
    // so LF followed by CR gives two spaces.
    const Case cases[] = {
        {"Task: <Nacht\r\nlauf> wurde ausgeführt.", "Task: <Nacht lauf> wurde ausgeführt."},
        {"a\nb", "a b"},
        {"a\rb", "a b"},
        {"a\n\rb", "a  b"},        // LF then CR: two breaks
        {"a\r\n\r\nb", "a  b"},  // two CR LF pairs
        {"\r\nab\r", " ab "},
        {"a\tb", "a\tb"},          // a tab does not break a line
        {"", ""},
    };
    fakes::FakeFiles files;
    LogFile log(files);
    std::string expected;
    for (const Case& c : cases) {
        // OneLine is checked alone and then through WriteLog, so the file must hold each converted
        // line plus CR LF, including an empty line for the empty text.
        EXPECT_EQ(LogFile::OneLine(c.text), c.line) << c.text;
        log.WriteLog(c.text);
        expected += std::string(c.line) + "\r\n";
    }
    EXPECT_EQ(files.ReadAllText(LogFile::FilePath(files)), expected);
}

TEST(LogFile, LostLinesReport) {
    // A count of 1 takes the singular forms Zeile and konnte; any other count takes the plural.
    EXPECT_EQ(LogFile::LostLinesText(1), "1 Zeile konnte nicht in LogFile.txt geschrieben werden");
    EXPECT_EQ(LogFile::LostLinesText(5), "5 Zeilen konnten nicht in LogFile.txt geschrieben werden");
    EXPECT_EQ(LogFile::LostLinesText(12345), "12345 Zeilen konnten nicht in LogFile.txt geschrieben werden");
}

}  // namespace
}  // namespace zamber

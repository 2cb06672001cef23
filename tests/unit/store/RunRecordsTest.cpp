/*
 * Tests run records and the files that keep them. Each run is one tab-separated line that can be
 * formatted and parsed back, with separate texts for durations and exit codes. RunRecordFiles
 * keeps a last-runs file that is replaced whole, and a history file with a size cap. When the
 * history is full it is renamed to an old file, and it is searched by task name across both.
 */
#include <gtest/gtest.h>

#include "common/Dates.h"
#include "fakes/FakeFiles.h"
#include "store/RunRecords.h"

namespace zamber {
namespace {

// Gives the serial seconds of a time on one fixed day, so records compare by exact numbers.
std::int64_t At(int hour, int minute, int second) {
    return dates::ToSerialSeconds(dates::FromParts(2026, 12, 14, hour, minute, second));
}

// Builds a finished run whose end is start plus seconds, with no process ids.
RunRecord Ended(const std::string& task, std::int64_t start, std::int64_t seconds, std::uint32_t code,
                RunOutcome outcome) {
    RunRecord r;
    r.task = task;
    r.start = start;
    r.end = start + seconds;
    r.exitCode = code;
    r.outcome = outcome;
    return r;
}

TEST(RunRecordsTest, LinesGoBothWaysAndForeignLinesAreSkipped) {
    RunRecord running;
    running.task = "Sicherung Büro";
    running.start = At(10, 35, 5);
    running.processIds = {4012, 4020};
    // Each record must survive formatting and parsing: a running one with process ids and no end,
    // a run of 26 hours, one that ends past midnight, and a refused one with no exit code.
    const RunRecord records[] = {
        running,
        Ended("Backup", At(8, 0, 0), 12, 0, RunOutcome::Succeeded),
        Ended("Backup", At(8, 0, 0), 3600 * 26, 0xC000013Au, RunOutcome::Failed),
        Ended("Copy", At(23, 59, 59), 1800, 1, RunOutcome::TimeLimit),
        {"Refused", At(1, 2, 3), At(1, 2, 3), std::nullopt, RunOutcome::Refused, {}},
    };
    for (const RunRecord& r : records) {
        const std::string line = FormatRunLine(r);
        EXPECT_EQ(ParseRunLine(line), r) << line;
    }
    // The fields are task, start, end, duration in seconds, exit code and outcome word, followed
    // by a last field that stays empty for this finished run.
    EXPECT_EQ(FormatRunLine(records[1]), "Backup\t2026-12-14 08:00:00\t2026-12-14 08:00:12\t12\t0\tsuccess\t");
    // Rejected lines include too few fields, an unknown outcome word, a date in another form, a
    // missing task name and a code that is not a number.
    for (const char* foreign : {"", "Backup", "Backup\t2026-12-14 08:00:00\t\t\t\tdone\t",
                                "Backup\t14.12.2026 08:00:00\t\t\t\trunning\t", "\t2026-12-14 08:00:00\t\t\t\trunning\t",
                                "Backup\t2026-12-14 08:00:00\t\t\tx\trunning\t", "Backup\t2026-12-14 08:00"}) {
        EXPECT_FALSE(ParseRunLine(foreign)) << foreign;
    }
}

TEST(RunRecordsTest, TextsOfDurationsAndCodes) {
    EXPECT_EQ(DurationText(0), "00:00:00");
    EXPECT_EQ(DurationText(12), "00:00:12");
    // Hours do not wrap at 24, so 26 hours and 61 seconds print as 26:01:01.
    EXPECT_EQ(DurationText(3600 * 26 + 61), "26:01:01");
    EXPECT_EQ(ExitCodeText(3), "3");
    // Exit codes print as signed 32-bit numbers.
    EXPECT_EQ(ExitCodeText(0xC000013Au), "-1073741510");
    EXPECT_TRUE(IsFailure(RunOutcome::Failed));
    EXPECT_TRUE(IsFailure(RunOutcome::TimeLimit));
    EXPECT_TRUE(IsFailure(RunOutcome::Refused));
    EXPECT_FALSE(IsFailure(RunOutcome::Succeeded));
    EXPECT_FALSE(IsFailure(RunOutcome::Replaced));
    EXPECT_FALSE(IsFailure(RunOutcome::Running));
}

TEST(RunRecordsTest, LastRunsAreReplacedWhole) {
    fakes::FakeFiles files;
    RunRecordFiles records(files);
    EXPECT_TRUE(records.ReadLastRuns().empty());
    const std::vector<RunRecord> first = {Ended("A", At(8, 0, 0), 5, 0, RunOutcome::Succeeded),
                                          Ended("B", At(8, 0, 1), 5, 2, RunOutcome::Failed)};
    ASSERT_TRUE(records.WriteLastRuns(first));
    EXPECT_EQ(records.ReadLastRuns(), first);
    const std::vector<RunRecord> second = {Ended("B", At(9, 0, 1), 5, 0, RunOutcome::Succeeded)};
    ASSERT_TRUE(records.WriteLastRuns(second));
    EXPECT_EQ(records.ReadLastRuns(), second);
    // A link in the file's place is not written through.
    files.Put(files.ProgramFolder() + "\\elsewhere.txt", "x");
    files.RemoveFile(records.LastRunsPath());
    files.Put(records.LastRunsPath(), "");
    files.MakeHardLink(records.LastRunsPath(), files.ProgramFolder() + "\\elsewhere2.txt");
    EXPECT_FALSE(records.WriteLastRuns(first));
}

TEST(RunRecordsTest, HistoryKeepsEachTasksLastRunsAcrossTheRename) {
    fakes::FakeFiles files;
    RunRecordFiles records(files);
    std::vector<RunRecord> backups;
    std::int64_t t = At(0, 0, 0);
    // Lines of two tasks until the file has been renamed once and filled again by half.
    for (int i = 0; !files.FileExists(records.OldHistoryPath()) ||
                    files.FileSize(records.HistoryPath()).value_or(0) < RunRecordFiles::kMaxHistoryBytes / 2;
         ++i) {
        // Every third run is Backup, and each run lasts one second and starts two seconds after
        // the one before.
        const RunRecord r = Ended(i % 3 == 0 ? "Backup" : "Copy", t, 1, 0, RunOutcome::Succeeded);
        ASSERT_TRUE(records.AppendHistory(r));
        if (r.task == "Backup") backups.push_back(r);
        t += 2;
    }
    // The current history file may pass the cap by no more than 200 bytes.
    EXPECT_LE(*files.FileSize(records.HistoryPath()), RunRecordFiles::kMaxHistoryBytes + 200);
    // Task names match in any case, and the 100 newest Backup runs come back oldest first, ending
    // with the last one appended.
    const auto last = records.ReadHistory("BACKUP", 100);
    ASSERT_EQ(last.size(), 100u);
    EXPECT_EQ(last.back(), backups.back());
    EXPECT_EQ(last.front(), backups[backups.size() - 100]);
    EXPECT_TRUE(records.ReadHistory("Nobody", 10).empty());
    EXPECT_EQ(records.ReadHistory("Backup", 1).size(), 1u);
}

}  // namespace
}  // namespace zamber

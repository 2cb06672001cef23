// The runs the scheduler follows: overlap choices, time limits, success
// codes, the log's end lines, the run records and the bounded failure
// entries, and runs kept over a restart of the service.
#include <gtest/gtest.h>

#include "engine/RunControl.h"
#include "store/RunRecords.h"
#include "unit/engine/EngineFixture.h"

namespace zamber {
namespace {

using testing::EngineFixture;
using testing::Values;

class RunControlTest : public EngineFixture {
protected:
    // A program task started every 5 seconds with the given run options.
    void StoreRunner(const std::string& name, Values options = {}) {
        Values v = {{"Path", "C:\\Tools\\" + name + ".exe"}, {"Interval", "5S"}};
        for (const auto& [value, text] : options) v[value] = text;
        StoreTask(name, v);
        SetPrograms(name);
    }
    // The followed runs started so far, in order.
    std::vector<std::uint64_t> Runs() {
        std::vector<std::uint64_t> runs;
        for (const auto& call : starter.starts) {
            if (call.run != 0) runs.push_back(call.run);
        }
        return runs;
    }
    std::vector<std::string> LogLines() {
        std::vector<std::string> lines;
        const std::string all = LogText();
        for (std::size_t pos = 0; pos < all.size();) {
            const auto end = all.find("\r\n", pos);
            lines.push_back(all.substr(pos, end - pos));
            pos = end == std::string::npos ? all.size() : end + 2;
        }
        return lines;
    }
    // The log lines after the stamp, of lines that contain the text.
    std::vector<std::string> LinesWith(const std::string& text) {
        std::vector<std::string> found;
        for (const std::string& line : LogLines()) {
            if (line.find(text) != std::string::npos) found.push_back(line.substr(line.find(']') + 1));
        }
        return found;
    }
    RunRecordFiles Records() { return RunRecordFiles(files); }
};

TEST_F(RunControlTest, OverlapChoicesWhileTheLastRunStillRuns) {
    struct Case {
        const char* overlap;  // as stored; nullptr: no value
        std::size_t starts;   // in 12 seconds with the first run never ending
        std::size_t skipLines;
        std::size_t endRequests;
    };
    const Case cases[] = {
        {nullptr, 3, 0, 0},      // a task stored before the choice existed starts beside its run
        {"Parallel", 3, 0, 0},
        {"skip", 1, 1, 0},       // once in the log for the run that still runs, not at every turn
        {"Restart", 3, 0, 2},    // the run before each new start is ended first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.overlap ? c.overlap : "(none)");
        starter = {};
        files = fakes::FakeFiles();
        clock.Set(2026, 12, 14, 8, 0, 0);
        Values options;
        if (c.overlap) options[kOverlapValue] = c.overlap;
        StoreRunner("Backup", options);
        Create();
        RunSeconds(12);
        EXPECT_EQ(Runs().size(), c.starts);
        EXPECT_EQ(LinesWith("der letzte Lauf läuft noch").size(), c.skipLines);
        EXPECT_EQ(starter.endRequests.size(), c.endRequests);
        for (const auto& [run, code] : starter.endRequests) EXPECT_EQ(code, kReplacedExitCode);
        if (std::string(c.overlap ? c.overlap : "") == "Restart") {
            EXPECT_EQ(LinesWith("für neuen Start beendet").size(), 2u);
            EXPECT_EQ(starter.running.size(), 1u);  // only the newest run still runs
        }
        Destroy();
    }
}

TEST_F(RunControlTest, ASkippingTaskStartsAgainOnceItsRunEnded) {
    StoreRunner("Backup", {{kOverlapValue, "Skip"}});
    Create();
    RunSeconds(11);  // starts at 0 s, skips at 5 s and 10 s
    ASSERT_EQ(Runs().size(), 1u);
    EXPECT_EQ(LinesWith("der letzte Lauf läuft noch").size(), 1u);
    starter.Finish(Runs()[0], 0);
    RunSeconds(5);  // its next turn
    EXPECT_EQ(Runs().size(), 2u);
    RunSeconds(10);  // the second run still runs: said once more, for that run
    EXPECT_EQ(LinesWith("der letzte Lauf läuft noch").size(), 2u);
}

TEST_F(RunControlTest, SuccessCodesDecideTheOutcomeAndTheEndLine) {
    struct Case {
        const char* codes;  // nullptr: no value ("0")
        std::uint32_t exitCode;
        RunOutcome outcome;
        const char* line;
    };
    const Case cases[] = {
        {nullptr, 0, RunOutcome::Succeeded, " ... Task: <Backup> beendet, Code 0, Dauer 00:00:03"},
        {nullptr, 1, RunOutcome::Failed, " ... Task: <Backup> fehlgeschlagen, Code 1, Dauer 00:00:03"},
        {"0-7", 7, RunOutcome::Succeeded, " ... Task: <Backup> beendet, Code 7, Dauer 00:00:03"},
        {"0-7", 8, RunOutcome::Failed, " ... Task: <Backup> fehlgeschlagen, Code 8, Dauer 00:00:03"},
        {"3010", 0, RunOutcome::Failed, " ... Task: <Backup> fehlgeschlagen, Code 0, Dauer 00:00:03"},
        {"-1", 0xFFFFFFFFu, RunOutcome::Succeeded, " ... Task: <Backup> beendet, Code -1, Dauer 00:00:03"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.codes ? c.codes : "(none)") + " " + std::to_string(c.exitCode));
        starter = {};
        files = fakes::FakeFiles();
        messages = {};
        clock.Set(2026, 12, 14, 8, 0, 0);
        Values options;
        if (c.codes) options[kSuccessCodesValue] = c.codes;
        StoreRunner("Backup", options);
        Create();
        Pass();
        ASSERT_EQ(Runs().size(), 1u);
        clock.Advance(3);
        starter.Finish(Runs()[0], c.exitCode);
        Pass();
        EXPECT_EQ(LinesWith("Dauer"), std::vector<std::string>{c.line});
        const auto history = Records().ReadHistory("Backup", 10);
        ASSERT_EQ(history.size(), 1u);
        EXPECT_EQ(history[0].outcome, c.outcome);
        EXPECT_EQ(history[0].exitCode, c.exitCode);
        EXPECT_EQ(history[0].Duration(), 3);
        const auto last = Records().ReadLastRuns();
        ASSERT_EQ(last.size(), 1u);
        EXPECT_EQ(last[0], history[0]);
        const bool failed = c.outcome == RunOutcome::Failed;
        ASSERT_EQ(messages.events.size(), failed ? 1u : 0u);
        if (failed) {
            EXPECT_EQ(messages.events[0].number, kEventRunFailed);
            EXPECT_EQ(messages.events[0].texts,
                      (std::vector<std::string>{"Backup", ExitCodeText(c.exitCode), c.codes ? c.codes : "0", "00:00:03"}));
        }
        Destroy();
    }
}

TEST_F(RunControlTest, TheTimeLimitEndsTheWholeRunAndSaysSo) {
    StoreRunner("Copy", {{kTimeLimitValue, "1M"}, {kOverlapValue, "Skip"}, {"Interval", "1H"}});
    Create();
    Pass();
    ASSERT_EQ(Runs().size(), 1u);
    const std::uint64_t run = Runs()[0];
    starter.AddChild(run, 7000);
    RunSeconds(59);
    EXPECT_TRUE(starter.endRequests.empty());
    RunSeconds(2);  // the limit is reached at 60 s: ended then, its end taken at the next pass
    ASSERT_EQ(starter.endRequests.size(), 1u);
    EXPECT_EQ(starter.endRequests[0], std::make_pair(run, kTimeLimitExitCode));
    EXPECT_FALSE(starter.running.contains(run));
    EXPECT_EQ(LinesWith("Zeitlimit"), std::vector<std::string>{" ... Task: <Copy> nach Zeitlimit beendet, Dauer 00:01:00"});
    const auto last = Records().ReadLastRuns();
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].outcome, RunOutcome::TimeLimit);
    ASSERT_EQ(messages.events.size(), 1u);
    EXPECT_EQ(messages.events[0].number, kEventRunTimeLimit);
    EXPECT_EQ(messages.events[0].texts, (std::vector<std::string>{"Copy", "1 Minute", "00:01:00"}));
}

TEST_F(RunControlTest, ARefusedStartIsRecordedAndEnteredOnce) {
    StoreRunner("Broken");
    starter.FailWhenContains("Broken.exe");
    Create();
    Pass();
    EXPECT_EQ(LinesWith("nicht starten").size(), 1u);  // the log's line as before
    const auto last = Records().ReadLastRuns();
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].outcome, RunOutcome::Refused);
    ASSERT_EQ(messages.events.size(), 1u);
    EXPECT_EQ(messages.events[0].number, kEventRunRefused);
    EXPECT_EQ(messages.events[0].texts, (std::vector<std::string>{"Broken", "2"}));
}

// A task that fails every 5 seconds for three hours writes a handful of
// entries: one an hour, and with each after the first the number held back.
TEST_F(RunControlTest, FailureEntriesAreBoundedPerTask) {
    StoreRunner("Flaky");
    Create();
    for (int second = 0; second < 3 * 3600 + 10; ++second) {
        Pass();
        for (const auto& [run, processes] : std::map(starter.running)) starter.Finish(run, 1);
        clock.Advance(1);
    }
    const std::size_t failures = Records().ReadHistory("Flaky", 10000).size();
    EXPECT_GT(failures, 2000u);
    std::size_t failedEntries = 0;
    std::uint64_t held = 0;
    for (const auto& e : messages.events) {
        if (e.number == kEventRunFailed) ++failedEntries;
        if (e.number == kEventRunFailuresHeld) held += std::stoull(e.texts.at(1));
    }
    EXPECT_EQ(failedEntries, 4u);  // at 0 h, 1 h, 2 h and 3 h
    EXPECT_EQ(messages.events.size(), 7u);
    EXPECT_EQ(failedEntries + held, failures - 1);  // the last failures are still held
}

TEST_F(RunControlTest, RunsStillRunningAtTheStopAreTakenUpAfterTheRestart) {
    StoreRunner("Long", {{kOverlapValue, "Skip"}});
    StoreTask("Short", {{"Path", "C:\\Tools\\Short.exe"}, {"Interval", "1H"}});
    SetPrograms("Long,Short");
    Create();
    Pass();
    ASSERT_EQ(Runs().size(), 2u);
    const std::uint64_t longRun = Runs()[0];
    const std::uint64_t shortRun = Runs()[1];
    starter.AddChild(longRun, 9000);
    Destroy();  // the service stops: nothing is ended, the runs are recorded with their processes
    EXPECT_TRUE(starter.endRequests.empty());
    EXPECT_EQ(starter.letGo.size(), 2u);
    const auto recorded = Records().ReadLastRuns();
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[0].outcome, RunOutcome::Running);
    EXPECT_EQ(recorded[0].processIds, (std::vector<std::uint32_t>{starter.starts[0].processId, 9000}));

    // Meanwhile the short run's program ended; the long one's still runs.
    starter.otherProcesses.erase(starter.starts[1].processId);
    clock.Advance(30);
    Create();
    const auto afterRestart = Records().ReadLastRuns();
    ASSERT_EQ(afterRestart.size(), 2u);
    EXPECT_EQ(afterRestart[0].outcome, RunOutcome::Running);
    EXPECT_EQ(afterRestart[1].outcome, RunOutcome::Unobserved);
    EXPECT_EQ(LinesWith("nicht beobachtet").size(), 1u);
    ASSERT_EQ(starter.running.size(), 1u);
    const std::uint64_t takenUp = starter.running.begin()->first;
    EXPECT_NE(takenUp, shortRun);
    // The long task still skips while its taken-up run runs, and its end is recorded with the whole duration.
    RunSeconds(10);
    std::size_t longStarts = 0;
    for (const auto& call : starter.starts) longStarts += call.commandLine.find("Long.exe") != std::string::npos ? 1 : 0;
    EXPECT_EQ(longStarts, 1u);
    starter.Finish(takenUp, 0);
    Pass();
    const auto history = Records().ReadHistory("Long", 10);
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].outcome, RunOutcome::Succeeded);
    EXPECT_EQ(history[0].Duration(), 40);
}

TEST_F(RunControlTest, TheIdlePassAsksTheStarterNothing) {
    StoreRunner("Backup", {{"Interval", "1H"}});
    Create();
    Pass();
    starter.Finish(Runs()[0], 0);
    RunSeconds(2);  // the end is taken
    const long takes = starter.takes;
    const long appends = files.appends;
    RunSeconds(100);
    EXPECT_EQ(starter.takes, takes);
    EXPECT_EQ(files.appends, appends);
}

TEST(RunControlTexts, TimeLimitsInWords) {
    EXPECT_EQ(TimeLimitText(60), "1 Minute");
    EXPECT_EQ(TimeLimitText(1800), "30 Minuten");
    EXPECT_EQ(TimeLimitText(7200), "2 Stunden");
    EXPECT_EQ(TimeLimitText(86400), "1 Tag");
    EXPECT_EQ(TimeLimitText(90), "90 Sekunden");
}

}  // namespace
}  // namespace zamber

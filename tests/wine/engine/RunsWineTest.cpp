// The Win32 program starter follows runs: each in a job of its own, ends read
// from its completion port, a run with its child ended at once, and runs
// let go and followed again (as across a restart of the service).
#include <gtest/gtest.h>

#include <windows.h>

#include "WineTestHelpers.h"
#include "common/Text.h"
#include "engine/TaskCommandLine.h"
#include "platform/ProgramStarter_win32.h"

namespace zamber::winetest {
namespace {

class RunsWineTest : public ::testing::Test {
protected:
    void SetUp() override { SetEnv("ZAMBER_RUN_MARKER", marker_); }
    void TearDown() override { SetEnv("ZAMBER_RUN_MARKER", std::nullopt); }

    platform::StartResult StartProbe(platform::Win32ProgramStarter& starter, const std::string& arguments) {
        return starter.Start({BuildTaskCommandLine(OwnFolder() + "\\run_probe.exe", arguments, ""), 0,
                              platform::RunIn::Service, true});
    }
    // Waits for the run's end; nothing when it does not come in time.
    std::optional<platform::RunEnd> WaitForEnd(platform::Win32ProgramStarter& starter, std::uint64_t run,
                                               int timeoutMs = 30000) {
        std::optional<platform::RunEnd> found;
        WaitUntil(
            [&] {
                for (const platform::RunEnd& end : starter.TakeEndedRuns()) {
                    if (end.run == run) found = end;
                }
                return found.has_value();
            },
            timeoutMs);
        return found;
    }
    // The process ids the probes wrote, of lines with the given word.
    std::vector<std::uint32_t> Marked(const std::string& word) {
        std::vector<std::uint32_t> ids;
        for (const std::string& line : text::Split(ReadBytes(marker_).value_or(""), '\n')) {
            const auto blank = line.find(' ');
            if (blank != std::string::npos && line.find(word) != std::string::npos) {
                ids.push_back(static_cast<std::uint32_t>(std::stoul(line.substr(0, blank))));
            }
        }
        return ids;
    }
    static bool Runs(std::uint32_t processId) {
        HANDLE p = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
        if (p == nullptr) return false;
        DWORD code = 0;
        const bool running = ::GetExitCodeProcess(p, &code) && code == STILL_ACTIVE;
        ::CloseHandle(p);
        return running;
    }
    static std::uint64_t Now() {
        FILETIME now{};
        ::GetSystemTimeAsFileTime(&now);
        return (std::uint64_t{now.dwHighDateTime} << 32) | now.dwLowDateTime;
    }

    ScratchFolder dir_{"runs"};
    std::string marker_ = dir_ / "marker.txt";
};

TEST_F(RunsWineTest, AFollowedRunEndsWithItsExitCode) {
    platform::Win32ProgramStarter starter;
    EXPECT_TRUE(starter.TakeEndedRuns().empty());  // nothing followed: nothing asked
    for (const std::uint32_t code : {0u, 3u, 0xC000013Au}) {
        const platform::StartResult started = StartProbe(starter, "300 " + std::to_string(static_cast<int>(code)));
        ASSERT_NE(started.processId, 0u);
        ASSERT_NE(started.run, 0u);
        const auto end = WaitForEnd(starter, started.run);
        ASSERT_TRUE(end) << code;
        EXPECT_EQ(end->exitCode, code);
    }
    // A start Windows refuses gives its error and no run.
    const platform::StartResult refused = starter.Start(
        {BuildTaskCommandLine(dir_ / "missing.exe", "", ""), 0, platform::RunIn::Service, true});
    EXPECT_EQ(refused.processId, 0u);
    EXPECT_EQ(refused.run, 0u);
    EXPECT_EQ(refused.error, static_cast<std::uint32_t>(ERROR_FILE_NOT_FOUND));
}

TEST_F(RunsWineTest, TheRunLastsUntilItsChildEndsAndEndsWithItWhole) {
    platform::Win32ProgramStarter starter;
    // The program ends after 200 ms; the child it started sleeps a minute.
    const platform::StartResult started = StartProbe(starter, "200 0 60000");
    ASSERT_NE(started.run, 0u);
    ASSERT_TRUE(WaitUntil([&] { return Marked("parent").size() == 1; }, 30000));
    ASSERT_TRUE(WaitUntil([&] { return !Runs(started.processId); }, 30000));
    EXPECT_FALSE(WaitForEnd(starter, started.run, 1500)) << "the child still runs";
    const std::vector<std::uint32_t> processes = starter.RunProcesses(started.run);
    ASSERT_EQ(processes.size(), 1u);  // the child alone
    const std::uint32_t child = processes[0];
    EXPECT_NE(child, started.processId);
    EXPECT_TRUE(Runs(child));
    ASSERT_TRUE(starter.EndRun(started.run, 258));
    const auto end = WaitForEnd(starter, started.run);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->exitCode, 0u);  // the program's own code: it had ended before
    EXPECT_TRUE(WaitUntil([&] { return !Runs(child); }, 10000));
}

TEST_F(RunsWineTest, ARunLetGoIsFollowedAgainByItsProcesses) {
    std::uint32_t program = 0;
    {
        platform::Win32ProgramStarter first;
        // The program and its child, both running on.
        const platform::StartResult started = StartProbe(first, "60000 5 60000");
        ASSERT_NE(started.run, 0u);
        program = started.processId;
        ASSERT_TRUE(WaitUntil([&] { return Marked("run").size() == 1 && Marked("parent").size() == 1; }, 30000));
        const std::vector<std::uint32_t> processes = first.RunProcesses(started.run);
        ASSERT_EQ(processes.size(), 2u);
        EXPECT_EQ(processes[0], program);  // the program first
        EXPECT_EQ(processes[1], Marked("run")[0]);
        first.LetGo(started.run);
    }  // the starter goes as the service stops: its run goes on
    ASSERT_TRUE(Runs(program));
    platform::Win32ProgramStarter second;
    const std::uint32_t ids[] = {program};
    // A process made after the record only reuses the id.
    EXPECT_EQ(second.FollowProcesses(ids, 1), 0u);
    const std::uint64_t run = second.FollowProcesses(ids, Now());
    ASSERT_NE(run, 0u);
    EXPECT_FALSE(WaitForEnd(second, run, 1000));
    ASSERT_TRUE(second.EndRun(run, 7));
    const auto end = WaitForEnd(second, run);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->exitCode, 7u);
    EXPECT_FALSE(Runs(program));
    EXPECT_TRUE(Runs(Marked("run")[0])) << "the child was not taken up: it goes on";
    HANDLE child = ::OpenProcess(PROCESS_TERMINATE, FALSE, Marked("run")[0]);
    if (child != nullptr) {
        ::TerminateProcess(child, 0);
        ::CloseHandle(child);
    }
    const std::uint32_t gone[] = {program};
    EXPECT_EQ(second.FollowProcesses(gone, Now()), 0u);
}

}  // namespace
}  // namespace zamber::winetest

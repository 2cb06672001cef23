// Records every program start instead of starting anything. Where the
// program would run is decided as the Win32 starter decides it (PlanStart
// on the session fake). A start fails (process id 0) when the command line
// contains one of the failing texts.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fakes/FakeUserSession.h"
#include "platform/ProgramStarter.h"

namespace zamber::fakes {

class FakeProgramStarter : public platform::ProgramStarter {
public:
    struct StartCall {
        std::string commandLine;
        int windowStyle = 0;
        std::uint32_t processId = 0;
        platform::RunIn runIn = platform::RunIn::Service;
        platform::StartPlan::As as = platform::StartPlan::As::Service;
        bool userDesktop = false;
        bool userEnvironment = false;
        std::uint64_t run = 0;  // the followed run's number; 0: not followed
    };

    platform::StartResult Start(const platform::StartRequest& request) override;
    std::string CommandInterpreter() override { return commandInterpreter; }
    std::vector<platform::RunEnd> TakeEndedRuns() override;
    bool EndRun(std::uint64_t run, std::uint32_t exitCode) override;
    std::vector<std::uint32_t> RunProcesses(std::uint64_t run) override;
    std::uint64_t FollowProcesses(std::span<const std::uint32_t> processIds, std::uint64_t createdBefore) override;
    void LetGo(std::uint64_t run) override;

    // The run's processes end; the program's with this exit code.
    void Finish(std::uint64_t run, std::uint32_t exitCode);
    // The program of the run starts another process.
    void AddChild(std::uint64_t run, std::uint32_t processId);
    // The followed runs still running, by number: their processes, the program's first.
    std::map<std::uint64_t, std::vector<std::uint32_t>> running;
    // Processes that exist without a followed run (left from before a restart), for FollowProcesses.
    std::set<std::uint32_t> otherProcesses;
    // Every EndRun asked for, and every run let go.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> endRequests;
    std::vector<std::uint64_t> letGo;
    long takes = 0;  // calls of TakeEndedRuns

    // Starts with a command line that contains this text fail.
    void FailWhenContains(std::string_view text) { failing_.emplace_back(text); }

    // Runs during every start, as another program may act while Windows starts one.
    std::function<void(std::string_view commandLine)> whileStarting;

    std::string commandInterpreter = "C:\\Windows\\system32\\cmd.exe";
    // Every start tried: started, failed or refused for want of a user.
    std::vector<StartCall> starts;
    std::uint32_t nextProcessId = 4000;
    // Who is logged on; by default a user at the console.
    FakeUserSession sessions;

private:
    std::vector<std::string> failing_;
    std::vector<platform::RunEnd> ended_;
    std::uint64_t nextRun_ = 1;
};

}  // namespace zamber::fakes

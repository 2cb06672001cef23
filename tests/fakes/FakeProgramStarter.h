// Records every program start instead of starting anything. Where the
// program would run is decided as the Win32 starter decides it (PlanStart
// on the session fake). A start fails (process id 0) when the command line
// contains one of the failing texts.
#pragma once

#include <functional>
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
    };

    platform::StartResult Start(const platform::StartRequest& request) override;
    std::string CommandInterpreter() override { return commandInterpreter; }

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
};

}  // namespace zamber::fakes

#include "fakes/FakeProgramStarter.h"

namespace zamber::fakes {

platform::StartResult FakeProgramStarter::Start(const platform::StartRequest& request) {
    if (whileStarting) whileStarting(request.commandLine);
    const platform::StartPlan plan = platform::PlanStart(request.runIn, sessions);
    std::uint32_t pid = plan.Starts() ? nextProcessId : 0;
    for (const auto& f : failing_) {
        if (request.commandLine.find(f) != std::string_view::npos) pid = 0;
    }
    if (pid != 0) nextProcessId += 4;
    starts.push_back({std::string(request.commandLine), request.windowStyle, pid, request.runIn, plan.as,
                      plan.userDesktop, plan.logon && plan.logon->Environment() != nullptr});
    return {pid, plan.as == platform::StartPlan::As::NoUser};
}

}  // namespace zamber::fakes

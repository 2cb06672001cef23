/*
 * Stands in for starting programs: Start decides where a program would run with PlanStart over the
 * session fake, hands out process ids and records each attempt in starts. A followed start gets a
 * run number whose processes stay in running until Finish or EndRun ends it. An ended run goes to
 * a list that TakeEndedRuns hands over once. FollowProcesses and LetGo move processes between
 * running and otherProcesses.
 */
#include "fakes/FakeProgramStarter.h"

#include <algorithm>
#include <utility>

namespace zamber::fakes {

platform::StartResult FakeProgramStarter::Start(const platform::StartRequest& request) {
    // The hook runs before planning, so changes it makes to sessions or failing texts already
    // apply to this start.
    if (whileStarting) whileStarting(request.commandLine);
    const platform::StartPlan plan = platform::PlanStart(request.runIn, sessions);
    std::uint32_t pid = plan.Starts() ? nextProcessId : 0;
    for (const auto& f : failing_) {
        // Any failing text in the command line forces id 0, even when the plan would start the
        // program.
        if (request.commandLine.find(f) != std::string_view::npos) pid = 0;
    }
    // Only started programs use an id: from 4000, ids go 4000, 4004, 4008.
    if (pid != 0) nextProcessId += 4;
    // Only a started and followed program gets a run number; 0 means not followed.
    const std::uint64_t run = pid != 0 && request.follow ? nextRun_++ : 0;
    if (run != 0) running[run] = {pid};
    starts.push_back({std::string(request.commandLine), request.windowStyle, pid, request.runIn, plan.as,
                      plan.userDesktop, plan.logon && plan.logon->Environment() != nullptr, run});
    platform::StartResult result{pid, plan.as == platform::StartPlan::As::NoUser, run, 0};
    // A start refused for want of a user reports no error; any other failure reports 2.
    if (pid == 0 && !result.noUserLoggedOn) result.error = 2;  // ERROR_FILE_NOT_FOUND
    return result;
}

std::vector<platform::RunEnd> FakeProgramStarter::TakeEndedRuns() {
    ++takes;
    // Empties the list as it hands it over, so each end is taken once.
    return std::exchange(ended_, {});
}

void FakeProgramStarter::Finish(std::uint64_t run, std::uint32_t exitCode) {
    // Only a run still in running ends, so a second Finish adds no second end.
    if (running.erase(run) != 0) ended_.push_back({run, exitCode});
}

void FakeProgramStarter::AddChild(std::uint64_t run, std::uint32_t processId) {
    const auto r = running.find(run);
    if (r != running.end()) r->second.push_back(processId);
}

bool FakeProgramStarter::EndRun(std::uint64_t run, std::uint32_t exitCode) {
    endRequests.emplace_back(run, exitCode);
    if (!running.contains(run)) return false;
    Finish(run, exitCode);
    return true;
}

std::vector<std::uint32_t> FakeProgramStarter::RunProcesses(std::uint64_t run) {
    const auto r = running.find(run);
    return r == running.end() ? std::vector<std::uint32_t>{} : r->second;
}

std::uint64_t FakeProgramStarter::FollowProcesses(std::span<const std::uint32_t> processIds, std::uint64_t) {
    std::vector<std::uint32_t> living;
    for (std::uint32_t pid : processIds) {
        // Only ids in otherProcesses are followed, and each is taken out of that set;
        // createdBefore is not looked at.
        if (otherProcesses.erase(pid) != 0) living.push_back(pid);
    }
    if (living.empty()) return 0;
    const std::uint64_t run = nextRun_++;
    running[run] = living;
    return run;
}

void FakeProgramStarter::LetGo(std::uint64_t run) {
    letGo.push_back(run);
    const auto r = running.find(run);
    if (r == running.end()) return;
    // The run's processes go back to otherProcesses, so FollowProcesses can follow them again.
    for (std::uint32_t pid : r->second) otherProcesses.insert(pid);
    running.erase(r);
}

}  // namespace zamber::fakes

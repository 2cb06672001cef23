// Starts programs with CreateProcessW, or with CreateProcessAsUserW as the
// user logged on at the console. A followed run is created suspended, put
// into a job object of its own (so that every process it starts belongs to
// it) and then resumed; the jobs report to one completion port, which
// TakeEndedRuns reads without waiting. Where Windows keeps a process out of
// a job (an old Windows whose service runs in a job of its own), and for
// processes taken up after a restart, a thread-pool wait on each process
// posts its end to the same port.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/ProgramStarter.h"
#include "platform/UserSession.h"

namespace zamber::platform {

class Win32ProgramStarter : public ProgramStarter {
public:
    // Asks Windows for the console's user.
    Win32ProgramStarter();
    // Asks this seam for the console's user.
    explicit Win32ProgramStarter(UserSession& sessions);
    ~Win32ProgramStarter() override;

    StartResult Start(const StartRequest& request) override;
    std::string CommandInterpreter() override;
    std::vector<RunEnd> TakeEndedRuns() override;
    bool EndRun(std::uint64_t run, std::uint32_t exitCode) override;
    std::vector<std::uint32_t> RunProcesses(std::uint64_t run) override;
    std::uint64_t FollowProcesses(std::span<const std::uint32_t> processIds, std::uint64_t createdBefore) override;
    void LetGo(std::uint64_t run) override;

private:
    struct Run;
    // Follows a started process (suspended) and resumes it: in a job where
    // Windows allows it, else by a wait.
    void Follow(std::uint64_t run, void* process, void* thread, std::uint32_t processId);
    // Waits for the process on the thread pool (taking over the handle); its end is posted to the port.
    bool Wait(std::uint64_t run, Run& r, void* process, std::uint32_t processId);
    void Close(Run& r);

    std::unique_ptr<UserSession> own_;
    UserSession& sessions_;
    void* port_ = nullptr;  // the completion port of every followed run
    std::uint64_t nextRun_ = 1;
    std::map<std::uint64_t, std::unique_ptr<Run>> runs_;
};

}  // namespace zamber::platform

// Seam: starting a program from a command line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zamber::platform {

// The longest command line Windows starts a program with, in UTF-16 units,
// the terminating null included.
inline constexpr std::size_t kMaxCommandLineUnits = 32767;

// Where a started program runs.
enum class RunIn : std::uint8_t {
    Service,      // as the service itself: LocalSystem, session 0, on no desktop a user sees
    UserSession,  // as the user logged on at the console, on that user's desktop
};

struct StartRequest {
    std::string_view commandLine;
    int windowStyle = 0;  // 1: normal window with focus; 0: hidden
    RunIn runIn = RunIn::Service;
    // Follow the run to its end: the program and every process it starts
    // (its job), reported by TakeEndedRuns. Not followed: started and let go.
    bool follow = false;
};

struct StartResult {
    std::uint32_t processId = 0;  // 0: not started
    // RunIn::UserSession found nobody logged on at the console: nothing was tried.
    bool noUserLoggedOn = false;
    // The number of a followed run (never 0); 0 when not followed or not started.
    std::uint64_t run = 0;
    // Why Windows refused the start (its error number); 0 when it started.
    std::uint32_t error = 0;
};

// A followed run whose processes have all ended.
struct RunEnd {
    std::uint64_t run = 0;
    // The exit code of the program started; nothing when it cannot be told
    // (a run taken up again after a restart whose program had ended before).
    std::optional<std::uint32_t> exitCode;
};

class ProgramStarter {
public:
    virtual ~ProgramStarter() = default;

    // Starts the program; processId 0 when it cannot be started, also for a
    // command line longer than kMaxCommandLineUnits.
    virtual StartResult Start(const StartRequest& request) = 0;
    // The command interpreter named by ComSpec (full path); "" when unset.
    virtual std::string CommandInterpreter() = 0;

    // The followed runs that have ended since the last call, each once. Never
    // waits; costs one look at a queue when nothing ended.
    virtual std::vector<RunEnd> TakeEndedRuns() = 0;
    // Ends every process of a followed run; its end is then reported by
    // TakeEndedRuns. False when the run is not followed or cannot be ended.
    virtual bool EndRun(std::uint64_t run, std::uint32_t exitCode) = 0;
    // The ids of the processes of a followed run that still run.
    virtual std::vector<std::uint32_t> RunProcesses(std::uint64_t run) = 0;
    // Follows processes of a run started before this object existed (by the
    // service before a restart): those of the ids that still exist and were
    // created before `createdBefore` (UTC, 100-ns units since 1601, as file
    // times: a process made later only reuses the id). The first id is the
    // program started; its exit code is reported when it is among them.
    // 0 when none of them runs any more.
    virtual std::uint64_t FollowProcesses(std::span<const std::uint32_t> processIds, std::uint64_t createdBefore) = 0;
    // Stops following a run; its processes go on running.
    virtual void LetGo(std::uint64_t run) = 0;
};

}  // namespace zamber::platform

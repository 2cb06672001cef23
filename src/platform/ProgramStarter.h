// Seam: starting a program from a command line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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
};

struct StartResult {
    std::uint32_t processId = 0;  // 0: not started
    // RunIn::UserSession found nobody logged on at the console: nothing was tried.
    bool noUserLoggedOn = false;
};

class ProgramStarter {
public:
    virtual ~ProgramStarter() = default;

    // Starts the program; processId 0 when it cannot be started, also for a
    // command line longer than kMaxCommandLineUnits.
    virtual StartResult Start(const StartRequest& request) = 0;
    // The command interpreter named by ComSpec (full path); "" when unset.
    virtual std::string CommandInterpreter() = 0;
};

}  // namespace zamber::platform

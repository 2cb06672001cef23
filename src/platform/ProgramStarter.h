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

class ProgramStarter {
public:
    virtual ~ProgramStarter() = default;

    // windowStyle 1: normal window with focus; 0: hidden. Returns the process
    // id, 0 when the program cannot be started, also for a command line
    // longer than kMaxCommandLineUnits.
    virtual std::uint32_t Start(std::string_view commandLine, int windowStyle) = 0;
    // The command interpreter named by ComSpec (full path); "" when unset.
    virtual std::string CommandInterpreter() = 0;
};

}  // namespace zamber::platform

// Seam: starting a program from a command line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zamber::platform {

class ProgramStarter {
public:
    virtual ~ProgramStarter() = default;

    // windowStyle 1: normal window with focus; 0: hidden. Returns the process
    // id, 0 when the program cannot be started, also for a command line
    // longer than Windows allows (32,767 UTF-16 units with the terminator).
    virtual std::uint32_t Start(std::string_view commandLine, int windowStyle) = 0;
    // The command interpreter named by ComSpec (full path); "" when unset.
    virtual std::string CommandInterpreter() = 0;
};

}  // namespace zamber::platform

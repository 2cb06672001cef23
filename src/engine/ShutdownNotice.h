// Our own notice before a reboot or shutdown: zambernotice.exe, which the
// service starts in the logged-on user's session once Windows has taken a
// request with a warning period. It shows the warning with a countdown and
// lets the user cancel the ending ("Abbrechen"). The command line between the
// two programs is fixed here, built by the service and read by the notice:
//     "<program folder>\zambernotice.exe" reboot|shutdown <seconds> "<task name>"
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/TaskKind.h"

namespace zamber::ShutdownNotice {

// The notice's program file, beside the service's.
inline constexpr const char* kProgramFileName = "zambernotice.exe";
// The words for the kind of ending on its command line.
inline constexpr const char* kRestartWord = "reboot";
inline constexpr const char* kPowerOffWord = "shutdown";

struct Arguments {
    WindowsEnding ending = WindowsEnding::Restart;  // Restart or PowerOff
    std::uint32_t seconds = 0;                      // the warning period, 1 to Shutdown::kMaxWarningSeconds
    std::string task;                               // the task's name, only ever shown

    friend bool operator==(const Arguments&, const Arguments&) = default;
};

// One argument as CommandLineToArgvW and the C runtime split it again: in
// double quotes, a quote inside as \" and backslashes before a quote (or the
// closing one) doubled.
std::string QuoteArgument(std::string_view argument);

// The notice's program file in the given folder (the service's own).
std::string ProgramPath(std::string_view programFolder);

// The command line the service starts the notice with, the program by its
// full path in the given folder (no search path).
std::string CommandLine(std::string_view programFolder, const Arguments& arguments);

// The notice's arguments (without the program's own name), strictly: exactly
// the kind word (in lower case), the seconds (digits, no leading zero, 1 to
// the longest warning period) and a task name (not empty, no control
// characters, at most 255 UTF-16 units). Nothing for anything else.
std::optional<Arguments> Parse(const std::vector<std::string>& arguments);

}  // namespace zamber::ShutdownNotice

// The command line a normal task is started with.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/ProgramStarter.h"

namespace zamber {

// The program path quoted (unless it already starts with a quote), a blank and
// the parameters when there are any. Batch files (.bat, .cmd) are handed to
// the given command interpreter explicitly:
//   "C:\Windows\system32\cmd.exe" /s /c ""C:\My Dir\job.bat" params"
// (/s makes cmd strip exactly the outer pair of quotes, whatever the inner
// text holds). Without an interpreter a batch file is started like a program.
// Returns "" for an empty path: there is nothing to start.
std::string BuildTaskCommandLine(std::string_view path, std::string_view parameters,
                                 std::string_view commandInterpreter);

using platform::kMaxCommandLineUnits;

// True when the command line (UTF-8) fits within kMaxCommandLineUnits with its
// terminator. A longer one is not handed to Windows at all: Windows refuses
// it, and wine would start the program with it.
bool FitsCommandLine(std::string_view commandLine);

// True when the program named by the path (quoted or not) ends in .bat or .cmd.
bool IsBatchFile(std::string_view path);

}  // namespace zamber

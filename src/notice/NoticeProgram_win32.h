// The whole notice program as a function of its abort seam (the tests run
// it with a stand-in for AbortSystemShutdownW).
#pragma once

#include <windows.h>

#include "platform/ShutdownAbort.h"

namespace zamber::notice {

// Exit codes.
inline constexpr int kExitDone = 0;          // shown and closed (by the user, a cancel or at zero)
inline constexpr int kExitNoWindow = 1;      // Windows refused the window
inline constexpr int kExitBadArguments = 2;  // arguments refused: nothing shown

// Reads this process's command line, shows the notice and returns when it is closed.
int RunNoticeProgram(HINSTANCE instance, platform::ShutdownAbort& abort);

}  // namespace zamber::notice

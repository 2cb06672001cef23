// zambersvc as a function: the program with the power seam it is handed, so
// that a test program can run the real service with a stand-in that records
// reboots and shutdowns instead of asking Windows for them.
#pragma once

#include "platform/Power.h"

namespace zamber::service {

// Runs zambersvc with the command line of this process; its exit code.
int RunServiceProgram(platform::Power& power);

}  // namespace zamber::service

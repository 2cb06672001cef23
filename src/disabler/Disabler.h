// zamberdisabler's one job: disable the service "ZBD", then stop it. Nothing
// is shown; the exit code tells a script what came of it. The second step
// runs whatever the first gave, and the program does not wait for the
// service to reach the stopped state.
#pragma once

#include "platform/ServiceControl.h"

namespace zamber::disabler {

inline constexpr const char* kTitle = "Orvik Disabler";

// The exit codes (the README lists them).
enum ExitCode : int {
    kDone = 0,          // disabled, and stopped (the stop request accepted) or not running
    kNotInstalled = 2,  // there is no service "ZBD": nothing to disable, nothing of it runs
    kAccessDenied = 3,  // not run as an administrator: nothing could be changed
    kServiceError = 4,  // another failure: not disabled, or the stop refused (e.g. still starting)
};

// Sets the start type to disabled, sends the stop request, and returns the
// exit code. Never raises.
int DisableAndStop(platform::ServiceControl& scm);

}  // namespace zamber::disabler

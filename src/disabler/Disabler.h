// zamberdisabler's one job: disable the service "ZBD", then stop it.
// Failures are swallowed; the second step runs whatever the first gave.
#pragma once

#include "platform/ServiceControl.h"

namespace zamber::disabler {

inline constexpr const char* kTitle = "Orvik Disabler";

void DisableAndStop(platform::ServiceControl& scm);

}  // namespace zamber::disabler

// What the windows of the management program are given: the platform seams,
// the desktop (Ui), the event rule and the program's name.
#pragma once

#include <string>

#include "manager/model/Events.h"
#include "platform/PathSecurity.h"
#include "platform/Platform.h"
#include "platform/ServiceControl.h"
#include "platform/Ui.h"

namespace zamber::manager {

struct ManagerContext {
    platform::Platform& platform;  // registry, options file, files, clock, ...
    platform::ServiceControl& services;
    platform::Ui& ui;
    EventContext& events;
    // The running program file's name without its extension ("zamber"): the
    // application name of the per-user settings and the source of raised errors.
    std::string appName;
    // Who may change a task's program (the warning when the editor saves).
    platform::PathSecurity& pathSecurity;
};

}  // namespace zamber::manager

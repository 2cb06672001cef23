// Brings the task overview into zamber.exe: the registry watches that tell
// it when the tasks changed and when the service published new timings, and
// the overview window, made when the main window first shows it (and anew
// after the user closed it). The generic form view draws it from its layout
// table.
#pragma once

#include "manager/model/MainForm.h"
#include "manager/model/ManagerContext.h"
#include "manager/model/TaskOverviewForm.h"
#include "platform/RegistryWatch_win32.h"

namespace zamber::manager::win32 {

class TaskOverviewWiring {
public:
    // Registers the overview with the main window; lives as long as the main window.
    TaskOverviewWiring(MainForm& mainForm, ManagerContext& context);
    TaskOverviewWiring(const TaskOverviewWiring&) = delete;
    TaskOverviewWiring& operator=(const TaskOverviewWiring&) = delete;

private:
    platform::Win32RegistryWatch storeWatch_;
    platform::Win32RegistryWatch nextRunsWatch_;
    TaskOverviewEnvironment environment_;
};

}  // namespace zamber::manager::win32

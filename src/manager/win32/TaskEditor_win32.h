// Brings the task editor into zamber.exe: the program's one task store with
// the writers' lock it shares with zamberctl, a watch on the store's keys
// that tells the editor when to list the tasks again,
// the event log that the service lookup writes to (under the service's event
// source, whose message table shows the text as written), a pause that sleeps
// until a message comes while the editor waits for the service, and the
// editor window, made when the main window first shows it (and anew after the
// user closed it). The generic form view draws it from its layout table.
#pragma once

#include "manager/model/MainForm.h"
#include "manager/model/ManagerContext.h"
#include "manager/model/SharedTaskStore.h"
#include "manager/model/TaskEditorForm.h"
#include "platform/EventLog_win32.h"
#include "platform/RegistryWatch_win32.h"
#include "platform/WriterLock_win32.h"

namespace zamber::manager::win32 {

class TaskEditorWiring {
public:
    // Registers the editor with the main window; lives as long as the main window.
    TaskEditorWiring(MainForm& mainForm, ManagerContext& context);
    TaskEditorWiring(const TaskEditorWiring&) = delete;
    TaskEditorWiring& operator=(const TaskEditorWiring&) = delete;

private:
    platform::Win32WriterLock writerLock_;
    platform::Win32RegistryWatch storeWatch_;
    SharedTaskStore store_;
    platform::Win32EventLog eventLog_;
    TaskEditorEnvironment environment_;
};

}  // namespace zamber::manager::win32

/*
 * Builds the task editor's parts in member order: the writers' lock, then the store that uses it,
 * the event log and the environment that refers to them. The constructor then registers a factory
 * with the main form that makes a TaskEditorForm on the shared environment whenever one is needed.
 */
#include "manager/win32/TaskEditor_win32.h"

#include <windows.h>

#include <memory>

#include "store/StoreLock.h"
#include "svcctl/ServiceByName.h"

namespace zamber::manager::win32 {

namespace {

// How long one pause of a wait lasts at most when no message comes.
constexpr DWORD kIdleMs = 50;

}  // namespace

TaskEditorWiring::TaskEditorWiring(MainForm& mainForm, ManagerContext& context)
    : writerLock_(kStoreLockName),
      store_(context.platform, &writerLock_),
      eventLog_(ServiceByName::kServiceName),
      environment_{store_, eventLog_,
                   [&ui = context.ui] {
                       ::MsgWaitForMultipleObjectsEx(0, nullptr, kIdleMs, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
                       ui.DoEvents();
                   },
                   &storeWatch_} {
    // The factory captures this and the context, so both must live while the main form can still
    // call it.
    mainForm.SetChildFactory(MainForm::Child::TaskEditor, [&context, this] {
        return std::make_unique<TaskEditorForm>(context, environment_);
    });
}

}  // namespace zamber::manager::win32

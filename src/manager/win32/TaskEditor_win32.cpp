#include "manager/win32/TaskEditor_win32.h"

#include <windows.h>

#include <memory>

#include "svcctl/ServiceByName.h"

namespace zamber::manager::win32 {

namespace {

// How long one pause of a wait lasts at most when no message comes.
constexpr DWORD kIdleMs = 50;

}  // namespace

TaskEditorWiring::TaskEditorWiring(MainForm& mainForm, ManagerContext& context)
    : store_(context.platform),
      eventLog_(ServiceByName::kServiceName),
      environment_{store_, eventLog_, [&ui = context.ui] {
                       ::MsgWaitForMultipleObjectsEx(0, nullptr, kIdleMs, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
                       ui.DoEvents();
                   }} {
    mainForm.SetChildFactory(MainForm::Child::TaskEditor, [&context, this] {
        return std::make_unique<TaskEditorForm>(context, environment_);
    });
}

}  // namespace zamber::manager::win32

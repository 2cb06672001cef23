#include "manager/win32/TaskEditor_win32.h"

#include <memory>

namespace zamber::manager::win32 {

TaskEditorWiring::TaskEditorWiring(MDIForm1& mainForm, ManagerContext& context)
    : scheduler_(context.platform), environment_{scheduler_} {
    mainForm.SetChildFactory(MDIForm1::Child::TaskEditor, [&context, this] {
        return std::make_unique<frmTestSched>(context, environment_);
    });
}

}  // namespace zamber::manager::win32

/*
 * Registers a factory that makes a TaskOverviewForm on an environment holding both registry
 * watches.
 */
#include "manager/win32/TaskOverview_win32.h"

#include <memory>

namespace zamber::manager::win32 {

TaskOverviewWiring::TaskOverviewWiring(MainForm& mainForm, ManagerContext& context)
    : environment_{storeWatch_, &nextRunsWatch_} {
    mainForm.SetChildFactory(MainForm::Child::TaskOverview, [&context, this] {
        return std::make_unique<TaskOverviewForm>(context, environment_);
    });
}

}  // namespace zamber::manager::win32

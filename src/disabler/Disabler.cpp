#include "disabler/Disabler.h"

#include "svcctl/ServiceByName.h"

namespace zamber::disabler {

void DisableAndStop(platform::ServiceControl& scm) {
    modMain::ServiceCtl ctl{scm, modMain::FailureMode::Swallow, kTitle};
    modMain::SetServiceStartType(ctl, modMain::kServiceName, 4);
    modMain::StopNTService(ctl, modMain::kServiceName);
}

}  // namespace zamber::disabler

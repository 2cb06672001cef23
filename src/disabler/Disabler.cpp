#include "disabler/Disabler.h"

#include "svcctl/ServiceByName.h"

namespace zamber::disabler {

void DisableAndStop(platform::ServiceControl& scm) {
    ServiceByName::ServiceAccess ctl{scm, ServiceByName::FailureMode::Swallow, kTitle};
    ServiceByName::SetStartType(ctl, ServiceByName::kServiceName, 4);
    ServiceByName::Stop(ctl, ServiceByName::kServiceName);
}

}  // namespace zamber::disabler

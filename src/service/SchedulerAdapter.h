// The scheduler object of the engine behind the host's Scheduler interface.
#pragma once

#include <memory>

#include "platform/Platform.h"
#include "service/ServiceHost.h"

namespace zamber::service {

// Creates a TaskScheduler, which loads every stored task. May raise.
std::unique_ptr<Scheduler> MakeTaskScheduler(platform::Platform& platform);

}  // namespace zamber::service

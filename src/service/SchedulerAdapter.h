// The scheduler object of the engine behind the host's Scheduler interface.
#pragma once

#include <memory>

#include "platform/Platform.h"
#include "platform/RegistryWatch.h"
#include "service/ServiceHost.h"

namespace zamber::service {

// Creates a TaskScheduler, which loads every stored task. May raise. With a
// watch on the store, the passes read the registry only after it changed.
std::unique_ptr<Scheduler> MakeTaskScheduler(platform::Platform& platform, platform::RegistryWatch* watch = nullptr);

}  // namespace zamber::service

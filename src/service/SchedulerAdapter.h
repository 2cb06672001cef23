// The engine's scheduler over the task store, behind the host's Scheduler interface.
#pragma once

#include <memory>

#include "platform/Platform.h"
#include "platform/RegistryWatch.h"
#include "service/ServiceHost.h"

namespace zamber::service {

// Creates the task store, which loads the stored tasks in the host's steps
// (LoadStep), and after the last step the scheduler over it. May raise. With
// a watch on the store, the passes read the registry only after it changed.
std::unique_ptr<Scheduler> MakeScheduler(platform::Platform& platform, platform::RegistryWatch* watch = nullptr);

}  // namespace zamber::service

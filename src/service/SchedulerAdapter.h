// The engine's scheduler over the task store, behind the host's Scheduler interface.
#pragma once

#include <functional>
#include <memory>

#include "platform/Platform.h"
#include "platform/RegistryWatch.h"
#include "service/ServiceHost.h"

namespace zamber::service {

// Creates the task store, which loads every stored task, calling progress
// now and then while it does, and the scheduler over it. May raise. With a
// watch on the store, the passes read the registry only after it changed.
std::unique_ptr<Scheduler> MakeScheduler(platform::Platform& platform, platform::RegistryWatch* watch = nullptr,
                                         const std::function<void()>& progress = {});

}  // namespace zamber::service

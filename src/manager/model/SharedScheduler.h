// The management program's one scheduler object: created the first time the
// task editor needs it and kept for the whole run, however often the editor
// is opened and closed. An error of its creation reaches the handler that
// asked for it (and so ends the program, by the event rule).
#pragma once

#include <memory>

#include "engine/TaskScheduler.h"
#include "platform/Platform.h"

namespace zamber::manager {

class SharedScheduler {
public:
    explicit SharedScheduler(platform::Platform& platform) : platform_(platform) {}
    SharedScheduler(const SharedScheduler&) = delete;
    SharedScheduler& operator=(const SharedScheduler&) = delete;

    TaskScheduler& Get() {
        if (!scheduler_) scheduler_ = std::make_unique<TaskScheduler>(platform_);
        return *scheduler_;
    }
    bool Created() const { return scheduler_ != nullptr; }

private:
    platform::Platform& platform_;
    std::unique_ptr<TaskScheduler> scheduler_;
};

}  // namespace zamber::manager

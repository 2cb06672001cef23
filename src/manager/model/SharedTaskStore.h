// The management program's one task store: created the first time the task
// editor needs it and kept for the whole run, however often the editor is
// opened and closed. An error of its creation reaches the handler that asked
// for it (and so ends the program, by the event rule).
#pragma once

#include <memory>

#include "platform/Platform.h"
#include "platform/WriterLock.h"
#include "store/TaskStore.h"

namespace zamber::manager {

class SharedTaskStore {
public:
    // lock: the writers' lock the store takes around its writes (nullptr: none).
    explicit SharedTaskStore(platform::Platform& platform, platform::WriterLock* lock = nullptr)
        : platform_(platform), lock_(lock) {}
    SharedTaskStore(const SharedTaskStore&) = delete;
    SharedTaskStore& operator=(const SharedTaskStore&) = delete;

    TaskStore& Get() {
        if (!store_) {
            store_ = std::make_unique<TaskStore>(platform_.registry, platform_.messages);
            store_->SetWriterLock(lock_);
        }
        return *store_;
    }
    bool Created() const { return store_ != nullptr; }

private:
    platform::Platform& platform_;
    platform::WriterLock* lock_;
    std::unique_ptr<TaskStore> store_;
};

}  // namespace zamber::manager

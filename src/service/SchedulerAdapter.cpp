/*
 * Adapts the engine's scheduler to the host's Scheduler interface. The task store loads its tasks
 * in steps, and the engine scheduler is created over it only after the store reports the last step
 * done. Until then, Schedule, ForgetMissed, ShowTimings and FollowRuns do nothing, and FollowsRuns
 * is false. After that each call goes to the scheduler, and ShowTimings hands it to the publisher.
 */
#include "service/SchedulerAdapter.h"

#include <optional>

#include "engine/NextRuns.h"
#include "engine/Scheduler.h"
#include "store/TaskStore.h"

namespace zamber::service {

namespace {

class StoreScheduler : public Scheduler {
public:
    StoreScheduler(platform::Platform& platform, platform::RegistryWatch* watch)
        : platform_(platform),
          store_(platform.registry, platform.messages, watch, TaskStore::LoadMode::InSteps),
          publisher_(platform.registry) {}
    bool LoadStep() override {
        // Once the scheduler exists, further calls return true without touching the store.
        if (scheduler_) return true;
        // Loads at most kTasksPerLoadStep tasks and is false while more remain.
        if (!store_.LoadStep(kTasksPerLoadStep)) return false;
        // Built only over the fully loaded store, with seams taken from the platform.
        scheduler_.emplace(store_, zamber::Scheduler::Seams::Of(platform_));
        return true;
    }
    bool GlobalSwitch() override { return store_.GlobalSwitch(); }
    void Schedule(const std::function<bool(bool byInterval)>& beforeStart) override {
        if (scheduler_) scheduler_->Schedule(beforeStart);
    }
    void ForgetMissed() override {
        if (scheduler_) scheduler_->ForgetMissed();
    }
    void ShowTimings() override {
        if (scheduler_) publisher_.Publish(*scheduler_);
    }
    void FollowRuns() override {
        if (scheduler_) scheduler_->FollowRuns();
    }
    // False until loading has finished.
    bool FollowsRuns() override { return scheduler_ && scheduler_->FollowsRuns(); }

private:
    platform::Platform& platform_;
    TaskStore store_;
    // Made once every task is loaded: its start is the service's.
    std::optional<zamber::Scheduler> scheduler_;
    // Shows the next run times to zamberctl; writes only what changed.
    NextRunPublisher publisher_;
};

}  // namespace

std::unique_ptr<Scheduler> MakeScheduler(platform::Platform& platform, platform::RegistryWatch* watch) {
    return std::make_unique<StoreScheduler>(platform, watch);
}

}  // namespace zamber::service

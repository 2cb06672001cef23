#include "service/SchedulerAdapter.h"

#include "engine/NextRuns.h"
#include "engine/Scheduler.h"
#include "store/TaskStore.h"

namespace zamber::service {

namespace {

class StoreScheduler : public Scheduler {
public:
    StoreScheduler(platform::Platform& platform, platform::RegistryWatch* watch, const std::function<void()>& progress)
        : store_(platform.registry, platform.messages, watch, progress),
          scheduler_(store_, zamber::Scheduler::Seams::Of(platform)),
          publisher_(platform.registry) {}
    bool GlobalSwitch() override { return store_.GlobalSwitch(); }
    void Schedule(const std::function<bool(bool byInterval)>& beforeStart) override {
        scheduler_.Schedule(beforeStart);
    }
    void ForgetMissed() override { scheduler_.ForgetMissed(); }
    void ShowTimings() override { publisher_.Publish(scheduler_); }

private:
    TaskStore store_;
    zamber::Scheduler scheduler_;
    // Shows the next run times to zamberctl; writes only what changed.
    NextRunPublisher publisher_;
};

}  // namespace

std::unique_ptr<Scheduler> MakeScheduler(platform::Platform& platform, platform::RegistryWatch* watch,
                                         const std::function<void()>& progress) {
    return std::make_unique<StoreScheduler>(platform, watch, progress);
}

}  // namespace zamber::service

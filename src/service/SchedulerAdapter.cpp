#include "service/SchedulerAdapter.h"

#include "engine/NextRuns.h"
#include "engine/TaskScheduler.h"

namespace zamber::service {

namespace {

class TaskSchedulerAdapter : public Scheduler {
public:
    TaskSchedulerAdapter(platform::Platform& platform, platform::RegistryWatch* watch)
        : scheduler_(platform, watch), publisher_(platform.registry) {}
    bool GlobalSwitch() override { return scheduler_.GlobalSwitch(); }
    void Schedule(const std::function<void()>& processPendingEvents) override {
        scheduler_.Schedule(processPendingEvents);
        publisher_.Publish(scheduler_);
    }
    void ForgetMissed() override {
        scheduler_.ForgetMissed();
        publisher_.Publish(scheduler_);
    }

private:
    TaskScheduler scheduler_;
    // Shows the next run times to zamberctl; writes only what changed.
    NextRunPublisher publisher_;
};

}  // namespace

std::unique_ptr<Scheduler> MakeTaskScheduler(platform::Platform& platform, platform::RegistryWatch* watch) {
    return std::make_unique<TaskSchedulerAdapter>(platform, watch);
}

}  // namespace zamber::service

#include "service/SchedulerAdapter.h"

#include "engine/TaskScheduler.h"

namespace zamber::service {

namespace {

class TaskSchedulerAdapter : public Scheduler {
public:
    TaskSchedulerAdapter(platform::Platform& platform, platform::RegistryWatch* watch) : scheduler_(platform, watch) {}
    bool SchedulerEnable() override { return scheduler_.SchedulerEnable(); }
    void Schedule(const std::function<void()>& processPendingEvents) override {
        scheduler_.Schedule(processPendingEvents);
    }
    void ForgetMissed() override { scheduler_.ForgetMissed(); }

private:
    TaskScheduler scheduler_;
};

}  // namespace

std::unique_ptr<Scheduler> MakeTaskScheduler(platform::Platform& platform, platform::RegistryWatch* watch) {
    return std::make_unique<TaskSchedulerAdapter>(platform, watch);
}

}  // namespace zamber::service

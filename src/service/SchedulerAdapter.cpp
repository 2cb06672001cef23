#include "service/SchedulerAdapter.h"

#include "engine/TaskScheduler.h"

namespace zamber::service {

namespace {

class TaskSchedulerAdapter : public Scheduler {
public:
    explicit TaskSchedulerAdapter(platform::Platform& platform) : scheduler_(platform) {}
    bool SchedulerEnable() override { return scheduler_.SchedulerEnable(); }
    void Schedule(const std::function<void()>& processPendingEvents) override {
        scheduler_.Schedule(processPendingEvents);
    }
    void ForgetMissed() override { scheduler_.ForgetMissed(); }

private:
    TaskScheduler scheduler_;
};

}  // namespace

std::unique_ptr<Scheduler> MakeTaskScheduler(platform::Platform& platform) {
    return std::make_unique<TaskSchedulerAdapter>(platform);
}

}  // namespace zamber::service

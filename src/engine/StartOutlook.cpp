/*
 * Tells the coming starts of tasks outside the service, all against the one clock reading given at
 * construction. A task with a published timing is told from that timing. Any other gets the first
 * timing the service would give it.
 */
#include "engine/StartOutlook.h"

#include <utility>

#include "platform/ServiceControl.h"

namespace zamber {

bool ServiceHoldsTimings(std::uint32_t serviceState) {
    return serviceState == platform::kServiceRunning || serviceState == platform::kServicePaused;
}

StartOutlook::StartOutlook(bool serviceUp, std::map<std::string, TaskTiming> published, ClockReading now)
    : serviceUp_(serviceUp), published_(std::move(published)), now_(now) {}

TaskTiming StartOutlook::TimingOf(const std::string& name, const TaskSettings& settings) const {
    if (const auto it = published_.find(name); it != published_.end()) {
        TaskTiming timing = it->second;
        // The published last look is replaced by one a second before now, on both clocks, so the
        // rules count from a look just made.
        timing.lastLook = {now_.wall - 1, now_.elapsedMs - 1000};
        return timing;
    }
    // Added to a running service, or as the service would start now.
    return FirstTiming(TimesOf(settings), now_, !serviceUp_);
}

std::vector<std::int64_t> StartOutlook::Starts(const std::string& name, const TaskSettings& settings,
                                               std::size_t count) const {
    return UpcomingStarts(settings, TimingOf(name, settings), now_, count);
}

std::optional<std::int64_t> StartOutlook::NextStart(const std::string& name, const TaskSettings& settings) const {
    const std::vector<std::int64_t> starts = Starts(name, settings, 1);
    // Asks for a single start; an empty list means the task never starts.
    return starts.empty() ? std::nullopt : std::optional<std::int64_t>(starts.front());
}

}  // namespace zamber

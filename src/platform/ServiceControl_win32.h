// The service control manager of the local machine through advapi32.
#pragma once

#include "platform/ServiceControl.h"

namespace zamber::platform {

// Holds no state; each call opens and closes its own handles.
class Win32ServiceControl : public ServiceControl {
public:
    std::uint32_t Start(std::string_view serviceName) override;
    std::uint32_t Stop(std::string_view serviceName) override;
    std::uint32_t SetStartType(std::string_view serviceName, std::uint32_t startType) override;
    std::uint32_t Pause(std::string_view serviceName) override;
    std::uint32_t Continue(std::string_view serviceName) override;
    std::uint32_t QueryState(std::string_view serviceName, std::uint32_t& state) override;
    std::uint32_t QueryStartType(std::string_view serviceName, std::uint32_t& startType) override;
    // Reads in pages through a resume position, unlike EnumerateSteps, which measures first and
    // then reads everything at once.
    std::uint32_t Enumerate(std::vector<ServiceEntry>& services) override;
    // Overrides the base fallback, so a failure names the step that really failed.
    std::uint32_t EnumerateSteps(std::vector<ServiceEntry>& services, EnumerateStep& failedStep) override;
    std::optional<std::string> SystemMessage(std::int32_t code) override;
};

}  // namespace zamber::platform

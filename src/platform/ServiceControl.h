// Seam: the service control manager. Every call opens and closes its own
// handles and returns 0 on success or the Windows error code of the call that
// failed. (Method names avoid the Win32 macro names such as StartService.)
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zamber::platform {

// SERVICE_* state values.
enum ServiceState : std::uint32_t {
    kServiceStopped = 1,
    kServiceStartPending = 2,
    kServiceStopPending = 3,
    kServiceRunning = 4,
    kServiceContinuePending = 5,
    kServicePausePending = 6,
    kServicePaused = 7,
};

// The call of an enumeration that failed.
enum class EnumerateStep {
    OpenManager,    // opening the manager with the right to enumerate
    MeasureBuffer,  // asking how many bytes the records need
    ReadRecords,    // reading the records
};

struct ServiceEntry {
    std::string serviceName;
    std::string displayName;
    std::uint32_t currentState = 0;
};

class ServiceControl {
public:
    virtual ~ServiceControl() = default;

    // Manager opened with SC_MANAGER_CONNECT; service with SERVICE_START.
    virtual std::uint32_t Start(std::string_view serviceName) = 0;
    // Service opened with SERVICE_STOP; sends SERVICE_CONTROL_STOP.
    virtual std::uint32_t Stop(std::string_view serviceName) = 0;
    // Service opened with SERVICE_CHANGE_CONFIG; changes the start type only.
    virtual std::uint32_t SetStartType(std::string_view serviceName, std::uint32_t startType) = 0;
    // Service opened with SERVICE_PAUSE_CONTINUE; sends SERVICE_CONTROL_PAUSE.
    virtual std::uint32_t Pause(std::string_view serviceName) = 0;
    // Service opened with SERVICE_PAUSE_CONTINUE; sends SERVICE_CONTROL_CONTINUE.
    virtual std::uint32_t Continue(std::string_view serviceName) = 0;
    // The current state (SERVICE_QUERY_STATUS).
    virtual std::uint32_t QueryState(std::string_view serviceName, std::uint32_t& state) = 0;
    // The start type (SERVICE_QUERY_CONFIG): 2 automatic, 3 on demand, 4 disabled.
    virtual std::uint32_t QueryStartType(std::string_view serviceName, std::uint32_t& startType) = 0;
    // All Win32 services with their states (manager opened with SC_MANAGER_ENUMERATE_SERVICE).
    virtual std::uint32_t Enumerate(std::vector<ServiceEntry>& services) = 0;
    // Enumerate, also telling which of its calls failed when it returns an
    // error. Without an implementation of its own every failure counts as one
    // of reading the records.
    virtual std::uint32_t EnumerateSteps(std::vector<ServiceEntry>& services, EnumerateStep& failedStep) {
        failedStep = EnumerateStep::ReadRecords;
        return Enumerate(services);
    }
    // The system's message for an error code; nothing when it has none.
    virtual std::optional<std::string> SystemMessage(std::int32_t code) = 0;
};

}  // namespace zamber::platform

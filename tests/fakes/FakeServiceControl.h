// A service control manager in memory that answers like Windows: services
// with a name, a display name, a state and a start type; service names
// compare without letter case; the error codes are the ones Windows returns
// (5 access denied, 87 bad start type, 1056 already running, 1058 disabled,
// 1060 no such service, 1061 cannot accept the control now, 1062 not
// active). Every call is recorded, failed ones too.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ServiceControl.h"

namespace zamber::fakes {

inline constexpr std::uint32_t kErrorAccessDenied = 5;
inline constexpr std::uint32_t kErrorInvalidParameter = 87;
inline constexpr std::uint32_t kErrorServiceAlreadyRunning = 1056;
inline constexpr std::uint32_t kErrorServiceDisabled = 1058;
inline constexpr std::uint32_t kErrorServiceDoesNotExist = 1060;
inline constexpr std::uint32_t kErrorServiceCannotAcceptCtrl = 1061;
inline constexpr std::uint32_t kErrorServiceNotActive = 1062;

class FakeServiceControl : public platform::ServiceControl {
public:
    enum class Op { Start, Stop, SetStartType, QueryState, Enumerate, Pause, Continue, QueryStartType };
    struct Call {
        Op op;
        std::string serviceName;    // empty for Enumerate
        std::uint32_t startType;    // SetStartType only
        std::uint32_t result;       // 0 or the error code returned
    };

    FakeServiceControl();

    // --- the seam ---
    std::uint32_t Start(std::string_view serviceName) override;
    std::uint32_t Stop(std::string_view serviceName) override;
    std::uint32_t SetStartType(std::string_view serviceName, std::uint32_t startType) override;
    // Pause and continue: a stopped service fails with 1062, a pending one
    // with 1061; pausing a paused or continuing a running service is accepted.
    std::uint32_t Pause(std::string_view serviceName) override;
    std::uint32_t Continue(std::string_view serviceName) override;
    std::uint32_t QueryState(std::string_view serviceName, std::uint32_t& state) override;
    std::uint32_t QueryStartType(std::string_view serviceName, std::uint32_t& startType) override;
    // In the order Windows lists them: by service name, without letter case.
    std::uint32_t Enumerate(std::vector<platform::ServiceEntry>& services) override;
    // A failing manager fails at opening, FailEnumerate at enumerateFailureStep.
    std::uint32_t EnumerateSteps(std::vector<platform::ServiceEntry>& services,
                                 platform::EnumerateStep& failedStep) override;
    std::optional<std::string> SystemMessage(std::int32_t code) override;

    // --- set-up and inspection for tests ---
    // Adds or replaces a service (start type 2 automatic, 3 on demand, 4 disabled).
    void Add(std::string serviceName, std::string displayName, std::uint32_t state = platform::kServiceStopped,
             std::uint32_t startType = 3);
    void Remove(std::string_view serviceName);
    bool Has(std::string_view serviceName) const;
    // 0 when the service does not exist.
    std::uint32_t StateOf(std::string_view serviceName) const;
    std::uint32_t StartTypeOf(std::string_view serviceName) const;
    std::string DisplayNameOf(std::string_view serviceName) const;
    // Moves a service to any state, as the service itself or another program would.
    void SetState(std::string_view serviceName, std::uint32_t state);

    // The manager cannot be opened: every call fails with this code (0 lifts it).
    void FailManager(std::uint32_t code) { managerError_ = code; }
    // The caller lacks the right to start, stop and reconfigure this service
    // (opening it for that fails with 5); its state can still be read.
    void DenyControl(std::string_view serviceName);
    // Enumerate fails with this code after the manager was opened (0 lifts it).
    void FailEnumerate(std::uint32_t code) { enumerateError_ = code; }
    // The call that FailEnumerate fails, as EnumerateSteps reports it.
    platform::EnumerateStep enumerateFailureStep = platform::EnumerateStep::ReadRecords;
    // Replaces the system's text for a code; nothing makes it a code without text.
    void SetSystemMessage(std::int32_t code, std::optional<std::string> text);

    // When set, an accepted start leaves the service start-pending and an
    // accepted stop leaves it stop-pending, as a slow service would.
    bool startLeavesPending = false;
    bool stopLeavesPending = false;
    bool pauseLeavesPending = false;
    bool continueLeavesPending = false;

    std::vector<Call> calls;

private:
    struct Service {
        std::string name;
        std::string displayName;
        std::uint32_t state;
        std::uint32_t startType;
    };
    Service* Find(std::string_view serviceName);
    const Service* Find(std::string_view serviceName) const;
    // Opens the manager and the service for a control right: the error, or 0 and the service.
    std::uint32_t OpenForControl(std::string_view serviceName, Service*& service);
    std::uint32_t Record(Op op, std::string_view name, std::uint32_t startType, std::uint32_t result);

    std::map<std::string, Service> services_;  // by folded service name
    std::set<std::string> denied_;              // folded names
    std::map<std::int32_t, std::optional<std::string>> messages_;
    std::uint32_t managerError_ = 0;
    std::uint32_t enumerateError_ = 0;
};

}  // namespace zamber::fakes

// What zambersvc reports to the service control manager, decided without
// Windows: which controls each state accepts, which pending state a control
// leads to and which request it hands to the host window, what each answer
// of the host reports, and that a pending stop wins over answers that arrive
// after it. NTService sends the reports and keeps this object behind a lock.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/ServiceControl.h"

namespace zamber::service {

// The requests the host window's thread answers.
enum class Request { Start, Stop, Pause, Continue };

// The host's answer to a request, as far as the service control manager hears of it.
enum class Outcome { Started, Paused, Continued, Finished };

// The outcome a handled request leads to; a stop leads to none (the program
// ends and its end is reported as Finished).
std::optional<Outcome> OutcomeOf(Request request);

// The numbers of the service control manager's interface (SERVICE_CONTROL_*,
// SERVICE_ACCEPT_*, the error codes a handler returns); the Win32 side checks
// them against windows.h.
inline constexpr std::uint32_t kControlStop = 1;
inline constexpr std::uint32_t kControlPause = 2;
inline constexpr std::uint32_t kControlContinue = 3;
inline constexpr std::uint32_t kControlInterrogate = 4;
inline constexpr std::uint32_t kAcceptStop = 1;
inline constexpr std::uint32_t kAcceptPauseContinueFlag = 2;
inline constexpr std::uint32_t kNoError = 0;
inline constexpr std::uint32_t kErrorCallNotImplemented = 120;
inline constexpr std::uint32_t kErrorCannotAcceptControl = 1061;
inline constexpr std::uint32_t kErrorServiceSpecific = 1066;
// How long the manager should wait for the next report of a pending state.
inline constexpr std::uint32_t kPendingWaitHintMs = 10000;

// The fields of one status report (SERVICE_STATUS without the service type).
struct StatusReport {
    std::uint32_t state = 0;
    std::uint32_t controlsAccepted = 0;
    std::uint32_t win32ExitCode = kNoError;
    std::uint32_t serviceExitCode = 0;
    std::uint32_t checkPoint = 0;
    std::uint32_t waitHint = 0;
    bool operator==(const StatusReport&) const = default;
};

class ServiceStatus {
public:
    // The controls accepted while running or paused: stop, and pause and
    // continue as well when the host asks for kAcceptPauseContinue.
    void SetHostControls(int controls);

    // The state last reported (0 before the first report).
    std::uint32_t State() const { return current_.state; }

    // The report that enters a state. Pending states count their check point
    // up and ask for a wait; a stop with an exit code other than 0 reports it
    // as a service-specific error.
    StatusReport Enter(std::uint32_t state, std::uint32_t exitCode = 0);

    // A control from the service control manager.
    struct ControlAnswer {
        std::uint32_t result = kNoError;     // what the handler returns
        std::optional<StatusReport> report;  // the pending state to report at once
        std::optional<Request> request;      // what the host window is to do
    };
    ControlAnswer OnControl(std::uint32_t control);

    // The host's answer to a request: the report it leads to, if any.
    std::optional<StatusReport> OnOutcome(Outcome outcome, bool success, std::uint32_t exitCode = 0);

private:
    std::uint32_t acceptedWhenUp_ = kAcceptStop;
    StatusReport current_;
};

}  // namespace zamber::service

/*
 * Turns service control codes and the host's request outcomes into status reports, keeping the
 * last report in current_. OnControl answers a control by entering a pending state and handing the
 * request on. OnOutcome then enters the state the outcome leads to, and Enter builds each report.
 */
#include "service/ServiceStatus.h"

#include "service/ServiceHost.h"

namespace zamber::service {

using platform::kServiceContinuePending;
using platform::kServicePaused;
using platform::kServicePausePending;
using platform::kServiceRunning;
using platform::kServiceStartPending;
using platform::kServiceStopPending;
using platform::kServiceStopped;

// Stop has no outcome of its own: its end is reported as Finished.
std::optional<Outcome> OutcomeOf(Request request) {
    switch (request) {
        case Request::Start: return Outcome::Started;
        case Request::Pause: return Outcome::Paused;
        case Request::Continue: return Outcome::Continued;
        case Request::Stop: break;
    }
    return std::nullopt;
}

void ServiceStatus::SetHostControls(int controls) {
    // Only a controls value of 2 adds pause and continue. Any other value leaves stop alone.
    acceptedWhenUp_ = kAcceptStop | (controls == kAcceptPauseContinue ? kAcceptPauseContinueFlag : 0);
}

StatusReport ServiceStatus::Enter(std::uint32_t state, std::uint32_t exitCode) {
    const bool pending = state == kServiceStartPending || state == kServiceStopPending ||
                         state == kServicePausePending || state == kServiceContinuePending;
    StatusReport r;
    r.state = state;
    // Controls are accepted only while running or paused, so pending and stopped reports accept
    // none.
    r.controlsAccepted = state == kServiceRunning || state == kServicePaused ? acceptedWhenUp_ : 0;
    r.win32ExitCode = exitCode == 0 ? kNoError : kErrorServiceSpecific;
    r.serviceExitCode = exitCode;
    // Pending reports in a row count up from the last checkpoint, and a steady state resets it to
    // 0. For example, running (0) then stop pending gives 1, and another pending report gives 2.
    r.checkPoint = pending ? current_.checkPoint + 1 : 0;
    r.waitHint = pending ? kPendingWaitHintMs : 0;
    current_ = r;
    return r;
}

ServiceStatus::ControlAnswer ServiceStatus::OnControl(std::uint32_t control) {
    // The handler only reports a pending state and hands the request on.
    const auto pass = [this](std::uint32_t pendingState, Request request) {
        return ControlAnswer{kNoError, Enter(pendingState), request};
    };
    switch (control) {
        case kControlStop: return pass(kServiceStopPending, Request::Stop);
        case kControlPause:
            // A pause is refused unless the service is running, and no report is made.
            if (current_.state != kServiceRunning) return {kErrorCannotAcceptControl, {}, {}};
            return pass(kServicePausePending, Request::Pause);
        case kControlContinue:
            if (current_.state != kServicePaused) return {kErrorCannotAcceptControl, {}, {}};
            return pass(kServiceContinuePending, Request::Continue);
        case kControlInterrogate: return {};
        default: return {kErrorCallNotImplemented, {}, {}};
    }
}

std::optional<StatusReport> ServiceStatus::OnOutcome(Outcome outcome, bool success, std::uint32_t exitCode) {
    if (outcome == Outcome::Finished) return Enter(kServiceStopped, exitCode);
    // Once a stop is pending, only the end is reported.
    if (current_.state == kServiceStopPending) return std::nullopt;
    switch (outcome) {
        case Outcome::Started:
            // A failed start ends the program; Finished follows.
            if (!success) return std::nullopt;
            return Enter(kServiceRunning);
        // A failed pause falls back to running, and a failed continue falls back to paused.
        case Outcome::Paused: return Enter(success ? kServicePaused : kServiceRunning);
        case Outcome::Continued: return Enter(success ? kServiceRunning : kServicePaused);
        case Outcome::Finished: break;
    }
    return std::nullopt;
}

}  // namespace zamber::service

// The status zambersvc reports to the service control manager: the answer
// to each control in each state, the report each answer of the host leads
// to, and a pending stop that wins over answers arriving after it.
#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "service/ServiceHost.h"
#include "service/ServiceStatus.h"

namespace zamber::service {
namespace {

using platform::kServiceContinuePending;
using platform::kServicePaused;
using platform::kServicePausePending;
using platform::kServiceRunning;
using platform::kServiceStartPending;
using platform::kServiceStopped;
using platform::kServiceStopPending;

constexpr std::uint32_t kNone = 0;  // "no report" in the tables
constexpr std::uint32_t kControlShutdown = 5;
constexpr std::uint32_t kControlParamChange = 6;

// A status that has just reported the given state, pause and continue allowed.
ServiceStatus In(std::uint32_t state) {
    ServiceStatus status;
    status.SetHostControls(kAcceptPauseContinue);
    status.Enter(state);
    return status;
}

TEST(ServiceStatus, ControlsAreAcceptedWhileRunningOrPausedOnly) {
    struct Case {
        std::uint32_t state;
        std::uint32_t withPause;  // the host asked for pause and continue
        std::uint32_t stopOnly;   // it did not
    };
    const std::uint32_t all = kAcceptStop | kAcceptPauseContinueFlag;
    const Case cases[] = {
        {kServiceStopped, 0, 0},        {kServiceStartPending, 0, 0},    {kServiceStopPending, 0, 0},
        {kServiceRunning, all, kAcceptStop}, {kServiceContinuePending, 0, 0}, {kServicePausePending, 0, 0},
        {kServicePaused, all, kAcceptStop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        ServiceStatus withPause;
        withPause.SetHostControls(kAcceptPauseContinue);
        EXPECT_EQ(withPause.Enter(c.state).controlsAccepted, c.withPause);
        ServiceStatus stopOnly;
        stopOnly.SetHostControls(1);
        EXPECT_EQ(stopOnly.Enter(c.state).controlsAccepted, c.stopOnly);
        EXPECT_EQ(ServiceStatus().Enter(c.state).controlsAccepted, c.stopOnly);  // before the host said anything
    }
}

TEST(ServiceStatus, EachControlInEachState) {
    struct Case {
        std::uint32_t state;
        std::uint32_t control;
        std::uint32_t result;
        std::uint32_t reported;  // the pending state reported at once, or kNone
        std::optional<Request> request;
    };
    const Case cases[] = {
        {kServiceRunning, kControlStop, kNoError, kServiceStopPending, Request::Stop},
        {kServiceRunning, kControlPause, kNoError, kServicePausePending, Request::Pause},
        {kServiceRunning, kControlContinue, kErrorCannotAcceptControl, kNone, std::nullopt},
        {kServicePaused, kControlContinue, kNoError, kServiceContinuePending, Request::Continue},
        {kServicePaused, kControlPause, kErrorCannotAcceptControl, kNone, std::nullopt},
        {kServicePaused, kControlStop, kNoError, kServiceStopPending, Request::Stop},
        // A pending state takes no pause or continue, but a stop still goes through.
        {kServiceStartPending, kControlPause, kErrorCannotAcceptControl, kNone, std::nullopt},
        {kServiceStartPending, kControlStop, kNoError, kServiceStopPending, Request::Stop},
        {kServicePausePending, kControlPause, kErrorCannotAcceptControl, kNone, std::nullopt},
        {kServicePausePending, kControlContinue, kErrorCannotAcceptControl, kNone, std::nullopt},
        {kServiceContinuePending, kControlPause, kErrorCannotAcceptControl, kNone, std::nullopt},
        {kServiceStopPending, kControlStop, kNoError, kServiceStopPending, Request::Stop},
        {kServiceRunning, kControlInterrogate, kNoError, kNone, std::nullopt},
        {kServicePaused, kControlInterrogate, kNoError, kNone, std::nullopt},
        {kServiceRunning, kControlShutdown, kErrorCallNotImplemented, kNone, std::nullopt},
        {kServiceRunning, kControlParamChange, kErrorCallNotImplemented, kNone, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("state " + std::to_string(c.state) + ", control " + std::to_string(c.control));
        ServiceStatus status = In(c.state);
        const ServiceStatus::ControlAnswer answer = status.OnControl(c.control);
        EXPECT_EQ(answer.result, c.result);
        EXPECT_EQ(answer.report ? answer.report->state : kNone, c.reported);
        EXPECT_EQ(answer.request, c.request);
        // A control without a report leaves the state as it was.
        EXPECT_EQ(status.State(), c.reported != kNone ? c.reported : c.state);
    }
}

TEST(ServiceStatus, EachAnswerOfTheHost) {
    struct Case {
        std::uint32_t state;
        Outcome outcome;
        bool success;
        std::uint32_t reported;  // or kNone
    };
    const Case cases[] = {
        {kServiceStartPending, Outcome::Started, true, kServiceRunning},
        {kServiceStartPending, Outcome::Started, false, kNone},  // the program ends; Finished follows
        {kServicePausePending, Outcome::Paused, true, kServicePaused},
        {kServicePausePending, Outcome::Paused, false, kServiceRunning},
        {kServiceContinuePending, Outcome::Continued, true, kServiceRunning},
        {kServiceContinuePending, Outcome::Continued, false, kServicePaused},
        {kServiceRunning, Outcome::Finished, false, kServiceStopped},
        // Once a stop is pending, only the end is reported.
        {kServiceStopPending, Outcome::Started, true, kNone},
        {kServiceStopPending, Outcome::Paused, true, kNone},
        {kServiceStopPending, Outcome::Paused, false, kNone},
        {kServiceStopPending, Outcome::Continued, true, kNone},
        {kServiceStopPending, Outcome::Continued, false, kNone},
        {kServiceStopPending, Outcome::Finished, false, kServiceStopped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("state " + std::to_string(c.state) + ", outcome " + std::to_string(static_cast<int>(c.outcome)) +
                     (c.success ? " done" : " failed"));
        ServiceStatus status = In(c.state);
        const std::optional<StatusReport> report = status.OnOutcome(c.outcome, c.success);
        EXPECT_EQ(report ? report->state : kNone, c.reported);
        EXPECT_EQ(status.State(), c.reported != kNone ? c.reported : c.state);
    }
}

// A stop that arrives while a pause is on its way: the pause's late answer
// must not make the service look paused (or running) again.
TEST(ServiceStatus, AStopPendingWinsOverAPauseThatEndsLater) {
    ServiceStatus status = In(kServiceRunning);
    ASSERT_EQ(status.OnControl(kControlPause).request, Request::Pause);
    ASSERT_EQ(status.OnControl(kControlStop).request, Request::Stop);
    EXPECT_FALSE(status.OnOutcome(Outcome::Paused, true).has_value());
    EXPECT_EQ(status.State(), kServiceStopPending);
    EXPECT_EQ(status.OnControl(kControlContinue).result, kErrorCannotAcceptControl);

    const std::optional<StatusReport> end = status.OnOutcome(Outcome::Finished, false, 457);
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(*end, (StatusReport{kServiceStopped, 0, kErrorServiceSpecific, 457, 0, 0}));
}

TEST(ServiceStatus, PendingReportsCountTheirCheckPointsAndAskForTime) {
    ServiceStatus status;
    status.SetHostControls(kAcceptPauseContinue);
    const std::uint32_t all = kAcceptStop | kAcceptPauseContinueFlag;
    const StatusReport expected[] = {
        {kServiceStartPending, 0, kNoError, 0, 1, kPendingWaitHintMs},
        {kServiceRunning, all, kNoError, 0, 0, 0},
        {kServicePausePending, 0, kNoError, 0, 1, kPendingWaitHintMs},
        {kServicePaused, all, kNoError, 0, 0, 0},
        {kServiceStopPending, 0, kNoError, 0, 1, kPendingWaitHintMs},
        {kServiceStopPending, 0, kNoError, 0, 2, kPendingWaitHintMs},  // a second stop: still pending, one on
        {kServiceStopped, 0, kNoError, 0, 0, 0},
    };
    std::vector<StatusReport> got;
    got.push_back(status.Enter(kServiceStartPending));
    got.push_back(*status.OnOutcome(Outcome::Started, true));
    got.push_back(*status.OnControl(kControlPause).report);
    got.push_back(*status.OnOutcome(Outcome::Paused, true));
    got.push_back(*status.OnControl(kControlStop).report);
    got.push_back(*status.OnControl(kControlStop).report);
    got.push_back(*status.OnOutcome(Outcome::Finished, false, 0));
    ASSERT_EQ(got.size(), std::size(expected));
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[i]) << "report " << i;
}

// A start-up that fails before the service runs: the manager sees it
// stopped with the error number as the service-specific exit code.
TEST(ServiceStatus, AFailedStartUpReportsItsExitCode) {
    ServiceStatus status;
    EXPECT_EQ(status.Enter(kServiceStartPending).checkPoint, 1u);
    EXPECT_EQ(status.Enter(kServiceStopped, 457), (StatusReport{kServiceStopped, 0, kErrorServiceSpecific, 457, 0, 0}));
}

TEST(ServiceStatus, RequestsLeadToTheirOutcomes) {
    EXPECT_EQ(OutcomeOf(Request::Start), Outcome::Started);
    EXPECT_EQ(OutcomeOf(Request::Pause), Outcome::Paused);
    EXPECT_EQ(OutcomeOf(Request::Continue), Outcome::Continued);
    EXPECT_EQ(OutcomeOf(Request::Stop), std::nullopt);  // the end of the program is the report
}

}  // namespace
}  // namespace zamber::service

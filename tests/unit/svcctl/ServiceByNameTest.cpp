// Service control by name in both flavours, on the fake manager.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "common/Errors.h"
#include "fakes/FakeServiceControl.h"
#include "svcctl/ServiceByName.h"

namespace zamber {
namespace {

using fakes::FakeServiceControl;
using ServiceByName::FailureMode;
using ServiceByName::ServiceAccess;
using namespace platform;

// ErrorText joins three parts with tabs: the decimal code, "&H" with upper-case hex, and the
// system message. For example, 1056 gives "1056\t&H420\t…" because 0x420 is 1056. A negative code
// prints its 32-bit pattern, so -1 becomes &HFFFFFFFF. A code without a message gets "(No such
// error)".
TEST(ErrorText, DecimalHexAndSystemText) {
    FakeServiceControl scm;
    // The fake's message table gives a code that has no standard text a message of its own. The
    // text is used as stored, trailing blank included.
    scm.SetSystemMessage(0xABC, "Made up. ");
    struct Case {
        std::int32_t code;
        std::string expected;
    };
    const Case cases[] = {
        {5, "5\t&H5\tAccess is denied. "},
        {1056, "1056\t&H420\tAn instance of the service is already running. "},
        {0xABC, "2748\t&HABC\tMade up. "},  // upper-case hex digits
        {12345, "12345\t&H3039\t(No such error)"},
        {0, "0\t&H0\t(No such error)"},
        {-2147221499, "-2147221499\t&H80040005\t(No such error)"},  // eight-digit two's complement
        {-1, "-1\t&HFFFFFFFF\t(No such error)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ServiceByName::ErrorText(scm, c.code), c.expected) << c.code;
    }
}

// An empty message is treated the same as a missing one. Here 77 prints as &H4D because 0x4D is
// 77.
TEST(ErrorText, EmptySystemTextCountsAsNone) {
    FakeServiceControl scm;
    scm.SetSystemMessage(77, std::string());
    EXPECT_EQ(ServiceByName::ErrorText(scm, 77), "77\t&H4D\t(No such error)");
}

// One failing call per row: how the manager is set up, the call, the Windows code.
struct FailureCase {
    const char* what;
    std::function<void(FakeServiceControl&)> setUp;
    std::function<bool(ServiceAccess&)> call;
    // This is the result the fake records on the row's last call.
    std::uint32_t windowsCode;
    // This is the number expected from ZamberError under Raise. The test also checks that it
    // equals ServiceErrorNumber of the Windows code.
    std::int32_t raisedNumber;
};

std::vector<FailureCase> FailureCases() {
    // This builds a setUp that adds ZBD in the given state, with start type 2 unless told
    // otherwise.
    const auto zbd = [](std::uint32_t state, std::uint32_t startType = 2) {
        return [=](FakeServiceControl& scm) { scm.Add("ZBD", "Zamber", state, startType); };
    };
    const auto start = [](ServiceAccess& c) { return ServiceByName::Start(c, "ZBD"); };
    const auto stop = [](ServiceAccess& c) { return ServiceByName::Stop(c, "ZBD"); };
    const auto disable = [](ServiceAccess& c) { return ServiceByName::SetStartType(c, "ZBD", 4); };
    const auto pause = [](ServiceAccess& c) { return ServiceByName::Pause(c, "ZBD"); };
    const auto resume = [](ServiceAccess& c) { return ServiceByName::Continue(c, "ZBD"); };
    // Here ZBD exists but refuses control. In noManager the manager itself fails with 5. Both
    // reach code 5 and therefore the same raised number.
    const auto denied = [](FakeServiceControl& scm) {
        scm.Add("ZBD", "Zamber", kServiceRunning, 2);
        scm.DenyControl("ZBD");
    };
    const auto noManager = [](FakeServiceControl& scm) {
        scm.Add("ZBD", "Zamber", kServiceRunning, 2);
        scm.FailManager(5);
    };
    // Nothing is added, so every call on ZBD finds no service.
    const auto missing = [](FakeServiceControl&) {};
    // The last row passes start type 7 and expects 87 from the manager, with no exception raised
    // on the test's side.
    return {
        {"start a running service", zbd(kServiceRunning), start, 1056, -2147220448},
        {"start a disabled service", zbd(kServiceStopped, 4), start, 1058, -2147220446},
        {"stop a stopped service", zbd(kServiceStopped), stop, 1062, -2147220442},
        {"stop while starting", zbd(kServiceStartPending), stop, 1061, -2147220443},
        {"start a missing service", missing, start, 1060, -2147220444},
        {"stop a missing service", missing, stop, 1060, -2147220444},
        {"start type of a missing service", missing, disable, 1060, -2147220444},
        {"start without the right", denied, start, 5, -2147221499},
        {"stop without the right", denied, stop, 5, -2147221499},
        {"start type without the right", denied, disable, 5, -2147221499},
        {"manager cannot be opened", noManager, stop, 5, -2147221499},
        {"pause a stopped service", zbd(kServiceStopped), pause, 1062, -2147220442},
        {"continue a stopped service", zbd(kServiceStopped), resume, 1062, -2147220442},
        {"pause while stopping", zbd(kServiceStopPending), pause, 1061, -2147220443},
        {"pause a missing service", missing, pause, 1060, -2147220444},
        {"pause without the right", denied, pause, 5, -2147221499},
        {"continue without the right", denied, resume, 5, -2147221499},
        {"start type out of range", zbd(kServiceRunning),
         [](ServiceAccess& c) { return ServiceByName::SetStartType(c, "ZBD", 7); }, 87, -2147221417},
    };
}

// In Raise mode each failing call must throw ZamberError. Its number, its source (the title passed
// to ServiceAccess) and its description (ErrorText for the same code) all come from the Windows
// code. ADD_FAILURE catches a call that returns instead of throwing.
TEST(ModMainRaise, FailuresRaiseServiceErrorWithTitleAndText) {
    for (const FailureCase& c : FailureCases()) {
        SCOPED_TRACE(c.what);
        FakeServiceControl scm;
        c.setUp(scm);
        ServiceAccess ctl{scm, FailureMode::Raise, "Ostrana Zamber"};
        try {
            c.call(ctl);
            ADD_FAILURE() << "nothing raised";
        } catch (const ZamberError& e) {
            EXPECT_EQ(e.Number(), c.raisedNumber);
            EXPECT_EQ(e.Number(), ServiceErrorNumber(static_cast<std::int32_t>(c.windowsCode)));
            EXPECT_EQ(e.Source(), "Ostrana Zamber");
            EXPECT_EQ(e.Description(), ServiceByName::ErrorText(scm, static_cast<std::int32_t>(c.windowsCode)));
        }
        // The failure must come from the manager's recorded result, not from a check made before
        // any call reached the fake.
        ASSERT_FALSE(scm.calls.empty());
        EXPECT_EQ(scm.calls.back().result, c.windowsCode);
    }
}

// In Swallow mode the same failures must return false without throwing. Because result starts as
// true, a call that throws and never assigns still fails EXPECT_FALSE.
TEST(ModMainSwallow, FailuresReturnFalseQuietly) {
    for (const FailureCase& c : FailureCases()) {
        SCOPED_TRACE(c.what);
        FakeServiceControl scm;
        c.setUp(scm);
        ServiceAccess ctl{scm, FailureMode::Swallow, "zamberdisabler"};
        bool result = true;
        EXPECT_NO_THROW(result = c.call(ctl));
        EXPECT_FALSE(result);
    }
}

TEST(ModMain, SuccessfulCallsChangeTheServiceInBothFlavours) {
    // Successful calls behave the same in both modes: each returns true and changes the fake's
    // state.
    for (FailureMode mode : {FailureMode::Raise, FailureMode::Swallow}) {
        FakeServiceControl scm;
        scm.Add("ZBD", "Zamber", kServiceStopped, 2);
        ServiceAccess ctl{scm, mode, "t"};

        EXPECT_TRUE(ServiceByName::Start(ctl, "zbd"));  // service names ignore letter case
        EXPECT_EQ(scm.StateOf("ZBD"), kServiceRunning);

        // Disabling only changes the start type: the service keeps running.
        EXPECT_TRUE(ServiceByName::SetStartType(ctl, "ZBD", 4));
        EXPECT_EQ(scm.StartTypeOf("ZBD"), 4u);
        EXPECT_EQ(scm.StateOf("ZBD"), kServiceRunning);
        EXPECT_EQ(scm.DisplayNameOf("ZBD"), "Zamber");

        EXPECT_TRUE(ServiceByName::Pause(ctl, "ZBD"));
        EXPECT_EQ(scm.StateOf("ZBD"), kServicePaused);
        EXPECT_TRUE(ServiceByName::Continue(ctl, "ZBD"));
        EXPECT_EQ(scm.StateOf("ZBD"), kServiceRunning);

        EXPECT_TRUE(ServiceByName::Stop(ctl, "ZBD"));
        EXPECT_EQ(scm.StateOf("ZBD"), kServiceStopped);

        // After the service has been disabled, start types 2 and 3 are accepted again and stored
        // as given.
        for (std::int32_t type : {2, 3}) {
            EXPECT_TRUE(ServiceByName::SetStartType(ctl, "ZBD", type));
            EXPECT_EQ(scm.StartTypeOf("ZBD"), static_cast<std::uint32_t>(type));
        }
    }
}

// The fake is set to leave start and stop in their pending states. Both calls return true at once,
// which shows they do not poll for the final state. SetState stands in for the service finishing
// its start, so that the stop is allowed.
TEST(ModMain, StartAndStopDoNotWaitForTheNewState) {
    FakeServiceControl scm;
    scm.startLeavesPending = true;
    scm.stopLeavesPending = true;
    scm.Add("ZBD", "Zamber", kServiceStopped, 3);
    ServiceAccess ctl{scm, FailureMode::Raise, "t"};
    EXPECT_TRUE(ServiceByName::Start(ctl, "ZBD"));
    EXPECT_EQ(scm.StateOf("ZBD"), kServiceStartPending);
    scm.SetState("ZBD", kServiceRunning);
    EXPECT_TRUE(ServiceByName::Stop(ctl, "ZBD"));
    EXPECT_EQ(scm.StateOf("ZBD"), kServiceStopPending);
}

// A manager whose calls fail in ways of their own, not by an error code.
class ThrowingServiceControl : public FakeServiceControl {
public:
    // Stop throws an exception that is not a ZamberError, and Start throws a ZamberError. This
    // covers both kinds of failure that do not come from an error code.
    std::uint32_t Stop(std::string_view) override { throw std::runtime_error("broken"); }
    std::uint32_t Start(std::string_view) override { throw ZamberError(7, "x", "Out of memory"); }
};

// No ZBD is added, because both overrides throw before any lookup could matter.
TEST(ModMainSwallow, SwallowsEveryErrorDuringTheCall) {
    ThrowingServiceControl scm;
    ServiceAccess swallow{scm, FailureMode::Swallow, "t"};
    EXPECT_FALSE(ServiceByName::Stop(swallow, "ZBD"));
    EXPECT_FALSE(ServiceByName::Start(swallow, "ZBD"));

    // Raise does not catch the manager's own exception, so the caller sees it as
    // std::runtime_error.
    ServiceAccess raise{scm, FailureMode::Raise, "t"};
    EXPECT_THROW(ServiceByName::Stop(raise, "ZBD"), std::runtime_error);
}

}  // namespace
}  // namespace zamber

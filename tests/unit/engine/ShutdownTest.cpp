/*
 * Tests how Shutdown turns a task's ending, warning period and logged-on state into a Windows
 * request, drives it through a fake power interface, and reads the stored warning period.
 * MakeRequest builds the platform request, and ShutDownWindows calls it after enabling the
 * privilege and asking whether anyone is logged on. Each loop creates a fresh FakePower, so
 * recorded calls, requests and errors never carry over between cases.
 */
#include <gtest/gtest.h>

#include "engine/Shutdown.h"
#include "fakes/FakePower.h"

namespace zamber {
namespace {

using Shutdown::Ending;

// The requested warning is the stored one capped at 3600, or 0 when nobody is logged on: 90000
// with someone present becomes 3600, and 600 with nobody becomes 0. The message says "Sekunde" for
// 1 and "jetzt" for 0.
TEST(Shutdown, RequestForEachEndingPeriodAndPresence) {
    struct Case {
        Ending ending;
        std::uint32_t warning;
        bool anyone;
        std::uint32_t requestedWarning;
        const char* message;
    };
    const Case cases[] = {
        {Ending::Restart, 60, true, 60, "Zamber: Windows wird in 60 Sekunden neu gestartet (Task <Nacht>)"},
        {Ending::PowerOff, 60, true, 60, "Zamber: Windows wird in 60 Sekunden heruntergefahren (Task <Nacht>)"},
        {Ending::Restart, 1, true, 1, "Zamber: Windows wird in 1 Sekunde neu gestartet (Task <Nacht>)"},
        {Ending::Restart, 3600, true, 3600, "Zamber: Windows wird in 3600 Sekunden neu gestartet (Task <Nacht>)"},
        // Longer than the setting allows: the longest.
        {Ending::Restart, 90000, true, 3600, "Zamber: Windows wird in 3600 Sekunden neu gestartet (Task <Nacht>)"},
        // 0: at once, as for kiosks.
        {Ending::Restart, 0, true, 0, "Zamber: Windows wird jetzt neu gestartet (Task <Nacht>)"},
        // Nobody who could be warned: at once.
        {Ending::Restart, 60, false, 0, "Zamber: Windows wird jetzt neu gestartet (Task <Nacht>)"},
        {Ending::PowerOff, 600, false, 0, "Zamber: Windows wird jetzt heruntergefahren (Task <Nacht>)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The third argument tells whether anyone could be warned. The task name appears in the
        // message between angle brackets.
        const platform::ShutdownRequest r = Shutdown::MakeRequest(c.ending, c.warning, c.anyone, "Nacht");
        EXPECT_EQ(r.restart, c.ending == Ending::Restart);
        EXPECT_EQ(r.warningSeconds, c.requestedWarning);
        EXPECT_EQ(r.message, c.message);
        // Programs are ended only when the warning has run out.
        EXPECT_TRUE(r.forceAfterWarning);
        // "Application: Maintenance (Planned)".
        EXPECT_EQ(r.reason, 0x80040001u);
    }
}

// The privilege is always enabled first. AnyoneLoggedOn is queried only for a nonzero warning, and
// the Outcome reports the same warning that reached the request.
TEST(Shutdown, TheTaskReachesWindowsWithItsWarningAfterThePrivilege) {
    struct Case {
        std::uint32_t warning;
        bool anyone;
        std::vector<std::string> calls;
        std::uint32_t warned;
    };
    const Case cases[] = {
        {60, true, {"EnableShutdownPrivilege", "AnyoneLoggedOn", "RequestShutdown"}, 60},
        {60, false, {"EnableShutdownPrivilege", "AnyoneLoggedOn", "RequestShutdown"}, 0},
        // Without a warning nobody needs to be asked for.
        {0, true, {"EnableShutdownPrivilege", "RequestShutdown"}, 0},
    };
    for (const Case& c : cases) {
        fakes::FakePower power;
        power.anyoneLoggedOn = c.anyone;
        // PowerOff must reach the fake as restart false in every case.
        const Shutdown::Outcome o = Shutdown::ShutDownWindows(power, Ending::PowerOff, c.warning, "Ende");
        EXPECT_EQ(power.calls, c.calls) << c.warning << " s, anyone " << c.anyone;
        ASSERT_EQ(power.requests.size(), 1u);
        EXPECT_FALSE(power.requests[0].restart);
        EXPECT_EQ(power.requests[0].warningSeconds, c.warned);
        EXPECT_EQ(o.warningSeconds, c.warned);
        EXPECT_TRUE(o.accepted);
        EXPECT_EQ(o.error, 0u);
    }
}

// Errors meaning an ending is already under way count as accepted and report 0. Any other nonzero
// error is passed back with accepted false.
TEST(Shutdown, WindowsRefusalIsReportedButAnEndingUnderWayCounts) {
    const struct {
        std::uint32_t error;
        bool accepted;
        std::uint32_t reported;
    } cases[] = {
        {0, true, 0},
        {5, false, 5},        // access denied: the service lacks the right
        {1115, true, 0},      // a shutdown is in progress
        {1190, true, 0},      // a shutdown is scheduled already
        {1117, false, 1117},  // ERROR_SHUTDOWN_USERS_LOGGED_ON
    };
    for (const auto& c : cases) {
        fakes::FakePower power;
        power.error = c.error;
        const Shutdown::Outcome o = Shutdown::ShutDownWindows(power, Ending::Restart, 60, "R");
        EXPECT_EQ(o.accepted, c.accepted) << c.error;
        EXPECT_EQ(o.error, c.reported) << c.error;
    }
}

// Invalid text falls back to 60 seconds. Surrounding blanks and leading zeros are accepted, as "
// 120 " and "0030" show, while text outside 0 to 3600, a sign, an exponent, a unit, an inner blank
// or a value past the uint32 range is refused.
TEST(Shutdown, WarningPeriodAsStored) {
    const struct {
        const char* stored;
        bool valid;
        std::uint32_t seconds;
    } cases[] = {
        {"", false, 60},     {"60", true, 60},    {"0", true, 0},       {"  120 ", true, 120}, {"3600", true, 3600},
        {"3601", false, 60}, {"-5", false, 60},   {"1e3", false, 60},   {"abc", false, 60},    {"30s", false, 60},
        {"0030", true, 30},  {"99999", false, 60}, {"4294967296", false, 60}, {"1 0", false, 60},
    };
    for (const auto& c : cases) {
        // Both functions get the same text, so a text that is refused always reads as the default.
        EXPECT_EQ(Shutdown::IsWarningSecondsText(c.stored), c.valid) << '"' << c.stored << '"';
        EXPECT_EQ(Shutdown::WarningSecondsFromText(c.stored), c.seconds) << '"' << c.stored << '"';
    }
}

}  // namespace
}  // namespace zamber

// Where a program starts, as the Win32 starter carries it out: the token,
// the desktop and the environment, chosen from what Windows says about the
// console's session.
#include <gtest/gtest.h>

#include "fakes/FakeProgramStarter.h"
#include "fakes/FakeUserSession.h"
#include "platform/UserSession.h"

namespace zamber {
namespace {

using platform::RunIn;
using platform::StartPlan;
using platform::TokenAnswer;
using As = StartPlan::As;

// Each row sets what the fake reports: the console session, the session the process runs in, the
// answer to the token request and whether an environment block exists. It then states the plan
// expected and which sessions were asked for a token.
TEST(StartPlan, TokenDesktopAndFallbacksByWhatWindowsSays) {
    struct Case {
        const char* what;
        RunIn runIn;
        std::optional<std::uint32_t> console;
        std::uint32_t own;
        TokenAnswer answer;
        bool environment;
        As as;
        bool token;
        bool userDesktop;
        bool userEnvironment;
        std::vector<std::uint32_t> asked;
    };
    // With RunIn::Service no session is ever asked, even when nobody is at the console.
    const Case cases[] = {
        {"the service's own choice asks nobody", RunIn::Service, 1, 0, TokenAnswer::Given, true, As::Service, false,
         false, false, {}},
        {"... also with nobody logged on", RunIn::Service, std::nullopt, 0, TokenAnswer::NoUser, true, As::Service,
         false, false, false, {}},
        {"the console's user: token, desktop, environment", RunIn::UserSession, 1, 0, TokenAnswer::Given, true,
         As::ConsoleUser, true, true, true, {1}},
        {"a later console session (fast user switching)", RunIn::UserSession, 3, 0, TokenAnswer::Given, true,
         As::ConsoleUser, true, true, true, {3}},
        {"no environment block: the token all the same", RunIn::UserSession, 1, 0, TokenAnswer::Given, false,
         As::ConsoleUser, true, true, false, {1}},
        {"the logon screen: nobody", RunIn::UserSession, 1, 0, TokenAnswer::NoUser, true, As::NoUser, false, false,
         false, {1}},
        {"no session at the console: nobody, nothing asked", RunIn::UserSession, std::nullopt, 0, TokenAnswer::Given,
         true, As::NoUser, false, false, false, {}},
        {"refused, but running in the console session (-debug)", RunIn::UserSession, 1, 1, TokenAnswer::Refused, true,
         As::Self, false, true, false, {1}},
        {"refused elsewhere: not started, never as the service", RunIn::UserSession, 1, 0, TokenAnswer::Refused, true,
         As::Refused, false, false, false, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fakes::FakeUserSession sessions;
        sessions.console = c.console;
        sessions.own = c.own;
        sessions.answer = c.answer;
        sessions.environment = c.environment;
        {
            // In the rows shown, a Refused answer gives Self only when the console session equals
            // the own session (1 and 1). With own session 0 the same answer gives Refused, and
            // nothing is started.
            const StartPlan plan = platform::PlanStart(c.runIn, sessions);
            EXPECT_EQ(plan.as, c.as);
            EXPECT_EQ(plan.logon != nullptr, c.token);
            EXPECT_EQ(plan.userDesktop, c.userDesktop);
            EXPECT_EQ(plan.logon != nullptr && plan.logon->Environment() != nullptr, c.userEnvironment);
            // Only the Service, ConsoleUser and Self plans start a program. NoUser and Refused do
            // not.
            EXPECT_EQ(plan.Starts(), c.as == As::Service || c.as == As::ConsoleUser || c.as == As::Self);
            // Without a console session nobody is asked, so the list stays empty. Otherwise
            // exactly that session is asked, once.
            EXPECT_EQ(sessions.askedSessions, c.asked);
        }
        EXPECT_EQ(sessions.liveLogons, 0) << "the token is freed with the plan";
    }
}

// The user desktop is the default desktop of the interactive window station.
TEST(StartPlan, TheUserDesktopIsTheInteractiveOne) { EXPECT_STREQ(platform::kUserDesktop, L"winsta0\\default"); }

// Someone counts as logged on in any of three cases: the console gives a token, another session
// has a user, or Windows refuses to answer. Only NoUser or no console session, each with nobody in
// another session, give false.
TEST(StartPlan, AnyoneLoggedOnForTheWarningBeforeAnEnding) {
    struct Case {
        std::optional<std::uint32_t> console;
        TokenAnswer answer;
        bool other;
        bool anyone;
    };
    const Case cases[] = {
        {1, TokenAnswer::Given, false, true},
        {1, TokenAnswer::NoUser, false, false},
        // A remote desktop user would lose work too.
        {1, TokenAnswer::NoUser, true, true},
        {std::nullopt, TokenAnswer::Given, true, true},
        {std::nullopt, TokenAnswer::Given, false, false},
        // Windows does not tell: someone may be there, so a warning is given.
        {1, TokenAnswer::Refused, false, true},
    };
    for (const Case& c : cases) {
        fakes::FakeUserSession sessions;
        sessions.console = c.console;
        sessions.answer = c.answer;
        sessions.otherSessionUser = c.other;
        // value_or(99) serves only to print rows that have no console session.
        EXPECT_EQ(platform::AnyoneLoggedOn(sessions), c.anyone)
            << "console " << c.console.value_or(99) << " answer " << static_cast<int>(c.answer) << " other " << c.other;
        // Asking whether anyone is logged on must not leave a token open either.
        EXPECT_EQ(sessions.liveLogons, 0);
    }
}

// The fake starter goes through the same planning. A process id of 0 means nothing was started.
// noUserLoggedOn is set only for the NoUser plan, not for a refused token.
TEST(StartPlan, TheFakeStarterDecidesAsTheWin32OneAndReportsAMissingUser) {
    fakes::FakeProgramStarter starter;
    EXPECT_NE(starter.Start({"a.exe", 1, RunIn::UserSession}).processId, 0u);
    starter.sessions.answer = TokenAnswer::NoUser;
    const platform::StartResult none = starter.Start({"b.exe", 1, RunIn::UserSession});
    EXPECT_EQ(none.processId, 0u);
    EXPECT_TRUE(none.noUserLoggedOn);
    const platform::StartResult service = starter.Start({"c.exe", 0, RunIn::Service});
    EXPECT_NE(service.processId, 0u);
    EXPECT_FALSE(service.noUserLoggedOn);
    starter.sessions.answer = TokenAnswer::Refused;
    const platform::StartResult refused = starter.Start({"d.exe", 0, RunIn::UserSession});
    EXPECT_EQ(refused.processId, 0u);
    EXPECT_FALSE(refused.noUserLoggedOn);
    // Every attempt is recorded with its plan, including the two that started nothing, in call
    // order.
    ASSERT_EQ(starter.starts.size(), 4u);
    EXPECT_EQ(starter.starts[0].as, As::ConsoleUser);
    EXPECT_TRUE(starter.starts[0].userDesktop);
    EXPECT_TRUE(starter.starts[0].userEnvironment);
    EXPECT_EQ(starter.starts[1].as, As::NoUser);
    EXPECT_EQ(starter.starts[2].as, As::Service);
    EXPECT_FALSE(starter.starts[2].userDesktop);
    EXPECT_EQ(starter.starts[3].as, As::Refused);
    // Four starts with tokens leave none open.
    EXPECT_EQ(starter.sessions.liveLogons, 0);
}

}  // namespace
}  // namespace zamber

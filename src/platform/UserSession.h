// Seam: the user logged on at the console, for programs that run in that
// user's session instead of the service's. Windows hands a service (only
// LocalSystem) the primary token of a session's user; a program started with
// it runs as that user, in that session, on the desktop "winsta0\default",
// with the user's environment. The choice of token and desktop, and what
// happens when there is no user, is decided here from what the seam reports,
// so that tests on a fake decide it too; the Win32 starter only carries it
// out.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/ProgramStarter.h"

namespace zamber::platform {

// What Windows answered when asked for the user of a session.
enum class TokenAnswer : std::uint8_t {
    Given,    // the user's primary token
    NoUser,   // nobody is logged on in that session (the logon screen)
    Refused,  // refused otherwise: this program is not LocalSystem, or the call failed
};

// The logged-on user of a session: a primary token and the user's
// environment block, both owned and freed with this object. Opaque handles
// outside the Win32 side.
class UserLogon {
public:
    virtual ~UserLogon() = default;
    virtual void* Token() const = 0;        // the primary token (a HANDLE)
    virtual void* Environment() const = 0;  // the environment block; nullptr when it could not be built
};

class UserSession {
public:
    virtual ~UserSession() = default;

    // The session attached to the console (the physical screen and keyboard);
    // nullopt while none is (during a switch between sessions).
    virtual std::optional<std::uint32_t> ConsoleSession() = 0;
    // The session this program runs in (0 for a service).
    virtual std::uint32_t OwnSession() = 0;

    struct UserQuery {
        TokenAnswer answer = TokenAnswer::NoUser;
        std::unique_ptr<UserLogon> logon;  // with TokenAnswer::Given
    };
    // The user logged on in a session.
    virtual UserQuery UserOf(std::uint32_t session) = 0;
    // True when a session other than the console's (and other than session 0,
    // the services') has a user logged on: remote desktop, or a user switched
    // away from.
    virtual bool OtherSessionHasUser(std::optional<std::uint32_t> consoleSession) = 0;
};

// The desktop of a logged-on user's session.
inline constexpr const wchar_t* kUserDesktop = L"winsta0\\default";

// How one program is started.
struct StartPlan {
    enum class As : std::uint8_t {
        Service,      // without a token, as this program is: the service runs it as LocalSystem in session 0
        ConsoleUser,  // with the console user's token and environment, on the user's desktop
        Self,         // without a token, on the user's desktop: this program runs in the console session itself
        NoUser,       // nobody is logged on at the console: not started
        Refused,      // the user's token was refused and this program runs elsewhere: not started
    };
    As as = As::Service;
    std::unique_ptr<UserLogon> logon;  // with As::ConsoleUser
    bool userDesktop = false;          // the start names the desktop kUserDesktop

    bool Starts() const { return as == As::Service || as == As::ConsoleUser || as == As::Self; }
};

// The service's own choice is plain. For the user's session: the console's
// user with its token; nobody at the console (no session attached, or its
// logon screen) skips the start, also when a remote desktop user is logged
// on, whose screen is not the one in front of the machine. A refused token
// (not LocalSystem: zambersvc -debug started by an administrator) falls back
// to starting as this program when it runs in the console session itself,
// and refuses the start otherwise: a program meant for the user never runs as
// the service by surprise.
inline StartPlan PlanStart(RunIn runIn, UserSession& sessions) {
    StartPlan plan;
    if (runIn == RunIn::Service) return plan;
    const std::optional<std::uint32_t> console = sessions.ConsoleSession();
    if (!console) {
        plan.as = StartPlan::As::NoUser;
        return plan;
    }
    UserSession::UserQuery user = sessions.UserOf(*console);
    switch (user.answer) {
        case TokenAnswer::Given:
            plan.as = StartPlan::As::ConsoleUser;
            plan.logon = std::move(user.logon);
            plan.userDesktop = true;
            break;
        case TokenAnswer::NoUser: plan.as = StartPlan::As::NoUser; break;
        case TokenAnswer::Refused:
            plan.as = sessions.OwnSession() == *console ? StartPlan::As::Self : StartPlan::As::Refused;
            plan.userDesktop = plan.as == StartPlan::As::Self;
            break;
    }
    return plan;
}

// Whether someone may lose work when Windows ends now: a user at the console
// or in another session. When Windows refuses to tell, someone may be.
inline bool AnyoneLoggedOn(UserSession& sessions) {
    const std::optional<std::uint32_t> console = sessions.ConsoleSession();
    if (console && sessions.UserOf(*console).answer != TokenAnswer::NoUser) return true;
    return sessions.OtherSessionHasUser(console);
}

}  // namespace zamber::platform

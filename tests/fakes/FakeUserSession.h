// The console's user as the test chooses: which session is at the console,
// which this program runs in, what Windows answers when asked for a
// session's user and whether other sessions have users. Counts the logons it
// handed out that are still alive, so that a test sees every token freed.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/UserSession.h"

namespace zamber::fakes {

class FakeUserSession : public platform::UserSession {
public:
    std::optional<std::uint32_t> ConsoleSession() override { return console; }
    std::uint32_t OwnSession() override { return own; }
    UserQuery UserOf(std::uint32_t session) override;
    bool OtherSessionHasUser(std::optional<std::uint32_t>) override { return otherSessionUser; }

    std::optional<std::uint32_t> console = 1;
    std::uint32_t own = 0;  // a service's session
    platform::TokenAnswer answer = platform::TokenAnswer::Given;
    bool environment = true;  // whether the user's environment block can be built
    bool otherSessionUser = false;

    std::vector<std::uint32_t> askedSessions;  // every UserOf, in order
    int liveLogons = 0;                        // handed out and not yet freed
};

}  // namespace zamber::fakes

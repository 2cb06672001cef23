// The console user's token and environment from Windows (WTS and userenv).
#pragma once

#include "platform/UserSession.h"

namespace zamber::platform {

class Win32UserSession : public UserSession {
public:
    std::optional<std::uint32_t> ConsoleSession() override;
    std::uint32_t OwnSession() override;
    UserQuery UserOf(std::uint32_t session) override;
    bool OtherSessionHasUser(std::optional<std::uint32_t> consoleSession) override;
};

}  // namespace zamber::platform

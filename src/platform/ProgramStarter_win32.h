// Starts programs with CreateProcessW, or with CreateProcessAsUserW as the
// user logged on at the console.
#pragma once

#include <memory>

#include "platform/ProgramStarter.h"
#include "platform/UserSession.h"

namespace zamber::platform {

class Win32ProgramStarter : public ProgramStarter {
public:
    // Asks Windows for the console's user.
    Win32ProgramStarter();
    // Asks this seam for the console's user.
    explicit Win32ProgramStarter(UserSession& sessions);
    ~Win32ProgramStarter() override;

    StartResult Start(const StartRequest& request) override;
    std::string CommandInterpreter() override;

private:
    std::unique_ptr<UserSession> own_;
    UserSession& sessions_;
};

}  // namespace zamber::platform

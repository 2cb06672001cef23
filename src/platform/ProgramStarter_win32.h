// Starts programs with CreateProcessW.
#pragma once

#include "platform/ProgramStarter.h"

namespace zamber::platform {

class Win32ProgramStarter : public ProgramStarter {
public:
    std::uint32_t Start(std::string_view commandLine, int windowStyle) override;
    std::string CommandInterpreter() override;
};

}  // namespace zamber::platform

#include "fakes/FakeProgramStarter.h"

namespace zamber::fakes {

std::uint32_t FakeProgramStarter::Start(std::string_view commandLine, int windowStyle) {
    if (whileStarting) whileStarting(commandLine);
    std::uint32_t pid = nextProcessId;
    for (const auto& f : failing_) {
        if (commandLine.find(f) != std::string_view::npos) pid = 0;
    }
    if (pid != 0) nextProcessId += 4;
    starts.push_back({std::string(commandLine), windowStyle, pid});
    return pid;
}

}  // namespace zamber::fakes

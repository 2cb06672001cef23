/*
 * Records each shutdown request in three forms: the call name, the request itself and a short
 * text.
 */
#include "fakes/FakePower.h"

namespace zamber::fakes {

std::uint32_t FakePower::RequestShutdown(const platform::ShutdownRequest& request) {
    calls.emplace_back("RequestShutdown");
    requests.push_back(request);
    // restart with 60 warning seconds gives "restart after 60 s"; power off with 0 gives "power
    // off at once".
    endings.push_back(std::string(request.restart ? "restart" : "power off") +
                      (request.warningSeconds == 0 ? std::string(" at once")
                                                   : " after " + std::to_string(request.warningSeconds) + " s"));
    // The request is recorded even when the chosen error is returned.
    return error;
}

}  // namespace zamber::fakes

#include "disabler/Disabler.h"

#include "svcctl/ServiceByName.h"

namespace zamber::disabler {

namespace {

constexpr std::uint32_t kErrorAccessDenied = 5;
constexpr std::uint32_t kErrorServiceNotActive = 1062;
constexpr std::uint32_t kErrorServiceDoesNotExist = 1060;
constexpr std::uint32_t kErrorUnknown = 0xFFFFFFFFu;

// One service call; nothing escapes, not even an error of our own making.
template <typename Call>
std::uint32_t Run(Call call) {
    try {
        return call();
    } catch (...) {
        return kErrorUnknown;
    }
}

}  // namespace

int DisableAndStop(platform::ServiceControl& scm) {
    const std::uint32_t disabled = Run([&] { return scm.SetStartType(ServiceByName::kServiceName, 4); });
    std::uint32_t stopped = Run([&] { return scm.Stop(ServiceByName::kServiceName); });
    if (stopped == kErrorServiceNotActive) stopped = 0;  // already stopped: that is what was wanted
    if (disabled == 0 && stopped == 0) return kDone;
    if (disabled == kErrorServiceDoesNotExist) return kNotInstalled;
    if (disabled == kErrorAccessDenied || stopped == kErrorAccessDenied) return kAccessDenied;
    return kServiceError;
}

}  // namespace zamber::disabler

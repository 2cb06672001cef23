#include "svcctl/ServiceByName.h"

#include <cstdio>

#include "common/Errors.h"

namespace zamber::ServiceByName {

namespace {

// Reports a Windows error code of a failed call as the flavour wants it:
// raised with the service error number, or swallowed as false.
bool Fail(ServiceAccess& ctl, std::uint32_t code) {
    if (ctl.mode == FailureMode::Swallow) return false;
    const auto signedCode = static_cast<std::int32_t>(code);
    throw ZamberError(ServiceErrorNumber(signedCode), ctl.programTitle, ErrorText(ctl.scm, signedCode));
}

// Runs one service call; in the swallowing flavour nothing escapes, not even
// an error of our own making.
template <typename Call>
bool Run(ServiceAccess& ctl, Call call) {
    if (ctl.mode == FailureMode::Raise) {
        const std::uint32_t code = call();
        return code == 0 ? true : Fail(ctl, code);
    }
    try {
        return call() == 0;
    } catch (...) {
        return false;
    }
}

}  // namespace

bool Start(ServiceAccess& ctl, std::string_view serviceName) {
    return Run(ctl, [&] { return ctl.scm.Start(serviceName); });
}

bool Stop(ServiceAccess& ctl, std::string_view serviceName) {
    return Run(ctl, [&] { return ctl.scm.Stop(serviceName); });
}

bool SetStartType(ServiceAccess& ctl, std::string_view serviceName, std::int32_t startType) {
    return Run(ctl, [&] { return ctl.scm.SetStartType(serviceName, static_cast<std::uint32_t>(startType)); });
}

bool Pause(ServiceAccess& ctl, std::string_view serviceName) {
    return Run(ctl, [&] { return ctl.scm.Pause(serviceName); });
}

bool Continue(ServiceAccess& ctl, std::string_view serviceName) {
    return Run(ctl, [&] { return ctl.scm.Continue(serviceName); });
}

std::string ErrorText(platform::ServiceControl& scm, std::int32_t errorCode) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(static_cast<std::uint32_t>(errorCode)));
    std::optional<std::string> message = scm.SystemMessage(errorCode);
    if (!message || message->empty()) message = "(No such error)";
    return std::to_string(errorCode) + "\t&H" + hex + "\t" + *message;
}

}  // namespace zamber::ServiceByName

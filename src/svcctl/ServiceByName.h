// Service control by service name: start, stop, change the start type, and
// turn a Windows error code into text. The management program raises failures
// (ServiceErrorNumber(code), the program's title, ErrorText(code)); the
// disabler swallows them and gets false.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ServiceControl.h"

namespace zamber::ServiceByName {

enum class FailureMode { Raise, Swallow };

struct ServiceAccess {
    platform::ServiceControl& scm;
    FailureMode mode;
    std::string programTitle;  // source of raised errors
};

bool Start(ServiceAccess& ctl, std::string_view serviceName);
bool Stop(ServiceAccess& ctl, std::string_view serviceName);
bool SetStartType(ServiceAccess& ctl, std::string_view serviceName, std::int32_t startType);
// Sends the pause or the continue control; like Stop, does not wait.
bool Pause(ServiceAccess& ctl, std::string_view serviceName);
bool Continue(ServiceAccess& ctl, std::string_view serviceName);

// Decimal code, tab, "&H" + upper-case hex, tab, the system text or "(No such error)".
std::string ErrorText(platform::ServiceControl& scm, std::int32_t errorCode);

inline constexpr const char* kServiceName = "ZBD";
inline constexpr const char* kServiceDisplayName = "Zamber";

}  // namespace zamber::ServiceByName

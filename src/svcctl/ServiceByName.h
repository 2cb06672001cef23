// Service control by service name: start, stop, change the start type, and
// turn a Windows error code into text. The management program raises failures
// (ServiceErrorNumber(code), the program's title, GetErrorText(code)); the
// disabler swallows them and gets false.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ServiceControl.h"

namespace zamber::modMain {

enum class FailureMode { Raise, Swallow };

struct ServiceCtl {
    platform::ServiceControl& scm;
    FailureMode mode;
    std::string programTitle;  // source of raised errors
};

bool StartNTService(ServiceCtl& ctl, std::string_view serviceName);
bool StopNTService(ServiceCtl& ctl, std::string_view serviceName);
bool SetServiceStartType(ServiceCtl& ctl, std::string_view serviceName, std::int32_t startType);
// Sends the pause or the continue control; like StopNTService, does not wait.
bool PauseNTService(ServiceCtl& ctl, std::string_view serviceName);
bool ContinueNTService(ServiceCtl& ctl, std::string_view serviceName);

// Decimal code, tab, "&H" + upper-case hex, tab, the system text or "(No such error)".
std::string GetErrorText(platform::ServiceControl& scm, std::int32_t errorCode);

inline constexpr const char* kServiceName = "ZBD";
inline constexpr const char* kServiceDisplayName = "Zamber";

}  // namespace zamber::modMain

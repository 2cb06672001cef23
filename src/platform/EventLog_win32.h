// The Windows application event log through ReportEventW, under one event source.
#pragma once

#include <string>

#include "platform/EventLog.h"
#include "platform/Win32Util.h"

namespace zamber::platform {

class Win32EventLog : public EventLog {
public:
    explicit Win32EventLog(std::string sourceName);

    bool Write(EventKind kind, std::uint32_t messageNumber, std::string_view text) override;
    bool WriteStrings(EventKind kind, std::uint32_t messageNumber, std::span<const std::string> texts) override;

private:
    std::string sourceName_;
    win32::UniqueEventSource source_;  // opened at the first write
};

}  // namespace zamber::platform

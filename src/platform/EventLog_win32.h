// The Windows application event log through ReportEventW, under one event source.
#pragma once

#include <string>

#include "platform/EventLog.h"

namespace zamber::platform {

class Win32EventLog : public EventLog {
public:
    explicit Win32EventLog(std::string sourceName);
    ~Win32EventLog() override;
    Win32EventLog(const Win32EventLog&) = delete;
    Win32EventLog& operator=(const Win32EventLog&) = delete;

    bool Write(EventKind kind, std::uint32_t messageNumber, std::string_view text) override;

private:
    std::string sourceName_;
    void* source_ = nullptr;  // HANDLE of RegisterEventSourceW, opened at the first write
};

}  // namespace zamber::platform

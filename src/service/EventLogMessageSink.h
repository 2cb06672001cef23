// The scheduler object's message boxes, in the service: error entries of
// the event log, since a service has no one to click OK. They go through the
// hosting control, which also shows them on the console under -debug.
#pragma once

#include "platform/MessageSink.h"
#include "service/ServiceHost.h"

namespace zamber::service {

class EventLogMessageSink : public platform::MessageSink {
public:
    explicit EventLogMessageSink(HostingControl& control) : control_(control) {}
    void ShowMessage(std::string_view text) override {
        control_.LogEvent(platform::EventKind::Error, kMessageError, text);
    }
    void ReportEvent(std::uint32_t eventNumber, std::span<const std::string> texts) override {
        control_.LogEventStrings(platform::EventKind::Error, eventNumber, texts);
    }

private:
    HostingControl& control_;
};

}  // namespace zamber::service

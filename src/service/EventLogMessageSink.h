// The scheduler object's message boxes, in the service: error entries of
// the event log, since a service has no one to click OK.
#pragma once

#include "platform/EventLog.h"
#include "platform/MessageSink.h"
#include "service/ServiceHost.h"

namespace zamber::service {

class EventLogMessageSink : public platform::MessageSink {
public:
    explicit EventLogMessageSink(platform::EventLog& log) : log_(log) {}
    void ShowMessage(std::string_view text) override {
        log_.Write(platform::EventKind::Error, kMessageError, text);
    }

private:
    platform::EventLog& log_;
};

}  // namespace zamber::service

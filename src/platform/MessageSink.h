// Seam: where library code shows a plain message (a message box in the
// manager, the event log in the service).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zamber::platform {

class MessageSink {
public:
    virtual ~MessageSink() = default;
    // A message with an OK button, no icon and the program's default title.
    virtual void ShowMessage(std::string_view text) = 0;
    // An entry for the admin's monitoring tools: a fixed event number of the
    // service's message table and its inserted texts. Only the service has an
    // event log to take it; elsewhere it goes nowhere.
    virtual void ReportEvent(std::uint32_t eventNumber, std::span<const std::string> texts) {
        static_cast<void>(eventNumber);
        static_cast<void>(texts);
    }
};

}  // namespace zamber::platform

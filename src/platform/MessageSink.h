// Seam: where library code shows a plain message (a message box in the
// manager, the event log in the service).
#pragma once

#include <string_view>

namespace zamber::platform {

class MessageSink {
public:
    virtual ~MessageSink() = default;
    // A message with an OK button, no icon and the program's default title.
    virtual void ShowMessage(std::string_view text) = 0;
};

}  // namespace zamber::platform

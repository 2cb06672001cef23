// Collects the messages library code would show.
#pragma once

#include <string>
#include <vector>

#include "platform/MessageSink.h"

namespace zamber::fakes {

class FakeMessageSink : public platform::MessageSink {
public:
    void ShowMessage(std::string_view text) override { messages.emplace_back(text); }

    std::vector<std::string> messages;
};

}  // namespace zamber::fakes

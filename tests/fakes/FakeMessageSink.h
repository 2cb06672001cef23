// Collects the messages library code would show.
#pragma once

#include <string>
#include <vector>

#include "platform/MessageSink.h"

namespace zamber::fakes {

// Keeps each call's arguments in member vectors, in call order, for tests to inspect.
class FakeMessageSink : public platform::MessageSink {
public:
    void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
    void ReportEvent(std::uint32_t eventNumber, std::span<const std::string> texts) override {
        // The texts are copied into the event, so the caller's span need not outlive the call.
        events.push_back({eventNumber, {texts.begin(), texts.end()}});
    }

    struct Event {
        std::uint32_t number = 0;
        std::vector<std::string> texts;
    };
    std::vector<std::string> messages;
    std::vector<Event> events;
};

}  // namespace zamber::fakes

// How handlers of the management program run. Every handler -- a user's
// click, a change made by code, a window's opening or closing step, a timer
// tick -- runs through EventContext::Run. An error that leaves a handler
// uncaught is shown in a message box with its number and description, and the
// program ends: no later step of any handler runs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/Errors.h"
#include "platform/Ui.h"

namespace zamber::manager {

class FormHost;

// Error numbers the windows raise themselves.
inline constexpr std::int32_t kErrOutOfStack = 28;           // handlers nested too deep
inline constexpr std::int32_t kErrInvalidPropertyValue = 380;
inline constexpr std::int32_t kErrInvalidPropertyIndex = 381;

class EventContext {
public:
    explicit EventContext(platform::Ui& ui, FormHost* host = nullptr) : ui_(ui), host_(host) {}
    EventContext(const EventContext&) = delete;
    EventContext& operator=(const EventContext&) = delete;

    platform::Ui& ui() const { return ui_; }
    // The window layer that shows forms; none in tests that drive the models alone.
    FormHost* host() const { return host_; }
    void SetHost(FormHost* host) { host_ = host; }

    // Runs one handler under the rule above. Handlers nest (a handler that
    // changes another control runs that control's handler inside); nesting
    // deeper than kMaxNesting is stopped as error 28 instead of overflowing
    // the stack.
    void Run(const std::function<void()>& handler);
    int Depth() const { return depth_; }

    // Shows "<number>: <description>" and ends the program.
    [[noreturn]] void Fatal(std::int32_t number, std::string_view description);

    static constexpr int kMaxNesting = 64;

private:
    platform::Ui& ui_;
    FormHost* host_;
    int depth_ = 0;
};

// Raises a property error of the windows (380, 381) with its German description.
[[noreturn]] void RaisePropertyError(std::int32_t number);

}  // namespace zamber::manager

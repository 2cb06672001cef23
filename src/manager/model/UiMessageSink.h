// Plain messages of library code (the scheduler object's error boxes) as
// message boxes with an OK button, no icon and the program's default title.
#pragma once

#include <string>

#include "platform/MessageSink.h"
#include "platform/Ui.h"

namespace zamber::manager {

class UiMessageSink : public platform::MessageSink {
public:
    UiMessageSink(platform::Ui& ui, std::string defaultTitle) : ui_(ui), title_(std::move(defaultTitle)) {}
    void ShowMessage(std::string_view text) override {
        ui_.MsgBox(text, title_, platform::MsgIcon::None, platform::MsgButtons::Ok);
    }

private:
    platform::Ui& ui_;
    std::string title_;
};

}  // namespace zamber::manager

// The desktop of the management program: message boxes, the open-file
// dialog, waiting messages, the HTML help viewer and the program's end.
#pragma once

#include <windows.h>

#include <functional>

#include "platform/Ui.h"

namespace zamber::manager::win32 {

class Win32Ui : public platform::Ui {
public:
    platform::MsgAnswer MsgBox(std::string_view text, std::string_view title, platform::MsgIcon icon,
                               platform::MsgButtons buttons) override;
    std::optional<std::string> OpenFileDialog(const platform::OpenFileRequest& request) override;
    void DoEvents() override;
    void ShowHelp(std::string_view helpFilePath) override;
    [[noreturn]] void EndProgram(int exitCode) override;

    // The window that owns message boxes and dialogs (the main window once it shows).
    void SetOwner(HWND owner) { owner_ = owner; }
    // Lets the main window handle keyboard messages (MDI keys, Tab between
    // controls) before they are dispatched; true when it took the message.
    void SetPreTranslate(std::function<bool(MSG&)> preTranslate) { preTranslate_ = std::move(preTranslate); }
    bool PreTranslate(MSG& msg) const { return preTranslate_ && preTranslate_(msg); }

private:
    HWND Owner() const;

    HWND owner_ = nullptr;
    std::function<bool(MSG&)> preTranslate_;
};

// Line breaks as the Windows controls draw them: every CR, LF or CR LF becomes CR LF.
std::wstring WithCrLf(std::wstring_view text);

}  // namespace zamber::manager::win32

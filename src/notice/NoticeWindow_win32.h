// The notice's window: a small topmost window in the middle of the screen
// with the warning, the countdown, a line for a failed cancel and the
// buttons "Abbrechen" and "Schließen". It copies the model's texts to its
// controls and hands the clock and the clicks to the model; nothing else.
#pragma once

#include <windows.h>

#include <string>

#include "notice/NoticeModel.h"
#include "platform/Win32Util.h"
#include "platform/Window_win32.h"

namespace zamber::notice {

class NoticeWindow : public win32::Window {
public:
    // The window class of the notice; the tests find the window by it.
    static constexpr const wchar_t* kClassName = L"ZamberNotice";
    // The controls' identifiers.
    static constexpr int kMessageId = 100;
    static constexpr int kCountdownId = 101;
    static constexpr int kFailureId = 102;
    static constexpr int kCancelId = 103;
    static constexpr int kCloseId = 104;

    NoticeWindow(HINSTANCE instance, NoticeModel& model) : instance_(instance), model_(model) {}

    // Makes and shows the window; false when Windows refused.
    bool Create();
    // Runs until the notice closes; the program's exit code.
    int Run();

protected:
    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    HWND Control(const wchar_t* cls, const wchar_t* text, DWORD style, int id);
    int Scale(int pixels) const;
    // Copies the model's texts to the controls and the window's size to them;
    // destroys the window once the model is closed.
    void Refresh();
    void Layout();
    void Tick();

    HINSTANCE instance_;
    NoticeModel& model_;
    ULONGLONG shownAt_ = 0;
    int dpi_ = 96;
    win32::UniqueFont font_;
    win32::UniqueFont boldFont_;
    HWND icon_ = nullptr;
    HWND message_ = nullptr;
    HWND countdown_ = nullptr;
    HWND failure_ = nullptr;
    HWND cancel_ = nullptr;
    HWND close_ = nullptr;
    std::wstring shownMessage_;
    std::wstring shownFailure_;
};

}  // namespace zamber::notice

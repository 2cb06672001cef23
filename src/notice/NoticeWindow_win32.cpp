#include "notice/NoticeWindow_win32.h"

#include <algorithm>

namespace zamber::notice {

namespace {

constexpr UINT_PTR kTimerId = 1;
// The countdown is read from the clock a few times a second, so that the
// shown second changes on time.
constexpr UINT kTimerMs = 200;

// The text of a control, as it is set.
void SetText(HWND control, const std::wstring& text) {
    const auto length = ::GetWindowTextLengthW(control);
    std::wstring now(static_cast<std::size_t>(length) + 1, L'\0');
    now.resize(static_cast<std::size_t>(::GetWindowTextW(control, now.data(), length + 1)));
    if (now != text) ::SetWindowTextW(control, text.c_str());
}

// The size a text takes in a font, wrapped at the width (0: on one line).
SIZE TextSize(HFONT font, const std::wstring& text, int width) {
    const win32::WindowDc dc(nullptr);
    const win32::Selection selected(dc.get(), font);
    RECT r{0, 0, width, 0};
    const UINT format = DT_CALCRECT | DT_NOPREFIX | (width > 0 ? DT_WORDBREAK : DT_SINGLELINE);
    ::DrawTextW(dc.get(), text.empty() ? L" " : text.c_str(), -1, &r, format);
    return {r.right - r.left, r.bottom - r.top};
}

}  // namespace

int NoticeWindow::Scale(int pixels) const { return ::MulDiv(pixels, dpi_, 96); }

HWND NoticeWindow::Control(const wchar_t* cls, const wchar_t* text, DWORD style, int id) {
    HWND control = ::CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, Hwnd(),
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
    return control;
}

bool NoticeWindow::Create() {
    WNDCLASSEXW wc = WindowClass(instance_, kClassName);
    wc.hCursor = win32::ArrowCursor();
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.hIcon = ::LoadIconW(instance_, L"ZAMBER");
    wc.hIconSm = wc.hIcon;
    ::RegisterClassExW(&wc);

    {
        const win32::WindowDc screen(nullptr);
        dpi_ = ::GetDeviceCaps(screen.get(), LOGPIXELSY);
    }
    // The font of message boxes, and the same in bold for the countdown.
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    font_.reset(::CreateFontIndirectW(&metrics.lfMessageFont));
    LOGFONTW bold = metrics.lfMessageFont;
    bold.lfWeight = FW_BOLD;
    boldFont_.reset(::CreateFontIndirectW(&bold));

    // Topmost, with a caption and a close box, not sizeable; no button in the
    // taskbar's way of the user's work beyond its own.
    if (!win32::Window::Create(WS_EX_TOPMOST | WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT,
                               kClassName, win32::Widen(kTitle).c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0,
                               Scale(400), Scale(160), nullptr, instance_)) {
        return false;
    }
    ::SendMessageW(Hwnd(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(wc.hIcon));
    icon_ = Control(L"STATIC", nullptr, SS_ICON, 0);
    message_ = Control(L"STATIC", L"", SS_LEFT | SS_NOPREFIX, kMessageId);
    countdown_ = Control(L"STATIC", L"", SS_LEFT | SS_NOPREFIX, kCountdownId);
    ::SendMessageW(countdown_, WM_SETFONT, reinterpret_cast<WPARAM>(boldFont_.get()), FALSE);
    failure_ = Control(L"STATIC", L"", SS_LEFT | SS_NOPREFIX, kFailureId);
    cancel_ = Control(L"BUTTON", win32::Widen(kCancelCaption).c_str(), BS_PUSHBUTTON | WS_TABSTOP, kCancelId);
    close_ = Control(L"BUTTON", win32::Widen(kCloseCaption).c_str(), BS_PUSHBUTTON | WS_TABSTOP, kCloseId);

    shownAt_ = ::GetTickCount64();
    Refresh();
    // Shown without taking the keyboard from the program the user types in:
    // the notice is read and clicked, never typed into by surprise.
    ::ShowWindow(Hwnd(), SW_SHOWNOACTIVATE);
    ::SetTimer(Hwnd(), kTimerId, kTimerMs, nullptr);
    return true;
}

void NoticeWindow::Layout() {
    const int margin = Scale(14);
    const int gap = Scale(10);
    const int iconSize = ::GetSystemMetrics(SM_CXICON);
    const std::wstring message = win32::Widen(model_.Message());
    // As wide as the warning on one line, within reason; longer task names wrap.
    const int textWidth = std::clamp(static_cast<int>(TextSize(font_.get(), message, 0).cx) + Scale(4), Scale(300),
                                     Scale(520));
    const int messageHeight = TextSize(font_.get(), message, textWidth).cy;
    // The countdown's line goes with the countdown (after a cancel).
    const bool counting = !model_.Countdown().empty();
    const int countdownHeight = counting ? TextSize(boldFont_.get(), L"Noch 60 Sekunden", 0).cy : 0;
    const std::wstring failure = win32::Widen(model_.Failure());
    const int failureHeight = failure.empty() ? 0 : TextSize(font_.get(), failure, textWidth).cy;

    const int textLeft = margin + iconSize + Scale(12);
    int y = margin;
    ::MoveWindow(icon_, margin, y, iconSize, iconSize, FALSE);
    ::MoveWindow(message_, textLeft, y, textWidth, messageHeight, FALSE);
    y += messageHeight + gap;
    ::ShowWindow(countdown_, counting ? SW_SHOW : SW_HIDE);
    if (counting) {
        ::MoveWindow(countdown_, textLeft, y, textWidth, countdownHeight, FALSE);
        y += countdownHeight + gap;
    }
    ::ShowWindow(failure_, failure.empty() ? SW_HIDE : SW_SHOW);
    if (!failure.empty()) {
        ::MoveWindow(failure_, textLeft, y, textWidth, failureHeight, FALSE);
        y += failureHeight + gap;
    }
    y = std::max(y, margin + iconSize + gap);

    // The buttons at the bottom right, each as wide as its caption needs.
    const int buttonHeight = TextSize(font_.get(), L"Ag", 0).cy + Scale(12);
    auto buttonWidth = [&](HWND button) {
        wchar_t caption[64] = L"";
        ::GetWindowTextW(button, caption, 64);
        return std::max(static_cast<int>(TextSize(font_.get(), caption, 0).cx) + Scale(24), Scale(88));
    };
    const int clientWidth = textLeft + textWidth + margin;
    const int closeWidth = buttonWidth(close_);
    const int cancelWidth = buttonWidth(cancel_);
    y += Scale(4);
    ::MoveWindow(close_, clientWidth - margin - closeWidth, y, closeWidth, buttonHeight, FALSE);
    ::MoveWindow(cancel_, clientWidth - margin - closeWidth - Scale(8) - cancelWidth, y, cancelWidth, buttonHeight,
                 FALSE);
    const int clientHeight = y + buttonHeight + margin;

    // The window around that client area, in the middle of the main screen's work area.
    RECT frame{0, 0, clientWidth, clientHeight};
    ::AdjustWindowRectEx(&frame, static_cast<DWORD>(::GetWindowLongPtrW(Hwnd(), GWL_STYLE)), FALSE,
                         static_cast<DWORD>(::GetWindowLongPtrW(Hwnd(), GWL_EXSTYLE)));
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoW(::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& work = monitor.rcWork;
    ::SetWindowPos(Hwnd(), HWND_TOPMOST, work.left + (work.right - work.left - width) / 2,
                   work.top + (work.bottom - work.top - height) / 2, width, height, SWP_NOACTIVATE);
    ::InvalidateRect(Hwnd(), nullptr, TRUE);
}

void NoticeWindow::Refresh() {
    if (Hwnd() == nullptr) return;
    if (model_.GetState() == NoticeModel::State::Closed) {
        ::DestroyWindow(Hwnd());
        return;
    }
    const std::wstring message = win32::Widen(model_.Message());
    const std::wstring failure = win32::Widen(model_.Failure());
    const bool relayout = message != shownMessage_ || failure != shownFailure_;
    shownMessage_ = message;
    shownFailure_ = failure;
    SetText(message_, message);
    SetText(countdown_, win32::Widen(model_.Countdown()));
    SetText(failure_, failure);
    if (::IsWindowEnabled(cancel_) != (model_.CancelEnabled() ? TRUE : FALSE)) {
        // The focus leaves a button that goes grey.
        if (!model_.CancelEnabled() && ::GetFocus() == cancel_) ::SetFocus(close_);
        ::EnableWindow(cancel_, model_.CancelEnabled() ? TRUE : FALSE);
    }
    if (relayout) {
        // A warning while the ending is on its way; the cancel's confirmation is news.
        const bool cancelled = model_.GetState() == NoticeModel::State::Cancelled;
        ::SendMessageW(icon_, STM_SETICON,
                       reinterpret_cast<WPARAM>(::LoadIconW(nullptr, cancelled ? IDI_INFORMATION : IDI_WARNING)), 0);
        Layout();
    }
}

void NoticeWindow::Tick() {
    model_.At(static_cast<std::int64_t>(::GetTickCount64() - shownAt_));
    Refresh();
}

LRESULT NoticeWindow::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_TIMER:
            if (wParam == kTimerId) Tick();
            return 0;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case kCancelId:
                    Tick();  // the time first: a click after zero cancels nothing
                    if (model_.GetState() == NoticeModel::State::Counting) model_.Cancel();
                    break;
                case kCloseId:
                case IDCANCEL:  // Esc
                    model_.Close();
                    break;
                default: return 0;
            }
            Refresh();
            return 0;
        case WM_CLOSE:  // the close box, Alt+F4
            model_.Close();
            Refresh();
            return 0;
        case WM_CTLCOLORSTATIC:
            ::SetBkColor(reinterpret_cast<HDC>(wParam), ::GetSysColor(COLOR_BTNFACE));
            ::SetTextColor(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam) == failure_
                                                               ? RGB(0xA0, 0x00, 0x00)
                                                               : ::GetSysColor(COLOR_WINDOWTEXT));
            return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
        case WM_DESTROY:
            ::KillTimer(Hwnd(), kTimerId);
            ::PostQuitMessage(0);
            return 0;
        default: return DefaultProc(msg, wParam, lParam);
    }
}

int NoticeWindow::Run() {
    HWND window = Hwnd();
    return win32::PumpMessages(win32::Pump::Waiting().PreTranslate([window](MSG& msg) {
               // Tab between the buttons, Space presses one, Esc closes.
               return ::IsWindow(window) && ::IsDialogMessageW(window, &msg) != FALSE;
           })).value_or(0);
}

}  // namespace zamber::notice

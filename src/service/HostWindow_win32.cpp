#include "service/HostWindow_win32.h"

#include "common/Errors.h"
#include "platform/Win32Util.h"
#include "service/NTService_win32.h"

namespace zamber::service {

namespace {

constexpr UINT_PTR kTimerId = 1;
const wchar_t* const kClassName = L"ZamberServiceHost";

}  // namespace

namespace {

LRESULT CALLBACK HostWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    } else if (auto* self = reinterpret_cast<Win32HostWindow*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA))) {
        if (self->Handle(message, wParam)) return 0;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

bool Win32HostWindow::Handle(unsigned message, std::uintptr_t wParam) {
    switch (message) {
        case kWakeMessage:
            if (handlers_.wake) handlers_.wake();
            return true;
        case WM_TIMER:
            if (wParam != kTimerId) return false;
            ::KillTimer(static_cast<HWND>(hwnd_), kTimerId);  // one tick per arming
            if (handlers_.tick) handlers_.tick();
            return true;
        case WM_CLOSE:
            if (handlers_.close) handlers_.close();
            return true;
        default: return false;
    }
}

Win32HostWindow::Win32HostWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = HostWindowProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = kClassName;
    ::RegisterClassW(&wc);
    hwnd_ = ::CreateWindowExW(0, kClassName, L"Zamber", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, this);
}

Win32HostWindow::~Win32HostWindow() {
    if (hwnd_ != nullptr) ::DestroyWindow(static_cast<HWND>(hwnd_));
}

void Win32HostWindow::Run() {
    win32::PumpMessages(win32::Pump::Waiting().Until([this] { return unloaded_; }));
}

void Win32HostWindow::ArmTimer(std::uint32_t delayMs) {
    if (::SetTimer(static_cast<HWND>(hwnd_), kTimerId, delayMs, nullptr) == 0) {
        const DWORD error = ::GetLastError();
        throw ZamberError(ServiceErrorNumber(static_cast<std::int32_t>(error)), "Zamber",
                          "The timer could not be set (Windows error " + std::to_string(error) + ")");
    }
}

void Win32HostWindow::DisarmTimer() { ::KillTimer(static_cast<HWND>(hwnd_), kTimerId); }

// After a stop nothing more is handled; the pass finishes and the program ends.
void Win32HostWindow::ProcessPendingEvents() {
    win32::PumpMessages(win32::Pump::Peeking().Until([this] { return unloaded_; }).Nested());
}

void Win32HostWindow::Unload() {
    unloaded_ = true;
    // Wakes the event loop, which then ends.
    ::PostMessageW(static_cast<HWND>(hwnd_), WM_NULL, 0, 0);
}

}  // namespace zamber::service

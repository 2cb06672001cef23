/*
 * Turns the messages of a hidden message-only window into the three handler callbacks, and gives
 * the host its timer and its event loop. The constructor registers the class and creates the
 * window under HWND_MESSAGE. Run waits for messages until Unload sets unloaded_, and
 * ProcessPendingEvents runs a nested peeking pass under the same condition while a scheduling pass
 * is under way. The timer is one-shot: each WM_TIMER kills it, so ArmTimer must be called again
 * for every tick.
 */
#include "service/HostWindow_win32.h"

#include "common/Errors.h"
#include "platform/Win32Util.h"
#include "service/NTService_win32.h"

namespace zamber::service {

namespace {

constexpr UINT_PTR kTimerId = 1;
const wchar_t* const kClassName = L"ZamberServiceHost";

}  // namespace

LRESULT Win32HostWindow::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case kWakeMessage:
            if (handlers_.wake) handlers_.wake();
            return 0;
        case WM_TIMER:
            // Only timer id 1 belongs to the host; any other id goes to the default procedure.
            if (wParam != kTimerId) break;
            ::KillTimer(Hwnd(), kTimerId);  // one tick per arming
            if (handlers_.tick) handlers_.tick();
            return 0;
        case WM_CLOSE:
            if (handlers_.close) handlers_.close();
            return 0;
        default: break;
    }
    return DefaultProc(msg, wParam, lParam);
}

Win32HostWindow::Win32HostWindow() {
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    const WNDCLASSEXW wc = WindowClass(instance, kClassName);
    ::RegisterClassExW(&wc);
    // With HWND_MESSAGE as parent the window is message-only, so size, position and style are all
    // zero.
    Create(0, kClassName, L"Zamber", 0, 0, 0, 0, 0, HWND_MESSAGE, instance);
}

Win32HostWindow::~Win32HostWindow() {
    if (Hwnd() != nullptr) ::DestroyWindow(Hwnd());
}

void Win32HostWindow::Run() {
    win32::PumpMessages(win32::Pump::Waiting().Until([this] { return unloaded_; }));
}

void Win32HostWindow::ArmTimer(std::uint32_t delayMs) {
    if (::SetTimer(Hwnd(), kTimerId, delayMs, nullptr) == 0) {
        const DWORD error = ::GetLastError();
        // The Windows error code is turned into the service's error number, so the host's failure
        // handling can log it and end with it.
        throw ZamberError(ServiceErrorNumber(static_cast<std::int32_t>(error)), "Zamber",
                          "The timer could not be set (Windows error " + std::to_string(error) + ")");
    }
}

void Win32HostWindow::DisarmTimer() { ::KillTimer(Hwnd(), kTimerId); }

// After a stop nothing more is handled; the pass finishes and the program ends.
void Win32HostWindow::ProcessPendingEvents() {
    win32::PumpMessages(win32::Pump::Peeking().Until([this] { return unloaded_; }).Nested());
}

void Win32HostWindow::Unload() {
    // The flag is set before the post, so the loop's Until test sees it when WM_NULL wakes it.
    unloaded_ = true;
    // Wakes the event loop, which then ends.
    ::PostMessageW(Hwnd(), WM_NULL, 0, 0);
}

}  // namespace zamber::service

// The host window of zambersvc: a hidden message-only window with the
// caption "Zamber" that owns the one-second timer and the event loop. It
// needs no desktop, so it also works for a service without one.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/Window_win32.h"
#include "service/ServiceHost.h"

namespace zamber::service {

class Win32HostWindow : public HostWindow, private win32::Window {
public:
    struct Handlers {
        std::function<void()> wake;   // a request is waiting
        std::function<void()> tick;   // the timer fell due
        std::function<void()> close;  // WM_CLOSE from outside
    };

    Win32HostWindow();
    ~Win32HostWindow() override;
    Win32HostWindow(const Win32HostWindow&) = delete;
    Win32HostWindow& operator=(const Win32HostWindow&) = delete;

    // Nothing when the window could not be created.
    void* Handle() const { return Hwnd(); }
    void SetHandlers(Handlers handlers) { handlers_ = std::move(handlers); }
    // Runs the event loop until Unload.
    void Run();

    void ArmTimer(std::uint32_t delayMs) override;
    void DisarmTimer() override;
    void ProcessPendingEvents() override;
    void Unload() override;

private:
    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

    Handlers handlers_;
    bool unloaded_ = false;
};

inline constexpr const char* kHostWindowClass = "ZamberServiceHost";

}  // namespace zamber::service

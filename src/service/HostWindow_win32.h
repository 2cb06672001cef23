// The host window of zambersvc: a hidden message-only window with the
// caption "Zamber" that owns the one-second timer and the event loop. It
// needs no desktop, so it also works for a service without one.
#pragma once

#include <cstdint>
#include <functional>

#include "service/ServiceHost.h"

namespace zamber::service {

class Win32HostWindow : public HostWindow {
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
    void* Handle() const { return hwnd_; }
    void SetHandlers(Handlers handlers) { handlers_ = std::move(handlers); }
    // Runs the event loop until Unload.
    void Run();

    void ArmTimer(std::uint32_t delayMs) override;
    void DisarmTimer() override;
    void ProcessPendingEvents() override;
    void Unload() override;

    // The window procedure's part: true when the message was handled here.
    bool Handle(unsigned message, std::uintptr_t wParam);

private:
    void* hwnd_ = nullptr;
    Handlers handlers_;
    bool unloaded_ = false;
};

inline constexpr const char* kHostWindowClass = "ZamberServiceHost";

}  // namespace zamber::service

// NTService: our hosting class that turns zambersvc into the Windows service
// "ZBD". It runs the service control dispatcher on a thread of its own,
// reports the service's status (as ServiceStatus decides it), and hands
// start, stop, pause and continue to the host window's thread. Installing and
// removing the registration is left to ServiceInstall_win32. The request itself waits in a queue
// inside the process; the window only gets a wake-up message, so no other
// program can pose as the service control manager by posting to the window.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/EventLog.h"
#include "service/ServiceHost.h"
#include "service/ServiceStatus.h"

namespace zamber::service {

class NTService : public HostingControl {
public:
    NTService(platform::EventLog& log, std::string serviceName, std::string displayName);
    ~NTService() override;
    NTService(const NTService&) = delete;
    NTService& operator=(const NTService&) = delete;

    // The window that is woken for each request (with kWakeMessage).
    void AttachWindow(void* hwnd);
    // The next waiting request, taken on the window's thread.
    std::optional<Request> NextRequest();
    // Queues a request as the control handler does (also for -debug's Ctrl-C and close).
    void Deliver(Request request);
    // After the window's thread handled a request: the service reports the new state.
    void RequestDone(Request request, bool success);
    // The program ends: the service reports stopped (with a service-specific
    // exit code when it is not 0) and the dispatcher returns.
    void Finish(std::uint32_t exitCode);
    // Windows error code of a failed -install or -uninstall, 0 otherwise.
    std::uint32_t CommandError() const;

    // HostingControl
    bool Install() override;
    bool SaveSetting(std::string_view section, std::string_view key, std::string_view value) override;
    bool Uninstall() override;
    void SetDebug(bool on) override;
    void SetControlsAccepted(int controls) override;
    void Start() override;
    bool HaltWaiting() override;
    void ReportStartFailure(std::uint32_t exitCode) override;
    void LogEvent(platform::EventKind kind, std::uint32_t messageNumber, std::string_view text) override;
    void LogEventStrings(platform::EventKind kind, std::uint32_t messageNumber,
                         std::span<const std::string> texts) override;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// The message that wakes the host window for a waiting request.
inline constexpr unsigned kWakeMessage = 0x8000 + 1;  // WM_APP + 1

}  // namespace zamber::service

/*
 * Hosts the program as a Windows service across three kinds of thread: the dispatcher thread, the
 * system's ServiceMain and handler calls, and the host window's thread. Requests go from Handler
 * or Deliver into requests, and the window is woken with kWakeMessage to take them through
 * NextRequest. Outcomes go from RequestDone, Finish or ReportStartFailure into reports, which the
 * ServiceMain thread turns into SetServiceStatus calls through ServiceStatus. Start must connect
 * before requests are answered, and Finish or ReportStartFailure joins the dispatcher at the end.
 * Under -debug no manager is contacted, and outcomes and events are echoed to standard error.
 */
#include "service/NTService_win32.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "common/Errors.h"
#include "platform/Win32Util.h"
#include "service/ServiceInstall_win32.h"

namespace zamber::service {

// The portable decisions use the numbers of the service control manager's interface.
static_assert(kControlStop == SERVICE_CONTROL_STOP && kControlPause == SERVICE_CONTROL_PAUSE &&
              kControlContinue == SERVICE_CONTROL_CONTINUE && kControlInterrogate == SERVICE_CONTROL_INTERROGATE);
static_assert(kAcceptStop == SERVICE_ACCEPT_STOP && kAcceptPauseContinueFlag == SERVICE_ACCEPT_PAUSE_CONTINUE);
static_assert(kNoError == NO_ERROR && kErrorCallNotImplemented == ERROR_CALL_NOT_IMPLEMENTED &&
              kErrorCannotAcceptControl == ERROR_SERVICE_CANNOT_ACCEPT_CTRL &&
              kErrorServiceSpecific == ERROR_SERVICE_SPECIFIC_ERROR);
static_assert(platform::kServiceStopped == SERVICE_STOPPED && platform::kServiceStartPending == SERVICE_START_PENDING &&
              platform::kServiceStopPending == SERVICE_STOP_PENDING && platform::kServiceRunning == SERVICE_RUNNING &&
              platform::kServiceContinuePending == SERVICE_CONTINUE_PENDING &&
              platform::kServicePausePending == SERVICE_PAUSE_PENDING && platform::kServicePaused == SERVICE_PAUSED);

namespace {

// The system's text for a Windows error code, without the trailing blank.
std::string SystemText(DWORD code) {
    std::string text = win32::SystemErrorText(code).value_or("");
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '\n')) text.pop_back();
    // Trailing blanks and line breaks are cut, e.g. "Access is denied.\r\n" becomes "Access is
    // denied."; an empty text becomes "Windows error 5" for code 5.
    return text.empty() ? "Windows error " + std::to_string(code) : text;
}

[[noreturn]] void RaiseWindowsError(DWORD code) {
    throw ZamberError(ServiceErrorNumber(static_cast<std::int32_t>(code)), "Zamber", SystemText(code));
}

void DebugLine(const std::string& line) {
    const HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE);
    // A service has no console, so the handle can be null or invalid and the line is then dropped.
    if (err == nullptr || err == INVALID_HANDLE_VALUE) return;
    const std::string bytes = line + "\r\n";
    DWORD written = 0;
    ::WriteFile(err, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

}  // namespace

// mutex guards the queues, the window and the connection state; statusMutex guards statusHandle
// and status.
struct NTService::Impl {
    struct Report {
        Outcome outcome;
        bool success;
        std::uint32_t exitCode;
    };
    // Moves once, from Waiting to Connected or Failed; SetConnection ignores every later change.
    enum class Connection { Waiting, Connected, Failed };

    Impl(platform::EventLog& l, std::string n, std::string d)
        : log(l), name(win32::Widen(n)), displayName(win32::Widen(d)) {}

    platform::EventLog& log;
    std::wstring name;
    std::wstring displayName;
    bool debug = false;
    // Holds the last failed -install or -uninstall code; a later success does not reset it.
    std::uint32_t commandError = 0;

    std::mutex mutex;
    std::condition_variable changed;
    // Null until AttachWindow, so requests delivered earlier only wait in the queue.
    HWND window = nullptr;
    std::deque<Request> requests;  // for the window's thread
    std::deque<Report> reports;    // for the service main thread
    Connection connection = Connection::Waiting;
    DWORD connectionError = 0;
    // Set only by ReportStartFailure before it connects; ServiceMain then reports stopped at once.
    std::optional<std::uint32_t> startFailureExit;
    std::thread dispatcher;

    std::mutex statusMutex;
    SERVICE_STATUS_HANDLE statusHandle = nullptr;
    ServiceStatus status;

    // --- status reports (service threads, statusMutex held) ---
    void Send(const StatusReport& r) {
        SERVICE_STATUS s{};
        s.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
        s.dwCurrentState = r.state;
        s.dwControlsAccepted = r.controlsAccepted;
        s.dwWin32ExitCode = r.win32ExitCode;
        s.dwServiceSpecificExitCode = r.serviceExitCode;
        s.dwCheckPoint = r.checkPoint;
        s.dwWaitHint = r.waitHint;
        ::SetServiceStatus(statusHandle, &s);
    }

    void SetStatus(DWORD state, std::uint32_t exitCode = 0) {
        std::lock_guard lock(statusMutex);
        // Before ServiceMain registers its handler there is no handle, and the state change is
        // neither sent nor recorded in status.
        if (statusHandle != nullptr) Send(status.Enter(state, exitCode));
    }

    // --- hand-over between the threads ---
    void Deliver(Request r) {
        HWND target = nullptr;
        {
            std::lock_guard lock(mutex);
            requests.push_back(r);
            // The window is read under the lock, but the post is made after it is released.
            target = window;
        }
        // With no window yet, AttachWindow posts the wake when the window arrives.
        if (target != nullptr) ::PostMessageW(target, kWakeMessage, 0, 0);
    }

    void Post(Report r) {
        {
            std::lock_guard lock(mutex);
            reports.push_back(r);
        }
        changed.notify_all();
    }

    void SetConnection(Connection c, DWORD error) {
        {
            std::lock_guard lock(mutex);
            // The first outcome wins: after ServiceMain sets Connected, the Failed that the
            // dispatcher thread sets on its return is ignored.
            if (connection != Connection::Waiting) return;
            connection = c;
            connectionError = error;
        }
        changed.notify_all();
    }

    // Runs the dispatcher on its own thread and waits until the service
    // control manager has called ServiceMain, or the dispatcher gave up.
    void Connect();
    void ServiceMain();
    DWORD Handler(DWORD control);
};

namespace {

// ServiceMain has no context parameter, so this global pointer is the only route back to the Impl.
NTService::Impl* g_service = nullptr;  // ServiceMain has no context parameter

void WINAPI ServiceMainEntry(DWORD, LPWSTR*) { g_service->ServiceMain(); }

DWORD WINAPI HandlerEntry(DWORD control, DWORD, LPVOID, LPVOID context) {
    // context is the Impl that ServiceMain passed to RegisterServiceCtrlHandlerExW.
    return static_cast<NTService::Impl*>(context)->Handler(control);
}

}  // namespace

void NTService::Impl::Connect() {
    // Set before the thread starts, so ServiceMainEntry finds it.
    g_service = this;
    dispatcher = std::thread([this] {
        // The table ends with a null entry; name.data() gives the non-const pointer the API takes.
        SERVICE_TABLE_ENTRYW table[] = {{name.data(), ServiceMainEntry}, {nullptr, nullptr}};
        const BOOL ok = ::StartServiceCtrlDispatcherW(table);
        // The call blocks until the service stops. A successful return gives error 0, which
        // becomes ERROR_FAILED_SERVICE_CONTROLLER_CONNECT, but after a connection that value is
        // ignored.
        const DWORD error = ok ? 0 : ::GetLastError();
        // Returned without ServiceMain having connected: not started by the manager.
        SetConnection(Connection::Failed, error != 0 ? error : ERROR_FAILED_SERVICE_CONTROLLER_CONNECT);
    });
    std::unique_lock lock(mutex);
    // The predicate guards against spurious wake-ups; the wait ends on Connected or Failed.
    changed.wait(lock, [this] { return connection != Connection::Waiting; });
}

void NTService::Impl::ServiceMain() {
    SERVICE_STATUS_HANDLE handle = ::RegisterServiceCtrlHandlerExW(name.c_str(), HandlerEntry, this);
    if (handle == nullptr) {
        // Wakes Connect's waiter with the registration error.
        SetConnection(Connection::Failed, ::GetLastError());
        return;
    }
    {
        std::lock_guard lock(statusMutex);
        statusHandle = handle;
    }
    SetStatus(SERVICE_START_PENDING);
    if (startFailureExit) {
        // A start that failed before connecting is reported stopped with its exit code. Connected
        // then lets ReportStartFailure's Connect return and join the dispatcher.
        SetStatus(SERVICE_STOPPED, *startFailureExit);
        SetConnection(Connection::Connected, 0);
        return;
    }
    // Connected is set before the Start request is queued, so Start's wait ends first.
    SetConnection(Connection::Connected, 0);
    Deliver(Request::Start);

    // From here this thread only turns the window's answers into reports.
    for (;;) {
        Report r{};
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [this] { return !reports.empty(); });
            r = reports.front();
            reports.pop_front();
        }
        {
            std::lock_guard lock(statusMutex);
            // OnOutcome can decide that an outcome needs no report.
            if (const std::optional<StatusReport> report = status.OnOutcome(r.outcome, r.success, r.exitCode)) {
                Send(*report);
            }
        }
        // After Finished this thread ends, and the dispatcher can return once the service is
        // stopped.
        if (r.outcome == Outcome::Finished) return;
    }
}

DWORD NTService::Impl::Handler(DWORD control) {
    // Runs on the dispatcher thread: report the pending state, signal, return.
    // The request waits in the queue before the pending state is reported,
    // so that from the report on HaltWaiting sees it.
    ServiceStatus::ControlAnswer answer;
    HWND target = nullptr;
    {
        std::lock_guard statusLock(statusMutex);
        // Here mutex is taken inside statusMutex, so the queued request and the pending-state
        // report are seen together.
        answer = status.OnControl(control);
        if (answer.request) {
            std::lock_guard lock(mutex);
            requests.push_back(*answer.request);
            target = window;
        }
        if (answer.report) Send(*answer.report);
    }
    if (target != nullptr) ::PostMessageW(target, kWakeMessage, 0, 0);
    // The result that OnControl chose is returned to the service control manager.
    return answer.result;
}

NTService::NTService(platform::EventLog& log, std::string serviceName, std::string displayName)
    : impl_(std::make_unique<Impl>(log, std::move(serviceName), std::move(displayName))) {}

NTService::~NTService() {
    if (impl_->dispatcher.joinable()) impl_->dispatcher.join();
    // The global is cleared only if it still points at this object.
    if (g_service == impl_.get()) g_service = nullptr;
}

void NTService::AttachWindow(void* hwnd) {
    std::lock_guard lock(impl_->mutex);
    impl_->window = static_cast<HWND>(hwnd);
    // This wakes the window for requests queued before it existed, such as the Start from
    // ServiceMain.
    if (!impl_->requests.empty()) ::PostMessageW(impl_->window, kWakeMessage, 0, 0);
}

std::optional<Request> NTService::NextRequest() {
    std::lock_guard lock(impl_->mutex);
    if (impl_->requests.empty()) return std::nullopt;
    const Request r = impl_->requests.front();
    impl_->requests.pop_front();
    return r;
}

void NTService::Deliver(Request request) { impl_->Deliver(request); }

void NTService::RequestDone(Request request, bool success) {
    if (impl_->debug) {
        // Indexed by the Request's value, in the order start, stop, pause, continue.
        static const char* const kNames[] = {"start", "stop", "pause", "continue"};
        DebugLine(std::string("zambersvc -debug: ") + kNames[static_cast<int>(request)] +
                  (success ? " done" : " failed"));
        // No ServiceMain reads reports under -debug, so nothing is posted.
        return;
    }
    // A stop has no outcome of its own: the program ends and Finish reports it.
    if (const std::optional<Outcome> outcome = OutcomeOf(request)) impl_->Post({*outcome, success, 0});
}

void NTService::Finish(std::uint32_t exitCode) {
    // Nothing to do under -debug, or when no dispatcher thread is joinable because Start failed or
    // ReportStartFailure already joined it.
    if (impl_->debug || !impl_->dispatcher.joinable()) return;
    bool connected = false;
    {
        std::lock_guard lock(impl_->mutex);
        // Only a connected ServiceMain reads reports; a report posted otherwise would never be
        // read.
        connected = impl_->connection == Impl::Connection::Connected;
    }
    if (connected) impl_->Post({Outcome::Finished, false, exitCode});
    // Waits until the dispatcher returns after the stopped report.
    impl_->dispatcher.join();
}

std::uint32_t NTService::CommandError() const { return impl_->commandError; }

bool NTService::Install() {
    const std::uint32_t error = InstallService(impl_->name, impl_->displayName);
    if (error != 0) impl_->commandError = error;
    return error == 0;
}

bool NTService::SaveSetting(std::string_view section, std::string_view key, std::string_view value) {
    return SaveServiceSetting(impl_->name, win32::Widen(section), win32::Widen(key), win32::Widen(value));
}

bool NTService::Uninstall() {
    const std::uint32_t error = UninstallService(impl_->name);
    if (error != 0) impl_->commandError = error;
    return error == 0;
}

void NTService::SetDebug(bool on) { impl_->debug = on; }

void NTService::SetControlsAccepted(int controls) {
    std::lock_guard lock(impl_->statusMutex);
    // Under statusMutex, because Handler reads status on the dispatcher thread.
    impl_->status.SetHostControls(controls);
}

void NTService::Start() {
    if (impl_->debug) {
        DebugLine("zambersvc -debug: running without the service control manager; Enter or Ctrl-C ends it");
        // Without a manager, Start is queued straight to the window.
        impl_->Deliver(Request::Start);
        return;
    }
    impl_->Connect();
    // SetConnection changes connection only once, so after Connect's wait the value is settled.
    if (impl_->connection == Impl::Connection::Failed) {
        // The dispatcher is joined before raising, so Finish later finds no joinable thread.
        impl_->dispatcher.join();
        RaiseWindowsError(impl_->connectionError);
    }
}

bool NTService::HaltWaiting() {
    std::lock_guard lock(impl_->mutex);
    // Only a waiting Stop or Pause counts; a waiting Start or Continue does not halt a pass.
    for (const Request r : impl_->requests) {
        if (r == Request::Stop || r == Request::Pause) return true;
    }
    return false;
}

void NTService::ReportStartFailure(std::uint32_t exitCode) {
    if (impl_->debug) return;
    Impl::Connection connection = Impl::Connection::Waiting;
    {
        std::lock_guard lock(impl_->mutex);
        connection = impl_->connection;
    }
    if (connection == Impl::Connection::Connected) {
        // The start request waiting for the window is never answered: the end is reported instead.
        impl_->Post({Outcome::Finished, false, exitCode});
        // Waits for ServiceMain to report stopped and for the dispatcher to return.
        impl_->dispatcher.join();
        return;
    }
    if (connection == Impl::Connection::Failed) return;  // no manager to report to
    // Not connected yet: connect only to report the service stopped.
    impl_->startFailureExit = exitCode;
    impl_->Connect();
    impl_->dispatcher.join();
}

void NTService::LogEvent(platform::EventKind kind, std::uint32_t messageNumber, std::string_view text) {
    impl_->log.Write(kind, messageNumber, text);
    if (impl_->debug) DebugLine("zambersvc -debug: event " + std::to_string(messageNumber) + ": " + std::string(text));
}

void NTService::LogEventStrings(platform::EventKind kind, std::uint32_t messageNumber,
                                std::span<const std::string> texts) {
    impl_->log.WriteStrings(kind, messageNumber, texts);
    if (impl_->debug) {
        std::string joined;
        // The texts are joined as " | a | b" after the colon.
        for (const std::string& t : texts) joined += " | " + t;
        DebugLine("zambersvc -debug: event " + std::to_string(messageNumber) + ":" + joined);
    }
}

}  // namespace zamber::service

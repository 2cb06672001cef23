#include "service/NTService_win32.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "common/Errors.h"
#include "common/Text.h"
#include "platform/Win32Util.h"

namespace zamber::service {

namespace {

constexpr DWORD kPendingWaitHintMs = 10000;
const wchar_t* const kServicesKey = L"SYSTEM\\CurrentControlSet\\Services\\";
const wchar_t* const kEventSourcesKey = L"SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\";

// The system's text for a Windows error code, without the trailing blank.
std::string SystemText(DWORD code) {
    std::string text = win32::SystemErrorText(code).value_or("");
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '\n')) text.pop_back();
    return text.empty() ? "Windows error " + std::to_string(code) : text;
}

[[noreturn]] void RaiseWindowsError(DWORD code) {
    throw ZamberError(ServiceErrorNumber(static_cast<std::int32_t>(code)), "Zamber", SystemText(code));
}

void DebugLine(const std::string& line) {
    const HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE);
    if (err == nullptr || err == INVALID_HANDLE_VALUE) return;
    const std::string bytes = line + "\r\n";
    DWORD written = 0;
    ::WriteFile(err, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

bool SetStringValue(const std::wstring& subKey, const wchar_t* name, DWORD type, const std::wstring& value) {
    win32::UniqueHKey key;
    if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, subKey.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.put(),
                          nullptr) != ERROR_SUCCESS) {
        return false;
    }
    const auto bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
    return ::RegSetValueExW(key.get(), name, 0, type, reinterpret_cast<const BYTE*>(value.c_str()), bytes) ==
           ERROR_SUCCESS;
}

}  // namespace

struct NTService::Impl {
    enum class Outcome { Started, Paused, Continued, Finished };
    struct Report {
        Outcome outcome;
        bool success;
        std::uint32_t exitCode;
    };
    enum class Connection { Waiting, Connected, Failed };

    Impl(platform::EventLog& l, std::string n, std::string d)
        : log(l), name(win32::Widen(n)), displayName(win32::Widen(d)) {}

    platform::EventLog& log;
    std::wstring name;
    std::wstring displayName;
    bool interactive = false;
    bool debug = false;
    DWORD controlsAccepted = SERVICE_ACCEPT_STOP;
    std::uint32_t commandError = 0;

    std::mutex mutex;
    std::condition_variable changed;
    HWND window = nullptr;
    std::deque<Request> requests;  // for the window's thread
    std::deque<Report> reports;    // for the service main thread
    Connection connection = Connection::Waiting;
    DWORD connectionError = 0;
    std::optional<std::uint32_t> startFailureExit;
    std::thread dispatcher;

    std::mutex statusMutex;
    SERVICE_STATUS_HANDLE statusHandle = nullptr;
    SERVICE_STATUS status{};

    // --- status reports (service threads) ---
    void SetStatus(DWORD state, std::uint32_t exitCode = 0) {
        std::lock_guard lock(statusMutex);
        if (statusHandle == nullptr) return;
        status.dwServiceType = SERVICE_WIN32_OWN_PROCESS | (interactive ? SERVICE_INTERACTIVE_PROCESS : 0);
        status.dwCurrentState = state;
        const bool pending = state == SERVICE_START_PENDING || state == SERVICE_STOP_PENDING ||
                             state == SERVICE_PAUSE_PENDING || state == SERVICE_CONTINUE_PENDING;
        status.dwControlsAccepted = (state == SERVICE_RUNNING || state == SERVICE_PAUSED) ? controlsAccepted : 0;
        status.dwCheckPoint = pending ? status.dwCheckPoint + 1 : 0;
        status.dwWaitHint = pending ? kPendingWaitHintMs : 0;
        status.dwWin32ExitCode = exitCode == 0 ? NO_ERROR : ERROR_SERVICE_SPECIFIC_ERROR;
        status.dwServiceSpecificExitCode = exitCode;
        ::SetServiceStatus(statusHandle, &status);
    }

    DWORD CurrentState() {
        std::lock_guard lock(statusMutex);
        return status.dwCurrentState;
    }

    // --- hand-over between the threads ---
    void Deliver(Request r) {
        HWND target = nullptr;
        {
            std::lock_guard lock(mutex);
            requests.push_back(r);
            target = window;
        }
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

NTService::Impl* g_service = nullptr;  // ServiceMain has no context parameter

void WINAPI ServiceMainEntry(DWORD, LPWSTR*) { g_service->ServiceMain(); }

DWORD WINAPI HandlerEntry(DWORD control, DWORD, LPVOID, LPVOID context) {
    return static_cast<NTService::Impl*>(context)->Handler(control);
}

}  // namespace

void NTService::Impl::Connect() {
    g_service = this;
    dispatcher = std::thread([this] {
        SERVICE_TABLE_ENTRYW table[] = {{name.data(), ServiceMainEntry}, {nullptr, nullptr}};
        const BOOL ok = ::StartServiceCtrlDispatcherW(table);
        const DWORD error = ok ? 0 : ::GetLastError();
        // Returned without ServiceMain having connected: not started by the manager.
        SetConnection(Connection::Failed, error != 0 ? error : ERROR_FAILED_SERVICE_CONTROLLER_CONNECT);
    });
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return connection != Connection::Waiting; });
}

void NTService::Impl::ServiceMain() {
    SERVICE_STATUS_HANDLE handle = ::RegisterServiceCtrlHandlerExW(name.c_str(), HandlerEntry, this);
    if (handle == nullptr) {
        SetConnection(Connection::Failed, ::GetLastError());
        return;
    }
    {
        std::lock_guard lock(statusMutex);
        statusHandle = handle;
    }
    SetStatus(SERVICE_START_PENDING);
    if (startFailureExit) {
        SetStatus(SERVICE_STOPPED, *startFailureExit);
        SetConnection(Connection::Connected, 0);
        return;
    }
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
        // Once a stop is pending, only the end is reported.
        if (r.outcome != Outcome::Finished && CurrentState() == SERVICE_STOP_PENDING) continue;
        switch (r.outcome) {
            case Outcome::Started:
                if (r.success) SetStatus(SERVICE_RUNNING);
                break;  // a failed start ends the program; Finished follows
            case Outcome::Paused: SetStatus(r.success ? SERVICE_PAUSED : SERVICE_RUNNING); break;
            case Outcome::Continued: SetStatus(r.success ? SERVICE_RUNNING : SERVICE_PAUSED); break;
            case Outcome::Finished: SetStatus(SERVICE_STOPPED, r.exitCode); return;
        }
    }
}

DWORD NTService::Impl::Handler(DWORD control) {
    // Runs on the dispatcher thread: report the pending state, signal, return.
    switch (control) {
        case SERVICE_CONTROL_STOP:
            SetStatus(SERVICE_STOP_PENDING);
            Deliver(Request::Stop);
            return NO_ERROR;
        case SERVICE_CONTROL_PAUSE:
            if (CurrentState() != SERVICE_RUNNING) return ERROR_SERVICE_CANNOT_ACCEPT_CTRL;
            SetStatus(SERVICE_PAUSE_PENDING);
            Deliver(Request::Pause);
            return NO_ERROR;
        case SERVICE_CONTROL_CONTINUE:
            if (CurrentState() != SERVICE_PAUSED) return ERROR_SERVICE_CANNOT_ACCEPT_CTRL;
            SetStatus(SERVICE_CONTINUE_PENDING);
            Deliver(Request::Continue);
            return NO_ERROR;
        case SERVICE_CONTROL_INTERROGATE: return NO_ERROR;
        default: return ERROR_CALL_NOT_IMPLEMENTED;
    }
}

NTService::NTService(platform::EventLog& log, std::string serviceName, std::string displayName)
    : impl_(std::make_unique<Impl>(log, std::move(serviceName), std::move(displayName))) {}

NTService::~NTService() {
    if (impl_->dispatcher.joinable()) impl_->dispatcher.join();
    if (g_service == impl_.get()) g_service = nullptr;
}

void NTService::AttachWindow(void* hwnd) {
    std::lock_guard lock(impl_->mutex);
    impl_->window = static_cast<HWND>(hwnd);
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
        static const char* const kNames[] = {"start", "stop", "pause", "continue"};
        DebugLine(std::string("zambersvc -debug: ") + kNames[static_cast<int>(request)] +
                  (success ? " done" : " failed"));
        return;
    }
    switch (request) {
        case Request::Start: impl_->Post({Impl::Outcome::Started, success, 0}); break;
        case Request::Pause: impl_->Post({Impl::Outcome::Paused, success, 0}); break;
        case Request::Continue: impl_->Post({Impl::Outcome::Continued, success, 0}); break;
        case Request::Stop: break;  // the program ends; Finish reports it
    }
}

void NTService::Finish(std::uint32_t exitCode) {
    if (impl_->debug || !impl_->dispatcher.joinable()) return;
    bool connected = false;
    {
        std::lock_guard lock(impl_->mutex);
        connected = impl_->connection == Impl::Connection::Connected;
    }
    if (connected) impl_->Post({Impl::Outcome::Finished, false, exitCode});
    impl_->dispatcher.join();
}

std::uint32_t NTService::CommandError() const { return impl_->commandError; }

void NTService::SetInteractive(bool on) { impl_->interactive = on; }

bool NTService::Install() {
    const std::wstring path = win32::ModulePath();
    // The path is quoted, so that a folder name with blanks cannot be read as
    // a shorter program path followed by arguments.
    const std::wstring command = L"\"" + path + L"\"";
    win32::UniqueScHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CREATE_SERVICE));
    if (!manager) {
        impl_->commandError = ::GetLastError();
        return false;
    }
    const DWORD type = SERVICE_WIN32_OWN_PROCESS | (impl_->interactive ? SERVICE_INTERACTIVE_PROCESS : 0);
    win32::UniqueScHandle service(::CreateServiceW(manager.get(), impl_->name.c_str(), impl_->displayName.c_str(),
                                                   SERVICE_ALL_ACCESS, type, SERVICE_AUTO_START,
                                                   SERVICE_ERROR_NORMAL, command.c_str(), nullptr, nullptr, nullptr,
                                                   nullptr, nullptr));
    if (!service) {
        impl_->commandError = ::GetLastError();
        return false;
    }
    // The event source, so that a log viewer finds the texts of the message table.
    const std::wstring source = kEventSourcesKey + impl_->name;
    SetStringValue(source, L"EventMessageFile", REG_EXPAND_SZ, path);
    win32::UniqueHKey key;
    if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, source.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.put(),
                          nullptr) == ERROR_SUCCESS) {
        const DWORD types = EVENTLOG_ERROR_TYPE | EVENTLOG_WARNING_TYPE | EVENTLOG_INFORMATION_TYPE;
        ::RegSetValueExW(key.get(), L"TypesSupported", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&types),
                         sizeof types);
    }
    return true;
}

bool NTService::SaveSetting(std::string_view section, std::string_view key, std::string_view value) {
    return SetStringValue(kServicesKey + impl_->name + L"\\" + win32::Widen(section), win32::Widen(key).c_str(),
                          REG_SZ, win32::Widen(value));
}

bool NTService::Uninstall() {
    bool removed = false;
    win32::UniqueScHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager) {
        impl_->commandError = ::GetLastError();
    } else {
        win32::UniqueScHandle service(::OpenServiceW(manager.get(), impl_->name.c_str(), DELETE));
        if (!service || !::DeleteService(service.get())) {
            impl_->commandError = ::GetLastError();
        } else {
            removed = true;
        }
    }
    // The event source goes with the service (or stays gone when there is none).
    if (removed || impl_->commandError == ERROR_SERVICE_DOES_NOT_EXIST) {
        ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, (kEventSourcesKey + impl_->name).c_str());
    }
    if (removed) {
        // The stored setting goes too, when the manager left it behind.
        ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, (kServicesKey + impl_->name + L"\\Parameters").c_str());
    }
    return removed;
}

void NTService::SetDebug(bool on) { impl_->debug = on; }

void NTService::SetControlsAccepted(int controls) {
    impl_->controlsAccepted = SERVICE_ACCEPT_STOP | (controls == kAcceptPauseContinue ? SERVICE_ACCEPT_PAUSE_CONTINUE : 0);
}

void NTService::Start() {
    if (impl_->debug) {
        DebugLine("zambersvc -debug: running without the service control manager; Enter or Ctrl-C ends it");
        impl_->Deliver(Request::Start);
        return;
    }
    impl_->Connect();
    if (impl_->connection == Impl::Connection::Failed) {
        impl_->dispatcher.join();
        RaiseWindowsError(impl_->connectionError);
    }
}

void NTService::ReportStartFailure(std::uint32_t exitCode) {
    if (impl_->debug) return;
    impl_->startFailureExit = exitCode;
    impl_->Connect();
    impl_->dispatcher.join();
}

void NTService::LogEvent(platform::EventKind kind, std::uint32_t messageNumber, std::string_view text) {
    impl_->log.Write(kind, messageNumber, text);
    if (impl_->debug) DebugLine("zambersvc -debug: event " + std::to_string(messageNumber) + ": " + std::string(text));
}

}  // namespace zamber::service

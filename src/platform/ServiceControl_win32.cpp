/*
 * Carries out each service-control request against the local service control manager.
 * Single-service operations go through WithService, which opens the manager and the service with
 * only the right the operation needs, runs a lambda and returns 0 or the error code taken right
 * after the failing call; the handle owners close both handles on return. Enumeration has two
 * paths: Enumerate pages through EnumServicesStatusExW with a resume position, while
 * EnumerateSteps measures first, reads everything in one call and reports which step failed.
 * Results are written only when a call returns 0; failedStep is written only when it does not.
 */
#include "platform/ServiceControl_win32.h"

#include <functional>

#include "platform/Win32Util.h"

namespace zamber::platform {

namespace {

// Opens the manager with SC_MANAGER_CONNECT and the service with one right,
// runs the operation and closes both handles; the result is 0 or the error
// code of the first call that failed, taken right after it failed.
std::uint32_t WithService(std::string_view serviceName, DWORD access,
                          const std::function<bool(SC_HANDLE)>& operation) {
    // Each GetLastError is read inside its return expression, before the owners' destructors run
    // CloseServiceHandle, so closing the handles cannot change the code returned.
    win32::UniqueScHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager) return ::GetLastError();
    // The name is converted from UTF-8 to UTF-16 for OpenServiceW.
    win32::UniqueScHandle service(::OpenServiceW(manager.get(), win32::Widen(serviceName).c_str(), access));
    if (!service) return ::GetLastError();
    if (!operation(service.get())) return ::GetLastError();
    return 0;
}

}  // namespace

std::uint32_t Win32ServiceControl::Start(std::string_view serviceName) {
    // The service's start routine gets no arguments.
    return WithService(serviceName, SERVICE_START,
                       [](SC_HANDLE s) { return ::StartServiceW(s, 0, nullptr) != FALSE; });
}

std::uint32_t Win32ServiceControl::Stop(std::string_view serviceName) {
    return WithService(serviceName, SERVICE_STOP, [](SC_HANDLE s) {
        SERVICE_STATUS status{};
        return ::ControlService(s, SERVICE_CONTROL_STOP, &status) != FALSE;
    });
}

std::uint32_t Win32ServiceControl::SetStartType(std::string_view serviceName, std::uint32_t startType) {
    return WithService(serviceName, SERVICE_CHANGE_CONFIG, [startType](SC_HANDLE s) {
        // SERVICE_NO_CHANGE and the seven null pointers leave the service type, error control,
        // binary path, load order group, tag, dependencies, account, password and display name as
        // they are.
        return ::ChangeServiceConfigW(s, SERVICE_NO_CHANGE, startType, SERVICE_NO_CHANGE, nullptr, nullptr, nullptr,
                                      nullptr, nullptr, nullptr, nullptr) != FALSE;
    });
}

std::uint32_t Win32ServiceControl::Pause(std::string_view serviceName) {
    return WithService(serviceName, SERVICE_PAUSE_CONTINUE, [](SC_HANDLE s) {
        SERVICE_STATUS status{};
        return ::ControlService(s, SERVICE_CONTROL_PAUSE, &status) != FALSE;
    });
}

std::uint32_t Win32ServiceControl::Continue(std::string_view serviceName) {
    return WithService(serviceName, SERVICE_PAUSE_CONTINUE, [](SC_HANDLE s) {
        SERVICE_STATUS status{};
        return ::ControlService(s, SERVICE_CONTROL_CONTINUE, &status) != FALSE;
    });
}

std::uint32_t Win32ServiceControl::QueryStartType(std::string_view serviceName, std::uint32_t& startType) {
    return WithService(serviceName, SERVICE_QUERY_CONFIG, [&startType](SC_HANDLE s) {
        // First the size, then the configuration with its texts.
        DWORD needed = 0;
        // With no buffer the call is expected to fail with ERROR_INSUFFICIENT_BUFFER and put the
        // size in needed; any other failure is reported.
        if (!::QueryServiceConfigW(s, nullptr, 0, &needed) && ::GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
            return false;
        }
        // The size covers the fixed structure and the strings it points to, which are stored in
        // the same buffer, so config is read only while buffer lives.
        std::vector<BYTE> buffer(needed);
        auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buffer.data());
        if (!::QueryServiceConfigW(s, config, needed, &needed)) return false;
        startType = config->dwStartType;
        return true;
    });
}

std::uint32_t Win32ServiceControl::QueryState(std::string_view serviceName, std::uint32_t& state) {
    return WithService(serviceName, SERVICE_QUERY_STATUS, [&state](SC_HANDLE s) {
        SERVICE_STATUS status{};
        if (!::QueryServiceStatus(s, &status)) return false;
        state = status.dwCurrentState;
        return true;
    });
}

std::uint32_t Win32ServiceControl::Enumerate(std::vector<ServiceEntry>& services) {
    win32::UniqueScHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ENUMERATE_SERVICE));
    if (!manager) return ::GetLastError();
    std::vector<ServiceEntry> found;
    // One page holds 64 KiB of records; pages are read into the same buffer again and again.
    std::vector<BYTE> buffer(64 * 1024);
    // The resume position carries on between calls and starts at 0, the first service.
    DWORD resume = 0;
    for (;;) {
        DWORD needed = 0;
        DWORD count = 0;
        // SC_ENUM_PROCESS_INFO gives ENUM_SERVICE_STATUS_PROCESSW records; SERVICE_WIN32 with
        // SERVICE_STATE_ALL lists own-process and shared-process services in every state.
        const BOOL ok = ::EnumServicesStatusExW(manager.get(), SC_ENUM_PROCESS_INFO, SERVICE_WIN32, SERVICE_STATE_ALL,
                                                buffer.data(), static_cast<DWORD>(buffer.size()), &needed, &count,
                                                &resume, nullptr);
        const DWORD err = ok ? 0 : ::GetLastError();
        // ERROR_MORE_DATA still leaves count records in the buffer, and these are kept.
        if (!ok && err != ERROR_MORE_DATA) return err;
        const auto* records = reinterpret_cast<const ENUM_SERVICE_STATUS_PROCESSW*>(buffer.data());
        for (DWORD i = 0; i < count; ++i) {
            // A null name becomes an empty string.
            found.push_back({win32::Narrow(records[i].lpServiceName ? records[i].lpServiceName : L""),
                             win32::Narrow(records[i].lpDisplayName ? records[i].lpDisplayName : L""),
                             records[i].ServiceStatusProcess.dwCurrentState});
        }
        // Success means the last page has been read; otherwise the loop calls again, and the
        // buffer grows only when not even one record fitted, to the size Windows asked for.
        if (ok) break;
        // More data: continue from the resume position, with room for at least one more record.
        if (count == 0 && needed > buffer.size()) buffer.resize(needed);
    }
    // The caller's list is replaced only after every page was read; on an error it keeps its old
    // contents.
    services = std::move(found);
    return 0;
}

// The classic three calls: open the manager, ask for the bytes the records
// need with no buffer (which must fail with "more data"), read them all at
// once. Services added between the two calls make the second one ask for
// more; it is then asked again with the new size.
std::uint32_t Win32ServiceControl::EnumerateSteps(std::vector<ServiceEntry>& services, EnumerateStep& failedStep) {
    win32::UniqueScHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ENUMERATE_SERVICE));
    if (!manager) {
        failedStep = EnumerateStep::OpenManager;
        return ::GetLastError();
    }
    DWORD needed = 0;
    DWORD count = 0;
    DWORD resume = 0;
    if (::EnumServicesStatusW(manager.get(), SERVICE_WIN32, SERVICE_STATE_ALL, nullptr, 0, &needed, &count, &resume)) {
        services.clear();  // nothing to list
        return 0;
    }
    // Any error other than "more data" counts as a failure of measuring.
    if (const DWORD err = ::GetLastError(); err != ERROR_MORE_DATA) {
        failedStep = EnumerateStep::MeasureBuffer;
        return err;
    }
    for (int attempt = 0;; ++attempt) {
        // Room for the measured bytes plus one more fixed record.
        std::vector<BYTE> buffer(needed + sizeof(ENUM_SERVICE_STATUSW));
        // The position is reset so that every read starts again at the first service.
        resume = 0;
        if (::EnumServicesStatusW(manager.get(), SERVICE_WIN32, SERVICE_STATE_ALL,
                                  reinterpret_cast<ENUM_SERVICE_STATUSW*>(buffer.data()),
                                  static_cast<DWORD>(buffer.size()), &needed, &count, &resume)) {
            const auto* records = reinterpret_cast<const ENUM_SERVICE_STATUSW*>(buffer.data());
            std::vector<ServiceEntry> found;
            found.reserve(count);
            for (DWORD i = 0; i < count; ++i) {
                found.push_back({win32::Narrow(records[i].lpServiceName ? records[i].lpServiceName : L""),
                                 win32::Narrow(records[i].lpDisplayName ? records[i].lpDisplayName : L""),
                                 records[i].ServiceStatus.dwCurrentState});
            }
            services = std::move(found);
            return 0;
        }
        const DWORD err = ::GetLastError();
        // A failed read updates needed, so the next attempt uses the new size; attempts 0, 1 and 2
        // allow at most three reads, after which even "more data" is returned as a failure of
        // reading.
        if (err != ERROR_MORE_DATA || attempt == 2) {
            failedStep = EnumerateStep::ReadRecords;
            return err;
        }
    }
}

std::optional<std::string> Win32ServiceControl::SystemMessage(std::int32_t code) {
    // The cast keeps the bits, so a negative code such as an HRESULT is looked up by its unsigned
    // value.
    return win32::SystemErrorText(static_cast<DWORD>(code));
}

}  // namespace zamber::platform

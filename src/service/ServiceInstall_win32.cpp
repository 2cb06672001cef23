#include "service/ServiceInstall_win32.h"

#include <vector>

#include "platform/Win32Util.h"

namespace zamber::service {

namespace {

const std::wstring kServicesKey = L"SYSTEM\\CurrentControlSet\\Services\\";
const std::wstring kEventSourcesKey = L"SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\";

// Writes one value under HKEY_LOCAL_MACHINE, creating the key when needed.
bool SetValue(const std::wstring& subKey, const wchar_t* name, DWORD type, const void* data, DWORD bytes) {
    win32::UniqueHKey key;
    if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, subKey.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.put(),
                          nullptr) != ERROR_SUCCESS) {
        return false;
    }
    return ::RegSetValueExW(key.get(), name, 0, type, static_cast<const BYTE*>(data), bytes) == ERROR_SUCCESS;
}

bool SetText(const std::wstring& subKey, const wchar_t* name, DWORD type, const std::wstring& text) {
    return SetValue(subKey, name, type, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

// The event source, so that a log viewer finds the texts of the message table.
void AddEventSource(std::wstring_view name, const std::wstring& messageFile) {
    const std::wstring source = kEventSourcesKey + std::wstring(name);
    SetText(source, L"EventMessageFile", REG_EXPAND_SZ, messageFile);
    const DWORD types = EVENTLOG_ERROR_TYPE | EVENTLOG_WARNING_TYPE | EVENTLOG_INFORMATION_TYPE;
    SetValue(source, L"TypesSupported", REG_DWORD, &types, sizeof types);
}

// Takes SERVICE_INTERACTIVE_PROCESS from a registered service's type; the
// rest of its registration stays.
void DropDesktop(SC_HANDLE manager, std::wstring_view name) {
    win32::UniqueScHandle service(
        ::OpenServiceW(manager, std::wstring(name).c_str(), SERVICE_QUERY_CONFIG | SERVICE_CHANGE_CONFIG));
    if (!service) return;
    DWORD needed = 0;
    ::QueryServiceConfigW(service.get(), nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buffer.data());
    if (needed == 0 || !::QueryServiceConfigW(service.get(), config, needed, &needed)) return;
    if ((config->dwServiceType & SERVICE_INTERACTIVE_PROCESS) == 0) return;
    ::ChangeServiceConfigW(service.get(), config->dwServiceType & ~static_cast<DWORD>(SERVICE_INTERACTIVE_PROCESS),
                           SERVICE_NO_CHANGE, SERVICE_NO_CHANGE, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr);
}

}  // namespace

std::uint32_t InstallService(std::wstring_view name, std::wstring_view displayName) {
    const std::wstring path = win32::ModulePath();
    // The path is quoted, so that a folder name with blanks cannot be read as
    // a shorter program path followed by arguments.
    const std::wstring command = L"\"" + path + L"\"";
    win32::UniqueScHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT | SC_MANAGER_CREATE_SERVICE));
    if (!manager) return ::GetLastError();
    win32::UniqueScHandle service(::CreateServiceW(manager.get(), std::wstring(name).c_str(),
                                                   std::wstring(displayName).c_str(), SERVICE_ALL_ACCESS,
                                                   SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START, SERVICE_ERROR_NORMAL,
                                                   command.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr));
    if (!service) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_SERVICE_EXISTS) DropDesktop(manager.get(), name);
        return error;
    }
    AddEventSource(name, path);
    return 0;
}

std::uint32_t UninstallService(std::wstring_view name) {
    DWORD error = 0;
    win32::UniqueScHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager) {
        error = ::GetLastError();
    } else {
        win32::UniqueScHandle service(::OpenServiceW(manager.get(), std::wstring(name).c_str(), DELETE));
        if (!service || !::DeleteService(service.get())) error = ::GetLastError();
    }
    // The event source goes with the service (or stays gone when there is none).
    if (error == 0 || error == ERROR_SERVICE_DOES_NOT_EXIST) {
        ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, (kEventSourcesKey + std::wstring(name)).c_str());
    }
    if (error == 0) {
        // The stored setting goes too, when the manager left it behind.
        ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, (kServicesKey + std::wstring(name) + L"\\Parameters").c_str());
    }
    return error;
}

bool SaveServiceSetting(std::wstring_view name, std::wstring_view section, std::wstring_view key,
                        std::wstring_view value) {
    return SetText(kServicesKey + std::wstring(name) + L"\\" + std::wstring(section), std::wstring(key).c_str(),
                   REG_SZ, std::wstring(value));
}

}  // namespace zamber::service

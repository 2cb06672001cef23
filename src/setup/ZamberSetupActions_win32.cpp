// ZamberSetupActions.dll: what both setup programs need beyond their own
// means, written once. It travels inside the setup programs and is never
// installed:
//   - the program folder's protection (owner Administrators; Administrators
//     and SYSTEM full control, Users read and execute, nothing inherited from
//     above), read back afterwards: ProtectFolderW for the NSIS setup (called
//     through its System plug-in), ProtectInstallFolder as a deferred custom
//     action of the MSI package;
//   - ConfigureService, a deferred custom action of the MSI package after the
//     service's registration: the program path quoted, and the start type the
//     administrator chose (manual or disabled) given back after a major
//     upgrade, which removes the service and registers it anew.
#include <windows.h>

#include <msi.h>
#include <msiquery.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/PathSecurity_win32.h"
#include "platform/Win32Util.h"
#include "security/AccessRules.h"
#include "svcctl/ServiceByName.h"

using namespace zamber;

namespace {

struct MsiHandleTraits {
    using Type = MSIHANDLE;
    static MSIHANDLE Empty() { return 0; }
    static void Close(MSIHANDLE handle) { ::MsiCloseHandle(handle); }
};
using UniqueMsiHandle = UniqueResource<MsiHandleTraits>;

// The folder without a trailing separator (the installer's folder
// properties end in one), unless it is a drive's root.
std::wstring WithoutTrailingSeparator(std::wstring folder) {
    while (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
    return folder;
}

// Protects the folder and reads it back: the message when that failed.
std::optional<std::string> Protect(const std::wstring& folder) {
    platform::Win32PathSecurity security;
    const std::string path = win32::Narrow(WithoutTrailingSeparator(folder));
    const auto failure = security::ProtectProgramFolder(security, path);
    if (!failure) return std::nullopt;
    const std::string errorText = failure->error != 0 ? win32::SystemErrorText(failure->error).value_or("") : "";
    return security::ProtectFailureMessage(path, *failure, errorText);
}

std::wstring CustomActionData(MSIHANDLE install) {
    DWORD chars = 0;
    wchar_t none[1] = {};
    ::MsiGetPropertyW(install, L"CustomActionData", none, &chars);
    std::wstring data(chars + 1, L'\0');
    chars = static_cast<DWORD>(data.size());
    if (::MsiGetPropertyW(install, L"CustomActionData", data.data(), &chars) != ERROR_SUCCESS) return {};
    data.resize(chars);
    return data;
}

// A line for the installer: an error (shown, or written to the log with /qn)
// or an information line of the log.
void Tell(MSIHANDLE install, INSTALLMESSAGE kind, const std::string& text) {
    const UniqueMsiHandle record(::MsiCreateRecord(1));
    if (!record) return;
    ::MsiRecordSetStringW(record.get(), 0, L"[1]");
    ::MsiRecordSetStringW(record.get(), 1, win32::Widen(text).c_str());
    ::MsiProcessMessage(install, static_cast<INSTALLMESSAGE>(kind | (kind == INSTALLMESSAGE_ERROR ? MB_OK : 0)),
                        record.get());
}

}  // namespace

// For the NSIS setup: 0 when the folder is protected; otherwise 1 and the
// German message in `message` (cut to `chars` characters with its end).
extern "C" __declspec(dllexport) DWORD WINAPI ProtectFolderW(const wchar_t* folder, wchar_t* message, DWORD chars) {
    const auto failure = Protect(folder != nullptr ? folder : L"");
    if (!failure) return 0;
    if (message != nullptr && chars > 0) {
        const std::wstring text = win32::Widen(*failure);
        const std::size_t n = std::min<std::size_t>(text.size(), chars - 1);
        text.copy(message, n);
        message[n] = L'\0';
    }
    return 1;
}

// Deferred custom action; CustomActionData: the program folder.
extern "C" __declspec(dllexport) UINT WINAPI ProtectInstallFolder(MSIHANDLE install) {
    const std::wstring folder = CustomActionData(install);
    if (const auto failure = Protect(folder)) {
        Tell(install, INSTALLMESSAGE_ERROR, *failure);
        return ERROR_INSTALL_FAILURE;
    }
    Tell(install, INSTALLMESSAGE_INFO, "Der Ordner " + win32::Narrow(folder) + " ist geschützt.");
    return ERROR_SUCCESS;
}

// Deferred custom action after the service's registration by the package's
// ServiceInstall table. The program path is quoted, as "zambersvc.exe
// -install" registers it (a path with blanks read unquoted could start
// another program); and, since a major upgrade removes the service and
// registers it anew, the start type it had before comes back.
// CustomActionData: that start type as the installer's registry search gives
// it ("#3", "#4"; empty when there was no service). Manual and disabled are
// given back; automatic is what the registration gives anyway.
extern "C" __declspec(dllexport) UINT WINAPI ConfigureService(MSIHANDLE install) {
    const std::wstring data = CustomActionData(install);
    const DWORD startType = data == L"#3" ? SERVICE_DEMAND_START : data == L"#4" ? SERVICE_DISABLED : SERVICE_NO_CHANGE;
    DWORD error = 0;
    std::wstring path;
    const win32::UniqueScHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    win32::UniqueScHandle service;
    if (manager) {
        service.reset(::OpenServiceW(manager.get(), win32::Widen(ServiceByName::kServiceName).c_str(),
                                     SERVICE_CHANGE_CONFIG | SERVICE_QUERY_CONFIG));
    }
    if (!service) {
        error = ::GetLastError();
    } else {
        DWORD bytes = 0;
        ::QueryServiceConfigW(service.get(), nullptr, 0, &bytes);
        std::vector<BYTE> buffer(bytes);
        auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buffer.data());
        if (bytes == 0 || !::QueryServiceConfigW(service.get(), config, bytes, &bytes)) {
            error = ::GetLastError();
        } else {
            path = config->lpBinaryPathName != nullptr ? config->lpBinaryPathName : L"";
            const bool quoted = !path.empty() && path.front() == L'"';
            if (!quoted) path = L"\"" + path + L"\"";
            if ((!quoted || startType != SERVICE_NO_CHANGE) &&
                !::ChangeServiceConfigW(service.get(), SERVICE_NO_CHANGE, startType, SERVICE_NO_CHANGE,
                                        quoted ? nullptr : path.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr,
                                        nullptr)) {
                error = ::GetLastError();
            }
        }
    }
    const std::string kind = startType == SERVICE_DISABLED ? "deaktiviert" : "manuell";
    if (error != 0) {
        Tell(install, INSTALLMESSAGE_ERROR,
             "Die Anmeldung des Dienstes „Zamber“ ließ sich nicht vervollständigen (Fehler " + std::to_string(error) +
                 ": " + win32::SystemErrorText(error).value_or("") + ").");
        return ERROR_INSTALL_FAILURE;
    }
    Tell(install, INSTALLMESSAGE_INFO, "Der Dienst „Zamber“ startet " + win32::Narrow(path) + ".");
    if (startType != SERVICE_NO_CHANGE) Tell(install, INSTALLMESSAGE_INFO, "Der Dienst „Zamber“ bleibt " + kind + ".");
    return ERROR_SUCCESS;
}

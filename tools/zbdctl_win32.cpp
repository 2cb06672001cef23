// zbdctl: a small service client for scripts/run.sh and the end-to-end tests,
// for what wine's sc.exe cannot do (keeping a prefix alive, configuration
// query, pause, continue, waiting for a state), plus the service control
// functions of our own programs.
#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/Errors.h"
#include "platform/ServiceControl_win32.h"
#include "platform/Win32Util.h"
#include "svcctl/ServiceByName.h"

using namespace zamber;

namespace {

// Prints the command list to stderr and returns 2, an exit code that sets a wrong command line
// apart from command failures, which return 1 or a Win32 error code.
int Usage() {
    std::fprintf(stderr,
                 "zbdctl hold | config SVC | status SVC | control SVC pause|continue|interrogate\n"
                 "       wait SVC STATE SECONDS | raise start|stop|type SVC [N] | swallow start|stop|type SVC [N]\n"
                 "       errortext CODE | enum | debugstop | message FILE ID TEXT | started SVC | acl PATH\n"
                 "       settype SVC TYPE\n"
                 "       starttime SVC SECONDS\n"
                 "       keyaccess HKLM-SUBKEY read|full\n");
    return 2;
}

// Opens the manager for connecting only, then the named service with the given rights. On success
// error is 0. If either call fails, error holds GetLastError from that call and an empty handle is
// returned, so every caller tests the handle before using it.
win32::UniqueScHandle OpenService(const std::string& name, DWORD access, DWORD& error) {
    win32::UniqueScHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager) {
        error = ::GetLastError();
        return {};
    }
    win32::UniqueScHandle service(::OpenServiceW(manager.get(), win32::Widen(name).c_str(), access));
    error = service ? 0 : ::GetLastError();
    return service;
}

// Prints display name, start type, service type in hex, binary path and account, one key=value per
// line. When the service can't be opened, the open error is both printed and returned as the exit
// code.
int Config(const std::string& name) {
    DWORD error = 0;
    auto service = OpenService(name, SERVICE_QUERY_CONFIG, error);
    if (!service) return std::printf("error=%lu\n", error), static_cast<int>(error);
    DWORD needed = 0;
    ::QueryServiceConfigW(service.get(), nullptr, 0, &needed);
    // The first call only learns the size. The strings come back after the structure in the same
    // buffer, so the buffer must hold needed bytes and not just sizeof(QUERY_SERVICE_CONFIGW).
    std::vector<BYTE> buf(needed);
    auto* cfg = reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buf.data());
    if (!::QueryServiceConfigW(service.get(), cfg, needed, &needed)) {
        return std::printf("error=%lu\n", ::GetLastError()), 1;
    }
    // A null string pointer prints as an empty value, so the output always has all five lines.
    std::printf("display=%s\nstart=%lu\ntype=0x%lx\npath=%s\naccount=%s\n",
                win32::Narrow(cfg->lpDisplayName ? cfg->lpDisplayName : L"").c_str(), cfg->dwStartType,
                cfg->dwServiceType, win32::Narrow(cfg->lpBinaryPathName ? cfg->lpBinaryPathName : L"").c_str(),
                win32::Narrow(cfg->lpServiceStartName ? cfg->lpServiceStartName : L"").c_str());
    return 0;
}

// Changes the service's type alone (0x110: own process, interactive, as an
// older version registered it).
int SetType(const std::string& name, DWORD type) {
    DWORD error = 0;
    auto service = OpenService(name, SERVICE_CHANGE_CONFIG, error);
    if (!service) return std::printf("error=%lu\n", error), static_cast<int>(error);
    // SERVICE_NO_CHANGE for start type and error control, and null for every string, leave those
    // settings as they are, so only the type is written; settype parses it with base 0, so "0x110"
    // is accepted.
    if (!::ChangeServiceConfigW(service.get(), type, SERVICE_NO_CHANGE, SERVICE_NO_CHANGE, nullptr, nullptr, nullptr,
                                nullptr, nullptr, nullptr, nullptr)) {
        return std::printf("error=%lu\n", ::GetLastError()), 1;
    }
    return std::printf("ok\n"), 0;
}

// Each call opens a new handle, so a caller that polls sees a service that is deleted or created
// in the meantime. On failure, status is left untouched and error tells why.
bool QueryStatus(const std::string& name, SERVICE_STATUS& status, DWORD& error) {
    auto service = OpenService(name, SERVICE_QUERY_STATUS, error);
    if (!service) return false;
    if (!::QueryServiceStatus(service.get(), &status)) {
        error = ::GetLastError();
        return false;
    }
    return true;
}

int Status(const std::string& name) {
    SERVICE_STATUS st{};
    DWORD error = 0;
    if (!QueryStatus(name, st, error)) return std::printf("error=%lu\n", error), static_cast<int>(error);
    std::printf("state=%lu\naccepted=0x%lx\nexit=%lu\nspecific=%lu\n", st.dwCurrentState, st.dwControlsAccepted,
                st.dwWin32ExitCode, st.dwServiceSpecificExitCode);
    return 0;
}

// Any word other than "pause" or "continue" becomes an interrogate, so "control SVC foo" is not
// rejected. Both rights are requested whatever the control, and the exit code is the Win32 error,
// 0 on success.
int Control(const std::string& name, const std::string& what) {
    const DWORD control = what == "pause"      ? SERVICE_CONTROL_PAUSE
                          : what == "continue" ? SERVICE_CONTROL_CONTINUE
                                               : SERVICE_CONTROL_INTERROGATE;
    DWORD error = 0;
    auto service = OpenService(name, SERVICE_PAUSE_CONTINUE | SERVICE_INTERROGATE, error);
    SERVICE_STATUS st{};
    // If the open failed, error already holds its code, so only one error line is printed either
    // way.
    if (service && !::ControlService(service.get(), control, &st)) error = ::GetLastError();
    std::printf(error == 0 ? "ok\n" : "error=%lu\n", error);
    return static_cast<int>(error);
}

// Polls every 100 ms until the service reports the wanted state number, which is taken as given in
// decimal. For example, "wait SVC 4 30" allows 30000 ms for state 4. With 0 seconds the state is
// checked once.
int Wait(const std::string& name, DWORD state, int seconds) {
    const ULONGLONG end = ::GetTickCount64() + static_cast<ULONGLONG>(seconds) * 1000;
    for (;;) {
        SERVICE_STATUS st{};
        DWORD error = 0;
        // A failed query counts as not yet there rather than as an end. A service that doesn't
        // exist yet is therefore waited for until the deadline.
        if (QueryStatus(name, st, error) && st.dwCurrentState == state) return 0;
        if (::GetTickCount64() >= end) {
            // On timeout, state is 0 if the last query failed, and error is 0 if it succeeded.
            std::printf("timeout: state=%lu error=%lu\n", st.dwCurrentState, error);
            return 1;
        }
        ::Sleep(100);
    }
}

// Starts the service and watches its status every few milliseconds until it
// is running: "ms=<from StartService's call to RUNNING> checkpoints=<how many
// different START_PENDING check points were seen> state=<the last state>".
int StartTime(const std::string& name, int seconds) {
    // Both rights are needed on one handle, since the same handle starts the service and is then
    // polled.
    DWORD error = 0;
    auto service = OpenService(name, SERVICE_START | SERVICE_QUERY_STATUS, error);
    if (!service) return std::printf("error=%lu\n", error), 1;
    LARGE_INTEGER frequency{};
    LARGE_INTEGER begin{};
    ::QueryPerformanceFrequency(&frequency);
    ::QueryPerformanceCounter(&begin);
    // The counter is read before StartServiceW, so ms includes the time the start call itself
    // takes.
    if (!::StartServiceW(service.get(), 0, nullptr)) return std::printf("error=%lu\n", ::GetLastError()), 1;
    const ULONGLONG end = ::GetTickCount64() + static_cast<ULONGLONG>(seconds) * 1000;
    DWORD lastCheckPoint = 0;
    int checkPoints = 0;
    SERVICE_STATUS st{};
    for (;;) {
        if (!::QueryServiceStatus(service.get(), &st)) return std::printf("error=%lu\n", ::GetLastError()), 1;
        // lastCheckPoint starts at 0, so a pending status still at check point 0 is not counted.
        // The values 0, 1, 1, 2 give checkpoints=2.
        if (st.dwCurrentState == SERVICE_START_PENDING && st.dwCheckPoint != lastCheckPoint) {
            lastCheckPoint = st.dwCheckPoint;
            ++checkPoints;
        }
        // Leaving START_PENDING ends the loop whatever the new state, so a service that stops at
        // once also ends it. The exit code then tells RUNNING (0) from anything else (1).
        if (st.dwCurrentState != SERVICE_START_PENDING || ::GetTickCount64() >= end) break;
        ::Sleep(2);
    }
    LARGE_INTEGER now{};
    ::QueryPerformanceCounter(&now);
    // Counter ticks are turned into milliseconds. With a frequency of 10000000 and a difference of
    // 2500000, the result is 250 ms.
    const double ms = static_cast<double>(now.QuadPart - begin.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
    std::printf("ms=%.0f checkpoints=%d state=%lu\n", ms, checkPoints, st.dwCurrentState);
    return st.dwCurrentState == SERVICE_RUNNING ? 0 : 1;
}

// Runs start, stop or set-start-type through ServiceByName in Raise or Swallow mode. Any op other
// than start or stop sets the start type. Both outcomes exit 0, so a script reads "true", "false"
// or "raised NUMBER\tSOURCE\tDESCRIPTION" from stdout. Only ZamberError is caught here.
int ServiceCall(ServiceByName::FailureMode mode, const std::string& op, const std::string& name, int startType) {
    platform::Win32ServiceControl scm;
    ServiceByName::ServiceAccess ctl{scm, mode, "zbdctl"};
    try {
        bool ok = false;
        if (op == "start") ok = ServiceByName::Start(ctl, name);
        else if (op == "stop") ok = ServiceByName::Stop(ctl, name);
        else ok = ServiceByName::SetStartType(ctl, name, startType);
        std::printf("%s\n", ok ? "true" : "false");
        return 0;
    } catch (const ZamberError& e) {
        std::printf("raised %d\t%s\t%s\n", e.Number(), e.Source().c_str(), e.Description().c_str());
        return 0;
    }
}

// Lists every service as name|display name|state. A nonzero return from Enumerate is printed and
// exits 1.
int Enumerate() {
    platform::Win32ServiceControl scm;
    std::vector<platform::ServiceEntry> all;
    if (const auto error = scm.Enumerate(all)) return std::printf("error=%u\n", error), 1;
    for (const auto& s : all) std::printf("%s|%s|%u\n", s.serviceName.c_str(), s.displayName.c_str(), s.currentState);
    return 0;
}

// The text a log viewer shows for an entry: the message of the program's
// message table with the entry's text inserted.
int Message(const std::string& file, DWORD id, const std::string& text) {
    // As a data file only the resources are mapped, so the message table can be read without
    // running the program's code.
    const win32::UniqueModule module(::LoadLibraryExW(win32::Widen(file).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    if (!module) return std::printf("error=%lu\n", ::GetLastError()), 1;
    const std::wstring insert = win32::Widen(text);
    // With FORMAT_MESSAGE_ARGUMENT_ARRAY the arguments are an array of pointer-sized values. %1
    // takes the wide string, which must outlive the FormatMessageW call.
    DWORD_PTR args[] = {reinterpret_cast<DWORD_PTR>(insert.c_str())};
    wchar_t buf[512];
    // The buffer holds 512 wide characters, and a longer message makes the call return 0, which is
    // reported as an error.
    const DWORD n = ::FormatMessageW(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_ARGUMENT_ARRAY, module.get(), id, 0,
                                     buf, 512, reinterpret_cast<va_list*>(args));
    if (n == 0) return std::printf("error=%lu\n", ::GetLastError()), 1;
    std::wstring out(buf, n);
    while (!out.empty() && (out.back() == L'\n' || out.back() == L'\r')) out.pop_back();
    std::printf("%s\n", win32::Narrow(out).c_str());
    return 0;
}

// When the service's process was created (100-ns units since 1601) and its
// id: together they name one process, as an id alone does not (wine hands
// out ids again). "none" when no process runs for it.
int Started(const std::string& name) {
    DWORD error = 0;
    auto service = OpenService(name, SERVICE_QUERY_STATUS, error);
    if (!service) return std::printf("error=%lu\n", error), 1;
    SERVICE_STATUS_PROCESS status{};
    DWORD needed = 0;
    if (!::QueryServiceStatusEx(service.get(), SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&status),
                                sizeof status, &needed)) {
        return std::printf("error=%lu\n", ::GetLastError()), 1;
    }
    // A process id of 0 means the service has no running process.
    if (status.dwProcessId == 0) return std::printf("none\n"), 0;
    const win32::UniqueHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, status.dwProcessId));
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!process || !::GetProcessTimes(process.get(), &created, &exited, &kernel, &user)) {
        return std::printf("error=%lu\n", ::GetLastError()), 1;
    }
    // The two halves of the FILETIME make one 64-bit count, printed as "TICKS.PID", for example
    // "….1234" for process 1234.
    const unsigned long long ticks = (static_cast<unsigned long long>(created.dwHighDateTime) << 32) |
                                     created.dwLowDateTime;
    std::printf("%llu.%lu\n", ticks, status.dwProcessId);
    return 0;
}

// The access control list of a file or folder as GetNamedSecurityInfo reads
// it: "owner SID", "protected 0|1", then one line per entry
// "allow|deny SID MASK inherit-only 0|1".
// Gives a key below HKLM a protected list that lets everyone only read it
// ("read"), or do anything ("full"): a key that refuses writes, for the tests
// of writers that must leave the store whole when a write fails.
int KeyAccess(const std::string& subKey, const std::string& mode) {
    // Any mode other than read or full is a usage error and leaves the key untouched.
    const wchar_t* sddl = mode == "read" ? L"D:P(A;;KR;;;WD)" : mode == "full" ? L"D:P(A;;KA;;;WD)" : nullptr;
    if (sddl == nullptr) return Usage();
    HKEY key = nullptr;
    // WRITE_DAC is the only right needed, since only the key's DACL is replaced.
    LONG rc = ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, win32::Widen(subKey).c_str(), 0, WRITE_DAC, &key);
    if (rc != ERROR_SUCCESS) return std::printf("error=%ld\n", rc), 1;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr)) {
        ::RegCloseKey(key);
        return std::printf("error=%lu\n", ::GetLastError()), 1;
    }
    // Only the DACL is written, so the owner and the other parts of the key's security stay as
    // they were.
    rc = ::RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor);
    ::LocalFree(descriptor);
    ::RegCloseKey(key);
    if (rc != ERROR_SUCCESS) return std::printf("error=%ld\n", rc), 1;
    std::printf("ok\n");
    return 0;
}

// Reads the owner and DACL of a file or folder and prints them in the format described above.
int Acl(const std::string& path) {
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD error = ::GetNamedSecurityInfoW(win32::Widen(path).c_str(), SE_FILE_OBJECT,
                                                OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                                                nullptr, &dacl, nullptr, &descriptor);
    if (error != 0) return std::printf("error=%lu\n", error), 1;
    const auto sidText = [](PSID sid) {
        LPWSTR text = nullptr;
        // A missing or unconvertible SID prints as "?", so every entry line keeps its four fields.
        if (sid == nullptr || !::ConvertSidToStringSidW(sid, &text)) return std::string("?");
        std::string narrow = win32::Narrow(text);
        ::LocalFree(text);
        return narrow;
    };
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ::GetSecurityDescriptorControl(descriptor, &control, &revision);
    std::printf("owner %s\nprotected %d\n", sidText(owner).c_str(), (control & SE_DACL_PROTECTED) != 0 ? 1 : 0);
    // A null DACL prints "no-acl" and no entry lines; an empty DACL prints neither.
    if (dacl == nullptr) std::printf("no-acl\n");
    for (DWORD i = 0; dacl != nullptr && i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        if (!::GetAce(dacl, i, &ace)) continue;
        const auto* header = static_cast<const ACE_HEADER*>(ace);
        // Entry types other than allow and deny are skipped without output.
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE && header->AceType != ACCESS_DENIED_ACE_TYPE) continue;
        // Allowed and denied entries have the same layout, so one cast reads mask and SID for
        // both. SidStart is the first part of the SID stored inside the entry. owner and dacl
        // point into descriptor, so all printing has to happen before it is freed.
        const auto* entry = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
        std::printf("%s %s 0x%lx %d\n", header->AceType == ACCESS_ALLOWED_ACE_TYPE ? "allow" : "deny",
                    sidText(const_cast<DWORD*>(&entry->SidStart)).c_str(), entry->Mask,
                    (header->AceFlags & INHERIT_ONLY_ACE) != 0 ? 1 : 0);
    }
    ::LocalFree(descriptor);
    return 0;
}

// Finds the message-only window of class ZamberServiceHost and posts WM_CLOSE to it. The call
// returns at once, without waiting for the host to close.
int DebugStop() {
    const HWND w = ::FindWindowExW(HWND_MESSAGE, nullptr, L"ZamberServiceHost", nullptr);
    if (w == nullptr) return std::printf("no host window\n"), 1;
    ::PostMessageW(w, WM_CLOSE, 0, 0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Unbuffered stdout sends each line to the calling script the moment it is printed, so none is
    // held back if the process is ended.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const std::vector<std::string> a(argv + 1, argv + argc);
    // Each command is matched together with its exact argument count. A wrong count falls through
    // to Usage and exit code 2.
    if (a.empty()) return Usage();
    const std::string& cmd = a[0];
    if (cmd == "hold") {
        // Keeps the prefix, and with it its services, alive. The desktop is
        // made here, so that the desktop process gets this one's (quiet)
        // standard handles rather than those of a later caller.
        ::GetDesktopWindow();
        ::Sleep(INFINITE);
        return 0;
    }
    if (cmd == "config" && a.size() == 2) return Config(a[1]);
    if (cmd == "status" && a.size() == 2) return Status(a[1]);
    if (cmd == "control" && a.size() == 3) return Control(a[1], a[2]);
    // The state is read in decimal and the seconds with atoi, so text that is not a number becomes
    // 0.
    if (cmd == "wait" && a.size() == 4) return Wait(a[1], std::strtoul(a[2].c_str(), nullptr, 10), std::atoi(a[3].c_str()));
    if ((cmd == "raise" || cmd == "swallow") && a.size() >= 3) {
        // Arguments are op then service name. The start type is 4 when N is missing, and it is
        // only used when op is neither start nor stop.
        return ServiceCall(cmd == "raise" ? ServiceByName::FailureMode::Raise : ServiceByName::FailureMode::Swallow, a[1], a[2],
                           a.size() > 3 ? std::atoi(a[3].c_str()) : 4);
    }
    if (cmd == "errortext" && a.size() == 2) {
        platform::Win32ServiceControl scm;
        std::printf("%s\n", ServiceByName::ErrorText(scm, static_cast<std::int32_t>(std::strtol(a[1].c_str(), nullptr, 10))).c_str());
        return 0;
    }
    if (cmd == "enum") return Enumerate();
    // Base 0 lets the type be given in hex with 0x, as the 0x110 form is.
    if (cmd == "settype" && a.size() == 3) return SetType(a[1], std::strtoul(a[2].c_str(), nullptr, 0));
    if (cmd == "debugstop") return DebugStop();
    if (cmd == "started" && a.size() == 2) return Started(a[1]);
    if (cmd == "acl" && a.size() == 2) return Acl(a[1]);
    if (cmd == "keyaccess" && a.size() == 3) return KeyAccess(a[1], a[2]);
    if (cmd == "starttime" && a.size() == 3) return StartTime(a[1], std::atoi(a[2].c_str()));
    if (cmd == "message" && a.size() == 4) return Message(a[1], std::strtoul(a[2].c_str(), nullptr, 10), a[3]);
    return Usage();
}

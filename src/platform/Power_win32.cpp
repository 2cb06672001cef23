#include "platform/Power_win32.h"

#include "platform/Win32Util.h"

namespace zamber::platform {

// Results are not examined: whatever fails here, ExitWindowsEx decides.
void Win32Power::EnableShutdownPrivilege() {
    win32::UniqueHandle token;
    ::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, token.put());
    TOKEN_PRIVILEGES tp{};
    tp.PrivilegeCount = 1;
    ::LookupPrivilegeValueW(L"", L"SeShutdownPrivilege", &tp.Privileges[0].Luid);
    tp.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    alignas(TOKEN_PRIVILEGES) BYTE previous[16] = {};
    DWORD returned = 0;
    ::AdjustTokenPrivileges(token.get(), FALSE, &tp, sizeof previous, reinterpret_cast<TOKEN_PRIVILEGES*>(previous),
                            &returned);
}

OsVersion Win32Power::Version() {
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;  // 148 bytes
    OsVersion v;
    if (::GetVersionExA(&info)) {
        v.platformId = info.dwPlatformId;
        v.majorVersion = info.dwMajorVersion;
    }
    return v;
}

void Win32Power::KillProgramManager() {
    const HWND window = ::FindWindowW(L"progman", L"program manager");
    DWORD processId = 0;
    if (window != nullptr) ::GetWindowThreadProcessId(window, &processId);
    if (processId == 0) return;
    win32::UniqueHandle process(::OpenProcess(PROCESS_TERMINATE, FALSE, processId));
    if (process) ::TerminateProcess(process.get(), 1);
}

void Win32Power::RequestExitWindows(std::uint32_t flags, std::uint32_t reserved) {
    ::ExitWindowsEx(flags, reserved);
}

}  // namespace zamber::platform

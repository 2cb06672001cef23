// zambernotice with a stand-in for AbortSystemShutdownW: the whole notice,
// whose "Abbrechen" goes through the real abort seam (privilege included)
// up to the Windows call, which here writes a line to "AbortCalls.txt" in
// its program folder instead:
//     AbortSystemShutdownW machine=local privilege=enabled
// and answers as done, or, while "AbortRefused.txt" lies beside it, refuses
// with error 1116 (no shutdown in progress). Nothing is ever cancelled.
#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "notice/NoticeProgram_win32.h"
#include "platform/Files_win32.h"
#include "platform/ShutdownAbort_win32.h"
#include "platform/Win32Util.h"

namespace {

// Whether the shutdown privilege is enabled in this process's token.
bool ShutdownPrivilegeEnabled() {
    zamber::win32::UniqueHandle token;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.put())) return false;
    LUID luid{};
    if (!::LookupPrivilegeValueW(nullptr, L"SeShutdownPrivilege", &luid)) return false;
    DWORD size = 0;
    ::GetTokenInformation(token.get(), TokenPrivileges, nullptr, 0, &size);
    std::vector<BYTE> buf(size);
    if (!::GetTokenInformation(token.get(), TokenPrivileges, buf.data(), size, &size)) return false;
    const auto* privileges = reinterpret_cast<const TOKEN_PRIVILEGES*>(buf.data());
    for (DWORD i = 0; i < privileges->PrivilegeCount; ++i) {
        const LUID& l = privileges->Privileges[i].Luid;
        if (l.LowPart == luid.LowPart && l.HighPart == luid.HighPart) {
            return (privileges->Privileges[i].Attributes & SE_PRIVILEGE_ENABLED) != 0;
        }
    }
    return false;
}

BOOL WINAPI RecordAbort(LPWSTR machine) {
    zamber::platform::Win32Files files;
    const std::string folder = files.ProgramFolder();
    files.AppendLine(folder + "\\AbortCalls.txt",
                     "AbortSystemShutdownW machine=" +
                         (machine == nullptr ? std::string("local") : zamber::win32::Narrow(machine)) +
                         " privilege=" + (ShutdownPrivilegeEnabled() ? "enabled" : "disabled"));
    if (files.FileExists(folder + "\\AbortRefused.txt")) {
        ::SetLastError(ERROR_NO_SHUTDOWN_IN_PROGRESS);
        return FALSE;
    }
    return TRUE;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    zamber::platform::AbortCalls calls;
    calls.abortSystemShutdown = RecordAbort;
    zamber::platform::Win32ShutdownAbort abort(calls);
    return zamber::notice::RunNoticeProgram(instance, abort);
}

#include "platform/ProgramStarter_win32.h"

#include <vector>

#include "platform/UserSession_win32.h"
#include "platform/Win32Util.h"

namespace zamber::platform {

Win32ProgramStarter::Win32ProgramStarter()
    : own_(std::make_unique<Win32UserSession>()), sessions_(*own_) {}

Win32ProgramStarter::Win32ProgramStarter(UserSession& sessions) : sessions_(sessions) {}

Win32ProgramStarter::~Win32ProgramStarter() = default;

StartResult Win32ProgramStarter::Start(const StartRequest& request) {
    if (request.commandLine.empty()) return {};
    // CreateProcessW may write into the command line, so it gets its own copy.
    std::wstring line = win32::Widen(request.commandLine);
    // Wine would start the program with a longer line than Windows takes, so
    // it is refused here as Windows does.
    if (line.size() >= kMaxCommandLineUnits) {
        ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return {};
    }
    std::vector<wchar_t> buffer(line.begin(), line.end());
    buffer.push_back(L'\0');

    // Whose program it is: nobody's token for the service, the console
    // user's for the user's session (PlanStart decides).
    const StartPlan plan = PlanStart(request.runIn, sessions_);
    if (plan.as == StartPlan::As::NoUser) return {0, true};
    if (!plan.Starts()) return {};
    std::wstring desktop = plan.userDesktop ? kUserDesktop : L"";
    const HANDLE token = plan.logon ? static_cast<HANDLE>(plan.logon->Token()) : nullptr;
    void* const environment = plan.logon ? plan.logon->Environment() : nullptr;

    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = static_cast<WORD>(request.windowStyle == 1 ? SW_SHOWNORMAL : SW_HIDE);
    si.lpDesktop = desktop.empty() ? nullptr : desktop.data();
    const DWORD flags = environment != nullptr ? CREATE_UNICODE_ENVIRONMENT : 0;
    PROCESS_INFORMATION pi{};
    const BOOL started =
        token != nullptr ? ::CreateProcessAsUserW(token, nullptr, buffer.data(), nullptr, nullptr, FALSE, flags,
                                                  environment, nullptr, &si, &pi)
                         : ::CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr,
                                            &si, &pi);
    if (!started) return {};
    win32::UniqueHandle process(pi.hProcess);
    win32::UniqueHandle thread(pi.hThread);
    return {pi.dwProcessId, false};
}

std::string Win32ProgramStarter::CommandInterpreter() {
    std::vector<wchar_t> buf(MAX_PATH);
    for (;;) {
        const DWORD n = ::GetEnvironmentVariableW(L"ComSpec", buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) break;
        if (n < buf.size()) return win32::Narrow(std::wstring_view(buf.data(), n));
        buf.resize(n);
    }
    // No ComSpec: the command interpreter of the system folder.
    const UINT n = ::GetSystemDirectoryW(buf.data(), static_cast<UINT>(buf.size()));
    if (n == 0 || n >= buf.size()) return {};
    return win32::Narrow(std::wstring_view(buf.data(), n)) + "\\cmd.exe";
}

}  // namespace zamber::platform

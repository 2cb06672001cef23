#include "platform/ProgramStarter_win32.h"

#include <vector>

#include "platform/Win32Util.h"

namespace zamber::platform {

std::uint32_t Win32ProgramStarter::Start(std::string_view commandLine, int windowStyle) {
    if (commandLine.empty()) return 0;
    // CreateProcessW may write into the command line, so it gets its own copy.
    std::wstring line = win32::Widen(commandLine);
    // Wine would start the program with a longer line than Windows takes, so
    // it is refused here as Windows does.
    if (line.size() >= kMaxCommandLineUnits) {
        ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return 0;
    }
    std::vector<wchar_t> buffer(line.begin(), line.end());
    buffer.push_back(L'\0');

    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = static_cast<WORD>(windowStyle == 1 ? SW_SHOWNORMAL : SW_HIDE);
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        return 0;
    }
    win32::UniqueHandle process(pi.hProcess);
    win32::UniqueHandle thread(pi.hThread);
    return pi.dwProcessId;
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

// sessionprobe FILE [TAG]: appends one line to FILE telling who runs it and
// where: "tag=TAG user=NAME session=ID desktop=DESKTOP show=N profile=PATH".
// The wine tests and the checks from outside start it as a task, once as the
// service and once in the user's session.
#include <windows.h>

#include <string>

namespace {

std::wstring Variable(const wchar_t* name) {
    wchar_t buffer[1024] = {};
    const DWORD n = ::GetEnvironmentVariableW(name, buffer, 1024);
    return n > 0 && n < 1024 ? std::wstring(buffer, n) : std::wstring();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    wchar_t user[256] = {};
    DWORD userLength = 256;
    if (!::GetUserNameW(user, &userLength)) user[0] = L'\0';
    DWORD session = 0;
    ::ProcessIdToSessionId(::GetCurrentProcessId(), &session);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    ::GetStartupInfoW(&si);
    std::wstring line = L"tag=" + std::wstring(argc > 2 ? argv[2] : L"-");
    line += L" user=" + std::wstring(user);
    line += L" session=" + std::to_wstring(session);
    line += L" desktop=" + std::wstring(si.lpDesktop != nullptr ? si.lpDesktop : L"");
    line += L" show=" + std::to_wstring((si.dwFlags & STARTF_USESHOWWINDOW) ? si.wShowWindow : -1);
    line += L" profile=" + Variable(L"USERPROFILE");
    line += L"\r\n";
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), nullptr, 0,
                                        nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), bytes.data(), n, nullptr, nullptr);
    // Several starts may append at once: retry while another holds the file.
    for (int attempt = 0; attempt < 200; ++attempt) {
        const HANDLE f = ::CreateFileW(argv[1], FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
        if (f != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            ::WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
            ::CloseHandle(f);
            return 0;
        }
        ::Sleep(10);
    }
    return 1;
}

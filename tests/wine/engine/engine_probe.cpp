// Started by the engine's wine tests: appends one line to the file named by
// the environment variable ZAMBER_PROBE_MARKER with how it was started (its
// own path, the window style it was given and its arguments).
#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv) {
    wchar_t marker[MAX_PATH] = {};
    if (::GetEnvironmentVariableW(L"ZAMBER_PROBE_MARKER", marker, MAX_PATH) == 0) return 2;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    ::GetStartupInfoW(&si);
    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring line = L"exe=" + std::wstring(self);
    line += L" usesshow=" + std::to_wstring((si.dwFlags & STARTF_USESHOWWINDOW) ? 1 : 0);
    line += L" show=" + std::to_wstring(si.wShowWindow);
    for (int i = 1; i < argc; ++i) line += L" [" + std::wstring(argv[i]) + L"]";
    line += L"\r\n";
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), nullptr, 0,
                                        nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), bytes.data(), n, nullptr, nullptr);
    // Several starts may append at once: retry while another holds the file.
    for (int attempt = 0; attempt < 200; ++attempt) {
        HANDLE f = ::CreateFileW(marker, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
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

// soakmarker FOLDER NAME: the small program the soak run's tasks start.
// Appends "NAME YYYY-MM-DD HH:MM:SS.mmm" and CR LF to FOLDER\NAME.txt, so
// that every start of a task leaves one line of its own. The file is opened
// exclusively (two starts of one task may overlap) and the open is retried
// for up to a minute. A GUI program without a window: starting it costs as
// little as wine allows, and no console is made.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    if (__argc != 3) return 2;
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    const std::wstring path = std::wstring(__wargv[1]) + L"\\" + __wargv[2] + L".txt";

    char stamp[64];
    const int n = std::snprintf(stamp, sizeof stamp, " %04u-%02u-%02u %02u:%02u:%02u.%03u\r\n", now.wYear, now.wMonth,
                                now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
    // The name as UTF-8, then the time.
    std::string line(static_cast<std::size_t>(::WideCharToMultiByte(CP_UTF8, 0, __wargv[2], -1, nullptr, 0, nullptr, nullptr)), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, __wargv[2], -1, line.data(), static_cast<int>(line.size()), nullptr, nullptr);
    line.pop_back();  // the terminator
    line.append(stamp, static_cast<std::size_t>(n));

    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 6000; ++attempt) {
        file = ::CreateFileW(path.c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_SHARING_VIOLATION) break;
        ::Sleep(10);
    }
    if (file == INVALID_HANDLE_VALUE) return 1;
    DWORD written = 0;
    const BOOL ok = ::WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    ::CloseHandle(file);
    return ok && written == line.size() ? 0 : 1;
}

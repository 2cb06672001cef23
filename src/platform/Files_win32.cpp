#include "platform/Files_win32.h"

#include "platform/Win32Util.h"

namespace zamber::platform {

std::string Win32Files::ProgramFolder() {
    const std::wstring path = win32::ModulePath();
    const auto slash = path.find_last_of(L"\\/");
    return win32::Narrow(slash == std::wstring::npos ? std::wstring() : path.substr(0, slash));
}

bool Win32Files::FileExists(std::string_view path) {
    const DWORD attrs = ::GetFileAttributesW(win32::Widen(path).c_str());
    return attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool Win32Files::RemoveFile(std::string_view path) { return ::DeleteFileW(win32::Widen(path).c_str()) != FALSE; }

std::optional<std::string> Win32Files::ReadAllText(std::string_view path) {
    win32::UniqueFile file(::CreateFileW(win32::Widen(path).c_str(), GENERIC_READ,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return std::nullopt;
    std::string data;
    char chunk[65536];
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(file.get(), chunk, sizeof chunk, &got, nullptr)) return std::nullopt;
        if (got == 0) break;
        data.append(chunk, got);
    }
    return win32::FromAnsi(data);
}

bool Win32Files::AppendLine(std::string_view path, std::string_view line) {
    // The file is open only for this one line; the owner closes it on every path,
    // also when the write fails.
    win32::UniqueFile file(::CreateFileW(win32::Widen(path).c_str(), FILE_APPEND_DATA,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    const std::string bytes = win32::ToAnsi(line) + "\r\n";
    DWORD written = 0;
    return ::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

}  // namespace zamber::platform

#include "platform/Files_win32.h"

#include <algorithm>

#include "platform/Win32Util.h"

namespace zamber::platform {

namespace {

// A file opened without following a link: a reparse point itself, or a file
// with more than one name (a folder's count of names says something else).
// What cannot be told counts as a link.
bool IsLinkHandle(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(file, &info)) return true;
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return true;
    return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && info.nNumberOfLinks > 1;
}

}  // namespace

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
    // In one read of the size the file has now (with room to spare for what is
    // appended meanwhile, which is read after it until the end).
    constexpr std::size_t kSpare = 65536;
    LARGE_INTEGER size{};
    std::string data((::GetFileSizeEx(file.get(), &size) ? static_cast<std::size_t>(size.QuadPart) : 0) + kSpare, '\0');
    std::size_t have = 0;
    for (;;) {
        if (data.size() - have < kSpare) data.resize(have + kSpare);
        DWORD got = 0;
        const auto want = static_cast<DWORD>(std::min<std::size_t>(data.size() - have, 1u << 30));
        if (!::ReadFile(file.get(), data.data() + have, want, &got, nullptr)) return std::nullopt;
        if (got == 0) break;
        have += got;
    }
    data.resize(have);
    return win32::FromAnsi(data);
}

bool Win32Files::AppendLine(std::string_view path, std::string_view line) {
    // The file is open only for this one line; the owner closes it on every path,
    // also when the write fails. A link is opened as itself, not followed, and
    // not written: the service writes with all rights, and a link planted in
    // its place could lead the line into any file.
    win32::UniqueFile file(::CreateFileW(win32::Widen(path).c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file) return false;
    if (IsLinkHandle(file.get())) {
        ::SetLastError(ERROR_CANT_ACCESS_FILE);
        return false;
    }
    const std::string bytes = win32::ToAnsi(line) + "\r\n";
    DWORD written = 0;
    return ::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

std::optional<FileStamp> Win32Files::Stamp(std::string_view path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(win32::Widen(path).c_str(), GetFileExInfoStandard, &data)) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return FileStamp{};
        return std::nullopt;
    }
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return FileStamp{};
    FileStamp stamp;
    stamp.exists = true;
    stamp.lastWrite = (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                      data.ftLastWriteTime.dwLowDateTime;
    stamp.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return stamp;
}

std::optional<std::uint64_t> Win32Files::FileSize(std::string_view path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(win32::Widen(path).c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return std::nullopt;
    }
    return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

bool Win32Files::RenameFile(std::string_view from, std::string_view to) {
    // Within one folder this is a rename, never a copy: a file held open by
    // another program stays where it is and the call fails.
    if (IsLink(from) || IsLink(to)) {
        ::SetLastError(ERROR_CANT_ACCESS_FILE);
        return false;
    }
    return ::MoveFileExW(win32::Widen(from).c_str(), win32::Widen(to).c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
}

bool Win32Files::ReplaceFileText(std::string_view path, std::string_view textValue) {
    if (IsLink(path)) {
        ::SetLastError(ERROR_CANT_ACCESS_FILE);
        return false;
    }
    // A file of its own beside the target, made new (never one somebody put
    // there), then moved over the target in one step.
    const std::wstring target = win32::Widen(path);
    const std::wstring temporary = target + L"." + std::to_wstring(::GetCurrentProcessId()) + L".tmp";
    ::DeleteFileW(temporary.c_str());
    bool written = false;
    {
        const win32::UniqueFile file(::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                                   FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return false;
        const std::string bytes = win32::ToAnsi(textValue);
        DWORD done = 0;
        written = bytes.empty() || (::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &done,
                                                nullptr) &&
                                    done == bytes.size());
    }
    if (!written || !::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        const DWORD error = ::GetLastError();
        ::DeleteFileW(temporary.c_str());
        ::SetLastError(error);
        return false;
    }
    return true;
}

bool Win32Files::IsLink(std::string_view path) {
    const win32::UniqueFile file(::CreateFileW(win32::Widen(path).c_str(), FILE_READ_ATTRIBUTES,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                               OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                                               nullptr));
    return file && IsLinkHandle(file.get());
}

}  // namespace zamber::platform

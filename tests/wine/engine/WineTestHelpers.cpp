/*
 * Gives the wine tests plain Win32 file, folder, process, environment and polling helpers that
 * take UTF-8 strings and widen every path before calling the wide API. ScratchFolder makes a
 * uniquely named folder under the temp path when built, and removes the whole tree through
 * RemoveTree when it goes. WaitUntil polls a condition every 50 ms. RunAndWait starts a hidden
 * process and returns its exit code.
 */
#include "WineTestHelpers.h"

#include <vector>

#include "platform/Win32Util.h"

namespace zamber::winetest {

using win32::Narrow;
using win32::Widen;

namespace {

// Works depth first, deleting files, emptying subfolders by recursion and removing the folder
// itself last, because RemoveDirectoryW fails on a folder that still holds anything; failures are
// ignored.
void RemoveTree(const std::wstring& dir) {
    WIN32_FIND_DATAW fd{};
    HANDLE h = ::FindFirstFileW((dir + L"\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = fd.cFileName;
            // The listing includes "." and ".."; recursing into them would revisit the folder
            // itself or climb to its parent.
            if (name == L"." || name == L"..") continue;
            const std::wstring full = dir + L"\\" + name;
            // Files lose their attributes before deletion because DeleteFileW refuses read-only
            // files.
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(full);
            } else {
                ::SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
                ::DeleteFileW(full.c_str());
            }
        } while (::FindNextFileW(h, &fd));
        ::FindClose(h);
    }
    ::RemoveDirectoryW(dir.c_str());
}

}  // namespace

ScratchFolder::ScratchFolder(const std::string& tag) {
    wchar_t temp[MAX_PATH] = {};
    const DWORD n = ::GetTempPathW(MAX_PATH, temp);
    std::wstring base(temp, n);
    // The temp path ends in a backslash, which is dropped so the join below does not double it.
    if (!base.empty() && base.back() == L'\\') base.pop_back();
    // The process id and tick count keep folders of concurrent test processes apart; for example,
    // tag "runs" in process 1234 at tick 5000 gives ...\zamber-runs-1234-5000.
    path_ = Narrow(base) + "\\zamber-" + tag + "-" + std::to_string(::GetCurrentProcessId()) + "-" +
            std::to_string(::GetTickCount());
    MakeFolder(path_);
}

ScratchFolder::~ScratchFolder() { RemoveTree(Widen(path_)); }

bool MakeFolder(const std::string& path) { return ::CreateDirectoryW(Widen(path).c_str(), nullptr) != FALSE; }

bool WriteBytes(const std::string& path, const std::string& bytes) {
    // Share mode 0 with CREATE_ALWAYS truncates or creates the file and holds it exclusively while
    // writing.
    win32::UniqueFile f(::CreateFileW(Widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    if (f.get() == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    // A single WriteFile call, where a short write counts as failure.
    return ::WriteFile(f.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

std::optional<std::string> ReadBytes(const std::string& path) {
    // The probes append while holding write access and sharing only reads, so this reader must
    // allow writers or its open would fail while one is busy.
    win32::UniqueFile f(::CreateFileW(Widen(path).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    if (f.get() == INVALID_HANDLE_VALUE) return std::nullopt;
    // Reads 4096-byte chunks until ReadFile reports zero bytes; an empty existing file gives an
    // empty string, a missing one nullopt.
    std::string data;
    char chunk[4096];
    DWORD got = 0;
    while (::ReadFile(f.get(), chunk, sizeof chunk, &got, nullptr) && got > 0) data.append(chunk, got);
    return data;
}

bool CopyTo(const std::string& from, const std::string& to) {
    // FALSE lets the copy overwrite an existing target.
    return ::CopyFileW(Widen(from).c_str(), Widen(to).c_str(), FALSE) != FALSE;
}

std::string OwnFolder() {
    wchar_t buf[MAX_PATH] = {};
    const DWORD n = ::GetModuleFileNameW(nullptr, buf, MAX_PATH);
    std::wstring p(buf, n);
    // Cuts the module path at its last slash or backslash, so C:\t\x.exe gives C:\t.
    return Narrow(p.substr(0, p.find_last_of(L"\\/")));
}

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
    // The condition is tried before each deadline check, so it runs at least once even with a zero
    // timeout.
    const ULONGLONG end = ::GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
    for (;;) {
        if (condition()) return true;
        if (::GetTickCount64() > end) return false;
        ::Sleep(50);
    }
}

int RunAndWait(const std::string& commandLine, int timeoutMs) {
    std::wstring line = Widen(commandLine);
    // CreateProcessW may write into its command-line buffer, so it gets a writable,
    // null-terminated copy.
    std::vector<wchar_t> buf(line.begin(), line.end());
    buf.push_back(L'\0');
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(nullptr, buf.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
    win32::UniqueHandle process(pi.hProcess);
    win32::UniqueHandle thread(pi.hThread);
    // On timeout the process is left running and -1 comes back, the same as a failed start.
    if (::WaitForSingleObject(pi.hProcess, static_cast<DWORD>(timeoutMs)) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    ::GetExitCodeProcess(pi.hProcess, &code);
    return static_cast<int>(code);
}

// A nullopt value passes null, which deletes the variable; processes started afterwards inherit
// the change.
void SetEnv(const std::string& name, const std::optional<std::string>& value) {
    ::SetEnvironmentVariableW(Widen(name).c_str(), value ? Widen(*value).c_str() : nullptr);
}

std::optional<std::string> GetEnv(const std::string& name) {
    wchar_t buf[4096] = {};
    const DWORD n = ::GetEnvironmentVariableW(Widen(name).c_str(), buf, 4096);
    // Zero means unset or empty; 4096 or more is the size a longer value would need, treated as
    // absent.
    if (n == 0 || n >= 4096) return std::nullopt;
    return Narrow(std::wstring_view(buf, n));
}

std::string Ansi(const std::string& utf8) { return win32::ToAnsi(utf8); }

}  // namespace zamber::winetest

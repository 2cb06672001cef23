// zamberctl.exe: the console program around the command logic of Ctl.h.
//
// The command line comes as UTF-16 (wmain), so task names and paths keep
// every character. Output:
//  - on a console, through WriteConsoleW: every character shows, whatever
//    code page the console uses;
//  - redirected into a file or a pipe, in the console's output code page
//    (GetConsoleOutputCP: the OEM code page, 850 on a German Windows, or
//    UTF-8 after "chcp 65001"; the OEM code page when there is no console)
//    with CR LF line ends, as sc.exe and reg.exe write, so that "for /f" in
//    cmd.exe, findstr and PowerShell read the umlauts right;
//  - --json output is plain ASCII (other characters as \u escapes) and
//    reads the same in any code page;
//  - "export" without --file writes the .reg file's own bytes (UTF-16LE)
//    when redirected ("zamberctl export > tasks.reg" in cmd.exe).
#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "ctl/Ctl.h"
#include "platform/PathSecurity_win32.h"
#include "platform/ServiceControl_win32.h"
#include "platform/Win32Seams_win32.h"
#include "platform/Win32Util.h"
#include "platform/WriterLock_win32.h"
#include "store/StoreLock.h"

namespace {

using zamber::win32::Narrow;
using zamber::win32::Widen;

bool IsConsole(HANDLE h) {
    DWORD mode = 0;
    return h != nullptr && h != INVALID_HANDLE_VALUE && ::GetConsoleMode(h, &mode) != FALSE;
}

bool WriteAll(HANDLE h, const char* data, std::size_t size) {
    while (size > 0) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1 << 20));
        if (!::WriteFile(h, data, chunk, &written, nullptr) || written == 0) return false;
        data += written;
        size -= written;
    }
    return true;
}

class ConsoleHost : public zamber::ctl::CtlHost {
public:
    // Names tried for the file written beside an export's target.
    static constexpr int kTemporaryNames = 100;

    void Out(std::string_view text) override { Write(STD_OUTPUT_HANDLE, text); }
    void Err(std::string_view text) override { Write(STD_ERROR_HANDLE, text); }

    void OutBytes(std::string_view bytes, std::string_view text) override {
        const HANDLE h = ::GetStdHandle(STD_OUTPUT_HANDLE);
        if (IsConsole(h)) {
            Write(STD_OUTPUT_HANDLE, text);
        } else if (h != nullptr && h != INVALID_HANDLE_VALUE) {
            WriteAll(h, bytes.data(), bytes.size());
        }
    }

    std::optional<std::string> ReadFile(std::string_view path) override {
        zamber::win32::UniqueFile file(::CreateFileW(Widen(path).c_str(), GENERIC_READ,
                                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                                     FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file.get() == INVALID_HANDLE_VALUE) return std::nullopt;
        std::string content;
        char buffer[64 * 1024];
        for (;;) {
            DWORD read = 0;
            if (!::ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr)) return std::nullopt;
            if (read == 0) break;
            content.append(buffer, read);
        }
        return content;
    }

    // Written beside the file first and then put in its place, so that a
    // file that was there is replaced whole or not at all. The file beside
    // it is always a new one of its own: never one that is there already
    // (which another user may have made, or made a link to another file
    // that this elevated program would then write), and a name that is
    // taken is passed over. The final rename replaces the target's name
    // and never writes through a link.
    bool WriteFile(std::string_view path, std::string_view bytes) override {
        const std::wstring target = Widen(FullPath(path));
        std::wstring temporary;
        zamber::win32::UniqueFile file;
        for (int attempt = 0; attempt < kTemporaryNames && !file; ++attempt) {
            temporary = target + L".zamberctl-tmp" + (attempt == 0 ? L"" : L"-" + std::to_wstring(attempt));
            file.reset(::CreateFileW(temporary.c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
            const DWORD error = ::GetLastError();
            if (!file && error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return false;
        }
        if (!file) return false;
        BY_HANDLE_FILE_INFORMATION info{};
        if (!::GetFileInformationByHandle(file.get(), &info) || info.nNumberOfLinks != 1 ||
            (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            return false;  // not the new plain file it must be: left alone
        }
        if (!WriteAll(file.get(), bytes.data(), bytes.size()) || !::FlushFileBuffers(file.get())) {
            file.reset();
            ::DeleteFileW(temporary.c_str());
            return false;
        }
        file.reset();
        if (!::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            ::DeleteFileW(temporary.c_str());
            return false;
        }
        return true;
    }

    std::optional<std::uint64_t> FileSize(std::string_view path) override {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (!::GetFileAttributesExW(Widen(path).c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return std::nullopt;
        return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    }

    std::string FullPath(std::string_view path) override {
        const std::wstring wide = Widen(path);
        const DWORD needed = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
        if (needed == 0) return std::string(path);
        std::wstring full(needed, L'\0');
        const DWORD n = ::GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
        if (n == 0 || n >= needed) return std::string(path);
        full.resize(n);
        return Narrow(full);
    }

    void Sleep(std::uint32_t milliseconds) override { ::Sleep(milliseconds); }

private:
    static void Write(DWORD which, std::string_view text) {
        const HANDLE h = ::GetStdHandle(which);
        if (h == nullptr || h == INVALID_HANDLE_VALUE || text.empty()) return;
        if (IsConsole(h)) {
            const std::wstring wide = Widen(text);
            std::size_t done = 0;
            while (done < wide.size()) {
                DWORD written = 0;
                const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 8192));
                if (!::WriteConsoleW(h, wide.data() + done, chunk, &written, nullptr) || written == 0) return;
                done += written;
            }
            return;
        }
        std::wstring wide;
        for (const wchar_t c : Widen(text)) {
            if (c == L'\n') wide += L'\r';
            wide += c;
        }
        UINT codePage = ::GetConsoleOutputCP();
        if (codePage == 0) codePage = ::GetOEMCP();
        const int size = ::WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                               nullptr, nullptr);
        if (size <= 0) return;
        std::string bytes(static_cast<std::size_t>(size), '\0');
        ::WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), bytes.data(), size, nullptr,
                              nullptr);
        WriteAll(h, bytes.data(), bytes.size());
    }
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
    using namespace zamber;
    ConsoleHost host;
    // Run says every failure of a command itself; this catches what fails
    // around it (no memory for the words), so that nothing ends in a crash.
    try {
        std::vector<std::string> words;
        for (int i = 1; i < argc; ++i) words.push_back(Narrow(argv[i]));
        platform::Win32Seams seams;
        platform::Win32ServiceControl services;
        platform::Win32PathSecurity pathSecurity;
        platform::Win32WriterLock writerLock(kStoreLockName);
        ctl::CtlContext context{seams.registry, seams.profile, seams.files, seams.clock, services, host, pathSecurity,
                                &writerLock};
        return ctl::Run(words, context);
    } catch (...) {
        host.Err("Unerwarteter Fehler. Der Befehl wurde abgebrochen.\n");
        return zamber::ctl::kRefused;
    }
}

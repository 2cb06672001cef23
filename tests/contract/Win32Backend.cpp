/*
 * Supplies the Win32 side of the contract-test backend: factories that return the real platform
 * classes, plus helpers that act from outside the code under test. Registry changes made by
 * "another program" run through a separate reg.exe process, so they come from outside this
 * process. Hard links and access lists are set with the Win32 calls directly. The scratch folder
 * is made once per run and cached. A scratch key is built anew on each call.
 */
#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <cstdint>

#include "contract/Backend.h"
#include "platform/Clock_win32.h"
#include "platform/Files_win32.h"
#include "platform/PathSecurity_win32.h"
#include "platform/ProfileFile_win32.h"
#include "platform/RegistryWatch_win32.h"
#include "platform/Registry_win32.h"
#include "platform/Win32Util.h"
#include "platform/WriterLock_win32.h"

namespace zamber::contract {

std::unique_ptr<platform::Registry> MakeRegistry() { return std::make_unique<platform::Win32Registry>(); }
std::unique_ptr<platform::WriterLock> MakeWriterLock(const std::string& name) {
    return std::make_unique<platform::Win32WriterLock>(name);
}
std::unique_ptr<platform::RegistryWatch> MakeRegistryWatch(platform::Registry&) {
    return std::make_unique<platform::Win32RegistryWatch>();
}

namespace {

// Runs wine's reg.exe hidden and waits for it; true when it exited with 0.
bool RegExe(const std::string& arguments) {
    // CreateProcessW may write into its command-line buffer, so the command is kept in a
    // modifiable wstring and passed with data().
    std::wstring command = L"reg.exe " + win32::Widen(arguments);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION pi{};
    // With no application name, reg.exe is located by searching for the first word of the command
    // line.
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si,
                          &pi)) {
        return false;
    }
    // Both handles are wrapped so that they close on every return below.
    win32::UniqueHandle process(pi.hProcess);
    win32::UniqueHandle thread(pi.hThread);
    // The code starts nonzero, so a process whose exit code is never read cannot count as success.
    DWORD code = 1;
    // A process that has not ended after 60 seconds counts as a failure and is left running; so
    // does one whose exit code cannot be read.
    if (::WaitForSingleObject(process.get(), 60000) != WAIT_OBJECT_0 || !::GetExitCodeProcess(process.get(), &code)) {
        return false;
    }
    return code == 0;
}

}  // namespace

bool OtherProgramSets(platform::Registry&, const std::string& keyBelowHkcu, const std::string& valueName,
                      const std::string& value) {
    // For key "Software\X", value name "A" and value "1", the command is: add "HKCU\Software\X" /v
    // "A" /d "1" /f. The /f switch overwrites an existing value without asking.
    return RegExe("add \"HKCU\\" + keyBelowHkcu + "\" /v \"" + valueName + "\" /d \"" + value + "\" /f");
}
bool OtherProgramDeletes(platform::Registry&, const std::string& keyBelowHkcu) {
    // This removes the whole key with its values; /f skips the confirmation prompt.
    return RegExe("delete \"HKCU\\" + keyBelowHkcu + "\" /f");
}
FileBackends MakeFileBackends() {
    return {std::make_unique<platform::Win32Files>(), std::make_unique<platform::Win32ProfileFile>()};
}
bool MakeHardLink(platform::Files&, const std::string& existing, const std::string& newName) {
    // CreateHardLinkW takes the new name first and the existing file second, the reverse of this
    // function's parameters.
    return ::CreateHardLinkW(win32::Widen(newName).c_str(), win32::Widen(existing).c_str(), nullptr) != FALSE;
}
std::unique_ptr<platform::Clock> MakeClock() { return std::make_unique<platform::Win32Clock>(); }

std::unique_ptr<platform::PathSecurity> MakePathSecurity() { return std::make_unique<platform::Win32PathSecurity>(); }

bool MakeOpenToEveryone(platform::PathSecurity&, const std::string& path, bool folder) {
    const std::wstring wide = win32::Widen(path);
    if (folder) {
        // CreateDirectoryW fails when the folder already exists, and CREATE_NEW does the same for
        // a file, so the path must be new.
        if (!::CreateDirectoryW(wide.c_str(), nullptr)) return false;
    } else {
        win32::UniqueFile file(::CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                             nullptr));
        DWORD written = 0;
        // The handle closes when this block ends, before the access list is changed below.
        if (!file || !::WriteFile(file.get(), "x\r\n", 3, &written, nullptr)) return false;
    }
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // On success the call allocates the descriptor, which is freed with LocalFree after use. If
    // the conversion fails, the folder or file made above is left in place.
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(A;OICI;FA;;;WD)(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)",
                                                                SDDL_REVISION_1, &descriptor, nullptr)) {
        return false;
    }
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    ::GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
    // Only the DACL is replaced; the owner and group are passed as null and stay as they were. The
    // const_cast exists only because the API takes a non-const path.
    const DWORD error = ::SetNamedSecurityInfoW(const_cast<wchar_t*>(wide.c_str()), SE_FILE_OBJECT,
                                                DACL_SECURITY_INFORMATION, nullptr, nullptr, dacl, nullptr);
    ::LocalFree(descriptor);
    return error == ERROR_SUCCESS;
}

std::string ScratchFolder() {
    // The static's initializer runs once per process, and every later call returns the same path.
    static const std::string folder = [] {
        wchar_t tmp[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, tmp);
        // Wine gives a later run the same process id: the time makes the
        // folder this run's own, without what an earlier run left there.
        FILETIME now = {};
        ::GetSystemTimeAsFileTime(&now);
        // The two halves of the FILETIME are joined into one 64-bit count of 100-nanosecond ticks.
        const std::uint64_t stamp = (std::uint64_t{now.dwHighDateTime} << 32) | now.dwLowDateTime;
        std::wstring path = std::wstring(tmp) + L"zamber-contract-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                            std::to_wstring(stamp);
        ::CreateDirectoryW(path.c_str(), nullptr);
        return win32::Narrow(path);
    }();
    return folder;
}

std::string ScratchKey() {
    // GetTickCount counts milliseconds, so two calls in the same millisecond of one process give
    // the same key.
    return "Software\\ZamberContract\\Run" + std::to_string(::GetCurrentProcessId()) + "_" +
           std::to_string(::GetTickCount());
}

}  // namespace zamber::contract

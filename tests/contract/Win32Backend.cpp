#include <windows.h>

#include "contract/Backend.h"
#include "platform/Clock_win32.h"
#include "platform/Files_win32.h"
#include "platform/ProfileFile_win32.h"
#include "platform/RegistryWatch_win32.h"
#include "platform/Registry_win32.h"
#include "platform/Win32Util.h"

namespace zamber::contract {

std::unique_ptr<platform::Registry> MakeRegistry() { return std::make_unique<platform::Win32Registry>(); }
std::unique_ptr<platform::RegistryWatch> MakeRegistryWatch(platform::Registry&) {
    return std::make_unique<platform::Win32RegistryWatch>();
}

namespace {

// Runs wine's reg.exe hidden and waits for it; true when it exited with 0.
bool RegExe(const std::string& arguments) {
    std::wstring command = L"reg.exe " + win32::Widen(arguments);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si,
                          &pi)) {
        return false;
    }
    win32::UniqueHandle process(pi.hProcess);
    win32::UniqueHandle thread(pi.hThread);
    DWORD code = 1;
    if (::WaitForSingleObject(process.get(), 60000) != WAIT_OBJECT_0 || !::GetExitCodeProcess(process.get(), &code)) {
        return false;
    }
    return code == 0;
}

}  // namespace

bool OtherProgramSets(platform::Registry&, const std::string& keyBelowHkcu, const std::string& valueName,
                      const std::string& value) {
    return RegExe("add \"HKCU\\" + keyBelowHkcu + "\" /v \"" + valueName + "\" /d \"" + value + "\" /f");
}
bool OtherProgramDeletes(platform::Registry&, const std::string& keyBelowHkcu) {
    return RegExe("delete \"HKCU\\" + keyBelowHkcu + "\" /f");
}
FileBackends MakeFileBackends() {
    return {std::make_unique<platform::Win32Files>(), std::make_unique<platform::Win32ProfileFile>()};
}
std::unique_ptr<platform::Clock> MakeClock() { return std::make_unique<platform::Win32Clock>(); }

std::string ScratchFolder() {
    static const std::string folder = [] {
        wchar_t tmp[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, tmp);
        std::wstring path = std::wstring(tmp) + L"zamber-contract-" + std::to_wstring(::GetCurrentProcessId());
        ::CreateDirectoryW(path.c_str(), nullptr);
        return win32::Narrow(path);
    }();
    return folder;
}

std::string ScratchKey() {
    return "Software\\ZamberContract\\Run" + std::to_string(::GetCurrentProcessId()) + "_" +
           std::to_string(::GetTickCount());
}

}  // namespace zamber::contract

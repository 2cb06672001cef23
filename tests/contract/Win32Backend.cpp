#include <windows.h>

#include "contract/Backend.h"
#include "platform/Clock_win32.h"
#include "platform/Files_win32.h"
#include "platform/ProfileFile_win32.h"
#include "platform/Registry_win32.h"
#include "platform/Win32Util.h"

namespace zamber::contract {

std::unique_ptr<platform::Registry> MakeRegistry() { return std::make_unique<platform::Win32Registry>(); }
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

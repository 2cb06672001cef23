// Started by the run-control wine tests: `run_probe SLEEP_MS EXIT_CODE
// [CHILD_SLEEP_MS]` starts a copy of itself that sleeps CHILD_SLEEP_MS (when
// given), appends its own process id to the file named by ZAMBER_RUN_MARKER
// (when set), sleeps SLEEP_MS and exits with EXIT_CODE.
#include <windows.h>

#include <cstdlib>
#include <string>

namespace {

void Mark(const std::wstring& what) {
    wchar_t marker[MAX_PATH] = {};
    if (::GetEnvironmentVariableW(L"ZAMBER_RUN_MARKER", marker, MAX_PATH) == 0) return;
    const std::string line = std::to_string(::GetCurrentProcessId()) + " " +
                             std::string(what.begin(), what.end()) + "\r\n";
    for (int attempt = 0; attempt < 200; ++attempt) {
        HANDLE f = ::CreateFileW(marker, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                 nullptr);
        if (f != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            ::WriteFile(f, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
            ::CloseHandle(f);
            return;
        }
        ::Sleep(10);
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) return 2;
    const DWORD sleepMs = static_cast<DWORD>(std::wcstoul(argv[1], nullptr, 10));
    const int exitCode = static_cast<int>(std::wcstol(argv[2], nullptr, 10));
    if (argc >= 4) {
        wchar_t self[MAX_PATH] = {};
        ::GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring line = L"\"" + std::wstring(self) + L"\" " + argv[3] + L" 0";
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        if (::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
            ::CloseHandle(pi.hThread);
            ::CloseHandle(pi.hProcess);
        }
    }
    Mark(argc >= 4 ? L"parent" : L"run");
    ::Sleep(sleepMs);
    return exitCode;
}

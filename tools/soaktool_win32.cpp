// soaktool: what scripts/soak.sh needs of Windows beyond reg.exe and sc.exe.
//   soaktool hold read|lock FILE SECONDS
//       "read": opens the file as a viewer or editor does (reading, others may
//       read and write but not delete or rename it), reads it whole and keeps
//       it open. "lock": opens it exclusively, so that nobody can write it.
//       Prints "held BEGIN END" in seconds since 1970 (UTC, with
//       milliseconds) when it has let go; "failed ERROR" when it never got it.
//   soaktool service NAME
//       "state=N pid=P handles=H private=BYTES workingset=BYTES" of a
//       service and its process (state 4: running; pid 0: no process).
#include <windows.h>

#include <winternl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

double EpochNow() {
    FILETIME ft{};
    ::GetSystemTimeAsFileTime(&ft);
    const unsigned long long ticks = (static_cast<unsigned long long>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    return static_cast<double>(ticks - 116444736000000000ULL) / 1e7;
}

std::wstring Widen(const char* s) {
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, s, -1, nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n > 0 ? n : 1), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, s, -1, w.data(), n);
    w.pop_back();
    return w;
}

int Hold(const std::string& mode, const char* file, double seconds) {
    const bool lock = mode == "lock";
    const DWORD access = lock ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
    const DWORD share = lock ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE;
    // The service may be writing a line just now: try for a few seconds.
    HANDLE h = INVALID_HANDLE_VALUE;
    DWORD error = 0;
    for (int attempt = 0; attempt < 500; ++attempt) {
        h = ::CreateFileW(Widen(file).c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) break;
        error = ::GetLastError();
        if (error != ERROR_SHARING_VIOLATION) break;
        ::Sleep(10);
    }
    if (h == INVALID_HANDLE_VALUE) {
        std::printf("failed %lu\n", error);
        return 1;
    }
    const double begin = EpochNow();
    if (!lock) {
        std::vector<char> buf(1 << 16);
        DWORD got = 0;
        while (::ReadFile(h, buf.data(), static_cast<DWORD>(buf.size()), &got, nullptr) && got > 0) {
        }
    }
    ::Sleep(static_cast<DWORD>(seconds * 1000));
    ::CloseHandle(h);
    std::printf("held %.3f %.3f\n", begin, EpochNow());
    return 0;
}

// One class of the system information, in a buffer that grows until it fits.
bool QuerySystem(SYSTEM_INFORMATION_CLASS what, std::vector<unsigned char>& buffer) {
    buffer.resize(1 << 20);
    ULONG needed = 0;
    NTSTATUS status = 0;
    while ((status = ::NtQuerySystemInformation(what, buffer.data(), static_cast<ULONG>(buffer.size()), &needed)) ==
           static_cast<NTSTATUS>(0xC0000004L)) {  // STATUS_INFO_LENGTH_MISMATCH
        buffer.resize(std::max<std::size_t>(buffer.size() * 2, needed + 65536));
    }
    return status >= 0;
}

// The handles a process holds: every handle value is tried by duplicating it
// into this process. Wine answers GetProcessHandleCount with 0, its process
// list gives the size of the handle table, not the handles in use, and its
// server can crash while it lists the system's handles as processes end
// (seen in a soak run: twenty marker processes end every second).
ULONG HandlesOf(DWORD pid) {
    HANDLE process = ::OpenProcess(PROCESS_DUP_HANDLE, FALSE, pid);
    if (process == nullptr) return 0;
    constexpr ULONG_PTR kHighestValue = 0x4000;  // far above what the service holds
    ULONG n = 0;
    for (ULONG_PTR value = 4; value <= kHighestValue; value += 4) {
        HANDLE copy = nullptr;
        if (::DuplicateHandle(process, reinterpret_cast<HANDLE>(value), ::GetCurrentProcess(), &copy, 0, FALSE,
                              DUPLICATE_SAME_ACCESS)) {
            ++n;
            ::CloseHandle(copy);
        } else if (::GetLastError() != ERROR_INVALID_HANDLE) {
            ++n;  // there, but not to be duplicated (a handle of another kind)
        }
    }
    ::CloseHandle(process);
    return n;
}

// Handle count and memory of a process.
bool ProcessStats(DWORD pid, ULONG& handles, SIZE_T& privateBytes, SIZE_T& workingSet) {
    handles = HandlesOf(pid);
    std::vector<unsigned char> buffer;
    if (!QuerySystem(SystemProcessInformation, buffer)) return false;
    for (std::size_t offset = 0;;) {
        const auto* p = reinterpret_cast<const SYSTEM_PROCESS_INFORMATION*>(buffer.data() + offset);
        if (reinterpret_cast<ULONG_PTR>(p->UniqueProcessId) == pid) {
            privateBytes = p->VirtualMemoryCounters.PagefileUsage;
            workingSet = p->VirtualMemoryCounters.WorkingSetSize;
            return true;
        }
        if (p->NextEntryOffset == 0) return false;
        offset += p->NextEntryOffset;
    }
}

int Service(const char* name) {
    SC_HANDLE manager = ::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    if (manager == nullptr) return std::printf("error=%lu\n", ::GetLastError()), 1;
    SC_HANDLE service = ::OpenServiceW(manager, Widen(name).c_str(), SERVICE_QUERY_STATUS);
    SERVICE_STATUS_PROCESS status{};
    DWORD needed = 0;
    const bool ok = service != nullptr &&
                    ::QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&status),
                                           sizeof status, &needed);
    const DWORD error = ok ? 0 : ::GetLastError();
    if (service != nullptr) ::CloseServiceHandle(service);
    ::CloseServiceHandle(manager);
    if (!ok) return std::printf("error=%lu\n", error), 1;
    ULONG handles = 0;
    SIZE_T privateBytes = 0;
    SIZE_T workingSet = 0;
    if (status.dwProcessId != 0) ProcessStats(status.dwProcessId, handles, privateBytes, workingSet);
    std::printf("state=%lu pid=%lu handles=%lu private=%llu workingset=%llu\n", status.dwCurrentState,
                status.dwProcessId, handles, static_cast<unsigned long long>(privateBytes),
                static_cast<unsigned long long>(workingSet));
    return 0;
}

int Usage() {
    std::fprintf(stderr, "soaktool hold read|lock FILE SECONDS | service NAME\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const std::vector<std::string> a(argv + 1, argv + argc);
    if (a.size() == 4 && a[0] == "hold" && (a[1] == "read" || a[1] == "lock")) {
        return Hold(a[1], argv[3], std::atof(argv[4]));
    }
    if (a.size() == 2 && a[0] == "service") return Service(argv[2]);
    return Usage();
}

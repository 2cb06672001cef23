#include "platform/Power_win32.h"

#include "platform/Win32Util.h"

namespace zamber::platform {

void EnableOwnShutdownPrivilege() {
    win32::UniqueHandle token;
    ::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, token.put());
    TOKEN_PRIVILEGES tp{};
    tp.PrivilegeCount = 1;
    ::LookupPrivilegeValueW(L"", L"SeShutdownPrivilege", &tp.Privileges[0].Luid);
    tp.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    alignas(TOKEN_PRIVILEGES) BYTE previous[16] = {};
    DWORD returned = 0;
    ::AdjustTokenPrivileges(token.get(), FALSE, &tp, sizeof previous, reinterpret_cast<TOKEN_PRIVILEGES*>(previous),
                            &returned);
}

// Results are not examined: whatever fails here, the shutdown call decides.
void Win32Power::EnableShutdownPrivilege() { EnableOwnShutdownPrivilege(); }

std::uint32_t Win32Power::RequestShutdown(const ShutdownRequest& request) {
    std::wstring message = win32::Widen(request.message);
    // A service's request is refused while users are logged on unless it
    // may end their sessions; with a warning Windows does so only when the
    // warning has run out.
    DWORD flags = request.restart ? SHUTDOWN_RESTART : SHUTDOWN_POWEROFF;
    if (request.forceAfterWarning) flags |= SHUTDOWN_FORCE_OTHERS | SHUTDOWN_FORCE_SELF;
    const DWORD error = calls_.initiateShutdown(nullptr, message.empty() ? nullptr : message.data(),
                                                request.warningSeconds, flags, request.reason);
    if (error != ERROR_CALL_NOT_IMPLEMENTED && error != ERROR_PROC_NOT_FOUND) return error;
    // Where InitiateShutdownW is missing (wine): the older call with the same meaning.
    if (calls_.initiateSystemShutdownEx(nullptr, message.empty() ? nullptr : message.data(), request.warningSeconds,
                                        request.forceAfterWarning ? TRUE : FALSE, request.restart ? TRUE : FALSE,
                                        request.reason)) {
        return 0;
    }
    const DWORD refused = ::GetLastError();
    return refused != 0 ? refused : ERROR_GEN_FAILURE;
}

bool Win32Power::AnyoneLoggedOn() { return platform::AnyoneLoggedOn(sessions_); }

}  // namespace zamber::platform

/*
 * Answers the session questions from WTS and userenv. UserOf turns the console user's
 * impersonation token into a primary token and builds that user's environment block. It wraps both
 * in a Win32UserLogon that frees them when it is destroyed. OtherSessionHasUser walks the session
 * list and reads user names from it. Memory that WTS hands out is freed by WtsMemory on every
 * path.
 */
#include "platform/UserSession_win32.h"

#include <userenv.h>
#include <wtsapi32.h>

#include "platform/Win32Util.h"

namespace zamber::platform {

namespace {

class Win32UserLogon : public UserLogon {
public:
    // Takes ownership of the token and of the environment block, which may be null.
    Win32UserLogon(win32::UniqueHandle token, void* environment) : token_(std::move(token)), environment_(environment) {}
    ~Win32UserLogon() override {
        if (environment_ != nullptr) ::DestroyEnvironmentBlock(environment_);
    }
    Win32UserLogon(const Win32UserLogon&) = delete;
    Win32UserLogon& operator=(const Win32UserLogon&) = delete;

    void* Token() const override { return token_.get(); }
    void* Environment() const override { return environment_; }

private:
    win32::UniqueHandle token_;
    void* environment_;
};

// WTS hands out memory that WTSFreeMemory frees.
struct WtsMemory {
    void* memory = nullptr;
    ~WtsMemory() {
        if (memory != nullptr) ::WTSFreeMemory(memory);
    }
};

}  // namespace

std::optional<std::uint32_t> Win32UserSession::ConsoleSession() {
    const DWORD session = ::WTSGetActiveConsoleSessionId();
    // WTSGetActiveConsoleSessionId gives this value while no session is attached.
    if (session == 0xFFFFFFFF) return std::nullopt;
    return session;
}

std::uint32_t Win32UserSession::OwnSession() {
    DWORD session = 0;
    // When the lookup fails, the answer is 0, the same as the services' session.
    if (!::ProcessIdToSessionId(::GetCurrentProcessId(), &session)) return 0;
    return session;
}

UserSession::UserQuery Win32UserSession::UserOf(std::uint32_t session) {
    UserQuery query;
    win32::UniqueHandle impersonation;
    if (!::WTSQueryUserToken(session, impersonation.put())) {
        // No token: nobody logged on there (ERROR_NO_TOKEN), or the session
        // is gone; anything else is a refusal (ERROR_PRIVILEGE_NOT_HELD for
        // a caller that is not LocalSystem).
        const DWORD error = ::GetLastError();
        query.answer = error == ERROR_NO_TOKEN || error == ERROR_FILE_NOT_FOUND || error == ERROR_CTX_WINSTATION_NOT_FOUND
                           ? TokenAnswer::NoUser
                           : TokenAnswer::Refused;
        return query;
    }
    // A primary token of its own, as CreateProcessAsUserW wants it.
    win32::UniqueHandle primary;
    // The duplicate carries the rights that starting a process as the user needs, including
    // changing its session.
    if (!::DuplicateTokenEx(impersonation.get(), TOKEN_ASSIGN_PRIMARY | TOKEN_DUPLICATE | TOKEN_QUERY |
                                                     TOKEN_ADJUST_DEFAULT | TOKEN_ADJUST_SESSIONID,
                            nullptr, SecurityImpersonation, TokenPrimary, primary.put())) {
        query.answer = TokenAnswer::Refused;
        return query;
    }
    // The user's own variables (USERPROFILE, APPDATA, TEMP, PATH with the
    // user's part); without them the program gets the service's.
    void* environment = nullptr;
    // If the block cannot be built, the logon is still given, with a null environment.
    if (!::CreateEnvironmentBlock(&environment, primary.get(), FALSE)) environment = nullptr;
    query.answer = TokenAnswer::Given;
    query.logon = std::make_unique<Win32UserLogon>(std::move(primary), environment);
    return query;
}

bool Win32UserSession::OtherSessionHasUser(std::optional<std::uint32_t> consoleSession) {
    WtsMemory list;
    DWORD count = 0;
    WTS_SESSION_INFOW* sessions = nullptr;
    // When the enumeration fails, no other user is reported.
    if (!::WTSEnumerateSessionsW(WTS_CURRENT_SERVER_HANDLE, 0, 1, &sessions, &count)) return false;
    list.memory = sessions;
    for (DWORD i = 0; i < count; ++i) {
        const DWORD id = sessions[i].SessionId;
        // Session 0 and the console's own session are skipped.
        if (id == 0 || (consoleSession && id == *consoleSession)) continue;
        // Only active or disconnected sessions can hold a logged-on user; listening and idle ones
        // are passed over.
        if (sessions[i].State != WTSActive && sessions[i].State != WTSDisconnected) continue;
        WtsMemory name;
        LPWSTR user = nullptr;
        DWORD bytes = 0;
        if (!::WTSQuerySessionInformationW(WTS_CURRENT_SERVER_HANDLE, id, WTSUserName, &user, &bytes)) continue;
        name.memory = user;
        // An empty user name means nobody is logged on there; name frees the text on this return
        // and on each further pass.
        if (user != nullptr && user[0] != L'\0') return true;
    }
    return false;
}

}  // namespace zamber::platform

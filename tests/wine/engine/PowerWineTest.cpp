// The Win32 power calls that can be tried safely: the privilege, the
// question whether anyone is logged on, and the shutdown request handed to
// stand-ins for InitiateShutdownW and InitiateSystemShutdownExW. Windows'
// own calls are never made by a test.
#include <gtest/gtest.h>

#include "engine/Shutdown.h"
#include "platform/Power_win32.h"
#include "platform/ShutdownAbort_win32.h"
#include "platform/Win32Util.h"

namespace zamber::winetest {
namespace {

// The shutdown privilege's state in this process's token: -1 not held, 0 held
// but disabled, 1 enabled.
int ShutdownPrivilegeState() {
    win32::UniqueHandle token;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.put())) return -1;
    LUID luid{};
    if (!::LookupPrivilegeValueW(nullptr, L"SeShutdownPrivilege", &luid)) return -1;
    DWORD size = 0;
    ::GetTokenInformation(token.get(), TokenPrivileges, nullptr, 0, &size);
    std::vector<BYTE> buf(size);
    if (!::GetTokenInformation(token.get(), TokenPrivileges, buf.data(), size, &size)) return -1;
    const auto* privileges = reinterpret_cast<const TOKEN_PRIVILEGES*>(buf.data());
    for (DWORD i = 0; i < privileges->PrivilegeCount; ++i) {
        const LUID& l = privileges->Privileges[i].Luid;
        if (l.LowPart == luid.LowPart && l.HighPart == luid.HighPart) {
            return (privileges->Privileges[i].Attributes & SE_PRIVILEGE_ENABLED) ? 1 : 0;
        }
    }
    return -1;
}

void DisableShutdownPrivilege() {
    win32::UniqueHandle token;
    ASSERT_TRUE(::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, token.put()));
    TOKEN_PRIVILEGES tp{};
    tp.PrivilegeCount = 1;
    ASSERT_TRUE(::LookupPrivilegeValueW(nullptr, L"SeShutdownPrivilege", &tp.Privileges[0].Luid));
    tp.Privileges[0].Attributes = 0;
    ASSERT_TRUE(::AdjustTokenPrivileges(token.get(), FALSE, &tp, 0, nullptr, nullptr));
}

TEST(Win32Power, EnablesTheShutdownPrivilege) {
    DisableShutdownPrivilege();
    ASSERT_EQ(ShutdownPrivilegeState(), 0) << "the token should hold the privilege, disabled";
    platform::Win32Power power;
    power.EnableShutdownPrivilege();
    EXPECT_EQ(ShutdownPrivilegeState(), 1);
    power.EnableShutdownPrivilege();  // enabling again is harmless
    EXPECT_EQ(ShutdownPrivilegeState(), 1);
}

// Stand-ins for the two Windows calls: they record what they were given and
// answer as the test says. Nothing is shut down.
struct Recorded {
    std::string call;
    std::wstring message;
    DWORD seconds = 0;
    DWORD flags = 0;  // InitiateShutdownW's flags; for the older call 1 force, 2 reboot
    DWORD reason = 0;
};
std::vector<Recorded> g_recorded;
DWORD g_initiateShutdownAnswer = ERROR_SUCCESS;
BOOL g_olderCallAnswer = TRUE;

DWORD WINAPI InitiateShutdownStandIn(LPWSTR machine, LPWSTR message, DWORD seconds, DWORD flags, DWORD reason) {
    g_recorded.push_back({machine == nullptr ? "InitiateShutdownW" : "remote!", message ? message : L"", seconds, flags,
                          reason});
    return g_initiateShutdownAnswer;
}

BOOL WINAPI InitiateSystemShutdownExStandIn(LPWSTR machine, LPWSTR message, DWORD seconds, BOOL force, BOOL reboot,
                                            DWORD reason) {
    g_recorded.push_back({machine == nullptr ? "InitiateSystemShutdownExW" : "remote!", message ? message : L"",
                          seconds, static_cast<DWORD>((force ? 1 : 0) | (reboot ? 2 : 0)), reason});
    if (!g_olderCallAnswer) ::SetLastError(ERROR_ACCESS_DENIED);
    return g_olderCallAnswer;
}

platform::Win32Power StandInPower() {
    platform::ShutdownCalls calls;
    calls.initiateShutdown = InitiateShutdownStandIn;
    calls.initiateSystemShutdownEx = InitiateSystemShutdownExStandIn;
    return platform::Win32Power(calls);
}

TEST(Win32Power, ARebootTaskAsksWindowsWithWarningMessageAndPlannedReason) {
    struct Case {
        Shutdown::Ending ending;
        std::uint32_t warning;
        DWORD flags;
        const wchar_t* message;
    };
    const Case cases[] = {
        // SHUTDOWN_RESTART 0x4, SHUTDOWN_POWEROFF 0x8, forced others and self 0x3 when the warning runs out.
        {Shutdown::Ending::Restart, 60, 0x4 | 0x3, L"Zamber: Windows wird in 60 Sekunden neu gestartet (Task <Nacht>)"},
        {Shutdown::Ending::PowerOff, 120, 0x8 | 0x3,
         L"Zamber: Windows wird in 120 Sekunden heruntergefahren (Task <Nacht>)"},
        {Shutdown::Ending::Restart, 0, 0x4 | 0x3, L"Zamber: Windows wird jetzt neu gestartet (Task <Nacht>)"},
    };
    for (const Case& c : cases) {
        g_recorded.clear();
        g_initiateShutdownAnswer = ERROR_SUCCESS;
        platform::Win32Power power = StandInPower();
        // Under wine a user is logged on at the console: the warning is given.
        const Shutdown::Outcome o = Shutdown::ShutDownWindows(power, c.ending, c.warning, "Nacht");
        EXPECT_TRUE(o.accepted);
        ASSERT_EQ(g_recorded.size(), 1u);
        EXPECT_EQ(g_recorded[0].call, "InitiateShutdownW");
        EXPECT_EQ(g_recorded[0].seconds, c.warning);
        EXPECT_EQ(g_recorded[0].flags, c.flags);
        EXPECT_EQ(g_recorded[0].message, c.message);
        EXPECT_EQ(g_recorded[0].reason, 0x80040001u);
    }
}

TEST(Win32Power, WithoutInitiateShutdownWTheOlderCallTakesTheSameRequest) {
    // Wine answers ERROR_CALL_NOT_IMPLEMENTED; a system without the call, ERROR_PROC_NOT_FOUND.
    for (const DWORD missing : {static_cast<DWORD>(ERROR_CALL_NOT_IMPLEMENTED), static_cast<DWORD>(ERROR_PROC_NOT_FOUND)}) {
        for (const BOOL olderAnswer : {TRUE, FALSE}) {
            g_recorded.clear();
            g_initiateShutdownAnswer = missing;
            g_olderCallAnswer = olderAnswer;
            platform::Win32Power power = StandInPower();
            platform::ShutdownRequest r;
            r.restart = true;
            r.warningSeconds = 45;
            r.forceAfterWarning = true;
            r.message = "Zamber: Windows wird in 45 Sekunden neu gestartet (Task <Ä>)";
            r.reason = 0x80040001u;
            EXPECT_EQ(power.RequestShutdown(r), olderAnswer ? 0u : static_cast<std::uint32_t>(ERROR_ACCESS_DENIED));
            ASSERT_EQ(g_recorded.size(), 2u);
            EXPECT_EQ(g_recorded[1].call, "InitiateSystemShutdownExW");
            EXPECT_EQ(g_recorded[1].seconds, 45u);
            EXPECT_EQ(g_recorded[1].flags, 3u) << "forced when the warning runs out, and a reboot";
            EXPECT_EQ(g_recorded[1].message, L"Zamber: Windows wird in 45 Sekunden neu gestartet (Task <\u00c4>)");
            EXPECT_EQ(g_recorded[1].reason, 0x80040001u);
        }
    }
    g_olderCallAnswer = TRUE;
    // A refusal of InitiateShutdownW itself is Windows' answer: no second try.
    g_recorded.clear();
    g_initiateShutdownAnswer = ERROR_ACCESS_DENIED;
    platform::Win32Power power = StandInPower();
    EXPECT_EQ(power.RequestShutdown({}), static_cast<std::uint32_t>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(g_recorded.size(), 1u);
}

// The notice's cancel: the privilege enabled before the call, Windows'
// refusal passed on as its error code, its text on one line. The call goes to
// a stand-in: nothing of the test machine is cancelled.
int g_privilegeAtAbort = -2;
BOOL g_abortAnswer = TRUE;
DWORD g_abortError = 0;
int g_aborts = 0;
BOOL WINAPI AbortStandIn(LPWSTR machine) {
    ++g_aborts;
    g_privilegeAtAbort = machine == nullptr ? ShutdownPrivilegeState() : -3;
    ::SetLastError(g_abortError);
    return g_abortAnswer;
}

TEST(Win32ShutdownAbort, EnablesThePrivilegeAndPassesWindowsAnswerOn) {
    const struct {
        BOOL answer;
        DWORD lastError;
        std::uint32_t result;
    } cases[] = {
        {TRUE, 0, 0},
        {FALSE, ERROR_NO_SHUTDOWN_IN_PROGRESS, ERROR_NO_SHUTDOWN_IN_PROGRESS},
        {FALSE, ERROR_PRIVILEGE_NOT_HELD, ERROR_PRIVILEGE_NOT_HELD},
        {FALSE, 0, ERROR_GEN_FAILURE},  // refused without a reason: still a failure
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lastError);
        DisableShutdownPrivilege();
        g_aborts = 0;
        g_abortAnswer = c.answer;
        g_abortError = c.lastError;
        platform::AbortCalls calls;
        calls.abortSystemShutdown = AbortStandIn;
        platform::Win32ShutdownAbort abort(calls);
        EXPECT_EQ(abort.AbortShutdown(), c.result);
        EXPECT_EQ(g_aborts, 1);
        EXPECT_EQ(g_privilegeAtAbort, 1) << "the privilege is enabled before the call, for this machine";
    }
    platform::Win32ShutdownAbort abort;
    const std::string text = abort.ErrorText(ERROR_NO_SHUTDOWN_IN_PROGRESS);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
    EXPECT_FALSE(text.ends_with(' ') || text.ends_with('.')) << text;
    EXPECT_EQ(abort.ErrorText(0x20001234u), "");  // no text for it
}

TEST(Win32Power, SomeoneIsLoggedOnUnderWine) {
    platform::Win32Power power;
    EXPECT_TRUE(power.AnyoneLoggedOn());
}

}  // namespace
}  // namespace zamber::winetest

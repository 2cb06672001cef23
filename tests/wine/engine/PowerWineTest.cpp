// The Win32 power calls that can be tried safely: the privilege and the
// system version. ExitWindowsEx and ending the Program Manager are never
// called by a test.
#include <gtest/gtest.h>

#include "engine/Shutdown.h"
#include "platform/Power_win32.h"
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

TEST(Win32Power, ReportsAnNtSystemOfWindows2000OrLater) {
    platform::Win32Power power;
    const platform::OsVersion v = power.Version();
    EXPECT_EQ(v.platformId, 2u);
    EXPECT_GE(v.majorVersion, 5u);
    EXPECT_TRUE(Shutdown::IsWindowsNT(power));
    EXPECT_TRUE(Shutdown::IsWindows2000OrLater(power));
    // So a reboot task asks for reboot with "force if hung".
    EXPECT_EQ(Shutdown::ComputeShutdownRequest(2, 2, true, Shutdown::IsWindows2000OrLater(power)).flags, 0x13u);
}

}  // namespace
}  // namespace zamber::winetest

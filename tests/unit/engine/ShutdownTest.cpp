#include <gtest/gtest.h>

#include "engine/Shutdown.h"
#include "fakes/FakePower.h"

namespace zamber {
namespace {

using platform::OsVersion;

const OsVersion kXp{2, 5};
const OsVersion kNt4{2, 4};
const OsVersion kWin98{1, 4};

TEST(ModShutDown, FlagsForEveryModeForceAndSystem) {
    struct Case {
        int mode;
        int force;
        OsVersion version;
        std::uint32_t flags;
    };
    const Case cases[] = {
        {2, 2, kXp, 0x13},   {1, 2, kXp, 0x11},   {2, 2, kNt4, 0x7},   {1, 2, kNt4, 0x5},  {1, 0, kXp, 0x1},
        {1, 0, kNt4, 0x1},   {1, 0, kWin98, 0x1}, {2, 0, kXp, 0x3},    {4, 0, kXp, 0x0},   {8, 0, kXp, 0x9},
        {8, 1, kXp, 0xD},    {4, 1, kXp, 0x4},    {4, 2, kXp, 0x10},   {4, 2, kWin98, 0x4}, {3, 0, kXp, 0x0},
        {0, 1, kXp, 0x4},    {-1, 0, kXp, 0x0},   {16, 2, kXp, 0x10},  {1, 3, kXp, 0x1},   {1, -1, kNt4, 0x1},
        {2, 1, kWin98, 0x7}, {8, 2, {2, 10}, 0x19},
    };
    for (const auto& c : cases) {
        fakes::FakePower power;
        power.version = c.version;
        Shutdown::ShutDownWindows(power, c.mode, c.force);
        ASSERT_EQ(power.exitFlags.size(), 1u);
        EXPECT_EQ(power.exitFlags[0], c.flags) << "mode " << c.mode << " force " << c.force << " major "
                                              << c.version.majorVersion << " platform " << c.version.platformId;
        EXPECT_EQ(power.calls.back().substr(power.calls.back().size() - 10), "0xFFFFFFFF");
    }
}

TEST(ModShutDown, PrivilegeOnNtAndProgramManagerOnlyForForcedLogoffOutsideNt) {
    struct Case {
        int mode;
        int force;
        OsVersion version;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {2, 2, kXp, {"EnableShutdownPrivilege", "ExitWindows 0x13 0xFFFFFFFF"}},
        {4, 1, kNt4, {"EnableShutdownPrivilege", "ExitWindows 0x4 0xFFFFFFFF"}},
        {4, 1, kWin98, {"KillProgramManager", "ExitWindows 0x4 0xFFFFFFFF"}},
        // Force 2 becomes 1 before Windows 2000, and then the Program Manager goes too.
        {4, 2, kWin98, {"KillProgramManager", "ExitWindows 0x4 0xFFFFFFFF"}},
        {4, 0, kWin98, {"ExitWindows 0x0 0xFFFFFFFF"}},
        // Only mode 4 itself, not another mode treated as log off.
        {5, 1, kWin98, {"ExitWindows 0x4 0xFFFFFFFF"}},
        {1, 1, kWin98, {"ExitWindows 0x5 0xFFFFFFFF"}},
    };
    for (const auto& c : cases) {
        fakes::FakePower power;
        power.version = c.version;
        Shutdown::ShutDownWindows(power, c.mode, c.force);
        EXPECT_EQ(power.calls, c.calls) << "mode " << c.mode << " force " << c.force;
    }
}

TEST(ModShutDown, SystemVersionTests) {
    fakes::FakePower power;
    const struct {
        OsVersion v;
        bool nt;
        bool w2k;
    } cases[] = {{kXp, true, true}, {kNt4, true, false}, {kWin98, false, false}, {{1, 5}, false, false},
                 {{2, 10}, true, true}};
    for (const auto& c : cases) {
        power.version = c.v;
        EXPECT_EQ(Shutdown::IsWindowsNT(power), c.nt);
        EXPECT_EQ(Shutdown::IsWindows2000OrLater(power), c.w2k);
    }
}

}  // namespace
}  // namespace zamber

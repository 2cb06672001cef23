// The user's session under wine: WTSQueryUserToken gives a token for the
// console session, and a program started with it (CreateProcessAsUserW, the
// user's environment, the desktop "winsta0\default") runs and tells who it
// is and where. What a real Windows adds (session 0 for the service, the
// user's desktop for the program) the fakes' tests of the plan decide.
#include <gtest/gtest.h>

#include "WineTestHelpers.h"
#include "common/Text.h"
#include "platform/ProgramStarter_win32.h"
#include "platform/UserSession_win32.h"
#include "platform/Win32Util.h"

namespace zamber::winetest {
namespace {

using platform::RunIn;
using platform::TokenAnswer;

// The real session seam, counting the tokens it hands out; or one that
// finds nobody at the console.
class WatchedSession : public platform::Win32UserSession {
public:
    UserQuery UserOf(std::uint32_t session) override {
        if (nobody) return {TokenAnswer::NoUser, nullptr};
        UserQuery q = Win32UserSession::UserOf(session);
        if (q.logon) ++tokens;
        return q;
    }
    bool nobody = false;
    int tokens = 0;
};

std::string OwnUser() {
    wchar_t user[256] = {};
    DWORD n = 256;
    return ::GetUserNameW(user, &n) ? win32::Narrow(user) : std::string();
}

TEST(Win32UserSession, TheConsoleSessionHasAUserWithAPrimaryTokenAndEnvironment) {
    platform::Win32UserSession sessions;
    const std::optional<std::uint32_t> console = sessions.ConsoleSession();
    ASSERT_TRUE(console.has_value());
    const platform::UserSession::UserQuery user = sessions.UserOf(*console);
    ASSERT_EQ(user.answer, TokenAnswer::Given);
    ASSERT_NE(user.logon, nullptr);
    TOKEN_TYPE type{};
    DWORD size = 0;
    ASSERT_TRUE(::GetTokenInformation(static_cast<HANDLE>(user.logon->Token()), TokenType, &type, sizeof type, &size));
    EXPECT_EQ(type, TokenPrimary);
    // The environment block: UTF-16 "NAME=value" strings, USERPROFILE among them.
    const auto* block = static_cast<const wchar_t*>(user.logon->Environment());
    ASSERT_NE(block, nullptr);
    bool profile = false;
    for (const wchar_t* p = block; *p != L'\0'; p += std::wcslen(p) + 1) {
        profile = profile || text::FoldCase(win32::Narrow(p)).starts_with("USERPROFILE=");
    }
    EXPECT_TRUE(profile);
    EXPECT_TRUE(platform::AnyoneLoggedOn(sessions));
}

TEST(Win32UserSession, TheSessionProbeRunsAsTheConsoleUserAndAsTheService) {
    ScratchFolder dir("session");
    const std::string probe = dir / "sessionprobe.exe";
    const std::string out = dir / "who.txt";
    ASSERT_TRUE(CopyTo(OwnFolder() + "\\engine_session_probe.exe", probe));
    WatchedSession sessions;
    platform::Win32ProgramStarter starter(sessions);
    const std::string console = std::to_string(sessions.ConsoleSession().value_or(0));

    const platform::StartResult asUser =
        starter.Start({"\"" + probe + "\" \"" + out + "\" user", 1, RunIn::UserSession});
    EXPECT_NE(asUser.processId, 0u);
    EXPECT_FALSE(asUser.noUserLoggedOn);
    EXPECT_EQ(sessions.tokens, 1) << "started with the user's token (CreateProcessAsUserW)";
    ASSERT_TRUE(WaitUntil([&] { return ReadBytes(out).value_or("").find("\r\n") != std::string::npos; }, 30000));

    const platform::StartResult asService = starter.Start({"\"" + probe + "\" \"" + out + "\" service", 0});
    EXPECT_NE(asService.processId, 0u);
    EXPECT_EQ(sessions.tokens, 1) << "the service's own start asks for no token";
    ASSERT_TRUE(WaitUntil([&] { return text::Split(ReadBytes(out).value_or(""), '\n').size() == 3; }, 30000));

    const std::vector<std::string> lines = text::Split(ReadBytes(out).value_or(""), '\n');
    const std::string profile = GetEnv("USERPROFILE").value_or("");
    EXPECT_EQ(lines[0], "tag=user user=" + OwnUser() + " session=" + console +
                            " desktop=winsta0\\default show=1 profile=" + profile + "\r");
    // Under wine the service is this same user in the same session; on
    // Windows it is SYSTEM in session 0.
    EXPECT_TRUE(lines[1].starts_with("tag=service user=" + OwnUser() + " session=")) << lines[1];
    EXPECT_NE(lines[1].find(" show=0 "), std::string::npos) << lines[1];
}

TEST(Win32UserSession, NobodyAtTheConsoleStartsNothing) {
    ScratchFolder dir("nobody");
    const std::string probe = dir / "sessionprobe.exe";
    const std::string out = dir / "who.txt";
    ASSERT_TRUE(CopyTo(OwnFolder() + "\\engine_session_probe.exe", probe));
    WatchedSession sessions;
    sessions.nobody = true;
    platform::Win32ProgramStarter starter(sessions);
    const platform::StartResult r = starter.Start({"\"" + probe + "\" \"" + out + "\"", 1, RunIn::UserSession});
    EXPECT_EQ(r.processId, 0u);
    EXPECT_TRUE(r.noUserLoggedOn);
    // The service's own tasks still start.
    EXPECT_NE(starter.Start({"\"" + probe + "\" \"" + out + "\" service", 0}).processId, 0u);
    ASSERT_TRUE(WaitUntil([&] { return ReadBytes(out).has_value(); }, 30000));
    // No process was made for the user's start, so this is the only line.
    EXPECT_EQ(text::Split(ReadBytes(out).value_or(""), '\n').size(), 2u) << ReadBytes(out).value_or("");
}

}  // namespace
}  // namespace zamber::winetest

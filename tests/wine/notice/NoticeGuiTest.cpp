// The notice before a reboot or shutdown on the real desktop (wine): what
// the user sees, "Schließen", the countdown to zero, and "Abbrechen" through
// a stand-in for AbortSystemShutdownW (never the real call: nothing of the
// test machine is cancelled, and nothing is ended). Screenshots are saved in
// Testing/screenshots of the build folder.
#include <gtest/gtest.h>

#include <objbase.h>

#include <set>
#include <string>

#include "GuiDriver.h"
#include "engine/ShutdownNotice.h"
#include "notice/NoticeWindow_win32.h"
#include "platform/ProgramStarter_win32.h"
#include "platform/Win32Util.h"

namespace zamber::gui {
namespace {

using notice::NoticeWindow;

std::wstring ScreenshotDir() { return WinePath(SCREENSHOT_DIR); }

std::wstring NewFolder(const wchar_t* name) {
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    // Process ids come again under wine; the clock makes the folder new.
    return std::wstring(temp) + name + std::to_wstring(::GetCurrentProcessId()) + L"-" +
           std::to_wstring(::GetTickCount64());
}

std::string ReadFile(const std::wstring& path) {
    const win32::UniqueFile file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                               OPEN_EXISTING, 0, nullptr));
    if (!file) return {};
    std::string bytes(4096, '\0');
    DWORD read = 0;
    ::ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    bytes.resize(read);
    return bytes;
}

class NoticeGui : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        const std::wstring dir = ScreenshotDir();
        for (std::size_t at = dir.find(L'\\', 3);; at = dir.find(L'\\', at + 1)) {
            ::CreateDirectoryW(dir.substr(0, at).c_str(), nullptr);
            if (at == std::wstring::npos) break;
        }
        // The caption buttons wine draws need the Marlett font in the prefix's font folder.
        wchar_t windows[MAX_PATH] = L"";
        ::GetWindowsDirectoryW(windows, MAX_PATH);
        ::CopyFileW(L"Z:\\usr\\share\\wine\\fonts\\marlett.ttf",
                    (std::wstring(windows) + L"\\Fonts\\marlett.ttf").c_str(), TRUE);
        // Without a window manager on the display, wine draws the window frames itself.
        win32::UniqueHKey key;
        if (::RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\X11 Driver", 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                              key.put(), nullptr) == ERROR_SUCCESS) {
            ::RegSetValueExW(key.get(), L"Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"N"),
                             2 * sizeof(wchar_t));
        }
    }

    // Waits for the notice's window; nullptr when the program ended or the time ran out first.
    static HWND WaitForNotice(Program& program) {
        HWND window = nullptr;
        WaitFor(
            [&] {
                const auto found = TopWindows(program.Id(), NoticeWindow::kClassName);
                window = found.empty() ? nullptr : found.front();
                return window != nullptr || program.WaitForExit(0) != STILL_ACTIVE;
            },
            30000);
        return window;
    }
    static std::wstring Text(HWND window, int id) { return TextOf(::GetDlgItem(window, id)); }
};

TEST_F(NoticeGui, BadArgumentsEndWithoutAWindow) {
    const wchar_t* const cases[] = {
        L"",
        L"reboot 60",
        L"reboot 60 Nacht mehr",
        L"Reboot 60 Nacht",
        L"logoff 60 Nacht",
        L"reboot 0 Nacht",
        L"reboot 3601 Nacht",
        L"reboot 6O Nacht",
        L"reboot 60 \"\"",
    };
    for (const wchar_t* arguments : cases) {
        SCOPED_TRACE(win32::Narrow(arguments));
        Program program(win32::Widen(NOTICE_EXE), NewFolder(L"notice-bad"), L"zambernotice.exe", arguments);
        ASSERT_TRUE(program.Start());
        bool windowSeen = false;
        EXPECT_TRUE(WaitFor(
            [&] {
                windowSeen = windowSeen || !TopWindows(program.Id()).empty();
                return program.WaitForExit(0) != STILL_ACTIVE;
            },
            30000));
        EXPECT_FALSE(windowSeen);
        EXPECT_EQ(program.WaitForExit(0), 2u);
    }
}

// What the user sees: the title, the service's warning with the task's name
// as it is ("&" and quotes included), a countdown that moves, the two
// buttons; topmost, in the middle of the screen, every control inside it.
// "Schließen" only closes it.
TEST_F(NoticeGui, ShowsTheWarningWithACountdownAndSchliessenCloses) {
    Program program(win32::Widen(NOTICE_EXE), NewFolder(L"notice-show"), L"zambernotice.exe",
                    L"reboot 60 \"Nacht \\\"Wartung\\\" & Co\"");
    ASSERT_TRUE(program.Start());
    HWND window = WaitForNotice(program);
    ASSERT_NE(window, nullptr) << "no notice; exit code " << program.WaitForExit(0);
    EXPECT_EQ(TextOf(window), L"Zamber");
    EXPECT_EQ(Text(window, NoticeWindow::kMessageId),
              L"Zamber: Windows wird in 60 Sekunden neu gestartet (Task <Nacht \"Wartung\" & Co>)");
    const std::wstring first = Text(window, NoticeWindow::kCountdownId);
    EXPECT_TRUE(first == L"Noch 60 Sekunden" || first == L"Noch 59 Sekunden" || first == L"Noch 58 Sekunden")
        << win32::Narrow(first);
    EXPECT_TRUE(WaitFor([&] { return Text(window, NoticeWindow::kCountdownId) != first; }, 5000))
        << "the countdown does not move";
    EXPECT_EQ(Text(window, NoticeWindow::kCancelId), L"Abbrechen");
    EXPECT_EQ(Text(window, NoticeWindow::kCloseId), L"Schließen");
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(window, NoticeWindow::kCancelId)));
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(window, NoticeWindow::kFailureId)));
    EXPECT_NE(::GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);

    RECT frame{};
    ::GetWindowRect(window, &frame);
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_NEAR((frame.left + frame.right) / 2, (work.left + work.right) / 2, 2);
    EXPECT_NEAR((frame.top + frame.bottom) / 2, (work.top + work.bottom) / 2, 2);
    RECT client{};
    ::GetClientRect(window, &client);
    for (const int id : {NoticeWindow::kMessageId, NoticeWindow::kCountdownId, NoticeWindow::kCancelId,
                         NoticeWindow::kCloseId}) {
        RECT r{};
        ::GetWindowRect(::GetDlgItem(window, id), &r);
        ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
        EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= client.right && r.bottom <= client.bottom &&
                    r.right > r.left && r.bottom > r.top)
            << "control " << id << " lies outside the window";
    }
    EXPECT_TRUE(SaveScreenshot(window, ScreenshotDir() + L"\\notice_reboot.png"));

    ClickOn(::GetDlgItem(window, NoticeWindow::kCloseId));
    EXPECT_EQ(program.WaitForExit(15000), 0u);
}

// At zero the notice closes by itself, counting the seconds down to it.
TEST_F(NoticeGui, ClosesItselfAtZero) {
    Program program(win32::Widen(NOTICE_EXE), NewFolder(L"notice-zero"), L"zambernotice.exe", L"shutdown 3 Kurz");
    ASSERT_TRUE(program.Start());
    HWND window = WaitForNotice(program);
    ASSERT_NE(window, nullptr);
    std::set<std::wstring> seen;
    EXPECT_TRUE(WaitFor(
        [&] {
            if (::IsWindow(window)) seen.insert(Text(window, NoticeWindow::kCountdownId));
            return program.WaitForExit(0) != STILL_ACTIVE;
        },
        20000));
    EXPECT_EQ(program.WaitForExit(0), 0u);
    EXPECT_TRUE(seen.count(L"Noch 1 Sekunde") == 1 || seen.count(L"Noch 2 Sekunden") == 1) << seen.size();
}

// "Abbrechen" asks Windows (here the stand-in) to cancel, with the shutdown
// privilege enabled, confirms it and closes after a few seconds.
TEST_F(NoticeGui, AbbrechenCancelsTheEnding) {
    const std::wstring folder = NewFolder(L"notice-cancel");
    Program program(win32::Widen(STANDIN_EXE), folder, L"zambernotice.exe", L"shutdown 120 Feierabend");
    ASSERT_TRUE(program.Start());
    HWND window = WaitForNotice(program);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Text(window, NoticeWindow::kMessageId),
              L"Zamber: Windows wird in 120 Sekunden heruntergefahren (Task <Feierabend>)");
    ClickOn(::GetDlgItem(window, NoticeWindow::kCancelId));
    const std::wstring calls = folder + L"\\AbortCalls.txt";
    ASSERT_TRUE(WaitFor([&] { return !ReadFile(calls).empty(); }, 10000)) << "no abort call";
    EXPECT_EQ(ReadFile(calls), "AbortSystemShutdownW machine=local privilege=enabled\r\n");
    EXPECT_TRUE(WaitFor(
        [&] { return Text(window, NoticeWindow::kMessageId) == L"Das Herunterfahren wurde abgebrochen."; }, 5000));
    EXPECT_EQ(Text(window, NoticeWindow::kCountdownId), L"");
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(window, NoticeWindow::kCountdownId)));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(window, NoticeWindow::kCancelId)));
    EXPECT_TRUE(SaveScreenshot(window, ScreenshotDir() + L"\\notice_cancelled.png"));
    EXPECT_EQ(program.WaitForExit(20000), 0u) << "the confirmation does not close";
    EXPECT_EQ(ReadFile(calls), "AbortSystemShutdownW machine=local privilege=enabled\r\n");
}

// Windows refuses the cancel: the notice says why, in its own window, and
// goes on counting; "Schließen" closes it.
TEST_F(NoticeGui, ARefusedCancelSaysWhy) {
    const std::wstring folder = NewFolder(L"notice-refused");
    ::CreateDirectoryW(folder.c_str(), nullptr);
    const win32::UniqueFile marker(::CreateFileW((folder + L"\\AbortRefused.txt").c_str(), GENERIC_WRITE, 0, nullptr,
                                                 CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(marker);
    Program program(win32::Widen(STANDIN_EXE), folder, L"zambernotice.exe", L"reboot 90 Nacht");
    ASSERT_TRUE(program.Start());
    HWND window = WaitForNotice(program);
    ASSERT_NE(window, nullptr);
    ClickOn(::GetDlgItem(window, NoticeWindow::kCancelId));
    HWND failure = ::GetDlgItem(window, NoticeWindow::kFailureId);
    ASSERT_TRUE(WaitFor([&] { return ::IsWindowVisible(failure) != FALSE; }, 10000)) << "no failure shown";
    const std::wstring why = TextOf(failure);
    EXPECT_EQ(why.rfind(L"Der Neustart ließ sich nicht abbrechen", 0), 0u) << win32::Narrow(why);
    EXPECT_TRUE(why.ends_with(L"(Fehler 1116).")) << win32::Narrow(why);
    EXPECT_EQ(Text(window, NoticeWindow::kMessageId),
              L"Zamber: Windows wird in 90 Sekunden neu gestartet (Task <Nacht>)");
    EXPECT_EQ(Text(window, NoticeWindow::kCountdownId).rfind(L"Noch ", 0), 0u);
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(window, NoticeWindow::kCancelId)));
    RECT failureRect{};
    RECT client{};
    ::GetWindowRect(failure, &failureRect);
    ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&failureRect), 2);
    ::GetClientRect(window, &client);
    EXPECT_LE(failureRect.bottom, client.bottom);
    EXPECT_TRUE(SaveScreenshot(window, ScreenshotDir() + L"\\notice_cancel_refused.png"));
    EXPECT_EQ(ReadFile(folder + L"\\AbortCalls.txt"), "AbortSystemShutdownW machine=local privilege=enabled\r\n");
    ClickOn(::GetDlgItem(window, NoticeWindow::kCloseId));
    EXPECT_EQ(program.WaitForExit(15000), 0u);
}

// The service's way: the command line it builds, started as it starts it
// (in the console user's session, the window shown), read back by the
// notice with the task's name as it is.
TEST_F(NoticeGui, TheServicesCommandLineStartsTheNotice) {
    const std::wstring folder = NewFolder(L"notice-service");
    ::CreateDirectoryW(folder.c_str(), nullptr);
    ASSERT_TRUE(::CopyFileW(win32::Widen(STANDIN_EXE).c_str(), (folder + L"\\zambernotice.exe").c_str(), FALSE));
    platform::Win32ProgramStarter starter;
    const std::string commandLine = ShutdownNotice::CommandLine(
        win32::Narrow(folder), {WindowsEnding::Restart, 45, "Wartung \"A\" & Büro 2"});
    const platform::StartResult started = starter.Start({commandLine, 1, platform::RunIn::UserSession});
    ASSERT_NE(started.processId, 0u) << commandLine;
    const win32::UniqueHandle process(::OpenProcess(SYNCHRONIZE, FALSE, started.processId));
    ASSERT_TRUE(process);
    HWND window = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
            const auto found = TopWindows(started.processId, NoticeWindow::kClassName);
            window = found.empty() ? nullptr : found.front();
            return window != nullptr;
        },
        30000));
    EXPECT_EQ(Text(window, NoticeWindow::kMessageId),
              L"Zamber: Windows wird in 45 Sekunden neu gestartet (Task <Wartung \"A\" & B\u00fcro 2>)");
    ClickOn(::GetDlgItem(window, NoticeWindow::kCloseId));
    EXPECT_EQ(::WaitForSingleObject(process.get(), 15000), WAIT_OBJECT_0);
    EXPECT_EQ(ReadFile(folder + L"\\AbortCalls.txt"), "") << "Schließen cancels nothing";
}

}  // namespace
}  // namespace zamber::gui

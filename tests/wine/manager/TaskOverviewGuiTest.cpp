// The task overview of zamber.exe on the desktop, driven from outside: it
// opens with every stored task's row already there, its columns fit the
// window, a failed last run is drawn in red, and it follows the run records
// and the store while it is open (screenshot task_overview.png in
// Testing/screenshots of the build folder). Waits for conditions only.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include <string>
#include <vector>

#include "GuiDriver.h"
#include "common/Dates.h"
#include "fakes/FakeMessageSink.h"
#include "platform/Registry_win32.h"
#include "platform/Win32Util.h"
#include "store/RunRecords.h"
#include "store/TaskStore.h"

namespace zamber::gui {
namespace {

// A first start under wine may take long, so starting gets more time than the actions that follow.
constexpr DWORD kStartTime = 30000;
constexpr DWORD kActionTime = 10000;
const std::wstring kOverviewTitle = L"Übersicht der Tasks";
// Every task this test saves starts with this prefix, so TearDown removes those and leaves other
// stored tasks alone.
const std::string kPrefix = "Übersicht ";

std::wstring ScreenshotDir() { return WinePath(SCREENSHOT_DIR); }

// The tick count makes the folder name new on each run.
std::wstring NewFolder() {
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    return std::wstring(temp) + L"zamber-overview-" + std::to_wstring(::GetTickCount64());
}

void WriteFile(const std::wstring& path, const std::string& bytes) {
    const win32::UniqueFile file(
        ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file);
    DWORD written = 0;
    ::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

// Times in the run records are counted back from this local-time serial, so each record's age in
// seconds is known, such as now - 600 for ten minutes ago.
std::int64_t NowSerial() {
    SYSTEMTIME t;
    ::GetLocalTime(&t);
    return dates::ToSerialSeconds(dates::FromParts(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond));
}

// LastRuns.txt as the service writes it, in the ANSI code page.
std::string LastRunsText(const std::vector<RunRecord>& records) {
    std::string text;
    for (const RunRecord& r : records) text += FormatRunLine(r) + "\r\n";
    const std::wstring wide = win32::Widen(text);
    // The first call gets no buffer and returns the number of ANSI bytes needed. The second call
    // fills a string of exactly that size. Empty text gives n = 0 and an empty string.
    const int n = ::WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                        nullptr);
    std::string ansi(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), ansi.data(), n, nullptr, nullptr);
    return ansi;
}

// A finished run that lasted 12 seconds. For example, start = now - 600 gives end = now - 588.
RunRecord Ended(const std::string& task, std::int64_t start, std::uint32_t code, RunOutcome outcome) {
    RunRecord r;
    r.task = task;
    r.start = start;
    r.end = start + 12;
    r.exitCode = code;
    r.outcome = outcome;
    return r;
}

// Pixels of the window's client area that are clearly red (a marked row's text).
int RedPixels(HWND hwnd) {
    RECT rc;
    ::GetClientRect(hwnd, &rc);
    const int w = rc.right;
    const int h = rc.bottom;
    // An empty client area returns 0 before any GDI object is made.
    if (w <= 0 || h <= 0) return 0;
    POINT origin{0, 0};
    ::ClientToScreen(hwnd, &origin);
    // The copy comes from the screen, not from the window, so it holds what is actually drawn
    // there.
    HDC screen = ::GetDC(nullptr);  // what the screen shows there
    HDC memory = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    ::BitBlt(memory, 0, 0, w, h, screen, origin.x, origin.y, SRCCOPY);
    ::SelectObject(memory, old);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    // A negative height asks for the rows top-down.
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    ::GetDIBits(memory, bitmap, 0, static_cast<UINT>(h), pixels.data(), &info, DIB_RGB_COLORS);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    int red = 0;
    for (const std::uint32_t p : pixels) {
        // With 32-bit BI_RGB, each pixel reads as 0x00RRGGBB. Pure red (255,0,0) counts; grey
        // (128,128,128) does not, because red must be at least 140.
        const int r = (p >> 16) & 0xFF;
        const int g = (p >> 8) & 0xFF;
        const int b = p & 0xFF;
        red += r >= 140 && g <= 90 && b <= 90;
    }
    return red;
}

class TaskOverviewGui : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        const std::wstring dir = ScreenshotDir();
        // The search starts at index 3 to skip "Z:\". For Z:\a\b it creates Z:\a, then, with at ==
        // npos, the whole Z:\a\b before leaving the loop.
        for (std::size_t at = dir.find(L'\\', 3);; at = dir.find(L'\\', at + 1)) {
            ::CreateDirectoryW(dir.substr(0, at).c_str(), nullptr);
            if (at == std::wstring::npos) break;
        }
        wchar_t windows[MAX_PATH] = L"";
        ::GetWindowsDirectoryW(windows, MAX_PATH);
        ::CopyFileW(L"Z:\\usr\\share\\wine\\fonts\\marlett.ttf", (std::wstring(windows) + L"\\Fonts\\marlett.ttf").c_str(),
                    TRUE);
        win32::UniqueHKey key;
        if (::RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\X11 Driver", 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                              key.put(), nullptr) == ERROR_SUCCESS) {
            ::RegSetValueExW(key.get(), L"Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"N"),
                             2 * sizeof(wchar_t));
        }
    }
    // Runs after each test, failed or not, so prefixed tasks never stay in the registry.
    void TearDown() override {
        TaskStore store(registry, messages);
        for (const std::string& name : store.Names()) {
            if (name.starts_with(kPrefix)) store.RemoveTask(name);
        }
    }
    // Each call opens its own TaskStore on the real registry, the same place the program reads its
    // tasks from.
    void Save(const std::string& name, const std::string& interval, bool enabled = true) {
        TaskSettings s;
        s.enabled = enabled;
        s.path = "C:\\windows\\system32\\cmd.exe";
        s.interval = interval;
        TaskStore store(registry, messages);
        store.SaveTask(name, s);
    }
    std::size_t StoredCount() {
        TaskStore store(registry, messages);
        return store.Count();
    }

    platform::Win32Registry registry;
    fakes::FakeMessageSink messages;
};

TEST_F(TaskOverviewGui, ShowsEveryTaskAndFollowsRunsAndStore) {
    Save(kPrefix + "Sicherung", "10M");
    Save(kPrefix + "Bericht", "1H");
    // The third task is stored disabled.
    Save(kPrefix + "Aufräumen", "1D", false);
    Save(kPrefix + "Läuft", "30M");
    // The count covers the whole store, including tasks this test did not save, because the
    // overview lists them all.
    const std::size_t tasks = StoredCount();

    const std::wstring folder = NewFolder();
    ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
    const std::int64_t now = NowSerial();
    // This record has a start 75 seconds ago and a process id but no end or outcome.
    RunRecord running;
    running.task = kPrefix + "Läuft";
    running.start = now - 75;
    running.processIds = {4242};
    WriteFile(folder + L"\\LastRuns.txt",
              LastRunsText({Ended(kPrefix + "Sicherung", now - 600, 0, RunOutcome::Succeeded),
                            Ended(kPrefix + "Bericht", now - 3000, 3, RunOutcome::Failed), running}));

    // The program runs from the folder that holds the LastRuns.txt written above.
    Program program(WinePath(ZAMBER_EXE), folder);
    ASSERT_TRUE(program.Start());
    HWND frame = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
            const auto found = TopWindows(program.Id(), L"ZamberMainFrame");
            frame = found.empty() ? nullptr : found.front();
            return frame != nullptr;
        },
        kStartTime));
    const UINT command = MenuCommand(L"Übersicht der Tasks...");
    ASSERT_NE(command, 0u);
    ::PostMessageW(frame, WM_COMMAND, MAKEWPARAM(command, 0), 0);
    HWND overview = nullptr;
    // The overview is told apart from other child windows by its title.
    ASSERT_TRUE(WaitFor(
        [&] {
            for (HWND child : MdiChildren(frame)) {
                if (TextOf(child) == kOverviewTitle) overview = child;
            }
            return overview != nullptr;
        },
        kActionTime));
    const auto lists = Children(overview, L"SysListView32");
    ASSERT_EQ(lists.size(), 1u);
    HWND list = lists.front();
    // The rows are there as soon as the window is.
    EXPECT_EQ(static_cast<std::size_t>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)), tasks);

    // Seven columns, all inside the table without scrolling sideways.
    auto header = reinterpret_cast<HWND>(::SendMessageW(list, LVM_GETHEADER, 0, 0));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 7);
    int widths = 0;
    // The seven widths added together must fit in the list's client width. With no horizontal
    // scrolling needed, every column is visible.
    for (int c = 0; c < 7; ++c) widths += static_cast<int>(::SendMessageW(list, LVM_GETCOLUMNWIDTH, c, 0));
    RECT client;
    ::GetClientRect(list, &client);
    EXPECT_LE(widths, client.right) << "the columns reach past the table";
    RECT outer;
    RECT area;
    ::GetWindowRect(overview, &outer);
    ::GetClientRect(MdiClient(frame), &area);
    EXPECT_LE(outer.right - outer.left, area.right) << "the window is wider than the main window's area";

    // The failed run is drawn in red.
    ::RedrawWindow(overview, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    // Requiring more than 20 red pixels keeps a few stray pixels from counting as a red row.
    EXPECT_TRUE(WaitFor([&] { return RedPixels(list) > 20; }, kActionTime)) << "no red row";
    EXPECT_TRUE(SaveScreenshot(frame, ScreenshotDir() + L"\\task_overview.png"));

    // Followed while open: the failure is gone after a new run, a new task gets its row.
    WriteFile(folder + L"\\LastRuns.txt",
              LastRunsText({Ended(kPrefix + "Sicherung", now - 600, 0, RunOutcome::Succeeded),
                            Ended(kPrefix + "Bericht", now - 5, 0, RunOutcome::Succeeded), running}));
    EXPECT_TRUE(WaitFor([&] { return RedPixels(list) == 0; }, kActionTime)) << "the red row stayed";
    // This task is saved only after the window is open, so the new row proves the overview follows
    // the store.
    Save(kPrefix + "Neu", "5M");
    EXPECT_TRUE(WaitFor(
        [&] { return static_cast<std::size_t>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)) == tasks + 1; },
        kActionTime));

    // Closed, it keeps its place per user.
    ::PostMessageW(overview, WM_CLOSE, 0, 0);
    // Waits until the window is destroyed, not merely hidden, before looking for its saved place.
    EXPECT_TRUE(WaitFor([&] { return !::IsWindow(overview); }, kActionTime));
    EXPECT_TRUE(WaitFor(
        [&] {
            // Only the presence of FormLeft under the per-user key is checked, not its value.
            return registry
                .QueryString(platform::RootKey::CurrentUser,
                             "Software\\VB and VBA Program Settings\\zamber\\frmTaskOverview", "FormLeft")
                .has_value();
        },
        kActionTime));
    ::PostMessageW(frame, WM_CLOSE, 0, 0);
    // Only checks that the program ended; its exit code is not compared.
    EXPECT_NE(program.WaitForExit(kStartTime), static_cast<DWORD>(STILL_ACTIVE));
}

}  // namespace
}  // namespace zamber::gui

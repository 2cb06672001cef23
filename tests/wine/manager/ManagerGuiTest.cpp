// zamber.exe on the desktop: the splash comes and goes, the main window
// shows its menu, toolbar and status bar, each command opens its window once,
// the log viewer and the settings dialog do their work with the mouse and the
// keyboard, a refused start type is shown and the program goes on, and the
// program ends by its close box. Screenshots go to
// Testing/screenshots of the build folder.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "GuiDriver.h"
#include "common/Version.h"
#include "manager/model/MainForm.h"
#include "platform/Win32Util.h"

namespace zamber::gui {
namespace {

constexpr DWORD kStartTime = 30000;  // wine may need long for a first start
constexpr DWORD kActionTime = 10000;
const std::wstring kTitle = L"Ostrana™ Zamber";

std::wstring ScreenshotDir() { return WinePath(SCREENSHOT_DIR); }

std::wstring NewFolder(const wchar_t* name) {
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    // Process ids come again under wine; the clock makes the folder new.
    return std::wstring(temp) + name + std::to_wstring(::GetCurrentProcessId()) + L"-" +
           std::to_wstring(::GetTickCount64());
}

void WriteFile(const std::wstring& path, const std::string& bytes) {
    const win32::UniqueFile file(
        ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file);
    DWORD written = 0;
    ::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

bool FileExists(const std::wstring& path) {
    const DWORD attrs = ::GetFileAttributesW(path.c_str());
    return attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string IniValue(const std::wstring& file, const wchar_t* section, const wchar_t* key) {
    wchar_t value[256] = L"";
    ::GetPrivateProfileStringW(section, key, L"<none>", value, 256, file.c_str());
    std::string out;
    for (const wchar_t* p = value; *p != 0; ++p) out += static_cast<char>(*p);
    return out;
}

bool ServiceInstalled(const wchar_t* name) {
    const win32::UniqueScHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager) return false;
    return static_cast<bool>(win32::UniqueScHandle(::OpenServiceW(manager.get(), name, SERVICE_QUERY_STATUS)));
}

class ManagerGui : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        const std::wstring dir = ScreenshotDir();
        for (std::size_t at = dir.find(L'\\', 3); ; at = dir.find(L'\\', at + 1)) {
            ::CreateDirectoryW(dir.substr(0, at).c_str(), nullptr);
            if (at == std::wstring::npos) break;
        }
        // The caption buttons wine draws need the Marlett font in the prefix's font folder.
        wchar_t windows[MAX_PATH] = L"";
        ::GetWindowsDirectoryW(windows, MAX_PATH);
        ::CopyFileW(L"Z:\\usr\\share\\wine\\fonts\\marlett.ttf", (std::wstring(windows) + L"\\Fonts\\marlett.ttf").c_str(),
                    TRUE);
        // Without a window manager on the display, wine draws the window frames itself.
        win32::UniqueHKey key;
        if (::RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\X11 Driver", 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                              key.put(), nullptr) == ERROR_SUCCESS) {
            ::RegSetValueExW(key.get(), L"Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"N"),
                             2 * sizeof(wchar_t));
        }
    }

    // Starts the program and waits through the splash to the main window.
    HWND StartToMainWindow(Program& program, bool takeSplashShot) {
        EXPECT_TRUE(program.Start());
        HWND splash = nullptr;
        EXPECT_TRUE(WaitFor(
            [&] {
                const auto found = TopWindows(program.Id(), L"ZamberSplash");
                splash = found.empty() ? nullptr : found.front();
                return splash != nullptr || !TopWindows(program.Id(), L"ZamberMainFrame").empty();
            },
            kStartTime));
        if (splash != nullptr) {
            // While the splash shows, the main window does not.
            EXPECT_TRUE(TopWindows(program.Id(), L"ZamberMainFrame").empty());
            RECT r;
            ::GetWindowRect(splash, &r);
            EXPECT_EQ(r.right - r.left, 465);  // 6975 x 4215 twips at 96 DPI
            EXPECT_EQ(r.bottom - r.top, 281);
            if (takeSplashShot) {
                ::Sleep(500);
                EXPECT_TRUE(SaveScreenshot(splash, ScreenshotDir() + L"\\splash.png"));
            }
        } else {
            ADD_FAILURE() << "the splash window was never seen";
        }
        HWND frame = nullptr;
        EXPECT_TRUE(WaitFor(
            [&] {
                const auto found = TopWindows(program.Id(), L"ZamberMainFrame");
                frame = found.empty() ? nullptr : found.front();
                return frame != nullptr;
            },
            kStartTime));
        EXPECT_TRUE(TopWindows(program.Id(), L"ZamberSplash").empty()) << "the splash stays with the main window";
        ::Sleep(300);
        return frame;
    }

    // Chooses a menu item and waits until the number of child windows settles.
    void Choose(HWND frame, const std::wstring& caption) {
        const UINT id = MenuCommand(caption);
        ASSERT_NE(id, 0u) << "no menu item";
        ::PostMessageW(frame, WM_COMMAND, MAKEWPARAM(id, 0), 0);
        ::Sleep(700);
    }
};

// The program file carries its manifest (administrator rights, common
// controls 6, DPI aware), its icon and every picture its windows name.
TEST(ManagerResources, ManifestIconAndEveryPicture) {
    const win32::UniqueModule module(::LoadLibraryExW(WinePath(ZAMBER_EXE).c_str(), nullptr,
                                                      LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    ASSERT_TRUE(module);
    const HMODULE exe = module.get();
    HRSRC manifest = ::FindResourceW(exe, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
    ASSERT_NE(manifest, nullptr);
    const std::string text(static_cast<const char*>(::LockResource(::LoadResource(exe, manifest))),
                           ::SizeofResource(exe, manifest));
    for (const char* needed : {"level=\"requireAdministrator\"", "Microsoft.Windows.Common-Controls",
                               "version=\"6.0.0.0\"", "<dpiAware", ">true</dpiAware>"}) {
        EXPECT_NE(text.find(needed), std::string::npos) << needed;
    }
    EXPECT_NE(::FindResourceW(exe, L"ZAMBER", MAKEINTRESOURCEW(14)), nullptr) << "no icon";  // RT_GROUP_ICON

    std::vector<std::string> pictures = {"splash_de",  "splash_uk",   "about",     "banner_settings",
                                         "banner_log", "banner_editor", "light_green", "light_red"};
    for (const manager::ToolbarEntry& button : manager::MainForm::Toolbar()) pictures.emplace_back(button.image);
    for (const std::string& key : pictures) {
        std::wstring name;
        for (char c : key) name += static_cast<wchar_t>(std::toupper(static_cast<unsigned char>(c)));
        HRSRC picture = ::FindResourceW(exe, name.c_str(), MAKEINTRESOURCEW(10));  // RT_RCDATA
        ASSERT_NE(picture, nullptr) << key;
        const auto* bytes = static_cast<const unsigned char*>(::LockResource(::LoadResource(exe, picture)));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes) + 1, 3), "PNG") << key;
    }
}

TEST_F(ManagerGui, StartMenusChildWindowsLogViewerAndCloseBox) {
    const std::wstring folder = NewFolder(L"zamber-gui-a-");
    Program program(WinePath(ZAMBER_EXE), folder);
    // A log with German characters, in the ANSI code page.
    const std::string line1 = "[14.12.2026 08:00:00] ... Task: <Sicherung> wurde ausgef\xfchrt.\r\n";
    const std::string line2 = "[14.12.2026 08:05:00] ... Task: <Pr\xfc" "fung> wurde ausgef\xfchrt.\r\n";
    ::CreateDirectoryW(folder.c_str(), nullptr);
    WriteFile(folder + L"\\LogFile.txt", line1 + line2);

    HWND frame = StartToMainWindow(program, true);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(TextOf(frame), kTitle);

    // Client area 9990 x 9990 twips at 96 DPI, centred.
    RECT client;
    ::GetClientRect(frame, &client);
    EXPECT_EQ(client.right, 666);
    EXPECT_EQ(client.bottom, 666);

    // Toolbar: five buttons with their texts; status bar: date, time, name.
    const auto toolbars = Children(frame, TOOLBARCLASSNAMEW);
    ASSERT_EQ(toolbars.size(), 1u);
    EXPECT_EQ(::SendMessageW(toolbars[0], TB_BUTTONCOUNT, 0, 0), 5);
    const auto bars = Children(frame, STATUSCLASSNAMEW);
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(::SendMessageW(bars[0], SB_GETPARTS, 0, 0), 3);
    // The tests run with German regional settings: "13.12.2026" and "00:10:55".
    EXPECT_EQ(StatusPanelLength(bars[0], 0), 10) << "not the German short date";
    EXPECT_EQ(StatusPanelLength(bars[0], 1), 8) << "not the German long time";
    EXPECT_EQ(StatusPanelLength(bars[0], 2), 14) << "not \"Ostrana Zamber\"";
    EXPECT_TRUE(MdiChildren(frame).empty());
    EXPECT_TRUE(SaveScreenshot(frame, ScreenshotDir() + L"\\main_window.png"));

    // Each command opens its window once; choosing it again brings it to the front.
    struct Row {
        const wchar_t* menu;
        const wchar_t* marker;  // a control text only this window has; nullptr: the picture-only about window
        const wchar_t* shot;
    };
    // (The task editor joins this table with a control text of its own.)
    const Row rows[] = {
        {L"Konfigurieren", L"Übernehmen", L"settings.png"},
        {L"Log Datei ansehen", L"Aktualisieren", L"log_viewer.png"},
        {L"Info", nullptr, L"about.png"},
    };
    auto windowOf = [&](const Row& row) -> HWND {
        HWND match = nullptr;
        int count = 0;
        for (HWND child : MdiChildren(frame)) {
            const bool mine = row.marker != nullptr ? ChildWithText(child, row.marker) != nullptr
                                                    : Children(child, L"Button").empty();
            if (mine) {
                match = child;
                ++count;
            }
        }
        EXPECT_LE(count, 1) << "two windows for " << row.shot;
        return match;
    };
    for (const Row& row : rows) {
        const std::size_t before = MdiChildren(frame).size();
        Choose(frame, row.menu);
        HWND window = windowOf(row);
        ASSERT_NE(window, nullptr) << "nothing opened for " << row.shot;
        EXPECT_EQ(MdiChildren(frame).size(), before + 1);
        EXPECT_EQ(TextOf(window), kTitle);
        RECT r;
        ::GetWindowRect(window, &r);
        ::MapWindowPoints(nullptr, MdiClient(frame), reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ(r.left, 0) << "not at the top left";
        EXPECT_EQ(r.top, 0) << "not at the top left";
        EXPECT_TRUE(SaveScreenshot(frame, ScreenshotDir() + L"\\" + row.shot));
    }
    for (const Row& row : rows) {
        Choose(frame, row.menu);
        EXPECT_EQ(MdiChildren(frame).size(), 3u);
        HWND window = windowOf(row);
        EXPECT_EQ(reinterpret_cast<HWND>(::SendMessageW(MdiClient(frame), WM_MDIGETACTIVE, 0, 0)), window)
            << "not brought to the front";
    }

    // The log viewer shows the file with its umlauts, and deletes it on request.
    // The Info window says the version of the build.
    HWND about = windowOf(rows[2]);
    ASSERT_NE(about, nullptr);
    EXPECT_NE(ChildWithText(about, L"Version " + std::wstring(std::string_view(version::kText).begin(),
                                                               std::string_view(version::kText).end())),
              nullptr);

    HWND viewer = windowOf(rows[1]);
    ASSERT_NE(viewer, nullptr);
    const auto edits = Children(viewer, L"ZamberTextView");
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(TextOf(edits[0]),
              L"[14.12.2026 08:00:00] ... Task: <Sicherung> wurde ausgeführt.\r\n"
              L"[14.12.2026 08:05:00] ... Task: <Prüfung> wurde ausgeführt.\r\n");
    Choose(frame, L"Log Datei ansehen");
    ::SendMessageW(MdiClient(frame), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(viewer), 0);
    EXPECT_TRUE(SaveScreenshot(frame, ScreenshotDir() + L"\\log_viewer.png"));
    ::PostMessageW(ChildWithText(viewer, L"Log Datei löschen"), BM_CLICK, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return TextOf(edits[0]) == L"Log Datei wurde gelöscht"; }, kActionTime));
    EXPECT_FALSE(FileExists(folder + L"\\LogFile.txt"));
    ::PostMessageW(ChildWithText(viewer, L"Aktualisieren"), BM_CLICK, 0, 0);
    ::Sleep(500);
    EXPECT_EQ(TextOf(edits[0]), L"Log Datei wurde gelöscht");

    // The keyboard leaves the text with Tab and Shift+Tab and reaches the two
    // buttons; Esc there closes nothing.
    ClickOn(edits[0]);
    const auto focusIs = [&](HWND wanted) { return WaitFor([&] { return FocusOf(frame) == wanted; }, kActionTime); };
    ASSERT_TRUE(focusIs(edits[0]));
    PressKey(VK_TAB);
    EXPECT_TRUE(focusIs(ChildWithText(viewer, L"Log Datei löschen"))) << win32::Narrow(TextOf(FocusOf(frame)));
    PressKey(VK_TAB);
    EXPECT_TRUE(focusIs(ChildWithText(viewer, L"Aktualisieren"))) << win32::Narrow(TextOf(FocusOf(frame)));
    PressKey(VK_TAB, true);
    EXPECT_TRUE(focusIs(ChildWithText(viewer, L"Log Datei löschen"))) << win32::Narrow(TextOf(FocusOf(frame)));
    PressKey(VK_TAB, true);
    EXPECT_TRUE(focusIs(edits[0]));
    PressKey(VK_ESCAPE);
    ::Sleep(700);
    EXPECT_TRUE(::IsWindow(viewer)) << "Esc closed the log viewer";
    EXPECT_EQ(MdiChildren(frame).size(), 3u);
    EXPECT_EQ(TextOf(edits[0]), L"Log Datei wurde gelöscht");

    // Closing a child window and opening it again runs its opening steps anew.
    ::PostMessageW(viewer, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return MdiChildren(frame).size() == 2; }, kActionTime));
    Choose(frame, L"Log Datei ansehen");
    viewer = windowOf(rows[1]);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(TextOf(Children(viewer, L"ZamberTextView").at(0)), L"Keine Log Datei vorhanden");

    // Help without a help file: the program shows nothing of its own.
    Choose(frame, L"Hilfe");
    ::Sleep(1000);
    EXPECT_TRUE(TopWindows(program.Id(), L"#32770").empty()) << "a message box for the help";

    // The close box ends the program normally.
    ::PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.WaitForExit(kStartTime), 0u);
}

// "OK" in the settings dialog without the service: the error is shown, the
// start type is not stored, the window choice is, the dialog stays open and
// the program goes on; Esc then closes the dialog.
TEST_F(ManagerGui, SettingsDialogShowsARefusedStartTypeAndTheProgramGoesOn) {
    const std::wstring folder = NewFolder(L"zamber-gui-b-");
    Program program(WinePath(ZAMBER_EXE), folder);
    HWND frame = StartToMainWindow(program, false);
    ASSERT_NE(frame, nullptr);
    Choose(frame, L"Konfigurieren");
    const auto children = MdiChildren(frame);
    ASSERT_EQ(children.size(), 1u);
    HWND dialog = children[0];
    // Opened without an options file: "Automatisch" selected, the box clear.
    HWND automatic = ChildWithText(dialog, L"Automatisch");
    HWND disabled = ChildWithText(dialog, L"Deaktiviert");
    HWND showTask = ChildWithText(dialog, L"Geplanter Task im eigenen Programmfenster starten");
    ASSERT_NE(automatic, nullptr);
    ASSERT_NE(disabled, nullptr);
    ASSERT_NE(showTask, nullptr);
    EXPECT_EQ(::SendMessageW(automatic, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(::SendMessageW(showTask, BM_GETCHECK, 0, 0), BST_UNCHECKED);

    ::PostMessageW(disabled, BM_CLICK, 0, 0);
    ::PostMessageW(showTask, BM_CLICK, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return ::SendMessageW(disabled, BM_GETCHECK, 0, 0) == BST_CHECKED; }, kActionTime));
    EXPECT_EQ(::SendMessageW(automatic, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_TRUE(WaitFor([&] { return ::SendMessageW(showTask, BM_GETCHECK, 0, 0) == BST_CHECKED; }, kActionTime));
    EXPECT_TRUE(SaveScreenshot(frame, ScreenshotDir() + L"\\settings_changed.png"));

    const std::wstring ini = folder + L"\\Options.ini";
    ::PostMessageW(ChildWithText(dialog, L"OK"), BM_CLICK, 0, 0);
    if (ServiceInstalled(L"ZBD")) {
        // Another test left the service installed: the dialog applies and closes.
        EXPECT_TRUE(WaitFor([&] { return MdiChildren(frame).empty(); }, kActionTime));
        EXPECT_EQ(IniValue(ini, L"Section0", L"StartType"), "Disabled");
        EXPECT_EQ(IniValue(ini, L"Section3", L"ShowTask"), "True");
        Choose(frame, L"Beenden");
        EXPECT_EQ(program.WaitForExit(kStartTime), 0u);
        return;
    }
    HWND box = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
            const auto boxes = TopWindows(program.Id(), L"#32770");
            box = boxes.empty() ? nullptr : boxes.front();
            return box != nullptr;
        },
        kActionTime));
    EXPECT_EQ(TextOf(box), kTitle);
    std::wstring message;
    for (HWND child : Children(box, L"Static")) message += TextOf(child);
    EXPECT_NE(message.find(L"Die Starteinstellung des Zamber Dienstes konnte nicht geändert werden."), std::wstring::npos)
        << win32::Narrow(message);
    EXPECT_NE(message.find(L"-2147220444: 1060"), std::wstring::npos) << "the service error number and code";
    ::Sleep(300);
    EXPECT_TRUE(SaveScreenshot(box, ScreenshotDir() + L"\\settings_error.png"));

    PressKey(VK_RETURN);
    EXPECT_TRUE(WaitFor([&] { return TopWindows(program.Id(), L"#32770").empty(); }, kActionTime));
    EXPECT_EQ(program.WaitForExit(500), static_cast<DWORD>(STILL_ACTIVE)) << "the program ended";
    EXPECT_TRUE(::IsWindow(dialog)) << "OK closed the dialog without applying";
    // The start type the service could not take is not stored; the window choice is.
    EXPECT_EQ(IniValue(ini, L"Section0", L"StartType"), "<none>");
    EXPECT_EQ(IniValue(ini, L"Section3", L"ShowTask"), "True");

    // Esc is "Abbrechen".
    ClickOn(showTask);
    PressKey(VK_ESCAPE);
    EXPECT_TRUE(WaitFor([&] { return MdiChildren(frame).empty(); }, kActionTime)) << "Esc did not close the dialog";
    EXPECT_EQ(IniValue(ini, L"Section3", L"ShowTask"), "True") << "Esc applied";
    ::PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.WaitForExit(kStartTime), 0u);
}

}  // namespace
}  // namespace zamber::gui

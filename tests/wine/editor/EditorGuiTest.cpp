// The task editor of zamber.exe on the desktop, driven from outside by window
// messages as a user would drive it: it lists the stored tasks, shows the
// selected one, checks what is typed, and the window is drawn legibly
// (screenshots in Testing/screenshots of the build folder); and from end to
// end, a task typed into it is carried out by the real service after the
// editor restarted it. Runs inside the prefix that editor_gui.sh made for it,
// with the service "ZBD" installed from the program folder.
#include <gtest/gtest.h>

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <objbase.h>

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "GuiDriver.h"
#include "store/TaskStore.h"
#include "fakes/FakeMessageSink.h"
#include "platform/Registry_win32.h"
#include "platform/ServiceControl_win32.h"
#include "platform/Win32Util.h"
#include "platform/WriterLock_win32.h"
#include "store/StoreLock.h"

namespace zamber::gui {
namespace {

constexpr DWORD kStartTime = 30000;
constexpr DWORD kActionTime = 10000;
const std::wstring kTitle = L"Ostrana™ Zamber";

std::wstring Env(const wchar_t* name) {
    wchar_t value[1024] = L"";
    const DWORD n = ::GetEnvironmentVariableW(name, value, 1024);
    return n > 0 && n < 1024 ? value : L"";
}

// The program folder the script prepared (a blank in it, on purpose).
std::wstring ProgramFolder() { return Env(L"ZAMBER_EDITOR_FOLDER"); }
std::wstring ScreenshotDir() { return WinePath(SCREENSHOT_DIR); }

// Stores tasks as an earlier run of the program would have.
class StoredTasks {
public:
    void Save(const std::string& name, const TaskSettings& fields) {
        TaskStore store(registry_, messages_);
        store.SaveTask(name, fields);
    }
    void RemoveAll() {
        TaskStore store(registry_, messages_);
        for (const std::string& name : store.Names()) store.RemoveTask(name);
    }
    std::string List() {
        return registry_.QueryString(platform::RootKey::LocalMachine, "Software\\Tavrel\\Orvik\\Settings", "Programs")
            .value_or("<none>");
    }
    // A stored field of a task; "<none>" when it is not there.
    std::string Value(const std::string& name, const char* field) {
        return registry_.QueryString(platform::RootKey::LocalMachine, "Software\\Tavrel\\Orvik\\" + name, field)
            .value_or("<none>");
    }
    bool Has(const std::string& name) {
        return registry_.KeyExists(platform::RootKey::LocalMachine, "Software\\Tavrel\\Orvik\\" + name);
    }

private:
    platform::Win32Registry registry_;
    fakes::FakeMessageSink messages_;
};

// The service "ZBD" as the service control manager reports it.
std::uint32_t ServiceState() {
    platform::Win32ServiceControl scm;
    std::uint32_t state = 0;
    return scm.QueryState("ZBD", state) == 0 ? state : 0;
}
bool BringServiceTo(std::uint32_t wanted) {
    platform::Win32ServiceControl scm;
    if (ServiceState() != wanted) {
        if (wanted == platform::kServiceRunning) scm.Start("ZBD");
        if (wanted == platform::kServiceStopped) scm.Stop("ZBD");
    }
    return WaitFor([&] { return ServiceState() == wanted; }, 30000);
}

// The start type of the service "ZBD" (2 automatic, 3 on demand, 4 disabled); 0 when it cannot be read.
DWORD StartType() {
    const win32::UniqueScHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager) return 0;
    const win32::UniqueScHandle service(::OpenServiceW(manager.get(), L"ZBD", SERVICE_QUERY_CONFIG));
    if (!service) return 0;
    std::vector<BYTE> buffer(8192);
    DWORD needed = 0;
    auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buffer.data());
    if (!::QueryServiceConfigW(service.get(), config, static_cast<DWORD>(buffer.size()), &needed)) return 0;
    return config->dwStartType;
}

std::string IniValue(const std::wstring& file, const wchar_t* section, const wchar_t* key) {
    wchar_t value[256] = L"";
    ::GetPrivateProfileStringW(section, key, L"<none>", value, 256, file.c_str());
    return win32::Narrow(value);
}

std::string ReadFile(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
int CountLines(const std::string& text) {
    int n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

class EditorGui : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        const std::wstring dir = ScreenshotDir();
        for (std::size_t at = dir.find(L'\\', 3);; at = dir.find(L'\\', at + 1)) {
            ::CreateDirectoryW(dir.substr(0, at).c_str(), nullptr);
            if (at == std::wstring::npos) break;
        }
    }

    void SetUp() override { ASSERT_FALSE(ProgramFolder().empty()) << "run through editor_gui.sh"; }
    void TearDown() override {
        BringServiceTo(platform::kServiceStopped);
        StoredTasks().RemoveAll();
    }

    // Starts zamber.exe in the program folder, waits through the splash and
    // opens the task editor from the menu.
    void OpenEditor() {
        ASSERT_TRUE(program.Start());
        ASSERT_TRUE(WaitFor(
            [&] {
                const auto frames = TopWindows(program.Id(), L"ZamberMainFrame");
                frame = frames.empty() ? nullptr : frames.front();
                return frame != nullptr;
            },
            kStartTime));
        const UINT command = MenuCommand(L"Task Hinzufügen/Entfernen");
        ASSERT_NE(command, 0u);
        ::PostMessageW(frame, WM_COMMAND, MAKEWPARAM(command, 0), 0);
        ASSERT_TRUE(WaitFor(
            [&] {
                for (HWND child : MdiChildren(frame)) {
                    if (ChildWithText(child, L"Taskliste") != nullptr) editor = child;
                }
                return editor != nullptr;
            },
            kActionTime));
        ::Sleep(300);
    }

    HWND Control(const std::wstring& text) const { return ChildWithText(editor, text); }
    // The controls of one class in the order of the window (Tab order).
    std::vector<HWND> Controls(const wchar_t* cls) const { return Children(editor, cls); }
    // The edit fields: name, path, parameters, interval, delay, windowStartField, windowEndField, fixedStartField.
    HWND Edit(int index) const { return Controls(L"Edit").at(static_cast<std::size_t>(index)); }
    HWND List() const { return Controls(L"ListBox").at(0); }
    HWND Progress() const { return Controls(PROGRESS_CLASSW).at(0); }
    HWND Kinds() const { return Controls(L"ComboBox").at(0); }

    void Notify(HWND control, WORD code) const {
        ::PostMessageW(editor, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(control), code), reinterpret_cast<LPARAM>(control));
    }
    void SelectEntry(const std::wstring& text) const {
        const auto index = ::SendMessageW(List(), LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                          reinterpret_cast<LPARAM>(text.c_str()));
        ASSERT_GE(index, 0) << "no entry";
        ::SendMessageW(List(), LB_SETCURSEL, static_cast<WPARAM>(index), 0);
        Notify(List(), LBN_SELCHANGE);
    }
    // Keystrokes into a field, one character after the other.
    static void Type(HWND edit, const std::wstring& keys) {
        for (wchar_t c : keys) ::PostMessageW(edit, WM_CHAR, c, 0);
    }
    // The message box of the program, once it shows.
    HWND WaitForBox() const {
        HWND box = nullptr;
        WaitFor(
            [&] {
                const auto boxes = TopWindows(program.Id(), L"#32770");
                box = boxes.empty() ? nullptr : boxes.front();
                return box != nullptr;
            },
            kActionTime);
        return box;
    }
    static std::wstring BoxText(HWND box) {
        std::wstring text;
        for (HWND child : Children(box, L"Static")) text += TextOf(child);
        return text;
    }
    bool Settled(const std::function<bool()>& condition) const { return WaitFor(condition, kActionTime); }
    // Sets a field's text at once, as a paste does.
    static void Paste(HWND edit, const std::wstring& text) {
        DWORD_PTR result = 0;
        ::SendMessageTimeoutW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_NORMAL, 5000, &result);
    }
    // Saves, answers Yes to the restart offer and waits until the panel shows the running service again.
    void SaveAndRestart(const wchar_t* saveCaption, const wchar_t* shot) {
        ::PostMessageW(Control(saveCaption), BM_CLICK, 0, 0);
        HWND box = WaitForBox();
        ASSERT_NE(box, nullptr) << "no restart offer";
        EXPECT_NE(BoxText(box).find(L"Um einen Task zu aktualisieren muss der Zamber Dienst neu gestartet werden"),
                  std::wstring::npos);
        EXPECT_EQ(::GetDlgItem(box, IDNO) != nullptr, true) << "Yes and No";
        if (shot != nullptr) {
            EXPECT_TRUE(SaveScreenshot(box, ScreenshotDir() + shot));
        }
        const ULONGLONG answered = ::GetTickCount64();
        ::PostMessageW(box, WM_COMMAND, IDYES, 0);
        EXPECT_TRUE(WaitFor(
            [&] {
                return TopWindows(program.Id(), L"#32770").empty() && Control(L"Dienst läuft...") != nullptr &&
                       !::IsWindowVisible(Progress()) && ServiceState() == platform::kServiceRunning;
            },
            45000))
            << "the service did not come back";
        std::printf("figures: restart from Yes to the running look took %llu ms\n",
                    static_cast<unsigned long long>(::GetTickCount64() - answered));
        EXPECT_TRUE(TopWindows(program.Id(), L"#32770").empty()) << BoxText(TopWindows(program.Id(), L"#32770").at(0));
    }

    Program program{WinePath(ZAMBER_EXE), ProgramFolder()};
    HWND frame = nullptr;
    HWND editor = nullptr;
};

// Two stored tasks; one is selected and shown, a wrong interval is refused,
// the kind list greys the program's fields; screenshots of each state.
TEST_F(EditorGui, ListsSelectsChecksAndDrawsTheEditor) {
    StoredTasks store;
    TaskSettings backup;
    backup.enabled = true;
    backup.path = "C:\\Programme\\Sicherung\\sichern.exe";
    backup.parameters = "/alles /still";
    backup.interval = "30M";
    backup.delay = "2M";
    backup.moreSettings = true;
    backup.monday = backup.tuesday = backup.wednesday = backup.thursday = backup.friday = true;
    backup.timeWindow = true;
    backup.windowStart = dates::FromParts(1899, 12, 30, 8, 0, 0);
    backup.windowEnd = dates::FromParts(1899, 12, 30, 17, 30, 0);
    store.Save("Tagessicherung", backup);
    ASSERT_TRUE(BringServiceTo(platform::kServiceStopped));
    TaskSettings reboot;
    reboot.enabled = false;  // never carried out, whatever starts the service
    reboot.interval = "7D";
    reboot.kind = TaskKind::Reboot;
    store.Save("Neustart", reboot);

    OpenEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(TextOf(editor), kTitle);
    RECT client;
    ::GetClientRect(editor, &client);
    // 9840 x 8580 twips at 96 DPI (a row for where the program runs and for catching up below
    // the days); the frame wine gives an MDI child may take a pixel on each side.
    EXPECT_NEAR(client.right, 656, 2);
    EXPECT_NEAR(client.bottom, 572, 2);

    // The list sorted, nothing selected, a new normal task prepared.
    ASSERT_EQ(::SendMessageW(List(), LB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(::SendMessageW(List(), LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_NE(Control(L"<<       Task hinzufügen"), nullptr);
    EXPECT_EQ(::SendMessageW(Kinds(), CB_GETCURSEL, 0, 0), 0);
    EXPECT_TRUE(::IsWindowVisible(Control(L"Dienst gestoppt")));
    EXPECT_NE(Control(L"Dienst starten"), nullptr);
    EXPECT_FALSE(::IsWindowEnabled(Edit(5))) << "Time1 starts switched off";
    EXPECT_FALSE(::IsWindowVisible(Control(L"Orvik Aktiviert")));
    EXPECT_TRUE(SaveScreenshot(frame, ScreenshotDir() + L"\\editor_opened.png"));

    SelectEntry(L"Tagessicherung");
    ASSERT_TRUE(Settled([&] { return TextOf(Edit(0)) == L"Tagessicherung"; }));
    EXPECT_NE(Control(L"<<     Task aktualisieren"), nullptr);
    EXPECT_EQ(TextOf(Edit(1)), L"C:\\Programme\\Sicherung\\sichern.exe");
    EXPECT_EQ(TextOf(Edit(2)), L"/alles /still");
    EXPECT_EQ(TextOf(Edit(3)), L"30M");
    EXPECT_EQ(TextOf(Edit(4)), L"2M");
    EXPECT_EQ(TextOf(Edit(5)), L"08:00:00");
    EXPECT_EQ(TextOf(Edit(6)), L"17:30:00");
    EXPECT_TRUE(::IsWindowEnabled(Edit(5)));
    EXPECT_TRUE(::IsWindowEnabled(Edit(6)));
    EXPECT_FALSE(::IsWindowEnabled(Edit(7)));
    for (const wchar_t* day : {L"Montag", L"Freitag"}) {
        EXPECT_EQ(::SendMessageW(Control(day), BM_GETCHECK, 0, 0), BST_CHECKED) << day;
    }
    EXPECT_EQ(::SendMessageW(Control(L"Sonntag"), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(::SendMessageW(Control(L"Startzeit/Endzeit"), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_TRUE(SaveScreenshot(frame, ScreenshotDir() + L"\\editor_selected.png"));

    // Typed into the interval field: a digit as the third character is
    // refused with the format message and the field starts anew.
    ::SendMessageW(Edit(3), EM_SETSEL, 0, -1);
    Type(Edit(3), L"123");
    HWND box = WaitForBox();
    ASSERT_NE(box, nullptr) << "no message for 123";
    EXPECT_EQ(TextOf(box), kTitle);
    EXPECT_NE(BoxText(box).find(L"NN -> Intervaldauer (1-99)"), std::wstring::npos);
    EXPECT_TRUE(SaveScreenshot(box, ScreenshotDir() + L"\\editor_interval_message.png"));
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(Settled([&] { return TopWindows(program.Id(), L"#32770").empty(); }));
    EXPECT_TRUE(Settled([&] { return TextOf(Edit(3)).empty(); }));
    Type(Edit(3), L"5m");
    EXPECT_TRUE(Settled([&] { return TextOf(Edit(3)) == L"5m"; }));
    EXPECT_TRUE(TopWindows(program.Id(), L"#32770").empty());

    // "Weitere Einstellungen" off: the panel and its fields grey out, the values stay.
    ::PostMessageW(Control(L"Weitere Einstellungen"), BM_CLICK, 0, 0);
    EXPECT_TRUE(Settled([&] { return !::IsWindowEnabled(Control(L"Montag")); }));
    EXPECT_FALSE(::IsWindowEnabled(Edit(5)));
    EXPECT_EQ(::SendMessageW(Control(L"Montag"), BM_GETCHECK, 0, 0), BST_CHECKED);

    // "Reboot Task": the default name, path, delay and parameters greyed with their texts.
    ::SendMessageW(Kinds(), CB_SETCURSEL, 1, 0);
    Notify(Kinds(), CBN_SELCHANGE);
    EXPECT_TRUE(Settled([&] { return TextOf(Edit(0)) == L"RebootTask"; }));
    EXPECT_FALSE(::IsWindowEnabled(Edit(1)));
    EXPECT_FALSE(::IsWindowEnabled(Edit(2)));
    EXPECT_FALSE(::IsWindowEnabled(Edit(4)));
    EXPECT_EQ(TextOf(Edit(1)), L"C:\\Programme\\Sicherung\\sichern.exe");
    EXPECT_TRUE(SaveScreenshot(frame, ScreenshotDir() + L"\\editor_reboot_kind.png"));

    // A name longer than a registry key name is refused with its message; nothing is stored.
    Paste(Edit(0), std::wstring(256, L'N'));
    ::PostMessageW(Control(L"<<     Task aktualisieren"), BM_CLICK, 0, 0);
    box = WaitForBox();
    ASSERT_NE(box, nullptr) << "no message for a name of 256 characters";
    EXPECT_NE(BoxText(box).find(L"Der Name eines Tasks darf höchstens 255 Zeichen lang sein."), std::wstring::npos)
        << win32::Narrow(BoxText(box));
    EXPECT_TRUE(SaveScreenshot(box, ScreenshotDir() + L"\\editor_name_too_long.png"));
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(Settled([&] { return TopWindows(program.Id(), L"#32770").empty(); }));
    EXPECT_EQ(store.List(), "Tagessicherung,Neustart");
    EXPECT_EQ(::SendMessageW(List(), LB_GETCOUNT, 0, 0), 2);

    // "Neuen Task erstellen": everything empty, back to adding.
    ::PostMessageW(Control(L"Neuen Task erstellen"), BM_CLICK, 0, 0);
    EXPECT_TRUE(Settled([&] { return TextOf(Edit(1)).empty(); }));
    EXPECT_NE(Control(L"<<       Task hinzufügen"), nullptr);
    EXPECT_EQ(::SendMessageW(Kinds(), CB_GETCURSEL, 0, 0), 0);
    EXPECT_TRUE(::IsWindowEnabled(Edit(1)));

    // Closing the editor keeps its place; the program ends normally.
    ::PostMessageW(editor, WM_CLOSE, 0, 0);
    EXPECT_TRUE(Settled([&] { return MdiChildren(frame).empty(); }));
    HKEY key = nullptr;
    EXPECT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\VB and VBA Program Settings\\zamber\\frmTestSched", 0,
                              KEY_READ, &key),
              ERROR_SUCCESS);
    if (key != nullptr) ::RegCloseKey(key);
    ::PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.WaitForExit(kStartTime), 0u);
}

// The run options: a new task's defaults, a task stored without them shows
// what it does; the options chosen are stored in their one form and shown
// again, an unreadable time limit is refused with its message, and a kind
// that starts no program greys them; screenshots of the frame and the message.
TEST_F(EditorGui, TheRunOptionsAreStoredAndShownAgain) {
    StoredTasks store;
    store.RemoveAll();
    ASSERT_TRUE(BringServiceTo(platform::kServiceStopped));
    const std::wstring exe = ProgramFolder() + L"\\zambersvc.exe";
    TaskSettings old;
    old.enabled = true;
    old.path = win32::Narrow(exe);
    old.interval = "1H";
    store.Save("Alt", old);
    ASSERT_EQ(store.Value("Alt", "Overlap"), "<none>");

    OpenEditor();
    ASSERT_NE(editor, nullptr);
    const HWND overlap = Controls(L"ComboBox").at(1);
    const HWND timeLimit = Edit(8);
    const HWND successCodes = Edit(9);
    auto shows = [&](LRESULT entry, const wchar_t* limit, const wchar_t* codes) {
        return ::SendMessageW(overlap, CB_GETCURSEL, 0, 0) == entry && TextOf(timeLimit) == limit &&
               TextOf(successCodes) == codes;
    };
    EXPECT_NE(Control(L"Ausführung"), nullptr);
    EXPECT_NE(Control(L"Wenn der letzte Lauf noch läuft:"), nullptr);
    EXPECT_NE(Control(L"(leer: keins; z. B. 30M, 2H)"), nullptr);
    ASSERT_EQ(::SendMessageW(overlap, CB_GETCOUNT, 0, 0), 3);
    for (const auto& [entry, caption] : {std::pair{0, L"Trotzdem starten"}, {1, L"Nicht starten"}, {2, L"Beenden und neu starten"}}) {
        wchar_t text[64] = L"";
        ::SendMessageW(overlap, CB_GETLBTEXT, static_cast<WPARAM>(entry), reinterpret_cast<LPARAM>(text));
        EXPECT_EQ(std::wstring(text), caption) << entry;
    }
    EXPECT_TRUE(shows(1, L"", L"0")) << "a new task: Nicht starten, no limit, 0";
    EXPECT_TRUE(::IsWindowEnabled(overlap));
    EXPECT_TRUE(::IsWindowEnabled(timeLimit));

    SelectEntry(L"Alt");
    EXPECT_TRUE(Settled([&] { return TextOf(Edit(0)) == L"Alt" && shows(0, L"", L"0"); }))
        << "stored without them: Trotzdem starten, no limit, 0";

    // A new task with all three options chosen.
    ::PostMessageW(Control(L"Neuen Task erstellen"), BM_CLICK, 0, 0);
    ASSERT_TRUE(Settled([&] { return TextOf(Edit(0)).empty() && shows(1, L"", L"0"); }));
    Type(Edit(0), L"Neu");
    Paste(Edit(1), exe);
    Type(Edit(3), L"5m");
    ::SendMessageW(overlap, CB_SETCURSEL, 2, 0);
    Notify(overlap, CBN_SELCHANGE);
    Type(timeLimit, L"30m");
    ::SendMessageW(successCodes, EM_SETSEL, 0, -1);
    Type(successCodes, L"0,3010");
    ASSERT_TRUE(Settled([&] { return TextOf(Edit(3)) == L"5m" && shows(2, L"30m", L"0,3010"); }))
        << win32::Narrow(TextOf(timeLimit)) << " " << win32::Narrow(TextOf(successCodes));
    EXPECT_TRUE(SaveScreenshot(frame, ScreenshotDir() + L"\\editor_run_options.png"));
    ::PostMessageW(Control(L"<<       Task hinzufügen"), BM_CLICK, 0, 0);
    ASSERT_TRUE(Settled([&] { return store.Value("Neu", "Overlap") != "<none>"; })) << "not saved";
    EXPECT_TRUE(TopWindows(program.Id(), L"#32770").empty());
    EXPECT_EQ(store.Value("Neu", "Overlap"), "Restart");
    EXPECT_EQ(store.Value("Neu", "MaxRunTime"), "30M");
    EXPECT_EQ(store.Value("Neu", "SuccessCodes"), "0,3010");
    EXPECT_EQ(store.Value("Alt", "Overlap"), "<none>") << "the other task untouched";
    EXPECT_TRUE(Settled([&] { return shows(2, L"30M", L"0,3010"); })) << "shown as stored";

    // A time limit without a unit is refused; the stored one stays.
    ::SendMessageW(timeLimit, EM_SETSEL, 0, -1);
    Type(timeLimit, L"45");
    ASSERT_TRUE(Settled([&] { return TextOf(timeLimit) == L"45"; }));
    ::PostMessageW(Control(L"<<     Task aktualisieren"), BM_CLICK, 0, 0);
    HWND box = WaitForBox();
    ASSERT_NE(box, nullptr) << "no message for a time limit of 45";
    EXPECT_NE(BoxText(box).find(L"Das Feld \"Zeitlimit\" enthält kein gültiges Zeitlimit."), std::wstring::npos)
        << win32::Narrow(BoxText(box));
    EXPECT_TRUE(SaveScreenshot(box, ScreenshotDir() + L"\\editor_invalid_time_limit.png"));
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(Settled([&] { return TopWindows(program.Id(), L"#32770").empty(); }));
    EXPECT_EQ(store.Value("Neu", "MaxRunTime"), "30M");
    EXPECT_EQ(TextOf(timeLimit), L"45") << "the field keeps what was typed";

    // Shown again from the store after another task was shown.
    SelectEntry(L"Alt");
    ASSERT_TRUE(Settled([&] { return TextOf(Edit(0)) == L"Alt" && shows(0, L"", L"0"); }));
    SelectEntry(L"Neu");
    EXPECT_TRUE(Settled([&] { return TextOf(Edit(0)) == L"Neu" && shows(2, L"30M", L"0,3010"); }));

    // A reboot task starts no program: the options grey out.
    ::SendMessageW(Kinds(), CB_SETCURSEL, 1, 0);
    Notify(Kinds(), CBN_SELCHANGE);
    // The editor greys them one after the other: all three are waited for.
    EXPECT_TRUE(Settled([&] {
        return !::IsWindowEnabled(overlap) && !::IsWindowEnabled(timeLimit) && !::IsWindowEnabled(successCodes);
    }));
    EXPECT_TRUE(SaveScreenshot(frame, ScreenshotDir() + L"\\editor_run_options_reboot.png"));

    ::PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.WaitForExit(kStartTime), 0u);
}

// The editor and the settings dialog worked with the keyboard and the mouse
// as a user works them: the focus stays where the user was (after a message
// box, the file dialog, another child window, another program), the save
// checks name what is missing and store nothing, Enter and Esc and the arrow
// keys work in the settings dialog, a refused service start is shown and the
// program goes on, and a double click on the service button starts it once.
TEST_F(EditorGui, KeyboardFocusAndTheServiceButtonAsAUserWorksThem) {
    StoredTasks store;
    store.RemoveAll();
    const std::string noTasks = store.List();
    ASSERT_TRUE(BringServiceTo(platform::kServiceStopped));
    const std::wstring folder = ProgramFolder();
    const std::wstring batch = folder + L"\\nichts.bat";
    {
        std::ofstream bat(std::filesystem::path(batch), std::ios::binary);
        bat << "rem nothing\r\n";
    }
    OpenEditor();
    ASSERT_NE(editor, nullptr);
    const auto focus = [&] { return FocusOf(frame); };
    const auto focusIs = [&](HWND wanted) { return Settled([&] { return focus() == wanted; }); };
    const auto noBox = [&] { return Settled([&] { return TopWindows(program.Id(), L"#32770").empty(); }); };
    const auto name = [](HWND hwnd) { return win32::Narrow(ClassOf(hwnd) + L" \"" + TextOf(hwnd) + L"\""); };

    // A refused entry: after the message the focus is back in the field typed in.
    ClickOn(Edit(3));
    ASSERT_TRUE(focusIs(Edit(3))) << name(focus());
    TypeKeys(L"123");
    HWND box = WaitForBox();
    ASSERT_NE(box, nullptr) << "no message for 123";
    PressKey(VK_RETURN);
    ASSERT_TRUE(noBox());
    EXPECT_TRUE(focusIs(Edit(3))) << name(focus());
    TypeKeys(L"5m");
    EXPECT_TRUE(Settled([&] { return TextOf(Edit(3)) == L"5m"; })) << win32::Narrow(TextOf(Edit(3)));

    // "Nur Startzeit" with a start time, then "Weitere Einstellungen" off
    // again: the service would go by the interval, so it is asked for.
    ClickOn(Edit(0));
    TypeKeys(L"Frühstart");
    Paste(Edit(1), batch);
    Paste(Edit(3), L"");
    ClickOn(Control(L"Weitere Einstellungen"));
    ClickOn(Control(L"täglich"));
    ClickOn(Control(L"Nur Startzeit"));
    ASSERT_TRUE(Settled([&] { return ::IsWindowEnabled(Edit(7)) && !::IsWindowEnabled(Edit(3)); }));
    ClickOn(Edit(7));
    TypeKeys(L"08:00:00");
    ClickOn(Control(L"Weitere Einstellungen"));
    ASSERT_TRUE(Settled([&] { return ::IsWindowEnabled(Edit(3)) && !::IsWindowEnabled(Edit(7)); }));
    EXPECT_EQ(::SendMessageW(Control(L"Nur Startzeit"), BM_GETCHECK, 0, 0), BST_CHECKED) << "kept, greyed";
    HWND save = Control(L"<<       Task hinzufügen");
    ClickOn(save);
    box = WaitForBox();
    ASSERT_NE(box, nullptr) << "saved without an interval";
    EXPECT_NE(BoxText(box).find(L"- Intervalle"), std::wstring::npos) << win32::Narrow(BoxText(box));
    EXPECT_TRUE(SaveScreenshot(box, ScreenshotDir() + L"\\editor_start_time_needs_interval.png"));
    PressKey(VK_RETURN);
    ASSERT_TRUE(noBox());
    EXPECT_EQ(store.List(), noTasks) << "stored";
    EXPECT_TRUE(focusIs(save)) << name(focus());

    // An interval that is no code: the message names the field.
    ClickOn(Edit(3));
    TypeKeys(L"5x");
    ClickOn(save);
    box = WaitForBox();
    ASSERT_NE(box, nullptr) << "saved with 5x";
    EXPECT_NE(BoxText(box).find(L"Das Feld \"Intervalle\" enthält kein gültiges Intervall."), std::wstring::npos)
        << win32::Narrow(BoxText(box));
    EXPECT_TRUE(SaveScreenshot(box, ScreenshotDir() + L"\\editor_invalid_interval.png"));
    PressKey(VK_RETURN);
    ASSERT_TRUE(noBox());
    EXPECT_EQ(store.List(), noTasks) << "stored";
    EXPECT_TRUE(focusIs(save)) << name(focus());

    // With a valid interval the task is stored as the service runs it: by its
    // interval, the greyed "Nur Startzeit" counting for nothing. Filled in
    // again, the interval is the field switched on.
    Paste(Edit(3), L"");
    ClickOn(Edit(3));
    TypeKeys(L"5m");
    ClickOn(save);
    ASSERT_TRUE(Settled([&] { return store.Has("Frühstart"); })) << "not saved";
    ::Sleep(700);
    // The offer to start the service (when it shows) is answered No.
    for (HWND offer : TopWindows(program.Id(), L"#32770")) {
        EXPECT_NE(BoxText(offer).find(L"Möchten Sie den Zamber Dienst starten"), std::wstring::npos)
            << win32::Narrow(BoxText(offer));
        ::PostMessageW(offer, WM_COMMAND, IDNO, 0);
    }
    ASSERT_TRUE(noBox());
    EXPECT_EQ(store.Value("Frühstart", "Interval"), "5M");
    EXPECT_EQ(store.Value("Frühstart", "EnhancedOptions"), "False");
    EXPECT_EQ(ServiceState(), static_cast<std::uint32_t>(platform::kServiceStopped)) << "No started it";
    SelectEntry(L"Frühstart");
    EXPECT_TRUE(Settled([&] {
        return TextOf(Edit(3)) == L"5M" && ::IsWindowEnabled(Edit(3)) && !::IsWindowEnabled(Edit(7)) &&
               ::SendMessageW(Control(L"Weitere Einstellungen"), BM_GETCHECK, 0, 0) == BST_UNCHECKED;
    })) << "interval " << win32::Narrow(TextOf(Edit(3)));

    // The file dialog, cancelled: the focus is back on the button that opened it.
    HWND browse = Control(L" ...");
    ClickOn(browse);
    ASSERT_NE(WaitForBox(), nullptr) << "no file dialog";
    PressKey(VK_ESCAPE);
    ASSERT_TRUE(noBox());
    EXPECT_TRUE(focusIs(browse)) << name(focus());

    // Another child window and back; another program and back.
    ClickOn(Edit(2));
    ASSERT_TRUE(focusIs(Edit(2)));
    ::PostMessageW(frame, WM_COMMAND, MAKEWPARAM(MenuCommand(L"Log Datei ansehen"), 0), 0);
    ASSERT_TRUE(Settled([&] { return MdiChildren(frame).size() == 2 && !::IsChild(editor, focus()); }));
    ::PostMessageW(frame, WM_COMMAND, MAKEWPARAM(MenuCommand(L"Task Hinzufügen/Entfernen"), 0), 0);
    EXPECT_TRUE(focusIs(Edit(2))) << name(focus());
    HWND other = ::CreateWindowExW(0, L"STATIC", L"Ein anderes Programm", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50,
                                   300, 200, nullptr, nullptr, nullptr, nullptr);
    ::SetForegroundWindow(other);
    EXPECT_TRUE(Settled([&] { return ::GetForegroundWindow() == other; }));
    ::SetForegroundWindow(frame);
    EXPECT_TRUE(Settled([&] { return ::GetForegroundWindow() == frame; }));
    EXPECT_TRUE(focusIs(Edit(2))) << name(focus());
    ::DestroyWindow(other);

    // The opened kind list is white like any list; Esc closes it.
    ClickOn(Kinds());
    HWND dropped = nullptr;
    ASSERT_TRUE(Settled([&] {
        const auto lists = TopWindows(program.Id(), L"ComboLBox");
        dropped = lists.empty() ? nullptr : lists.front();
        return dropped != nullptr;
    }));
    RECT list;
    ::GetClientRect(dropped, &list);
    EXPECT_TRUE(SaveScreenshot(frame, ScreenshotDir() + L"\\editor_kind_list_open.png"));
    EXPECT_EQ(ScreenColorAt(dropped, list.right - 4, list.bottom - 4), RGB(255, 255, 255));
    PressKey(VK_ESCAPE);
    EXPECT_TRUE(Settled([&] { return TopWindows(program.Id(), L"ComboLBox").empty(); }));
    EXPECT_EQ(::SendMessageW(Kinds(), CB_GETCURSEL, 0, 0), 0);

    // Esc in the editor does nothing.
    ClickOn(Edit(2));
    PressKey(VK_ESCAPE);
    ::Sleep(500);
    EXPECT_EQ(MdiChildren(frame).size(), 2u);
    EXPECT_TRUE(TopWindows(program.Id(), L"#32770").empty());

    // The settings dialog: the arrow keys move the choice, the group is one
    // tab stop, Enter is "OK", Esc is "Abbrechen".
    const std::wstring ini = folder + L"\\Options.ini";
    const auto openSettings = [&]() -> HWND {
        ::PostMessageW(frame, WM_COMMAND, MAKEWPARAM(MenuCommand(L"Konfigurieren"), 0), 0);
        HWND dialog = nullptr;
        Settled([&] {
            for (HWND child : MdiChildren(frame)) {
                if (ChildWithText(child, L"Übernehmen") != nullptr) dialog = child;
            }
            return dialog != nullptr;
        });
        ::Sleep(300);
        return dialog;
    };
    const auto checked = [](HWND button) { return ::SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED; };
    HWND dialog = openSettings();
    ASSERT_NE(dialog, nullptr);
    HWND manual = ChildWithText(dialog, L"Manuell");
    HWND disabled = ChildWithText(dialog, L"Deaktiviert");
    ClickOn(manual);
    ASSERT_TRUE(Settled([&] { return checked(manual) && focus() == manual; }));
    PressKey(VK_DOWN);
    EXPECT_TRUE(Settled([&] { return checked(disabled) && !checked(manual) && focus() == disabled; }));
    PressKey(VK_UP);
    EXPECT_TRUE(Settled([&] { return checked(manual) && focus() == manual; }));
    PressKey(VK_TAB);
    EXPECT_TRUE(focusIs(ChildWithText(dialog, L"Geplanter Task im eigenen Programmfenster starten"))) << name(focus());
    PressKey(VK_TAB, true);
    EXPECT_TRUE(focusIs(manual)) << "one tab stop, the selected button: " << name(focus());
    EXPECT_TRUE(SaveScreenshot(frame, ScreenshotDir() + L"\\settings_keyboard.png"));
    PressKey(VK_RETURN);
    EXPECT_TRUE(Settled([&] { return !::IsWindow(dialog); })) << "Enter did not close the dialog";
    EXPECT_EQ(IniValue(ini, L"Section0", L"StartType"), "Manuell");
    EXPECT_EQ(StartType(), static_cast<DWORD>(SERVICE_DEMAND_START));

    dialog = openSettings();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(checked(ChildWithText(dialog, L"Manuell")));
    ClickOn(ChildWithText(dialog, L"Automatisch"));
    PressKey(VK_ESCAPE);
    EXPECT_TRUE(Settled([&] { return !::IsWindow(dialog); })) << "Esc did not close the dialog";
    EXPECT_EQ(IniValue(ini, L"Section0", L"StartType"), "Manuell") << "Esc applied";
    EXPECT_EQ(StartType(), static_cast<DWORD>(SERVICE_DEMAND_START));

    // A disabled service: "Dienst starten" shows why it cannot start, and the program goes on.
    dialog = openSettings();
    ASSERT_NE(dialog, nullptr);
    ClickOn(ChildWithText(dialog, L"Deaktiviert"));
    PressKey(VK_RETURN);
    ASSERT_TRUE(Settled([&] { return !::IsWindow(dialog) && StartType() == SERVICE_DISABLED; }));
    HWND service = Control(L"Dienst starten");
    ClickOn(service);
    box = WaitForBox();
    ASSERT_NE(box, nullptr) << "no message for a disabled service";
    EXPECT_NE(BoxText(box).find(L"Der Zamber Dienst konnte nicht gestartet werden."), std::wstring::npos)
        << win32::Narrow(BoxText(box));
    EXPECT_NE(BoxText(box).find(L"1058"), std::wstring::npos) << win32::Narrow(BoxText(box));
    EXPECT_TRUE(SaveScreenshot(box, ScreenshotDir() + L"\\editor_start_refused.png"));
    PressKey(VK_RETURN);
    ASSERT_TRUE(noBox());
    EXPECT_EQ(program.WaitForExit(500), static_cast<DWORD>(STILL_ACTIVE)) << "the program ended";
    EXPECT_TRUE(Settled([&] { return Control(L"Dienst gestoppt") != nullptr && Control(L"Dienst starten") == service; }));
    EXPECT_TRUE(focusIs(service)) << name(focus());
    EXPECT_EQ(ServiceState(), static_cast<std::uint32_t>(platform::kServiceStopped));
    dialog = openSettings();
    ASSERT_NE(dialog, nullptr);
    ClickOn(ChildWithText(dialog, L"Manuell"));
    PressKey(VK_RETURN);
    ASSERT_TRUE(Settled([&] { return !::IsWindow(dialog) && StartType() == SERVICE_DEMAND_START; }));

    // A double click on "Dienst starten": one start, not a start and a stop.
    ClickOn(service, true);
    EXPECT_TRUE(Settled([&] {
        return ServiceState() == platform::kServiceRunning && Control(L"Dienst läuft...") != nullptr &&
               ::IsWindowEnabled(service);
    })) << "state " << ServiceState();
    ::Sleep(2000);
    EXPECT_EQ(ServiceState(), static_cast<std::uint32_t>(platform::kServiceRunning));
    EXPECT_EQ(TextOf(service), L"Dienst stoppen");
    EXPECT_EQ(IniValue(folder + L"\\Options.ini", L"Section1", L"Service"), "running");
    EXPECT_TRUE(focusIs(service)) << "the button has the focus again: " << name(focus());
    EXPECT_TRUE(SaveScreenshot(frame, ScreenshotDir() + L"\\editor_after_double_click.png"));

    ::PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.WaitForExit(kStartTime), 0u);
}

// From end to end: with the service running, a normal task (a batch file that
// writes a marker) is typed into the editor and saved; Yes to the restart
// offer restarts the service, which then runs the task. Renamed, the task
// runs under its new name.
TEST_F(EditorGui, ATaskTypedIntoTheEditorIsCarriedOutByTheService) {
    StoredTasks store;
    store.RemoveAll();
    const std::wstring folder = ProgramFolder();
    const std::wstring marker = folder + L"\\marker.txt";
    const std::wstring log = folder + L"\\LogFile.txt";
    ::DeleteFileW(marker.c_str());
    ::DeleteFileW(log.c_str());
    {
        std::ofstream bat(std::filesystem::path(folder + L"\\marker.bat"), std::ios::binary);
        bat << "echo %TIME%>>\"" << win32::Narrow(marker) << "\"\r\n";
    }
    ASSERT_TRUE(BringServiceTo(platform::kServiceRunning));

    OpenEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_NE(Control(L"Dienst läuft..."), nullptr);
    EXPECT_NE(Control(L"Dienst stoppen"), nullptr);
    EXPECT_FALSE(::IsWindowVisible(Progress()));

    Type(Edit(0), L"Markierung");
    Paste(Edit(1), folder + L"\\marker.bat");
    Type(Edit(3), L"2s");
    ::PostMessageW(Control(L"Aktiviert"), BM_CLICK, 0, 0);
    ASSERT_TRUE(Settled([&] {
        return TextOf(Edit(0)) == L"Markierung" && TextOf(Edit(3)) == L"2s" &&
               ::SendMessageW(Control(L"Aktiviert"), BM_GETCHECK, 0, 0) == BST_CHECKED;
    }));
    EXPECT_TRUE(TopWindows(program.Id(), L"#32770").empty());
    EXPECT_TRUE(SaveScreenshot(frame, ScreenshotDir() + L"\\editor_new_task.png"));

    SaveAndRestart(L"<<       Task hinzufügen", L"\\editor_restart_question.png");
    EXPECT_EQ(store.List(), "Markierung");
    EXPECT_NE(Control(L"<<     Task aktualisieren"), nullptr);
    EXPECT_EQ(TextOf(Edit(3)), L"2S") << "shown as stored";
    EXPECT_EQ(::SendMessageW(List(), LB_GETCURSEL, 0, 0), 0);

    // The restarted service runs the task about every two seconds.
    EXPECT_TRUE(WaitFor([&] { return CountLines(ReadFile(marker)) >= 3; }, 20000))
        << CountLines(ReadFile(marker)) << " marker lines";
    EXPECT_NE(ReadFile(log).find("Task: <Markierung> wurde ausgef\xfchrt."), std::string::npos) << ReadFile(log);
    EXPECT_TRUE(SaveScreenshot(frame, ScreenshotDir() + L"\\editor_service_running.png"));

    // Renamed: the old name goes, the service runs the task under the new one.
    ::SendMessageW(Edit(0), EM_SETSEL, 0, -1);
    Type(Edit(0), L"Umbenannt");
    ASSERT_TRUE(Settled([&] { return TextOf(Edit(0)) == L"Umbenannt"; }));
    SaveAndRestart(L"<<     Task aktualisieren", nullptr);
    EXPECT_EQ(store.List(), "Umbenannt");
    EXPECT_FALSE(store.Has("Markierung"));
    EXPECT_EQ(::SendMessageW(List(), LB_GETCOUNT, 0, 0), 1);
    EXPECT_TRUE(WaitFor([&] { return ReadFile(log).find("Task: <Umbenannt> wurde ausgef\xfchrt.") != std::string::npos; },
                        20000))
        << ReadFile(log);

    // The panel's button stops the service.
    ::PostMessageW(Control(L"Dienst stoppen"), BM_CLICK, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return ServiceState() == platform::kServiceStopped; }, 30000));
    EXPECT_TRUE(Settled([&] { return Control(L"Dienst gestoppt") != nullptr; }));
    ::PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.WaitForExit(kStartTime), 0u);
}

// A program in a folder every user may change: saving shows the warning and
// asks; "Nein" stores nothing, "Ja" stores the task.
TEST_F(EditorGui, AProgramUsersMayChangeIsSavedOnlyAfterTheWarning) {
    StoredTasks store;
    store.RemoveAll();
    const std::wstring open = L"C:\\Frei f\u00fcr alle";
    ::CreateDirectoryW(open.c_str(), nullptr);
    {
        std::ofstream bat(std::filesystem::path(open + L"\\job.bat"), std::ios::binary);
        bat << "echo x\r\n";
    }
    // Everyone may change the folder, as on a drive's root (wine keeps it as the folder's mode).
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(A;OICI;FA;;;WD)(A;OICI;FA;;;BA)",
                                                                       SDDL_REVISION_1, &descriptor, nullptr));
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    ::GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
    std::wstring openPath = open;
    ASSERT_EQ(::SetNamedSecurityInfoW(openPath.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                      dacl, nullptr),
              static_cast<DWORD>(ERROR_SUCCESS));
    ::LocalFree(descriptor);

    OpenEditor();
    ASSERT_NE(editor, nullptr);
    Type(Edit(0), L"Offen");
    Paste(Edit(1), open + L"\\job.bat");
    Type(Edit(3), L"5m");
    ASSERT_TRUE(Settled([&] { return TextOf(Edit(0)) == L"Offen" && TextOf(Edit(3)) == L"5m"; }));
    ::PostMessageW(Control(L"<<       Task hinzuf\u00fcgen"), BM_CLICK, 0, 0);
    HWND box = WaitForBox();
    ASSERT_NE(box, nullptr) << "no warning";
    const std::wstring text = BoxText(box);
    EXPECT_NE(text.find(L"kann von Benutzern ohne Administratorrechte ge\u00e4ndert werden"), std::wstring::npos)
        << win32::Narrow(text);
    EXPECT_NE(text.find(L"\"Jeder\" darf"), std::wstring::npos) << win32::Narrow(text);
    EXPECT_NE(text.find(L"M\u00f6chten Sie den Task trotzdem speichern?"), std::wstring::npos);
    EXPECT_NE(::GetDlgItem(box, IDNO), nullptr) << "Yes and No";
    EXPECT_TRUE(SaveScreenshot(box, ScreenshotDir() + L"\\editor_writable_program.png"));
    ::PostMessageW(box, WM_COMMAND, IDNO, 0);
    ASSERT_TRUE(Settled([&] { return TopWindows(program.Id(), L"#32770").empty(); }));
    EXPECT_FALSE(store.Has("Offen")) << "declined: nothing stored";

    ::PostMessageW(Control(L"<<       Task hinzuf\u00fcgen"), BM_CLICK, 0, 0);
    box = WaitForBox();
    ASSERT_NE(box, nullptr) << "no warning the second time";
    ::PostMessageW(box, WM_COMMAND, IDYES, 0);
    // Any offer to start the service after the first task is declined.
    EXPECT_TRUE(WaitFor(
        [&] {
            for (HWND next : TopWindows(program.Id(), L"#32770")) ::PostMessageW(next, WM_COMMAND, IDNO, 0);
            return store.List() == "Offen";
        },
        kActionTime))
        << store.List();
    EXPECT_EQ(store.Value("Offen", "Path"), win32::Narrow(open + L"\\job.bat"));
    ::PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.WaitForExit(kStartTime), 0u);
}

// Another program writes while the editor is open: a task it added and a
// value it changed survive a save of another task in the editor, and a save
// of a task it changed since the editor showed it asks first.
TEST_F(EditorGui, ChangesOfAnotherProgramSurviveASaveInTheEditor) {
    StoredTasks store;
    store.RemoveAll();
    ASSERT_TRUE(BringServiceTo(platform::kServiceStopped));
    const std::wstring folder = ProgramFolder();
    {
        std::ofstream bat(std::filesystem::path(folder + L"\\marker.bat"), std::ios::binary);
        bat << "echo x\r\n";
    }
    TaskSettings task;  // switched off: nothing runs
    task.path = win32::Narrow(folder + L"\\marker.bat");
    task.interval = "30M";
    store.Save("Anton", task);
    store.Save("Berta", task);

    OpenEditor();
    ASSERT_NE(editor, nullptr);
    SelectEntry(L"Anton");
    ASSERT_TRUE(Settled([&] { return TextOf(Edit(0)) == L"Anton" && TextOf(Edit(3)) == L"30M"; }));

    // zamberctl (or another editor) adds a task and changes another one now.
    TaskSettings other = task;
    other.interval = "45M";
    store.Save("Caesar", other);
    store.Save("Berta", other);

    // Anton's interval changed in the editor and saved; any offer to start the service declined.
    const auto saveAnton = [&](const std::wstring& interval) {
        Paste(Edit(3), interval);
        ASSERT_TRUE(Settled([&] { return TextOf(Edit(3)) == interval; }));
        ::PostMessageW(Control(L"<<     Task aktualisieren"), BM_CLICK, 0, 0);
    };
    saveAnton(L"20M");
    EXPECT_TRUE(WaitFor(
        [&] {
            for (HWND box : TopWindows(program.Id(), L"#32770")) ::PostMessageW(box, WM_COMMAND, IDNO, 0);
            return store.Value("Anton", "Interval") == "20M";
        },
        kActionTime))
        << store.Value("Anton", "Interval");
    EXPECT_EQ(store.List(), "Anton,Berta,Caesar") << "the added task stays listed";
    EXPECT_TRUE(store.Has("Caesar"));
    EXPECT_EQ(store.Value("Berta", "Interval"), "45M") << "the other program's change is not written back";
    EXPECT_TRUE(Settled([&] { return ::SendMessageW(List(), LB_GETCOUNT, 0, 0) == 3; })) << "the list shows Caesar";

    // Anton changed by the other program after the editor showed it: saving asks.
    ASSERT_TRUE(Settled([&] { return TopWindows(program.Id(), L"#32770").empty(); }));
    SelectEntry(L"Anton");
    ASSERT_TRUE(Settled([&] { return TextOf(Edit(3)) == L"20M"; }));
    // Each time the other program changes Anton first: "Nein" keeps its change
    // and shows it, "Ja" overwrites it.
    for (const int answer : {IDNO, IDYES}) {
        TaskSettings changed = task;
        changed.interval = answer == IDNO ? "25M" : "35M";
        store.Save("Anton", changed);
        saveAnton(L"10M");
        HWND box = WaitForBox();
        ASSERT_NE(box, nullptr) << "no question before overwriting";
        EXPECT_NE(BoxText(box).find(L"Der Task wurde seit dem Anzeigen von einem anderen Programm ge\u00e4ndert."),
                  std::wstring::npos)
            << win32::Narrow(BoxText(box));
        if (answer == IDNO) {
            EXPECT_TRUE(SaveScreenshot(box, ScreenshotDir() + L"\\editor_changed_elsewhere.png"));
        }
        ::PostMessageW(box, WM_COMMAND, answer, 0);
        if (answer == IDNO) {
            EXPECT_TRUE(Settled([&] { return TextOf(Edit(3)) == L"25M"; })) << "shows the task as stored now";
            EXPECT_EQ(store.Value("Anton", "Interval"), "25M") << "declined: nothing overwritten";
            ASSERT_TRUE(Settled([&] { return TopWindows(program.Id(), L"#32770").empty(); }));
        }
    }
    EXPECT_TRUE(WaitFor(
        [&] {
            for (HWND box : TopWindows(program.Id(), L"#32770")) ::PostMessageW(box, WM_COMMAND, IDNO, 0);
            return store.Value("Anton", "Interval") == "10M";
        },
        kActionTime))
        << store.Value("Anton", "Interval");
    EXPECT_EQ(store.List(), "Anton,Berta,Caesar");
    ::PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.WaitForExit(kStartTime), 0u);
}

}  // namespace
// Another program adds a task and changes the one shown while the editor is
// open: the list shows the added task without a click, keeping the selection
// and the interval typed but not saved; while another writer holds the
// writers' lock a save says so and writes nothing; the save afterwards asks
// before it overwrites the changed task and keeps the added one.
TEST_F(EditorGui, AnotherWritersChangesAreListedAndNotLost) {
    StoredTasks store;
    store.RemoveAll();
    ASSERT_TRUE(BringServiceTo(platform::kServiceStopped));
    const std::wstring folder = ProgramFolder();
    {
        std::ofstream bat(std::filesystem::path(folder + L"\\marker.bat"), std::ios::binary);
        bat << "echo x\r\n";
    }
    TaskSettings one;
    one.enabled = true;
    one.path = win32::Narrow(folder + L"\\marker.bat");
    one.interval = "1H";
    store.Save("Eins", one);

    OpenEditor();
    ASSERT_NE(editor, nullptr);
    SelectEntry(L"Eins");
    ASSERT_TRUE(Settled([&] { return TextOf(Edit(0)) == L"Eins" && TextOf(Edit(3)) == L"1H"; }));
    ::SendMessageW(Edit(3), EM_SETSEL, 0, -1);
    Type(Edit(3), L"5m");
    ASSERT_TRUE(Settled([&] { return TextOf(Edit(3)) == L"5m"; }));

    TaskSettings two = one;
    two.interval = "2H";
    store.Save("Zwei", two);  // as zamberctl add would
    EXPECT_TRUE(Settled([&] { return ::SendMessageW(List(), LB_GETCOUNT, 0, 0) == 2; })) << "the list follows the store";
    EXPECT_EQ(::SendMessageW(List(), LB_GETCURSEL, 0, 0), 0) << "Eins stays selected";
    EXPECT_EQ(TextOf(Edit(3)), L"5m") << "the unsaved interval stays";
    EXPECT_TRUE(SaveScreenshot(frame, ScreenshotDir() + L"\\editor_follows_store.png"));

    {
        platform::Win32WriterLock other(kStoreLockName);  // another process's hold
        ASSERT_EQ(other.Take(0).result, platform::LockResult::Taken);
        ::PostMessageW(Control(L"<<     Task aktualisieren"), BM_CLICK, 0, 0);
        HWND box = nullptr;
        ASSERT_TRUE(WaitFor(
            [&] {
                const auto boxes = TopWindows(program.Id(), L"#32770");
                box = boxes.empty() ? nullptr : boxes.front();
                return box != nullptr;
            },
            kStoreLockWaitMs + kActionTime));
        EXPECT_NE(BoxText(box).find(L"Die Tasks werden gerade von einem anderen Programm geändert"), std::wstring::npos)
            << win32::Narrow(BoxText(box));
        EXPECT_TRUE(SaveScreenshot(box, ScreenshotDir() + L"\\editor_store_busy.png"));
        ::PostMessageW(box, WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(Settled([&] { return TopWindows(program.Id(), L"#32770").empty(); }));
        EXPECT_EQ(store.Value("Eins", "Interval"), "1H") << "nothing written";
        other.Release();
    }

    one.interval = "3H";
    store.Save("Eins", one);  // as zamberctl set would
    ::PostMessageW(Control(L"<<     Task aktualisieren"), BM_CLICK, 0, 0);
    HWND box = WaitForBox();
    ASSERT_NE(box, nullptr) << "no question";
    EXPECT_NE(BoxText(box).find(L"Der Task wurde seit dem Anzeigen von einem anderen Programm geändert."),
              std::wstring::npos)
        << win32::Narrow(BoxText(box));
    ::PostMessageW(box, WM_COMMAND, IDYES, 0);
    EXPECT_TRUE(Settled([&] { return store.Value("Eins", "Interval") == "5M"; })) << store.Value("Eins", "Interval");
    EXPECT_EQ(store.List(), "Eins,Zwei");
    EXPECT_TRUE(Settled([&] { return TopWindows(program.Id(), L"#32770").empty(); }));
    ::PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.WaitForExit(kStartTime), 0u);
}

}  // namespace zamber::gui

// Drives a running zamber.exe from outside, as a user would: finds its
// windows and controls, chooses menu items, presses buttons, reads texts and
// takes screenshots.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/Win32Util.h"

namespace zamber::gui {

// A Unix path as wine sees it (Z:\...).
std::wstring WinePath(const std::string& unixPath);

class Program {
public:
    // Copies the program into a fresh folder of its own, under the file name
    // given, and starts it there with the arguments.
    Program(const std::wstring& exe, const std::wstring& folder, std::wstring fileName = L"zamber.exe",
            std::wstring arguments = L"");
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool Start();
    DWORD Id() const { return id_; }
    // The exit code once the program has ended within the time; STILL_ACTIVE otherwise.
    DWORD WaitForExit(DWORD ms);
    const std::wstring& Folder() const { return folder_; }

private:
    std::wstring exe_;
    std::wstring folder_;
    std::wstring fileName_;
    std::wstring arguments_;
    win32::UniqueHandle process_;
    DWORD id_ = 0;
};

// Polls until the condition holds or the time is up; true when it held.
bool WaitFor(const std::function<bool()>& condition, DWORD ms);

// Visible top-level windows of the process, optionally of one class.
std::vector<HWND> TopWindows(DWORD pid, const std::wstring& cls = L"");
std::wstring ClassOf(HWND hwnd);
std::wstring TextOf(HWND hwnd);
// The child windows of a window, all levels, optionally of one class.
std::vector<HWND> Children(HWND parent, const std::wstring& cls = L"");
HWND ChildWithText(HWND parent, const std::wstring& text);
// The windows in the main window's MDI client area.
std::vector<HWND> MdiChildren(HWND frame);
HWND MdiClient(HWND frame);

// The command a menu item with this caption sends, as the main window
// numbers its items; 0 when the menu has no such item.
UINT MenuCommand(const std::wstring& caption);
// The text of one status bar panel (read through its length and a screenshot
// only: the text itself cannot be read from another process).
int StatusPanelLength(HWND statusBar, int panel);

// ---- the keyboard and the mouse, as the user works them ----
// (Input goes to the window in front and its focus, as the user's would.)

// The window that has the keyboard focus in the thread of this window; nullptr when none has.
HWND FocusOf(HWND anyWindowOfThread);
// Presses and releases a key, with Shift held when asked.
void PressKey(WORD virtualKey, bool shift = false);
// Types a text, one character after the other.
void TypeKeys(const std::wstring& text);
// Clicks (twice in quick succession for a double click) with the left button
// in the middle of the window.
void ClickOn(HWND hwnd, bool doubleClick = false);
// The colour the screen shows at a point of the window (client coordinates).
COLORREF ScreenColorAt(HWND hwnd, int x, int y);

// Saves what the screen shows of the window (with its frame) as a PNG.
bool SaveScreenshot(HWND hwnd, const std::wstring& pngPath);

}  // namespace zamber::gui

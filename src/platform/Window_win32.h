// Window: the base of every window of ours that has an object behind it (the
// manager's main frame and form windows, the service's host window).
//
// The object is bound to its window while the window is being made: Create
// passes `this` as the creation parameter, and the one window procedure Proc
// takes it from CREATESTRUCT::lpCreateParams at WM_NCCREATE (for an MDI child
// from MDICREATESTRUCT::lParam, where Windows puts it) and keeps it in the
// window's GWLP_USERDATA. From then on every message goes to the object's
// HandleMessage; at WM_NCDESTROY the two part again. Window classes of these
// windows name Proc as their procedure (WindowClass does).
#pragma once

#include <windows.h>

namespace zamber::win32 {

class Window {
public:
    Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    // Parts from a window that is still there (without destroying it):
    // messages that still come are then handled by Windows' default.
    virtual ~Window();

    // The window while it exists; nullptr before Create and after it was destroyed.
    HWND Hwnd() const { return hwnd_; }

    // The procedure of every class whose windows are made by Create.
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    // A class description with Proc, the instance and the name; callers add
    // cursor, icons and background.
    static WNDCLASSEXW WindowClass(HINSTANCE instance, const wchar_t* className);

protected:
    // Makes the window (as CreateWindowExW does) bound to this object. With
    // WS_EX_MDICHILD and the MDI client as parent it becomes an MDI child.
    // false when it could not be made.
    bool Create(DWORD exStyle, const wchar_t* className, const wchar_t* caption, DWORD style, int x, int y,
                int width, int height, HWND parent, HINSTANCE instance);

    // Every message of the bound window; the default passes it to DefaultProc.
    virtual LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    // What Windows does with a message we leave: DefWindowProcW, or
    // DefMDIChildProcW for an MDI child. An MDI frame gives DefFrameProcW.
    virtual LRESULT DefaultProc(UINT msg, WPARAM wParam, LPARAM lParam);

private:
    HWND hwnd_ = nullptr;
    bool mdiChild_ = false;
};

}  // namespace zamber::win32

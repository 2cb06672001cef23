/*
 * Carries out the object-to-window binding declared in Window_win32.h. Proc finds the object, from
 * the creation parameters at WM_NCCREATE and from GWLP_USERDATA afterwards, forwards each message
 * to the virtual HandleMessage, and clears the binding after WM_NCDESTROY. hwnd_ is written only
 * by Proc, which is why Create learns the result through it.
 */
#include "platform/Window_win32.h"

namespace zamber::win32 {

namespace {

// nullptr when no object is bound, or after the binding was cleared.
Window* BoundObject(HWND hwnd) { return reinterpret_cast<Window*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA)); }

}  // namespace

Window::~Window() {
    // The user data is cleared only if it still points at this object, so that a window rebound
    // elsewhere is left alone.
    if (hwnd_ != nullptr && BoundObject(hwnd_) == this) ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
}

WNDCLASSEXW Window::WindowClass(HINSTANCE instance, const wchar_t* className) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &Window::Proc;
    wc.hInstance = instance;
    wc.lpszClassName = className;
    return wc;
}

bool Window::Create(DWORD exStyle, const wchar_t* className, const wchar_t* caption, DWORD style, int x, int y,
                    int width, int height, HWND parent, HINSTANCE instance) {
    ::CreateWindowExW(exStyle, className, caption, style, x, y, width, height, parent, nullptr, instance, this);
    // hwnd_ is set by Proc during CreateWindowExW. It is back to nullptr if creation failed after
    // WM_NCCREATE, because WM_NCDESTROY clears it.
    return hwnd_ != nullptr;
}

LRESULT CALLBACK Window::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* self = nullptr;
    if (msg == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        const bool mdiChild = (create->dwExStyle & WS_EX_MDICHILD) != 0;
        void* param = create->lpCreateParams;
        if (mdiChild && param != nullptr) {
            // For an MDI child, lpCreateParams points to the MDICREATESTRUCTW, and the object is
            // in that struct's lParam.
            param = reinterpret_cast<void*>(static_cast<const MDICREATESTRUCTW*>(param)->lParam);
        }
        self = static_cast<Window*>(param);
        if (self != nullptr) {
            self->hwnd_ = hwnd;
            self->mdiChild_ = mdiChild;
            ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        }
    } else {
        self = BoundObject(hwnd);
    }
    if (self == nullptr) {
        // Messages before WM_NCCREATE (WM_GETMINMAXINFO) and after the object let go.
        const bool mdiChild = (::GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_MDICHILD) != 0;
        // With no object to ask, MDI-child status is read from the window's own extended style.
        return mdiChild ? ::DefMDIChildProcW(hwnd, msg, wParam, lParam) : ::DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    const LRESULT result = self->HandleMessage(msg, wParam, lParam);
    // WM_NCDESTROY is the last message the window gets; after it the binding is dropped, so Hwnd
    // returns nullptr.
    if (msg == WM_NCDESTROY) {
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        self->hwnd_ = nullptr;
    }
    return result;
}

LRESULT Window::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) { return DefaultProc(msg, wParam, lParam); }

LRESULT Window::DefaultProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    return mdiChild_ ? ::DefMDIChildProcW(hwnd_, msg, wParam, lParam) : ::DefWindowProcW(hwnd_, msg, wParam, lParam);
}

}  // namespace zamber::win32

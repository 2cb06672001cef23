// Helpers for the Win32 side only: owners of handles and other things that
// must be freed, the program's module path, the system's error texts, the one
// message loop and text conversion at the boundary. Included by *_win32.cpp
// files, never by portable code.
//
// The three error styles stay apart at the boundary: Reg* functions return
// their code and do not set the last error; BOOL functions set GetLastError();
// COM returns an HRESULT.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/UniqueResource.h"

namespace zamber::win32 {

// ---- owners ----

// The traits of a handle kind whose empty value is null.
template <typename T>
struct NullIsEmpty {
    using Type = T;
    static T Empty() { return nullptr; }
};

struct KeyTraits : NullIsEmpty<HKEY> {
    static void Close(HKEY key) { ::RegCloseKey(key); }
};
struct HandleTraits : NullIsEmpty<HANDLE> {
    static void Close(HANDLE handle) { ::CloseHandle(handle); }
};
// CreateFile reports failure with INVALID_HANDLE_VALUE, not null.
struct FileTraits {
    using Type = HANDLE;
    static HANDLE Empty() { return INVALID_HANDLE_VALUE; }
    static void Close(HANDLE file) { ::CloseHandle(file); }
};
struct ScHandleTraits : NullIsEmpty<SC_HANDLE> {
    static void Close(SC_HANDLE handle) { ::CloseServiceHandle(handle); }
};
struct EventSourceTraits : NullIsEmpty<HANDLE> {
    static void Close(HANDLE source) { ::DeregisterEventSource(source); }
};
template <typename T>
struct GdiObjectTraits : NullIsEmpty<T> {
    static void Close(T object) { ::DeleteObject(object); }
};
// A memory device context of CreateCompatibleDC.
struct MemoryDcTraits : NullIsEmpty<HDC> {
    static void Close(HDC dc) { ::DeleteDC(dc); }
};
struct ImageListTraits : NullIsEmpty<HIMAGELIST> {
    static void Close(HIMAGELIST images) { ::ImageList_Destroy(images); }
};
struct ModuleTraits : NullIsEmpty<HMODULE> {
    static void Close(HMODULE module) { ::FreeLibrary(module); }
};
template <typename T>
struct ComTraits : NullIsEmpty<T*> {
    static void Close(T* object) { object->Release(); }
};

using UniqueHKey = UniqueResource<KeyTraits>;
using UniqueHandle = UniqueResource<HandleTraits>;
using UniqueFile = UniqueResource<FileTraits>;
using UniqueScHandle = UniqueResource<ScHandleTraits>;
using UniqueEventSource = UniqueResource<EventSourceTraits>;
using UniqueBitmap = UniqueResource<GdiObjectTraits<HBITMAP>>;
using UniqueBrush = UniqueResource<GdiObjectTraits<HBRUSH>>;
using UniqueFont = UniqueResource<GdiObjectTraits<HFONT>>;
using UniqueMemoryDc = UniqueResource<MemoryDcTraits>;
using UniqueImageList = UniqueResource<ImageListTraits>;
using UniqueModule = UniqueResource<ModuleTraits>;

// Owns one reference to a COM object.
template <typename T>
class ComPtr : public UniqueResource<ComTraits<T>> {
public:
    using UniqueResource<ComTraits<T>>::UniqueResource;
    T* operator->() const { return this->get(); }
    // For CoCreateInstance and friends, which write a void*.
    void** putVoid() { return reinterpret_cast<void**>(this->put()); }
};

// The device context of a window's client area (of the screen for nullptr),
// released when it goes out of scope.
class WindowDc {
public:
    explicit WindowDc(HWND window) : window_(window), dc_(::GetDC(window)) {}
    ~WindowDc() {
        if (dc_ != nullptr) ::ReleaseDC(window_, dc_);
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    HDC get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

// An object selected into a device context until the end of the scope; the
// one it replaced is selected again.
class Selection {
public:
    Selection(HDC dc, HGDIOBJ object) : dc_(dc), old_(::SelectObject(dc, object)) {}
    ~Selection() { ::SelectObject(dc_, old_); }
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

// ---- facts of the platform ----

// The full path of a loaded module's file (the running program for nullptr),
// however long it is; empty when Windows cannot tell.
std::wstring ModulePath(HMODULE module = nullptr);

// The system's text for a Windows error code, as FormatMessage gives it from
// the system table in the default language: inserts ignored, one line (line
// breaks become blanks, so it usually ends in a blank), at most 260
// characters. Nothing when the system has no text for the code.
std::optional<std::string> SystemErrorText(DWORD code);

// The system's arrow cursor.
HCURSOR ArrowCursor();
// Registers a window class with nothing but its procedure and the arrow
// cursor (the window paints its own background); false when Windows refuses.
bool RegisterPlainClass(HINSTANCE instance, const wchar_t* className, WNDPROC procedure);

// ---- the message loop ----

// How a message loop runs:
//     PumpMessages(Pump::Waiting().Until([&] { return done; }).PreTranslate(keys).Nested());
struct Pump {
    // Waiting sleeps until a message comes; Peeking handles only what already waits.
    enum class Mode { Wait, Peek };
    static Pump Waiting() { return Pump(Mode::Wait); }
    static Pump Peeking() { return Pump(Mode::Peek); }

    // Asked before each message: true ends the loop.
    Pump& Until(std::function<bool()> condition) {
        until = std::move(condition);
        return *this;
    }
    // May take a message before it is translated and dispatched (dialog and
    // MDI keys); true when it did.
    Pump& PreTranslate(std::function<bool(MSG&)> filter) {
        preTranslate = std::move(filter);
        return *this;
    }
    // A loop inside another one posts WM_QUIT again, so that the outer loop ends too.
    Pump& Nested() {
        nested = true;
        return *this;
    }

    Mode mode;
    std::function<bool()> until;
    std::function<bool(MSG&)> preTranslate;
    bool nested = false;

private:
    explicit Pump(Mode m) : mode(m) {}
};

// The one message loop of the programs. Returns WM_QUIT's exit code when
// that ended it; nothing when `until` did, nothing waited any more (Peek), or
// GetMessage failed.
std::optional<int> PumpMessages(const Pump& pump);

// ---- text ----

// UTF-8 <-> UTF-16 (wchar_t) and the ANSI code page.
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view wide);
std::string ToAnsi(std::string_view utf8);
std::string FromAnsi(std::string_view ansi);

}  // namespace zamber::win32

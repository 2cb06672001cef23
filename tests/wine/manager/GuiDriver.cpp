/*
 * Drives a GUI program under wine from a test. Program copies an executable into a folder and
 * starts it there. Free functions find its windows, read their text, send synthetic keys and mouse
 * clicks, and capture the screen. Window searches run EnumWindows or EnumChildWindows with a
 * Search record passed through the callback's LPARAM and filter by process id, visibility and
 * class name. Input goes through SendInput, so keys and clicks reach whichever window holds focus
 * or lies under the cursor at that moment. SaveScreenshot copies the window's screen rectangle
 * into a DIB and encodes it as PNG through WIC.
 */
#include "GuiDriver.h"

#include "manager/model/MainForm.h"
#include "manager/win32/CommandIds.h"

#include <commctrl.h>
#include <wincodec.h>

#include <vector>

namespace zamber::gui {

// Maps a Unix path onto wine's Z: drive by turning slashes into backslashes; for example, /tmp/a
// gives Z:\tmp\a. Each byte becomes one wide character, with no UTF-8 decoding.
std::wstring WinePath(const std::string& unixPath) {
    std::wstring path = L"Z:";
    for (char c : unixPath) path += c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(c));
    return path;
}

Program::Program(const std::wstring& exe, const std::wstring& folder, std::wstring fileName, std::wstring arguments)
    : exe_(exe), folder_(folder), fileName_(std::move(fileName)), arguments_(std::move(arguments)) {}

Program::~Program() {
    // Only a process still running, where the zero wait times out, is terminated with code 99, so
    // a test does not leave the program behind.
    if (process_ && ::WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) ::TerminateProcess(process_.get(), 99);
}

// The folder's creation result is ignored, so an existing folder is fine; the copy then starts
// with that folder as its working directory.
bool Program::Start() {
    ::CreateDirectoryW(folder_.c_str(), nullptr);
    const std::wstring target = folder_ + L"\\" + fileName_;
    if (!::CopyFileW(exe_.c_str(), target.c_str(), FALSE)) return false;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    // The target path is quoted so a folder name with blanks stays one argument.
    std::wstring commandLine = L"\"" + target + L"\"" + (arguments_.empty() ? L"" : L" " + arguments_);
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(target.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder_.c_str(),
                          &si, &pi)) {
        return false;
    }
    process_.reset(pi.hProcess);
    // Only the process handle is kept, for WaitForExit and the destructor; the thread handle
    // closes at the end of this scope.
    win32::UniqueHandle thread(pi.hThread);
    id_ = pi.dwProcessId;
    return true;
}

DWORD Program::WaitForExit(DWORD ms) {
    // Any wait result other than signalled, including failure, gives STILL_ACTIVE, so an exit code
    // of STILL_ACTIVE cannot be told apart from a process still running.
    if (::WaitForSingleObject(process_.get(), ms) != WAIT_OBJECT_0) return STILL_ACTIVE;
    DWORD code = 0;
    ::GetExitCodeProcess(process_.get(), &code);
    return code;
}

// Tries the condition before each deadline check and sleeps 50 ms between tries.
bool WaitFor(const std::function<bool()>& condition, DWORD ms) {
    const ULONGLONG end = ::GetTickCount64() + ms;
    for (;;) {
        if (condition()) return true;
        if (::GetTickCount64() > end) return false;
        ::Sleep(50);
    }
}

std::wstring ClassOf(HWND hwnd) {
    wchar_t name[128] = L"";
    ::GetClassNameW(hwnd, name, 128);
    return name;
}

std::wstring TextOf(HWND hwnd) {
    const auto length = ::SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0);
    // Leaves room for the null that WM_GETTEXT writes, then trims to the count it returns, which
    // excludes that null.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const auto got = ::SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(length + 1), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(got));
    return text;
}

namespace {

// Carried to the enumeration callbacks through LPARAM; only CollectTop reads pid.
struct Search {
    DWORD pid;
    std::wstring cls;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectTop(HWND hwnd, LPARAM param) {
    auto* s = reinterpret_cast<Search*>(param);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hwnd, &pid);
    // Keeps visible top-level windows of the process; an empty class matches any. Returning TRUE
    // continues the enumeration.
    if (pid == s->pid && ::IsWindowVisible(hwnd) && (s->cls.empty() || ClassOf(hwnd) == s->cls)) s->found.push_back(hwnd);
    return TRUE;
}

BOOL CALLBACK CollectChild(HWND hwnd, LPARAM param) {
    auto* s = reinterpret_cast<Search*>(param);
    if (s->cls.empty() || ClassOf(hwnd) == s->cls) s->found.push_back(hwnd);
    return TRUE;
}

}  // namespace

std::vector<HWND> TopWindows(DWORD pid, const std::wstring& cls) {
    Search s{pid, cls, {}};
    ::EnumWindows(&CollectTop, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

std::vector<HWND> Children(HWND parent, const std::wstring& cls) {
    // EnumChildWindows visits all descendants, so nested controls are found as well.
    Search s{0, cls, {}};
    ::EnumChildWindows(parent, &CollectChild, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

HWND ChildWithText(HWND parent, const std::wstring& text) {
    for (HWND child : Children(parent)) {
        if (TextOf(child) == text) return child;
    }
    return nullptr;
}

HWND MdiClient(HWND frame) {
    const auto clients = Children(frame, L"MDIClient");
    return clients.empty() ? nullptr : clients.front();
}

std::vector<HWND> MdiChildren(HWND frame) {
    std::vector<HWND> windows;
    HWND client = MdiClient(frame);
    if (client == nullptr) return windows;
    // Walks only the MDI client's direct children in z-order and keeps visible ZamberForm windows.
    for (HWND child = ::GetWindow(client, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (ClassOf(child) == L"ZamberForm" && ::IsWindowVisible(child)) windows.push_back(child);
    }
    return windows;
}

UINT MenuCommand(const std::wstring& caption) {
    const auto menu = manager::MainForm::Menu();
    for (std::size_t i = 0; i < menu.size(); ++i) {
        const std::string utf8 = menu[i].caption;
        const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
        std::wstring wide(static_cast<std::size_t>(n), L'\0');
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
        // Ids are kFirstMenuId plus the entry's index in MainForm::Menu(), so entries without a
        // submenu still take up an index; 0 comes back when no caption matches.
        if (menu[i].menu != nullptr && wide == caption) return static_cast<UINT>(manager::win32::kFirstMenuId + i);
    }
    return 0;
}

int StatusPanelLength(HWND statusBar, int panel) {
    // SB_GETTEXTLENGTHW packs the length in the low word and the drawing type in the high word.
    return LOWORD(::SendMessageW(statusBar, SB_GETTEXTLENGTHW, static_cast<WPARAM>(panel), 0));
}

HWND FocusOf(HWND anyWindowOfThread) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    const DWORD thread = ::GetWindowThreadProcessId(anyWindowOfThread, nullptr);
    // Focus is kept per GUI thread, so it is asked of the thread that owns the given window;
    // failure gives null.
    return ::GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
}

namespace {

void SendKey(WORD virtualKey, WORD scan, DWORD flags) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = scan;
    input.ki.dwFlags = flags;
    ::SendInput(1, &input, sizeof input);
}

void SendMouse(DWORD flags) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    ::SendInput(1, &input, sizeof input);
}

}  // namespace

void PressKey(WORD virtualKey, bool shift) {
    // Shift is pressed before the key and released after it, so the key is read as shifted.
    if (shift) SendKey(VK_SHIFT, 0, 0);
    SendKey(virtualKey, 0, 0);
    SendKey(virtualKey, 0, KEYEVENTF_KEYUP);
    if (shift) SendKey(VK_SHIFT, 0, KEYEVENTF_KEYUP);
    ::Sleep(150);
}

void TypeKeys(const std::wstring& text) {
    for (wchar_t c : text) {
        // KEYEVENTF_UNICODE sends the character itself as the scan code with virtual key 0, so no
        // keyboard-layout mapping is needed.
        SendKey(0, c, KEYEVENTF_UNICODE);
        SendKey(0, c, KEYEVENTF_UNICODE | KEYEVENTF_KEYUP);
        ::Sleep(60);
    }
    ::Sleep(150);
}

// Clicks at the centre of the window rectangle in screen coordinates; a double click is two
// down-up pairs with no pause between them.
void ClickOn(HWND hwnd, bool doubleClick) {
    RECT r;
    ::GetWindowRect(hwnd, &r);
    ::SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    ::Sleep(100);
    for (int i = 0; i < (doubleClick ? 2 : 1); ++i) {
        SendMouse(MOUSEEVENTF_LEFTDOWN);
        SendMouse(MOUSEEVENTF_LEFTUP);
    }
    ::Sleep(200);
}

COLORREF ScreenColorAt(HWND hwnd, int x, int y) {
    POINT p{x, y};
    ::ClientToScreen(hwnd, &p);
    // Reads from the screen DC, so it returns whatever is shown at that point, even another window
    // covering it.
    const win32::WindowDc screen(nullptr);
    return ::GetPixel(screen.get(), p.x, p.y);
}

bool SaveScreenshot(HWND hwnd, const std::wstring& pngPath) {
    // Everything drawn anew, then a moment for wine to hand it to the display.
    ::RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    ::Sleep(800);
    RECT r;
    if (!::GetWindowRect(hwnd, &r)) return false;
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    if (width <= 0 || height <= 0) return false;

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height makes a top-down DIB, so the first row in bits is the top row, the order
    // WritePixels expects.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    // At 32 bits per pixel the rows need no padding, so the stride is width times 4, the same
    // layout as 32bppBGR below.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const win32::WindowDc screen(nullptr);
    const win32::UniqueBitmap bitmap(::CreateDIBSection(screen.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap) return false;
    {
        // Copies the window rectangle from the screen, frame included; the block releases the
        // memory DC and selection before the pixels are encoded.
        const win32::UniqueMemoryDc memory(::CreateCompatibleDC(screen.get()));
        const win32::Selection selected(memory.get(), bitmap.get());
        ::BitBlt(memory.get(), 0, 0, width, height, screen.get(), r.left, r.top, SRCCOPY);
    }

    bool ok = false;
    win32::ComPtr<IWICImagingFactory> factory;
    win32::ComPtr<IWICStream> stream;
    win32::ComPtr<IWICBitmapEncoder> encoder;
    win32::ComPtr<IWICBitmapFrameEncode> frame;
    // Each WIC step runs only if the one before succeeded; any failure leaves ok false.
    if (SUCCEEDED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                     factory.putVoid())) &&
        SUCCEEDED(factory->CreateStream(stream.put())) &&
        SUCCEEDED(stream->InitializeFromFilename(pngPath.c_str(), GENERIC_WRITE)) &&
        SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.put())) &&
        SUCCEEDED(encoder->Initialize(stream.get(), WICBitmapEncoderNoCache)) &&
        SUCCEEDED(encoder->CreateNewFrame(frame.put(), nullptr)) && SUCCEEDED(frame->Initialize(nullptr)) &&
        SUCCEEDED(frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height)))) {
        // SetPixelFormat may replace the format with the nearest one it supports, so the result is
        // accepted only if it stays 32bppBGR.
        WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGR;
        // For a 100 by 50 window the stride is 400 and the buffer 20000 bytes; the frame and then
        // the encoder must both commit before the file is complete.
        ok = SUCCEEDED(frame->SetPixelFormat(&format)) && format == GUID_WICPixelFormat32bppBGR &&
             SUCCEEDED(frame->WritePixels(static_cast<UINT>(height), static_cast<UINT>(width) * 4,
                                          static_cast<UINT>(width * height * 4), static_cast<BYTE*>(bits))) &&
             SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
    }
    return ok;
}

}  // namespace zamber::gui

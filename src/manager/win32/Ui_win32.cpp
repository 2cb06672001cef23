/*
 * Carries the management program's platform::Ui calls to Win32: message boxes, the open-file
 * dialog, a message pump for long work, the HTML help viewer and the process's end. Message boxes
 * and the file dialog are owned by the window given to SetOwner, but only while that window is
 * visible; otherwise they have no owner and message boxes become task-modal. Text from the
 * portable side arrives as UTF-8 and is widened for the W functions. Dialog results are narrowed
 * back.
 */
#include "manager/win32/Ui_win32.h"

#include <commdlg.h>

#include <cstdlib>
#include <vector>

#include "platform/Win32Util.h"

namespace zamber::manager::win32 {

using zamber::win32::Narrow;
using zamber::win32::Widen;

// Walks the text once, and a CR followed by an LF is consumed as a pair so it yields one CR LF,
// not two. Example: "a\rb\nc\r\nd" gives "a\r\nb\r\nc\r\nd".
std::wstring WithCrLf(std::wstring_view text) {
    std::wstring out;
    // Reserves room for one added CR per 16 characters, so text whose lines are at least that long
    // needs no regrowth.
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'\r') {
            out += L"\r\n";
            if (i + 1 < text.size() && text[i + 1] == L'\n') ++i;
        } else if (c == L'\n') {
            out += L"\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

// Returns the owner only while it is visible. With nullptr, MsgBox adds MB_TASKMODAL and the file
// dialog opens without an owner.
HWND Win32Ui::Owner() const { return owner_ != nullptr && ::IsWindowVisible(owner_) ? owner_ : nullptr; }

platform::MsgAnswer Win32Ui::MsgBox(std::string_view text, std::string_view title, platform::MsgIcon icon,
                                    platform::MsgButtons buttons) {
    using platform::MsgAnswer;
    using platform::MsgButtons;
    using platform::MsgIcon;
    // MB_SETFOREGROUND brings the box to the front even when there is no visible owner to do so.
    UINT flags = MB_SETFOREGROUND;
    switch (icon) {
        case MsgIcon::None: break;
        case MsgIcon::Exclamation: flags |= MB_ICONEXCLAMATION; break;
        case MsgIcon::Critical: flags |= MB_ICONHAND; break;
        case MsgIcon::Information: flags |= MB_ICONINFORMATION; break;
        case MsgIcon::Question: flags |= MB_ICONQUESTION; break;
    }
    switch (buttons) {
        case MsgButtons::Ok: flags |= MB_OK; break;
        case MsgButtons::OkCancel: flags |= MB_OKCANCEL; break;
        case MsgButtons::YesNo: flags |= MB_YESNO; break;
        case MsgButtons::YesNoCancel: flags |= MB_YESNOCANCEL; break;
    }
    const HWND owner = Owner();
    // With no owner, MB_TASKMODAL still disables the thread's other top-level windows while the
    // box is up.
    if (owner == nullptr) flags |= MB_TASKMODAL;
    const int answer = ::MessageBoxW(owner, WithCrLf(Widen(text)).c_str(), Widen(title).c_str(), flags);
    switch (answer) {
        case IDYES: return MsgAnswer::Yes;
        case IDNO: return MsgAnswer::No;
        case IDCANCEL: return MsgAnswer::Cancel;
        // IDOK and any other result, including 0 when MessageBoxW fails, become Ok. The exception
        // is a Yes/No box, which has no Ok, so those results count as No there.
        default: return buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Ok;
    }
}

std::optional<std::string> Win32Ui::OpenFileDialog(const platform::OpenFileRequest& request) {
    // "Description\0pattern\0...\0\0"
    std::wstring filter;
    for (const platform::FileFilter& f : request.filters) {
        filter += Widen(f.description);
        filter += L'\0';
        filter += Widen(f.pattern);
        filter += L'\0';
    }
    // This extra L'\0', plus the terminator that c_str() adds, ends the list with the two nulls
    // the filter format needs. With no filters, lpstrFilter is nullptr instead.
    filter += L'\0';

    // A remembered file path names the folder it lies in.
    std::wstring folder = Widen(request.initialFolder);
    // An empty path, or one that doesn't exist, is passed on unchanged, and empty means no initial
    // folder. Example: an existing file "C:\Logs\run.log" becomes "C:\Logs".
    const DWORD attrs = folder.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(folder.c_str());
    if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        const auto slash = folder.find_last_of(L"\\/");
        folder = slash == std::wstring::npos ? std::wstring() : folder.substr(0, slash);
    }

    // 32768 wide characters hold the longest extended-length path. The preset name is cut so that
    // at least one null remains and the buffer stays terminated.
    std::vector<wchar_t> file(32768, L'\0');
    const std::wstring preset = Widen(request.fileName);
    preset.copy(file.data(), std::min(preset.size(), file.size() - 1));
    const std::wstring title = Widen(request.title);

    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = Owner();
    ofn.lpstrFilter = request.filters.empty() ? nullptr : filter.c_str();
    // Passed on unchanged; the dialog counts its filters from 1.
    ofn.nFilterIndex = static_cast<DWORD>(request.filterIndex);
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    ofn.lpstrTitle = title.empty() ? nullptr : title.c_str();
    // OFN_NOCHANGEDIR keeps the process's current folder as it was, even after the user browses
    // elsewhere.
    ofn.Flags = OFN_EXPLORER | OFN_LONGNAMES | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    if (request.fileMustExist) ofn.Flags |= OFN_FILEMUSTEXIST;
    if (request.hideReadOnly) ofn.Flags |= OFN_HIDEREADONLY;
    if (!::GetOpenFileNameW(&ofn)) return std::nullopt;  // cancelled or failed
    return Narrow(file.data());
}

// Pumps waiting messages through the same PreTranslate hook the main window installed, so MDI keys
// and Tab between controls keep working while a long operation calls this.
void Win32Ui::DoEvents() {
    zamber::win32::PumpMessages(
        zamber::win32::Pump::Peeking().PreTranslate([this](MSG& msg) { return PreTranslate(msg); }).Nested());
}

// The viewer is looked up when first needed; without it (or without the
// file) the program says nothing. It is loaded from the system folder by its
// full path: by its bare name Windows would look in the program's folder and
// the current folder first, and this program runs as an administrator.
void Win32Ui::ShowHelp(std::string_view helpFilePath) {
    using HtmlHelpFn = HWND(WINAPI*)(HWND, LPCWSTR, UINT, DWORD_PTR);
    // The static lambda runs once, on the first call. If the system folder, the module or
    // HtmlHelpW can't be found, nullptr is cached and every later call returns at once. The module
    // is never freed, so the function pointer stays valid for the life of the process.
    static HtmlHelpFn htmlHelp = [] {
        wchar_t system[MAX_PATH] = {};
        const UINT n = ::GetSystemDirectoryW(system, MAX_PATH);
        // On success n is the length without the terminator; when the buffer is too small it is
        // the size needed. So n >= MAX_PATH means the path would be cut.
        if (n == 0 || n >= MAX_PATH) return static_cast<HtmlHelpFn>(nullptr);
        const std::wstring path = std::wstring(system, n) + L"\\hhctrl.ocx";
        HMODULE viewer = ::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        return viewer == nullptr ? nullptr
                                 : reinterpret_cast<HtmlHelpFn>(reinterpret_cast<void*>(::GetProcAddress(viewer, "HtmlHelpW")));
    }();
    if (htmlHelp == nullptr) return;
    constexpr UINT kDisplayTopic = 0;  // HH_DISPLAY_TOPIC
    // The call passes no owner window and ignores the viewer window it returns.
    htmlHelp(nullptr, Widen(helpFilePath).c_str(), kDisplayTopic, 0);
}

// ExitProcess ends the process at once, so destructors of the objects in wWinMain and of statics
// don't run.
void Win32Ui::EndProgram(int exitCode) {
    ::ExitProcess(static_cast<UINT>(exitCode));
}

}  // namespace zamber::manager::win32

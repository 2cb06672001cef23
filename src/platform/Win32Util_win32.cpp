#include "platform/Win32Util.h"

#include <vector>

#include "common/Text.h"

namespace zamber::win32 {

std::wstring ModulePath(HMODULE module) {
    // GetModuleFileNameW cuts the path to the buffer and returns its full
    // size when it did: grow until the path fits (paths end at 32,767 characters).
    std::vector<wchar_t> buf(MAX_PATH);
    while (buf.size() <= 65536) {
        const DWORD n = ::GetModuleFileNameW(module, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) return {};
        if (n < buf.size()) return std::wstring(buf.data(), n);
        buf.resize(buf.size() * 2);
    }
    return {};
}

std::optional<std::string> SystemErrorText(DWORD code) {
    // FROM_SYSTEM | IGNORE_INSERTS | MAX_WIDTH_MASK (0x12FF), default language, 260 characters.
    wchar_t buffer[260];
    const DWORD n = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS |
                                         FORMAT_MESSAGE_MAX_WIDTH_MASK,
                                     nullptr, code, 0, buffer, 260, nullptr);
    if (n == 0) return std::nullopt;
    return Narrow(std::wstring_view(buffer, n));
}

std::optional<int> PumpMessages(const Pump& pump) {
    MSG msg;
    for (;;) {
        if (pump.until && pump.until()) return std::nullopt;
        if (pump.mode == Pump::Mode::Wait) {
            const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
            if (got < 0) return std::nullopt;
            if (got == 0) break;
        } else {
            if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) return std::nullopt;
            if (msg.message == WM_QUIT) break;
        }
        if (pump.preTranslate && pump.preTranslate(msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    const int exitCode = static_cast<int>(msg.wParam);
    if (pump.nested) ::PostQuitMessage(exitCode);
    return exitCode;
}

std::wstring Widen(std::string_view utf8) {
    const std::u16string u = text::Utf8ToUtf16(utf8);
    return std::wstring(u.begin(), u.end());
}

std::string Narrow(std::wstring_view wide) {
    return text::Utf16ToUtf8(std::u16string(wide.begin(), wide.end()));
}

std::string ToAnsi(std::string_view utf8) {
    const std::wstring w = Widen(utf8);
    if (w.empty()) return {};
    const int n = ::WideCharToMultiByte(CP_ACP, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, w.data(), static_cast<int>(w.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::string FromAnsi(std::string_view ansi) {
    if (ansi.empty()) return {};
    const int n = ::MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), w.data(), n);
    return Narrow(w);
}

}  // namespace zamber::win32

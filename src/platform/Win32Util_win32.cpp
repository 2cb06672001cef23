/*
 * Thin wrappers around Win32 calls: the path of a loaded module, the system text for an error
 * code, a message loop with wait and peek modes, text conversion between UTF-8, UTF-16 and the
 * ANSI code page, and registering a plain window class. Conversions meet in UTF-16: Widen and
 * Narrow go through the text helpers, ToAnsi goes out through Widen, and FromAnsi comes back
 * through Narrow. For a single-byte ANSI code page, FromAnsi instead uses a per-byte table.
 */
#include "platform/Win32Util.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "common/Text.h"

namespace zamber::win32 {

std::wstring ModulePath(HMODULE module) {
    // GetModuleFileNameW cuts the path to the buffer and returns its full
    // size when it did: grow until the path fits (paths end at 32,767 characters).
    std::vector<wchar_t> buf(MAX_PATH);
    // The buffer doubles from MAX_PATH: 260, 520, … 33280, then 66560 ends the loop. So the last
    // size tried already holds the longest possible path, and failing that the result is empty.
    while (buf.size() <= 65536) {
        const DWORD n = ::GetModuleFileNameW(module, buf.data(), static_cast<DWORD>(buf.size()));
        // A return of 0 is failure and gives an empty path.
        if (n == 0) return {};
        // A return equal to the buffer size means the path was cut, so only a smaller count is a
        // complete path.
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
    // nullopt when the system has no message text for the code.
    if (n == 0) return std::nullopt;
    return Narrow(std::wstring_view(buffer, n));
}

std::optional<int> PumpMessages(const Pump& pump) {
    MSG msg;
    for (;;) {
        // Checked before every message, so a condition that becomes true ends the loop with
        // nullopt, not an exit code.
        if (pump.until && pump.until()) return std::nullopt;
        if (pump.mode == Pump::Mode::Wait) {
            const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
            // GetMessageW returns -1 on error, which gives nullopt; 0 means WM_QUIT was taken.
            if (got < 0) return std::nullopt;
            if (got == 0) break;
        } else {
            // In peek mode an empty queue ends the call with nullopt, so the caller regains
            // control between batches; only WM_QUIT yields an exit code.
            if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) return std::nullopt;
            if (msg.message == WM_QUIT) break;
        }
        // A preTranslate that returns true consumes the message: it is neither translated nor
        // dispatched.
        if (pump.preTranslate && pump.preTranslate(msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    // The WM_QUIT message carries the code given to PostQuitMessage in wParam.
    const int exitCode = static_cast<int>(msg.wParam);
    // A nested loop posts the quit again, so the enclosing loop also ends with the same code.
    if (pump.nested) ::PostQuitMessage(exitCode);
    return exitCode;
}

std::wstring Widen(std::string_view utf8) {
    const std::u16string u = text::Utf8ToUtf16(utf8);
    // char16_t units are copied one by one into wchar_t, which is 16 bits on Windows.
    return std::wstring(u.begin(), u.end());
}

std::string Narrow(std::wstring_view wide) {
    return text::Utf16ToUtf8(std::u16string(wide.begin(), wide.end()));
}

std::string ToAnsi(std::string_view utf8) {
    const std::wstring w = Widen(utf8);
    // Empty input returns early, because a zero length would make WideCharToMultiByte fail.
    if (w.empty()) return {};
    // The first call only measures the output size; the second call writes into a string of
    // exactly that size.
    const int n = ::WideCharToMultiByte(CP_ACP, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, w.data(), static_cast<int>(w.size()), out.data(), n, nullptr, nullptr);
    return out;
}

namespace {

// The UTF-8 bytes of each byte of a code page of one byte a character.
struct ByteTable {
    std::array<std::array<char, 4>, 256> bytes{};
    std::array<unsigned char, 256> length{};
};

// nullopt for a multibyte code page, or when any byte fails to convert.
std::optional<ByteTable> SingleByteTable(UINT codePage) {
    CPINFO info{};
    if (!::GetCPInfo(codePage, &info) || info.MaxCharSize != 1) return std::nullopt;
    ByteTable table;
    for (int b = 0; b < 256; ++b) {
        const char in = static_cast<char>(b);
        wchar_t out[2] = {};
        const int n = ::MultiByteToWideChar(codePage, 0, &in, 1, out, 2);
        // A failed conversion returns 0, which gives an empty string and rejects the whole table;
        // one byte yields at most two UTF-16 units, so at most four UTF-8 bytes.
        const std::string utf8 = Narrow(std::wstring_view(out, static_cast<std::size_t>(std::max(n, 0))));
        if (utf8.empty() || utf8.size() > 4) return std::nullopt;
        std::copy(utf8.begin(), utf8.end(), table.bytes[static_cast<std::size_t>(b)].begin());
        table.length[static_cast<std::size_t>(b)] = static_cast<unsigned char>(utf8.size());
    }
    return table;
}

}  // namespace

// A code page of one byte a character (as the western ones are) is converted
// byte by byte from a table: a log file of many megabytes is read through here.
// Others go through UTF-16.
std::string FromAnsi(std::string_view ansi) {
    if (ansi.empty()) return {};
    // The table is rebuilt, with 256 conversions, on every call that reaches this point.
    if (const auto table = SingleByteTable(CP_ACP)) {
        std::size_t size = 0;
        // The first pass sums the UTF-8 lengths so the output is sized exactly; a byte whose entry
        // has length 2 adds 2.
        for (const char c : ansi) size += table->length[static_cast<unsigned char>(c)];
        std::string out(size, '\0');
        char* o = out.data();
        for (const char c : ansi) {
            const auto b = static_cast<unsigned char>(c);
            o = std::copy_n(table->bytes[b].data(), table->length[b], o);
        }
        return out;
    }
    // Multibyte code pages are measured, then converted to UTF-16, then narrowed to UTF-8.
    const int n = ::MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), w.data(), n);
    return Narrow(w);
}

HCURSOR ArrowCursor() { return ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); }  // IDC_ARROW

// The class gets only the procedure, the instance, the arrow cursor and the name. false when
// RegisterClassExW fails, which includes a name that is already registered.
bool RegisterPlainClass(HINSTANCE instance, const wchar_t* className, WNDPROC procedure) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = procedure;
    wc.hInstance = instance;
    wc.hCursor = ArrowCursor();
    wc.lpszClassName = className;
    return ::RegisterClassExW(&wc) != 0;
}

}  // namespace zamber::win32

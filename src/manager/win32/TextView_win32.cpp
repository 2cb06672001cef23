/*
 * Implements a read-only text view window that shows text as lines and selects whole lines. A View
 * holds the text, the offsets where the lines start, the font metrics, the scroll positions and
 * the selection. It is created in WM_NCCREATE and deleted in WM_NCDESTROY. Vertical scrolling
 * counts lines and horizontal scrolling counts pixels; UpdateScrollBars and ScrollTo keep both
 * clamped to the text's extent. Paint draws only the lines in the update rectangle, and the
 * kTextView messages let the owner read the top line, line count, selection and current line.
 */
#include "manager/win32/TextView_win32.h"

#include <algorithm>
#include <cwchar>
#include <functional>
#include <new>
#include <queue>
#include <string>
#include <utility>
#include <vector>

#include "platform/Win32Util.h"

namespace zamber::manager::win32 {

namespace {

// Pixels between the edges and the text, as the edit control leaves them.
constexpr int kMargin = 4;
// Pixels above the first line; Paint, PageLines and LineAt all subtract it.
constexpr int kTopMargin = 1;
// The horizontal range comes from the widest of these longest lines (by
// characters): measuring every line of a long text would cost what the view
// is there to save.
constexpr std::size_t kMeasuredLines = 16;
// A line is drawn and measured up to this many characters.
constexpr std::size_t kMaxDrawnChars = 8192;

// starts always holds at least one entry, so an empty text still has one line and clamps to
// LineCount - 1 stay in range.
struct View {
    std::wstring text;
    std::vector<std::size_t> starts{0};  // where each line begins in text
    HFONT font = nullptr;
    int lineHeight = 16;
    int charWidth = 7;
    int widest = 0;       // pixels of the widest measured line
    int top = 0;          // first line shown
    int left = 0;         // pixels scrolled to the right
    int current = 0;      // the line the keyboard moves from
    int anchor = -1;      // the selection is anchor..current; -1: nothing selected
    int wheelRest = 0;    // wheel movement below one notch
    bool dragging = false;
};

// Null before WM_NCCREATE stores the view and after WM_NCDESTROY clears it.
View* ViewOf(HWND hwnd) { return reinterpret_cast<View*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA)); }

int LineCount(const View& v) { return static_cast<int>(v.starts.size()); }

// A line's characters without its line break (LF or CR LF).
std::pair<std::size_t, std::size_t> LineSpan(const View& v, int line) {
    const auto at = static_cast<std::size_t>(line);
    const std::size_t begin = v.starts[at];
    // The last line has no line break, so it runs to the end of the text.
    if (at + 1 == v.starts.size()) return {begin, v.text.size()};
    std::size_t end = v.starts[at + 1] - 1;  // the LF
    if (end > begin && v.text[end - 1] == L'\r') --end;
    return {begin, end};
}

// Only LF starts a new line, so a text that ends in LF gets an empty last line and a lone CR stays
// inside its line.
void SplitLines(View& v) {
    v.starts.assign(1, 0);
    const wchar_t* const data = v.text.data();
    const wchar_t* p = data;
    const wchar_t* const end = data + v.text.size();
    while (const wchar_t* lf = std::wmemchr(p, L'\n', static_cast<std::size_t>(end - p))) {
        p = lf + 1;
        v.starts.push_back(static_cast<std::size_t>(p - data));
    }
}

// Selects the view's font, or the system font when there is none, into the window's DC, and
// restores the old object and releases the DC on destruction.
class FontDc {
public:
    FontDc(HWND hwnd, HFONT font) : hwnd_(hwnd), dc_(::GetDC(hwnd)) {
        old_ = ::SelectObject(dc_, font != nullptr ? static_cast<HGDIOBJ>(font) : ::GetStockObject(SYSTEM_FONT));
    }
    ~FontDc() {
        ::SelectObject(dc_, old_);
        ::ReleaseDC(hwnd_, dc_);
    }
    FontDc(const FontDc&) = delete;
    FontDc& operator=(const FontDc&) = delete;
    HDC get() const { return dc_; }

private:
    HWND hwnd_;
    HDC dc_;
    HGDIOBJ old_;
};

// Keeps the previous metrics when GetTextMetricsW fails; the lower bound of 1 keeps later
// divisions by lineHeight valid.
void MeasureFont(HWND hwnd, View& v) {
    const FontDc dc(hwnd, v.font);
    TEXTMETRICW tm{};
    if (::GetTextMetricsW(dc.get(), &tm)) {
        v.lineHeight = std::max<int>(1, tm.tmHeight);
        v.charWidth = std::max<int>(1, tm.tmAveCharWidth);
    }
}

// The widest of the longest lines by character count.
void MeasureWidest(HWND hwnd, View& v) {
    using Entry = std::pair<std::size_t, int>;  // characters, line
    // A min-heap of at most kMeasuredLines entries: its top is the shortest kept line, which is
    // replaced only by a strictly longer line, so among equal lengths the earlier lines stay.
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> longest;
    for (int line = 0; line < LineCount(v); ++line) {
        const auto [begin, end] = LineSpan(v, line);
        const std::size_t chars = end - begin;
        if (longest.size() < kMeasuredLines) {
            longest.emplace(chars, line);
        } else if (chars > longest.top().first) {
            longest.pop();
            longest.emplace(chars, line);
        }
    }
    const FontDc dc(hwnd, v.font);
    v.widest = 0;
    for (; !longest.empty(); longest.pop()) {
        const auto [begin, end] = LineSpan(v, longest.top().second);
        SIZE size{};
        // Measured to the same cut-off that Paint draws, so the horizontal range matches what is
        // shown.
        const auto n = static_cast<int>(std::min(end - begin, kMaxDrawnChars));
        if (n > 0 && ::GetTextExtentPoint32W(dc.get(), v.text.data() + begin, n, &size)) {
            v.widest = std::max<int>(v.widest, size.cx);
        }
    }
}

int ClientWidth(HWND hwnd) {
    RECT r;
    ::GetClientRect(hwnd, &r);
    return static_cast<int>(r.right - r.left);
}

// Whole lines that fit; at least one.
int PageLines(HWND hwnd, const View& v) {
    RECT r;
    ::GetClientRect(hwnd, &r);
    // With a client height of 100 and a line height of 16, (100 - 1) / 16 gives 6 whole lines.
    return std::max(1, static_cast<int>(r.bottom - r.top - kTopMargin) / v.lineHeight);
}

// The largest top line that still fills the window; 0 when the whole text fits.
int MaxTop(HWND hwnd, const View& v) { return std::max(0, LineCount(v) - PageLines(hwnd, v)); }
int MaxLeft(HWND hwnd, const View& v) { return std::max(0, v.widest + 2 * kMargin - ClientWidth(hwnd)); }

// Clamps the positions and tells both scroll bars. The bars stay shown,
// greyed while there is nothing to scroll, so the client area keeps its size.
void UpdateScrollBars(HWND hwnd, View& v) {
    // Clamped first because a resize or a new font can shrink the range below the current
    // positions.
    v.top = std::clamp(v.top, 0, MaxTop(hwnd, v));
    v.left = std::clamp(v.left, 0, MaxLeft(hwnd, v));
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    si.nMin = 0;
    si.nMax = LineCount(v) - 1;
    si.nPage = static_cast<UINT>(PageLines(hwnd, v));
    si.nPos = v.top;
    ::SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
    // The horizontal range is in pixels: the widest line plus both margins, with the client width
    // as the page.
    si.nMax = v.widest + 2 * kMargin - 1;
    si.nPage = static_cast<UINT>(std::max(0, ClientWidth(hwnd)));
    si.nPos = v.left;
    ::SetScrollInfo(hwnd, SB_HORZ, &si, TRUE);
}

void ScrollTo(HWND hwnd, View& v, int top, int left) {
    top = std::clamp(top, 0, MaxTop(hwnd, v));
    left = std::clamp(left, 0, MaxLeft(hwnd, v));
    // Nothing is redrawn when the clamped position has not moved.
    if (top == v.top && left == v.left) return;
    v.top = top;
    v.left = left;
    UpdateScrollBars(hwnd, v);
    ::InvalidateRect(hwnd, nullptr, FALSE);
}

void ShowLine(HWND hwnd, View& v, int line) {
    const int page = PageLines(hwnd, v);
    int top = v.top;
    if (line < top) top = line;
    if (line >= top + page) top = line - page + 1;
    ScrollTo(hwnd, v, top, v.left);
}

// Makes `line` the current line and shows it. extend keeps the selection's
// anchor (Shift); otherwise the line alone is selected.
void MoveTo(HWND hwnd, View& v, int line, bool extend) {
    line = std::clamp(line, 0, LineCount(v) - 1);
    // Without extend the anchor is the new line, so the line alone is selected; when extending
    // with no selection yet, the old current line becomes the anchor.
    if (!extend || v.anchor < 0) v.anchor = extend ? v.current : line;
    v.current = line;
    ShowLine(hwnd, v, line);
    ::InvalidateRect(hwnd, nullptr, FALSE);
}

// The line under a point of the client area, clamped to the text.
int LineAt(const View& v, int y) {
    y -= kTopMargin;
    // Rounds toward minus infinity for points above the text: y = -5 after the margin with a line
    // height of 16 gives row -1, not 0.
    const int rows = y >= 0 ? y / v.lineHeight : -((-y + v.lineHeight - 1) / v.lineHeight);
    return std::clamp(v.top + rows, 0, LineCount(v) - 1);
}

// The selected lines as CF_UNICODETEXT, joined by CR LF.
void CopySelection(HWND hwnd, const View& v) {
    if (v.anchor < 0) return;
    const int first = std::min(v.anchor, v.current);
    const int last = std::max(v.anchor, v.current);
    // Counts the terminator plus a CR LF between lines: "ab" and "c" need 1 + 2 + 2 + 1 = 6
    // characters.
    std::size_t chars = 1;
    for (int line = first; line <= last; ++line) {
        const auto [begin, end] = LineSpan(v, line);
        chars += end - begin + (line < last ? 2 : 0);
    }
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, chars * sizeof(wchar_t));
    if (memory == nullptr) return;
    auto* out = static_cast<wchar_t*>(::GlobalLock(memory));
    if (out == nullptr) {
        ::GlobalFree(memory);
        return;
    }
    for (int line = first; line <= last; ++line) {
        const auto [begin, end] = LineSpan(v, line);
        // wmemcpy returns its destination, so adding the length moves out past the copied
        // characters.
        out = std::wmemcpy(out, v.text.data() + begin, end - begin) + (end - begin);
        if (line < last) {
            *out++ = L'\r';
            *out++ = L'\n';
        }
    }
    *out = L'\0';
    ::GlobalUnlock(memory);
    if (!::OpenClipboard(hwnd)) {
        ::GlobalFree(memory);
        return;
    }
    ::EmptyClipboard();
    // After a successful SetClipboardData the clipboard owns the memory; it is freed here only
    // when the handover fails.
    if (::SetClipboardData(CF_UNICODETEXT, memory) == nullptr) ::GlobalFree(memory);
    ::CloseClipboard();
}

// A new text resets scrolling, the current line and the selection before measuring again.
void SetText(HWND hwnd, View& v, const wchar_t* text) {
    v.text.assign(text != nullptr ? text : L"");
    SplitLines(v);
    v.top = 0;
    v.left = 0;
    v.current = 0;
    v.anchor = -1;
    MeasureWidest(hwnd, v);
    UpdateScrollBars(hwnd, v);
    ::InvalidateRect(hwnd, nullptr, FALSE);
}

void Paint(HWND hwnd, const View& v) {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(hwnd, &ps);
    RECT client;
    ::GetClientRect(hwnd, &client);
    HGDIOBJ oldFont =
        ::SelectObject(dc, v.font != nullptr ? static_cast<HGDIOBJ>(v.font) : ::GetStockObject(SYSTEM_FONT));
    const bool focused = ::GetFocus() == hwnd;
    const COLORREF textColor = ::GetSysColor(::IsWindowEnabled(hwnd) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
    const int selFirst = v.anchor < 0 ? -1 : std::min(v.anchor, v.current);
    // With nothing selected, the range from -1 to -2 contains no line.
    const int selLast = v.anchor < 0 ? -2 : std::max(v.anchor, v.current);

    // The strip above the first line is filled only when it lies in the update rectangle.
    if (ps.rcPaint.top < kTopMargin) {
        const RECT strip{client.left, client.top, client.right, client.top + kTopMargin};
        ::FillRect(dc, &strip, ::GetSysColorBrush(COLOR_WINDOW));
    }
    // The first and last lines that touch the update rectangle; last is capped at the final line,
    // so when the rectangle lies below the text, last is less than first.
    const int first = v.top + std::max(0, static_cast<int>(ps.rcPaint.top) - kTopMargin) / v.lineHeight;
    const int last = std::min(LineCount(v) - 1,
                              v.top + std::max(0, static_cast<int>(ps.rcPaint.bottom) - 1 - kTopMargin) / v.lineHeight);
    int below = kTopMargin;
    for (int line = first; line <= last; ++line) {
        const int y = kTopMargin + (line - v.top) * v.lineHeight;
        const RECT row{client.left, y, client.right, y + v.lineHeight};
        const bool selected = line >= selFirst && line <= selLast;
        ::SetBkColor(dc, ::GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        ::SetTextColor(dc, selected ? ::GetSysColor(COLOR_HIGHLIGHTTEXT) : textColor);
        const auto [begin, end] = LineSpan(v, line);
        const auto n = static_cast<UINT>(std::min(end - begin, kMaxDrawnChars));
        ::ExtTextOutW(dc, kMargin - v.left, y, ETO_OPAQUE | ETO_CLIPPED, &row, v.text.data() + begin, n, nullptr);
        if (focused && line == v.current) ::DrawFocusRect(dc, &row);
        below = row.bottom;
    }
    // When no line was drawn, the fill starts just below the text's last line, but never above the
    // top margin.
    if (last < first) below = std::max(kTopMargin, kTopMargin + (last + 1 - v.top) * v.lineHeight);
    if (below < ps.rcPaint.bottom) {
        RECT rest{client.left, below, client.right, client.bottom};
        ::FillRect(dc, &rest, ::GetSysColorBrush(COLOR_WINDOW));
    }
    ::SelectObject(dc, oldFont);
    ::EndPaint(hwnd, &ps);
}

// Without Ctrl, Home and End only scroll sideways, and Left and Right scroll by one average
// character width; the current line does not move.
void OnKey(HWND hwnd, View& v, WPARAM key) {
    const bool shift = ::GetKeyState(VK_SHIFT) < 0;
    const bool ctrl = ::GetKeyState(VK_CONTROL) < 0;
    const int page = PageLines(hwnd, v);
    switch (key) {
        case VK_UP: MoveTo(hwnd, v, v.current - 1, shift); break;
        case VK_DOWN: MoveTo(hwnd, v, v.current + 1, shift); break;
        case VK_PRIOR: MoveTo(hwnd, v, v.current - page, shift); break;
        case VK_NEXT: MoveTo(hwnd, v, v.current + page, shift); break;
        case VK_HOME:
            if (ctrl) {
                MoveTo(hwnd, v, 0, shift);
            } else {
                ScrollTo(hwnd, v, v.top, 0);
            }
            break;
        case VK_END:
            if (ctrl) {
                MoveTo(hwnd, v, LineCount(v) - 1, shift);
            } else {
                ScrollTo(hwnd, v, v.top, MaxLeft(hwnd, v));
            }
            break;
        case VK_LEFT: ScrollTo(hwnd, v, v.top, v.left - v.charWidth); break;
        case VK_RIGHT: ScrollTo(hwnd, v, v.top, v.left + v.charWidth); break;
        case 'A':
            if (ctrl) {
                // Ctrl+A selects every line without scrolling or moving the view.
                v.anchor = 0;
                v.current = LineCount(v) - 1;
                ::InvalidateRect(hwnd, nullptr, FALSE);
            }
            break;
        case 'C':
        // Ctrl+C and Ctrl+Insert both copy the selection.
        case VK_INSERT:
            if (ctrl) CopySelection(hwnd, v);
            break;
        default: break;
    }
}

// A scroll bar's request: the new position, from the bar's own tracking
// position for the thumb (32 bits, not the 16 of the message).
int ScrollRequest(HWND hwnd, int bar, WPARAM wParam, int pos, int line, int page, int max) {
    // The results are not clamped here; ScrollTo clamps them.
    switch (LOWORD(wParam)) {
        case SB_LINEUP: return pos - line;
        case SB_LINEDOWN: return pos + line;
        case SB_PAGEUP: return pos - page;
        case SB_PAGEDOWN: return pos + page;
        case SB_TOP: return 0;
        case SB_BOTTOM: return max;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
            SCROLLINFO si{};
            si.cbSize = sizeof si;
            si.fMask = SIF_TRACKPOS;
            return ::GetScrollInfo(hwnd, bar, &si) ? si.nTrackPos : pos;
        }
        default: return pos;
    }
}

LRESULT CALLBACK TextViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        // Returning FALSE from WM_NCCREATE stops the window's creation when no View can be
        // allocated.
        auto* v = new (std::nothrow) View;
        if (v == nullptr) return FALSE;
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(v));
        const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        // The window name becomes the initial text unless it is a resource ordinal; measuring
        // waits for WM_CREATE.
        if (cs->lpszName != nullptr && !IS_INTRESOURCE(cs->lpszName)) {
            v->text = cs->lpszName;
            SplitLines(*v);
        }
        return ::DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    View* v = ViewOf(hwnd);
    // Messages that arrive before WM_NCCREATE or after WM_NCDESTROY get the default handling.
    if (v == nullptr) return ::DefWindowProcW(hwnd, msg, wParam, lParam);
    switch (msg) {
        case WM_NCDESTROY:
            ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            delete v;
            return ::DefWindowProcW(hwnd, msg, wParam, lParam);
        // The text is the view's own: never handed to DefWindowProc.
        case WM_SETTEXT: SetText(hwnd, *v, reinterpret_cast<const wchar_t*>(lParam)); return TRUE;
        case WM_GETTEXTLENGTH: return static_cast<LRESULT>(v->text.size());
        case WM_GETTEXT: {
            if (wParam == 0 || lParam == 0) return 0;
            // wParam is the buffer size including the terminator: a size of 5 copies at most 4
            // characters.
            const std::size_t n = std::min(v->text.size(), static_cast<std::size_t>(wParam) - 1);
            auto* out = reinterpret_cast<wchar_t*>(lParam);
            std::wmemcpy(out, v->text.data(), n);
            out[n] = L'\0';
            return static_cast<LRESULT>(n);
        }
        case WM_SETFONT:
            // The view does not delete the font. The line height is measured before the widths,
            // and the bars are updated after both.
            v->font = reinterpret_cast<HFONT>(wParam);
            MeasureFont(hwnd, *v);
            MeasureWidest(hwnd, *v);
            UpdateScrollBars(hwnd, *v);
            // Redraws only when lParam asks for it.
            if (LOWORD(lParam) != 0) ::InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_GETFONT: return reinterpret_cast<LRESULT>(v->font);
        case WM_CREATE:
            MeasureFont(hwnd, *v);
            MeasureWidest(hwnd, *v);
            UpdateScrollBars(hwnd, *v);
            return 0;
        case WM_SIZE:
            UpdateScrollBars(hwnd, *v);
            ::InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_ERASEBKGND: return 1;  // WM_PAINT fills every pixel
        case WM_PAINT: Paint(hwnd, *v); return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        // These change the focus rectangle or the text colour, so the view is redrawn.
        case WM_ENABLE: ::InvalidateRect(hwnd, nullptr, FALSE); return 0;
        // Arrows and characters are the view's; Tab, Enter and Esc stay with the dialog manager.
        case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_KEYDOWN: OnKey(hwnd, *v, wParam); return 0;
        case WM_CHAR: return 0;  // nothing is typed
        case WM_COPY: CopySelection(hwnd, *v); return 0;
        case WM_VSCROLL:
            ScrollTo(hwnd, *v,
                     ScrollRequest(hwnd, SB_VERT, wParam, v->top, 1, PageLines(hwnd, *v), MaxTop(hwnd, *v)),
                     v->left);
            return 0;
        case WM_HSCROLL:
            ScrollTo(hwnd, *v, v->top,
                     ScrollRequest(hwnd, SB_HORZ, wParam, v->left, v->charWidth, ClientWidth(hwnd),
                                   MaxLeft(hwnd, *v)));
            return 0;
        case WM_MOUSEWHEEL: {
            UINT lines = 3;
            ::SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
            // Partial wheel movement is kept: two deltas of 60 give no notch, then one, with
            // WHEEL_DELTA at 120. A positive delta lowers the top line, scrolling toward the start
            // of the text.
            v->wheelRest += GET_WHEEL_DELTA_WPARAM(wParam);
            const int notches = v->wheelRest / WHEEL_DELTA;
            v->wheelRest -= notches * WHEEL_DELTA;
            // WHEEL_PAGESCROLL scrolls one page per notch.
            const int by = lines == WHEEL_PAGESCROLL ? PageLines(hwnd, *v) : static_cast<int>(lines);
            ScrollTo(hwnd, *v, v->top - notches * by, v->left);
            return 0;
        }
        case WM_LBUTTONDOWN:
            ::SetFocus(hwnd);
            // The cast to short keeps y negative for a point above the window, which LineAt then
            // clamps.
            MoveTo(hwnd, *v, LineAt(*v, static_cast<short>(HIWORD(lParam))), (wParam & MK_SHIFT) != 0);
            ::SetCapture(hwnd);
            v->dragging = true;
            return 0;
        case WM_MOUSEMOVE:
            // Dragging extends the selection; beyond the edge it scrolls.
            if (v->dragging && (wParam & MK_LBUTTON) != 0) {
                MoveTo(hwnd, *v, LineAt(*v, static_cast<short>(HIWORD(lParam))), true);
            }
            return 0;
        case WM_LBUTTONUP:
            if (v->dragging) ::ReleaseCapture();
            return 0;
        // However the capture ends, the drag ends with it.
        case WM_CAPTURECHANGED: v->dragging = false; return 0;
        case kTextViewGetTopLine: return v->top;
        case kTextViewGetLineCount: return LineCount(*v);
        case kTextViewGetSelection:
            if (v->anchor < 0) return -1;
            // wParam 0 asks for the first selected line, any other value for the last; -1 means
            // nothing is selected.
            return wParam == 0 ? std::min(v->anchor, v->current) : std::max(v->anchor, v->current);
        case kTextViewGetCurrentLine: return v->current;
        default: return ::DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

void RegisterTextView(HINSTANCE instance) {
    zamber::win32::RegisterPlainClass(instance, kTextViewClass, &TextViewProc);
}

}  // namespace zamber::manager::win32

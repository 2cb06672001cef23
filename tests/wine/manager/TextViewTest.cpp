// The read-only text view of the log viewer, in this process: it holds the
// whole text, scrolls to every line, selects and copies whole lines, and
// leaves Tab and Esc to the dialog manager of its form.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <string>

#include "fakes/FakeUi.h"
#include "manager/model/Form.h"
#include "manager/win32/FormView_win32.h"
#include "manager/win32/Pictures_win32.h"
#include "manager/win32/TextView_win32.h"
#include "platform/Win32Util.h"

namespace zamber::manager::win32 {
namespace {

class Viewer : public Form {
public:
    explicit Viewer(EventContext& events)
        : Form(events, "Viewer", FormStyle::Splash, 6000, 4500),
          txtLog(*this, "txtLog"),
          cmdOne(*this, "cmdOne", "Eins"),
          cmdCancel(*this, "cmdCancel", "Abbrechen") {
        cmdCancel.SetCancel(true);
    }
    LayoutTable Layout() const override { return kLayout; }

    TextView txtLog;
    CommandButton cmdOne;
    CommandButton cmdCancel;

private:
    static constexpr Placement kLayout[] = {
        {"txtLog", -1, 120, 120, 5700, 3000},
        {"cmdOne", -1, 120, 3400, 1500, 400},
        {"cmdCancel", -1, 1800, 3400, 1500, 400},
    };
};

// "Zeile 0" ... "Zeile <n-1>", each ended by CR LF.
std::string Numbered(int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i) text += "Zeile " + std::to_string(i) + "\r\n";
    return text;
}

class TextViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::InitCommonControls();
        FormView::RegisterClasses(::GetModuleHandleW(nullptr));
        ASSERT_TRUE(view.Create(nullptr));
        ::ShowWindow(view.Window(), SW_SHOWNA);
        log = view.ControlWindow(form.txtLog);
        ASSERT_NE(log, nullptr);
    }
    void TearDown() override { SetModifiers(false, false); }

    // Shift and Ctrl as the view reads them (GetKeyState).
    static void SetModifiers(bool shift, bool ctrl) {
        BYTE keys[256];
        ::GetKeyboardState(keys);
        keys[VK_SHIFT] = shift ? 0x80 : 0;
        keys[VK_CONTROL] = ctrl ? 0x80 : 0;
        ::SetKeyboardState(keys);
    }
    // A key as the message loop hands it to the dialog manager: to the focused window.
    void Key(WORD key, bool shift = false, bool ctrl = false) {
        SetModifiers(shift, ctrl);
        MSG msg{};
        msg.hwnd = ::GetFocus();
        msg.message = WM_KEYDOWN;
        msg.wParam = key;
        msg.lParam = 1;
        if (!::IsDialogMessageW(view.Window(), &msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        SetModifiers(false, false);
    }
    void ClickLine(int row, bool shift = false) {
        const LPARAM at = MAKELPARAM(10, row * LineHeight() + 1);
        ::SendMessageW(log, WM_LBUTTONDOWN, MK_LBUTTON | (shift ? MK_SHIFT : 0), at);
        ::SendMessageW(log, WM_LBUTTONUP, shift ? MK_SHIFT : 0, at);
    }
    int LineHeight() {
        const zamber::win32::WindowDc dc(log);
        const HGDIOBJ old = ::SelectObject(dc.get(), reinterpret_cast<HGDIOBJ>(::SendMessageW(log, WM_GETFONT, 0, 0)));
        TEXTMETRICW tm{};
        ::GetTextMetricsW(dc.get(), &tm);
        ::SelectObject(dc.get(), old);
        return tm.tmHeight;
    }
    int Top() { return static_cast<int>(::SendMessageW(log, kTextViewGetTopLine, 0, 0)); }
    int Lines() { return static_cast<int>(::SendMessageW(log, kTextViewGetLineCount, 0, 0)); }
    std::pair<int, int> Selection() {
        return {static_cast<int>(::SendMessageW(log, kTextViewGetSelection, 0, 0)),
                static_cast<int>(::SendMessageW(log, kTextViewGetSelection, 1, 0))};
    }
    // The whole lines that fit, as the scroll bar's page.
    int Page() {
        const auto page = static_cast<int>(Bar(SB_VERT).nPage);
        RECT r;
        ::GetClientRect(log, &r);
        EXPECT_LE(page * LineHeight(), r.bottom);
        EXPECT_GT((page + 1) * LineHeight(), r.bottom - 2);
        return page;
    }
    SCROLLINFO Bar(int bar) {
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_ALL;
        ::GetScrollInfo(log, bar, &si);
        return si;
    }
    static std::wstring Clipboard() {
        std::wstring text;
        if (!::OpenClipboard(nullptr)) return L"(clipboard not opened)";
        if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
            if (const auto* chars = static_cast<const wchar_t*>(::GlobalLock(data))) {
                text = chars;
                ::GlobalUnlock(data);
            }
        }
        ::CloseClipboard();
        return text;
    }
    static void EmptyTheClipboard() {
        ASSERT_TRUE(::OpenClipboard(nullptr));
        ::EmptyClipboard();
        ::CloseClipboard();
    }
    static std::wstring WindowText(HWND hwnd) {
        std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(hwnd)) + 1, L'\0');
        text.resize(static_cast<std::size_t>(::GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
        return text;
    }

    fakes::FakeUi ui;
    EventContext events{ui};
    Viewer form{events};
    Pictures pictures{::GetModuleHandleW(nullptr)};
    ViewEnvironment env{::GetModuleHandleW(nullptr), 96, static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)),
                        pictures};
    FormView view{form, env};
    HWND log = nullptr;
};

// The whole text comes back as it was set, umlauts and line ends included;
// the lines are split at CR LF and at LF alone, not at CR alone.
TEST_F(TextViewTest, HoldsTheWholeTextAndSplitsItIntoLines) {
    wchar_t cls[32] = L"";
    ::GetClassNameW(log, cls, 32);
    EXPECT_STREQ(cls, kTextViewClass);
    EXPECT_NE(::GetWindowLongW(log, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
    EXPECT_EQ(reinterpret_cast<HFONT>(::SendMessageW(log, WM_GETFONT, 0, 0)), env.font);

    const struct {
        const char* text;
        int lines;
    } cases[] = {
        {"", 1},
        {"eins", 1},
        {"Task <Prüfung> wurde ausgeführt.\r\nÄrger\r\n", 3},
        {"eins\nzwei\r\ndrei", 3},
        {"eins\rzwei", 1},
        {"\r\n\r\n", 3},
    };
    for (const auto& c : cases) {
        form.txtLog.SetText(c.text);
        EXPECT_EQ(WindowText(log), zamber::win32::Widen(c.text)) << c.text;
        EXPECT_EQ(Lines(), c.lines) << c.text;
        EXPECT_EQ(form.txtLog.Text(), c.text);
    }
    // A long text whole, not cut at any limit; a short buffer gets its beginning.
    const std::string big = Numbered(100000);
    form.txtLog.SetText(big);
    EXPECT_EQ(::GetWindowTextLengthW(log), static_cast<int>(big.size()));
    EXPECT_EQ(WindowText(log), zamber::win32::Widen(big));
    EXPECT_EQ(Lines(), 100001);
    wchar_t head[8];
    EXPECT_EQ(::SendMessageW(log, WM_GETTEXT, 8, reinterpret_cast<LPARAM>(head)), 7);
    EXPECT_STREQ(head, L"Zeile 0");
}

// The view opens at the top; the keys, the scroll bar and the wheel reach
// every line, the end shows the last line at the bottom.
TEST_F(TextViewTest, ScrollsToEveryLine) {
    form.txtLog.SetText(Numbered(1000));  // 1,001 lines, the last one empty
    const int page = Page();
    ASSERT_GT(page, 3);
    const int maxTop = 1001 - page;
    EXPECT_EQ(Top(), 0);
    SCROLLINFO v = Bar(SB_VERT);
    EXPECT_EQ(v.nMax, 1000);
    EXPECT_EQ(v.nPos, 0);

    ::SetFocus(log);
    Key(VK_END, false, true);
    EXPECT_EQ(Top(), maxTop);
    EXPECT_EQ(::SendMessageW(log, kTextViewGetCurrentLine, 0, 0), 1000);
    EXPECT_EQ(Bar(SB_VERT).nPos, maxTop);
    Key(VK_HOME, false, true);
    EXPECT_EQ(Top(), 0);
    EXPECT_EQ(::GetFocus(), log) << "the arrows and the page keys stay in the view";

    const struct {
        WPARAM request;
        int top;
    } requests[] = {
        {SB_LINEDOWN, 1}, {SB_PAGEDOWN, 1 + page}, {SB_LINEUP, page}, {SB_BOTTOM, maxTop},
        {SB_LINEDOWN, maxTop}, {SB_PAGEUP, maxTop - page}, {SB_TOP, 0}, {SB_LINEUP, 0},
    };
    for (const auto& r : requests) {
        ::SendMessageW(log, WM_VSCROLL, r.request, 0);
        EXPECT_EQ(Top(), r.top) << "request " << r.request;
        EXPECT_EQ(Bar(SB_VERT).nPos, r.top) << "request " << r.request;
    }

    UINT wheelLines = 3;
    ::SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &wheelLines, 0);
    ::SendMessageW(log, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-2 * WHEEL_DELTA)), 0);
    EXPECT_EQ(Top(), std::min<int>(maxTop, 2 * static_cast<int>(wheelLines)));
    ::SendMessageW(log, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA * 10), 0);
    EXPECT_EQ(Top(), 0);

    // Page down moves the current line a page and keeps it in sight.
    Key(VK_NEXT);
    Key(VK_NEXT);
    EXPECT_EQ(::SendMessageW(log, kTextViewGetCurrentLine, 0, 0), 2 * page);
    EXPECT_EQ(Top(), page + 1);
    // A new text opens at the top again.
    form.txtLog.SetText(Numbered(500));
    EXPECT_EQ(Top(), 0);
}

// The horizontal range comes from the widest line; End and Home go to its
// end and back.
TEST_F(TextViewTest, ScrollsSidewaysToTheEndOfTheWidestLine) {
    form.txtLog.SetText("kurz\r\n" + std::string(400, 'W') + "\r\nkurz");
    RECT client;
    ::GetClientRect(log, &client);
    const SCROLLINFO h = Bar(SB_HORZ);
    EXPECT_GT(h.nMax, 400 * 5) << "the long line is measured";
    EXPECT_EQ(static_cast<int>(h.nPage), client.right);
    ::SetFocus(log);
    Key(VK_END);
    EXPECT_EQ(Bar(SB_HORZ).nPos, h.nMax + 1 - client.right);
    Key(VK_LEFT);
    EXPECT_LT(Bar(SB_HORZ).nPos, h.nMax + 1 - client.right);
    Key(VK_HOME);
    EXPECT_EQ(Bar(SB_HORZ).nPos, 0);
    ::SendMessageW(log, WM_HSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(Bar(SB_HORZ).nPos, client.right);
    // Short lines only: nothing to scroll.
    form.txtLog.SetText("kurz");
    EXPECT_EQ(Bar(SB_HORZ).nPos, 0);
    EXPECT_LE(Bar(SB_HORZ).nMax + 1, client.right);
}

// Whole lines are selected with the mouse and the keys, and copied with CR LF.
TEST_F(TextViewTest, SelectsAndCopiesWholeLines) {
    form.txtLog.SetText("null\nDatei ausgeführt\r\nzwei\r\ndrei\nvier\r\nfünf");
    EXPECT_EQ(Selection(), std::make_pair(-1, -1)) << "nothing selected at first";

    ClickLine(1);
    EXPECT_EQ(::GetFocus(), log) << "a click focuses the view";
    EXPECT_EQ(Selection(), std::make_pair(1, 1));
    Key(VK_DOWN, true);
    EXPECT_EQ(Selection(), std::make_pair(1, 2));
    ClickLine(4, true);
    EXPECT_EQ(Selection(), std::make_pair(1, 4));
    Key(VK_UP, true);
    EXPECT_EQ(Selection(), std::make_pair(1, 3));

    EmptyTheClipboard();
    Key('C', false, true);
    EXPECT_EQ(Clipboard(), L"Datei ausgeführt\r\nzwei\r\ndrei");

    Key(VK_DOWN);
    EXPECT_EQ(Selection(), std::make_pair(4, 4)) << "an arrow without Shift selects one line";
    // Dragging from line 2 upwards to line 0.
    const int h = LineHeight();
    ::SendMessageW(log, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 2 * h + 1));
    ::SendMessageW(log, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(10, 1));
    ::SendMessageW(log, WM_LBUTTONUP, 0, MAKELPARAM(10, 1));
    EXPECT_EQ(Selection(), std::make_pair(0, 2));
    ::SendMessageW(log, WM_MOUSEMOVE, 0, MAKELPARAM(10, 5 * h + 1));
    EXPECT_EQ(Selection(), std::make_pair(0, 2)) << "moving without the button selects nothing";

    // Ctrl+A Ctrl+C: the whole text, each line ended by CR LF but the last.
    Key('A', false, true);
    EXPECT_EQ(Selection(), std::make_pair(0, 5));
    Key('C', false, true);
    EXPECT_EQ(Clipboard(), L"null\r\nDatei ausgeführt\r\nzwei\r\ndrei\r\nvier\r\nfünf");
    // A text set anew has nothing selected, and Ctrl+C then leaves the clipboard alone.
    form.txtLog.SetText("neu");
    EXPECT_EQ(Selection(), std::make_pair(-1, -1));
    Key('C', false, true);
    EXPECT_EQ(Clipboard(), L"null\r\nDatei ausgeführt\r\nzwei\r\ndrei\r\nvier\r\nfünf");
    EXPECT_EQ(form.txtLog.Text(), "neu") << "nothing typed into it";
}

// Tab and Shift+Tab go on to the buttons, Esc presses the cancel button as
// anywhere in the form: the dialog manager keeps them.
TEST_F(TextViewTest, TabAndEscStayWithTheDialogManager) {
    int cancels = 0;
    form.cmdCancel.onClick = [&] { ++cancels; };
    form.txtLog.SetText(Numbered(50));
    ::SetFocus(log);
    Key(VK_TAB);
    EXPECT_EQ(::GetFocus(), view.ControlWindow(form.cmdOne));
    Key(VK_TAB, true);
    EXPECT_EQ(::GetFocus(), log);
    Key(VK_TAB, true);
    EXPECT_EQ(::GetFocus(), view.ControlWindow(form.cmdCancel));
    ::SetFocus(log);
    Key(VK_ESCAPE);
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(::IsWindow(log));
    EXPECT_EQ(::GetFocus(), log);
    EXPECT_EQ(form.txtLog.Text(), Numbered(50));
    EXPECT_TRUE(ui.boxes.empty());
}

}  // namespace
}  // namespace zamber::manager::win32

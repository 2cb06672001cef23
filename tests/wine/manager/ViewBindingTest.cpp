// The binding between a form model and its real window, in this process:
// model changes reach the controls, the user's input reaches the model and
// runs the handlers once, and the echoes of our own pushes are ignored.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "fakes/FakeUi.h"
#include "manager/model/Form.h"
#include "manager/win32/FormView_win32.h"
#include "manager/win32/Pictures_win32.h"
#include "platform/Win32Util.h"

namespace zamber::manager::win32 {
namespace {

class Sample : public Form {
public:
    explicit Sample(EventContext& events)
        : Form(events, "Sample", FormStyle::Splash, 6000, 4500),
          txtTime(*this, "txtTime"),
          txtLog(*this, "txtLog"),
          chkOn(*this, "chkOn", "An"),
          fraDays(*this, "fraDays", "Tage"),
          optA(*this, "optA", "Werktags", &fraDays),
          optB(*this, "optB", "Wochenende", &fraDays),
          lstNames(*this, "lstNames", true),
          cmbKind(*this, "cmbKind"),
          bar(*this, "bar"),
          cmdOk(*this, "cmdOk", "OK"),
          cmdCancel(*this, "cmdCancel", "Abbrechen"),
          tmrTick(*this, "tmrTick", 0) {
        txtLog.SetMultiLine(true);
        cmdOk.SetDefault(true);
        cmdCancel.SetCancel(true);
    }
    LayoutTable Layout() const override { return kLayout; }

    TextBox txtTime;
    TextBox txtLog;
    CheckBox chkOn;
    Frame fraDays;
    OptionButton optA;
    OptionButton optB;
    ListBox lstNames;
    ComboBox cmbKind;
    ProgressBar bar;
    CommandButton cmdOk;
    CommandButton cmdCancel;
    Timer tmrTick;

private:
    static constexpr Placement kLayout[] = {
        {"txtTime", -1, 120, 120, 1500, 315},  {"txtLog", -1, 120, 600, 3000, 1200},
        {"chkOn", -1, 3300, 120, 1500, 315},   {"fraDays", -1, 3300, 600, 2500, 1200},
        {"optA", -1, 120, 300, 2000, 300},     {"optB", -1, 120, 700, 2000, 300},
        {"lstNames", -1, 120, 2000, 3000, 1500}, {"cmbKind", -1, 3300, 2000, 2500, 315},
        {"bar", -1, 3300, 2600, 2500, 300},
        {"cmdOk", -1, 3300, 3000, 1200, 400}, {"cmdCancel", -1, 4600, 3000, 1200, 400},
    };
};

std::wstring TextOf(HWND hwnd) {
    wchar_t text[512] = L"";
    ::GetWindowTextW(hwnd, text, 512);
    return text;
}

class ViewBinding : public ::testing::Test {
protected:
    void SetUp() override {
        ::InitCommonControls();
        FormView::RegisterClasses(::GetModuleHandleW(nullptr));
        ASSERT_TRUE(view.Create(nullptr));
        ::ShowWindow(view.Window(), SW_SHOWNA);
    }
    // Lets the window handle what waits, as the message loop would.
    static void Pump() { zamber::win32::PumpMessages(zamber::win32::Pump::Peeking()); }
    // Lets the window handle its messages for a while.
    static void PumpFor(DWORD ms) {
        const ULONGLONG end = ::GetTickCount64() + ms;
        while (::GetTickCount64() < end) {
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
            Pump();
        }
    }
    HWND Of(const Control& c) { return view.ControlWindow(c); }
    // A user's choice in a list arrives as its notification.
    void UserSelects(const ListControl& list, int index, bool isList) {
        ::SendMessageW(Of(list), isList ? LB_SETCURSEL : CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        const int id = ::GetDlgCtrlID(Of(list));
        ::SendMessageW(view.Window(), WM_COMMAND, MAKEWPARAM(id, isList ? LBN_SELCHANGE : CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(Of(list)));
    }

    fakes::FakeUi ui;
    EventContext events{ui};
    Sample form{events};
    Pictures pictures{::GetModuleHandleW(nullptr)};
    ViewEnvironment env{::GetModuleHandleW(nullptr), 96, static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)),
                        pictures};
    FormView view{form, env};
};

TEST_F(ViewBinding, ControlsArePlacedFromTheTwipsTable) {
    RECT r;
    ::GetWindowRect(Of(form.optB), &r);
    ::MapWindowPoints(nullptr, view.Window(), reinterpret_cast<POINT*>(&r), 2);
    // Frame at 3300,600 plus 120,700 within it; 15 twips a pixel at 96 DPI.
    EXPECT_EQ(r.left, 228);
    EXPECT_EQ(r.top, 87);
    EXPECT_EQ(r.right - r.left, 133);
    EXPECT_EQ(r.bottom - r.top, 20);
    RECT client;
    ::GetClientRect(view.Window(), &client);
    EXPECT_EQ(client.right, 400);
    EXPECT_EQ(client.bottom, 300);
}

TEST_F(ViewBinding, TextChangesGoBothWaysAndRunTheHandlerOnce) {
    std::vector<std::string> seen;
    form.txtTime.onChange = [&] { seen.push_back(form.txtTime.Text()); };

    form.txtTime.SetText("12:00:00");  // code: pushed, the echo ignored
    EXPECT_EQ(TextOf(Of(form.txtTime)), L"12:00:00");
    ::SetWindowTextW(Of(form.txtTime), L"08:30:00");  // the user
    EXPECT_EQ(form.txtTime.Text(), "08:30:00");
    EXPECT_EQ(seen, (std::vector<std::string>{"12:00:00", "08:30:00"}));

    // A handler that empties its own field on bad input: the field ends empty
    // on screen too, and the handler ran twice (the bad text, then empty).
    seen.clear();
    form.txtTime.onChange = [&] {
        seen.push_back(form.txtTime.Text());
        if (form.txtTime.Text().find('x') != std::string::npos) form.txtTime.SetText("");
    };
    ::SetWindowTextW(Of(form.txtTime), L"12x");
    EXPECT_EQ(TextOf(Of(form.txtTime)), L"");
    EXPECT_EQ(form.txtTime.Text(), "");
    EXPECT_EQ(seen, (std::vector<std::string>{"12x", ""}));
}

// Lines of a file may end in LF alone; the view shows them as lines without
// writing the changed line ends back into the model.
TEST_F(ViewBinding, LineBreaksShowAsLinesAndTheEchoIsNotInput) {
    int runs = 0;
    form.txtLog.onChange = [&] { ++runs; };
    form.txtLog.SetText("eins\nzwei\r\ndrei");
    EXPECT_EQ(TextOf(Of(form.txtLog)), L"eins\r\nzwei\r\ndrei");
    EXPECT_EQ(form.txtLog.Text(), "eins\nzwei\r\ndrei");
    EXPECT_EQ(runs, 1);
    // A one-line field notifies the text we push; that echo is not taken for input.
    int timeRuns = 0;
    form.txtTime.onChange = [&] { ++timeRuns; };
    form.txtTime.SetText("eins\nzwei");
    EXPECT_EQ(form.txtTime.Text(), "eins\nzwei");
    EXPECT_EQ(timeRuns, 1);
    // A long text is not cut at the edit control's default limit.
    const std::string big(100000, 'a');
    form.txtLog.SetText(big);
    EXPECT_EQ(::GetWindowTextLengthW(Of(form.txtLog)), 100000);
}

TEST_F(ViewBinding, ClicksOnBoxesAndOptionsChangeTheModel) {
    int boxClicks = 0;
    int optionClicks = 0;
    form.chkOn.onClick = [&] { ++boxClicks; };
    form.optA.onClick = [&] { ++optionClicks; };
    form.optB.onClick = [&] { ++optionClicks; };

    ::SendMessageW(Of(form.chkOn), BM_CLICK, 0, 0);
    EXPECT_EQ(form.chkOn.Value(), 1);
    EXPECT_EQ(::SendMessageW(Of(form.chkOn), BM_GETCHECK, 0, 0), BST_CHECKED);
    form.chkOn.SetValue(2);
    EXPECT_EQ(::SendMessageW(Of(form.chkOn), BM_GETCHECK, 0, 0), BST_INDETERMINATE);
    EXPECT_EQ(boxClicks, 2);

    ::SendMessageW(Of(form.optA), BM_CLICK, 0, 0);
    ::SendMessageW(Of(form.optB), BM_CLICK, 0, 0);
    ::SendMessageW(Of(form.optB), BM_CLICK, 0, 0);  // already selected: no change
    EXPECT_FALSE(form.optA.Value());
    EXPECT_TRUE(form.optB.Value());
    EXPECT_EQ(::SendMessageW(Of(form.optA), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(::SendMessageW(Of(form.optB), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(optionClicks, 2);
}

TEST_F(ViewBinding, ListsFollowTheModelAndReportTheUsersChoice) {
    for (const char* name : {"Zulu", "alpha", "Mitte"}) form.lstNames.AddItem(name);
    ASSERT_EQ(::SendMessageW(Of(form.lstNames), LB_GETCOUNT, 0, 0), 3);
    wchar_t entry[64];
    ::SendMessageW(Of(form.lstNames), LB_GETTEXT, 0, reinterpret_cast<LPARAM>(entry));
    EXPECT_EQ(std::wstring(entry), L"alpha");
    ::SendMessageW(Of(form.lstNames), LB_GETTEXT, 2, reinterpret_cast<LPARAM>(entry));
    EXPECT_EQ(std::wstring(entry), L"Zulu");

    int clicks = 0;
    form.lstNames.onClick = [&] { ++clicks; };
    form.lstNames.SetListIndex(1);
    EXPECT_EQ(::SendMessageW(Of(form.lstNames), LB_GETCURSEL, 0, 0), 1);
    UserSelects(form.lstNames, 2, true);
    EXPECT_EQ(form.lstNames.Text(), "Zulu");
    form.lstNames.SetList(2, "Zeta");
    form.lstNames.RemoveItem(0);
    EXPECT_EQ(::SendMessageW(Of(form.lstNames), LB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(::SendMessageW(Of(form.lstNames), LB_GETCURSEL, 0, 0), 1);  // still Zeta
    ::SendMessageW(Of(form.lstNames), LB_GETTEXT, 1, reinterpret_cast<LPARAM>(entry));
    EXPECT_EQ(std::wstring(entry), L"Zeta");
    EXPECT_EQ(clicks, 2);

    for (const char* kind : {"Normaler Task", "Reboot Task", "Shutdown Task!"}) form.cmbKind.AddItem(kind);
    int kinds = 0;
    form.cmbKind.onClick = [&] { ++kinds; };
    UserSelects(form.cmbKind, 2, false);
    EXPECT_EQ(form.cmbKind.ListIndex(), 2);
    form.cmbKind.SetListIndex(0);
    EXPECT_EQ(::SendMessageW(Of(form.cmbKind), CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(kinds, 2);
}

TEST_F(ViewBinding, AFrameDisablesAndHidesWhatItHolds) {
    form.fraDays.SetEnabled(false);
    EXPECT_FALSE(::IsWindowEnabled(Of(form.optA)));
    EXPECT_TRUE(::IsWindowEnabled(Of(form.chkOn)));
    form.fraDays.SetEnabled(true);
    EXPECT_TRUE(::IsWindowEnabled(Of(form.optA)));
    form.optB.SetEnabled(false);
    form.fraDays.SetVisible(false);
    EXPECT_FALSE(::IsWindowVisible(Of(form.optA)));
    form.fraDays.SetVisible(true);
    EXPECT_TRUE(::IsWindowVisible(Of(form.optA)));
    EXPECT_FALSE(::IsWindowEnabled(Of(form.optB)));  // its own setting stays
    form.txtTime.SetBackColor(kWhite);
    form.txtTime.SetToolTipText("HH:MM:SS");
    Pump();
}

TEST_F(ViewBinding, TheProgressBarFollowsItsValue) {
    form.bar.SetValue(50);
    EXPECT_EQ(::SendMessageW(Of(form.bar), PBM_GETPOS, 0, 0), 500);
    for (int i = 1; i <= 10000; ++i) form.bar.SetValue(i / 100.0);
    EXPECT_EQ(::SendMessageW(Of(form.bar), PBM_GETPOS, 0, 0), 1000);
}

// A timer has no window of its own: it runs on the form's window while it is
// enabled and has an interval; without either, no WM_TIMER comes any more.
TEST_F(ViewBinding, ATimerTicksOnTheFormsWindowWhileItRuns) {
    EXPECT_EQ(Of(form.tmrTick), nullptr);
    const auto timerDue = [this] {
        Pump();
        ::Sleep(100);
        MSG msg;
        return ::PeekMessageW(&msg, view.Window(), WM_TIMER, WM_TIMER, PM_NOREMOVE) != FALSE;
    };
    int ticks = 0;
    form.tmrTick.onTimer = [&] { ++ticks; };
    EXPECT_FALSE(timerDue());  // no interval yet

    form.tmrTick.SetInterval(20);
    EXPECT_TRUE(timerDue());
    PumpFor(300);
    EXPECT_GT(ticks, 2);

    form.tmrTick.SetEnabled(false);
    EXPECT_FALSE(timerDue());
    form.tmrTick.SetEnabled(true);
    EXPECT_TRUE(timerDue());
    form.tmrTick.SetInterval(0);
    EXPECT_FALSE(timerDue());
}

TEST_F(ViewBinding, TheModelMovesTheWindowAndLearnsWhereTheUserPutIt) {
    form.Move(1500, 3000);
    RECT r;
    ::GetWindowRect(view.Window(), &r);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 200);
    ::SetWindowPos(view.Window(), nullptr, 40, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(form.Left(), 600);
    EXPECT_EQ(form.Top(), 900);
    EXPECT_EQ(form.Width(), 6000);
    EXPECT_EQ(form.Height(), 4500);
}

// ---- the keyboard and the focus, as in a dialog box ----

// A key as the message loop would hand it to the dialog manager: to the
// window with the focus.
bool Key(HWND form, WORD key) {
    MSG msg{};
    msg.hwnd = ::GetFocus();
    msg.message = WM_KEYDOWN;
    msg.wParam = key;
    msg.lParam = 1;
    return ::IsDialogMessageW(form, &msg) != FALSE;
}
LONG StyleOf(HWND hwnd) { return ::GetWindowLongW(hwnd, GWL_STYLE); }

// Every control is a group of its own except the option buttons that follow
// one of their container; the group is one tab stop (the selected button, or
// the first when none is); the arrow keys move the choice inside it.
TEST_F(ViewBinding, OptionButtonsAreOneGroupWithOneTabStop) {
    for (const Control* c : std::initializer_list<const Control*>{&form.txtTime, &form.chkOn, &form.optA,
                                                                   &form.lstNames, &form.cmbKind, &form.cmdOk}) {
        EXPECT_NE(StyleOf(Of(*c)) & WS_GROUP, 0) << c->Name();
    }
    EXPECT_EQ(StyleOf(Of(form.optB)) & WS_GROUP, 0);
    EXPECT_NE(StyleOf(Of(form.optA)) & WS_TABSTOP, 0) << "none selected: the first";
    EXPECT_EQ(StyleOf(Of(form.optB)) & WS_TABSTOP, 0);
    form.optB.SetValue(true);
    EXPECT_EQ(StyleOf(Of(form.optA)) & WS_TABSTOP, 0);
    EXPECT_NE(StyleOf(Of(form.optB)) & WS_TABSTOP, 0);
    form.optB.SetValue(false);
    EXPECT_NE(StyleOf(Of(form.optA)) & WS_TABSTOP, 0) << "none selected again";

    int clicks = 0;
    form.optA.onClick = [&] { ++clicks; };
    form.optB.onClick = [&] { ++clicks; };
    form.optA.SetValue(true);
    ::SetFocus(Of(form.optA));
    EXPECT_TRUE(Key(view.Window(), VK_DOWN));
    EXPECT_EQ(::GetFocus(), Of(form.optB));
    EXPECT_TRUE(form.optB.Value()) << "the arrow moves the choice";
    EXPECT_FALSE(form.optA.Value());
    EXPECT_EQ(::SendMessageW(Of(form.optA), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_TRUE(Key(view.Window(), VK_UP));
    EXPECT_TRUE(form.optA.Value());
    EXPECT_EQ(clicks, 3);
    // Tab leaves the group; an arrow on a check box stays there.
    EXPECT_TRUE(Key(view.Window(), VK_TAB));
    EXPECT_EQ(::GetFocus(), Of(form.lstNames));
    ::SetFocus(Of(form.chkOn));
    EXPECT_TRUE(Key(view.Window(), VK_DOWN));
    EXPECT_EQ(::GetFocus(), Of(form.chkOn));
}

TEST_F(ViewBinding, EnterPressesTheDefaultOrFocusedButtonAndEscTheCancelButton) {
    int ok = 0;
    int cancel = 0;
    form.cmdOk.onClick = [&] { ++ok; };
    form.cmdCancel.onClick = [&] { ++cancel; };
    EXPECT_NE(StyleOf(Of(form.cmdOk)) & BS_DEFPUSHBUTTON, 0);

    ::SetFocus(Of(form.txtTime));
    Key(view.Window(), VK_RETURN);
    EXPECT_EQ(ok, 1);
    ::SetFocus(Of(form.cmdCancel));
    Key(view.Window(), VK_RETURN);
    EXPECT_EQ(cancel, 1) << "the focused button";
    ::SetFocus(Of(form.chkOn));
    Key(view.Window(), VK_ESCAPE);
    EXPECT_EQ(cancel, 2);
    EXPECT_EQ(ok, 1);

    // A disabled cancel button is not pressed; a form without one ignores Esc.
    form.cmdCancel.SetEnabled(false);
    Key(view.Window(), VK_ESCAPE);
    EXPECT_EQ(cancel, 2);
    form.cmdCancel.SetEnabled(true);
    form.cmdCancel.SetCancel(false);
    Key(view.Window(), VK_ESCAPE);
    EXPECT_EQ(cancel, 2);
    EXPECT_TRUE(::IsWindow(view.Window()));
    EXPECT_TRUE(ui.boxes.empty());
}

// The text field of several lines takes Tab itself and hands it to its
// window as WM_NEXTDLGCTL: the focus goes on to the next control and back.
TEST_F(ViewBinding, TabLeavesAFieldOfSeveralLines) {
    ::SetFocus(Of(form.txtLog));
    Key(view.Window(), VK_TAB);  // the field now knows that a dialog manager drives it
    ::SetFocus(Of(form.txtLog));
    ::SendMessageW(Of(form.txtLog), WM_KEYDOWN, VK_TAB, 1);
    EXPECT_EQ(::GetFocus(), Of(form.chkOn));
    ::SendMessageW(view.Window(), WM_NEXTDLGCTL, 1, 0);
    EXPECT_EQ(::GetFocus(), Of(form.txtLog));
    ::SendMessageW(view.Window(), WM_NEXTDLGCTL, 1, 0);
    EXPECT_EQ(::GetFocus(), Of(form.txtTime));
    EXPECT_EQ(form.txtLog.Text(), "") << "no tab typed into it";
}

// Losing the activation, the window notes the focused control; getting the
// focus again it gives it back (or to the next one that can take it).
TEST_F(ViewBinding, TheFocusComesBackWhereItWas) {
    ::SetFocus(Of(form.lstNames));
    ::SendMessageW(view.Window(), WM_NCACTIVATE, FALSE, 0);
    ::SetFocus(nullptr);
    ::SetFocus(view.Window());
    EXPECT_EQ(::GetFocus(), Of(form.lstNames));

    ::SendMessageW(view.Window(), WM_NCACTIVATE, FALSE, 0);
    ::SetFocus(nullptr);
    form.lstNames.SetEnabled(false);
    ::SetFocus(view.Window());
    EXPECT_EQ(::GetFocus(), Of(form.cmbKind)) << "the next tab stop";
}

// A control disabled under the focus: the window keeps the keyboard and
// gives the focus back when the control is enabled again.
TEST_F(ViewBinding, AControlDisabledUnderTheFocusGetsItBack) {
    ::SetFocus(Of(form.cmdOk));
    form.cmdOk.SetEnabled(false);
    EXPECT_EQ(::GetFocus(), view.Window());
    ::SetFocus(view.Window());  // activated meanwhile: still waiting for the button
    EXPECT_EQ(::GetFocus(), view.Window());
    form.cmdOk.SetEnabled(true);
    EXPECT_EQ(::GetFocus(), Of(form.cmdOk));
    // Once the user went elsewhere, enabling it again takes nothing away.
    form.cmdOk.SetEnabled(false);
    ::SetFocus(Of(form.txtTime));
    form.cmdOk.SetEnabled(true);
    EXPECT_EQ(::GetFocus(), Of(form.txtTime));
}

// The opened list of a drop-down list is painted like its box (white), not
// in the form's colour.
TEST_F(ViewBinding, TheOpenedListOfADropDownIsPaintedWhite) {
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(::GetComboBoxInfo(Of(form.cmbKind), &info));
    ASSERT_NE(info.hwndList, nullptr);
    const zamber::win32::WindowDc dc(info.hwndList);
    ::SendMessageW(view.Window(), WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc.get()),
                   reinterpret_cast<LPARAM>(info.hwndList));
    EXPECT_EQ(::GetBkColor(dc.get()), ::GetSysColor(COLOR_WINDOW));
    ::SendMessageW(view.Window(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc.get()),
                   reinterpret_cast<LPARAM>(Of(form.chkOn)));
    EXPECT_EQ(::GetBkColor(dc.get()), ::GetSysColor(COLOR_BTNFACE)) << "a check box keeps the form colour";
}

// A control hidden inside a frame leaves nothing behind: the form's
// background covers its place (a group box paints only its line and caption).
TEST_F(ViewBinding, AControlHiddenInsideAFrameLeavesNothingBehind) {
    ::SetWindowPos(view.Window(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    form.optA.SetValue(true);
    PumpFor(300);
    RECT r;
    ::GetWindowRect(Of(form.optA), &r);
    const auto differing = [&] {
        ::RedrawWindow(view.Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        PumpFor(300);
        const zamber::win32::WindowDc screen(nullptr);
        const COLORREF background = ::GetPixel(screen.get(), r.left - 3, (r.top + r.bottom) / 2);
        int count = 0;
        for (LONG y = r.top; y < r.bottom; ++y) {
            for (LONG x = r.left; x < r.right; ++x) count += ::GetPixel(screen.get(), x, y) != background ? 1 : 0;
        }
        return count;
    };
    ASSERT_GT(differing(), 20) << "the button is not drawn where it should be";
    form.optA.SetVisible(false);
    EXPECT_EQ(differing(), 0) << "pixels of the hidden button stay";
}

TEST_F(ViewBinding, DetachingDestroysTheWindowAndStopsListening) {
    HWND window = view.Window();
    view.Detach();
    EXPECT_FALSE(::IsWindow(window));
    EXPECT_EQ(form.Observer(), nullptr);
    form.txtTime.SetText("nach dem Schliessen");  // reaches no window
    EXPECT_TRUE(ui.boxes.empty());
}

}  // namespace
}  // namespace zamber::manager::win32

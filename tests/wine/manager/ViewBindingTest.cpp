// The binding between a form model and its real window, in this process:
// model changes reach the controls, the user's input reaches the model and
// runs the handlers once, and the echoes of our own pushes are ignored.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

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
          tmrTick(*this, "tmrTick", 0) {
        txtLog.SetMultiLine(true);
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
    Timer tmrTick;

private:
    static constexpr Placement kLayout[] = {
        {"txtTime", -1, 120, 120, 1500, 315},  {"txtLog", -1, 120, 600, 3000, 1200},
        {"chkOn", -1, 3300, 120, 1500, 315},   {"fraDays", -1, 3300, 600, 2500, 1200},
        {"optA", -1, 120, 300, 2000, 300},     {"optB", -1, 120, 700, 2000, 300},
        {"lstNames", -1, 120, 2000, 3000, 1500}, {"cmbKind", -1, 3300, 2000, 2500, 315},
        {"bar", -1, 3300, 2600, 2500, 300},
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

#include "manager/win32/ControlBinding_win32.h"

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "manager/win32/TableView_win32.h"
#include "manager/win32/TextView_win32.h"
#include "manager/win32/Ui_win32.h"
#include "platform/Win32Util.h"

namespace zamber::manager::win32 {

using zamber::win32::Narrow;
using zamber::win32::Widen;

namespace {

constexpr wchar_t kPictureClass[] = L"ZamberPicture";
constexpr int kProgressSteps = 1000;

std::wstring WindowText(HWND hwnd) {
    const int length = ::GetWindowTextLengthW(hwnd);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int got = ::GetWindowTextW(hwnd, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(std::max(got, 0)));
    return text;
}

// The picture control: one bitmap (its GWLP_USERDATA) stretched over its whole area.
LRESULT CALLBACK PictureProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = ::BeginPaint(hwnd, &ps);
            RECT rect;
            ::GetClientRect(hwnd, &rect);
            // The parent's background shows through transparent parts.
            HWND parent = ::GetParent(hwnd);
            auto brush = reinterpret_cast<HBRUSH>(
                ::SendMessageW(parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
            ::FillRect(dc, &rect, brush != nullptr ? brush : ::GetSysColorBrush(COLOR_BTNFACE));
            Pictures::Draw(dc, reinterpret_cast<HBITMAP>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA)), rect);
            ::EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_NCHITTEST: return HTTRANSPARENT;
        default: return ::DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

// ---- model -> window, per kind ----

void PushText(BoundControl& bound, const BindingContext&) {
    const auto& box = static_cast<const TextBox&>(*bound.control);
    const std::wstring wanted = WithCrLf(Widen(box.Text()));
    // The text the user has just typed is already there: leave the caret alone.
    if (WindowText(bound.hwnd) == wanted) return;
    if (box.MultiLine()) ::SendMessageW(bound.hwnd, EM_SETLIMITTEXT, 0, 0);  // no 32 K limit
    ::SetWindowTextW(bound.hwnd, wanted.c_str());
}

// The text view keeps the text as it is given; it splits it into lines itself.
// Its text may be a log of many megabytes: converted by Windows in one go, which
// is several times faster than Widen. (Only for bytes that are not UTF-8, which
// the model never holds, it may show fewer replacement characters than Widen.)
void PushViewText(BoundControl& bound, const BindingContext&) {
    const std::string& utf8 = static_cast<const TextView&>(*bound.control).Text();
    const auto bytes = static_cast<int>(utf8.size());
    const int units = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), bytes, nullptr, 0);
    std::wstring text(static_cast<std::size_t>(std::max(units, 0)), L'\0');
    if (units > 0) ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), bytes, text.data(), units);
    ::SendMessageW(bound.hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void PushLocked(BoundControl& bound) {
    ::SendMessageW(bound.hwnd, EM_SETREADONLY, static_cast<TextBox&>(*bound.control).Locked() ? TRUE : FALSE, 0);
}

void PushCheck(BoundControl& bound, const BindingContext&) {
    const int value = static_cast<CheckBox&>(*bound.control).Value();
    const WPARAM state = value == CheckBox::kChecked  ? BST_CHECKED
                         : value == CheckBox::kGrayed ? BST_INDETERMINATE
                                                      : BST_UNCHECKED;
    ::SendMessageW(bound.hwnd, BM_SETCHECK, state, 0);
}

// A group of option buttons is one tab stop: the selected button, or the
// first of the group while none is selected. Set here for the whole group
// (the button control moves WS_TABSTOP only when its own check changes).
void PushOption(BoundControl& bound, const BindingContext& context) {
    const auto& option = static_cast<const OptionButton&>(*bound.control);
    ::SendMessageW(bound.hwnd, BM_SETCHECK, option.Value() ? BST_CHECKED : BST_UNCHECKED, 0);
    std::vector<const OptionButton*> group{&option};
    for (const OptionButton* other : option.Group()) group.push_back(other);
    auto stop = std::find_if(group.begin(), group.end(), [](const OptionButton* o) { return o->Value(); });
    if (stop == group.end()) {
        stop = std::find_if(group.begin(), group.end(), [](const OptionButton* o) { return o->StartsGroup(); });
    }
    for (const OptionButton* member : group) {
        HWND hwnd = member == &option ? bound.hwnd : context.windowOf(*member);
        if (hwnd == nullptr) continue;
        const LONG style = ::GetWindowLongW(hwnd, GWL_STYLE);
        const LONG wanted = stop != group.end() && *stop == member ? style | WS_TABSTOP : style & ~WS_TABSTOP;
        if (wanted != style) ::SetWindowLongW(hwnd, GWL_STYLE, wanted);
    }
}

void PushProgress(BoundControl& bound, const BindingContext&) {
    const auto& bar = static_cast<const ProgressBar&>(*bound.control);
    const int pos = static_cast<int>(std::lround((bar.Value() - bar.Min()) / (bar.Max() - bar.Min()) * kProgressSteps));
    if (bound.progressPos < 0) ::SendMessageW(bound.hwnd, PBM_SETRANGE32, 0, kProgressSteps);
    // Many small steps arrive at once; the bar is redrawn when its position moves.
    if (pos != bound.progressPos) {
        bound.progressPos = pos;
        ::SendMessageW(bound.hwnd, PBM_SETPOS, static_cast<WPARAM>(pos), 0);
        if (::IsWindowVisible(bound.hwnd)) ::UpdateWindow(bound.hwnd);
    }
}

void PushTable(BoundControl& bound, const BindingContext&) {
    SyncTableView(bound.hwnd, static_cast<const TableView&>(*bound.control));
}

void PushAllItems(BoundControl& bound, const BindingContext&) { PushListItems(bound, -1, ItemsChange::Cleared); }

void PushPicture(BoundControl& bound, const BindingContext& context) {
    HBITMAP bitmap = context.pictures.Get(static_cast<Picture&>(*bound.control).PictureKey());
    ::SetWindowLongPtrW(bound.hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(bitmap));
    ::InvalidateRect(bound.hwnd, nullptr, TRUE);
}

// The timer runs on the form's window while it is enabled and has an interval.
void PushTimer(BoundControl& bound, const BindingContext& context) {
    const auto& timer = static_cast<const Timer&>(*bound.control);
    const bool run = timer.Enabled() && timer.Interval() > 0;
    if (run) {
        ::SetTimer(context.form, static_cast<UINT_PTR>(bound.id), static_cast<UINT>(timer.Interval()), nullptr);
    } else if (bound.timerRunning) {
        ::KillTimer(context.form, static_cast<UINT_PTR>(bound.id));
    }
    bound.timerRunning = run;
}

DWORD OptionStyle(const Control& control) {
    return static_cast<const OptionButton&>(control).StartsGroup() ? WS_GROUP : 0;
}

// Enter presses the default button; it shows so.
DWORD ButtonStyle(const Control& control) {
    return static_cast<const CommandButton&>(control).Default() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
}

DWORD TextBoxStyle(const Control& control) {
    return static_cast<const TextBox&>(control).MultiLine()
               ? ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | WS_HSCROLL | ES_NOHIDESEL
               : 0;
}

// ---- window -> model, per kind ----

void CheckBoxCommand(BoundControl& bound, int code) {
    if (code == BN_CLICKED) static_cast<CheckBox&>(*bound.control).Toggle();
}

void OptionCommand(BoundControl& bound, int code) {
    if (code == BN_CLICKED) static_cast<OptionButton&>(*bound.control).SetValue(true);
}

void ButtonCommand(BoundControl& bound, int code) {
    if (code == BN_CLICKED) static_cast<CommandButton&>(*bound.control).Click();
}

void TextCommand(BoundControl& bound, int code) {
    if (code == EN_CHANGE) static_cast<TextBox&>(*bound.control).SetText(Narrow(WindowText(bound.hwnd)));
}

// A click on a list entry counts even when it was selected already.
void ListBoxCommand(BoundControl& bound, int code) {
    if (code != LBN_SELCHANGE) return;
    const auto index = static_cast<int>(::SendMessageW(bound.hwnd, LB_GETCURSEL, 0, 0));
    static_cast<ListBox&>(*bound.control).UserSelect(index);
}

void ComboBoxCommand(BoundControl& bound, int code) {
    if (code != CBN_SELCHANGE) return;
    const auto index = static_cast<int>(::SendMessageW(bound.hwnd, CB_GETCURSEL, 0, 0));
    static_cast<ComboBox&>(*bound.control).SetListIndex(index);
}

constexpr ListMessages kListBoxMessages{LB_INSERTSTRING, LB_DELETESTRING, LB_RESETCONTENT, LB_SETCURSEL, LB_INITSTORAGE};
constexpr ListMessages kComboBoxMessages{CB_INSERTSTRING, CB_DELETESTRING, CB_RESETCONTENT, CB_SETCURSEL, CB_INITSTORAGE};

using Layer = ControlBinding::Layer;

// One row per ControlKind, in the order of the enumeration.
constexpr std::array<ControlBinding, 13> kBindings = {{
    {ControlKind::Label, L"STATIC", SS_LEFT | SS_NOPREFIX | WS_GROUP, 0, nullptr, 0, Layer::FormOrder, nullptr,
     nullptr, nullptr, nullptr},
    {ControlKind::TextBox, L"EDIT", WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, &TextBoxStyle, 0,
     Layer::FormOrder, &PushText, &PushLocked, nullptr, &TextCommand},
    // Read-only: nothing comes back from the window.
    {ControlKind::TextView, kTextViewClass, WS_TABSTOP | WS_GROUP | WS_VSCROLL | WS_HSCROLL, WS_EX_CLIENTEDGE, nullptr,
     0, Layer::FormOrder, &PushViewText, nullptr, nullptr, nullptr},
    {ControlKind::CheckBox, L"BUTTON", BS_3STATE | BS_MULTILINE | WS_TABSTOP | WS_GROUP, 0, nullptr, 0,
     Layer::FormOrder, &PushCheck, nullptr, nullptr, &CheckBoxCommand},
    // Automatic: the arrow keys of the dialog manager select the button they move to.
    {ControlKind::OptionButton, L"BUTTON", BS_AUTORADIOBUTTON | BS_MULTILINE, 0, &OptionStyle, 0, Layer::FormOrder,
     &PushOption, nullptr, nullptr, &OptionCommand},
    {ControlKind::CommandButton, L"BUTTON", WS_TABSTOP | WS_GROUP, 0, &ButtonStyle, 0, Layer::FormOrder, nullptr,
     nullptr, nullptr, &ButtonCommand},
    {ControlKind::ListBox, L"LISTBOX", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP | WS_GROUP,
     WS_EX_CLIENTEDGE, nullptr, 0, Layer::FormOrder, &PushAllItems, nullptr, &kListBoxMessages, &ListBoxCommand},
    {ControlKind::ComboBox, L"COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_GROUP, 0, nullptr, 2400,
     Layer::FormOrder, &PushAllItems, nullptr, &kComboBoxMessages, &ComboBoxCommand},
    // A group box draws only its line and caption; transparent, it is not
    // clipped out of the form (WS_CLIPCHILDREN), whose background then covers
    // what a hidden control or a closed window left inside it.
    {ControlKind::Frame, L"BUTTON", BS_GROUPBOX | WS_GROUP, WS_EX_TRANSPARENT, nullptr, 0, Layer::Bottom, nullptr,
     nullptr, nullptr, nullptr},
    {ControlKind::Picture, kPictureClass, WS_GROUP, 0, nullptr, 0, Layer::Top, &PushPicture, nullptr, nullptr,
     nullptr},
    {ControlKind::ProgressBar, PROGRESS_CLASSW, WS_GROUP, 0, nullptr, 0, Layer::FormOrder, &PushProgress, nullptr,
     nullptr, nullptr},
    // Read-only; the list view inside is the tab stop (WS_EX_CONTROLPARENT).
    {ControlKind::TableView, kTableViewClass, WS_GROUP, WS_EX_CONTROLPARENT, nullptr, 0, Layer::FormOrder, &PushTable,
     nullptr, nullptr, nullptr},
    {ControlKind::Timer, nullptr, 0, 0, nullptr, 0, Layer::FormOrder, &PushTimer, nullptr, nullptr, nullptr},
}};

constexpr bool EveryKindInItsRow() {
    for (std::size_t i = 0; i < kBindings.size(); ++i) {
        if (static_cast<std::size_t>(kBindings[i].kind) != i) return false;
    }
    return static_cast<std::size_t>(ControlKind::Timer) + 1 == kBindings.size();
}
static_assert(EveryKindInItsRow(), "one binding per control kind, in the order of ControlKind");

}  // namespace

const ControlBinding& BindingOf(ControlKind kind) { return kBindings.at(static_cast<std::size_t>(kind)); }

void PushListItems(BoundControl& bound, int index, ItemsChange change) {
    const auto& list = static_cast<const ListControl&>(*bound.control);
    const ListMessages& m = *BindingOf(list.Kind()).list;
    const auto insert = [&](int at, const std::string& text) {
        ::SendMessageW(bound.hwnd, m.insert, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(Widen(text).c_str()));
    };
    switch (change) {
        case ItemsChange::Inserted: insert(index, list.List(index)); break;
        case ItemsChange::Removed: ::SendMessageW(bound.hwnd, m.remove, static_cast<WPARAM>(index), 0); break;
        case ItemsChange::Replaced:
            ::SendMessageW(bound.hwnd, m.remove, static_cast<WPARAM>(index), 0);
            insert(index, list.List(index));
            break;
        case ItemsChange::Cleared: {
            // Filled in one go: room made once, and no drawing or scroll bar
            // update per entry. (Redraw back on shows a window: only for a shown one.)
            const bool many = list.ListCount() > 1;
            const bool shown = (::GetWindowLongW(bound.hwnd, GWL_STYLE) & WS_VISIBLE) != 0;
            if (many && shown) ::SendMessageW(bound.hwnd, WM_SETREDRAW, FALSE, 0);
            ::SendMessageW(bound.hwnd, m.reset, 0, 0);
            if (many) {
                std::size_t chars = 0;
                for (const std::string& entry : list.Items()) chars += entry.size() + 1;
                ::SendMessageW(bound.hwnd, m.reserve, static_cast<WPARAM>(list.ListCount()),
                               static_cast<LPARAM>(chars * sizeof(wchar_t)));
            }
            for (const std::string& entry : list.Items()) insert(-1, entry);
            if (many && shown) {
                ::SendMessageW(bound.hwnd, WM_SETREDRAW, TRUE, 0);
                ::InvalidateRect(bound.hwnd, nullptr, TRUE);
            }
            break;
        }
    }
    PushListIndex(bound);
}

void PushListIndex(BoundControl& bound) {
    const auto& list = static_cast<const ListControl&>(*bound.control);
    ::SendMessageW(bound.hwnd, BindingOf(list.Kind()).list->setSelection, static_cast<WPARAM>(list.ListIndex()), 0);
}

void RegisterControlClasses(HINSTANCE instance) {
    zamber::win32::RegisterPlainClass(instance, kPictureClass, &PictureProc);
    RegisterTextView(instance);
    RegisterTableView(instance);
}

}  // namespace zamber::manager::win32

#include "manager/win32/FormView_win32.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>

#include "common/ScopeExit.h"
#include "manager/win32/Ui_win32.h"

namespace zamber::manager::win32 {

using zamber::win32::Narrow;
using zamber::win32::Widen;

namespace {

constexpr wchar_t kChildClass[] = L"ZamberForm";
constexpr wchar_t kPopupClass[] = L"ZamberSplash";
constexpr wchar_t kPictureClass[] = L"ZamberPicture";
constexpr int kFirstControlId = 1000;
constexpr int kProgressSteps = 1000;
constexpr DWORD kChildStyle = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

std::wstring WindowText(HWND hwnd) {
    const int length = ::GetWindowTextLengthW(hwnd);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int got = ::GetWindowTextW(hwnd, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(std::max(got, 0)));
    return text;
}

// The picture control: one bitmap stretched over its whole area.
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

}  // namespace

WNDCLASSEXW FormView::AppWindowClass(HINSTANCE instance, const wchar_t* className) {
    WNDCLASSEXW wc = zamber::win32::Window::WindowClass(instance, className);
    wc.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    wc.hIcon = ::LoadIconW(instance, L"ZAMBER");
    wc.hIconSm = static_cast<HICON>(::LoadImageW(instance, L"ZAMBER", IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                                                 ::GetSystemMetrics(SM_CYSMICON), 0));
    return wc;
}

void FormView::RegisterClasses(HINSTANCE instance) {
    WNDCLASSEXW wc = AppWindowClass(instance, kChildClass);
    ::RegisterClassExW(&wc);
    wc.lpszClassName = kPopupClass;
    wc.style = CS_DROPSHADOW;
    ::RegisterClassExW(&wc);

    WNDCLASSEXW pc{};
    pc.cbSize = sizeof pc;
    pc.lpfnWndProc = &PictureProc;
    pc.hInstance = instance;
    pc.hCursor = wc.hCursor;
    pc.lpszClassName = kPictureClass;
    ::RegisterClassExW(&pc);
}

FormView::FormView(Form& form, ViewEnvironment& env) : form_(&form), env_(env) {}

FormView::~FormView() { Detach(); }

bool FormView::Create(HWND mdiClient) {
    Form& form = *form_;
    mdiClient_ = form.Style() == FormStyle::MdiChild ? mdiClient : nullptr;
    const std::wstring caption = Widen(form.Caption());
    const int clientWidth = Px(form.ClientWidth());
    const int clientHeight = Px(form.ClientHeight());

    bool made = false;
    if (mdiClient_ != nullptr) {
        const DWORD exStyle = WS_EX_MDICHILD | WS_EX_CONTROLPARENT;
        RECT outer{0, 0, clientWidth, clientHeight};
        ::AdjustWindowRectEx(&outer, kChildStyle, FALSE, exStyle);
        const int x = form.Placed() ? Px(form.Left()) : CW_USEDEFAULT;
        const int y = form.Placed() ? Px(form.Top()) : CW_USEDEFAULT;
        made = zamber::win32::Window::Create(exStyle, kChildClass, caption.c_str(), kChildStyle, x, y,
                                             outer.right - outer.left, outer.bottom - outer.top, mdiClient_,
                                             env_.instance);
    } else {
        // Without border or caption, centred on the work area of the screen.
        RECT work{};
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        const int x = form.Placed() ? Px(form.Left()) : work.left + (work.right - work.left - clientWidth) / 2;
        const int y = form.Placed() ? Px(form.Top()) : work.top + (work.bottom - work.top - clientHeight) / 2;
        made = zamber::win32::Window::Create(WS_EX_CONTROLPARENT, kPopupClass, caption.c_str(),
                                             WS_POPUP | WS_CLIPCHILDREN, x, y, clientWidth, clientHeight, nullptr,
                                             env_.instance);
    }
    if (!made) return false;

    BuildControls();
    form.SetObserver(this);
    OnBoundsChanged();
    return true;
}

void FormView::Detach() {
    if (form_ != nullptr) {
        if (form_->Observer() == this) form_->SetObserver(nullptr);
        form_ = nullptr;
    }
    if (HWND hwnd = Hwnd(); hwnd != nullptr) {
        for (Item& item : items_) {
            if (item.timerRunning) ::KillTimer(hwnd, static_cast<UINT_PTR>(item.id));
        }
        if (toolTip_ != nullptr) ::DestroyWindow(toolTip_);
        toolTip_ = nullptr;
        if (mdiClient_ != nullptr) {
            ::SendMessageW(mdiClient_, WM_MDIDESTROY, reinterpret_cast<WPARAM>(hwnd), 0);
        } else {
            ::DestroyWindow(hwnd);
        }
    }
    items_.clear();
}

// ---- building ----

RECT FormView::PixelRect(const Control& control) const {
    // Absolute twips first, then pixels, so that neighbouring edges meet.
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    const LayoutTable table = form_->Layout();
    bool first = true;
    for (const Control* c = &control; c != nullptr; c = c->Container()) {
        const Placement* p = FindPlacement(table, c->Name(), c->Index());
        if (p == nullptr) return {0, 0, 0, 0};
        left += p->left;
        top += p->top;
        if (first) {
            width = p->width;
            height = p->height;
            first = false;
        }
    }
    return {Px(left), Px(top), Px(left + width), Px(top + height)};
}

void FormView::BuildControls() {
    int id = kFirstControlId;
    for (Control* control : form_->Controls()) items_.push_back(Item{control, nullptr, id++});

    HWND previous = HWND_TOP;
    for (Item& item : items_) {
        if (item.control->Kind() == ControlKind::Timer) {
            PushTimer(item);
            continue;
        }
        item.hwnd = MakeControl(item, PixelRect(*item.control));
        if (item.hwnd == nullptr) continue;
        // Z order and Tab order follow the form's order of controls.
        ::SetWindowPos(item.hwnd, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        previous = item.hwnd;
        ::SendMessageW(item.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(env_.font), FALSE);
        PushAll(item);
    }
    // Frames lie beneath what they hold; a later picture is drawn over an
    // earlier one in the same place (pictures take no part in Tab order).
    for (Item& item : items_) {
        if (item.hwnd != nullptr && item.control->Kind() == ControlKind::Frame) {
            ::SetWindowPos(item.hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
    }
    for (Item& item : items_) {
        if (item.hwnd != nullptr && item.control->Kind() == ControlKind::Picture) {
            ::SetWindowPos(item.hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
    }
}

HWND FormView::MakeControl(Item& item, const RECT& rect) {
    const wchar_t* cls = nullptr;
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
    DWORD exStyle = 0;
    int height = rect.bottom - rect.top;
    Control& c = *item.control;
    switch (c.Kind()) {
        case ControlKind::Label:
            cls = L"STATIC";
            style |= SS_LEFT | SS_NOPREFIX;
            break;
        case ControlKind::Frame:
            cls = L"BUTTON";
            style |= BS_GROUPBOX;
            break;
        case ControlKind::TextBox: {
            cls = L"EDIT";
            exStyle |= WS_EX_CLIENTEDGE;
            style |= WS_TABSTOP | ES_AUTOHSCROLL;
            const auto& box = static_cast<const TextBox&>(c);
            if (box.MultiLine()) style |= ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | WS_HSCROLL | ES_NOHIDESEL;
            break;
        }
        case ControlKind::CheckBox:
            cls = L"BUTTON";
            style |= BS_3STATE | BS_MULTILINE | WS_TABSTOP;
            break;
        case ControlKind::OptionButton:
            cls = L"BUTTON";
            style |= BS_RADIOBUTTON | BS_MULTILINE | WS_TABSTOP;
            break;
        case ControlKind::CommandButton:
            cls = L"BUTTON";
            style |= BS_PUSHBUTTON | WS_TABSTOP;
            break;
        case ControlKind::ListBox:
            cls = L"LISTBOX";
            exStyle |= WS_EX_CLIENTEDGE;
            style |= LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP;
            break;
        case ControlKind::ComboBox:
            cls = L"COMBOBOX";
            style |= CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
            height += Px(2400);  // room for the opened list
            break;
        case ControlKind::Picture:
            cls = kPictureClass;
            break;
        case ControlKind::ProgressBar:
            cls = PROGRESS_CLASSW;
            break;
        case ControlKind::Timer: return nullptr;
    }
    const std::wstring caption = Widen(c.Caption());
    return ::CreateWindowExW(exStyle, cls, caption.c_str(), style, rect.left, rect.top, rect.right - rect.left, height,
                             Hwnd(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(item.id)), env_.instance, nullptr);
}

FormView::Item* FormView::FindItem(const Control* control) {
    for (Item& item : items_) {
        if (item.control == control) return &item;
    }
    return nullptr;
}

HWND FormView::ControlWindow(const Control& control) const {
    for (const Item& item : items_) {
        if (item.control == &control) return item.hwnd;
    }
    return nullptr;
}

FormView::Item* FormView::FindItem(int id) {
    const int at = id - kFirstControlId;
    if (at < 0 || at >= static_cast<int>(items_.size())) return nullptr;
    return &items_[static_cast<std::size_t>(at)];
}

// ---- model -> window ----

void FormView::ControlChanged(Control& control, Property what, int index, ItemsChange change) {
    Item* item = FindItem(&control);
    if (item == nullptr || Hwnd() == nullptr) return;
    ++pushing_;
    const auto pushed = OnScopeExit([this] { --pushing_; });
    if (control.Kind() == ControlKind::Timer) {
        PushTimer(*item);
        return;
    }
    if (item->hwnd == nullptr) return;
    switch (what) {
        case Property::Caption: ::SetWindowTextW(item->hwnd, Widen(control.Caption()).c_str()); break;
        case Property::Text: PushText(*item); break;
        case Property::Value: PushValue(*item); break;
        case Property::Enabled:
        case Property::Visible:
            PushState(*item);
            if (control.Kind() == ControlKind::Frame) PushStateOfContents(control);
            break;
        case Property::BackColor: ::InvalidateRect(item->hwnd, nullptr, TRUE); break;
        case Property::ToolTip: PushToolTip(*item); break;
        case Property::Items: PushItems(*item, index, change); break;
        case Property::ListIndex: PushListIndex(*item); break;
        case Property::Picture:
            ::SetWindowLongPtrW(item->hwnd, GWLP_USERDATA,
                                reinterpret_cast<LONG_PTR>(env_.pictures.Get(static_cast<Picture&>(control).PictureKey())));
            ::InvalidateRect(item->hwnd, nullptr, TRUE);
            break;
        case Property::Range: PushValue(*item); break;
        case Property::Interval:
        case Property::Bounds: break;
    }
}

void FormView::FormChanged(Form& form, Property what) {
    if (Hwnd() == nullptr) return;
    ++pushing_;
    const auto pushed = OnScopeExit([this] { --pushing_; });
    switch (what) {
        case Property::Caption: ::SetWindowTextW(Hwnd(), Widen(form.Caption()).c_str()); break;
        case Property::Bounds: PushBounds(); break;
        case Property::BackColor: ::InvalidateRect(Hwnd(), nullptr, TRUE); break;
        default: break;
    }
}

void FormView::PushAll(Item& item) {
    Control& c = *item.control;
    switch (c.Kind()) {
        case ControlKind::TextBox: PushText(item); break;
        case ControlKind::CheckBox:
        case ControlKind::OptionButton:
        case ControlKind::ProgressBar: PushValue(item); break;
        case ControlKind::ListBox:
        case ControlKind::ComboBox: PushItems(item, -1, ItemsChange::Cleared); break;
        case ControlKind::Picture:
            ::SetWindowLongPtrW(item.hwnd, GWLP_USERDATA,
                                reinterpret_cast<LONG_PTR>(env_.pictures.Get(static_cast<Picture&>(c).PictureKey())));
            break;
        default: break;
    }
    if (!c.ToolTipText().empty()) PushToolTip(item);
    PushState(item);
}

void FormView::PushText(Item& item) {
    const auto& box = static_cast<const TextBox&>(*item.control);
    const std::wstring wanted = WithCrLf(Widen(box.Text()));
    // The text the user has just typed is already there: leave the caret alone.
    if (WindowText(item.hwnd) == wanted) return;
    if (box.MultiLine()) ::SendMessageW(item.hwnd, EM_SETLIMITTEXT, 0, 0);  // no 32 K limit
    ::SetWindowTextW(item.hwnd, wanted.c_str());
}

void FormView::PushValue(Item& item) {
    Control& c = *item.control;
    switch (c.Kind()) {
        case ControlKind::CheckBox: {
            const int value = static_cast<CheckBox&>(c).Value();
            const WPARAM state = value == CheckBox::kChecked ? BST_CHECKED
                                 : value == CheckBox::kGrayed ? BST_INDETERMINATE
                                                              : BST_UNCHECKED;
            ::SendMessageW(item.hwnd, BM_SETCHECK, state, 0);
            break;
        }
        case ControlKind::OptionButton:
            ::SendMessageW(item.hwnd, BM_SETCHECK, static_cast<OptionButton&>(c).Value() ? BST_CHECKED : BST_UNCHECKED,
                           0);
            break;
        case ControlKind::ProgressBar: {
            const auto& bar = static_cast<const ProgressBar&>(c);
            const int pos =
                static_cast<int>(std::lround((bar.Value() - bar.Min()) / (bar.Max() - bar.Min()) * kProgressSteps));
            if (item.progressPos < 0) ::SendMessageW(item.hwnd, PBM_SETRANGE32, 0, kProgressSteps);
            // Many small steps arrive at once; the bar is redrawn when its position moves.
            if (pos != item.progressPos) {
                item.progressPos = pos;
                ::SendMessageW(item.hwnd, PBM_SETPOS, static_cast<WPARAM>(pos), 0);
                if (::IsWindowVisible(item.hwnd)) ::UpdateWindow(item.hwnd);
            }
            break;
        }
        default: break;
    }
}

void FormView::PushState(Item& item) {
    Control& c = *item.control;
    if (c.Kind() == ControlKind::TextBox) {
        ::SendMessageW(item.hwnd, EM_SETREADONLY, static_cast<TextBox&>(c).Locked() ? TRUE : FALSE, 0);
    }
    ::EnableWindow(item.hwnd, c.EffectivelyEnabled() ? TRUE : FALSE);
    ::ShowWindow(item.hwnd, c.EffectivelyVisible() ? SW_SHOWNA : SW_HIDE);
}

void FormView::PushStateOfContents(const Control& frame) {
    for (Item& item : items_) {
        for (const Control* c = item.control->Container(); c != nullptr; c = c->Container()) {
            if (c == &frame) {
                if (item.hwnd != nullptr) PushState(item);
                break;
            }
        }
    }
}

void FormView::PushToolTip(Item& item) {
    const std::wstring text = Widen(item.control->ToolTipText());
    if (toolTip_ == nullptr) {
        if (text.empty()) return;
        toolTip_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                     CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, Hwnd(), nullptr,
                                     env_.instance, nullptr);
        ::SendMessageW(toolTip_, TTM_SETMAXTIPWIDTH, 0, Px(6000));
    }
    TTTOOLINFOW info{};
    info.cbSize = sizeof info;
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    info.hwnd = Hwnd();
    info.uId = reinterpret_cast<UINT_PTR>(item.hwnd);
    ::SendMessageW(toolTip_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    if (text.empty()) return;
    std::wstring buffer = text;
    info.lpszText = buffer.data();
    ::SendMessageW(toolTip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

void FormView::PushItems(Item& item, int index, ItemsChange change) {
    auto& list = static_cast<ListControl&>(*item.control);
    const bool isList = list.Kind() == ControlKind::ListBox;
    const UINT insert = isList ? LB_INSERTSTRING : CB_INSERTSTRING;
    const UINT remove = isList ? LB_DELETESTRING : CB_DELETESTRING;
    const UINT reset = isList ? LB_RESETCONTENT : CB_RESETCONTENT;
    switch (change) {
        case ItemsChange::Inserted:
            ::SendMessageW(item.hwnd, insert, static_cast<WPARAM>(index),
                           reinterpret_cast<LPARAM>(Widen(list.List(index)).c_str()));
            break;
        case ItemsChange::Removed: ::SendMessageW(item.hwnd, remove, static_cast<WPARAM>(index), 0); break;
        case ItemsChange::Replaced:
            ::SendMessageW(item.hwnd, remove, static_cast<WPARAM>(index), 0);
            ::SendMessageW(item.hwnd, insert, static_cast<WPARAM>(index),
                           reinterpret_cast<LPARAM>(Widen(list.List(index)).c_str()));
            break;
        case ItemsChange::Cleared:
            ::SendMessageW(item.hwnd, reset, 0, 0);
            for (const std::string& entry : list.Items()) {
                ::SendMessageW(item.hwnd, insert, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(Widen(entry).c_str()));
            }
            break;
    }
    PushListIndex(item);
}

void FormView::PushListIndex(Item& item) {
    const auto& list = static_cast<const ListControl&>(*item.control);
    const UINT select = list.Kind() == ControlKind::ListBox ? LB_SETCURSEL : CB_SETCURSEL;
    ::SendMessageW(item.hwnd, select, static_cast<WPARAM>(list.ListIndex()), 0);
}

void FormView::PushTimer(Item& item) {
    const auto& timer = static_cast<const Timer&>(*item.control);
    const bool run = timer.Enabled() && timer.Interval() > 0;
    if (run) {
        ::SetTimer(Hwnd(), static_cast<UINT_PTR>(item.id), static_cast<UINT>(timer.Interval()), nullptr);
    } else if (item.timerRunning) {
        ::KillTimer(Hwnd(), static_cast<UINT_PTR>(item.id));
    }
    item.timerRunning = run;
}

void FormView::PushBounds() {
    ::SetWindowPos(Hwnd(), nullptr, Px(form_->Left()), Px(form_->Top()), 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- window -> model ----

void FormView::OnBoundsChanged() {
    if (form_ == nullptr || Hwnd() == nullptr) return;
    RECT r;
    ::GetWindowRect(Hwnd(), &r);
    if (HWND parent = ::GetParent(Hwnd()); parent != nullptr && mdiClient_ != nullptr) {
        ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    }
    const int dpi = env_.dpi;
    form_->SetBoundsFromView(PixelsToTwips(r.left, dpi), PixelsToTwips(r.top, dpi), PixelsToTwips(r.right - r.left, dpi),
                             PixelsToTwips(r.bottom - r.top, dpi));
}

void FormView::OnCommand(Item& item, int code) {
    if (pushing_ > 0 || form_ == nullptr) return;  // the echo of our own push
    Control& c = *item.control;
    switch (c.Kind()) {
        case ControlKind::CheckBox:
            if (code == BN_CLICKED) static_cast<CheckBox&>(c).Toggle();
            break;
        case ControlKind::OptionButton:
            if (code == BN_CLICKED) static_cast<OptionButton&>(c).SetValue(true);
            break;
        case ControlKind::CommandButton:
            if (code == BN_CLICKED) static_cast<CommandButton&>(c).Click();
            break;
        case ControlKind::TextBox:
            if (code == EN_CHANGE) static_cast<TextBox&>(c).SetText(Narrow(WindowText(item.hwnd)));
            break;
        case ControlKind::ListBox:
            if (code == LBN_SELCHANGE) {
                static_cast<ListBox&>(c).UserSelect(static_cast<int>(::SendMessageW(item.hwnd, LB_GETCURSEL, 0, 0)));
            }
            break;
        case ControlKind::ComboBox:
            if (code == CBN_SELCHANGE) {
                static_cast<ComboBox&>(c).SetListIndex(static_cast<int>(::SendMessageW(item.hwnd, CB_GETCURSEL, 0, 0)));
            }
            break;
        default: break;
    }
}

COLORREF FormView::ToColorRef(Color color) const {
    return IsSystemColor(color) ? ::GetSysColor(SystemColorIndex(color)) : static_cast<COLORREF>(color & 0xFFFFFFu);
}

HBRUSH FormView::Brush(Color color) {
    if (IsSystemColor(color)) return ::GetSysColorBrush(SystemColorIndex(color));
    auto& brush = brushes_[color];
    if (!brush) brush.reset(::CreateSolidBrush(static_cast<COLORREF>(color & 0xFFFFFFu)));
    return brush.get();
}

HBRUSH FormView::OnCtlColor(HDC dc, HWND control) {
    Color color = form_ != nullptr ? form_->BackColor() : kButtonFace;
    for (Item& item : items_) {
        if (item.hwnd == control) {
            color = item.control->BackColor();
            break;
        }
    }
    ::SetBkColor(dc, ToColorRef(color));
    return Brush(color);
}

// ---- messages ----

LRESULT FormView::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_COMMAND:
            if (lParam != 0 && form_ != nullptr) {
                if (Item* item = FindItem(LOWORD(wParam))) {
                    const int code = HIWORD(wParam);
                    form_->Events().Run([this, item, code] { OnCommand(*item, code); });
                    return 0;
                }
            }
            break;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
            return reinterpret_cast<LRESULT>(OnCtlColor(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)));
        case WM_ERASEBKGND: {
            RECT rect;
            ::GetClientRect(Hwnd(), &rect);
            ::FillRect(reinterpret_cast<HDC>(wParam), &rect, Brush(form_ != nullptr ? form_->BackColor() : kButtonFace));
            return 1;
        }
        case WM_TIMER:
            if (Item* item = FindItem(static_cast<int>(wParam)); item != nullptr && form_ != nullptr) {
                static_cast<Timer&>(*item->control).Tick();
                return 0;
            }
            break;
        case WM_CLOSE:
            // The splash closes itself after its time; the others run their closing steps.
            if (form_ != nullptr && form_->Style() != FormStyle::Splash) form_->Unload();
            return 0;
        case WM_WINDOWPOSCHANGED: {
            const LRESULT result = DefaultProc(msg, wParam, lParam);
            OnBoundsChanged();
            return result;
        }
        case WM_SETFOCUS: {
            const LRESULT result = DefaultProc(msg, wParam, lParam);
            if (HWND first = ::GetNextDlgTabItem(Hwnd(), nullptr, FALSE)) ::SetFocus(first);
            return result;
        }
        case WM_NCDESTROY:
            for (Item& item : items_) item.hwnd = nullptr;
            break;
        default: break;
    }
    return DefaultProc(msg, wParam, lParam);
}

}  // namespace zamber::manager::win32

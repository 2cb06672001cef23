/*
 * Creates a form's window, either an MDI child inside the given client or a borderless popup, then
 * makes one child window per control from the control's binding row and keeps the two in step. As
 * the form's observer, ControlChanged and FormChanged copy model changes to the windows, counting
 * each push in pushing_. Notifications from the windows go back through form_->Events().Run to
 * OnCommand, which drops them while a push is under way, so the echo of a push never reaches the
 * model. Focus is remembered when the window is deactivated and restored when it gets the focus
 * back. It is parked on the form while a focused control is switched off.
 */
#include "manager/win32/FormView_win32.h"

#include <commctrl.h>

#include <algorithm>

#include "common/ScopeExit.h"
#include "manager/win32/Ui_win32.h"
#include "platform/Win32Util.h"

namespace zamber::manager::win32 {

using zamber::win32::Widen;

namespace {

constexpr wchar_t kChildClass[] = L"ZamberForm";
constexpr wchar_t kPopupClass[] = L"ZamberSplash";
// Control ids follow the order of form_->Controls() from this base, timers included, so
// FindBound(int) turns an id back into its BoundControl by subtraction.
constexpr int kFirstControlId = 1000;
// Also given to AdjustWindowRectEx in Create, so that the MDI child's client area gets the form's
// client size.
constexpr DWORD kChildStyle = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

}  // namespace

WNDCLASSEXW FormView::AppWindowClass(HINSTANCE instance, const wchar_t* className) {
    WNDCLASSEXW wc = zamber::win32::Window::WindowClass(instance, className);
    wc.hCursor = zamber::win32::ArrowCursor();
    wc.hIcon = ::LoadIconW(instance, L"ZAMBER");
    wc.hIconSm = static_cast<HICON>(::LoadImageW(instance, L"ZAMBER", IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                                                 ::GetSystemMetrics(SM_CYSMICON), 0));
    return wc;
}

void FormView::RegisterClasses(HINSTANCE instance) {
    WNDCLASSEXW wc = AppWindowClass(instance, kChildClass);
    ::RegisterClassExW(&wc);
    // The popup class copies the child class's description, changing only its name and replacing
    // its style with CS_DROPSHADOW.
    wc.lpszClassName = kPopupClass;
    wc.style = CS_DROPSHADOW;
    ::RegisterClassExW(&wc);
    RegisterControlClasses(instance);
}

FormView::FormView(Form& form, ViewEnvironment& env) : form_(&form), env_(env) {}

FormView::~FormView() { Detach(); }

bool FormView::Create(HWND mdiClient) {
    Form& form = *form_;
    // A client window is used only for an MdiChild form; every other style gets a top-level popup.
    mdiClient_ = form.Style() == FormStyle::MdiChild ? mdiClient : nullptr;
    const std::wstring caption = Widen(form.Caption());
    const int clientWidth = Px(form.ClientWidth());
    const int clientHeight = Px(form.ClientHeight());

    bool made = false;
    if (mdiClient_ != nullptr) {
        const DWORD exStyle = WS_EX_MDICHILD | WS_EX_CONTROLPARENT;
        // Starts from the client size and grows it to the outer size that the caption and frame of
        // kChildStyle need.
        RECT outer{0, 0, clientWidth, clientHeight};
        ::AdjustWindowRectEx(&outer, kChildStyle, FALSE, exStyle);
        // An unplaced form lets the MDI client choose its position.
        const int x = form.Placed() ? Px(form.Left()) : CW_USEDEFAULT;
        const int y = form.Placed() ? Px(form.Top()) : CW_USEDEFAULT;
        made = zamber::win32::Window::Create(exStyle, kChildClass, caption.c_str(), kChildStyle, x, y,
                                             outer.right - outer.left, outer.bottom - outer.top, mdiClient_,
                                             env_.instance);
    } else {
        // Without border or caption, centred on the work area of the screen.
        RECT work{};
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        // Centred, e.g. a work area 1920 pixels wide starting at 0 and a client 800 wide give x =
        // (1920 - 800) / 2 = 560.
        const int x = form.Placed() ? Px(form.Left()) : work.left + (work.right - work.left - clientWidth) / 2;
        const int y = form.Placed() ? Px(form.Top()) : work.top + (work.bottom - work.top - clientHeight) / 2;
        made = zamber::win32::Window::Create(WS_EX_CONTROLPARENT, kPopupClass, caption.c_str(),
                                             WS_POPUP | WS_CLIPCHILDREN, x, y, clientWidth, clientHeight, nullptr,
                                             env_.instance);
    }
    // On failure no controls are built and the form gets no observer.
    if (!made) return false;

    // Controls are built before the view becomes the observer; BuildControls pushes every value
    // itself, so no change notice arrives for a window that does not exist yet.
    BuildControls();
    form.SetObserver(this);
    // Reports the actual position back to the form, which matters when the system chose it.
    OnBoundsChanged();
    return true;
}

void FormView::Detach() {
    if (form_ != nullptr) {
        // The observer is cleared only if it is still this view, so a view set since then stays
        // hooked.
        if (form_->Observer() == this) form_->SetObserver(nullptr);
        form_ = nullptr;
    }
    if (HWND hwnd = Hwnd(); hwnd != nullptr) {
        for (BoundControl& bound : bound_) {
            // The timers run on the form's window and are killed before it goes.
            if (bound.timerRunning) ::KillTimer(hwnd, static_cast<UINT_PTR>(bound.id));
        }
        if (toolTip_ != nullptr) ::DestroyWindow(toolTip_);
        toolTip_ = nullptr;
        // An MDI child has to be destroyed by its MDI client.
        if (mdiClient_ != nullptr) {
            ::SendMessageW(mdiClient_, WM_MDIDESTROY, reinterpret_cast<WPARAM>(hwnd), 0);
        } else {
            ::DestroyWindow(hwnd);
        }
    }
    bound_.clear();
}

// ---- building ----

RECT FormView::PixelRect(const Control& control) const {
    // Absolute twips first, then pixels, so that neighbouring edges meet.
    int left = 0;
    // Placements are relative to the container, so the offsets of the whole container chain are
    // added, while the size comes from the control's own placement only.
    int top = 0;
    int width = 0;
    int height = 0;
    const LayoutTable table = form_->Layout();
    bool first = true;
    for (const Control* c = &control; c != nullptr; c = c->Container()) {
        const Placement* p = FindPlacement(table, c->Name(), c->Index());
        // A control, or any container of it, without a placement gets an empty rectangle.
        if (p == nullptr) return {0, 0, 0, 0};
        left += p->left;
        top += p->top;
        if (first) {
            width = p->width;
            height = p->height;
            first = false;
        }
    }
    // E.g. a frame at left 240 and a control at 120 inside it give 360 twips, converted once, so
    // edges that meet in twips also meet in pixels.
    return {Px(left), Px(top), Px(left + width), Px(top + height)};
}

void FormView::BuildControls() {
    int id = kFirstControlId;
    // Ids are assigned to all controls first, so each bound_ entry sits at its id minus
    // kFirstControlId.
    for (Control* control : form_->Controls()) bound_.push_back(BoundControl{control, nullptr, id++});

    HWND previous = HWND_TOP;
    for (BoundControl& bound : bound_) {
        const ControlBinding& binding = BindingOf(bound.control->Kind());
        if (binding.windowClass == nullptr) {
            // A kind without a window, the timer, gets only its value pushed.
            binding.pushValue(bound, Context());
            continue;
        }
        bound.hwnd = MakeControl(bound, PixelRect(*bound.control));
        // A control whose window could not be made keeps a null hwnd; later pushes skip it.
        if (bound.hwnd == nullptr) continue;
        // Z order and Tab order follow the form's order of controls.
        ::SetWindowPos(bound.hwnd, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        // Each window goes after the previous one, starting at HWND_TOP, so Z order follows the
        // form's order.
        previous = bound.hwnd;
        ::SendMessageW(bound.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(env_.font), FALSE);
        PushAll(bound);
    }
    // Frames lie beneath what they hold; a later picture is drawn over an
    // earlier one in the same place (pictures take no part in Tab order).
    for (const auto layer : {ControlBinding::Layer::Bottom, ControlBinding::Layer::Top}) {
        // Frames are sent to the bottom and pictures to the top one by one in form order, so a
        // later picture ends up above an earlier one.
        for (const BoundControl& bound : bound_) {
            if (bound.hwnd == nullptr || BindingOf(bound.control->Kind()).layer != layer) continue;
            ::SetWindowPos(bound.hwnd, layer == ControlBinding::Layer::Bottom ? HWND_BOTTOM : HWND_TOP, 0, 0, 0, 0,
                           SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
    }
}

HWND FormView::MakeControl(const BoundControl& bound, const RECT& rect) {
    const Control& c = *bound.control;
    const ControlBinding& binding = BindingOf(c.Kind());
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | binding.style;
    if (binding.styleOf != nullptr) style |= binding.styleOf(c);
    int height = rect.bottom - rect.top;
    // Only the drop-down list has extra height: the room for its opened list.
    if (binding.extraHeightTwips != 0) height += Px(binding.extraHeightTwips);
    const std::wstring caption = Widen(c.Caption());
    // The control id is passed as the child window's menu handle, so WM_COMMAND and WM_TIMER carry
    // it back.
    return ::CreateWindowExW(binding.exStyle, binding.windowClass, caption.c_str(), style, rect.left, rect.top,
                             rect.right - rect.left, height, Hwnd(),
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(bound.id)), env_.instance, nullptr);
}

// Linear search; nullptr for a control that is not on this form.
BoundControl* FormView::FindBound(const Control* control) {
    for (BoundControl& bound : bound_) {
        if (bound.control == control) return &bound;
    }
    return nullptr;
}

HWND FormView::ControlWindow(const Control& control) const {
    for (const BoundControl& bound : bound_) {
        if (bound.control == &control) return bound.hwnd;
    }
    // nullptr both for an unknown control and for one without a window.
    return nullptr;
}

BoundControl* FormView::FindBound(int id) {
    const int at = id - kFirstControlId;
    // Ids outside the range, such as IDOK or IDCANCEL from the dialog manager, give nullptr.
    if (at < 0 || at >= static_cast<int>(bound_.size())) return nullptr;
    return &bound_[static_cast<std::size_t>(at)];
}

// ---- model -> window ----

void FormView::ControlChanged(Control& control, Property what, int index, ItemsChange change) {
    BoundControl* bound = FindBound(&control);
    if (bound == nullptr || Hwnd() == nullptr) return;
    // A counter, not a flag, so that a push started inside another push does not end the outer one
    // early; the scope guard lowers it on every return.
    ++pushing_;
    const auto pushed = OnScopeExit([this] { --pushing_; });
    const ControlBinding& binding = BindingOf(control.Kind());
    if (binding.windowClass == nullptr) {
        // For the timer, a change of Enabled or Interval makes pushValue start or kill it.
        binding.pushValue(*bound, Context());  // without a window of its own, every change counts
        return;
    }
    if (bound->hwnd == nullptr) return;
    switch (what) {
        case Property::Caption: ::SetWindowTextW(bound->hwnd, Widen(control.Caption()).c_str()); break;
        case Property::Text:
        case Property::Value:
        case Property::Range:
        case Property::Picture:
            if (binding.pushValue != nullptr) binding.pushValue(*bound, Context());
            break;
        case Property::Enabled:
        case Property::Visible:
            PushState(*bound);
            // Enabling or hiding a frame also applies to the controls it holds.
            PushStateOfContents(control);
            break;
        case Property::BackColor: ::InvalidateRect(bound->hwnd, nullptr, TRUE); break;
        case Property::ToolTip: PushToolTip(*bound); break;
        case Property::Items:
            if (binding.list != nullptr) PushListItems(*bound, index, change);
            break;
        case Property::ListIndex:
            if (binding.list != nullptr) PushListIndex(*bound);
            break;
        case Property::Interval:
        // Interval only concerns the timer; a control's bounds are not pushed after building.
        case Property::Bounds: break;
    }
}

// Only caption, position and background of the form reach its window; other properties are
// ignored.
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

void FormView::PushAll(BoundControl& bound) {
    const ControlBinding& binding = BindingOf(bound.control->Kind());
    if (binding.pushValue != nullptr) binding.pushValue(bound, Context());
    // Tooltips are pushed only for controls with text, so no tooltip window is made for a form
    // without any.
    if (!bound.control->ToolTipText().empty()) PushToolTip(bound);
    PushState(bound);
}

void FormView::PushState(BoundControl& bound) {
    const Control& c = *bound.control;
    if (const auto pushState = BindingOf(c.Kind()).pushState) pushState(bound);
    const bool usable = c.EffectivelyEnabled() && c.EffectivelyVisible();
    // Windows drops the focus of a control that is disabled or hidden: the
    // keyboard would do nothing until the user clicks somewhere.
    const bool hadFocus = usable ? false : FocusedControl() == bound.hwnd;
    ::EnableWindow(bound.hwnd, c.EffectivelyEnabled() ? TRUE : FALSE);
    ::ShowWindow(bound.hwnd, c.EffectivelyVisible() ? SW_SHOWNA : SW_HIDE);
    if (hadFocus) {
        // The form's window takes the focus, so the keyboard keeps working, and parked_ marks the
        // control for its return.
        parked_ = bound.hwnd;
        ::SetFocus(Hwnd());
    } else if (usable && parked_ == bound.hwnd) {
        parked_ = nullptr;
        // The focus goes back only if it is still on the form's window, not if the user has moved
        // it meanwhile.
        if (::GetFocus() == Hwnd()) ::SetFocus(bound.hwnd);
    }
}

// The controls inside a frame follow its state.
void FormView::PushStateOfContents(const Control& frame) {
    for (BoundControl& bound : bound_) {
        // Each control with the frame anywhere in its container chain is updated, nested frames
        // included.
        for (const Control* c = bound.control->Container(); c != nullptr; c = c->Container()) {
            if (c == &frame) {
                if (bound.hwnd != nullptr) PushState(bound);
                break;
            }
        }
    }
}

void FormView::PushToolTip(BoundControl& bound) {
    const std::wstring text = Widen(bound.control->ToolTipText());
    // The tooltip window is made on the first non-empty text only.
    if (toolTip_ == nullptr) {
        if (text.empty()) return;
        // Its maximum width of 6000 twips makes long tips wrap.
        toolTip_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                     CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, Hwnd(), nullptr,
                                     env_.instance, nullptr);
        ::SendMessageW(toolTip_, TTM_SETMAXTIPWIDTH, 0, Px(6000));
    }
    TTTOOLINFOW info{};
    info.cbSize = sizeof info;
    // The tool is keyed by the control's window, so deleting and adding it again replaces the old
    // text; empty text only deletes it.
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    info.hwnd = Hwnd();
    info.uId = reinterpret_cast<UINT_PTR>(bound.hwnd);
    ::SendMessageW(toolTip_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    if (text.empty()) return;
    // lpszText is a non-const pointer, hence the copy.
    std::wstring buffer = text;
    info.lpszText = buffer.data();
    ::SendMessageW(toolTip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

// Only the position is pushed; SWP_NOSIZE keeps the size.
void FormView::PushBounds() {
    ::SetWindowPos(Hwnd(), nullptr, Px(form_->Left()), Px(form_->Top()), 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- window -> model ----

void FormView::OnBoundsChanged() {
    if (form_ == nullptr || Hwnd() == nullptr) return;
    RECT r;
    ::GetWindowRect(Hwnd(), &r);
    // An MDI child's position is mapped into its client's coordinates, the same ones Create passes
    // for a placed form.
    if (HWND parent = ::GetParent(Hwnd()); parent != nullptr && mdiClient_ != nullptr) {
        ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    }
    const int dpi = env_.dpi;
    // The outer size of the window is reported, in twips.
    form_->SetBoundsFromView(PixelsToTwips(r.left, dpi), PixelsToTwips(r.top, dpi), PixelsToTwips(r.right - r.left, dpi),
                             PixelsToTwips(r.bottom - r.top, dpi));
}

void FormView::OnCommand(BoundControl& bound, int code) {
    if (pushing_ > 0 || form_ == nullptr) return;  // the echo of our own push
    if (const auto command = BindingOf(bound.control->Kind()).command) command(bound, code);
}

COLORREF FormView::ToColorRef(Color color) const {
    // A system colour is looked up by its index; any other colour's low 24 bits are used as RGB.
    return IsSystemColor(color) ? ::GetSysColor(SystemColorIndex(color)) : static_cast<COLORREF>(color & 0xFFFFFFu);
}

HBRUSH FormView::Brush(Color color) {
    // System brushes are not owned; others are made once per colour and kept in brushes_.
    if (IsSystemColor(color)) return ::GetSysColorBrush(SystemColorIndex(color));
    auto& brush = brushes_[color];
    if (!brush) brush.reset(::CreateSolidBrush(static_cast<COLORREF>(color & 0xFFFFFFu)));
    return brush.get();
}

HBRUSH FormView::OnCtlColor(HDC dc, HWND control) {
    // Controls without a match, such as the tooltip, get the form's background.
    Color color = form_ != nullptr ? form_->BackColor() : kButtonFace;
    for (BoundControl& bound : bound_) {
        if (bound.hwnd == nullptr) continue;
        // The opened list of a drop-down list is a window of its own, painted like its box.
        COMBOBOXINFO combo{};
        combo.cbSize = sizeof combo;
        const bool listOfIt = bound.control->Kind() == ControlKind::ComboBox &&
                              ::GetComboBoxInfo(bound.hwnd, &combo) && combo.hwndList == control;
        if (bound.hwnd == control || listOfIt) {
            color = bound.control->BackColor();
            break;
        }
    }
    ::SetBkColor(dc, ToColorRef(color));
    // SetBkColor colours the text background; the brush paints the rest.
    return Brush(color);
}

// ---- keyboard and focus ----

HWND FormView::FocusedControl() const {
    HWND focus = ::GetFocus();
    if (focus == nullptr || Hwnd() == nullptr || !::IsChild(Hwnd(), focus)) return nullptr;
    while (::GetParent(focus) != Hwnd()) focus = ::GetParent(focus);
    return focus;
}

void FormView::RememberFocus() {
    if (HWND focus = FocusedControl()) focus_ = focus;
}

void FormView::RestoreFocus() {
    // A control switched off under the focus keeps its claim while the window holds the focus.
    if (parked_ != nullptr && ::IsWindow(parked_) && !::IsWindowEnabled(parked_)) return;
    // A remembered control that has gone, or left the form, is dropped.
    HWND target = focus_ != nullptr && ::IsWindow(focus_) && ::IsChild(Hwnd(), focus_) ? focus_ : nullptr;
    if (target != nullptr && !(::IsWindowEnabled(target) && ::IsWindowVisible(target))) {
        // One that is now disabled or hidden hands over to the next Tab stop after it.
        target = ::GetNextDlgTabItem(Hwnd(), target, FALSE);
    }
    if (target == nullptr) target = ::GetNextDlgTabItem(Hwnd(), nullptr, FALSE);
    if (target != nullptr) ::SetFocus(target);
}

void FormView::MoveFocus(WPARAM wParam, LPARAM lParam) {
    HWND target = nullptr;
    // WM_NEXTDLGCTL: a non-zero low word of lParam means wParam is the target window; otherwise a
    // non-zero wParam means backwards.
    if (LOWORD(lParam) != 0) {
        target = reinterpret_cast<HWND>(wParam);
    } else {
        target = ::GetNextDlgTabItem(Hwnd(), FocusedControl(), wParam != 0 ? TRUE : FALSE);
        // A text field reached by Tab has its whole text selected, as in a dialog box.
        if (target != nullptr && (::SendMessageW(target, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) != 0) {
            ::SendMessageW(target, EM_SETSEL, 0, -1);
        }
    }
    // Only windows of this form take the focus.
    if (target != nullptr && ::IsChild(Hwnd(), target)) ::SetFocus(target);
}

BoundControl* FormView::SpecialButton(bool cancel) {
    for (BoundControl& bound : bound_) {
        if (bound.hwnd == nullptr || bound.control->Kind() != ControlKind::CommandButton) continue;
        const auto& button = static_cast<const CommandButton&>(*bound.control);
        // The first command button with a window that has the flag wins.
        if (cancel ? button.Cancel() : button.Default()) return &bound;
    }
    return nullptr;
}

// ---- messages ----

LRESULT FormView::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_COMMAND:
            // A non-zero lParam means the command came from a control window, not from a menu or
            // the dialog manager.
            if (lParam != 0 && form_ != nullptr) {
                if (BoundControl* bound = FindBound(LOWORD(wParam))) {
                    const int code = HIWORD(wParam);
                    form_->Events().Run([this, bound, code] { OnCommand(*bound, code); });
                    return 0;
                }
            }
            // Esc as the dialog manager reports it: the cancel button, if the
            // form has one that can be pressed; nothing otherwise. (Enter
            // reaches the default button through DM_GETDEFID.)
            if (lParam == 0 && (LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == IDOK)) {
                // IDOK is swallowed here, as Enter already reaches a button through DM_GETDEFID.
                BoundControl* cancel = LOWORD(wParam) == IDCANCEL ? SpecialButton(true) : nullptr;
                if (cancel != nullptr && form_ != nullptr && cancel->control->EffectivelyEnabled() &&
                    cancel->control->EffectivelyVisible()) {
                    form_->Events().Run([this, cancel] { OnCommand(*cancel, BN_CLICKED); });
                }
                return 0;
            }
            break;
        case DM_GETDEFID: {
            // Enter presses the focused command button, else the default button.
            HWND focus = FocusedControl();
            for (BoundControl& bound : bound_) {
                // The focused window must itself be a command button's window; focus on any other
                // control falls through to the default button.
                if (bound.hwnd == focus && focus != nullptr && bound.control->Kind() == ControlKind::CommandButton) {
                    return MAKELRESULT(bound.id, DC_HASDEFID);
                }
            }
            if (BoundControl* button = SpecialButton(false)) return MAKELRESULT(button->id, DC_HASDEFID);
            return 0;
        }
        case WM_NEXTDLGCTL:
            MoveFocus(wParam, lParam);
            return 0;
        case WM_NCACTIVATE:
            // Losing activation: the focused control is remembered for RestoreFocus.
            if (wParam == FALSE) RememberFocus();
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
            // Timer ids are the timers' control ids, so the same lookup finds them.
            if (BoundControl* bound = FindBound(static_cast<int>(wParam)); bound != nullptr && form_ != nullptr) {
                static_cast<Timer&>(*bound->control).Tick();
                return 0;
            }
            break;
        case WM_CLOSE:
            // The splash closes itself after its time; the others run their closing steps.
            if (form_ != nullptr && form_->Style() != FormStyle::Splash) form_->Unload();
            return 0;
        case WM_WINDOWPOSCHANGED: {
            // The default handling runs first, so the position read afterwards is the new one.
            const LRESULT result = DefaultProc(msg, wParam, lParam);
            OnBoundsChanged();
            return result;
        }
        case WM_SETFOCUS: {
            const LRESULT result = DefaultProc(msg, wParam, lParam);
            RestoreFocus();
            return result;
        }
        case WM_NCDESTROY:
            // The child windows are destroyed by now; clearing the handles makes later pushes skip
            // them.
            for (BoundControl& bound : bound_) bound.hwnd = nullptr;
            focus_ = nullptr;
            parked_ = nullptr;
            break;
        default: break;
    }
    return DefaultProc(msg, wParam, lParam);
}

}  // namespace zamber::manager::win32

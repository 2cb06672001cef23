// The real window of one form model. It builds the controls from the form's
// layout table (twips converted for the screen's DPI), copies every change of
// the model to them, and turns the user's input into changes of the model.
// What differs between kinds of control is in their bindings
// (ControlBinding_win32.h); this class places the windows and routes changes
// and notifications to the bindings. Pushing a change to a control can make
// the control notify us again (a text field reports its new text); those
// echoes of our own pushes are ignored.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "manager/model/Form.h"
#include "manager/win32/ControlBinding_win32.h"
#include "manager/win32/Pictures_win32.h"
#include "platform/Win32Util.h"
#include "platform/Window_win32.h"

namespace zamber::manager::win32 {

// What every view shares.
struct ViewEnvironment {
    HINSTANCE instance;
    int dpi;
    HFONT font;
    Pictures& pictures;
};

class FormView : public FormObserver, private zamber::win32::Window {
public:
    FormView(Form& form, ViewEnvironment& env);
    ~FormView() override;
    FormView(const FormView&) = delete;
    FormView& operator=(const FormView&) = delete;

    // The fields every window class of the program shares: the common window
    // procedure, the arrow cursor and the program icon in both sizes.
    static WNDCLASSEXW AppWindowClass(HINSTANCE instance, const wchar_t* className);
    static void RegisterClasses(HINSTANCE instance);

    // Makes the window, hidden: a child of the MDI client for a child form,
    // a top-level window centred on the screen otherwise.
    bool Create(HWND mdiClient);
    HWND Window() const { return Hwnd(); }
    // The window of one control; nullptr for a timer or an unknown control.
    HWND ControlWindow(const Control& control) const;
    Form* Model() const { return form_; }
    // The form has been unloaded: stop listening to it and destroy the window.
    void Detach();

    void ControlChanged(Control& control, Property what, int index, ItemsChange change) override;
    void FormChanged(Form& form, Property what) override;

    int Px(int twips) const { return TwipsToPixels(twips, env_.dpi); }

private:
    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

    void BuildControls();
    RECT PixelRect(const Control& control) const;
    HWND MakeControl(const BoundControl& bound, const RECT& rect);
    BoundControl* FindBound(const Control* control);
    BoundControl* FindBound(int id);
    BindingContext Context() const {
        return {Hwnd(), env_.pictures, [this](const Control& c) { return ControlWindow(c); }};
    }

    void OnCommand(BoundControl& bound, int code);
    HBRUSH OnCtlColor(HDC dc, HWND control);
    void OnBoundsChanged();

    // Keyboard and focus, as a dialog box has them.
    // The control of ours that holds the focus now (the focus may lie in a
    // window inside it); nullptr when none does.
    HWND FocusedControl() const;
    // Notes the focused control when the window loses the activation.
    void RememberFocus();
    // Gives the focus back to the control that had it, when the window gets
    // it again; the next control that takes it when that one is switched off
    // now; the first tab stop when none had it.
    void RestoreFocus();
    // WM_NEXTDLGCTL: the next or previous tab stop, or a given control.
    void MoveFocus(WPARAM wParam, LPARAM lParam);
    // The bound command button marked as default or cancel button, nullptr when none is.
    BoundControl* SpecialButton(bool cancel);

    void PushAll(BoundControl& bound);
    void PushState(BoundControl& bound);
    void PushStateOfContents(const Control& frame);
    void PushToolTip(BoundControl& bound);
    void PushBounds();

    HBRUSH Brush(Color color);
    COLORREF ToColorRef(Color color) const;

    Form* form_;
    ViewEnvironment& env_;
    HWND mdiClient_ = nullptr;
    HWND toolTip_ = nullptr;
    std::vector<BoundControl> bound_;
    std::map<Color, zamber::win32::UniqueBrush> brushes_;  // solid brushes of our own; system colours have theirs
    int pushing_ = 0;  // > 0 while we copy model changes to the controls
    HWND focus_ = nullptr;   // the control that had the focus when the window lost the activation
    // A control that was disabled while it had the focus: the window itself
    // holds the focus meanwhile, and gives it back when the control is enabled again.
    HWND parked_ = nullptr;
};

}  // namespace zamber::manager::win32

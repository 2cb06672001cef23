// A window of the management program as a portable model: its controls, its
// caption, position and size in twips, and its life -- loaded (the opening
// steps have run), shown, hidden, unloaded (the closing steps have run and the
// window is gone). The window layer (FormHost) makes the real window when the
// form is shown and mirrors every change through the FormObserver.
#pragma once

#include <string>
#include <vector>

#include "manager/model/Color.h"
#include "manager/model/Controls.h"
#include "manager/model/Events.h"
#include "manager/model/Layout.h"

namespace zamber::manager {

enum class FormStyle {
    MdiFrame,  // the main window
    MdiChild,  // a window inside the main window's client area
    Splash,    // no border, no caption, centred on the screen
};

class FormObserver {
public:
    virtual ~FormObserver() = default;
    virtual void ControlChanged(Control& control, Property what, int index, ItemsChange change) = 0;
    virtual void FormChanged(Form& form, Property what) = 0;
};

class FormHost {
public:
    virtual ~FormHost() = default;
    // Shows the form's window, making it first when needed, and brings it to
    // the front. A modal show returns when the form is hidden or unloaded.
    virtual void ShowForm(Form& form, bool modal) = 0;
    virtual void HideForm(Form& form) = 0;
    // The form has been unloaded: its window goes now.
    virtual void FormUnloaded(Form& form) = 0;
};

class Form {
public:
    Form(EventContext& events, std::string name, FormStyle style, int clientWidthTwips, int clientHeightTwips);
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;
    virtual ~Form();

    const std::string& Name() const { return name_; }
    FormStyle Style() const { return style_; }
    EventContext& Events() const { return events_; }

    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string caption);
    Color BackColor() const { return backColor_; }
    void SetBackColor(Color color);

    // The client area the window opens with, in twips.
    int ClientWidth() const { return clientWidth_; }
    int ClientHeight() const { return clientHeight_; }
    // The outer window in twips: left and top within the area that holds it
    // (the main window's client area for a child window, else the screen).
    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void Move(int left, int top);
    // The view reports where the user has put the window and its real outer
    // size; no handler runs.
    void SetBoundsFromView(int left, int top, int width, int height);
    // True once code has placed the window with Move (otherwise the window
    // layer chooses, centring the main window and the splash).
    bool Placed() const { return placed_; }

    bool IsLoaded() const { return loaded_; }
    bool Visible() const { return visible_; }
    bool IsModal() const { return modal_; }

    // Runs the opening steps once; nothing when the form is loaded.
    void Load();
    // Loads when needed and shows the window (a shown window comes to the
    // front; its opening steps do not run again).
    void Show();
    void ShowModal();
    void Hide();
    // Runs the closing steps, then the window goes. Nothing when not loaded.
    void Unload();

    const std::vector<Control*>& Controls() const { return controls_; }
    Control* FindControl(const std::string& name, int index = -1) const;
    // The selected option button among those held by container (nullptr: the form itself).
    OptionButton* SelectedOption(const Frame* container) const;

    // The window's layout table; empty for a form without controls of its own.
    virtual LayoutTable Layout() const { return {}; }

    void SetObserver(FormObserver* observer) { observer_ = observer; }
    FormObserver* Observer() const { return observer_; }

protected:
    // The window's opening and closing steps.
    virtual void OnLoad() {}
    virtual void OnUnload() {}

private:
    friend class Control;
    void Register(Control* control);
    void Unregister(Control* control);
    void Changed(Property what);

    EventContext& events_;
    std::string name_;
    FormStyle style_;
    std::string caption_;
    Color backColor_ = kButtonFace;
    int clientWidth_;
    int clientHeight_;
    int left_ = 0;
    int top_ = 0;
    int width_;
    int height_;
    bool placed_ = false;
    bool loaded_ = false;
    bool visible_ = false;
    bool modal_ = false;
    std::vector<Control*> controls_;
    FormObserver* observer_ = nullptr;
};

}  // namespace zamber::manager

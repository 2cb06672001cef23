// How each kind of control is bound to its window: one row per kind with the
// window class and styles it is made with, how the model's value is copied
// to the window, and how the window's notifications become changes of the
// model. The form view (FormView_win32) makes the windows from these rows and
// routes every change and notification to them; what differs between kinds
// lives here and nowhere else.
#pragma once

#include <windows.h>

#include <functional>

#include "manager/model/Controls.h"
#include "manager/win32/Pictures_win32.h"

namespace zamber::manager::win32 {

// One control of a form and its window.
struct BoundControl {
    Control* control;
    HWND hwnd = nullptr;  // nullptr for a kind without a window (the timer)
    int id = 0;           // the control id of its window, or the timer id
    int progressPos = -1;  // last position pushed to a progress bar
    bool timerRunning = false;
};

// What a binding may use of the form's window.
struct BindingContext {
    HWND form;  // the form's window: parent of the controls, owner of the timers
    Pictures& pictures;
    // The window of another control of the form (nullptr when it has none yet).
    std::function<HWND(const Control&)> windowOf;
};

// The messages of a list kind (list box or drop-down list).
struct ListMessages {
    UINT insert;
    UINT remove;
    UINT reset;
    UINT setSelection;
    UINT reserve;  // room for many entries before they are inserted
};

struct ControlBinding {
    ControlKind kind;
    // The window class; nullptr for a kind without a window of its own.
    const wchar_t* windowClass;
    // Styles besides WS_CHILD | WS_CLIPSIBLINGS. Every control but an option
    // button that continues a group starts a group of its own (WS_GROUP), so
    // that the arrow keys move only between the option buttons of one group.
    DWORD style;
    DWORD exStyle;
    // Style that depends on the control's own settings; may be null.
    DWORD (*styleOf)(const Control& control);
    // Added to the window's height (a drop-down list's room for its opened list).
    int extraHeightTwips;
    // Where the window lies in Z order: in the order of the form (which is
    // also the Tab order), beneath the others (frames, under what they hold)
    // or above them (pictures, over what they overlap).
    enum class Layer { FormOrder, Bottom, Top } layer;
    // Model -> window: the kind's value as a whole (text, check mark,
    // position, entries with selection, picture; for the timer its running
    // state). Null for kinds with nothing but caption and state.
    void (*pushValue)(BoundControl& bound, const BindingContext& context);
    // Model -> window: what the enabled and visible state do not show (a
    // locked text field); may be null.
    void (*pushState)(BoundControl& bound);
    // The list messages of a list kind; nullptr for the other kinds.
    const ListMessages* list;
    // Window -> model: a notification (BN_CLICKED, EN_CHANGE, ...) of the
    // control's window; may be null.
    void (*command)(BoundControl& bound, int code);
};

const ControlBinding& BindingOf(ControlKind kind);

// Model -> window for the list kinds: one change of the entries, then the
// selection; the selection alone.
void PushListItems(BoundControl& bound, int index, ItemsChange change);
void PushListIndex(BoundControl& bound);

// Registers the window classes of our own controls (the picture, the text view).
void RegisterControlClasses(HINSTANCE instance);

}  // namespace zamber::manager::win32

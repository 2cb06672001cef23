/*
 * Keeps one window's state and reports changes. Setters compare with the stored value and call the
 * observer through Changed only on a real change. Load and Unload run OnLoad and OnUnload through
 * the EventContext, so an error escaping them ends the program. Show, Hide and Unload then tell
 * the host, when there is one, what to do with the real window. Controls add and remove themselves
 * through Register and Unregister, and lookups scan that list in registration order.
 */
#include "manager/model/Form.h"

#include <algorithm>
#include <utility>

namespace zamber::manager {

// The outer width and height start equal to the client size and stay so until the view reports the
// real outer size through SetBoundsFromView.
Form::Form(EventContext& events, std::string name, FormStyle style, int clientWidthTwips, int clientHeightTwips)
    : events_(events),
      name_(std::move(name)),
      style_(style),
      clientWidth_(clientWidthTwips),
      clientHeight_(clientHeightTwips),
      width_(clientWidthTwips),
      height_(clientHeightTwips) {}

Form::~Form() = default;

void Form::SetCaption(std::string caption) {
    if (caption == caption_) return;
    caption_ = std::move(caption);
    Changed(Property::Caption);
}

void Form::SetBackColor(Color color) {
    if (color == backColor_) return;
    backColor_ = color;
    Changed(Property::BackColor);
}

// placed_ is set before the equality check, so Move(0, 0) on a new form marks it placed without
// notifying the observer.
void Form::Move(int left, int top) {
    placed_ = true;
    if (left == left_ && top == top_) return;
    left_ = left;
    top_ = top;
    Changed(Property::Bounds);
}

// No comparison and no Changed call, so a position reported by the view is never sent back to the
// observer as a change.
void Form::SetBoundsFromView(int left, int top, int width, int height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
}

// loaded_ is set before OnLoad runs, so a Load or Show called from inside the opening steps
// returns at once instead of running them a second time.
void Form::Load() {
    if (loaded_) return;
    loaded_ = true;
    events_.Run([this] { OnLoad(); });
}

void Form::Show() {
    Load();
    if (!loaded_) return;  // the opening steps unloaded the form again
    visible_ = true;
    if (FormHost* host = events_.host()) host->ShowForm(*this, false);
}

void Form::ShowModal() {
    Load();
    if (!loaded_) return;
    visible_ = true;
    modal_ = true;
    if (FormHost* host = events_.host()) host->ShowForm(*this, true);
}

void Form::Hide() {
    if (!visible_) return;
    visible_ = false;
    modal_ = false;
    if (FormHost* host = events_.host()) host->HideForm(*this);
}

// The closing steps run while the form still counts as loaded; the flags are cleared and the host
// is told only after they return.
void Form::Unload() {
    if (!loaded_) return;
    events_.Run([this] { OnUnload(); });
    loaded_ = false;
    visible_ = false;
    modal_ = false;
    if (FormHost* host = events_.host()) host->FormUnloaded(*this);
}

// The default index -1 matches only controls outside a control array; the first match in
// registration order wins.
Control* Form::FindControl(const std::string& name, int index) const {
    for (Control* c : controls_) {
        if (c->Name() == name && c->Index() == index) return c;
    }
    return nullptr;
}

// A null container matches the option buttons sitting directly on the form; the first one whose
// Value is true is returned.
OptionButton* Form::SelectedOption(const Frame* container) const {
    for (Control* c : controls_) {
        if (c->Kind() == ControlKind::OptionButton && c->Container() == container) {
            auto* option = static_cast<OptionButton*>(c);
            if (option->Value()) return option;
        }
    }
    return nullptr;
}

void Form::Register(Control* control) { controls_.push_back(control); }

// std::erase removes every entry equal to control, so a control registered twice leaves no copy
// behind.
void Form::Unregister(Control* control) { std::erase(controls_, control); }

// Without an observer the change is dropped.
void Form::Changed(Property what) {
    if (observer_ != nullptr) observer_->FormChanged(*this, what);
}

}  // namespace zamber::manager

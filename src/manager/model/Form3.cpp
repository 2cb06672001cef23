#include "manager/model/Form3.h"

#include "manager/model/Messages.h"

namespace zamber::manager {

namespace {

constexpr Placement kLayout[] = {
    {"Image2", -1, 0, 0, Form3::kWidth, Form3::kHeight},
};

}  // namespace

Form3::Form3(EventContext& events)
    : Form(events, "Form3", FormStyle::MdiChild, kWidth, kHeight), Image2(*this, "Image2", "about") {
    SetCaption(kTitle);
}

LayoutTable Form3::Layout() const { return kLayout; }

// Top left of the main window's client area; the top edge is 1 twip.
void Form3::OnLoad() { Move(0, 1); }

}  // namespace zamber::manager

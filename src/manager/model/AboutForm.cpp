#include "manager/model/AboutForm.h"

#include "common/Version.h"
#include "manager/model/Messages.h"

namespace zamber::manager {

namespace {

constexpr Placement kLayout[] = {
    {"Image2", -1, 0, 0, Form3::kWidth, Form3::kPictureHeight},
    {"lblVersion", -1, 450, Form3::kPictureHeight + 45, Form3::kWidth - 900, 255},
};

}  // namespace

// The version text comes from the build (the top CMakeLists.txt), as does the
// version information of the program files.
Form3::Form3(EventContext& events)
    : Form(events, "Form3", FormStyle::MdiChild, kWidth, kHeight),
      Image2(*this, "Image2", "about"),
      lblVersion(*this, "lblVersion", std::string("Version ") + version::kText) {
    SetCaption(kTitle);
    // White as the picture's ground, so that the version line belongs to it.
    SetBackColor(kWhite);
    lblVersion.SetBackColor(kWhite);
}

LayoutTable Form3::Layout() const { return kLayout; }

// Top left of the main window's client area; the top edge is 1 twip.
void Form3::OnLoad() { Move(0, 1); }

}  // namespace zamber::manager

#include "manager/model/AboutForm.h"

#include "common/Version.h"
#include "manager/model/Messages.h"

namespace zamber::manager {

namespace {

constexpr Placement kLayout[] = {
    {"picture", -1, 0, 0, AboutForm::kWidth, AboutForm::kPictureHeight},
    {"versionLabel", -1, 450, AboutForm::kPictureHeight + 45, AboutForm::kWidth - 900, 255},
};

}  // namespace

// The version text comes from the build (the top CMakeLists.txt), as does the
// version information of the program files.
AboutForm::AboutForm(EventContext& events)
    : Form(events, "AboutForm", FormStyle::MdiChild, kWidth, kHeight),
      picture(*this, "picture", "about"),
      versionLabel(*this, "versionLabel", std::string("Version ") + version::kText) {
    SetCaption(kTitle);
    // White as the picture's ground, so that the version line belongs to it.
    SetBackColor(kWhite);
    versionLabel.SetBackColor(kWhite);
}

LayoutTable AboutForm::Layout() const { return kLayout; }

// Top left of the main window's client area; the top edge is 1 twip.
void AboutForm::OnLoad() { Move(0, 1); }

}  // namespace zamber::manager

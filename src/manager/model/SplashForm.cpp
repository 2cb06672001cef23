#include "manager/model/SplashForm.h"

#include <utility>

namespace zamber::manager {

namespace {

constexpr Placement kLayout[] = {
    {"Image1", -1, 0, 0, frmSplash::kWidth, frmSplash::kHeight},
};

}  // namespace

frmSplash::frmSplash(EventContext& events, SplashLanguage language, std::function<void()> showMainWindow)
    : Form(events, language == SplashLanguage::German ? "frmSplashDE" : "frmSplashUK", FormStyle::Splash, kWidth,
           kHeight),
      Image1(*this, "Image1", language == SplashLanguage::German ? "splash_de" : "splash_uk"),
      Timer1(*this, "Timer1", kShowMs),
      language_(language),
      showMainWindow_(std::move(showMainWindow)) {
    // The first tick closes the splash and shows the main window.
    Timer1.onTimer = [this] {
        Hide();
        Unload();
        Timer1.SetEnabled(false);
        if (showMainWindow_) showMainWindow_();
    };
}

LayoutTable frmSplash::Layout() const { return kLayout; }

}  // namespace zamber::manager

/*
 * Shows a borderless splash picture in the chosen language. A timer set to kShowMs fires once,
 * closes the form and then calls the main-window callback.
 */
#include "manager/model/SplashForm.h"

#include <utility>

namespace zamber::manager {

namespace {

constexpr Placement kLayout[] = {
    {"picture", -1, 0, 0, SplashForm::kWidth, SplashForm::kHeight},
};

}  // namespace

SplashForm::SplashForm(EventContext& events, SplashLanguage language, std::function<void()> showMainWindow)
    : Form(events, language == SplashLanguage::German ? "GermanSplashForm" : "EnglishSplashForm", FormStyle::Splash, kWidth,
           kHeight),
      picture(*this, "picture", language == SplashLanguage::German ? "splash_de" : "splash_uk"),
      closeTimer(*this, "closeTimer", kShowMs),
      language_(language),
      showMainWindow_(std::move(showMainWindow)) {
    // The first tick closes the splash and shows the main window.
    closeTimer.onTimer = [this] {
        // The timer is disabled right after the form unloads, so this handler runs only once and
        // the main window is shown a single time.
        Hide();
        Unload();
        closeTimer.SetEnabled(false);
        if (showMainWindow_) showMainWindow_();
    };
}

LayoutTable SplashForm::Layout() const { return kLayout; }

}  // namespace zamber::manager

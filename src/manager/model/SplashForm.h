// The splash window, in German or in English: one picture, no border, for
// four seconds while the main window is being created.
#pragma once

#include <functional>

#include "manager/model/Form.h"

namespace zamber::manager {

enum class SplashLanguage { German, English };

class SplashForm : public Form {
public:
    static constexpr int kWidth = 6975;
    static constexpr int kHeight = 4215;
    static constexpr int kShowMs = 4000;

    // showMainWindow runs at the end of the first tick.
    SplashForm(EventContext& events, SplashLanguage language, std::function<void()> showMainWindow);

    SplashLanguage Language() const { return language_; }
    LayoutTable Layout() const override;

    Picture picture;
    Timer closeTimer;

private:
    SplashLanguage language_;
    std::function<void()> showMainWindow_;
};

}  // namespace zamber::manager

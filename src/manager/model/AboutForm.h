// The about window: a picture with the product's name and the maker's
// contact, and below it the version the program was built with.
#pragma once

#include "manager/model/Form.h"

namespace zamber::manager {

class AboutForm : public Form {
public:
    static constexpr int kWidth = 7815;
    static constexpr int kHeight = 4995;
    // The picture leaves a strip at the bottom for the version line.
    static constexpr int kPictureHeight = 4635;

    explicit AboutForm(EventContext& events);
    LayoutTable Layout() const override;

    Picture picture;
    Label versionLabel;

protected:
    void OnLoad() override;
};

}  // namespace zamber::manager

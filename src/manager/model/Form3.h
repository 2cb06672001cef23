// The about window: one picture with the product's name, version and contact.
#pragma once

#include "manager/model/Form.h"

namespace zamber::manager {

class Form3 : public Form {
public:
    static constexpr int kWidth = 7815;
    static constexpr int kHeight = 4995;

    explicit Form3(EventContext& events);
    LayoutTable Layout() const override;

    Picture Image2;

protected:
    void OnLoad() override;
};

}  // namespace zamber::manager

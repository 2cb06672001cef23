// The local clock and the user's date and time formats.
#pragma once

#include "platform/Clock.h"

namespace zamber::platform {

class Win32Clock : public Clock {
public:
    dates::DateParts LocalNow() override;
    std::string FormatGeneralDate(dates::Date d) override;
};

}  // namespace zamber::platform

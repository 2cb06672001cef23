// Seam: the local clock and the user's date format.
#pragma once

#include <string>

#include "common/Dates.h"

namespace zamber::platform {

class Clock {
public:
    virtual ~Clock() = default;

    // Local date and time, with milliseconds.
    virtual dates::DateParts LocalNow() = 0;
    // Short date, a blank and long time in the user's format; midnight shows the date alone.
    virtual std::string FormatGeneralDate(dates::Date d) = 0;
};

}  // namespace zamber::platform

// Seam: the local clock, an elapsed clock and the user's date format.
#pragma once

#include <cstdint>
#include <string>

#include "common/Dates.h"

namespace zamber::platform {

class Clock {
public:
    virtual ~Clock() = default;

    // Local date and time, with milliseconds.
    virtual dates::DateParts LocalNow() = 0;
    // Milliseconds since some fixed moment (the start of Windows): they count
    // time in sleep and hibernation and ignore changes of the wall clock, so
    // the difference of two readings is the time that really passed.
    virtual std::int64_t ElapsedMilliseconds() = 0;
    // Short date, a blank and long time in the user's format; midnight shows the date alone.
    virtual std::string FormatGeneralDate(dates::Date d) = 0;
};

}  // namespace zamber::platform

// The local clock and the user's date and time formats.
#pragma once

#include "platform/Clock.h"

namespace zamber::platform {

class Win32Clock : public Clock {
public:
    dates::DateParts LocalNow() override;
    std::int64_t ElapsedMilliseconds() override;  // GetTickCount64
    std::string FormatGeneralDate(dates::Date d) override;
};

}  // namespace zamber::platform

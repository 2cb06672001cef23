// A clock that stands still until a test moves it.
#pragma once

#include "platform/Clock.h"

namespace zamber::fakes {

class FakeClock : public platform::Clock {
public:
    FakeClock() = default;
    explicit FakeClock(dates::DateParts now) : now_(now) {}

    dates::DateParts LocalNow() override { return now_; }
    std::string FormatGeneralDate(dates::Date d) override { return dates::FormatGeneralDate(d); }

    void Set(dates::DateParts now) { now_ = now; }
    void Set(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) { now_ = {y, mo, d, h, mi, s, ms}; }
    // Moves the clock by whole seconds plus milliseconds (negative goes back).
    void Advance(long long seconds, int milliseconds = 0);
    dates::Date Now() const { return dates::FromParts(now_); }

private:
    dates::DateParts now_{2026, 12, 14, 8, 0, 0, 0};
};

}  // namespace zamber::fakes

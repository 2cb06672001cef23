// A clock that stands still until a test moves it. It keeps UTC and an
// elapsed clock; local time comes from UTC through a time zone (none by
// default: local time is UTC). Time that passes moves both; a wall clock
// set by hand moves UTC alone, as on Windows.
#pragma once

#include <cstdint>

#include "fakes/FakeTimeZone.h"
#include "platform/Clock.h"

namespace zamber::fakes {

class FakeClock : public platform::Clock {
public:
    FakeClock();
    explicit FakeClock(dates::DateParts now);

    dates::DateParts LocalNow() override { return Parts(); }
    std::int64_t ElapsedMilliseconds() override { return elapsedMs_; }
    std::string FormatGeneralDate(dates::Date d) override { return dates::FormatGeneralDate(d); }

    // Sets the wall clock by hand to this local time (see FakeTimeZone::ToUtc);
    // the elapsed clock does not move.
    void Set(dates::DateParts now);
    void Set(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) { Set({y, mo, d, h, mi, s, ms}); }
    // Time passes (running, busy or asleep: the elapsed clock counts it
    // all). A negative amount sets the wall clock back by hand instead.
    void Advance(long long seconds, int milliseconds = 0);
    // Moves the wall clock by hand, forward or back; the elapsed clock does not move.
    void Shift(long long seconds, int milliseconds = 0) { utcMs_ += seconds * 1000 + milliseconds; }
    // Local now.
    dates::Date Now() const { return dates::FromParts(Parts()); }

    // The zone stays with the clock's owner; UTC stays, so local time may change.
    void SetTimeZone(const FakeTimeZone& zone) { zone_ = &zone; }
    // Milliseconds since 1899-12-30 00:00:00 UTC.
    std::int64_t UtcMs() const { return utcMs_; }
    void SetUtcMs(std::int64_t utcMs) { utcMs_ = utcMs; }

private:
    dates::DateParts Parts() const;

    static const UtcTimeZone kUtc;
    const FakeTimeZone* zone_ = &kUtc;
    std::int64_t utcMs_ = 0;
    std::int64_t elapsedMs_ = 3'600'000;  // Windows has been up for an hour
};

}  // namespace zamber::fakes

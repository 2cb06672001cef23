/*
 * Keeps the fake clock as one UTC millisecond count and converts to and from local date parts
 * through the current zone; Advance moves both counts, Set moves only UTC.
 */
#include "fakes/FakeClock.h"

namespace zamber::fakes {

namespace {

// Rounds toward negative infinity. For -1500 / 1000: -1 - 1 = -2.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

const UtcTimeZone FakeClock::kUtc;

FakeClock::FakeClock() : FakeClock(dates::DateParts{2026, 12, 14, 8, 0, 0, 0}) {}

FakeClock::FakeClock(dates::DateParts now) { Set(now); }

dates::DateParts FakeClock::Parts() const {
    const std::int64_t utc = FloorDiv(utcMs_, 1000);
    dates::DateParts p = dates::ToParts(dates::FromSerialSeconds(zone_->ToLocal(utc)));
    // Because utc is floored, the millisecond stays in 0..999 even before the epoch. -1500 ms
    // gives second -2 and millisecond 500.
    p.millisecond = static_cast<int>(utcMs_ - utc * 1000);
    return p;
}

void FakeClock::Set(dates::DateParts now) {
    // Milliseconds outside 0..999 carry into the seconds.
    const std::int64_t ms = now.millisecond;
    now.millisecond = 0;
    const std::int64_t local = dates::ToSerialSeconds(dates::FromParts(now));
    // A millisecond value of 1500 adds 1.5 seconds to the converted time.
    utcMs_ = zone_->ToUtc(local) * 1000 + ms;
}

void FakeClock::Advance(long long seconds, int milliseconds) {
    const std::int64_t ms = seconds * 1000 + milliseconds;
    utcMs_ += ms;
    // A negative amount moves UTC only.
    if (ms > 0) elapsedMs_ += ms;
}

}  // namespace zamber::fakes

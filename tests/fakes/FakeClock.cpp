#include "fakes/FakeClock.h"

namespace zamber::fakes {

void FakeClock::Advance(long long seconds, int milliseconds) {
    long long ms = now_.millisecond + milliseconds;
    long long carry = ms >= 0 ? ms / 1000 : -((999 - ms) / 1000);
    ms -= carry * 1000;
    const auto s = dates::ToSerialSeconds(dates::FromParts(now_.year, now_.month, now_.day, now_.hour, now_.minute,
                                                           now_.second)) +
                   seconds + carry;
    dates::DateParts p = dates::ToParts(dates::FromSerialSeconds(s));
    p.millisecond = static_cast<int>(ms);
    now_ = p;
}

}  // namespace zamber::fakes

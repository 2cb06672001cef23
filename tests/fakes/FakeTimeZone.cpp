#include "fakes/FakeTimeZone.h"

#include <algorithm>

#include "common/Dates.h"

namespace zamber::fakes {

namespace {

constexpr std::int64_t kDay = dates::kSecondsPerDay;

// 01:00 UTC on the last Sunday of a month that has 31 days.
std::int64_t LastSundayAtOneUtc(int year, int month) {
    const dates::Date last = dates::FromParts(year, month, 31);
    const int weekday = dates::Weekday(last);  // Sunday = 1
    return dates::ToSerialSeconds(last) - (weekday - 1) * kDay + 3600;
}

}  // namespace

std::int64_t FakeTimeZone::ToUtc(std::int64_t local) const {
    // The offsets a day before and a day after; offsets are far smaller than a day.
    const std::int64_t before = OffsetAt(local - kDay);
    const std::int64_t after = OffsetAt(local + kDay);
    // The larger offset names the earlier moment.
    for (const std::int64_t offset : {std::max(before, after), std::min(before, after)}) {
        if (OffsetAt(local - offset) == offset) return local - offset;
    }
    return local - before;  // skipped: counted with the offset from before the jump
}

std::int64_t CentralEuropeanTimeZone::SummerBegins(int year) { return LastSundayAtOneUtc(year, 3); }
std::int64_t CentralEuropeanTimeZone::SummerEnds(int year) { return LastSundayAtOneUtc(year, 10); }

std::int64_t CentralEuropeanTimeZone::OffsetAt(std::int64_t utc) const {
    const int year = dates::ToParts(dates::FromSerialSeconds(utc)).year;
    return utc >= SummerBegins(year) && utc < SummerEnds(year) ? 7200 : 3600;
}

}  // namespace zamber::fakes

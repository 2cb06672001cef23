// The fake clock the scheduling tests stand on: Central European daylight
// saving time from a UTC base, the elapsed clock, the wall clock set by hand.
#include <gtest/gtest.h>

#include "fakes/FakeClock.h"

namespace zamber::testing {
namespace {

std::string Local(fakes::FakeClock& clock) {
    const dates::DateParts p = clock.LocalNow();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %02d:%02d:%02d", p.day, p.month, p.year, p.hour, p.minute, p.second);
    return buf;
}

TEST(FakeTimeZone, CentralEuropeanTransitionsAreTheLastSundaysAtOneUtc) {
    struct Case {
        int year;
        const char* begins;  // UTC
        const char* ends;
    };
    const Case cases[] = {
        {2026, "29.03.2026 01:00:00", "25.10.2026 01:00:00"},
        {2027, "28.03.2027 01:00:00", "31.10.2027 01:00:00"},  // October 31 is itself a Sunday
        {2029, "25.03.2029 01:00:00", "28.10.2029 01:00:00"},  // March 31 is a Saturday
    };
    for (const Case& c : cases) {
        const auto text = [](std::int64_t utc) {
            return dates::FormatGeneralDate(dates::FromSerialSeconds(utc));
        };
        EXPECT_EQ(text(fakes::CentralEuropeanTimeZone::SummerBegins(c.year)), c.begins);
        EXPECT_EQ(text(fakes::CentralEuropeanTimeZone::SummerEnds(c.year)), c.ends);
    }
}

TEST(FakeClock, DaylightSavingTimeBothWays) {
    const fakes::CentralEuropeanTimeZone zone;
    fakes::FakeClock clock;
    clock.SetTimeZone(zone);

    clock.Set(2026, 3, 29, 1, 59, 59);
    const std::int64_t e0 = clock.ElapsedMilliseconds();
    clock.Advance(1);
    EXPECT_EQ(Local(clock), "29.03.2026 03:00:00");  // spring: 02:00 becomes 03:00
    EXPECT_EQ(clock.ElapsedMilliseconds() - e0, 1000);

    clock.Set(2026, 10, 25, 2, 59, 59);  // the first 02:59:59
    clock.Advance(1);
    EXPECT_EQ(Local(clock), "25.10.2026 02:00:00");  // autumn: 03:00 becomes 02:00
    clock.Advance(3599);
    EXPECT_EQ(Local(clock), "25.10.2026 02:59:59");
    clock.Advance(1);
    EXPECT_EQ(Local(clock), "25.10.2026 03:00:00");

    // A time in the skipped hour lands after the jump; one in the repeated hour is its first moment.
    clock.Set(2026, 3, 29, 2, 30, 0);
    EXPECT_EQ(Local(clock), "29.03.2026 03:30:00");
    clock.Set(2026, 10, 25, 2, 30, 0);
    clock.Advance(3600);
    EXPECT_EQ(Local(clock), "25.10.2026 02:30:00");

    // Winter and summer offsets.
    clock.Set(2026, 1, 10, 12, 0, 0);
    EXPECT_EQ(clock.UtcMs() / 1000 % 86400, 11 * 3600);
    clock.Set(2026, 7, 10, 12, 0, 0);
    EXPECT_EQ(clock.UtcMs() / 1000 % 86400, 10 * 3600);
}

TEST(FakeClock, OnlyPassingTimeMovesTheElapsedClock) {
    fakes::FakeClock clock;
    clock.Set(2026, 12, 14, 8, 0, 0, 250);
    const std::int64_t e0 = clock.ElapsedMilliseconds();
    clock.Advance(2, 900);
    EXPECT_EQ(Local(clock), "14.12.2026 08:00:03");
    EXPECT_EQ(clock.LocalNow().millisecond, 150);
    EXPECT_EQ(clock.ElapsedMilliseconds() - e0, 2900);

    clock.Set(2026, 12, 15, 8, 0, 0);  // set by hand
    clock.Advance(-60);                // set back by hand
    clock.Shift(3600);                 // set forward by hand
    EXPECT_EQ(Local(clock), "15.12.2026 08:59:00");
    EXPECT_EQ(clock.ElapsedMilliseconds() - e0, 2900);
}

}  // namespace
}  // namespace zamber::testing

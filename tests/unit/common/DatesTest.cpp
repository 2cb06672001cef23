/*
 * Tests the date helpers on serial day numbers counted from 1899-12-30, with the time of day as
 * the fraction. It covers known dates in both directions, time round trips, negative dates, adding
 * seconds, weekdays, formatting and time parsing.
 */
#include <gtest/gtest.h>

#include "common/Dates.h"

namespace zamber::dates {
namespace {

TEST(Dates, KnownSerialNumbers) {
    struct Case {
        int y, m, d;
        double serial;
    };
    // 1900-03-01 is 61: 2 for 1 January, plus 31 days of January and 28 of February. So 1900 has
    // no 29 February here.
    const Case cases[] = {
        {1899, 12, 30, 0.0}, {1899, 12, 31, 1.0}, {1900, 1, 1, 2.0}, {1900, 3, 1, 61.0},
        {2000, 2, 29, 36585.0}, {2002, 12, 11, 37601.0}, {2026, 12, 12, 46368.0}, {1899, 12, 29, -1.0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(FromParts(c.y, c.m, c.d), c.serial) << c.y << "-" << c.m << "-" << c.d;
        const DateParts p = ToParts(c.serial);
        EXPECT_EQ(p.year, c.y);
        EXPECT_EQ(p.month, c.m);
        EXPECT_EQ(p.day, c.d);
    }
}

TEST(Dates, TimeOfDayRoundTripsToTheSecond) {
    for (int s : {0, 1, 59, 3600, 43200, 61199, 86399}) {
        // Each time is built from its parts, for example 61199 as 16:59:59, and must come back to
        // the second through both SecondsOfDay and ToParts.
        const Date d = FromParts(2026, 3, 29, s / 3600, s / 60 % 60, s % 60);
        EXPECT_EQ(SecondsOfDay(d), s);
        EXPECT_EQ(SecondsOfDay(TimeOfDay(d)), s);
        EXPECT_DOUBLE_EQ(DateOnly(d), FromParts(2026, 3, 29));
        const DateParts p = ToParts(d);
        EXPECT_EQ(p.hour * 3600 + p.minute * 60 + p.second, s);
    }
}

TEST(Dates, NegativeDatesCountTheFractionForwards) {
    // -1.25 is 29 December 1899, 06:00.
    const DateParts p = ToParts(-1.25);
    // The integer part -1 gives the day, and the fraction .25 adds 6 hours after that day's start.
    EXPECT_EQ(p.day, 29);
    EXPECT_EQ(p.hour, 6);
    EXPECT_DOUBLE_EQ(FromParts(1899, 12, 29, 6, 0, 0), -1.25);
}

TEST(Dates, AddSecondsCrossesDaysMonthsAndYears) {
    const Date d = FromParts(2026, 12, 31, 23, 59, 50);
    const DateParts p = ToParts(AddSeconds(d, 15));
    EXPECT_EQ(p.year, 2027);
    EXPECT_EQ(p.month, 1);
    EXPECT_EQ(p.day, 1);
    EXPECT_EQ(p.second, 5);
    // 604800 seconds is seven days, and going there and back must return exactly the same value.
    EXPECT_DOUBLE_EQ(AddSeconds(AddSeconds(d, 604800), -604800), d);
    EXPECT_EQ(ToSerialSeconds(AddSeconds(d, 1)) - ToSerialSeconds(d), 1);
}

TEST(Dates, WeekdayStartsWithSunday) {
    EXPECT_EQ(Weekday(FromParts(1899, 12, 30)), 7);  // Saturday
    EXPECT_EQ(Weekday(FromParts(2026, 12, 13)), 1);  // Sunday
    // The time of day does not move the weekday: 23:59:59 on a Monday still gives 2.
    EXPECT_EQ(Weekday(FromParts(2026, 12, 14, 23, 59, 59)), 2);
    EXPECT_EQ(Weekday(FromParts(2026, 12, 19)), 7);
    EXPECT_EQ(Weekday(FromParts(1899, 12, 24)), 1);  // before the epoch
}

TEST(Dates, FormatTimeIsAlwaysTwentyFourHours) {
    EXPECT_EQ(FormatTime(0.0), "00:00:00");
    EXPECT_EQ(FormatTime(FromParts(2026, 1, 1, 15, 4, 5)), "15:04:05");
    EXPECT_EQ(FormatTime(FromParts(1899, 12, 30, 23, 59, 59)), "23:59:59");
}

TEST(Dates, GeneralDateLeavesOutMidnight) {
    EXPECT_EQ(FormatGeneralDate(FromParts(2002, 12, 11, 17, 18, 5)), "11.12.2002 17:18:05");
    // Dates print in day.month.year order, and a time of zero prints no time at all.
    EXPECT_EQ(FormatGeneralDate(FromParts(2002, 12, 11)), "11.12.2002");
}

TEST(Dates, ParseTimeAcceptsOursAndLocaleForms) {
    struct Case {
        const char* text;
        int seconds;  // -1: not a time
    };
    // Dots count as separators, so 03.15.20 is 3*3600+15*60+20=11720. A lone hour is accepted only
    // with AM or PM after it, and 12 AM is 0. A marker placed first, out-of-range fields, 13 with
    // PM, empty parts and four parts are all rejected.
    const Case cases[] = {
        {"15:00:00", 54000}, {"00:00:00", 0},     {"23:59:59", 86399},    {"03:00", 10800},
        {"3:00:00 PM", 54000}, {"3:00:00 pm", 54000}, {"12:00:00 AM", 0}, {"12:30 PM", 45000},
        {"03.15.20", 11720}, {" 7:05:09 ", 25509}, {"3 PM", 54000},      {"PM 3:00", -1},
        {"", -1},            {"15", -1},          {"24:00:00", -1},       {"12:60:00", -1},
        {"12:00:60", -1},    {"13:00 PM", -1},    {"1:2:3:4", -1},        {"12:00:00 XM", -1},
        {"1:-2", -1},        {"12::00", -1},      {"12:00.00", -1},       {"123:00", -1},
        {"12:", -1},         {"True", -1},
    };
    for (const auto& c : cases) {
        const auto t = ParseTime(c.text);
        if (c.seconds < 0) {
            EXPECT_FALSE(t.has_value()) << '"' << c.text << '"';
        } else {
            ASSERT_TRUE(t.has_value()) << '"' << c.text << '"';
            EXPECT_EQ(SecondsOfDay(*t), c.seconds) << c.text;
            // A parsed time carries no date part, so its value stays below one day.
            EXPECT_LT(*t, 1.0);  // zero date part
        }
    }
}

TEST(Dates, StrictTime) {
    for (const char* ok : {"00:00:00", "23:59:59", "09:05:00"}) EXPECT_TRUE(IsStrictTime(ok)) << ok;
    // A strict time has exactly two digits in each of three colon-separated parts, all within
    // range.
    for (const char* bad : {"24:00:00", "12:60:00", "12:00:60", "1:00:00", "12:00", "12-00-00", "ab:cd:ef", "12:00:000", ""}) {
        EXPECT_FALSE(IsStrictTime(bad)) << bad;
    }
}

}  // namespace
}  // namespace zamber::dates

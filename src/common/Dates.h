// Automation dates: days since 1899-12-30 as a double, the fraction being the
// time of day. Times of day have a zero date part. All times are local.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zamber::dates {

using Date = double;

struct DateParts {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

inline constexpr std::int64_t kSecondsPerDay = 86400;

// Builds a date from its parts (milliseconds included).
Date FromParts(const DateParts& p);
Date FromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
// Splits a date into parts, rounded to the whole second.
DateParts ToParts(Date d);

// Whole seconds since 1899-12-30 00:00:00, rounded; the inverse of FromSerialSeconds.
std::int64_t ToSerialSeconds(Date d);
Date FromSerialSeconds(std::int64_t s);

Date TimeOfDay(Date d);  // the fraction, as a date with a zero date part
Date DateOnly(Date d);   // midnight of the same day
// Seconds past midnight, 0 to 86399.
int SecondsOfDay(Date d);
Date AddSeconds(Date d, std::int64_t seconds);
// Day of the week with Sunday = 1 ... Saturday = 7.
int Weekday(Date d);

// "HH:MM:SS", 24 hours, two digits each: the stored form of a time of day.
std::string FormatTime(Date d);
// "DD.MM.YYYY HH:MM:SS"; a time of midnight shows the date alone.
std::string FormatGeneralDate(Date d);

// Reads a time of day as written by us or by a Windows locale: "15:00:00",
// "15:00", "3:00:00 PM", "03.00.00", "12:00 AM", "3 PM". Nothing when it is
// not a valid time of day.
std::optional<Date> ParseTime(std::string_view text);

// Strict "HH:MM:SS" with hours 0-23, minutes and seconds 0-59.
bool IsStrictTime(std::string_view text);

}  // namespace zamber::dates

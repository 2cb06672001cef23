/*
 * Converts automation dates (days since 1899-12-30 as a double) to and from civil parts, linear
 * serial seconds and time-of-day text. Any operation that needs whole seconds goes through
 * ToSerialSeconds, which unfolds the backward-day, forward-fraction layout of dates before the
 * epoch. FromSerialSeconds folds it back. SecondsOfDay, DateOnly, AddSeconds, Weekday and ToParts
 * are built on that pair. Calendar arithmetic runs on days since 1970 in the two private helpers,
 * shifted by kEpochOffset. ParseTime reads loose time text into a value with a zero date part, and
 * FormatTime writes it back in the form IsStrictTime accepts.
 */
#include "common/Dates.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <vector>

namespace zamber::dates {

namespace {

// Days from 1970-01-01 for a civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Counts the year from March so that a leap day falls at its end. January and February belong
    // to the year before.
    y -= m <= 2;
    // Floors the division for negative years: y - 399 makes integer division round down, so each
    // era holds exactly 400 years.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Gives the day of the year counted from March 1. March 1 gives (153*0+2)/5 + 0 = 0, and
    // January 1 gives (153*10+2)/5 = 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Subtracting 719468 makes 1970-01-01 day 0. Tracing 1970-01-01: y=1969, era=4, yoe=369,
    // doy=306, doe=135080, and 584388 + 135080 = 719468.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Does the inverse of DaysFromCivil: shifts to the March-based era count, splits into 400-year
// eras with floored division, then recovers the year of the era, the day of the year and the
// month.
void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes the year of the era from the day of the era after removing the leap days that
    // accumulate every 1460, 36524 and 146096 days.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t yy = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // Turns the March-based month index back into 1..12. January and February move the year up by
    // one on the next line.
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

// Adding this offset turns automation day numbers into days since 1970. FromParts subtracts it to
// go the other way.
const std::int64_t kEpochOffset = DaysFromCivil(1899, 12, 30);  // relative to 1970

}  // namespace

// Automation dates before the epoch count days backwards but the fraction
// forwards (-1.25 is 1899-12-29 06:00). Serial seconds are linear instead.
std::int64_t ToSerialSeconds(Date d) {
    // Truncates toward zero and takes the fraction as a positive amount, matching the stored
    // layout. For -1.25: whole=-1, frac=0.25, giving -86400 + 21600 = -64800, which is 06:00 on
    // the day before the epoch.
    const double whole = std::trunc(d);
    const double frac = std::fabs(d - whole);
    const auto days = static_cast<std::int64_t>(whole);
    // Rounds to the nearest second. A fraction just under 1 gives 86400 and so rolls over into the
    // next day's midnight.
    const auto secs = static_cast<std::int64_t>(std::llround(frac * kSecondsPerDay));
    return days * kSecondsPerDay + secs;
}

// Floors the division so the remainder is 0..86399. For -64800: days=0 and rest=-64800 become
// days=-1 and rest=21600, which returns -1 - 0.25 = -1.25.
Date FromSerialSeconds(std::int64_t s) {
    std::int64_t days = s / kSecondsPerDay;
    std::int64_t rest = s % kSecondsPerDay;
    if (rest < 0) {
        rest += kSecondsPerDay;
        --days;
    }
    const double frac = static_cast<double>(rest) / kSecondsPerDay;
    if (days >= 0) return static_cast<double>(days) + frac;
    return static_cast<double>(days) - frac;
}

// Days past the end of the month, and any hour, minute or second, are not range-checked. They
// simply add on, so day 32 of January is February 1.
Date FromParts(const DateParts& p) {
    // Normalise months outside 1..12 the way date arithmetic does.
    std::int64_t y = p.year;
    std::int64_t m = p.month - 1;
    // Carries whole years out of the zero-based month with floored division. Month 14 gives m=13,
    // the year plus 1 and February; month 0 gives m=-1, the year minus 1 and m=11, which is
    // December.
    y += m >= 0 ? m / 12 : (m - 11) / 12;
    m = ((m % 12) + 12) % 12;
    const std::int64_t days = DaysFromCivil(y, static_cast<unsigned>(m + 1), 1) + (p.day - 1) - kEpochOffset;
    const double secs = static_cast<double>(p.hour) * 3600.0 + p.minute * 60.0 + p.second + p.millisecond / 1000.0;
    const double total = static_cast<double>(days) * kSecondsPerDay + secs;
    // Floors over total seconds so that negative or oversized times move the day. It then rebuilds
    // the backward-day, forward-fraction layout without rounding, so milliseconds survive.
    const double wholeDays = std::floor(total / kSecondsPerDay);
    const double frac = (total - wholeDays * kSecondsPerDay) / kSecondsPerDay;
    if (wholeDays >= 0) return wholeDays + frac;
    return wholeDays - frac;
}

Date FromParts(int year, int month, int day, int hour, int minute, int second) {
    return FromParts(DateParts{year, month, day, hour, minute, second, 0});
}

// Rounds through ToSerialSeconds and splits with floored division as FromSerialSeconds does.
// millisecond stays 0.
DateParts ToParts(Date d) {
    const std::int64_t s = ToSerialSeconds(d);
    std::int64_t days = s / kSecondsPerDay;
    std::int64_t rest = s % kSecondsPerDay;
    if (rest < 0) {
        rest += kSecondsPerDay;
        --days;
    }
    DateParts p;
    CivilFromDays(days + kEpochOffset, p.year, p.month, p.day);
    p.hour = static_cast<int>(rest / 3600);
    p.minute = static_cast<int>(rest / 60 % 60);
    p.second = static_cast<int>(rest % 60);
    return p;
}

// Uses the linear seconds, so negative dates still give 0..86399.
int SecondsOfDay(Date d) {
    std::int64_t rest = ToSerialSeconds(d) % kSecondsPerDay;
    if (rest < 0) rest += kSecondsPerDay;
    return static_cast<int>(rest);
}

Date TimeOfDay(Date d) { return static_cast<double>(SecondsOfDay(d)) / kSecondsPerDay; }

// Subtracts the rounded seconds of the day from the rounded serial seconds, so the date of the
// result follows the same rounding.
Date DateOnly(Date d) {
    const std::int64_t s = ToSerialSeconds(d);
    return FromSerialSeconds(s - SecondsOfDay(d));
}

Date AddSeconds(Date d, std::int64_t seconds) { return FromSerialSeconds(ToSerialSeconds(d) + seconds); }

int Weekday(Date d) {
    // The subtraction leaves a whole multiple of a day, so this division is exact for negative
    // days too.
    std::int64_t days = (ToSerialSeconds(d) - SecondsOfDay(d)) / kSecondsPerDay;
    // 1899-12-30 was a Saturday (7).
    std::int64_t w = (days + 6) % 7;
    // Keeps negative days in range: day -1 gives (5) + 1 = 6, Friday, and day 1 gives 0 + 1 =
    // Sunday.
    if (w < 0) w += 7;
    return static_cast<int>(w) + 1;
}

std::string FormatTime(Date d) {
    const int s = SecondsOfDay(d);
    char buf[16];
    // The date part is ignored and s stays within 0..86399, so the text is always eight characters
    // with hours 00..23.
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
    return buf;
}

std::string FormatGeneralDate(Date d) {
    const DateParts p = ToParts(d);
    char buf[40];
    // Checks the parts after rounding to the second, so 23:59:59.7 shows as the next day's date
    // alone.
    if (p.hour == 0 && p.minute == 0 && p.second == 0) {
        std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", p.day, p.month, p.year);
    } else {
        std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %02d:%02d:%02d", p.day, p.month, p.year, p.hour, p.minute,
                      p.second);
    }
    return buf;
}

// Blanks are skipped anywhere, but a blank cannot join digits: "1 5:00" is refused because a
// second number follows without a separator.
std::optional<Date> ParseTime(std::string_view text) {
    // Tokenise into numbers and an optional AM/PM marker.
    std::vector<int> numbers;
    int meridiem = 0;  // 0 none, 1 AM, 2 PM
    std::size_t i = 0;
    const std::size_t n = text.size();
    char lastSep = 0;
    bool expectNumber = true;
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == ' ' || c == '\t') {
            ++i;
            continue;
        }
        if (std::isdigit(c)) {
            // A number after the AM/PM word is refused, so the marker can only come last ("PM 3"
            // fails).
            if (!expectNumber || meridiem != 0) return std::nullopt;
            int v = 0;
            std::size_t len = 0;
            while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) {
                v = v * 10 + (text[i] - '0');
                // Each number has at most two digits, so "100" and "007" are refused.
                if (++len > 2) return std::nullopt;
                ++i;
            }
            numbers.push_back(v);
            expectNumber = false;
            continue;
        }
        if (c == ':' || c == '.') {
            if (expectNumber) return std::nullopt;
            // Only one kind of separator is allowed per text, so "15:00.00" is refused.
            if (lastSep != 0 && lastSep != static_cast<char>(c)) return std::nullopt;
            lastSep = static_cast<char>(c);
            expectNumber = true;
            ++i;
            continue;
        }
        if (std::isalpha(c)) {
            std::string word;
            // Dots are read as part of the word so that "A.M." arrives whole. The duplicate-marker
            // check runs only after the word is read.
            while (i < n && (std::isalpha(static_cast<unsigned char>(text[i])) || text[i] == '.')) {
                word += static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
                ++i;
            }
            if (meridiem != 0) return std::nullopt;
            if (word == "AM" || word == "A" || word == "A.M.") {
                meridiem = 1;
            } else if (word == "PM" || word == "P" || word == "P.M.") {
                meridiem = 2;
            } else {
                return std::nullopt;
            }
            continue;
        }
        return std::nullopt;
    }
    // One to three numbers, not ending in a separator.
    if (numbers.empty() || numbers.size() > 3 || expectNumber) return std::nullopt;
    if (numbers.size() == 1 && meridiem == 0) return std::nullopt;  // a bare number is no time
    int h = numbers[0];
    const int m = numbers.size() > 1 ? numbers[1] : 0;
    const int s = numbers.size() > 2 ? numbers[2] : 0;
    if (meridiem != 0) {
        // In 12-hour form, 12 AM maps to 0, 12 PM stays 12 and 3 PM gives 15. Hours 0 and 13..23
        // with a marker are refused.
        if (h < 1 || h > 12) return std::nullopt;
        h %= 12;
        if (meridiem == 2) h += 12;
    }
    if (h > 23 || m > 59 || s > 59) return std::nullopt;
    // The result lies in [0, 1) with a whole number of seconds. "3 PM" gives 54000 / 86400 =
    // 0.625.
    return static_cast<double>(h * 3600 + m * 60 + s) / kSecondsPerDay;
}

bool IsStrictTime(std::string_view t) {
    // Checks the bytes exactly, so surrounding blanks or a one-digit hour fail.
    if (t.size() != 8 || t[2] != ':' || t[5] != ':') return false;
    for (std::size_t k : {0u, 1u, 3u, 4u, 6u, 7u}) {
        if (t[k] < '0' || t[k] > '9') return false;
    }
    const int h = (t[0] - '0') * 10 + (t[1] - '0');
    const int m = (t[3] - '0') * 10 + (t[4] - '0');
    const int s = (t[6] - '0') * 10 + (t[7] - '0');
    return h <= 23 && m <= 59 && s <= 59;
}

}  // namespace zamber::dates

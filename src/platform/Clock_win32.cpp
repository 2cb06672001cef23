/*
 * Implements the Clock seam on Win32. LocalNow reads the local wall clock with milliseconds, and
 * ElapsedMilliseconds reads the tick count. FormatGeneralDate writes a date in the user's
 * short-date format and, for any time but midnight, adds the long-time format; if either Windows
 * format call fails, it falls back to the portable dates::FormatGeneralDate.
 */
#include "platform/Clock_win32.h"

#include "platform/Win32Util.h"

namespace zamber::platform {

dates::DateParts Win32Clock::LocalNow() {
    SYSTEMTIME st{};
    ::GetLocalTime(&st);
    return {st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds};
}

std::int64_t Win32Clock::ElapsedMilliseconds() { return static_cast<std::int64_t>(::GetTickCount64()); }

std::string Win32Clock::FormatGeneralDate(dates::Date d) {
    const dates::DateParts p = dates::ToParts(d);
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(p.year);
    st.wMonth = static_cast<WORD>(p.month);
    st.wDay = static_cast<WORD>(p.day);
    st.wHour = static_cast<WORD>(p.hour);
    st.wMinute = static_cast<WORD>(p.minute);
    st.wSecond = static_cast<WORD>(p.second);
    // A formatted text longer than 128 wide characters makes the format call return 0, which takes
    // the fallback below.
    wchar_t date[128] = {};
    wchar_t time[128] = {};
    if (::GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, date, 128) == 0) {
        return dates::FormatGeneralDate(d);
    }
    std::string out = win32::Narrow(date);
    // The general date format leaves out a time of midnight.
    if (p.hour == 0 && p.minute == 0 && p.second == 0) return out;
    if (::GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &st, nullptr, time, 128) == 0) return dates::FormatGeneralDate(d);
    return out + " " + win32::Narrow(time);
}

}  // namespace zamber::platform

/*
 * Converts between a day count with a fraction and calendar fields, and writes and reads such
 * values as text. Encoding and decoding go through a pair of inverse day-number functions based on
 * 1970, with EpochOffset moving the origin to 1899-12-30. The clock and date formatters all decode
 * first, so they share its rounding. No state is kept between calls.
 */
#include "DateTime.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace hv {
namespace {

// Days from 0000-03-01 style civil calendar (Howard Hinnant's algorithm), shifted to the epoch.
constexpr int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d)
{
    // January and February count as the end of the previous year, which puts the leap day last.
    y -= m <= 2;
    // Rounds down for negative years too: -1 gives era -1 and year 399 within it.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Inverse of DaysFromCivil. For z = 0: era 4, doe 135080, yoe 369, doy 306, mp 10, which is 1
// January, and the year goes from 1969 to 1970.
void CivilFromDays(int64_t z, int& year, int& month, int& day)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2));
}

// 1899-12-30 in days since 1970-01-01; a constant, so code run before main may use the helpers.
constexpr int64_t EpochOffset = DaysFromCivil(1899, 12, 30);

std::string Two(int v)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

}  // namespace

TDecodedDateTime DecodeDateTime(TDateTime moment)
{
    TDecodedDateTime r;
    // NaN, infinity and far-off values keep the default fields, 1899-12-30 00:00; the limit also
    // keeps the cast to whole days in range.
    if (!std::isfinite(moment) || std::fabs(moment) > 3.0e6)
        return r;
    // Whole milliseconds since the epoch; times before it count backwards within their day, as the
    // fraction's absolute value.
    double dayPart = std::trunc(moment);
    double frac = std::fabs(moment - dayPart);
    int64_t ms = std::llround(frac * SecondsPerDay * 1000.0);
    int64_t days = static_cast<int64_t>(dayPart);
    // Rounding can fill the whole day: 1.9999999999 gives 86400000 ms, which would read as hour
    // 24, and becomes midnight of day 2.
    if (ms >= 86400000) {
        ms -= 86400000;
        days += moment < 0 ? -1 : 1;
    }
    CivilFromDays(days + EpochOffset, r.Year, r.Month, r.Day);
    r.Hour = static_cast<int>(ms / 3600000);
    r.Minute = static_cast<int>(ms / 60000 % 60);
    r.Second = static_cast<int>(ms / 1000 % 60);
    r.Millisecond = static_cast<int>(ms % 1000);
    return r;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond)
{
    // 2012-01-01 13:05 becomes 40909 + 785 / 1440, about 40909.5451.
    const double days = static_cast<double>(DaysFromCivil(year, static_cast<unsigned>(month),
                                                          static_cast<unsigned>(day)) - EpochOffset);
    const double ms = ((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + millisecond;
    return days + ms / (SecondsPerDay * 1000.0);
}

std::string FormatHHMMSS(TDateTime moment)
{
    const auto d = DecodeDateTime(moment);
    return Two(d.Hour) + ":" + Two(d.Minute) + ":" + Two(d.Second);
}

std::string FormatHHMM(TDateTime moment)
{
    const auto d = DecodeDateTime(moment);
    return Two(d.Hour) + ":" + Two(d.Minute);
}

std::string FormatDDMM(TDateTime moment)
{
    const auto d = DecodeDateTime(moment);
    return Two(d.Day) + "." + Two(d.Month);
}

std::string FormatFloat(double value)
{
    // Negative zero compares equal to zero, so it gives "0" and not "-0".
    if (value == 0.0 || !std::isfinite(value))
        return "0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15G", value);
    std::string s = buf;
    // %G is locale-dependent only in its decimal point; the program never changes LC_NUMERIC, but a
    // host library might, so the separator is forced.
    for (char& c : s)
        if (c == ',')
            c = '.';
    return s;
}

bool ParseFloat(const std::string& text, double& value)
{
    if (text.empty())
        return false;
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars does not accept a leading plus.
    if (*first == '+')
        ++first;
    auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
    // Rejects trailing characters, and "inf" and "nan", which from_chars accepts. The value may
    // already be overwritten when the result is false.
    return ec == std::errc() && ptr == last && std::isfinite(value);
}

TDateTime MonotonicNowDays()
{
    using namespace std::chrono;
    // The clock's starting point is arbitrary, so only differences between two readings mean
    // anything.
    const auto ns = duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
    return static_cast<double>(ns) / 1e9 / SecondsPerDay;
}

}  // namespace hv

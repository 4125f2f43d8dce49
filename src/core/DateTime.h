#pragma once

#include <cstdint>
#include <string>

// Game time: days since 30 December 1899 as a double, the time of day as the fraction.
using TDateTime = double;

namespace hv {

constexpr double SecondsPerDay = 86400.0;

constexpr TDateTime SecondsToDays(double seconds) { return seconds / SecondsPerDay; }

// Moment + N whole seconds, computed through seconds so that repeated steps do not drift.
inline TDateTime IncSecond(TDateTime moment, int32_t seconds)
{
    return (moment * SecondsPerDay + seconds) / SecondsPerDay;
}

struct TDecodedDateTime {
    int Year = 1899, Month = 12, Day = 30;
    int Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};

// Decoded with the time rounded to the millisecond (23:59:59.9996 is the next day's 00:00:00.000).
TDecodedDateTime DecodeDateTime(TDateTime moment);
TDateTime EncodeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                         int millisecond = 0);

std::string FormatHHMMSS(TDateTime moment);   // "hh:mm:ss"
std::string FormatHHMM(TDateTime moment);     // "hh:mm"
std::string FormatDDMM(TDateTime moment);     // "dd.mm"

// Real and date-time values in files: the general form with up to 15 significant digits and ".",
// "0" for zero.
std::string FormatFloat(double value);
// Strict C-locale parse of a whole text; false when it is not a decimal number.
bool ParseFloat(const std::string& text, double& value);

// Seconds of a monotonic clock, as days, for the game clock's real-time steps.
TDateTime MonotonicNowDays();

}  // namespace hv

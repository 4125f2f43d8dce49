/*
 * Small functions that share no state: clock arithmetic in whole minutes, the brake shoe rule, the
 * gradient caption and the notebook's character filter.
 */
#include "ToolCalculations.h"

#include <cmath>

namespace hv {

namespace {
constexpr int64_t MinutesPerDay = 24 * 60;

int64_t MinuteOfDay(TDateTime t)
{
    // Rounding to the nearest minute first keeps a binary fraction just short of 01:00 at 60, not
    // 59.
    const int64_t minutes = std::llround(t * MinutesPerDay);
    return ((minutes % MinutesPerDay) + MinutesPerDay) % MinutesPerDay;
}

TDateTime FromMinuteOfDay(int64_t minutes)
{
    return static_cast<double>(((minutes % MinutesPerDay) + MinutesPerDay) % MinutesPerDay) / MinutesPerDay;
}
}  // namespace

TDateTime AddTimesOfDay(TDateTime a, TDateTime b) { return FromMinuteOfDay(MinuteOfDay(a) + MinuteOfDay(b)); }

TDateTime SubtractTimesOfDay(TDateTime a, TDateTime b) { return FromMinuteOfDay(MinuteOfDay(a) - MinuteOfDay(b)); }

int32_t BrakeShoeCount(const TBrakeShoeConditions& c)
{
    if (c.Axles == 0)
        return 0;
    if (c.Gradient <= 5)
        return 1;
    const double k = c.Load == TWagonLoad::Loaded ? 1.5 : 4.0;
    double w = 0;
    if (c.StrongWind)
        w += 3;
    if (c.VeryStrongWind)
        w += 4;
    const double m = c.OilyRails ? 1.5 : 1.0;
    // The order of the operations is part of the rule: the truncation sees exactly this product.
    const double x = k * c.Gradient / 10 + 1 + w;
    // 100 loaded axles at gradient 10 in still air on dry rails: x = 2.5, times 0.5 is 1.25, cut
    // to 1, plus 1 gives 2.
    return static_cast<int32_t>(std::trunc(x * (c.Axles / 200.0) * m)) + 1;
}

std::string GradientCaption(int32_t gradient) { return "Уклон: " + FormatFloat(gradient / 10000.0); }

bool IsNotebookCharRefused(char32_t ch)
{
    return ch == U'"' || ch == U'&' || ch == U'\'' || ch == U'<' || ch == U'>';
}

}  // namespace hv

/*
 * Checks calculator helpers for time-of-day arithmetic, brake shoe counts with their gradient
 * caption, and the notebook's character filter. Each test feeds literal inputs to one or two
 * helpers and compares the results. The checks are EXPECT, so a failing row does not hide the rows
 * after it. Tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/DateTime.h"
#include "simulation/ToolCalculations.h"

namespace {

// The double divisor turns whole minutes into a fraction of a day: At(7, 30) is 450 / 1440.0 =
// 0.3125. Nothing is wrapped or range-checked.
TDateTime At(int hours, int minutes) { return (hours * 60 + minutes) / 1440.0; }

// Times shown as the calculator's hhmm field shows them.
std::string HHMM(TDateTime t) { return hv::FormatHHMM(t).erase(2, 1); }

TEST(TimeCalculator, AddsAndSubtractsTimesOfDayModuloADay)
{
    struct TCase {
        int H1, M1, H2, M2;
        const char* Sum;
        const char* Difference;
    };
    const TCase cases[] = {
        {23, 45, 0, 30, "0015", "2315"},   // the sum wraps past midnight
        {20, 0, 5, 0, "0100", "1500"},
        {1, 0, 2, 0, "0300", "2300"},      // a difference before midnight wraps back a day
        {12, 34, 12, 34, "0108", "0000"},
        {0, 0, 0, 0, "0000", "0000"},
        {23, 59, 23, 59, "2358", "0000"},
        {0, 1, 23, 59, "0000", "0002"},
    };
    for (const TCase& c : cases) {
        const TDateTime a = At(c.H1, c.M1);
        const TDateTime b = At(c.H2, c.M2);
        // Comparing text keeps binary rounding out of the check, since 1/1440 has no exact double:
        // 0:01 + 23:59 must read 0000.
        EXPECT_EQ(HHMM(hv::AddTimesOfDay(a, b)), c.Sum) << c.H1 << ":" << c.M1 << " + " << c.H2 << ":" << c.M2;
        EXPECT_EQ(HHMM(hv::SubtractTimesOfDay(a, b)), c.Difference) << c.H1 << ":" << c.M1 << " - " << c.H2 << ":" << c.M2;
    }
}

TEST(TimeCalculator, OnlyTheTimeOfDayOfAGameMomentCounts)
{
    // The whole part counts days and must drop out: 7:30 + 18:00 is 25:30, hence 0130.
    const TDateTime morning = 40909.0 + At(7, 30);   // a date with a time, as the game clock holds it
    EXPECT_EQ(HHMM(hv::AddTimesOfDay(morning, At(18, 0))), "0130");
    EXPECT_EQ(HHMM(hv::SubtractTimesOfDay(morning, At(8, 0))), "2330");
    // The sum is a time of day, not a moment of the game's date.
    EXPECT_LT(hv::AddTimesOfDay(morning, At(1, 0)), 1.0);
}

TEST(BrakeShoeCalculator, FollowsTheFormulaWithItsTruncation)
{
    using hv::TWagonLoad;
    struct TCase {
        int Axles, Gradient;
        TWagonLoad Load;
        bool Oily, Wind3, Wind7;
        int Shoes;
    };
    // Per the rows' arithmetic, the loaded base is 0.15 * gradient + 1 and the empty one 0.4 *
    // gradient + 1. Wind3 adds 3, both winds together 7; the sum is scaled by axles / 200, then by
    // 1.5 if oily. The result is truncated before one is added, so an exact 16 gives 17, unlike
    // rounding up. Zero axles takes precedence over the small-gradient rule.
    const TCase cases[] = {
        {100, 50, TWagonLoad::Loaded, false, false, false, 5},     // 8.5 * 0.5 = 4.25
        {100, 50, TWagonLoad::Empty, false, false, false, 11},     // 21 * 0.5 = 10.5
        {100, 50, TWagonLoad::Empty, true, false, false, 16},      // 15.75
        {200, 100, TWagonLoad::Loaded, false, false, false, 17},   // exactly 16, plus one
        {40, 200, TWagonLoad::Empty, true, true, true, 27},        // 88 * 0.2 * 1.5 = 26.4
        {1, 5, TWagonLoad::Empty, true, true, true, 1},            // a gradient up to 5 needs one shoe
        {999, 5, TWagonLoad::Loaded, false, false, false, 1},
        {999, 0, TWagonLoad::Loaded, false, false, false, 1},
        {0, 200, TWagonLoad::Empty, true, true, true, 0},          // no axles, nothing to hold
        {0, 0, TWagonLoad::Loaded, false, false, false, 0},
        {1, 6, TWagonLoad::Loaded, false, false, false, 1},        // 1.9 / 200 truncates to 0
        {100, 60, TWagonLoad::Loaded, false, true, false, 7},      // 13 * 0.5 = 6.5
        {999, 200, TWagonLoad::Empty, true, true, true, 660},      // 88 * 4.995 * 1.5 = 659.34
    };
    for (const TCase& c : cases) {
        // Filled by position, so this order must follow the struct's fields.
        const hv::TBrakeShoeConditions conditions{c.Axles, c.Gradient, c.Load, c.Oily, c.Wind3, c.Wind7};
        EXPECT_EQ(hv::BrakeShoeCount(conditions), c.Shoes)
            << c.Axles << " axles at " << c.Gradient << ", empty " << (c.Load == TWagonLoad::Empty) << ", oily "
            << c.Oily << ", winds " << c.Wind3 << c.Wind7;
    }
}

TEST(BrakeShoeCalculator, GradientCaptionIsTheShortestDecimalOfTheFraction)
{
    // The gradient counts ten-thousandths: 50 is 0.0050, shown without its trailing zero.
    const std::pair<int, const char*> cases[] = {
        {0, "Уклон: 0"}, {1, "Уклон: 0.0001"}, {15, "Уклон: 0.0015"}, {50, "Уклон: 0.005"},
        {100, "Уклон: 0.01"}, {123, "Уклон: 0.0123"}, {200, "Уклон: 0.02"},
    };
    for (const auto& [gradient, caption] : cases)
        EXPECT_EQ(hv::GradientCaption(gradient), caption) << gradient;
}

TEST(Notebook, RefusesExactlyTheMarkupCharacters)
{
    for (const char32_t ch : {U'"', U'&', U'\'', U'<', U'>'})
        EXPECT_TRUE(hv::IsNotebookCharRefused(ch)) << static_cast<uint32_t>(ch);
    // Near misses must pass: a semicolon ends an entity but is harmless without the ampersand.
    for (const char32_t ch : {U'a', U'Я', U' ', U';', U'`', U'/', U'=', U'«', U'0'})
        EXPECT_FALSE(hv::IsNotebookCharRefused(ch)) << static_cast<uint32_t>(ch);
}

}  // namespace

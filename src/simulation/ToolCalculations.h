#pragma once

#include <cstdint>
#include <string>

#include "core/DateTime.h"

// The arithmetic of the duty officer's tool windows, kept apart from the windows so that it can be
// checked on its own.
namespace hv {

// Times of day to the minute: the sum wraps past midnight, the difference is taken modulo a day
// (01:00 - 02:00 is 23:00). Only the time of day of each operand counts.
TDateTime AddTimesOfDay(TDateTime a, TDateTime b);
TDateTime SubtractTimesOfDay(TDateTime a, TDateTime b);

enum class TWagonLoad : uint8_t { Loaded, Empty };

struct TBrakeShoeConditions {
    int32_t Axles = 0;      // 0..999
    int32_t Gradient = 0;   // slider position, thousandths of a percent: 0..200
    TWagonLoad Load = TWagonLoad::Loaded;
    bool OilyRails = false;
    bool StrongWind = false;
    bool VeryStrongWind = false;
};

// The number of brake shoes needed to hold the standing wagons.
int32_t BrakeShoeCount(const TBrakeShoeConditions& c);

// "Уклон: " and the gradient as a fraction (position / 10000) in its shortest decimal form.
std::string GradientCaption(int32_t gradient);

// The characters the notebook refuses, since its text travels inside the scenario's markup.
bool IsNotebookCharRefused(char32_t ch);

}  // namespace hv

#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// Fixed texts and lamp sets that several panel objects index by a number from the scenario.

// A cell position on the panel grid (column, row).
struct TSmallPoint {
    int16_t X = 0;
    int16_t Y = 0;
    friend bool operator==(const TSmallPoint&, const TSmallPoint&) = default;
};

// No cell: the pressed cell between presses, the empty drag point.
inline constexpr TSmallPoint NoCell{-1, -1};

// Names of signal types 0..9; a section button (10) has none.
extern const std::array<std::string_view, 10> SignalTypeNames;
// Lamps a signal shows when it closes, by type 0..9.
extern const std::array<uint32_t, 10> SignalClosedLamps;
// Marks behind a switch name by its needed position: 0 plus, 1 minus (an em dash).
extern const std::array<std::string_view, 2> SwitchPositionMarks;
// First line of a cell's hint, by its hint index.
extern const std::array<std::string_view, 67> CellHintTexts;

// The tables indexed by numbers a scenario supplies: outside the table the answer is "nothing"
// (an empty text, no lamp), never a read beyond it.
namespace hv {
std::string_view SignalTypeName(int type);
uint32_t SignalClosedLampsOf(int type);
std::string_view SwitchPositionMark(int position);
std::string_view CellHintText(int index);
}  // namespace hv

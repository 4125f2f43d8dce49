#pragma once

#include <array>
#include <cstdint>

#include "model/GameContext.h"
#include "model/PultUnit.h"

// The options the options window edits: which box edits which game or panel option, the order in
// which they are applied, and the range the panel colour is held in.
namespace hv {

struct TGameOptionBox {
    const char* Name;      // the box's object name
    const char* Caption;
    bool TGameContext::*Option;
};

struct TPultOptionBox {
    const char* Name;
    const char* Caption;
    bool TPult::*Option;
};

// The boxes of the "Общие" tab, top to bottom; the colour button sits beside ColoredBoardCheckBox.
extern const std::array<TGameOptionBox, 16> CommonTabBoxes;
// The game options in the order they are applied.
extern const std::array<bool TGameContext::*, 16> GameOptionApplyOrder;
// The boxes of the "ЭЦ" tab, top to bottom, which is also the order they are applied in.
extern const std::array<TPultOptionBox, 14> ECTabBoxes;

// Each of red, green and blue (red in the low byte) held within 20..225, so the panel's own
// lamps and labels stay visible on it; the top byte is dropped.
uint32_t ClampPultColor(uint32_t color);

}  // namespace hv

#pragma once

#include <cstdint>

#include "Logic.h"

// TClockFlags
constexpr uint32_t ckBroken = 0x1;      // stands still
constexpr uint32_t ckRepairing = 0x2;

// The secondary clock on the panel; X, Y is the pixel position of its face on the board. The
// hour and minute of a file are kept as read, so whoever draws them checks their range.
class TClock : public TPointedObject {
public:
    void LoadFromXml(const TXmlNode& node) override;
    void SaveToXml(TXmlNode& node) const override;
    // Follows the game time at most one minute per tick, forwards only, unless broken.
    void Step();
    void AdvanceMinute();
    bool ShowsGameTime() const;

    uint8_t Hour = 0;      // 0..23
    uint8_t Minute = 0;    // 0..59
};

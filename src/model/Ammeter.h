#pragma once

#include <cstdint>

#include "Logic.h"

enum TAmmeterState : uint8_t {
    asIdle = 0,
    asRising = 1,
    asSteady = 2,
    asFalling = 3,
};

// The needle of a post's ammeter; X, Y is its panel cell. A value read from a file is kept as it
// stands, so whoever draws Current must not take it for a frame index without a check.
class TAmmeter : public TPointedObject {
public:
    void LoadFromXml(const TXmlNode& node) override;
    void SaveToXml(TXmlNode& node) const override;
    // One needle step per tick: up to 4 while a motor runs, then back down to 0.
    void Step();
    // A motor of the post starts or stops; the needle falls when the last one stops.
    void MotorOn();
    void MotorOff();

    uint8_t Current = 0;              // needle position 0..4
    TAmmeterState State = asIdle;
    int16_t SwitchesCount = 0;        // motors of the post running
};

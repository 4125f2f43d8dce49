#pragma once

#include <cstdint>
#include <string>

#include "Logic.h"

// TStaffFlags
constexpr uint32_t kfTakenOut = 0x4;   // out of its apparatus, so not drawn

// A key staff kept at one end of a line track. CounterX, CounterY are the cell it is drawn at.
class TStaff : public TECObject {
public:
    void LoadFromXml(const TXmlNode& node) override;
    void SaveToXml(TXmlNode& node) const override;
    std::string GetTypeName(bool pairForm) const override;
    // A staff has nothing to do on a tick; the region changes it.
    void Step() override {}

    int16_t Region = 0;   // stored only
    std::string Series;
    int16_t Number = -1;  // stored only
};

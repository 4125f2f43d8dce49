#pragma once

#include "Logic.h"

class TEC : public TECObject {
public:
    void LoadFromXml(const TXmlNode& node) override;
    void SaveToXml(TXmlNode& node) const override;
    void Step() override {}
};

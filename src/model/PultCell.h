#pragma once

#include "Logic.h"

class TPultCell : public TPointedObject {
public:
    void LoadFromXml(const TXmlNode& node) override;
    void SaveToXml(TXmlNode& node) const override;
};

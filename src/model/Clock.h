#pragma once

#include "Logic.h"

class TClock : public TPointedObject {
public:
    void LoadFromXml(const TXmlNode& node) override;
    void SaveToXml(TXmlNode& node) const override;
};

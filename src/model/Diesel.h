#pragma once

#include "Logic.h"

class TDiesel : public TFlaggedObject {
public:
    void LoadFromXml(const TXmlNode& node) override;
    void SaveToXml(TXmlNode& node) const override;
};

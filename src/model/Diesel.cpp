#include "Diesel.h"

void TDiesel::LoadFromXml(const TXmlNode& node) { TFlaggedObject::LoadFromXml(node); }

void TDiesel::SaveToXml(TXmlNode& node) const { TFlaggedObject::SaveToXml(node); }

#include "Region.h"

void TRegion::LoadFromXml(const TXmlNode& node) { TECObject::LoadFromXml(node); }

void TRegion::SaveToXml(TXmlNode& node) const { TECObject::SaveToXml(node); }

#include "EC.h"

void TEC::LoadFromXml(const TXmlNode& node) { TECObject::LoadFromXml(node); }

void TEC::SaveToXml(TXmlNode& node) const { TECObject::SaveToXml(node); }

#include "Switch.h"

void TSwitch::LoadFromXml(const TXmlNode& node) { TECObject::LoadFromXml(node); }

void TSwitch::SaveToXml(TXmlNode& node) const { TECObject::SaveToXml(node); }

#include "Route.h"

void TRoute::LoadFromXml(const TXmlNode& node) { TECObject::LoadFromXml(node); }

void TRoute::SaveToXml(TXmlNode& node) const { TECObject::SaveToXml(node); }

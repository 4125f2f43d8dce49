#include "Crossing.h"

void TCrossing::LoadFromXml(const TXmlNode& node) { TECObject::LoadFromXml(node); }

void TCrossing::SaveToXml(TXmlNode& node) const { TECObject::SaveToXml(node); }

#include "Section.h"

void TSection::LoadFromXml(const TXmlNode& node) { TECObject::LoadFromXml(node); }

void TSection::SaveToXml(TXmlNode& node) const { TECObject::SaveToXml(node); }

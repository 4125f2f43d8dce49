#include "PultCell.h"

void TPultCell::LoadFromXml(const TXmlNode& node) { TPointedObject::LoadFromXml(node); }

void TPultCell::SaveToXml(TXmlNode& node) const { TPointedObject::SaveToXml(node); }

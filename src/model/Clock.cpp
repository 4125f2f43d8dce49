#include "Clock.h"

void TClock::LoadFromXml(const TXmlNode& node) { TPointedObject::LoadFromXml(node); }

void TClock::SaveToXml(TXmlNode& node) const { TPointedObject::SaveToXml(node); }

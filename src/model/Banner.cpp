#include "Banner.h"

void TBanner::LoadFromXml(const TXmlNode& node) { TPointedObject::LoadFromXml(node); }

void TBanner::SaveToXml(TXmlNode& node) const { TPointedObject::SaveToXml(node); }

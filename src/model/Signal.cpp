#include "Signal.h"

void TSignal::LoadFromXml(const TXmlNode& node) { TECObject::LoadFromXml(node); }

void TSignal::SaveToXml(TXmlNode& node) const { TECObject::SaveToXml(node); }

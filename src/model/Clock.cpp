#include "Clock.h"

void TClock::LoadFromXml(const TXmlNode& node)
{
    TPointedObject::LoadFromXml(node);
    Hour = hv::ReadUInt8(node, "Hour", 0);
    Minute = hv::ReadUInt8(node, "Minute", 0);
}

void TClock::SaveToXml(TXmlNode& node) const
{
    TPointedObject::SaveToXml(node);
    node.WriteAttributeInteger("Hour", Hour);
    node.WriteAttributeInteger("Minute", Minute);
}

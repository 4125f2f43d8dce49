#include "Ammeter.h"

void TAmmeter::LoadFromXml(const TXmlNode& node)
{
    TPointedObject::LoadFromXml(node);
    Current = hv::ReadUInt8(node, "Current", 0);
    State = static_cast<TAmmeterState>(hv::ReadUInt8(node, "State", 0));
    SwitchesCount = hv::ReadInt16(node, "SwitchesCount", 0);
}

void TAmmeter::SaveToXml(TXmlNode& node) const
{
    TPointedObject::SaveToXml(node);
    node.WriteAttributeInteger("Current", Current);
    node.WriteAttributeInteger("State", State);
    node.WriteAttributeInteger("SwitchesCount", SwitchesCount);
}

#include "Diesel.h"

void TDiesel::LoadFromXml(const TXmlNode& node)
{
    TFlaggedObject::LoadFromXml(node);
    FuelCapacity = node.ReadAttributeFloat("FuelCapacity", 0);
    FuelLimit = node.ReadAttributeFloat("FuelLimit", 0);
    FuelLifeTime = node.ReadAttributeFloat("FuelLifeTime", 0);
    StartingTime = node.ReadAttributeFloat("StartingTime", 0);
    Started = node.ReadAttributeBool("Started", false);
}

void TDiesel::SaveToXml(TXmlNode& node) const
{
    TFlaggedObject::SaveToXml(node);
    node.WriteAttributeFloat("FuelCapacity", FuelCapacity);
    node.WriteAttributeFloat("FuelLimit", FuelLimit);
    node.WriteAttributeFloat("FuelLifeTime", FuelLifeTime);
    node.WriteAttributeFloat("StartingTime", StartingTime);
    node.WriteAttributeBool("Started", Started);
}

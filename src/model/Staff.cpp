/*
 * Loads and saves a key staff's own attributes after those of the base object, and builds its type
 * name from the series, whichever form is asked for.
 */
#include "Staff.h"

void TStaff::LoadFromXml(const TXmlNode& node)
{
    TECObject::LoadFromXml(node);
    Region = hv::ReadInt16(node, "Region", 0);
    Series = node.ReadAttributeString("Series");
    Number = hv::ReadInt16(node, "Number", -1);
}

void TStaff::SaveToXml(TXmlNode& node) const
{
    TECObject::SaveToXml(node);
    node.WriteAttributeInteger("Region", Region);
    node.WriteAttributeString("Series", Series);
    node.WriteAttributeInteger("Number", Number);
}

std::string TStaff::GetTypeName(bool) const { return "Ключ-жезл серии " + Series; }

/*
 * Keeps an ordered list of panel section indexes for a service point, with range-checked access by
 * position, a list of names in the same order, and loading from and saving to XML.
 */
#include "ServicePointsUnit.h"

#include "PultUnit.h"

int16_t TServicePoint::GetSection(int position) const
{
    return position >= 0 && static_cast<size_t>(position) < Sections.size() ? Sections[static_cast<size_t>(position)]
                                                                            : int16_t{-1};
}

void TServicePoint::SetSection(int position, int16_t value)
{
    if (position >= 0 && static_cast<size_t>(position) < Sections.size())
        Sections[static_cast<size_t>(position)] = value;
}

// Entries added by growing start as index 0, not -1, so they count as a real index until
// SetSection replaces them.
void TServicePoint::SetSectionCount(int count) { Sections.resize(count > 0 ? static_cast<size_t>(count) : 0, 0); }

void TServicePoint::FillSectionNames(TStringList& strings) const
{
    for (const int16_t index : Sections) {
        const TSection* section = GetPult() ? GetPult()->GetSection(index) : nullptr;
        strings.push_back(section ? section->Name : std::string());
    }
}

void TServicePoint::LoadFromXml(const TXmlNode& node)
{
    const TXmlNode& list = node.RequiredNode("Sections");
    TFlaggedObject::LoadFromXml(node);
    ServicePointType = hv::ReadUInt8(node, "ServicePointType", 0);
    // The number of child elements sets the length of the list, and a child without an ID still
    // takes its place with index 0, so positions follow the order of the node.
    const std::vector<TXmlNode*> children = list.ChildElements();
    Sections.assign(children.size(), 0);
    for (size_t i = 0; i < children.size(); ++i)
        Sections[i] = hv::ReadInt16(*children[i], "ID", 0);
}

void TServicePoint::SaveToXml(TXmlNode& node) const
{
    TFlaggedObject::SaveToXml(node);
    node.WriteAttributeInteger("ServicePointType", ServicePointType);
    TXmlNode& list = *node.NodeNew("Sections");
    for (const int16_t index : Sections)
        list.NodeNew("Section")->WriteAttributeInteger("ID", index);
}

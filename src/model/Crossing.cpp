#include "Crossing.h"

int16_t TCrossing::GetSection(int position) const
{
    return InRange(position) ? Sections[static_cast<size_t>(position)] : int16_t{-1};
}

void TCrossing::SetSection(int position, int16_t sectionId)
{
    if (InRange(position))
        Sections[static_cast<size_t>(position)] = sectionId;
}

void TCrossing::SetSectionCount(int count)
{
    const size_t n = count > 0 ? static_cast<size_t>(count) : 0;
    Sections.resize(n, -1);
    Approach1.resize(n, false);
    Approach2.resize(n, false);
    ApproachFromTrack.resize(n, false);
}

void TCrossing::LoadFromXml(const TXmlNode& node)
{
    TECObject::LoadFromXml(node);
    ActivationDateTime = node.ReadAttributeFloat("ActivationDateTime", 0);
    ActivationInterval = node.ReadAttributeFloat("ActivationInterval", 0);
    LoadSections(node.RequiredNode("Sections"));
}

void TCrossing::SaveToXml(TXmlNode& node) const
{
    TECObject::SaveToXml(node);
    node.WriteAttributeFloat("ActivationDateTime", ActivationDateTime);
    node.WriteAttributeFloat("ActivationInterval", ActivationInterval);
    SaveSections(*node.NodeNew("Sections"));
}

void TCrossing::LoadSections(const TXmlNode& node)
{
    const std::vector<TXmlNode*> children = node.ChildElements();
    SetSectionCount(0);
    SetSectionCount(static_cast<int>(children.size()));
    for (size_t i = 0; i < children.size(); ++i) {
        const TXmlNode& child = *children[i];
        Sections[i] = hv::ReadInt16(child, "ID", 0);
        Approach1[i] = child.ReadAttributeBool("Approach1", false);
        Approach2[i] = child.ReadAttributeBool("Approach2", false);
        ApproachFromTrack[i] = child.ReadAttributeBool("ApproachFromTrack", false);
    }
}

void TCrossing::SaveSections(TXmlNode& node) const
{
    for (size_t i = 0; i < Sections.size(); ++i) {
        TXmlNode* child = node.NodeNew("Section");
        child->WriteAttributeInteger("ID", Sections[i]);
        child->WriteAttributeBool("Approach1", Approach1[i]);
        child->WriteAttributeBool("Approach2", Approach2[i]);
        child->WriteAttributeBool("ApproachFromTrack", ApproachFromTrack[i]);
    }
}

std::string TCrossing::GetTypeName(bool) const { return "Переезд"; }

#include "Region.h"

namespace {

std::unique_ptr<TStaff> ReadStaff(const TXmlNode& node, std::string_view name)
{
    const TXmlNode* child = node.FindNode(name);
    if (!child)
        return nullptr;
    auto staff = std::make_unique<TStaff>();
    staff->LoadFromXml(*child);
    return staff;
}

void WriteStaff(TXmlNode& node, std::string_view name, const std::unique_ptr<TStaff>& staff)
{
    if (staff)
        staff->SaveToXml(*node.NodeNew(name));
}

}  // namespace

void TRegion::LoadFromXml(const TXmlNode& node)
{
    TECObject::LoadFromXml(node);
    RouteSignal1 = hv::ReadInt16(node, "RouteSignal1", -1);
    RouteNumber1 = hv::ReadInt16(node, "RouteNumber1", -1);
    RouteSignal2 = hv::ReadInt16(node, "RouteSignal2", -1);
    RouteNumber2 = hv::ReadInt16(node, "RouteNumber2", -1);
    TimeToUnlocking = node.ReadAttributeFloat("TimeToUnlocking", 0);
    TimeToReverse = node.ReadAttributeFloat("TimeToReverse", 0);
    // A staff exists only where the file has one: a region read again loses a staff it no
    // longer names.
    Staff1 = ReadStaff(node, "Staff1");
    Staff2 = ReadStaff(node, "Staff2");
}

void TRegion::SaveToXml(TXmlNode& node) const
{
    TECObject::SaveToXml(node);
    node.WriteAttributeInteger("RouteSignal1", RouteSignal1);
    node.WriteAttributeInteger("RouteNumber1", RouteNumber1);
    node.WriteAttributeInteger("RouteSignal2", RouteSignal2);
    node.WriteAttributeInteger("RouteNumber2", RouteNumber2);
    node.WriteAttributeFloat("TimeToUnlocking", TimeToUnlocking);
    node.WriteAttributeFloat("TimeToReverse", TimeToReverse);
    WriteStaff(node, "Staff1", Staff1);
    WriteStaff(node, "Staff2", Staff2);
}

std::string TRegion::GetTypeName(bool) const { return "Район управления"; }

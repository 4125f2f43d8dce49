#include "Switch.h"

#include "PultUnit.h"

namespace {

// An owned state that is present only when its child element is.
std::unique_ptr<TSwitchState> ReadOptionalState(const TXmlNode& node, std::string_view name)
{
    const TXmlNode* child = node.FindNode(name);
    if (!child)
        return nullptr;
    auto state = std::make_unique<TSwitchState>();
    state->LoadFromXml(*child);
    return state;
}

std::unique_ptr<TOversizedJoint> ReadOptionalJoint(const TXmlNode& node, std::string_view name)
{
    const TXmlNode* child = node.FindNode(name);
    if (!child)
        return nullptr;
    auto joint = std::make_unique<TOversizedJoint>();
    joint->LoadFromXml(*child);
    return joint;
}

template <class T>
void WriteOptional(TXmlNode& node, std::string_view name, const std::unique_ptr<T>& item)
{
    if (item)
        item->SaveToXml(*node.NodeNew(name));
}

}  // namespace

// A missing SwitchID reads as 0; the writer always writes it, so only a hand-made element lacks it.
void TSwitchState::LoadFromXml(const TXmlNode& node)
{
    SwitchID = hv::ReadInt16(node, "SwitchID", 0);
    NeededState = static_cast<TControlledState>(hv::ReadUInt8(node, "NeededState", 0));
}

void TSwitchState::SaveToXml(TXmlNode& node) const
{
    node.WriteAttributeInteger("SwitchID", SwitchID);
    node.WriteAttributeInteger("NeededState", NeededState);
}

void TOversizedJoint::LoadFromXml(const TXmlNode& node)
{
    TFlaggedObject::LoadFromXml(node);
    OversizedSection = hv::ReadInt16(node, "OversizedSection", 0);
    Switch1 = ReadOptionalState(node, "Switch1");
    Switch2 = ReadOptionalState(node, "Switch2");
}

void TOversizedJoint::SaveToXml(TXmlNode& node) const
{
    TFlaggedObject::SaveToXml(node);
    node.WriteAttributeInteger("OversizedSection", OversizedSection);
    WriteOptional(node, "Switch1", Switch1);
    WriteOptional(node, "Switch2", Switch2);
}

void TSwitch::LoadFromXml(const TXmlNode& node)
{
    TECObject::LoadFromXml(node);
    TrackNode = hv::ReadInt16(node, "TrackNode", 0);
    Paired = hv::ReadInt16(node, "Paired", -1);
    Section = hv::ReadInt16(node, "Section", -1);
    ControlledState = static_cast<TControlledState>(hv::ReadUInt8(node, "ControlledState", 0));
    TimeToSwitching = node.ReadAttributeFloat("TimeToSwitching", 0);
    TimeToAutoReturn = node.ReadAttributeFloat("TimeToAutoReturn", 0);
    PlusText = node.ReadAttributeString("PlusText");
    MinusText = node.ReadAttributeString("MinusText");
    TrapSwitch = ReadOptionalState(node, "TrapSwitch");
    PlusOversizedJoint = ReadOptionalJoint(node, "PlusOversizedJoint");
    MinusOversizedJoint = ReadOptionalJoint(node, "MinusOversizedJoint");
}

void TSwitch::SaveToXml(TXmlNode& node) const
{
    TECObject::SaveToXml(node);
    node.WriteAttributeInteger("TrackNode", TrackNode);
    node.WriteAttributeInteger("Paired", Paired);
    node.WriteAttributeInteger("Section", Section);
    node.WriteAttributeInteger("ControlledState", ControlledState);
    // The motor's arrival and the auto return are moments, so a reloaded switch resumes them.
    node.WriteAttributeFloat("TimeToSwitching", TimeToSwitching);
    node.WriteAttributeFloat("TimeToAutoReturn", TimeToAutoReturn);
    node.WriteAttributeString("PlusText", PlusText);
    node.WriteAttributeString("MinusText", MinusText);
    WriteOptional(node, "TrapSwitch", TrapSwitch);
    WriteOptional(node, "PlusOversizedJoint", PlusOversizedJoint);
    WriteOptional(node, "MinusOversizedJoint", MinusOversizedJoint);
}

std::string TSwitch::GetTypeName(bool pairForm) const { return pairForm && IsPaired() ? "Съезд" : "Стрелка"; }

TSwitch* TSwitch::GetPartner() const
{
    if (!IsPaired() || !Pult())
        return nullptr;
    return Pult()->GetSwitch(Paired);
}

std::string TSwitch::GetFullName() const
{
    if (const TSwitch* partner = GetPartner())
        return Name + "/" + partner->Name;
    return Name;
}

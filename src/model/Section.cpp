#include "Section.h"

#include <string>

namespace {
const char* const SwitchAttributes[3] = {"Switch1", "Switch2", "Switch3"};
}

void TSection::LoadFromXml(const TXmlNode& node)
{
    TECObject::LoadFromXml(node);
    for (size_t i = 0; i < Switches.size(); ++i)
        Switches[i] = hv::ReadInt16(node, SwitchAttributes[i], -1);
    Region = hv::ReadInt16(node, "Region", -1);
    Crossing = hv::ReadInt16(node, "Crossing", -1);
    CrossingApproach = hv::ReadInt16(node, "CrossingApproach", -1);
    CrossingApproachSection = hv::ReadInt16(node, "CrossingApproachSection", -1);
    PreviousInRoute = hv::ReadInt16(node, "PreviousInRoute", -1);
    NextInRoute = hv::ReadInt16(node, "NextInRoute", -1);
    RouteSignal = hv::ReadInt16(node, "RouteSignal", -1);
    RouteNumber = hv::ReadInt16(node, "RouteNumber", -1);
    AxleCount = hv::ReadUInt16(node, "AxleCount", 0);
    TimeToUnlocking = node.ReadAttributeFloat("TimeToUnlocking", 0);
    TimeTableStation = hv::ReadInt16(node, "TimeTableStation", -1);
    TimeTableYard = hv::ReadInt16(node, "TimeTableYard", -1);
    TimeTableTrackLine = hv::ReadInt16(node, "TimeTableTrackLine", -1);
}

void TSection::SaveToXml(TXmlNode& node) const
{
    TECObject::SaveToXml(node);
    for (size_t i = 0; i < Switches.size(); ++i)
        node.WriteAttributeInteger(SwitchAttributes[i], Switches[i]);
    node.WriteAttributeInteger("Region", Region);
    node.WriteAttributeInteger("Crossing", Crossing);
    node.WriteAttributeInteger("CrossingApproach", CrossingApproach);
    node.WriteAttributeInteger("CrossingApproachSection", CrossingApproachSection);
    node.WriteAttributeInteger("PreviousInRoute", PreviousInRoute);
    node.WriteAttributeInteger("NextInRoute", NextInRoute);
    node.WriteAttributeInteger("RouteSignal", RouteSignal);
    node.WriteAttributeInteger("RouteNumber", RouteNumber);
    node.WriteAttributeInteger("AxleCount", AxleCount);
    // A running release timer is saved, so a reloaded panel releases on time.
    node.WriteAttributeFloat("TimeToUnlocking", TimeToUnlocking);
    node.WriteAttributeInteger("TimeTableStation", TimeTableStation);
    node.WriteAttributeInteger("TimeTableYard", TimeTableYard);
    node.WriteAttributeInteger("TimeTableTrackLine", TimeTableTrackLine);
}

std::string TSection::GetTypeName(bool) const { return "Участок"; }

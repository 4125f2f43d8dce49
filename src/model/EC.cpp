#include "EC.h"

namespace {

// An empty region slot is saved under this name so that the slots behind it keep their
// indexes; the reader makes a region only of children named "Region".
constexpr std::string_view EmptyRegionName = "Empty";

void ReadAutomationList(const TXmlNode& listNode, TAutomationRoutes& list)
{
    list.clear();
    for (const TXmlNode* child : listNode.ChildElements())
        list.push_back({hv::ReadInt16(*child, "RouteSignal", -1), hv::ReadInt16(*child, "RouteNumber", -1)});
}

void WriteAutomationList(TXmlNode& listNode, const TAutomationRoutes& list)
{
    for (const TAutomationRoute& route : list) {
        TXmlNode* child = listNode.NodeNew("Route");
        child->WriteAttributeInteger("RouteSignal", route.RouteSignal);
        child->WriteAttributeInteger("RouteNumber", route.RouteNumber);
    }
}

}  // namespace

TRegion* TEC::GetRegion(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= Regions.size())
        return nullptr;
    return Regions[static_cast<size_t>(index)].get();
}

void TEC::SetRegion(int index, std::unique_ptr<TRegion> region)
{
    if (index >= 0 && static_cast<size_t>(index) < Regions.size())
        Regions[static_cast<size_t>(index)] = std::move(region);
}

void TEC::SetRegionCount(int count) { Regions.resize(count > 0 ? static_cast<size_t>(count) : 0); }

void TEC::LoadFromXml(const TXmlNode& node)
{
    TECObject::LoadFromXml(node);
    ECType = static_cast<TECType>(hv::ReadUInt8(node, "ECType", 0));
    RouteDescriptor = node.ReadAttributeString("RouteDescriptor");
    RouteSignal = hv::ReadInt16(node, "RouteSignal", -1);
    IRTimer = node.ReadAttributeFloat("IRTimer", 0);
    CancellingTimer = node.ReadAttributeFloat("CancellingTimer", 0);
    CancellingSignal = hv::ReadInt16(node, "CancellingSignal", -1);
    CancellingRoute = hv::ReadInt16(node, "CancellingRoute", -1);
    Station1 = hv::ReadInt16(node, "Station1", -1);
    Station2 = hv::ReadInt16(node, "Station2", -1);
    SwitchesOffTimer = node.ReadAttributeFloat("SwitchesOffTimer", 0);

    const std::vector<TXmlNode*> regions = node.RequiredNode("Regions").ChildElements();
    Regions.clear();
    Regions.resize(regions.size());
    for (size_t i = 0; i < regions.size(); ++i) {
        if (regions[i]->Name() != "Region")
            continue;
        auto region = std::make_unique<TRegion>();
        region->LoadFromXml(*regions[i]);
        // The owner decides: a region belongs to the post whose list holds it.
        region->EC = ID;
        Regions[i] = std::move(region);
    }

    Ammeter.LoadFromXml(node.RequiredNode("Ammeter"));

    Automation1.clear();
    Automation2.clear();
    if (const TXmlNode* automations = node.FindNode("Automations")) {
        ReadAutomationList(automations->RequiredNode("Automation1"), Automation1);
        ReadAutomationList(automations->RequiredNode("Automation2"), Automation2);
    }
}

void TEC::SaveToXml(TXmlNode& node) const
{
    TECObject::SaveToXml(node);
    node.WriteAttributeInteger("ECType", ECType);
    node.WriteAttributeString("RouteDescriptor", RouteDescriptor);
    node.WriteAttributeInteger("RouteSignal", RouteSignal);
    node.WriteAttributeFloat("IRTimer", IRTimer);
    node.WriteAttributeFloat("CancellingTimer", CancellingTimer);
    node.WriteAttributeInteger("CancellingSignal", CancellingSignal);
    node.WriteAttributeInteger("CancellingRoute", CancellingRoute);
    node.WriteAttributeInteger("Station1", Station1);
    node.WriteAttributeInteger("Station2", Station2);
    node.WriteAttributeFloat("SwitchesOffTimer", SwitchesOffTimer);

    TXmlNode* regions = node.NodeNew("Regions");
    for (const auto& region : Regions) {
        if (region)
            region->SaveToXml(*regions->NodeNew("Region"));
        else
            regions->NodeNew(EmptyRegionName);
    }

    Ammeter.SaveToXml(*node.NodeNew("Ammeter"));

    // Lists that hold routes are saved even without efHasAutomations, so none is lost.
    if (HasAnyFlag(efHasAutomations) || !Automation1.empty() || !Automation2.empty()) {
        TXmlNode* automations = node.NodeNew("Automations");
        WriteAutomationList(*automations->NodeNew("Automation1"), Automation1);
        WriteAutomationList(*automations->NodeNew("Automation2"), Automation2);
    }
}

std::string TEC::GetTypeName(bool) const { return "Пост ЭЦ"; }

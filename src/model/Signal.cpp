#include "Signal.h"

void TSignal::LoadFromXml(const TXmlNode& node)
{
    TECObject::LoadFromXml(node);
    TrackNode = hv::ReadInt16(node, "TrackNode", -1);
    Crossing = hv::ReadInt16(node, "Crossing", -1);
    SectionFrom = hv::ReadInt16(node, "SectionFrom", -1);
    SectionTo = hv::ReadInt16(node, "SectionTo", -1);
    Matrix = node.ReadAttributeString("Matrix");
    Repeater = hv::ReadInt16(node, "Repeater", -1);
    SignalType = static_cast<TSignalType>(hv::ReadUInt8(node, "SignalType", 0));
    PreviousSignal = hv::ReadInt16(node, "PreviousSignal", -1);
    RouteToSetting = hv::ReadInt16(node, "RouteToSetting", -1);
    RouteLocked = hv::ReadInt16(node, "RouteLocked", -1);
    DCCounter = hv::ReadInt16(node, "DCCounter", 0);
    SetRouteCount(0);
    if (const TXmlNode* list = node.FindNode("Routes"))
        LoadRoutes(*list);
}

void TSignal::SaveToXml(TXmlNode& node) const
{
    TECObject::SaveToXml(node);
    node.WriteAttributeInteger("TrackNode", TrackNode);
    node.WriteAttributeInteger("Crossing", Crossing);
    node.WriteAttributeInteger("SectionFrom", SectionFrom);
    node.WriteAttributeInteger("SectionTo", SectionTo);
    node.WriteAttributeString("Matrix", Matrix);
    node.WriteAttributeInteger("Repeater", Repeater);
    node.WriteAttributeInteger("SignalType", SignalType);
    node.WriteAttributeInteger("PreviousSignal", PreviousSignal);
    node.WriteAttributeInteger("RouteToSetting", RouteToSetting);
    node.WriteAttributeInteger("RouteLocked", RouteLocked);
    node.WriteAttributeInteger("DCCounter", DCCounter);
    // An absent list reads back as an empty table, so nothing is lost by leaving it out.
    if (!Routes.empty())
        SaveRoutes(*node.NodeNew("Routes"));
}

std::string TSignal::GetTypeName(bool pairForm) const
{
    if (pairForm && !HasAnyFlag(sgOdd | sgEven))
        return "Вариант";
    return "Сигнал";
}

TRoute* TSignal::GetRoute(int i) const
{
    return i >= 0 && i < GetRouteCount() ? Routes[static_cast<size_t>(i)].get() : nullptr;
}

void TSignal::SetRouteCount(int count)
{
    const size_t size = count > 0 ? static_cast<size_t>(count) : 0;
    const size_t old = Routes.size();
    Routes.resize(size);
    for (size_t i = old; i < size; ++i)
        Routes[i] = std::make_unique<TRoute>();
}

void TSignal::SetRoute(int i, std::unique_ptr<TRoute> route)
{
    if (route && i >= 0 && i < GetRouteCount())
        Routes[static_cast<size_t>(i)] = std::move(route);
}

void TSignal::LoadRoutes(const TXmlNode& list)
{
    // Children are taken by position, whatever their names.
    const std::vector<TXmlNode*> children = list.ChildElements();
    SetRouteCount(static_cast<int>(children.size()));
    for (size_t i = 0; i < children.size(); ++i) {
        auto route = std::make_unique<TRoute>();
        route->LoadFromXml(*children[i]);
        SetRoute(static_cast<int>(i), std::move(route));
    }
}

void TSignal::SaveRoutes(TXmlNode& list) const
{
    for (const auto& route : Routes)
        route->SaveToXml(*list.NodeNew("Route"));
}

#include "Route.h"

namespace {

size_t ClampedSize(int count) { return count > 0 ? static_cast<size_t>(count) : 0; }

}  // namespace

void TRoute::LoadFromXml(const TXmlNode& node)
{
    TECObject::LoadFromXml(node);
    Descriptor = node.ReadAttributeString("Descriptor");
    NextSignal = hv::ReadInt16(node, "NextSignal", -1);
    RouteType = hv::ReadUInt8(node, "RouteType", 0);
    TrackEC = hv::ReadInt16(node, "TrackEC", -1);
    TrackRegion = hv::ReadInt16(node, "TrackRegion", -1);
    RoutePointer = node.ReadAttributeString("RoutePointer");
    CrossingActivator = hv::ReadInt16(node, "CrossingActivator", -1);

    // Lists are taken by position; the names of their children are not checked. A list the route
    // does not use for its kind is left empty, whatever the element holds.
    SetSimpleRouteCount(0);
    SetStateCount(0);
    SetSectionCount(0);
    if (IsComposite()) {
        if (const TXmlNode* list = node.FindNode("SimpleRoutes")) {
            const std::vector<TXmlNode*> children = list->ChildElements();
            SetSimpleRouteCount(static_cast<int>(children.size()));
            for (size_t i = 0; i < children.size(); ++i) {
                // A missing index reads as 0; the writer always writes both.
                SimpleRoutes[i].Signal = hv::ReadInt16(*children[i], "Signal", 0);
                SimpleRoutes[i].Route = hv::ReadInt16(*children[i], "Route", 0);
            }
        }
        return;
    }
    if (const TXmlNode* list = node.FindNode("ControlledStates")) {
        const std::vector<TXmlNode*> children = list->ChildElements();
        SetStateCount(static_cast<int>(children.size()));
        for (size_t i = 0; i < children.size(); ++i)
            ControlledStates[i].LoadFromXml(*children[i]);
    }
    if (const TXmlNode* list = node.FindNode("Sections")) {
        const std::vector<TXmlNode*> children = list->ChildElements();
        SetSectionCount(static_cast<int>(children.size()));
        for (size_t i = 0; i < children.size(); ++i)
            Sections[i] = hv::ReadInt16(*children[i], "ID", -1);
    }
}

void TRoute::SaveToXml(TXmlNode& node) const
{
    TECObject::SaveToXml(node);
    node.WriteAttributeString("Descriptor", Descriptor);
    node.WriteAttributeInteger("NextSignal", NextSignal);
    node.WriteAttributeInteger("RouteType", RouteType);
    node.WriteAttributeInteger("TrackEC", TrackEC);
    node.WriteAttributeInteger("TrackRegion", TrackRegion);
    node.WriteAttributeString("RoutePointer", RoutePointer);
    node.WriteAttributeInteger("CrossingActivator", CrossingActivator);

    if (IsComposite()) {
        TXmlNode* list = node.NodeNew("SimpleRoutes");
        for (const TSimpleRouteRef& ref : SimpleRoutes) {
            TXmlNode* item = list->NodeNew("SimpleRoute");
            item->WriteAttributeInteger("Signal", ref.Signal);
            item->WriteAttributeInteger("Route", ref.Route);
        }
        return;
    }
    if (!ControlledStates.empty()) {
        TXmlNode* list = node.NodeNew("ControlledStates");
        for (const TSwitchState& state : ControlledStates)
            state.SaveToXml(*list->NodeNew("SwitchState"));
    }
    // Each section is written as an element of the list's own name; readers take them by position.
    TXmlNode* list = node.NodeNew("Sections");
    for (int16_t section : Sections)
        list->NodeNew("Sections")->WriteAttributeInteger("ID", section);
}

std::string TRoute::GetTypeName(bool) const { return "Маршрут"; }

const TSwitchState* TRoute::GetState(int i) const
{
    return i >= 0 && i < GetStateCount() ? &ControlledStates[static_cast<size_t>(i)] : nullptr;
}

void TRoute::SetSectionCount(int count) { Sections.resize(ClampedSize(count), -1); }

void TRoute::SetSection(int i, int16_t section)
{
    if (i >= 0 && i < GetSectionCount())
        Sections[static_cast<size_t>(i)] = section;
}

void TRoute::SetStateCount(int count) { ControlledStates.resize(ClampedSize(count)); }

void TRoute::SetState(int i, const TSwitchState& state)
{
    if (i >= 0 && i < GetStateCount())
        ControlledStates[static_cast<size_t>(i)] = state;
}

void TRoute::SetSimpleRouteCount(int count) { SimpleRoutes.resize(ClampedSize(count)); }

/*
 * Runs an interlocking post: its regions and ammeter, the typing and cancelling of routes,
 * artificial release, switch power and automatic routes. Button methods check the state, set flags
 * and store an end moment in one of three timers; Step compares these with the game time and
 * carries out the delayed part. A timer of 0 is idle, and each completing method resets its own so
 * that it fires once. Signals, switches and sections belong to the panel object, and the loops
 * over them pick out those whose EC equals this post's ID.
 */
#include "EC.h"

#include "GameContext.h"
#include "PultUnit.h"

namespace {

// An empty region slot is saved under this name so that the slots behind it keep their
// indexes; the reader makes a region only of children named "Region".
constexpr std::string_view EmptyRegionName = "Empty";

// Child names are not checked, so every child element becomes an entry, in file order. A missing
// number reads as -1.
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

// Fires on the first step whose game time is strictly later than the stored moment.
bool IsDue(const TGameContext& game, TDateTime moment) { return moment > 0 && moment < game.CurrentDateTime; }

}  // namespace

// Takes ownership. An index outside the list discards the region, and a null pointer empties the
// slot. The region's EC is not set here, unlike on loading.
void TEC::SetRegion(int index, std::unique_ptr<TRegion> region)
{
    if (index >= 0 && static_cast<size_t>(index) < Regions.size()) {
        if (region)
            region->SetPult(GetPult());
        Regions[static_cast<size_t>(index)] = std::move(region);
    }
}

// Hands the panel on to the regions already held; those added later get it in SetRegion or
// LoadFromXml.
void TEC::SetPult(TPult* pult)
{
    TECObject::SetPult(pult);
    for (const auto& region : Regions)
        if (region)
            region->SetPult(pult);
}

// Shrinking destroys the regions beyond the new count, and growing adds empty slots.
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
    // Clearing before the resize leaves every slot null, so a child that is not a region ends as
    // an empty slot and not as the region held before.
    Regions.clear();
    Regions.resize(regions.size());
    for (size_t i = 0; i < regions.size(); ++i) {
        if (regions[i]->Name() != "Region")
            continue;
        auto region = std::make_unique<TRegion>();
        // The panel is set before loading, so that it is already there while the region reads its
        // data.
        region->SetPult(GetPult());
        region->LoadFromXml(*regions[i]);
        // The owner decides: a region belongs to the post whose list holds it.
        region->EC = ID;
        Regions[i] = std::move(region);
    }

    Ammeter.LoadFromXml(node.RequiredNode("Ammeter"));

    // Cleared outside the condition because the node is optional: otherwise a reload without it
    // would keep the old routes.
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

// An empty slot adds an empty name, so a position in the list equals the region index.
void TEC::GetRegionNames(TStringList& names) const
{
    for (const auto& region : Regions)
        names.push_back(region ? region->Name : std::string());
}

std::string TEC::GetRegionSuffix(int index) const
{
    // Counts filled slots, not the list size: with slots A, empty, B index 0 gives " (A)", but
    // with A alone the suffix is empty.
    int present = 0;
    for (const auto& region : Regions)
        present += region ? 1 : 0;
    const TRegion* region = GetRegion(index);
    if (present < 2 || !region)
        return {};
    return " (" + region->Name + ")";
}

std::string TEC::GetNameWithRegion(int index) const { return Name + GetRegionSuffix(index); }

// ---- Route typing ----

void TEC::ResetRouteSetting()
{
    RouteSignal = -1;
    RouteDescriptor.clear();
    // efSettingCancel is left as it is, which lets ToggleSettingCancel call this method without
    // losing the state it has just toggled.
    ExcludeFlags(efOdd | efEven | efTrain | efShunting);
    TPult* pult = GetPult();
    if (!pult)
        return;
    for (int i = 0; i < pult->GetSignalCount(); ++i) {
        TSignal* signal = pult->GetSignal(i);
        // Signals under automation are passed over, so clearing a half-typed route does not
        // disturb them.
        if (!signal || signal->EC != ID || signal->HasAnyFlag(sgAutomatic))
            continue;
        signal->ExcludeFlags(sgPressed | sgMarked);
        signal->RouteToSetting = -1;
    }
    for (int i = 0; i < pult->GetSwitchCount(); ++i) {
        TSwitch* sw = pult->GetSwitch(i);
        if (!sw || sw->EC != ID)
            continue;
        sw->ExcludeFlags(swNeedPlus | swNeedMinus);
        // A key turned to one side keeps asking for its side.
        if (!sw->KeyPlus())
            sw->ExcludeFlags(swRequestPlus);
        if (!sw->KeyMinus())
            sw->ExcludeFlags(swRequestMinus);
    }
}

// Turns a pressed signal that has no route chosen into a marked one. A signal whose RouteToSetting
// is already filled stays pressed.
void TEC::PromoteWaitingSignals()
{
    TPult* pult = GetPult();
    if (!pult)
        return;
    for (int i = 0; i < pult->GetSignalCount(); ++i) {
        TSignal* signal = pult->GetSignal(i);
        if (signal && signal->EC == ID && signal->HasAnyFlag(sgPressed) && signal->RouteToSetting == -1) {
            signal->ExcludeFlags(sgPressed);
            signal->IncludeFlags(sgMarked);
        }
    }
}

void TEC::ToggleSettingCancel()
{
    ToggleFlags(efSettingCancel);
    // Any of these flags means that typing has begun, and it is dropped at once, whichever way the
    // toggle went.
    if (HasAnyFlag(efOdd | efEven | efTrain | efShunting))
        ResetRouteSetting();
}

// ---- Route cancel ----

void TEC::ToggleGroupCancel()
{
    // One cancel is timed at a time, as there is a single CancellingSignal and CancellingRoute;
    // the mode cannot be switched while the timer runs.
    if (CancellingTimer == 0)
        ToggleFlags(efGroupCancel);
}

// Takes the signal out of automation, picks the delay, closes the signal and stores what Step will
// release later. Each early return leaves the steps before it in force, so the order of the blocks
// matters.
void TEC::StartRouteCancel(TSignal& signal, uint32_t kind)
{
    TPult* pult = GetPult();
    if (!pult)
        return;
    // An automatic signal takes its whole direction with it: list 1 for odd, list 2 for even. Only
    // the active flag is cleared, so the automation still counts as switched on.
    if (signal.HasAnyFlag(sgAutomatic)) {
        if (signal.HasAnyFlag(sgOdd)) {
            CancelAutomationRoutes(1);
            ExcludeFlags(efAutomation1Active);
        }
        if (signal.HasAnyFlag(sgEven)) {
            CancelAutomationRoutes(2);
            ExcludeFlags(efAutomation2Active);
        }
        ExcludeFlags(efGroupCancel);
    }
    if (!signal.HasAnyFlag(slPermissive))
        return;
    // A warning signal or repeater shows proceed without a route of its own: nothing to cancel.
    const TRoute* route = signal.GetRoute(signal.RouteLocked);
    if (!route)
        return;

    // Each rule that applies overrides the one before it.
    int delay = -1;
    uint32_t bit = 0;
    // A train route cancelled as such first gets Interval210Sec. If the signal is not fully locked
    // and no train is on its approach line, the last rule replaces that with Interval6Sec and its
    // bit. If no rule applies, delay stays -1 and bit 0.
    if (kind == rfTrain && route->HasAnyFlag(rfTrain)) {
        delay = pult->Interval210Sec;
        bit = efCancel210;
    }
    if (kind == rfShunting && signal.HasAnyFlag(slWhite) && route->HasAnyFlag(rfShunting)) {
        delay = pult->Interval60Sec;
        bit = efCancel60;
    }
    if (!signal.HasAnyFlag(sgFullyLocked) && !signal.IsTrainOnApproachLine()) {
        delay = pult->Interval6Sec;
        bit = efCancel6;
    }

    ExcludeFlags(efGroupCancel);
    // The lamps tested above must be read before this call. The signal closes even if the
    // occupancy check below then leaves the route locked.
    signal.Close();

    // A train inside the route keeps it; one standing on an unswitched receiving track does not.
    for (int16_t index : route->Sections) {
        const TSection* section = pult->GetSection(index);
        if (section && section->IsOccupied() && !(section->IsLastInRoute() && !section->HasSwitches()))
            return;
    }

    // Step passes this value to GetSignal, so a signal's ID must equal its index on the panel.
    // RouteLocked is read after Close and has to survive it.
    CancellingSignal = signal.ID;
    CancellingRoute = signal.RouteLocked;
    // Without a delay the timer stays idle: the route waits for another release.
    CancellingTimer = delay >= 0 ? GetGame().IncSecond(delay) : 0;
    IncludeFlags(bit);
}

// Forgets the pending cancel without touching the signal or its route, so Step must use the stored
// numbers before calling this.
void TEC::ClearCancel()
{
    ExcludeFlags(efCancel6 | efCancel60 | efCancel210);
    CancellingTimer = 0;
    CancellingSignal = -1;
    CancellingRoute = -1;
}

// ---- Artificial release ----

void TEC::ArtificialReleaseButton()
{
    // Called before any check, so every press reaches it, even one that starts no timer.
    CounterButtonDown();
    TPult* pult = GetPult();
    // The mode must already be on. A press while the timer runs does not extend the wait.
    if (pult && HasAnyFlag(efArtificialRelease) && IRTimer == 0)
        IRTimer = GetGame().IncSecond(pult->Interval210Sec);
}

// With release true the marked sections of this post are released; with false they only lose their
// mark. The mode and its timer are cleared in both cases, even without a panel.
void TEC::FinishArtificialRelease(bool release)
{
    if (TPult* pult = GetPult()) {
        for (int i = 0; i < pult->GetSectionCount(); ++i) {
            TSection* section = pult->GetSection(i);
            if (!section || section->EC != ID || !section->HasAnyFlag(sfArtificialRelease))
                continue;
            if (release) {
                section->Release();
                continue;
            }
            section->ExcludeFlags(sfArtificialRelease);
            // The receiving track behind was marked together with this section.
            TSection* next = pult->GetSection(section->NextInRoute);
            if (next && next->IsLastInRoute())
                next->ExcludeFlags(sfArtificialRelease);
        }
    }
    ClearArtificialRelease();
}

void TEC::ClearArtificialRelease()
{
    ExcludeFlags(efArtificialRelease);
    IRTimer = 0;
}

// ---- Switch power ----

void TEC::SwitchPowerButton()
{
    TPult* pult = GetPult();
    if (!pult)
        return;
    // The first press only announces the cut and gives a delay of twice Interval5Sec: a setting of
    // 5 makes 10 seconds. The next press restores power, whether or not the delay has run out.
    if (!HasAnyFlag(efPowerCut)) {
        SwitchesOffTimer = GetGame().IncSecond(2 * pult->Interval5Sec);
        IncludeFlags(efPowerCut);
        return;
    }
    // Stopping the timer keeps Step from cutting the power after it has been restored.
    SwitchesOffTimer = 0;
    ExcludeFlags(efPowerCut | efPowerOff);
    // Keys turned while the power was off take effect now.
    for (int i = 0; i < pult->GetSwitchCount(); ++i)
        if (TSwitch* sw = pult->GetSwitch(i); sw && sw->EC == ID)
            sw->ApplyKey();
}

// The delayed half of SwitchPowerButton. efPowerCut stays set, so the next press takes the
// restoring branch.
void TEC::SwitchPowerOff()
{
    SwitchesOffTimer = 0;
    IncludeFlags(efPowerOff);
    TPult* pult = GetPult();
    if (!pult)
        return;
    for (int i = 0; i < pult->GetSwitchCount(); ++i) {
        TSwitch* sw = pult->GetSwitch(i);
        // Only switches caught in motion are stopped; the others keep their state.
        if (sw && sw->EC == ID && (sw->ControlledState == csMovingPlus || sw->ControlledState == csMovingMinus))
            sw->StopMotor();
    }
}

// ---- Automation ----

TAutomationRoutes* TEC::AutomationList(int list)
{
    // Any number but 1 and 2 gives null, which both users of the list treat as nothing to do.
    return list == 1 ? &Automation1 : list == 2 ? &Automation2 : nullptr;
}

// onFlag records that the automation is switched on, activeFlag that its routes really are
// automatic.
void TEC::ToggleAutomation(int list, uint32_t onFlag, uint32_t activeFlag)
{
    if (ToggleFlags(onFlag)) {
        // A failed start leaves the automation on but idle; nothing retries it.
        if (SetAutomationRoutes(list))
            IncludeFlags(activeFlag);
        return;
    }
    // After a failed start only onFlag was set, so there are no routes to give back and this
    // branch is skipped.
    if (HasAnyFlag(activeFlag)) {
        CancelAutomationRoutes(list);
        ExcludeFlags(activeFlag);
    }
}

void TEC::ToggleAutomation1() { ToggleAutomation(1, efAutomation1On, efAutomation1Active); }

void TEC::ToggleAutomation2() { ToggleAutomation(2, efAutomation2On, efAutomation2Active); }

// Works in two passes so that a failure changes nothing. An empty list passes the check and counts
// as success.
bool TEC::SetAutomationRoutes(int list)
{
    const TAutomationRoutes* routes = AutomationList(list);
    TPult* pult = GetPult();
    if (!routes || !pult)
        return false;
    // All or nothing: every route must stand open before any becomes automatic.
    for (const TAutomationRoute& entry : *routes) {
        const TSignal* signal = pult->GetSignal(entry.RouteSignal);
        if (!signal || !signal->GetRoute(entry.RouteNumber) || !signal->IsOpenOnRoute(entry.RouteNumber))
            return false;
    }
    // The first pass has proved that each signal and route exists, so they are used here without a
    // test; a section may still be absent.
    for (const TAutomationRoute& entry : *routes) {
        TSignal* signal = pult->GetSignal(entry.RouteSignal);
        signal->IncludeFlags(sgAutomatic);
        for (int16_t index : signal->GetRoute(entry.RouteNumber)->Sections)
            if (TSection* section = pult->GetSection(index))
                section->IncludeFlags(sfAutomatic);
    }
    return true;
}

// Ends the automatic state but closes no signal and releases no route. The active flag is left to
// the caller.
void TEC::CancelAutomationRoutes(int list)
{
    const TAutomationRoutes* routes = AutomationList(list);
    TPult* pult = GetPult();
    if (!routes || !pult)
        return;
    for (const TAutomationRoute& entry : *routes) {
        TSignal* signal = pult->GetSignal(entry.RouteSignal);
        if (!signal)
            continue;
        signal->RouteToSetting = -1;
        signal->ExcludeFlags(sgAutomatic);
        // The route is tested here because the list may never have passed the check in
        // SetAutomationRoutes.
        if (const TRoute* route = signal->GetRoute(entry.RouteNumber))
            for (int16_t index : route->Sections)
                if (TSection* section = pult->GetSection(index))
                    section->ExcludeFlags(sfAutomatic);
    }
}

// ---- Step ----

void TEC::Step()
{
    Ammeter.Step();
    for (const auto& region : Regions)
        if (region)
            region->Step();

    // The end of the wait means release; the sections are those still marked at this moment, not
    // those marked when the button was pressed.
    if (IsDue(GetGame(), IRTimer))
        FinishArtificialRelease(true);

    if (IsDue(GetGame(), CancellingTimer)) {
        if (TPult* pult = GetPult()) {
            if (TSignal* signal = pult->GetSignal(CancellingSignal)) {
                // The route is looked up again, since only its number was stored when the cancel
                // began. The full lock is lifted even if the route is not found.
                if (signal->GetRoute(CancellingRoute))
                    signal->StartRouteRelease(CancellingRoute);
                signal->ExcludeFlags(sgFullyLocked);
            }
        }
        // Runs even when the signal is not found; otherwise the timer would stay due and fire on
        // each step.
        ClearCancel();
    }

    if (IsDue(GetGame(), SwitchesOffTimer))
        SwitchPowerOff();
}

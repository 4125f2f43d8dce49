#include "PultCell.h"

#include "Constants.h"
#include "GameContext.h"
#include "PultUnit.h"

namespace {

const TSubBlockLayer* LayerAt(const std::array<TSubBlockLayer, TPultCell::LayerCount>& layers, int layer)
{
    return layer >= 0 && layer < TPultCell::LayerCount ? &layers[static_cast<size_t>(layer)] : nullptr;
}

// A line break goes only between parts, never in front of the first one.
void AddHintLine(std::string& hint, const std::string& line)
{
    if (!hint.empty())
        hint += '\r';
    hint += line;
}

void AddObjectLine(std::string& hint, const TECObject* object)
{
    if (object)
        AddHintLine(hint, object->GetHintTitle() + " " + object->Name);
}

// The offset that puts a lamp out: on a Phase of 0 it gives frame -1, which draws nothing.
constexpr int16_t Dark = -1;

int16_t LitOrDark(bool on, int16_t frame) { return on ? frame : Dark; }

bool InRange(int value, int low, int high) { return value >= low && value <= high; }

// The region in the switch's own post whose number is the Region of the switch's section.
const TRegion* SwitchRegion(const TPult& pult, const TSwitch& sw)
{
    const TEC* post = pult.GetEC(sw.EC);
    const TSection* section = pult.GetSection(sw.Section);
    return post && section ? post->GetRegion(section->Region) : nullptr;
}

// The position lamps show the controlled position only while the trainee may look at it: the
// key turned that way, the option on, or the region's indication button held.
bool ShowsSwitchPosition(const TPult& pult, const TSwitch& sw, bool keyThatWay)
{
    if (keyThatWay || pult.ShowSwitches)
        return true;
    const TRegion* region = SwitchRegion(pult, sw);
    return region && region->IndicationHeld();
}

bool TrainRouteOpen(const TSignal& signal)
{
    const TRoute* route = signal.GetLockedRoute();
    return signal.HasAnyFlag(slPermissive) && route && route->HasAnyFlag(rfTrain);
}

// The signal lamps, shared by layer 2 (Signal1) and layer 3 (Signal2) where both layers read alike.
int16_t SignalLamp(TCellAlgorithm algorithm, const TSignal& signal, bool blink)
{
    switch (algorithm) {
    case -28:
        return LitOrDark(signal.HasAnyFlag(slYellowBlinking | slGreen), 3);
    case -27:
        return LitOrDark(signal.HasAnyFlag(slPermissive), 3);
    case -21:
        return signal.GetLineLampFrame();
    case -12:
        return LitOrDark(signal.HasAnyFlag(slInvitation) && blink, 2);
    case 21:
        return LitOrDark(TrainRouteOpen(signal) || (signal.HasAnyFlag(slInvitation) && blink), 3);
    case 22:
        return LitOrDark(signal.IsWhiteForShunting(), 2);
    case 23:
        return LitOrDark(signal.HasAnyFlag(slWhite8), 2);
    case 24:
        return LitOrDark(TrainRouteOpen(signal), 3);
    default:
        return 0;
    }
}

int16_t SectionLamp(TCellAlgorithm algorithm, const TSection& section, bool blink)
{
    switch (algorithm) {
    case -32:
        return section.GetLineLampFrame(rgOdd);
    case -31:
        return section.GetLineLampFrame(rgEven);
    case -22:
        return section.IsOccupied() ? 1 : 2;
    case -14:
        if (section.HasAnyFlag(sfBarrierOn))
            return 1;
        return LitOrDark(section.HasAnyFlag(sfBarrierRequested) && blink, 2);
    default:
        return 0;
    }
}

int16_t PostLamp(TCellAlgorithm algorithm, const TEC& post, bool blink)
{
    switch (algorithm) {
    case -34:
        if (!post.HasAnyFlag(efPowerCut))
            return 2;
        // Blinks while the cut-off delay runs, steady once the power is off.
        return LitOrDark(post.HasAnyFlag(efPowerOff) || (post.SwitchesOffTimer > 0 && blink), 1);
    case -30:
        return LitOrDark(post.HasAnyFlag(efAutomation2Active) || (post.HasAnyFlag(efAutomation2On) && blink), 2);
    case -29:
        return LitOrDark(post.HasAnyFlag(efAutomation1Active) || (post.HasAnyFlag(efAutomation1On) && blink), 2);
    case -13:
        return LitOrDark(post.IRTimer > 0 || (post.HasAnyFlag(efArtificialRelease) && blink), 1);
    case -11:
        return LitOrDark(post.HasAnyFlag(efNoSwitchRequests), 1);
    case -10:
        return LitOrDark(post.HasAnyFlag(efCancel60), 1);
    case -9:
        return LitOrDark(post.HasAnyFlag(efCancel6), 1);
    case -8:
        return LitOrDark(post.HasAnyFlag(efCancel210), 1);
    case -7:
        return LitOrDark(post.HasAnyFlag(efGroupCancel), 1);
    // The route being typed, by its direction and kind.
    case -6:
        return LitOrDark(post.HasAllFlags(efEven | efTrain), 3);
    case -5:
        return LitOrDark(post.HasAllFlags(efEven | efShunting), 2);
    case -4:
        return LitOrDark(post.HasAllFlags(efOdd | efShunting), 2);
    case -3:
        return LitOrDark(post.HasAllFlags(efOdd | efTrain), 3);
    default:
        return 0;
    }
}

int16_t RegionLamp(TCellAlgorithm algorithm, const TRegion& region, bool blink)
{
    switch (algorithm) {
    case -44:
        return LitOrDark(region.HasAnyFlag(rgEven | rgDeparture2) &&
                             region.HasAnyFlag(rgTrainOnStage | rgStaffReleased | rgDeparture2),
                         1);
    case -43:
        return LitOrDark(region.HasAnyFlag(rgOdd | rgDeparture1) &&
                             region.HasAnyFlag(rgTrainOnStage | rgStaffReleased | rgDeparture1),
                         1);
    case -42:
        return LitOrDark(region.HasAllFlags(rgTrainOnStage | rgEven), 1);
    case -41:
        return LitOrDark(region.HasAllFlags(rgTrainOnStage | rgOdd), 1);
    case -40:
        return LitOrDark(region.HasAllFlags(rgAssent | rgStaffLock2 | rgEven) && !region.HasAnyFlag(rgStaffReleased), 3);
    case -39:
        return LitOrDark(region.HasAllFlags(rgAssent | rgStaffLock1 | rgOdd) && !region.HasAnyFlag(rgStaffReleased), 3);
    case -38:
        return LitOrDark(region.HasAllFlags(rgAssent | rgEven), 2);
    case -37:
        return LitOrDark(region.HasAllFlags(rgAssent | rgOdd), 2);
    case -36:
        return LitOrDark(region.HasAllFlags(rgArrivalFixed | rgEven), 2);
    case -35:
        return LitOrDark(region.HasAllFlags(rgArrivalFixed | rgOdd), 2);
    // A direction lamp also blinks while an assent stands for the other direction.
    case -26:
        return LitOrDark(region.HasAnyFlag(rgEven) || (region.HasAllFlags(rgAssent | rgOdd) && blink), 3);
    case -25:
        return LitOrDark(region.HasAnyFlag(rgEven), 2);
    case -24:
        return LitOrDark(region.HasAnyFlag(rgOdd) || (region.HasAllFlags(rgAssent | rgEven) && blink), 3);
    case -23:
        return LitOrDark(region.HasAnyFlag(rgOdd), 2);
    case -2:
        // Lit while handed over; blinking while the take-back delay runs.
        return LitOrDark(region.IsHandedOver() != (region.TimeToUnlocking > 0 && !blink), 1);
    default:
        return 0;
    }
}

int16_t SwitchLamp(TCellAlgorithm algorithm, const TPult& pult, const TSwitch& sw, bool blink)
{
    switch (algorithm) {
    case -1:
        if ((sw.HasAnyFlag(swAutoReturnPlus) && sw.ControlledPlus()) ||
            (sw.HasAnyFlag(swAutoReturnMinus) && sw.ControlledMinus()))
            return 2;
        return LitOrDark(blink && !sw.IsLocked(), 1);
    case 5:
        return LitOrDark(sw.ControlledPlus() && ShowsSwitchPosition(pult, sw, sw.KeyPlus()), 3);
    case 6:
        return LitOrDark(!sw.ControlledPlus() && !sw.ControlledMinus(), 1);
    default:
        return 0;
    }
}

int16_t CrossingLamp(TCellAlgorithm algorithm, const TCrossing& crossing, bool blink)
{
    switch (algorithm) {
    case -47:
        return LitOrDark(crossing.HasAnyFlag(crBarrierOn), 1);
    case -46:
        return LitOrDark(crossing.HasAnyFlag(crLampLit) || (crossing.HasAnyFlag(crLampBlinking) && blink), 1);
    case -45:
        if (crossing.HasAnyFlag(crClosed) || (crossing.ActivationDateTime > 0 && blink))
            return crossing.HasAnyFlag(crClosedByOfficer | crButtonHeld) ? 1 : 2;
        return Dark;
    default:
        return 0;
    }
}

}  // namespace

void TPultCell::LoadFromXml(const TXmlNode& node)
{
    TPointedObject::LoadFromXml(node);
    Section1 = hv::ReadInt16(node, "Section1", -1);
    Section2 = hv::ReadInt16(node, "Section2", -1);
    Signal1 = hv::ReadInt16(node, "Signal1", -1);
    Signal2 = hv::ReadInt16(node, "Signal2", -1);
    Switch = hv::ReadInt16(node, "Switch", -1);
    EC = hv::ReadInt16(node, "EC", -1);
    Region = hv::ReadInt16(node, "Region", -1);
    Crossing = hv::ReadInt16(node, "Crossing", -1);
    Algorithm = hv::ReadInt16(node, "Algorithm", 0);
    SealDateTime = node.ReadAttributeFloat("SealDateTime", 0);
    CellHintIndex = hv::ReadInt32(node, "CellHintIndex", -1);

    // A layer the document does not describe stays empty.
    SubBlockLayers.fill(TSubBlockLayer{});
    for (const TXmlNode* child : node.RequiredNode("SubBlockLayers").ChildElements()) {
        const int64_t id = child->ReadAttributeInteger("ID", 0);
        if (id < 0 || id >= LayerCount)
            continue;
        TSubBlockLayer& layer = SubBlockLayers[static_cast<size_t>(id)];
        layer.SubBlock = hv::ReadInt16(*child, "SubBlock", -1);
        layer.Phase = hv::ReadInt16(*child, "Phase", 0);
    }
}

void TPultCell::SaveToXml(TXmlNode& node) const
{
    TPointedObject::SaveToXml(node);
    node.WriteAttributeInteger("Section1", Section1);
    node.WriteAttributeInteger("Section2", Section2);
    node.WriteAttributeInteger("Signal1", Signal1);
    node.WriteAttributeInteger("Signal2", Signal2);
    node.WriteAttributeInteger("Switch", Switch);
    node.WriteAttributeInteger("EC", EC);
    node.WriteAttributeInteger("Region", Region);
    node.WriteAttributeInteger("Crossing", Crossing);
    node.WriteAttributeInteger("Algorithm", Algorithm);
    node.WriteAttributeFloat("SealDateTime", SealDateTime);
    node.WriteAttributeInteger("CellHintIndex", CellHintIndex);

    TXmlNode* layers = node.NodeNew("SubBlockLayers");
    for (int i = 0; i < LayerCount; ++i) {
        const TSubBlockLayer& layer = SubBlockLayers[static_cast<size_t>(i)];
        if (layer.SubBlock < 0)
            continue;
        TXmlNode* child = layers->NodeNew("SubBlockLayer");
        child->WriteAttributeInteger("ID", i);
        child->WriteAttributeInteger("SubBlock", layer.SubBlock);
        child->WriteAttributeInteger("Phase", layer.Phase);
    }
}

const TSubBlockLayer* TPultCell::GetLayer(int layer) const { return LayerAt(SubBlockLayers, layer); }

int16_t TPultCell::GetLayerBlock(int layer) const
{
    const TSubBlockLayer* l = GetLayer(layer);
    if (!l)
        return -1;
    // A switch key with its red cap on shows the capped key, the picture block behind it.
    if (layer == 3 && Algorithm == 4)
        if (const TSwitch* sw = GetPult() ? GetPult()->GetSwitch(Switch) : nullptr; sw && sw->HasRedCap())
            return static_cast<int16_t>(l->SubBlock + 1);
    return l->SubBlock;
}

void TPultCell::SetLayerPhase(int layer, int16_t value)
{
    if (layer >= 0 && layer < LayerCount)
        SubBlockLayers[static_cast<size_t>(layer)].Phase = value;
}

bool TPultCell::IsCap() const
{
    const int16_t block = GetLayerBlock(3);
    return block >= FirstCapBlock && block <= LastCapBlock;
}

bool TPultCell::IsRegisterCap() const
{
    const int16_t block = GetLayerBlock(3);
    return block >= FirstCapBlock && block <= LastRegisterCapBlock;
}

TRegion* TPultCell::GetLinkedRegion(const TPult& pult) const
{
    const TEC* post = pult.GetEC(EC);
    return post ? post->GetRegion(Region) : nullptr;
}

void TPultCell::Click(int x)
{
    TPult* pult = GetPult();
    if (!pult)
        return;
    TSection* section = pult->GetSection(Section1);
    TSignal* signal = pult->GetSignal(Signal1);
    TSwitch* sw = pult->GetSwitch(Switch);
    TEC* post = pult->GetEC(EC);
    TRegion* region = GetLinkedRegion(*pult);
    TCrossing* crossing = pult->GetCrossing(Crossing);
    // A link that names nothing makes the press do nothing.
    auto onSection = [section](auto action) { if (section) action(*section); };
    auto onSignal = [signal](auto action) { if (signal) action(*signal); };
    auto onSwitch = [sw](auto action) { if (sw) action(*sw); };
    auto onPost = [post](auto action) { if (post) action(*post); };
    auto onRegion = [region](auto action) { if (region) action(*region); };
    auto onCrossing = [crossing](auto action) { if (crossing) action(*crossing); };
    auto onApproachRegion = [signal](auto action) {
        if (TRegion* approach = signal ? signal->GetApproachRegion() : nullptr)
            action(*approach, signal->EC);
    };

    switch (Algorithm) {
    case 0:
    case -22:
    case -31:
    case -32:
        // The administrator's occupancy toggle.
        if (GetGame().ToggleByAdmin)
            onSection([](TSection& s) { s.ToggleOccupied(); });
        break;
    case 1:
    case 22:
    case 23:
        onSignal([](TSignal& s) { s.PressButton(rfShunting); });
        break;
    case 2:
    case 3:
    case 21:
    case 24:
        onSignal([](TSignal& s) { s.PressButton(rfTrain); });
        break;
    case 4:
    case 5:
        // The left half of the key turns it to plus, the right half to minus.
        onSwitch([x](TSwitch& s) { s.SetKey(x < 8 ? skPlus : skMinus, true); });
        break;
    case 6:
        onSwitch([](TSwitch& s) { s.SetKey(skMiddle, true); });
        break;
    case 7:
        onSwitch([](TSwitch& s) { s.AuxThrowButton(); });
        break;
    case 8:
        onRegion([](TRegion& r) { r.ToggleIndication(); });
        break;
    case 9:
        onRegion([](TRegion& r) { r.HandOver(); });
        break;
    case 10:
        onRegion([](TRegion& r) { r.TakeBack(); });
        break;
    case 11:
        onSection([](TSection& s) { s.ArtificialRelease(); });
        break;
    case 12:
        onPost([](TEC& p) { p.ArtificialReleaseButton(); });
        break;
    case 13:
        onSection([](TSection& s) { s.SwitchBarrierOn(); });
        break;
    case 14:
        onSection([](TSection& s) { s.ClearBarrier(); });
        break;
    case 15:
        onPost([](TEC& p) { p.ToggleGroupCancel(); });
        break;
    case 16:
        onPost([](TEC& p) { p.ResetRouteSetting(); });
        break;
    case 18:
        onPost([](TEC& p) { p.ToggleFlags(efNoSwitchRequests); });
        break;
    case 19:
        onSignal([](TSignal& s) { s.InvitationButtonDown(); });
        break;
    case 20:
        pult->ToggleFlags(pfBellOff);
        pult->UpdateSwitchingAlarm();
        break;
    case 25:
        onPost([](TEC& p) { p.SwitchPowerButton(); });
        break;
    case 26:
        pult->ToggleFlags(pfBell);
        pult->UpdateBell();
        break;
    case 27:
        pult->GetDiesel().Start();
        break;
    case 28:
        pult->GetDiesel().Stop();
        break;
    case 29:
        onRegion([](TRegion& r) { r.StaffButton1(); });
        break;
    case 30:
        onRegion([](TRegion& r) { r.StaffButton2(); });
        break;
    case 31:
        onPost([](TEC& p) { p.ToggleAutomation1(); });
        break;
    case 32:
        onPost([](TEC& p) { p.ToggleAutomation2(); });
        break;
    case 33:
        onSignal([](TSignal& s) { s.ReverseApproachLine(true); });
        break;
    case 34:
        onApproachRegion([](TRegion& r, int ecId) { r.AuxButton1Down(ecId); });
        break;
    case 35:
        onApproachRegion([](TRegion& r, int ecId) { r.AuxButton2Down(ecId); });
        break;
    case 36:
        onSignal([](TSignal& s) { s.ReverseApproachLine(false); });
        break;
    case 37:
        onRegion([](TRegion& r) { r.FixArrivalButton(rgOdd); });
        break;
    case 38:
        onRegion([](TRegion& r) { r.FixArrivalButton(rgEven); });
        break;
    case 39:
        onRegion([](TRegion& r) { r.GiveAssent(rgOdd); });
        break;
    case 40:
        onRegion([](TRegion& r) { r.GiveAssent(rgEven); });
        break;
    case 41:
        onRegion([](TRegion& r) { r.CancelAssent(rgOdd); });
        break;
    case 42:
        onRegion([](TRegion& r) { r.CancelAssent(rgEven); });
        break;
    // Arrival is given to the post at the far end of the direction.
    case 43:
        if (post && region)
            region->GiveArrival(rgOdd, post->Station2);
        break;
    case 44:
        if (post && region)
            region->GiveArrival(rgEven, post->Station1);
        break;
    case 45:
        onRegion([](TRegion& r) { r.StaffRelease(rgOdd); });
        break;
    case 46:
        onRegion([](TRegion& r) { r.StaffRelease(rgEven); });
        break;
    case 47:
        onPost([](TEC& p) { p.ToggleSettingCancel(); });
        break;
    case 48:
        // Held: the release decides whether the officer's closure latches.
        onCrossing([](TCrossing& c) {
            c.IncludeFlags(crButtonHeld);
            c.Close(0);
        });
        break;
    case 49:
        onCrossing([](TCrossing& c) { c.Close(crManualClosure); });
        break;
    case 50:
        onCrossing([](TCrossing& c) { c.ReleaseManualClosure(); });
        break;
    default:
        // 17, the lamps and indicators, and every number outside the table.
        break;
    }
}

int16_t TPultCell::GetLayerFrame(int layer) const
{
    const TSubBlockLayer* l = GetLayer(layer);
    if (!l)
        return Dark;
    // An empty layer shows its Phase as it stands: -1 unless the document gave one.
    if (l->SubBlock < 0)
        return l->Phase;
    const TPult* pult = GetPult();
    if (!pult)
        return l->Phase;
    int16_t offset = 0;
    switch (layer) {
    case 0:
    case 1:
        offset = TrackOffset(*pult, layer);
        break;
    case 2:
        offset = LampOffset(*pult);
        break;
    case 3:
        offset = ButtonOffset(*pult);
        break;
    default:
        break;
    }
    return static_cast<int16_t>(l->Phase + offset);
}

int16_t TPultCell::TrackOffset(const TPult& pult, int layer) const
{
    const bool track = Algorithm == 0 || InRange(Algorithm, 21, 25) || Algorithm == -27 || Algorithm == -28 ||
                       (layer == 0 && Algorithm == -14);
    if (!track)
        return 0;
    const bool first = layer == 0;
    // Each layer draws its own section with its own half of the cell flags.
    const uint16_t cellFlags = static_cast<uint16_t>(first ? Flags & 0xFFFF : Flags >> 16);
    if (const TSection* section = pult.GetSection(first ? Section1 : Section2))
        return section->GetTrackFrame(cellFlags);
    if (const TSignal* signal = pult.GetSignal(first ? Signal1 : Signal2))
        return signal->GetTrackFrame();
    return 0;
}

int16_t TPultCell::LampOffset(const TPult& pult) const
{
    const bool blink = pult.HasAnyFlag(pfBlinkPhase);
    const TSection* section = pult.GetSection(Section1);
    const TSignal* signal = pult.GetSignal(Signal1);
    const TSwitch* sw = pult.GetSwitch(Switch);
    const TEC* post = pult.GetEC(EC);
    const TRegion* region = GetLinkedRegion(pult);
    const TCrossing* crossing = pult.GetCrossing(Crossing);
    const TDiesel& diesel = pult.GetDiesel();
    // A lamp linked to nothing stays dark.
    switch (Algorithm) {
    case -47:
    case -46:
    case -45:
        return crossing ? CrossingLamp(Algorithm, *crossing, blink) : Dark;
    case -44:
    case -43:
    case -42:
    case -41:
    case -40:
    case -39:
    case -38:
    case -37:
    case -36:
    case -35:
    case -26:
    case -25:
    case -24:
    case -23:
    case -2:
        return region ? RegionLamp(Algorithm, *region, blink) : Dark;
    case -34:
    case -30:
    case -29:
    case -13:
    case -11:
    case -10:
    case -9:
    case -8:
    case -7:
    case -6:
    case -5:
    case -4:
    case -3:
        return post ? PostLamp(Algorithm, *post, blink) : Dark;
    case -33:
        return LitOrDark(pult.HasAnyFlag(pfLongSwitching), 1);
    case -32:
    case -31:
    case -22:
    case -14:
        return section ? SectionLamp(Algorithm, *section, blink) : Dark;
    case -28:
    case -27:
    case -21:
    case -12:
    case 21:
    case 22:
    case 23:
    case 24:
        return signal ? SignalLamp(Algorithm, *signal, blink) : Dark;
    case -20:
        return LitOrDark(diesel.IsFuelLow(), 1);
    case -19:
        return LitOrDark(diesel.Started, 3);
    case -18:
        return LitOrDark(pult.HasAnyFlag(pfLamp4), 1);
    case -17:
        return LitOrDark(pult.HasAnyFlag(pfLamp3), 2);
    case -16:
        return LitOrDark(pult.HasAnyFlag(pfLamp2), 1);
    case -15:
        return LitOrDark(pult.HasAnyFlag(pfLamp1), 2);
    case -1:
    case 5:
    case 6:
        return sw ? SwitchLamp(Algorithm, pult, *sw, blink) : Dark;
    default:
        return 0;
    }
}

bool TPultCell::IsLatchedOn(const TPult& pult) const
{
    const TEC* post = pult.GetEC(EC);
    switch (Algorithm) {
    case 9: {
        const TRegion* region = GetLinkedRegion(pult);
        return region && region->HasAnyFlag(rgHandOverButton);
    }
    case 18:
        return post && post->HasAnyFlag(efNoSwitchRequests);
    case 20:
        return pult.HasAnyFlag(pfBellOff);
    case 25:
        return post && post->HasAnyFlag(efPowerCut);
    case 26:
        return pult.HasAnyFlag(pfBell);
    case 31:
        return post && post->HasAnyFlag(efAutomation1On);
    case 32:
        return post && post->HasAnyFlag(efAutomation2On);
    case 47:
        return post && post->HasAnyFlag(efSettingCancel);
    case 48: {
        const TCrossing* crossing = pult.GetCrossing(Crossing);
        return crossing && crossing->HasAnyFlag(crClosedByOfficer);
    }
    default:
        return false;
    }
}

int16_t TPultCell::ButtonOffset(const TPult& pult) const
{
    const bool button = InRange(Algorithm, 1, 3) || InRange(Algorithm, 7, 20) || InRange(Algorithm, 25, 28) ||
                        InRange(Algorithm, 31, 50);
    if (button) {
        const bool pressed = pult.PressedCell == TSmallPoint{X, Y};
        return pressed || IsLatchedOn(pult) ? 1 : 0;
    }

    const TSignal* signal1 = pult.GetSignal(Signal1);
    const TSignal* signal2 = pult.GetSignal(Signal2);
    const TSwitch* sw = pult.GetSwitch(Switch);
    const bool blink = pult.HasAnyFlag(pfBlinkPhase);
    switch (Algorithm) {
    case 4:
        // The key's picture: turned to plus, to minus, or in the middle (also with both bits).
        if (!sw)
            return 0;
        if (sw->KeyPlus() != sw->KeyMinus())
            return sw->KeyPlus() ? 1 : 2;
        return 0;
    case 5:
        return LitOrDark(sw && sw->ControlledMinus() && ShowsSwitchPosition(pult, *sw, sw->KeyMinus()), 2);
    case 21:
    case 22:
    case 23:
    case -28:
    case -27:
    case -21:
        return signal2 ? SignalLamp(Algorithm, *signal2, blink) : Dark;
    case 24:
        return LitOrDark(signal1 && signal1->HasAnyFlag(slRed), 1);
    case -25:
    case -23: {
        const TEC* post = pult.GetEC(EC);
        const TRegion* region = GetLinkedRegion(pult);
        if (!post || !region)
            return Dark;
        return region->IsReverseBlocked(Algorithm == -25 ? post->Station1 : post->Station2, true) ? 1 : 2;
    }
    default:
        return 0;
    }
}

std::string TPultCell::GetHint() const
{
    std::string hint(hv::CellHintText(CellHintIndex));
    const TPult* pult = GetPult();
    if (!pult)
        return hint;

    if (const TEC* post = pult->GetEC(EC)) {
        std::string line = post->Name;
        if (const TRegion* region = post->GetRegion(Region))
            line += " " + region->Name;
        AddHintLine(hint, line);
    }
    AddObjectLine(hint, pult->GetSection(Section1));
    if (Section2 != Section1)
        AddObjectLine(hint, pult->GetSection(Section2));
    const TSignal* signal1 = pult->GetSignal(Signal1);
    if (signal1 && !signal1->HasAnyFlag(sgNoHint))
        AddObjectLine(hint, signal1);
    if (Signal2 != Signal1)
        if (const TSignal* signal2 = pult->GetSignal(Signal2); signal2 && !signal2->HasAnyFlag(sgNoHint))
            AddObjectLine(hint, signal2);
    if (const TSwitch* sw = pult->GetSwitch(Switch))
        AddHintLine(hint, sw->GetHintTitle() + " " + sw->GetFullName());
    AddObjectLine(hint, pult->GetCrossing(Crossing));
    return hint;
}

std::string TPultCell::GetSealText() const
{
    std::string text = GetLayerFrame(3) == spSealed ? "Навешена" : "Снята";
    text += ' ';
    if (SealDateTime == 0)
        text += "с начала симуляции";
    else
        text += hv::FormatDDMM(SealDateTime) + " в " + hv::FormatHHMM(SealDateTime);
    return text;
}

void TPultCell::SetSeal()
{
    SubBlockLayers[3].Phase = spSealed;
    SealDateTime = GetGame().CurrentDateTime;
    GetGame().SealRegister().SealsChanged();
}

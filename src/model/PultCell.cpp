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
    case caGreenLamp:
        return LitOrDark(signal.HasAnyFlag(slYellowBlinking | slGreen), 3);
    case caProceedLamp:
        return LitOrDark(signal.HasAnyFlag(slPermissive), 3);
    case caLineSignalLamp:
        return signal.GetLineLampFrame();
    case caInvitationLamp:
        return LitOrDark(signal.HasAnyFlag(slInvitation) && blink, 2);
    case caTrainSignal:
        return LitOrDark(TrainRouteOpen(signal) || (signal.HasAnyFlag(slInvitation) && blink), 3);
    case caShuntingSignal:
        return LitOrDark(signal.IsWhiteForShunting(), 2);
    case caShuntingSignalWhite8:
        return LitOrDark(signal.HasAnyFlag(slWhite8), 2);
    case caTrainSignalWithRed:
        return LitOrDark(TrainRouteOpen(signal), 3);
    default:
        return 0;
    }
}

int16_t SectionLamp(TCellAlgorithm algorithm, const TSection& section, bool blink)
{
    switch (algorithm) {
    case caOddLineLamp:
        return section.GetLineLampFrame(rgOdd);
    case caEvenLineLamp:
        return section.GetLineLampFrame(rgEven);
    case caOccupancyLamp:
        return section.IsOccupied() ? 1 : 2;
    case caBarrierLamp:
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
    case caSwitchPowerLamp:
        if (!post.HasAnyFlag(efPowerCut))
            return 2;
        // Blinks while the cut-off delay runs, steady once the power is off.
        return LitOrDark(post.HasAnyFlag(efPowerOff) || (post.SwitchesOffTimer > 0 && blink), 1);
    case caAutomation2Lamp:
        return LitOrDark(post.HasAnyFlag(efAutomation2Active) || (post.HasAnyFlag(efAutomation2On) && blink), 2);
    case caAutomation1Lamp:
        return LitOrDark(post.HasAnyFlag(efAutomation1Active) || (post.HasAnyFlag(efAutomation1On) && blink), 2);
    case caArtificialReleaseLamp:
        return LitOrDark(post.IRTimer > 0 || (post.HasAnyFlag(efArtificialRelease) && blink), 1);
    case caSwitchRequestsOffLamp:
        return LitOrDark(post.HasAnyFlag(efNoSwitchRequests), 1);
    case caCancel60Lamp:
        return LitOrDark(post.HasAnyFlag(efCancel60), 1);
    case caCancel6Lamp:
        return LitOrDark(post.HasAnyFlag(efCancel6), 1);
    case caCancel210Lamp:
        return LitOrDark(post.HasAnyFlag(efCancel210), 1);
    case caGroupCancelLamp:
        return LitOrDark(post.HasAnyFlag(efGroupCancel), 1);
    // The route being typed, by its direction and kind.
    case caEvenTrainTypingLamp:
        return LitOrDark(post.HasAllFlags(efEven | efTrain), 3);
    case caEvenShuntingTypingLamp:
        return LitOrDark(post.HasAllFlags(efEven | efShunting), 2);
    case caOddShuntingTypingLamp:
        return LitOrDark(post.HasAllFlags(efOdd | efShunting), 2);
    case caOddTrainTypingLamp:
        return LitOrDark(post.HasAllFlags(efOdd | efTrain), 3);
    default:
        return 0;
    }
}

int16_t RegionLamp(TCellAlgorithm algorithm, const TRegion& region, bool blink)
{
    switch (algorithm) {
    case caEvenDepartureLamp:
        return LitOrDark(region.HasAnyFlag(rgEven | rgDeparture2) &&
                             region.HasAnyFlag(rgTrainOnStage | rgStaffReleased | rgDeparture2),
                         1);
    case caOddDepartureLamp:
        return LitOrDark(region.HasAnyFlag(rgOdd | rgDeparture1) &&
                             region.HasAnyFlag(rgTrainOnStage | rgStaffReleased | rgDeparture1),
                         1);
    case caEvenTrainOnStageLamp:
        return LitOrDark(region.HasAllFlags(rgTrainOnStage | rgEven), 1);
    case caOddTrainOnStageLamp:
        return LitOrDark(region.HasAllFlags(rgTrainOnStage | rgOdd), 1);
    case caEvenStaffLockLamp:
        return LitOrDark(region.HasAllFlags(rgAssent | rgStaffLock2 | rgEven) && !region.HasAnyFlag(rgStaffReleased), 3);
    case caOddStaffLockLamp:
        return LitOrDark(region.HasAllFlags(rgAssent | rgStaffLock1 | rgOdd) && !region.HasAnyFlag(rgStaffReleased), 3);
    case caEvenAssentLamp:
        return LitOrDark(region.HasAllFlags(rgAssent | rgEven), 2);
    case caOddAssentLamp:
        return LitOrDark(region.HasAllFlags(rgAssent | rgOdd), 2);
    case caEvenArrivalFixedLamp:
        return LitOrDark(region.HasAllFlags(rgArrivalFixed | rgEven), 2);
    case caOddArrivalFixedLamp:
        return LitOrDark(region.HasAllFlags(rgArrivalFixed | rgOdd), 2);
    // A direction lamp also blinks while an assent stands for the other direction.
    case caEvenDirectionAssentLamp:
        return LitOrDark(region.HasAnyFlag(rgEven) || (region.HasAllFlags(rgAssent | rgOdd) && blink), 3);
    case caEvenDirectionLamp:
        return LitOrDark(region.HasAnyFlag(rgEven), 2);
    case caOddDirectionAssentLamp:
        return LitOrDark(region.HasAnyFlag(rgOdd) || (region.HasAllFlags(rgAssent | rgEven) && blink), 3);
    case caOddDirectionLamp:
        return LitOrDark(region.HasAnyFlag(rgOdd), 2);
    case caHandOverLamp:
        // Lit while handed over; blinking while the take-back delay runs.
        return LitOrDark(region.IsHandedOver() != (region.TimeToUnlocking > 0 && !blink), 1);
    default:
        return 0;
    }
}

int16_t SwitchLamp(TCellAlgorithm algorithm, const TPult& pult, const TSwitch& sw, bool blink)
{
    switch (algorithm) {
    case caSwitchAutoReturnLamp:
        if ((sw.HasAnyFlag(swAutoReturnPlus) && sw.ControlledPlus()) ||
            (sw.HasAnyFlag(swAutoReturnMinus) && sw.ControlledMinus()))
            return 2;
        return LitOrDark(blink && !sw.IsLocked(), 1);
    case caSwitchKeyWithLamps:
        return LitOrDark(sw.ControlledPlus() && ShowsSwitchPosition(pult, sw, sw.KeyPlus()), 3);
    case caSwitchKeyMiddle:
        return LitOrDark(!sw.ControlledPlus() && !sw.ControlledMinus(), 1);
    default:
        return 0;
    }
}

int16_t CrossingLamp(TCellAlgorithm algorithm, const TCrossing& crossing, bool blink)
{
    switch (algorithm) {
    case caCrossingBarrierLamp:
        return LitOrDark(crossing.HasAnyFlag(crBarrierOn), 1);
    case caCrossingWarningLamp:
        return LitOrDark(crossing.HasAnyFlag(crLampLit) || (crossing.HasAnyFlag(crLampBlinking) && blink), 1);
    case caCrossingClosedLamp:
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

int16_t TPultCell::KeyBlock() const
{
    // A switch key with its red cap on shows the capped key, the picture block behind it.
    const int16_t block = SubBlockLayers[3].SubBlock;
    if (const TSwitch* sw = GetPult() ? GetPult()->GetSwitch(Switch) : nullptr; sw && sw->HasRedCap())
        return static_cast<int16_t>(block + 1);
    return block;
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
    case caTrack:
    case caOccupancyLamp:
    case caEvenLineLamp:
    case caOddLineLamp:
        // The administrator's occupancy toggle.
        if (GetGame().ToggleByAdmin)
            onSection([](TSection& s) { s.ToggleOccupied(); });
        break;
    case caShuntingButton:
    case caShuntingSignal:
    case caShuntingSignalWhite8:
        onSignal([](TSignal& s) { s.PressButton(rfShunting); });
        break;
    case caTrainButton:
    case caTrainButtonUncapped:
    case caTrainSignal:
    case caTrainSignalWithRed:
        onSignal([](TSignal& s) { s.PressButton(rfTrain); });
        break;
    case caSwitchKey:
    case caSwitchKeyWithLamps:
        // The left half of the key turns it to plus, the right half to minus.
        onSwitch([x](TSwitch& s) { s.SetKey(x < 8 ? skPlus : skMinus, true); });
        break;
    case caSwitchKeyMiddle:
        onSwitch([](TSwitch& s) { s.SetKey(skMiddle, true); });
        break;
    case caAuxThrow:
        onSwitch([](TSwitch& s) { s.AuxThrowButton(); });
        break;
    case caSwitchIndication:
        onRegion([](TRegion& r) { r.ToggleIndication(); });
        break;
    case caHandOver:
        onRegion([](TRegion& r) { r.HandOver(); });
        break;
    case caTakeBack:
        onRegion([](TRegion& r) { r.TakeBack(); });
        break;
    case caSectionRelease:
        onSection([](TSection& s) { s.ArtificialRelease(); });
        break;
    case caArtificialRelease:
        onPost([](TEC& p) { p.ArtificialReleaseButton(); });
        break;
    case caBarrierOn:
        onSection([](TSection& s) { s.SwitchBarrierOn(); });
        break;
    case caBarrierOff:
        onSection([](TSection& s) { s.ClearBarrier(); });
        break;
    case caGroupCancel:
        onPost([](TEC& p) { p.ToggleGroupCancel(); });
        break;
    case caSettingReset:
        onPost([](TEC& p) { p.ResetRouteSetting(); });
        break;
    case caSwitchRequestsOff:
        onPost([](TEC& p) { p.ToggleFlags(efNoSwitchRequests); });
        break;
    case caInvitation:
        onSignal([](TSignal& s) { s.InvitationButtonDown(); });
        break;
    case caBellOff:
        pult->ToggleFlags(pfBellOff);
        pult->UpdateSwitchingAlarm();
        break;
    case caSwitchPower:
        onPost([](TEC& p) { p.SwitchPowerButton(); });
        break;
    case caBell:
        pult->ToggleFlags(pfBell);
        pult->UpdateBell();
        break;
    case caDieselStart:
        pult->GetDiesel().Start();
        break;
    case caDieselStop:
        pult->GetDiesel().Stop();
        break;
    case caStaffButton1:
        onRegion([](TRegion& r) { r.StaffButton1(); });
        break;
    case caStaffButton2:
        onRegion([](TRegion& r) { r.StaffButton2(); });
        break;
    case caAutomation1:
        onPost([](TEC& p) { p.ToggleAutomation1(); });
        break;
    case caAutomation2:
        onPost([](TEC& p) { p.ToggleAutomation2(); });
        break;
    case caLineReverse:
        onSignal([](TSignal& s) { s.ReverseApproachLine(true); });
        break;
    case caAuxButton1:
        onApproachRegion([](TRegion& r, int ecId) { r.AuxButton1Down(ecId); });
        break;
    case caAuxButton2:
        onApproachRegion([](TRegion& r, int ecId) { r.AuxButton2Down(ecId); });
        break;
    case caAuxLineReverse:
        onSignal([](TSignal& s) { s.ReverseApproachLine(false); });
        break;
    case caFixArrivalOdd:
        onRegion([](TRegion& r) { r.FixArrivalButton(rgOdd); });
        break;
    case caFixArrivalEven:
        onRegion([](TRegion& r) { r.FixArrivalButton(rgEven); });
        break;
    case caGiveAssentOdd:
        onRegion([](TRegion& r) { r.GiveAssent(rgOdd); });
        break;
    case caGiveAssentEven:
        onRegion([](TRegion& r) { r.GiveAssent(rgEven); });
        break;
    case caCancelAssentOdd:
        onRegion([](TRegion& r) { r.CancelAssent(rgOdd); });
        break;
    case caCancelAssentEven:
        onRegion([](TRegion& r) { r.CancelAssent(rgEven); });
        break;
    // Arrival is given to the post at the far end of the direction.
    case caGiveArrivalOdd:
        if (post && region)
            region->GiveArrival(rgOdd, post->Station2);
        break;
    case caGiveArrivalEven:
        if (post && region)
            region->GiveArrival(rgEven, post->Station1);
        break;
    case caStaffReleaseOdd:
        onRegion([](TRegion& r) { r.StaffRelease(rgOdd); });
        break;
    case caStaffReleaseEven:
        onRegion([](TRegion& r) { r.StaffRelease(rgEven); });
        break;
    case caSettingCancel:
        onPost([](TEC& p) { p.ToggleSettingCancel(); });
        break;
    case caCrossingClosing:
        // Held: the release decides whether the officer's closure latches.
        onCrossing([](TCrossing& c) {
            c.IncludeFlags(crButtonHeld);
            c.Close(0);
        });
        break;
    case caCrossingManualClosure:
        onCrossing([](TCrossing& c) { c.Close(crManualClosure); });
        break;
    case caCrossingManualRelease:
        onCrossing([](TCrossing& c) { c.ReleaseManualClosure(); });
        break;
    default:
        // caNoCommand, the lamps and indicators, and every number outside the table.
        break;
    }
}

int16_t TPultCell::IndicatedFrame(int layer, int16_t phase) const
{
    const TPult* pult = GetPult();
    if (!pult)
        return phase;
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
    return static_cast<int16_t>(phase + offset);
}

int16_t TPultCell::TrackOffset(const TPult& pult, int layer) const
{
    // The signal cells and the switch power button draw track too.
    const bool track = Algorithm == caTrack || IsSignalCell(Algorithm) || Algorithm == caSwitchPower ||
                       Algorithm == caProceedLamp || Algorithm == caGreenLamp ||
                       (layer == 0 && Algorithm == caBarrierLamp);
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
    // A lamp linked to nothing stays dark. Each lamp looks up only the object it shows: this runs
    // for every cell on every tick.
    switch (Algorithm) {
    case caCrossingBarrierLamp:
    case caCrossingWarningLamp:
    case caCrossingClosedLamp:
        if (const TCrossing* crossing = pult.GetCrossing(Crossing))
            return CrossingLamp(Algorithm, *crossing, blink);
        return Dark;
    case caEvenDepartureLamp:
    case caOddDepartureLamp:
    case caEvenTrainOnStageLamp:
    case caOddTrainOnStageLamp:
    case caEvenStaffLockLamp:
    case caOddStaffLockLamp:
    case caEvenAssentLamp:
    case caOddAssentLamp:
    case caEvenArrivalFixedLamp:
    case caOddArrivalFixedLamp:
    case caEvenDirectionAssentLamp:
    case caEvenDirectionLamp:
    case caOddDirectionAssentLamp:
    case caOddDirectionLamp:
    case caHandOverLamp:
        if (const TRegion* region = GetLinkedRegion(pult))
            return RegionLamp(Algorithm, *region, blink);
        return Dark;
    case caSwitchPowerLamp:
    case caAutomation2Lamp:
    case caAutomation1Lamp:
    case caArtificialReleaseLamp:
    case caSwitchRequestsOffLamp:
    case caCancel60Lamp:
    case caCancel6Lamp:
    case caCancel210Lamp:
    case caGroupCancelLamp:
    case caEvenTrainTypingLamp:
    case caEvenShuntingTypingLamp:
    case caOddShuntingTypingLamp:
    case caOddTrainTypingLamp:
        if (const TEC* post = pult.GetEC(EC))
            return PostLamp(Algorithm, *post, blink);
        return Dark;
    case caLongSwitchingLamp:
        return LitOrDark(pult.HasAnyFlag(pfLongSwitching), 1);
    case caOddLineLamp:
    case caEvenLineLamp:
    case caOccupancyLamp:
    case caBarrierLamp:
        if (const TSection* section = pult.GetSection(Section1))
            return SectionLamp(Algorithm, *section, blink);
        return Dark;
    case caGreenLamp:
    case caProceedLamp:
    case caLineSignalLamp:
    case caInvitationLamp:
    case caTrainSignal:
    case caShuntingSignal:
    case caShuntingSignalWhite8:
    case caTrainSignalWithRed:
        if (const TSignal* signal = pult.GetSignal(Signal1))
            return SignalLamp(Algorithm, *signal, blink);
        return Dark;
    case caFuelLowLamp:
        return LitOrDark(pult.GetDiesel().IsFuelLow(), 1);
    case caDieselRunningLamp:
        return LitOrDark(pult.GetDiesel().Started, 3);
    case caPanelLamp4:
        return LitOrDark(pult.HasAnyFlag(pfLamp4), 1);
    case caPanelLamp3:
        return LitOrDark(pult.HasAnyFlag(pfLamp3), 2);
    case caPanelLamp2:
        return LitOrDark(pult.HasAnyFlag(pfLamp2), 1);
    case caPanelLamp1:
        return LitOrDark(pult.HasAnyFlag(pfLamp1), 2);
    case caSwitchAutoReturnLamp:
    case caSwitchKeyWithLamps:
    case caSwitchKeyMiddle:
        if (const TSwitch* sw = pult.GetSwitch(Switch))
            return SwitchLamp(Algorithm, pult, *sw, blink);
        return Dark;
    default:
        return 0;
    }
}

bool TPultCell::IsLatchedOn(const TPult& pult) const
{
    const TEC* post = pult.GetEC(EC);
    switch (Algorithm) {
    case caHandOver: {
        const TRegion* region = GetLinkedRegion(pult);
        return region && region->HasAnyFlag(rgHandOverButton);
    }
    case caSwitchRequestsOff:
        return post && post->HasAnyFlag(efNoSwitchRequests);
    case caBellOff:
        return pult.HasAnyFlag(pfBellOff);
    case caSwitchPower:
        return post && post->HasAnyFlag(efPowerCut);
    case caBell:
        return pult.HasAnyFlag(pfBell);
    case caAutomation1:
        return post && post->HasAnyFlag(efAutomation1On);
    case caAutomation2:
        return post && post->HasAnyFlag(efAutomation2On);
    case caSettingCancel:
        return post && post->HasAnyFlag(efSettingCancel);
    case caCrossingClosing: {
        const TCrossing* crossing = pult.GetCrossing(Crossing);
        return crossing && crossing->HasAnyFlag(crClosedByOfficer);
    }
    default:
        return false;
    }
}

int16_t TPultCell::ButtonOffset(const TPult& pult) const
{
    if (ShowsPress(Algorithm)) {
        const bool pressed = pult.PressedCell == TSmallPoint{X, Y};
        return pressed || IsLatchedOn(pult) ? 1 : 0;
    }

    const TSignal* signal1 = pult.GetSignal(Signal1);
    const TSignal* signal2 = pult.GetSignal(Signal2);
    const TSwitch* sw = pult.GetSwitch(Switch);
    const bool blink = pult.HasAnyFlag(pfBlinkPhase);
    switch (Algorithm) {
    case caSwitchKey:
        // The key's picture: turned to plus, to minus, or in the middle (also with both bits).
        if (!sw)
            return 0;
        if (sw->KeyPlus() != sw->KeyMinus())
            return sw->KeyPlus() ? 1 : 2;
        return 0;
    case caSwitchKeyWithLamps:
        return LitOrDark(sw && sw->ControlledMinus() && ShowsSwitchPosition(pult, *sw, sw->KeyMinus()), 2);
    case caTrainSignal:
    case caShuntingSignal:
    case caShuntingSignalWhite8:
    case caGreenLamp:
    case caProceedLamp:
    case caLineSignalLamp:
        return signal2 ? SignalLamp(Algorithm, *signal2, blink) : Dark;
    case caTrainSignalWithRed:
        return LitOrDark(signal1 && signal1->HasAnyFlag(slRed), 1);
    case caEvenDirectionLamp:
    case caOddDirectionLamp: {
        const TEC* post = pult.GetEC(EC);
        const TRegion* region = GetLinkedRegion(pult);
        if (!post || !region)
            return Dark;
        const int16_t station = Algorithm == caEvenDirectionLamp ? post->Station1 : post->Station2;
        return region->IsReverseBlocked(station, true) ? 1 : 2;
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

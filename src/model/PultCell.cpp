/*
 * Turns the state of the model into picture frames for the four layers of a panel cell, and a
 * press on the cell into a call on an object it is linked to. The compiler builds a table with
 * four function pointers for each ruled algorithm, where a null pointer means that the layer has
 * no rule. The rules keep no state: they find the linked objects by index through the panel on
 * each call. Click chooses its action by the same Algorithm number, so a cell's look and its
 * effect are both set by that one field.
 */
#include "PultCell.h"

#include <array>
#include <utility>

#include "Constants.h"
#include "GameContext.h"
#include "PultUnit.h"

namespace {

// A layer number outside the array gives nullptr instead of reaching past its end.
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

// A null object adds nothing, so GetHint can hand over the result of a lookup without testing it
// first.
void AddObjectLine(std::string& hint, const TECObject* object)
{
    if (object)
        AddHintLine(hint, object->GetHintTitle() + " " + object->Name);
}

// The offset that puts a lamp out: on a Phase of 0 it gives frame -1, which draws nothing.
constexpr int16_t Dark = -1;

// The result is an offset, not a final frame. Off must therefore give -1 rather than 0, because 0
// would leave the layer's own Phase picture showing.
int16_t LitOrDark(bool on, int16_t frame) { return on ? frame : Dark; }

// The region in the switch's own post whose number is the Region of the switch's section.
const TRegion* SwitchRegion(const TPult& pult, const TSwitch& sw)
{
    // Two links are followed: the post comes from the switch and the region number from its
    // section. When either is missing there is no region, and ShowsSwitchPosition then treats the
    // indication button as not held.
    const TEC* post = pult.GetEC(sw.EC);
    const TSection* section = pult.GetSection(sw.Section);
    return post && section ? post->GetRegion(section->Region) : nullptr;
}

// The position lamps show the controlled position only while the trainee may look at it: the
// key turned that way, the option on, or the region's indication button held.
bool ShowsSwitchPosition(const TPult& pult, const TSwitch& sw, bool keyThatWay)
{
    // The key and the option are tested first, so the lookup of section and region is made only
    // when neither of them already decides.
    if (keyThatWay || pult.ShowSwitches)
        return true;
    const TRegion* region = SwitchRegion(pult, sw);
    return region && region->IndicationHeld();
}

bool TrainRouteOpen(const TSignal& signal)
{
    // A permissive signal is not enough: the locked route must also be a train route, so a
    // permissive signal with a shunting route does not count here.
    const TRoute* route = signal.GetLockedRoute();
    return signal.HasAnyFlag(slPermissive) && route && route->HasAnyFlag(rfTrain);
}

// The lamps of each kind of object, by algorithm. Each layer rule below is made for one algorithm
// and has these built into it, so that the algorithm is not looked at again when the rule runs.
//
// The signal lamps, shared by layer 2 (Signal1) and layer 3 (Signal2) where both layers read alike.
[[gnu::always_inline]] inline int16_t SignalLamp(TCellAlgorithm algorithm, const TSignal& signal, bool blink)
{
    switch (algorithm) {
    case caGreenLamp:
        return LitOrDark(signal.HasAnyFlag(slYellowBlinking | slGreen), 3);
    case caProceedLamp:
        return LitOrDark(signal.HasAnyFlag(slPermissive), 3);
    case caLineSignalLamp:
        return signal.GetLineLampFrame();
    case caInvitationLamp:
        // An invitation blinks: the flag must be set and the panel's blink phase must be on, so
        // the lamp is dark in the other phase.
        return LitOrDark(signal.HasAnyFlag(slInvitation) && blink, 2);
    case caTrainSignal:
        // An open train route keeps the lamp steady even if the invitation flag is set as well,
        // because the blinking part is only joined to it with an or.
        return LitOrDark(TrainRouteOpen(signal) || (signal.HasAnyFlag(slInvitation) && blink), 3);
    case caShuntingSignal:
        return LitOrDark(signal.IsWhiteForShunting(), 2);
    case caShuntingSignalWhite8:
        return LitOrDark(signal.HasAnyFlag(slWhite8), 2);
    // This cell has no invitation part here; its layer 3 shows the red lamp of the same signal,
    // see ButtonRule.
    case caTrainSignalWithRed:
        return LitOrDark(TrainRouteOpen(signal), 3);
    default:
        return 0;
    }
}

[[gnu::always_inline]] inline int16_t SectionLamp(TCellAlgorithm algorithm, const TSection& section, bool blink)
{
    switch (algorithm) {
    case caOddLineLamp:
        return section.GetLineLampFrame(rgOdd);
    case caEvenLineLamp:
        return section.GetLineLampFrame(rgEven);
    // This lamp is never dark while its section exists: 1 means occupied and 2 means free.
    case caOccupancyLamp:
        return section.IsOccupied() ? 1 : 2;
    case caBarrierLamp:
        // A barrier that is on wins over a request and gives a steady 1. A request alone blinks
        // between 2 and dark.
        if (section.HasAnyFlag(sfBarrierOn))
            return 1;
        return LitOrDark(section.HasAnyFlag(sfBarrierRequested) && blink, 2);
    default:
        return 0;
    }
}

[[gnu::always_inline]] inline int16_t PostLamp(TCellAlgorithm algorithm, const TEC& post, bool blink)
{
    switch (algorithm) {
    case caSwitchPowerLamp:
        // Frame 2 means that the power is not cut. Once efPowerCut is set, the lamp is on frame 1
        // or dark: with the timer running and the blink phase off, for example, the result is -1.
        if (!post.HasAnyFlag(efPowerCut))
            return 2;
        // Blinks while the cut-off delay runs, steady once the power is off.
        return LitOrDark(post.HasAnyFlag(efPowerOff) || (post.SwitchesOffTimer > 0 && blink), 1);
    case caAutomation2Lamp:
        // The active flag gives a steady lamp. With only the on flag set the lamp blinks, so the
        // user can tell an automation that is switched on from one that is active.
        return LitOrDark(post.HasAnyFlag(efAutomation2Active) || (post.HasAnyFlag(efAutomation2On) && blink), 2);
    case caAutomation1Lamp:
        return LitOrDark(post.HasAnyFlag(efAutomation1Active) || (post.HasAnyFlag(efAutomation1On) && blink), 2);
    case caArtificialReleaseLamp:
        // A running IRTimer gives a steady lamp, and efArtificialRelease without the timer a
        // blinking one.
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
        // The four typing lamps need both the direction bit and the kind bit. With only efEven
        // set, for example, none of them lights.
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

[[gnu::always_inline]] inline int16_t RegionLamp(TCellAlgorithm algorithm, const TRegion& region, bool blink)
{
    switch (algorithm) {
    // Two conditions must hold, and rgDeparture2 meets both by itself. Without it, rgEven needs
    // rgTrainOnStage or rgStaffReleased beside it: rgEven alone is dark, rgEven with
    // rgTrainOnStage is lit. The odd lamp works the same way with rgOdd and rgDeparture1.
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
    // The assent, the staff lock and the direction must all be set, and rgStaffReleased puts the
    // lamp out even when they are.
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
    // The inequality acts as an exclusive or, so the running delay inverts the steady state in the
    // off phase. A region that is handed over is then lit with blink on and dark with blink off;
    // one that is not handed over does the opposite. With no delay running the right side is false
    // and the lamp simply follows IsHandedOver().
    case caHandOverLamp:
        // Lit while handed over; blinking while the take-back delay runs.
        return LitOrDark(region.IsHandedOver() != (region.TimeToUnlocking > 0 && !blink), 1);
    default:
        return 0;
    }
}

[[gnu::always_inline]] inline int16_t SwitchLamp(TCellAlgorithm algorithm, const TPult& pult, const TSwitch& sw,
                                                 bool blink)
{
    switch (algorithm) {
    // Frame 2 means that the switch is controlled in the position its auto-return flag names.
    // Otherwise the lamp blinks on frame 1, but a locked switch keeps it dark.
    case caSwitchAutoReturnLamp:
        if ((sw.HasAnyFlag(swAutoReturnPlus) && sw.ControlledPlus()) ||
            (sw.HasAnyFlag(swAutoReturnMinus) && sw.ControlledMinus()))
            return 2;
        return LitOrDark(blink && !sw.IsLocked(), 1);
    // Layer 2 carries the plus lamp of this key; the minus lamp is drawn on layer 3 by ButtonRule
    // with the opposite tests. A change to one half usually needs the matching change in the
    // other.
    case caSwitchKeyWithLamps:
        return LitOrDark(sw.ControlledPlus() && ShowsSwitchPosition(pult, sw, sw.KeyPlus()), 3);
    // Lit while neither position is controlled, and, unlike the two position lamps, not subject to
    // ShowsSwitchPosition.
    case caSwitchKeyMiddle:
        return LitOrDark(!sw.ControlledPlus() && !sw.ControlledMinus(), 1);
    default:
        return 0;
    }
}

[[gnu::always_inline]] inline int16_t CrossingLamp(TCellAlgorithm algorithm, const TCrossing& crossing, bool blink)
{
    switch (algorithm) {
    case caCrossingBarrierLamp:
        return LitOrDark(crossing.HasAnyFlag(crBarrierOn), 1);
    case caCrossingWarningLamp:
        return LitOrDark(crossing.HasAnyFlag(crLampLit) || (crossing.HasAnyFlag(crLampBlinking) && blink), 1);
    // The closed flag lights the lamp steadily, and a set ActivationDateTime alone makes it blink.
    // The frame tells the cause: 1 when the officer's closure or a held button is involved, 2
    // otherwise.
    case caCrossingClosedLamp:
        if (crossing.HasAnyFlag(crClosed) || (crossing.ActivationDateTime > 0 && blink))
            return crossing.HasAnyFlag(crClosedByOfficer | crButtonHeld) ? 1 : 2;
        return Dark;
    default:
        return 0;
    }
}

[[gnu::always_inline]] inline int16_t PanelLamp(TCellAlgorithm algorithm, const TPult& pult)
{
    switch (algorithm) {
    case caLongSwitchingLamp:
        return LitOrDark(pult.HasAnyFlag(pfLongSwitching), 1);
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
    default:
        return 0;
    }
}

// The region of the cell's post, nullptr when either link names nothing.
TRegion* LinkedRegion(const TPult& pult, const TPultCell& cell)
{
    // cell.Region is an index within the post and not within the panel, so the post has to be
    // found first.
    const TEC* post = pult.GetEC(cell.EC);
    return post ? post->GetRegion(cell.Region) : nullptr;
}

[[gnu::always_inline]] inline bool IsLatchedOn(TCellAlgorithm algorithm, const TPultCell& cell, const TPult& pult)
{
    // The post is looked up inside the lambda, so only the algorithms that depend on a post pay
    // for it. A missing object counts as not latched.
    auto post = [&] { return pult.GetEC(cell.EC); };
    auto postFlag = [&](uint32_t mask) {
        const TEC* p = post();
        return p && p->HasAnyFlag(mask);
    };
    switch (algorithm) {
    case caHandOver: {
        const TRegion* region = LinkedRegion(pult, cell);
        return region && region->HasAnyFlag(rgHandOverButton);
    }
    case caSwitchRequestsOff:
        return postFlag(efNoSwitchRequests);
    case caBellOff:
        return pult.HasAnyFlag(pfBellOff);
    case caSwitchPower:
        return postFlag(efPowerCut);
    case caBell:
        return pult.HasAnyFlag(pfBell);
    case caAutomation1:
        return postFlag(efAutomation1On);
    case caAutomation2:
        return postFlag(efAutomation2On);
    case caSettingCancel:
        return postFlag(efSettingCancel);
    // Only the officer's closure counts as latched. While the button is merely held, ButtonRule
    // shows it pressed through PressedCell.
    case caCrossingClosing: {
        const TCrossing* crossing = pult.GetCrossing(cell.Crossing);
        return crossing && crossing->HasAnyFlag(crClosedByOfficer);
    }
    default:
        return false;
    }
}

// The layers' rules. A rule reads the model every time it is asked, so the picture is never older
// than the state: only the choice of the rule is made in advance. This runs for every cell on
// every tick.

// The signal cells and the switch power button draw track too; the barrier lamp draws its
// section's track under the lamp.
constexpr bool DrawsTrack(TCellAlgorithm a, int layer)
{
    return a == caTrack || IsSignalCell(a) || a == caSwitchPower || a == caProceedLamp || a == caGreenLamp ||
           (layer == 0 && a == caBarrierLamp);
}

// Layer 0 draws Section1 (or, without one, Signal1's route setting) with the low half of the cell
// flags, layer 1 Section2 or Signal2 with the high half.
template <int Layer>
int16_t TrackRule(const TPultCell& cell, const TPult& pult)
{
    constexpr bool first = Layer == 0;
    // Flags of 0x00120034 give 0x0034 to layer 0 and 0x0012 to layer 1.
    const uint16_t cellFlags = static_cast<uint16_t>(first ? cell.Flags & 0xFFFF : cell.Flags >> 16);
    // A section wins over a signal, which is asked only when the section link finds nothing. With
    // neither, 0 leaves the layer's picture as its Phase has it.
    if (const TSection* section = pult.GetSection(first ? cell.Section1 : cell.Section2))
        return section->GetTrackFrame(cellFlags);
    if (const TSignal* signal = pult.GetSignal(first ? cell.Signal1 : cell.Signal2))
        return signal->GetTrackFrame();
    return 0;
}

// The object a lamp (layer 2) shows; each lamp looks up only that one.
enum class TLampSource : uint8_t { None, Crossing, Region, Post, Section, Signal, Switch, Panel };

// Evaluated by the compiler, both to decide whether an algorithm has a layer 2 rule at all and to
// choose the lookup in LampRule. A new lamp needs a case here and one in the matching lamp
// function: without the first it gets no rule on layer 2, without the second it returns 0 whenever
// its object exists.
constexpr TLampSource LampSource(TCellAlgorithm a)
{
    switch (a) {
    case caCrossingBarrierLamp:
    case caCrossingWarningLamp:
    case caCrossingClosedLamp:
        return TLampSource::Crossing;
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
        return TLampSource::Region;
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
        return TLampSource::Post;
    case caOddLineLamp:
    case caEvenLineLamp:
    case caOccupancyLamp:
    case caBarrierLamp:
        return TLampSource::Section;
    case caGreenLamp:
    case caProceedLamp:
    case caLineSignalLamp:
    case caInvitationLamp:
    case caTrainSignal:
    case caShuntingSignal:
    case caShuntingSignalWhite8:
    case caTrainSignalWithRed:
        return TLampSource::Signal;
    case caSwitchAutoReturnLamp:
    case caSwitchKeyWithLamps:
    case caSwitchKeyMiddle:
        return TLampSource::Switch;
    case caLongSwitchingLamp:
    case caFuelLowLamp:
    case caDieselRunningLamp:
    case caPanelLamp4:
    case caPanelLamp3:
    case caPanelLamp2:
    case caPanelLamp1:
        return TLampSource::Panel;
    default:
        return TLampSource::None;
    }
}

// A lamp linked to nothing stays dark.
template <TCellAlgorithm A>
int16_t LampRule(const TPultCell& cell, const TPult& pult)
{
    constexpr TLampSource source = LampSource(A);
    // The phase is read from the panel and not kept per cell, so the lamps that blink do so
    // together.
    const bool blink = pult.HasAnyFlag(pfBlinkPhase);
    if constexpr (source == TLampSource::Crossing) {
        const TCrossing* crossing = pult.GetCrossing(cell.Crossing);
        return crossing ? CrossingLamp(A, *crossing, blink) : Dark;
    } else if constexpr (source == TLampSource::Region) {
        const TRegion* region = LinkedRegion(pult, cell);
        return region ? RegionLamp(A, *region, blink) : Dark;
    } else if constexpr (source == TLampSource::Post) {
        const TEC* post = pult.GetEC(cell.EC);
        return post ? PostLamp(A, *post, blink) : Dark;
    } else if constexpr (source == TLampSource::Section) {
        const TSection* section = pult.GetSection(cell.Section1);
        return section ? SectionLamp(A, *section, blink) : Dark;
    } else if constexpr (source == TLampSource::Signal) {
        const TSignal* signal = pult.GetSignal(cell.Signal1);
        return signal ? SignalLamp(A, *signal, blink) : Dark;
    } else if constexpr (source == TLampSource::Switch) {
        const TSwitch* sw = pult.GetSwitch(cell.Switch);
        return sw ? SwitchLamp(A, pult, *sw, blink) : Dark;
    } else {
        // The panel itself needs no lookup. This branch would also take TLampSource::None, but
        // RulesOf does not make a LampRule for such algorithms.
        return PanelLamp(A, pult);
    }
}

// Layer 3: the button's press, or a second lamp on the key and signal cells.
constexpr bool IndicatesOnButtonLayer(TCellAlgorithm a)
{
    // The listed cells have a second indication of their own on layer 3; other algorithms get a
    // rule there only if ShowsPress accepts them. A lamp added to this list must also be handled
    // in ButtonRule, whose last branch takes it for a signal lamp.
    switch (a) {
    case caSwitchKey:
    case caSwitchKeyWithLamps:
    case caTrainSignal:
    case caShuntingSignal:
    case caShuntingSignalWhite8:
    case caGreenLamp:
    case caProceedLamp:
    case caLineSignalLamp:
    case caTrainSignalWithRed:
    case caEvenDirectionLamp:
    case caOddDirectionLamp:
        return true;
    default:
        return ShowsPress(a);
    }
}

template <TCellAlgorithm A>
int16_t ButtonRule(const TPultCell& cell, const TPult& pult)
{
    // ShowsPress is tested first, so an algorithm it accepts is drawn as a button even if a later
    // branch names it too.
    if constexpr (ShowsPress(A)) {
        // The pressed cell is recognised by its coordinates, not by its ID or address, so it must
        // be the cell's present X and Y that the panel holds.
        const bool pressed = pult.PressedCell == TSmallPoint{cell.X, cell.Y};
        return pressed || IsLatchedOn(A, cell, pult) ? 1 : 0;
    } else if constexpr (A == caSwitchKey) {
        // The key's picture: turned to plus, to minus, or in the middle (also with both bits).
        const TSwitch* sw = pult.GetSwitch(cell.Switch);
        // 0 and not Dark: a key without a switch is still drawn, in its middle position.
        if (!sw)
            return 0;
        // The two bits differ only when exactly one is set. Both set or both clear give the middle
        // position.
        if (sw->KeyPlus() != sw->KeyMinus())
            return sw->KeyPlus() ? 1 : 2;
        return 0;
    } else if constexpr (A == caSwitchKeyWithLamps) {
        const TSwitch* sw = pult.GetSwitch(cell.Switch);
        // The minus half of the key, whose plus half is drawn on layer 2. A missing switch leaves
        // it dark.
        return LitOrDark(sw && sw->ControlledMinus() && ShowsSwitchPosition(pult, *sw, sw->KeyMinus()), 2);
    } else if constexpr (A == caTrainSignalWithRed) {
        const TSignal* signal1 = pult.GetSignal(cell.Signal1);
        // Here layer 3 reads Signal1 and not Signal2: the red lamp belongs to the same signal as
        // the lamp on layer 2.
        return LitOrDark(signal1 && signal1->HasAnyFlag(slRed), 1);
    } else if constexpr (A == caEvenDirectionLamp || A == caOddDirectionLamp) {
        const TEC* post = pult.GetEC(cell.EC);
        const TRegion* region = LinkedRegion(pult, cell);
        if (!post || !region)
            return Dark;
        // The station is the one where the direction ends. Odd runs from Station1 to Station2, so
        // the odd lamp asks about Station2 and the even lamp about Station1.
        const int16_t station = A == caEvenDirectionLamp ? post->Station1 : post->Station2;
        return region->IsReverseBlocked(station, true) ? 1 : 2;
    } else {
        // The signal cells and signal lamps: the same lamp of Signal2.
        const TSignal* signal2 = pult.GetSignal(cell.Signal2);
        return signal2 ? SignalLamp(A, *signal2, pult.HasAnyFlag(pfBlinkPhase)) : Dark;
    }
}

template <TCellAlgorithm A>
constexpr std::array<int16_t (*)(const TPultCell&, const TPult&), 4> RulesOf()
{
    // The braces make all four pointers null, and only the layers with a rule are filled.
    // caProceedLamp, for example, fills all four: track on layers 0 and 1, and indications on
    // layers 2 and 3.
    std::array<int16_t (*)(const TPultCell&, const TPult&), 4> rules{};
    if constexpr (DrawsTrack(A, 0))
        rules[0] = &TrackRule<0>;
    if constexpr (DrawsTrack(A, 1))
        rules[1] = &TrackRule<1>;
    // With if constexpr the unused LampRule is not even instantiated, so an algorithm without a
    // lamp source adds no code here.
    if constexpr (LampSource(A) != TLampSource::None)
        rules[2] = &LampRule<A>;
    if constexpr (IndicatesOnButtonLayer(A))
        rules[3] = &ButtonRule<A>;
    return rules;
}

template <TCellAlgorithm First, size_t... I>
constexpr auto MakeRules(std::index_sequence<I...>)
{
    return std::array{RulesOf<static_cast<TCellAlgorithm>(First + static_cast<int>(I))>()...};
}

}  // namespace

// Every algorithm from the last lamp to the last button; a number outside shows its Phases.
const TPultCell::TRuleTable TPultCell::Rules =
    MakeRules<TPultCell::FirstRuled>(std::make_index_sequence<std::tuple_size_v<TPultCell::TRuleTable>>{});

void TPultCell::LoadFromXml(const TXmlNode& node)
{
    TPointedObject::LoadFromXml(node);
    // A link that is absent from the document becomes -1, and the cell then acts as if linked to
    // nothing.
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
        // The number is tested at its full 64-bit width before it is used as an index, so a huge
        // ID cannot be narrowed into the valid range. An absent ID means layer 0, and if two nodes
        // share an ID the later one wins.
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
        // An empty layer is not written, and so its Phase is not kept either: after loading it has
        // the default values of TSubBlockLayer.
        if (layer.SubBlock < 0)
            continue;
        TXmlNode* child = layers->NodeNew("SubBlockLayer");
        // The layer number must be stored because skipped layers leave gaps. With only layers 0
        // and 3 in use, the second node has ID 3 and not 1.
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
    // Without a panel or a switch the plain block is returned. With the red cap on, a block of 10
    // becomes 11, so the two pictures must stay next to each other in the block numbering.
    if (const TSwitch* sw = GetPult() ? GetPult()->GetSwitch(Switch) : nullptr; sw && sw->HasRedCap())
        return static_cast<int16_t>(block + 1);
    return block;
}

void TPultCell::SetLayerPhase(int layer, int16_t value)
{
    // A layer number out of range is ignored without any sign to the caller.
    if (layer >= 0 && layer < LayerCount)
        SubBlockLayers[static_cast<size_t>(layer)].Phase = value;
}

bool TPultCell::IsCap() const
{
    const int16_t block = GetLayerBlock(3);
    // Both ends belong to the range. Caps are recognised by the picture on layer 3 alone, so
    // changing that layer's block changes what the cell counts as.
    return block >= FirstCapBlock && block <= LastCapBlock;
}

bool TPultCell::IsRegisterCap() const
{
    const int16_t block = GetLayerBlock(3);
    // The range begins at the same block as in IsCap but has its own end, so register caps must
    // stay at the front of the cap blocks.
    return block >= FirstCapBlock && block <= LastRegisterCapBlock;
}

void TPultCell::Click(int x)
{
    TPult* pult = GetPult();
    if (!pult)
        return;
    // The links are resolved once, before the switch, and any of them may be null. The cases reach
    // them through the helpers below or test them on their own.
    TSection* section = pult->GetSection(Section1);
    TSignal* signal = pult->GetSignal(Signal1);
    TSwitch* sw = pult->GetSwitch(Switch);
    TEC* post = pult->GetEC(EC);
    TRegion* region = LinkedRegion(*pult, *this);
    TCrossing* crossing = pult->GetCrossing(Crossing);
    // A link that names nothing makes the press do nothing.
    auto onSection = [section](auto action) { if (section) action(*section); };
    auto onSignal = [signal](auto action) { if (signal) action(*signal); };
    auto onSwitch = [sw](auto action) { if (sw) action(*sw); };
    auto onPost = [post](auto action) { if (post) action(*post); };
    auto onRegion = [region](auto action) { if (region) action(*region); };
    auto onCrossing = [crossing](auto action) { if (crossing) action(*crossing); };
    // The region here comes from Signal1 and not from the cell's own Region. The signal's post
    // number goes along with it. A missing signal gives no approach region, so signal->EC is read
    // only when the signal exists.
    auto onApproachRegion = [signal](auto action) {
        if (TRegion* approach = signal ? signal->GetApproachRegion() : nullptr)
            action(*approach, signal->EC);
    };

    // Algorithm is a plain number read from the document, so values that match no case must be
    // expected; they end in the default and do nothing.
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
    // The halves meet at x = 8: 7 still gives skPlus, 8 already gives skMinus.
    case caSwitchKey:
    case caSwitchKeyWithLamps:
        // The left half of the key turns it to plus, the right half to minus.
        onSwitch([x](TSwitch& s) { s.SetKey(x < 8 ? skPlus : skMinus, true); });
        break;
    // The two halves of a key cell give only plus and minus, so the middle position is set from a
    // cell with an algorithm of its own.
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
        // The flag is changed before the update is called, so that the update runs with the new
        // state. The bell button below keeps the same order.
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
    // The two reversing buttons make the same call and differ only in its argument: true here,
    // false for caAuxLineReverse.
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
        // This needs the post as well as the region, because the station number is stored in the
        // post. That is why onRegion is not used; if either is missing the press does nothing.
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
    // crButtonHeld is set before Close runs. caCrossingClosedLamp reads the same flag, so a
    // closure made by the held button shows frame 1 instead of 2.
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

std::string TPultCell::GetHint() const
{
    // The text chosen by CellHintIndex comes first, and for a cell without a panel it is the whole
    // hint.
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
    // A cell may name the same section in both links; the comparison keeps it from being listed
    // twice. The signals below are treated alike.
    if (Section2 != Section1)
        AddObjectLine(hint, pult->GetSection(Section2));
    const TSignal* signal1 = pult->GetSignal(Signal1);
    // sgNoHint hides a signal from the hint without affecting how the cell is drawn here.
    if (signal1 && !signal1->HasAnyFlag(sgNoHint))
        AddObjectLine(hint, signal1);
    if (Signal2 != Signal1)
        if (const TSignal* signal2 = pult->GetSignal(Signal2); signal2 && !signal2->HasAnyFlag(sgNoHint))
            AddObjectLine(hint, signal2);
    // A switch is shown by its full name and not by Name, so AddObjectLine cannot be used for it.
    if (const TSwitch* sw = pult->GetSwitch(Switch))
        AddHintLine(hint, sw->GetHintTitle() + " " + sw->GetFullName());
    AddObjectLine(hint, pult->GetCrossing(Crossing));
    return hint;
}

std::string TPultCell::GetSealText() const
{
    // Any frame on layer 3 other than spSealed is reported as a removed seal.
    std::string text = GetLayerFrame(3) == spSealed ? "Навешена" : "Снята";
    text += ' ';
    // Zero, which is also the default when the attribute is absent, means that the seal has been
    // in this state since the start of the simulation, so no date is printed.
    if (SealDateTime == 0)
        text += "с начала симуляции";
    else
        text += hv::FormatDDMM(SealDateTime) + " в " + hv::FormatHHMM(SealDateTime);
    return text;
}

void TPultCell::SetSeal()
{
    // The phase and the time are both stored before the register is told, so a listener that reads
    // the cell at once finds the new state. The time is the game's clock, in line with what
    // GetSealText prints.
    SubBlockLayers[3].Phase = spSealed;
    SealDateTime = GetGame().CurrentDateTime;
    GetGame().SealRegister().SealsChanged();
}

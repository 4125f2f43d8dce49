/*
 * Keeps one stretch of track on the panel: whether it is occupied, its place in a locked route,
 * its release behind a train and the colour its cells show. ToggleOccupied turns a change of
 * occupancy into OnOccupied or OnFreed; the first stops a running release and closes signals, the
 * second may start the timer that Step later turns into Release. Sections of a route form a chain
 * through PreviousInRoute and NextInRoute, and Release cuts it from the front. RouteSignal and
 * RouteNumber together name the route, so work that needs the route must come before they are
 * cleared. Links are indexes with -1 for none, resolved through the panel at each use.
 */
#include "Section.h"

#include <string>

#include "GameContext.h"
#include "PultUnit.h"
#include "TimeTableUnit.h"
#include "TrackLayoutUnit.h"

namespace {
// Indexed in step with Switches by both LoadFromXml and SaveToXml, so the order here decides which
// stored switch lands in which slot.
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
    // A moment in game time, not a remaining duration. Zero means no timer is running, which is
    // why Step tests for a value above zero first.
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

// ---- Links ----

TEC* TSection::GetPost() const { return GetPult() ? GetPult()->GetEC(EC) : nullptr; }

// The Region number is an index within the post, so a section without a post has no region,
// whatever number it holds.
TRegion* TSection::GetRegion() const
{
    const TEC* post = GetPost();
    return post ? post->GetRegion(Region) : nullptr;
}

TSignal* TSection::GetRouteSignal() const { return GetPult() ? GetPult()->GetSignal(RouteSignal) : nullptr; }

// The number means something only in the table of the route's own signal: RouteSignal 4 with
// RouteNumber 2 is entry 2 of signal 4. If either one is -1 or names nothing, callers get nullptr.
TRoute* TSection::GetRoute() const
{
    const TSignal* signal = GetRouteSignal();
    return signal ? signal->GetRoute(RouteNumber) : nullptr;
}

TSection* TSection::GetPrevious() const { return GetPult() ? GetPult()->GetSection(PreviousInRoute) : nullptr; }

TSection* TSection::GetNext() const { return GetPult() ? GetPult()->GetSection(NextInRoute) : nullptr; }

// A section without a post of its own, such as a line stage, borrows the post of the section
// before it in the route. It looks back one section, no further.
TEC* TSection::GetOwnerEC() const
{
    if (TEC* post = GetPost())
        return post;
    const TSection* previous = GetPrevious();
    return previous ? previous->GetPost() : nullptr;
}

// Walks the whole track layout on each call. Without a layout the count is 0, which Validate
// reports as a failure.
int TSection::SubSectionCount() const
{
    const TTrackLayout* layout = GetGame().GetTrackLayout();
    if (!layout)
        return 0;
    int count = 0;
    for (int i = 0; i < layout->GetSubSectionCount(); ++i)
        if (layout->GetSubSection(i)->Section == ID)
            ++count;
    return count;
}

// ---- Occupancy ----

void TSection::ToggleOccupied()
{
    // Occupancy is compared before and after the flip, so the handlers run on a real change of
    // IsOccupied and not merely because the hand flag changed.
    const bool wasOccupied = IsOccupied();
    ToggleFlags(sfOccupiedByHand);
    if (IsOccupied() == wasOccupied)
        return;
    if (IsOccupied())
        OnOccupied();
    else
        OnFreed();
}

void TSection::LockApproached() const
{
    TPult* pult = GetPult();
    if (!pult)
        return;
    // Signals that start from this section now have a train in front of them, so a route already
    // locked from one of them is raised to full locking. Signals already fully locked are skipped.
    for (TSignal* signal : pult->SignalsFrom(ID))
        if (signal->RouteLocked >= 0 && !signal->HasAnyFlag(sgFullyLocked))
            signal->LockFully();
    // A train entering a route that ends at a signal locks that signal's route fully as well.
    if (const TRoute* route = GetRoute())
        if (TSignal* next = pult->GetSignal(route->NextSignal))
            if (next->RouteLocked >= 0)
                next->LockFully();
}

void TSection::OnOccupied()
{
    TPult* pult = GetPult();
    if (!pult)
        return;
    LockApproached();
    CheckOversizedJoints();
    if (TRegion* region = GetRegion()) {
        // A block section protects the line behind a departing train: it closes the signal whose
        // route was recorded in the region. Pair 1 serves the odd direction and pair 2 the even
        // one, as in ReleaseLineMark. The signal is closed only if it is open on that very route,
        // so one since opened on another route is left alone.
        if (HasAnyFlag(sfOddBlock))
            if (TSignal* signal = pult->GetSignal(region->RouteSignal1))
                if (signal->IsOpenOnRoute(region->RouteNumber1))
                    signal->Close();
        if (HasAnyFlag(sfEvenBlock))
            if (TSignal* signal = pult->GetSignal(region->RouteSignal2))
                if (signal->IsOpenOnRoute(region->RouteNumber2))
                    signal->Close();
    }
    // Stops a release that was already counting down. Otherwise Step would release the section
    // underneath the train that has just come back onto it.
    TimeToUnlocking = 0;
    CancelSwitchAutoReturn();
    CrossingApproachOccupied();

    if (TSignal* signal = GetRouteSignal()) {
        // Must run before the signal closes further down, because it accepts the train as an
        // arrival only while the signal is still open.
        MarkArrivingTrain();
        if (HasAnyFlag(sfArtificialRelease))
            if (TEC* owner = GetOwnerEC())
                owner->FinishArtificialRelease(false);
        if (TRoute* route = GetRoute())
            if (route->CrossingActivator >= 0 && route->CrossingActivator == ID)
                route->ActivateCrossing();
        // The train has entered, so a reopening that was waiting is dropped, and so is a
        // cancellation running on the post if it concerns this same signal.
        signal->ExcludeFlags(sgOpenPending);
        if (TEC* post = pult->GetEC(signal->EC))
            if (post->CancellingSignal >= 0 && post->CancellingSignal == signal->ID)
                post->ClearCancel();

        TSection* approach = pult->GetSection(signal->SectionFrom);
        const TSection* previous = GetPrevious();
        // A train signal closes as the train enters its route; a shunting signal only once the
        // track behind the entering section is free, so that a long cut does not close it.
        const bool trainEntered = RouteNumber == signal->RouteLocked && HasAnyFlag(sfTrainRoute);
        // For a shunting route, a cut that enters the first section while SectionFrom is still
        // occupied makes all three tests false, and the signal stays open. If SectionFrom is free
        // by then, this test closes it. In a later section the test below looks at the section
        // before it instead.
        const bool firstWithFreeApproach = IsFirstInRoute() && approach && !approach->IsOccupied();
        const bool previousFree = !IsFirstInRoute() && previous && !previous->IsOccupied();
        if (trainEntered || firstWithFreeApproach || previousFree) {
            // The approach section belongs to a route of its own that goes on elsewhere, yet the
            // train left it through this signal. The mark stays there until that section is freed,
            // when CheckPassedSignals uses it to release the unused rest of that route.
            if (HasAnyFlag(sfTrainRoute) && IsFirstInRoute() && approach && approach->IsOccupied() &&
                approach->NextInRoute >= 0)
                approach->IncludeFlags(sfPassedIntoNextRoute);
            signal->Close();
        }
    }

    // The bell needs both the section's bell flag and the region's current direction, so a train
    // running the other way over the same section stays silent.
    if (const TRegion* region = GetRegion()) {
        if (HasAnyFlag(sfOddBell) && region->HasAnyFlag(rgOdd))
            GetGame().Sound().Play(Sound::OddApproachBell);
        if (HasAnyFlag(sfEvenBell) && region->HasAnyFlag(rgEven))
            GetGame().Sound().Play(Sound::EvenApproachBell);
    }
}

void TSection::OnFreed()
{
    TPult* pult = GetPult();
    if (!pult)
        return;
    CrossingApproachFreed();
    FixArrival();
    CheckPassedSignals();
    if (TCrossing* crossing = pult->GetCrossing(Crossing))
        crossing->TryOpen();

    // The route behind a train releases from its start, one section after the other.
    const TSection* previous = GetPrevious();
    // Release runs in order from the front: this section is either the first left in the route or
    // follows one already counting down. A section freed out of turn starts no timer here.
    if (IsFirstInRoute() || (previous && previous->TimeToUnlocking > 0)) {
        if (HasAnyFlag(sfShuntingRoute))
            if (TSignal* signal = GetRouteSignal())
                if (signal->SectionTo >= 0 && signal->SectionTo == ID)
                    signal->Close();
        const TSection* next = GetNext();
        // The occupied next section shows that the train moved on along the route rather than
        // backing out. The last section has no next one to ask, so being freed is enough.
        if (IsLocked() && (IsLastInRoute() || (next && next->IsOccupied())))
            StartReleaseTimer();
    }

    // Switches held back while the section was occupied can now obey their key and arm their
    // automatic return. A section still locked in a route leaves them alone and may ask for its
    // automatic signal to reopen instead.
    if (!IsLocked()) {
        for (int16_t index : Switches)
            if (TSwitch* sw = pult->GetSwitch(index)) {
                sw->ApplyKey();
                sw->ArmAutoReturn();
            }
    } else if (HasAnyFlag(sfAutomatic) && pult->AutomationReOpen) {
        const TRoute* route = GetRoute();
        // The signal needs no test of its own here: GetRoute finds the route through it, so a
        // route that was found proves the signal exists.
        if (route && route->IsStillLocked())
            GetRouteSignal()->IncludeFlags(sgOpenPending);
    }
}

// Runs when this section is freed and looks for a signal starting here whose first target,
// SectionTo, is occupied: the train left past that signal. It may then close the signal and
// release what remains of this section's own route.
void TSection::CheckPassedSignals()
{
    TPult* pult = GetPult();
    // Used when there is no panel, so the loop body, which relies on one, does not run.
    static const std::vector<TSignal*> none;
    for (TSignal* signal : pult ? pult->SignalsFrom(ID) : none) {
        const TSection* to = pult->GetSection(signal->SectionTo);
        if (!to || !to->IsOccupied())
            continue;
        bool closed = false;
        if (signal->HasAnyFlag(slWhite))
            if (const TRoute* locked = signal->GetLockedRoute())
                if (locked->RouteType == 9 || locked->RouteType == 10) {
                    signal->Close();
                    closed = true;
                }
        // NextInRoute still set means the own route has sections ahead that the train did not
        // take. A shunting route gives them up at once, a train route only if the panel setting
        // allows it.
        if ((closed || HasAnyFlag(sfPassedIntoNextRoute)) && NextInRoute >= 0 && !HasAnyFlag(sfFirstAfterSignal) &&
            (HasAnyFlag(sfShuntingRoute) || pult->UnusedTrainRouteUnlock))
            if (TSignal* own = GetRouteSignal())
                own->StartRouteRelease(RouteNumber);
    }
    // The mark serves one freeing and is dropped whether or not it led to a release, so that it
    // cannot act on a later train.
    ExcludeFlags(sfPassedIntoNextRoute);
}

// ---- Release ----

void TSection::StartReleaseTimer()
{
    const TPult* pult = GetPult();
    // Seconds are turned into days, the unit of the game clock: the short delay of 0.4 s is about
    // 0.0000046 day.
    const double seconds = pult && pult->Pause6sec ? pult->Interval6Sec : 0.4;
    TimeToUnlocking = GetGame().CurrentDateTime + hv::SecondsToDays(seconds);
}

void TSection::Step()
{
    // Strictly later: a timer never fires on its own moment.
    if (TimeToUnlocking > 0 && TimeToUnlocking < GetGame().CurrentDateTime)
        Release();
}

// Frees the line's record of the departure route once that route's last section is released. It
// finds the route through RouteSignal and RouteNumber, so Release must call it before clearing
// them. The section's direction flags choose which of the two records goes.
void TSection::ReleaseLineMark() const
{
    const TRoute* route = GetRoute();
    if (!route || route->GetLastSection() != ID || !route->LeadsOntoLine())
        return;
    TRegion* line = route->GetTrackRegion();
    if (!line)
        return;
    if (HasAnyFlag(sfOdd)) {
        line->RouteSignal1 = -1;
        line->RouteNumber1 = -1;
        line->ExcludeFlags(rgOddRouteLocked);
    }
    if (HasAnyFlag(sfEven)) {
        line->RouteSignal2 = -1;
        line->RouteNumber2 = -1;
        line->ExcludeFlags(rgEvenRouteLocked);
    }
}

// Takes this section out of its route. The route's signal, line mark and neighbour are dealt with
// first, while the route can still be looked up; then the section's own route fields are cleared
// and its switches unlocked.
void TSection::Release()
{
    TPult* pult = GetPult();
    if (!pult)
        return;
    if (TSignal* signal = GetRouteSignal()) {
        if (HasAnyFlag(sfFirstAfterSignal)) {
            if (const TRoute* route = GetRoute())
                route->ReleaseFlankSwitches();
            signal->ExcludeFlags(sgFullyLocked);
        }
        // The signal keeps its route until its target section is released. For an automatic signal
        // the number is copied before it is wiped: with RouteLocked 2, RouteToSetting becomes 2
        // and RouteLocked becomes -1. In the reverse order -1 would be copied and no route set
        // again.
        if (signal->RouteLocked >= 0 && signal->SectionTo == ID) {
            // An automatic signal sets the same route again.
            if (signal->HasAnyFlag(sgAutomatic))
                signal->RouteToSetting = signal->RouteLocked;
            signal->RouteLocked = -1;
        }
        ReleaseLineMark();
    }

    if (TSection* next = GetNext()) {
        // Both ends of the link are cut, which makes the next section the new front of the chain,
        // the state OnFreed looks for.
        next->PreviousInRoute = -1;
        NextInRoute = -1;
        // A receiving track without switches goes together with the section before it.
        const TRoute* nextRoute = next->GetRoute();
        // The test against this section stops a link to itself from recursing. Both sections must
        // agree on artificial release, so an ordinary release does not carry along a section
        // marked for the artificial one, or the reverse. A final section of a route onto the line
        // waits for its own release.
        if (next != this && next->IsLastInRoute() &&
            next->HasAnyFlag(sfArtificialRelease) == HasAnyFlag(sfArtificialRelease) && !next->HasSwitches() &&
            next->RouteNumber >= 0 && (!nextRoute || !nextRoute->LeadsOntoLine()))
            next->Release();
    } else {
        NextInRoute = -1;
    }

    if (TCrossing* crossing = pult->GetCrossing(Crossing))
        crossing->ApproachCleared(ID, false);
    RouteSignal = -1;
    RouteNumber = -1;
    ExcludeFlags(sfReleaseMask);
    TimeToUnlocking = 0;
    for (int16_t index : Switches)
        if (TSwitch* sw = pult->GetSwitch(index))
            sw->Unlock();
}

// Marks the section for artificial release but does not release it. The request is ignored for an
// unlocked section and while the post's release timer is already running.
void TSection::ArtificialRelease()
{
    if (!IsLocked())
        return;
    TEC* post = GetPost();
    if (post && post->IRTimer > 0)
        return;
    // The automation of the section's direction is cancelled too, 1 for odd and 2 for even, so
    // that it does not go on working the route being taken apart.
    if (post && HasAnyFlag(sfAutomatic)) {
        if (HasAnyFlag(sfOdd)) {
            post->CancelAutomationRoutes(1);
            post->ExcludeFlags(efAutomation1Active);
        }
        if (HasAnyFlag(sfEven)) {
            post->CancelAutomationRoutes(2);
            post->ExcludeFlags(efAutomation2Active);
        }
    }
    if (TSignal* signal = GetRouteSignal()) {
        signal->Close();
        signal->ExcludeFlags(sgOpenPending);
    }
    IncludeFlags(sfArtificialRelease);
    if (post)
        post->IncludeFlags(efArtificialRelease);
    // A last section beyond the post (a line stage) is released with the one before it.
    TSection* next = GetNext();
    // The section reached here has no post, so the recursive call passes the timer test and sets
    // the mark on that section alone.
    if (next && next != this && next->IsLastInRoute() && !next->GetPost())
        next->ArtificialRelease();
}

// ---- Barrier ----

bool TSection::RequestBarrier()
{
    // A repeated request returns false without a second sound, so the caller can tell a new
    // request from one already waiting.
    if (HasAnyFlag(sfBarrierRequested))
        return false;
    GetGame().Sound().Play(Sound::BarrierRequest);
    IncludeFlags(sfBarrierRequested);
    return true;
}

// The barrier goes on only after a request and while no route touches the section: it must be
// unlocked, and no signal starting here may have a route locked or being set. A refusal leaves the
// request standing, so the call can be repeated.
void TSection::SwitchBarrierOn()
{
    if (!HasAnyFlag(sfBarrierRequested) || IsLocked())
        return;
    if (const TPult* pult = GetPult())
        for (const TSignal* signal : pult->SignalsFrom(ID))
            if (signal->RouteLocked >= 0 || signal->RouteToSetting >= 0)
                return;
    IncludeFlags(sfBarrierOn);
}

bool TSection::ClearBarrier()
{
    // Read before the flags are cleared, because the result tells the caller whether there was a
    // request to withdraw.
    const bool requested = HasAnyFlag(sfBarrierRequested);
    ExcludeFlags(sfBarrierOn | sfBarrierRequested);
    return requested;
}

// ---- Switches, joints, crossings ----

void TSection::CheckOversizedJoints() const
{
    if (const TPult* pult = GetPult())
        for (const TPult::TJointLink& link : pult->JointsOn(ID))
            link.Joint->CheckRoute(pult, link.Switch->Section);
}

void TSection::CancelSwitchAutoReturn() const
{
    const TPult* pult = GetPult();
    for (int16_t index : Switches)
        if (TSwitch* sw = pult ? pult->GetSwitch(index) : nullptr)
            sw->CancelAutoReturn();
}

// The approach counts only in the direction the region is now set to. A true result also proves
// that the panel exists, since the region is found through it; the two methods below rely on that.
bool TSection::CrossingApproachApplies() const
{
    if (CrossingApproach < 0)
        return false;
    const TRegion* region = GetRegion();
    if (!region)
        return false;
    return (HasAnyFlag(sfOddCrossingApproach) && region->HasAnyFlag(rgOdd)) ||
           (HasAnyFlag(sfEvenCrossingApproach) && region->HasAnyFlag(rgEven));
}

void TSection::CrossingApproachFreed() const
{
    if (!CrossingApproachApplies())
        return;
    if (TCrossing* crossing = GetPult()->GetCrossing(CrossingApproach))
        crossing->ApproachCleared(CrossingApproachSection, true);
}

void TSection::CrossingApproachOccupied() const
{
    // Notice from the track can be switched off for the whole panel, while CrossingApproachFreed
    // reports clearing regardless. Both pass CrossingApproachSection, the number set for this
    // approach, and not the section's own ID.
    if (!CrossingApproachApplies() || !GetPult()->CrossingApproachFromTrack)
        return;
    if (TCrossing* crossing = GetPult()->GetCrossing(CrossingApproach))
        crossing->ApproachNotified(CrossingApproachSection, true);
}

// Tests run from strongest to weakest: a crossing with its barrier on forbids passage even when
// closed, and a closed one otherwise permits it. With the crossing open, a shunting route gets
// false, a train route not yet fully locked gets true, and a fully locked one gets false if the
// route has rfClosesCrossings.
bool TSection::CrossingPermits() const
{
    const TCrossing* crossing = GetPult() ? GetPult()->GetCrossing(Crossing) : nullptr;
    if (!crossing)
        return true;
    if (crossing->HasAnyFlag(crBarrierOn))
        return false;
    if (crossing->HasAnyFlag(crClosed))
        return true;
    // An open crossing lets only a train route pass, and a fully locked one only when the route
    // leaves the crossing open.
    if (!HasAnyFlag(sfTrainRoute))
        return false;
    if (!HasAnyFlag(sfFullyLocked))
        return true;
    const TRoute* route = GetRoute();
    return !route || !route->HasAnyFlag(rfClosesCrossings);
}

// ---- Arrival from an assent-block line ----

void TSection::MarkArrivingTrain()
{
    if (!HasAnyFlag(sfFirstAfterSignal))
        return;
    const TSignal* signal = GetRouteSignal();
    if (!signal || !signal->IsOpen())
        return;
    const TSection* approach = GetPult()->GetSection(signal->SectionFrom);
    if (!approach || approach->Region < 0 || !approach->IsOccupied())
        return;
    const TRegion* region = signal->GetApproachRegion();
    const TEC* line = GetPult()->GetEC(approach->EC);
    if (!region || !line || line->ECType != etAssentBlock)
        return;
    // A train is expected only if the region shows one on the stage, with no assent given and the
    // line not busy otherwise.
    if (!region->HasAnyFlag(rgTrainOnStage) || region->HasAnyFlag(rgAssent) || region->IsLineBusy())
        return;
    // The line's direction must match that of the route over this section, so a departure through
    // the same section is not taken for an arrival.
    if ((region->HasAnyFlag(rgOdd) && HasAnyFlag(sfOdd)) || (region->HasAnyFlag(rgEven) && HasAnyFlag(sfEven)))
        IncludeFlags(sfArrivingTrain);
}

// Second half of the arrival check, run when the marked first section is freed. The train is
// wholly in once the next section is occupied and the approach is free. If that does not hold yet,
// the mark stays and the next freeing tries again.
void TSection::FixArrival()
{
    if (!HasAnyFlag(sfArrivingTrain))
        return;
    const TSection* next = GetNext();
    const TSignal* signal = GetRouteSignal();
    const TSection* approach = signal ? GetPult()->GetSection(signal->SectionFrom) : nullptr;
    if (!next || !next->IsOccupied() || !approach || approach->IsOccupied())
        return;
    ExcludeFlags(sfArrivingTrain);
    if (TRegion* region = signal->GetApproachRegion())
        region->IncludeFlags(rgArrivalFixed);
}

// ---- Cell frames ----

namespace {

constexpr uint16_t PlusBranch[3] = {pcSwitch1Plus, pcSwitch2Plus, pcSwitch3Plus};
constexpr uint16_t MinusBranch[3] = {pcSwitch1Minus, pcSwitch2Minus, pcSwitch3Minus};

}  // namespace

// Decides whether a cell where two switches cross must show free although its own branch test gave
// a colour. For pcCrossover1 with switch 2 in plus and switch 1 in minus, the cell turns free;
// pcCrossover2 is the mirror case. It relies on GetTrackFrame having returned already when there
// is no panel.
int16_t TSection::CheckPair(uint16_t cellFlags, int16_t frame) const
{
    const TPult* pult = GetPult();
    // The checks below can only turn the frame into FreeColor, so a cell that is already free
    // needs no switch lookups.
    if (!(cellFlags & (pcCrossover1 | pcCrossover2)) || Switches[0] < 0 || Switches[1] < 0 ||
        frame == pult->FreeColor)
        return frame;
    // A switch missing from the panel counts as one without control and without locks.
    const TSwitch* sw1 = pult->GetSwitch(Switches[0]);
    const TSwitch* sw2 = pult->GetSwitch(Switches[1]);
    auto plus = [](const TSwitch* sw) { return sw && sw->ControlledPlus(); };
    auto minus = [](const TSwitch* sw) { return sw && sw->ControlledMinus(); };
    auto locked = [](const TSwitch* sw) { return sw && sw->IsLocked(); };
    if ((cellFlags & pcCrossover1) && ((plus(sw2) && minus(sw1)) || (minus(sw2) && locked(sw1))))
        frame = pult->FreeColor;
    if ((cellFlags & pcCrossover2) && ((plus(sw1) && minus(sw2)) || (minus(sw1) && locked(sw2))))
        frame = pult->FreeColor;
    return frame;
}

// Asked for every track cell on every tick.
int16_t TSection::GetTrackFrame(uint16_t cellFlags) const
{
    const TPult* pult = GetPult();
    if (!pult)
        return 0;
    if (HasSwitches() || HasAnyFlag(sfArtificialRelease))
        return BranchedTrackFrame(*pult, cellFlags);
    // Most track: a section without switches and without an artificial release. Its colour is
    // chosen rather than branched to, since the state differs from one section to the next down a
    // column of cells.
    const bool locked = IsLocked();
    const bool highlighted = pult->SectionHighLighting && (cellFlags & pcHighlight);
    const int16_t free = highlighted || locked ? pult->InRouteColor : pult->FreeColor;
    // A cell with pcLockedOnly shows a train only inside a locked route: occupied and unlocked it
    // keeps FreeColor, occupied and locked it takes OccupiedColor.
    const int16_t taken = (cellFlags & pcLockedOnly) && !locked ? pult->FreeColor : pult->OccupiedColor;
    return IsOccupied() ? taken : free;
}

// The switches, the region and the post are looked up only when the answer can depend on them.
int16_t TSection::BranchedTrackFrame(const TPult& pult, uint16_t cellFlags) const
{
    const bool withSwitches = HasSwitches();
    const bool occupied = IsOccupied();
    // The route colour, whatever the occupancy: a route locks the free section, the artificial
    // release blinks (steady on a line without a post unless told to blink), or the region's
    // switch indication is held.
    const bool artificial = HasAnyFlag(sfArtificialRelease) &&
                            (pult.HasAnyFlag(pfBlinkPhase) || (!GetPost() && !pult.NonZRFlashing));
    // A locked section under artificial release is kept out of the second test, or it would stay
    // steady. If it is free and has a post, it shows InRouteColor in one blink phase and, barring
    // highlight or a held indication, FreeColor in the other.
    bool routeColour = artificial || (IsLocked() && !occupied && !HasAnyFlag(sfArtificialRelease));
    if (!routeColour && withSwitches) {
        const TRegion* region = GetRegion();
        routeColour = region && region->IndicationHeld();
    }
    if (routeColour)
        return withSwitches ? PointsFrame(pult, cellFlags, true) : pult.InRouteColor;
    if (!occupied)
        return pult.SectionHighLighting && (cellFlags & pcHighlight) ? pult.InRouteColor : pult.FreeColor;
    if (!withSwitches)
        return (cellFlags & pcLockedOnly) && !IsLocked() ? pult.FreeColor : pult.OccupiedColor;
    return PointsFrame(pult, cellFlags, false);
}

// A cell of a switch section in the route colour (`route`) or occupied: only the branch the points
// lead to shows the route, and the branch they do not lead to shows free when occupied; a switch
// without control shows neither branch in the route and leaves both occupied.
int16_t TSection::PointsFrame(const TPult& pult, uint16_t cellFlags, bool route) const
{
    const int16_t shown = route ? pult.InRouteColor : pult.OccupiedColor;
    constexpr uint16_t branches =
        pcSwitch1Plus | pcSwitch1Minus | pcSwitch2Plus | pcSwitch2Minus | pcSwitch3Plus | pcSwitch3Minus;
    if (!(cellFlags & (branches | pcCrossover1 | pcCrossover2)))
        return shown;
    // Slots are filled from the front, so the first negative index ends the list. Validate and
    // FillInfo read it the same way.
    for (size_t i = 0; i < Switches.size() && Switches[i] >= 0; ++i) {
        const bool plusBranch = cellFlags & PlusBranch[i];
        const bool minusBranch = cellFlags & MinusBranch[i];
        if (!plusBranch && !minusBranch)
            continue;
        const TSwitch* sw = pult.GetSwitch(Switches[i]);
        const bool plus = sw && sw->ControlledPlus();
        const bool minus = sw && sw->ControlledMinus();
        // With the switch in plus, a minus cell is free in both modes. With no control, the route
        // mode makes either branch free, while the occupied mode finds no opposite position and
        // leaves it coloured. A switch missing from the panel acts like one without control.
        const bool free = route ? (plusBranch && !plus) || (minusBranch && !minus)
                                : (plusBranch && minus) || (minusBranch && plus);
        if (free)
            return CheckPair(cellFlags, pult.FreeColor);
    }
    return CheckPair(cellFlags, shown);
}

// Gives 1 for occupied and 2 for free. The result is -1 while the region's reversal time runs and,
// if Approach2Off is set and the region matches the direction mask, while the section before the
// route's signal is occupied.
int16_t TSection::GetLineLampFrame(uint32_t directionMask) const
{
    const TRegion* region = GetRegion();
    if (region && region->TimeToReverse > 0)
        return -1;
    const int16_t frame = IsOccupied() ? 1 : 2;
    const TPult* pult = GetPult();
    if (pult && pult->Approach2Off && region && region->HasAnyFlag(directionMask))
        if (const TSignal* signal = GetRouteSignal())
            if (const TSection* approach = pult->GetSection(signal->SectionFrom))
                if (approach->IsOccupied())
                    return -1;
    return frame;
}

// ---- Check and information ----

bool TSection::Validate(std::string& message) const
{
    if (SubSectionCount() == 0) {
        message = "Нет субсекций в путевой модели";
        return false;
    }
    const TPult* pult = GetPult();
    for (size_t i = 0; i < Switches.size() && Switches[i] >= 0; ++i) {
        // Messages count switches from 1, so slot 0 is reported as Switches[1], matching the
        // attribute names in the file.
        const std::string name = "Switches[" + std::to_string(i + 1) + "]";
        const TSwitch* sw = pult ? pult->GetSwitch(Switches[i]) : nullptr;
        if (!sw) {
            message = name + " вне диапазона";
            return false;
        }
        // The link must hold in both directions: the section reaches its switches by index, while
        // CheckOversizedJoints goes back from a switch to its section.
        if (sw->Section != ID) {
            message = name + " не имеет обратной связи";
            return false;
        }
    }
    // A section is a list member whatever its switches, so the identifier is checked for all.
    return TECObject::Validate(message);
}

// Adds to the lines of the base class, and without a panel those are all there is. Parts that
// cannot be resolved are left out rather than reported, since Validate is where broken links are
// named.
void TSection::FillInfo(TStringList& lines, bool withTime) const
{
    TECObject::FillInfo(lines, withTime);
    const TPult* pult = GetPult();
    if (!pult)
        return;
    if (const TRegion* region = GetRegion()) {
        lines.push_back(region->Name);
        if (HasSwitches()) {
            lines.push_back("Стрелки, входящие в участок:");
            std::string names;
            for (size_t i = 0; i < Switches.size() && Switches[i] >= 0; ++i)
                if (const TSwitch* sw = pult->GetSwitch(Switches[i]))
                    names += (names.empty() ? "" : ", ") + sw->Name;
            lines.push_back(names);
        }
    }
    if (IsOccupied())
        lines.push_back("Занят подвижным составом");
    if (HasAnyFlag(sfBarrierOn | sfBarrierRequested))
        lines.push_back("Включено централизованное ограждение");
    if (IsLocked()) {
        lines.push_back("Замкнут в маршруте");
        if (const TSignal* signal = GetRouteSignal()) {
            lines.push_back("от светофора " + signal->Name);
            if (const TRoute* route = GetRoute())
                lines.push_back(route->Name);
            lines.push_back(HasAnyFlag(sfFullyLocked) ? "Полное замыкание" : "Предварительное замыкание");
        }
        if (const TSection* previous = GetPrevious())
            lines.push_back("Предыдущий участок: " + previous->Name);
        if (const TSection* next = GetNext())
            lines.push_back("Следующий участок: " + next->Name);
        if (HasAnyFlag(sfArtificialRelease)) {
            lines.push_back("Искусственное размыкание");
            // The timer belongs to a post, so a line stage without one shows the time of the post
            // before it.
            if (const TEC* owner = GetOwnerEC())
                if (owner->IRTimer > 0)
                    lines.push_back("Время окончания: " + hv::FormatHHMMSS(owner->IRTimer));
        }
    }
    if (const TTimeTable* timeTable = GetGame().GetTimeTable(); TimeTableStation >= 0 && timeTable) {
        const std::string line = timeTable->GetTrainGraphLine(TimeTableStation, TimeTableYard, TimeTableTrackLine);
        if (!line.empty())
            lines.push_back(line);
    }
}

/*
 * Turns button presses at signals into routes that are set, locked and opened, and works out the
 * lamps each signal shows. Presses gather in the post's RouteDescriptor until the text equals the
 * descriptor of a route of the start signal, and RouteToSetting holds that route until it can be
 * locked. Step then moves the index to RouteLocked, raises sgOpenPending and retries Open until an
 * aspect is allowed. Opening and closing also update the repeater and, through PreviousSignal, the
 * signal behind, because their lamps depend on ours. The same fields are loaded, saved, validated
 * and described as text here.
 */
#include "Signal.h"

#include <charconv>

#include "Constants.h"
#include "core/DateTime.h"
#include "GameContext.h"
#include "PultUnit.h"
#include "TrackLayoutUnit.h"

namespace {

// These four lookups turn a missing panel into a null result, so callers test just the returned
// pointer. The index is passed on unchecked.
TSection* PanelSection(const TPult* pult, int index) { return pult ? pult->GetSection(index) : nullptr; }
TSignal* PanelSignal(const TPult* pult, int index) { return pult ? pult->GetSignal(index) : nullptr; }
TEC* PanelEC(const TPult* pult, int index) { return pult ? pult->GetEC(index) : nullptr; }
TCrossing* PanelCrossing(const TPult* pult, int index) { return pult ? pult->GetCrossing(index) : nullptr; }

// The bits a press leaves on the post while a route is typed.
constexpr uint32_t efTypingMask = efOdd | efEven | efTrain | efShunting;

// "%.3f" in the C locale, whatever locale the windows run under.
std::string FormatFixed3(double value)
{
    char buffer[64];
    // Writes 12.5 as "12.500". A value too long for the 64 characters makes to_chars report an
    // error, and the text falls back to "0.000".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string("0.000");
}

}  // namespace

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
    // Emptied first, so that loading over a signal that already has routes does not keep the old
    // ones when the node has no list.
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

// An index of -1, which the route fields use for no route, comes back as nullptr, so callers can
// pass RouteToSetting or RouteLocked without checking them first.
TRoute* TSignal::GetRoute(int i) const
{
    return i >= 0 && i < GetRouteCount() ? Routes[static_cast<size_t>(i)].get() : nullptr;
}

// Keeps the routes that still fit, destroys those cut off at the end and fills new places with
// blank routes that already know the panel. Together with SetRoute refusing null, this keeps the
// entries non-null, which the loops over the table rely on.
void TSignal::SetRouteCount(int count)
{
    const size_t size = count > 0 ? static_cast<size_t>(count) : 0;
    const size_t old = Routes.size();
    Routes.resize(size);
    for (size_t i = old; i < size; ++i) {
        Routes[i] = std::make_unique<TRoute>();
        Routes[i]->SetPult(GetPult());
    }
}

// Takes ownership in every case: a route offered for an index outside the table is destroyed on
// return, and a stored route replaces the one at that index, so pointers to the old one must not
// be kept.
void TSignal::SetRoute(int i, std::unique_ptr<TRoute> route)
{
    if (route && i >= 0 && i < GetRouteCount()) {
        route->SetPult(GetPult());
        Routes[static_cast<size_t>(i)] = std::move(route);
    }
}

void TSignal::SetPult(TPult* pult)
{
    TECObject::SetPult(pult);
    for (const auto& route : Routes)
        route->SetPult(pult);
}

void TSignal::LoadRoutes(const TXmlNode& list)
{
    // Children are taken by position, whatever their names.
    const std::vector<TXmlNode*> children = list.ChildElements();
    // The table gets its full length first, because SetRoute ignores an index outside it. The
    // blank routes made here are then replaced one by one.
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

// --- Route setting ---------------------------------------------------------------------------

std::string TSignal::GetButtonName(uint32_t kind) const { return kind == rfTrain ? Name : hv::LowerCaseText(Name); }

void TSignal::PressButton(uint32_t kind)
{
    if (kind != rfTrain && kind != rfShunting)
        return;
    // The order of the checks decides what a press means: with group cancel on it cancels, ahead
    // of an automatic section it does nothing, over a locked section it tries to reopen, and
    // otherwise it is typed as part of a new route.
    TEC* post = PanelEC(GetPult(), EC);
    if (post && post->HasAnyFlag(efGroupCancel)) {
        post->StartRouteCancel(*this, kind);
        return;
    }
    const TSection* first = PanelSection(GetPult(), SectionTo);
    if (first && first->HasAnyFlag(sfAutomatic))
        return;
    // A locked section ahead of a closed signal may belong to a route of ours whose signal was
    // closed, so that route is searched for again. The result replaces RouteLocked even when it is
    // -1, which drops an outdated index.
    if (first && first->IsLocked() && !IsOpen()) {
        RouteLocked = FindLockedRoute();
        if (RouteLocked >= 0) {
            Open();
            // A press that asks for reopening also withdraws a cancel running for this signal,
            // whether or not Open found an aspect.
            if (post && post->CancellingSignal == ID)
                post->ClearCancel();
            return;
        }
        // Nothing of ours stands locked any more, so nothing may open later either.
        ExcludeFlags(sgOpenPending);
    }
    AddButton(kind);
}

// The first press on a post stores the start signal and its kind, and later presses add names
// after a space. Train presses use the name as it stands and shunting presses its lower case, so
// N1 then N3 gives "N1 N3" for a train and "n1 n3" for shunting.
void TSignal::AddButton(uint32_t kind)
{
    if ((kind == rfShunting && HasAnyFlag(sgShuntingCapped)) || (kind == rfTrain && HasAnyFlag(sgTrainCapped)) ||
        HasAnyFlag(sgMarked))
        return;
    TEC* post = PanelEC(GetPult(), EC);
    if (!post)
        return;
    if (post->RouteDescriptor.empty()) {
        // A section button can only continue a route, and a shunting signal can start a shunting
        // route but not a train one.
        if (SignalType == stSectionButton || (SignalType == stShunting && kind == rfTrain))
            return;
        post->RouteSignal = ID;
        IncludeFlags(sgPressed);
        post->RouteDescriptor = GetButtonName(kind);
        // The direction bits of signal and post have the same values.
        post->IncludeFlags(kind | (Flags & (sgOdd | sgEven)));
        return;
    }
    const std::string typed = post->RouteDescriptor;
    // The longer text goes to the post before the matching, as MatchesTypedButtons takes no
    // argument. If no route fits, the earlier text is put back below, so a wrong press leaves the
    // typing as it was.
    post->RouteDescriptor = typed + " " + GetButtonName(kind);
    TSignal* start = PanelSignal(GetPult(), post->RouteSignal);
    const bool longTrain = GetPult()->LongTrainRoutes;
    const bool longShunting = GetPult()->LongShuntingRoutes;
    bool matched = false;
    for (int i = 0; start && !matched && i < start->GetRouteCount(); ++i) {
        const TRoute* route = start->GetRoute(i);
        // A composite route takes part only when the panel allows long routes of its kind; simple
        // routes are not limited by these settings.
        const bool eligible = !route->IsComposite() || (route->IsTrain() && longTrain) ||
                              (route->IsShunting() && longShunting);
        matched = eligible && route->MatchesTypedButtons();
    }
    if (!matched) {
        post->RouteDescriptor = typed;
        return;
    }
    IncludeFlags(sgPressed);
    // Called on the start signal, since the route table searched is that of the first button
    // pressed, not of this one.
    start->TryCompleteRoute();
}

// Needs the typed text to equal a whole descriptor. While it is only part of one, nothing changes
// and the post waits for the next button.
void TSignal::TryCompleteRoute()
{
    TEC* post = PanelEC(GetPult(), EC);
    if (!post)
        return;
    if (const TSection* approach = PanelSection(GetPult(), SectionFrom); approach && approach->HasAnyFlag(sfBarrierOn))
        return;
    for (int i = 0; i < GetRouteCount(); ++i) {
        const TRoute* route = GetRoute(i);
        if (route->Descriptor != post->RouteDescriptor)
            continue;
        // A barrier where the route ends refuses it as one on the approach does: before the typing
        // is cleared, so that no button is left marked for a route that will never set.
        if (EndsOnBarrier(*route))
            return;
        // The typing is wiped before the route is prepared, which frees the post for the next
        // route while this one still waits for its switches.
        post->RouteDescriptor.clear();
        post->RouteSignal = -1;
        post->ExcludeFlags(efTypingMask);
        if (route->IsComposite())
            PrepareCompositeRoute(i);
        else
            PrepareRoute(i);
        post->PromoteWaitingSignals();
        return;
    }
}

// For a composite route the last section of each simple part is tested, and one barrier refuses
// the whole. A part whose signal or route cannot be found does not count as barred.
bool TSignal::EndsOnBarrier(const TRoute& route) const
{
    auto barred = [this](const TRoute* simple) {
        const TSection* last = simple ? PanelSection(GetPult(), simple->GetLastSection()) : nullptr;
        return last && last->HasAnyFlag(sfBarrierOn);
    };
    if (!route.IsComposite())
        return barred(&route);
    for (const TSimpleRouteRef& part : route.SimpleRoutes)
        if (const TSignal* signal = PanelSignal(GetPult(), part.Signal); signal && barred(signal->GetRoute(part.Route)))
            return true;
    return false;
}

void TSignal::PrepareRoute(int i)
{
    const TRoute* route = GetRoute(i);
    // A composite route is set through its simple routes only.
    if (!route || route->IsComposite())
        return;
    if (const TSection* last = PanelSection(GetPult(), route->GetLastSection()); last && last->HasAnyFlag(sfBarrierOn))
        return;
    // There is room for one waiting route, so a later request replaces an earlier one that has not
    // locked yet.
    RouteToSetting = static_cast<int16_t>(i);
    const TEC* post = PanelEC(GetPult(), EC);
    // With requests switched off on the post the route still waits in RouteToSetting, and Step
    // locks it once CanLock agrees, for instance after the switches were moved by other means.
    if (!post || !post->HasAnyFlag(efNoSwitchRequests))
        route->RequestSwitches();
}

// Each simple part is handed to its own signal, which then waits, locks and opens in its own Step,
// so the parts may lock at different times. The buttons are marked here because only the first and
// later typed ones were pressed by hand.
void TSignal::PrepareCompositeRoute(int i)
{
    const TRoute* route = GetRoute(i);
    if (!route)
        return;
    for (const TSimpleRouteRef& part : route->SimpleRoutes) {
        TSignal* signal = PanelSignal(GetPult(), part.Signal);
        if (!signal)
            continue;
        signal->IncludeFlags(sgPressed);
        if (const TRoute* simple = signal->GetRoute(part.Route))
            simple->MarkDescriptorButtons(true);
        signal->PrepareRoute(part.Route);
    }
}

void TSignal::LockRoute()
{
    const TRoute* route = GetRoute(RouteToSetting);
    if (!route)
        return;
    // Switches and sections are locked before RouteLocked is set and before LockFully runs,
    // because LockFully reads sfTrainRoute from the sections.
    route->LockSwitches();
    route->LockSections(ID);
    // An automatic signal keeps its pressed mark and button marks; for others they end with the
    // locking.
    if (!HasAnyFlag(sgAutomatic)) {
        ExcludeFlags(sgPressed);
        route->MarkDescriptorButtons(false);
    }
    // The index moves rather than being copied. Left in RouteToSetting, it would make Step lock
    // the route again once the first locking had ended.
    RouteLocked = RouteToSetting;
    RouteToSetting = -1;
    IncludeFlags(sgOpenPending);

    // Fully at once when a train may already be on its way: no approach section, an occupied
    // one, or one whose own route's signal the train has already passed.
    const TSection* approach = PanelSection(GetPult(), SectionFrom);
    bool fully = !approach || approach->IsOccupied();
    // A missing approach section has already made fully true, so approach is not used here when it
    // is null.
    if (!fully && approach->HasAnyFlag(sfFullyLocked)) {
        const TSignal* locker = PanelSignal(GetPult(), approach->RouteSignal);
        fully = !locker || !locker->IsOpenOnRoute(locker->RouteLocked);
    }
    if (fully)
        LockFully();
}

// Marks the signal and the route's sections as fully locked. On a train route that closes
// crossings, each crossing on its sections is also told of the approach. It depends on
// RouteLocked, so LockRoute must have set that first.
void TSignal::LockFully()
{
    const TRoute* route = GetLockedRoute();
    if (!route)
        return;
    IncludeFlags(sgFullyLocked);
    for (int i = 0; i < route->GetSectionCount(); ++i) {
        const int16_t index = route->GetSection(i);
        TSection* section = PanelSection(GetPult(), index);
        if (!section)
            continue;
        section->IncludeFlags(sfFullyLocked);
        if (section->HasAnyFlag(sfTrainRoute) && route->HasAnyFlag(rfClosesCrossings))
            if (TCrossing* crossing = PanelCrossing(GetPult(), section->Crossing))
                crossing->ApproachNotified(index, false);
    }
}

// Starts the timer just on sections whose marks still name this signal and this route number. For
// route 2 of signal 5, a section since taken by route 3 of the same signal is passed over.
void TSignal::StartRouteRelease(int i)
{
    const TRoute* route = GetRoute(i);
    if (!route)
        return;
    for (int16_t index : route->Sections)
        if (TSection* section = PanelSection(GetPult(), index); section && section->RouteSignal == ID && section->RouteNumber == i)
            section->StartReleaseTimer();
}

void TSignal::ReverseApproachLine(bool normal)
{
    if (TRegion* region = GetApproachRegion())
        region->StartReverse(EC, normal);
}

// Rebuilds the index of the locked route from the state of switches and sections instead of
// trusting RouteLocked. The first route that passes wins, and -1 means none does. Composite routes
// are skipped, since locking is done by their simple parts.
int16_t TSignal::FindLockedRoute() const
{
    for (int i = 0; i < GetRouteCount(); ++i) {
        const TRoute* route = GetRoute(i);
        if (route->IsComposite() || !route->SwitchesInPosition() || !route->IsStillLocked())
            continue;
        // Only a route this signal locked itself: an intact locking by another signal's route
        // over the same sections must not open this one.
        bool ours = true;
        for (int16_t index : route->Sections) {
            const TSection* section = PanelSection(GetPult(), index);
            ours = ours && section && section->RouteSignal == ID && section->RouteNumber == i;
        }
        if (ours)
            return static_cast<int16_t>(i);
    }
    return -1;
}

bool TSignal::IsTrainOnApproachLine() const
{
    const TRoute* route = GetLockedRoute();
    const TSection* approach = PanelSection(GetPult(), SectionFrom);
    // A negative station must stop here: otherwise sections without a timetable place, all holding
    // -1, would match one another. A missing panel ends here too, because it gives no approach
    // section, so the loop below can use GetPult directly.
    if (!route || !route->IsTrain() || !approach || approach->TimeTableStation < 0)
        return false;
    // Looks for another occupied section with the same station, yard and track line as the
    // approach section, which is itself left out.
    for (int i = 0; i < GetPult()->GetSectionCount(); ++i) {
        const TSection* section = GetPult()->GetSection(i);
        if (section && section != approach && section->IsOccupied() &&
            section->TimeTableStation == approach->TimeTableStation && section->TimeTableYard == approach->TimeTableYard &&
            section->TimeTableTrackLine == approach->TimeTableTrackLine)
            return true;
    }
    return false;
}

TRegion* TSignal::GetApproachRegion() const
{
    // The region number belongs to the post of the approach section, so it is looked up there and
    // not in the signal's own post.
    const TSection* approach = PanelSection(GetPult(), SectionFrom);
    const TEC* post = approach ? PanelEC(GetPult(), approach->EC) : nullptr;
    return post ? post->GetRegion(approach->Region) : nullptr;
}

int16_t TSignal::GetSectionToRegion() const
{
    const TSection* first = PanelSection(GetPult(), SectionTo);
    return first ? first->Region : int16_t(-1);
}

// Turns the line by itself only if the panel allows it and the line needs no consent. Step has
// already checked that there is a panel, so it is not tested here.
void TSignal::TryAutoReverse(const TRoute& route) const
{
    if (!GetPult()->AutoBlockAutoReverse)
        return;
    if (TRegion* line = route.GetTrackRegion(); line && !line->HasAnyFlag(rgConsentRequired))
        line->StartReverse(EC, true);
}

// --- Step, opening, aspects and closing ------------------------------------------------------

void TSignal::Step()
{
    if (!GetPult())
        return;
    // A waiting route does not lock while another is locked from this signal or an opening is
    // pending, so routes from one signal follow one another.
    if (const TRoute* setting = GetRoute(RouteToSetting); setting && !GetLockedRoute() && !HasAnyFlag(sgOpenPending)) {
        if (setting->CanLock())
            LockRoute();
        // Also in the step that locks: the line must be turned before the signal may open onto it.
        TryAutoReverse(*setting);
    }
    // LockRoute raises sgOpenPending, so a route locked a few lines above gets its first try to
    // open in the same step. The tries go on each step until an aspect is found or the route is
    // gone.
    if (HasAnyFlag(sgOpenPending))
        Open();
    StepBlink();
}

void TSignal::Open()
{
    // Without a locked route the pending mark is dropped, or Step would go on trying for ever.
    const TRoute* route = GetLockedRoute();
    if (!route) {
        ExcludeFlags(sgOpenPending);
        return;
    }
    if (TSection* first = PanelSection(GetPult(), SectionTo))
        first->IncludeFlags(sfFirstAfterSignal);
    // The next signal learns who stands behind it before our lamps are set, so that its later
    // changes reach us through UpdatePreviousAspect.
    if (TSignal* next = PanelSignal(GetPult(), route->NextSignal)) {
        next->PreviousSignal = ID;
        // A block signal only follows us while its line is directed away from our post.
        const TEC* nextPost = PanelEC(GetPult(), next->EC);
        if (nextPost && nextPost->ECType == etAutoblock) {
            const TRegion* line = next->GetApproachRegion();
            if (!line || !line->IsDirectionFrom(EC))
                next->PreviousSignal = -1;
        }
    }
    // Our lamps come first, because a warning signal used as repeater and the signal behind us
    // both read them.
    UpdateAspect();
    if (TSignal* repeater = PanelSignal(GetPult(), Repeater); repeater && IsOpen() && route->IsTrain())
        repeater->UpdateAspect();
    UpdatePreviousAspect();
}

// The change travels one signal back and stops there, since UpdateAspect does not call this method
// in turn.
void TSignal::UpdatePreviousAspect() const
{
    // The link stays from a signal's first try to open until it closes, and closing does nothing
    // for a signal that never opened: one whose train has since entered its route, or whose route
    // has gone, must not light up again here.
    TSignal* previous = PanelSignal(GetPult(), PreviousSignal);
    if (previous && (previous->IsOpen() || previous->HasAnyFlag(sgOpenPending)))
        previous->UpdateAspect();
}

// Gives the lamps for a route from its type, its last section and the lamps of the next signal; 0
// means no aspect is allowed. For type 0 with a free last section, a next signal showing one
// yellow gives green, one showing two yellows gives blinking yellow, and one with neither yellow
// nor green gives yellow.
uint32_t TSignal::RouteAspect(const TRoute& route) const
{
    const TSection* last = PanelSection(GetPult(), route.GetLastSection());
    const bool lastFree = last && !last->IsOccupied();
    const TSignal* next = PanelSignal(GetPult(), route.NextSignal);
    const uint32_t nextLamps = next ? next->Flags : 0;
    const uint32_t approachAspect = slYellow | slWhite | slYellowBlinking;   // what a type 3 route shows
    // All three bits must be lit. Testing for any of them would also catch an ordinary yellow.
    const bool nextShowsApproach = (nextLamps & approachAspect) == approachAspect;
    switch (route.RouteType) {
    case 0:
        if (!lastFree)
            return 0;
        if (!next)
            return slYellow;
        if (nextLamps & (slStripeA | slStripeB))
            return slGreen | slGreenBlinking;
        // Must come before the test for yellow or green: an aspect with the lower yellow has
        // slYellow too, and would otherwise give green here.
        if (nextLamps & slLowerYellow)
            return slYellow | slYellowBlinking;
        if (nextLamps & (slYellow | slGreen))
            return nextShowsApproach ? slYellow : slGreen;
        return slYellow;
    case 1:
        if (!lastFree)
            return 0;
        // The upper yellow blinks only if the next signal is open on a train route and does not
        // itself show the type 3 aspect.
        if (next && next->IsOpen() && next->GetLockedRoute() && next->GetLockedRoute()->IsTrain() && !nextShowsApproach)
            return slYellow | slLowerYellow | slYellowBlinking;
        return slYellow | slLowerYellow;
    case 2:
        return lastFree ? slYellow | slLowerYellow : 0;
    case 3:
        return lastFree ? slYellow | slWhite | slYellowBlinking : 0;
    case 7:
        // Types 7 and 9 do not ask whether the last section is free, unlike the other types
        // handled here.
        return slGreen;
    case 8:
        return lastFree ? slWhite : 0;
    case 9:
        return slWhite;
    case 10:
        return lastFree ? slWhite | slWhite8 : 0;
    // A type without a case, such as 4, gives no lamps, so a signal on such a route never gets
    // past pending.
    default:
        return 0;
    }
}

void TSignal::UpdateAspect()
{
    uint32_t lamps = 0;
    const TRoute* route = GetLockedRoute();
    switch (SignalType) {
    case stEntry:
    case stRoute:
    case stExit:
    case stBlock:
    case stShunting:
        // These kinds need a locked route whose crossings permit it; failing that, lamps stays 0
        // and the signal keeps what it shows.
        if (!route || !route->CrossingsPermit())
            break;
        lamps = RouteAspect(*route);
        // Asked last, and the assent of a semi-automatic line spent only here: only a departure
        // that really happens may use it.
        if (lamps != 0 && route->LeadsOntoLine()) {
            TRegion* line = route->GetTrackRegion();
            if (!line || !line->CanDepartOnto(*route))
                lamps = 0;
            else if (const TEC* linePost = line->GetOwnerEC(); linePost && linePost->ECType == etAssentBlock)
                line->UseAssent(route->EC);
        }
        break;
    case stWarning: {
        // For a warning signal PreviousSignal names its main signal, a link that Validate checks
        // from both sides.
        const TSignal* main = PanelSignal(GetPult(), PreviousSignal);
        lamps = main && main->HasAnyFlag(slLowerYellow) ? slYellow | slYellowBlinking : slGreen;
        break;
    }
    case stRepeater:
        lamps = slGreen;
        break;
    default:
        break;
    }
    // No aspect allowed: an open signal stays open, a pending one stays pending.
    if (lamps == 0)
        return;
    // The old lamps and the pending mark go in the same assignment that lights the new ones, so no
    // closed lamp stays lit beside a proceed aspect and Step stops retrying.
    Flags = (Flags & ~(slLampMask | sgOpenPending)) | lamps;
    if (route)
        MarkLineDeparture();
}

// Records on the line which end a departure was given from: a route of the post that is Station1
// sets rgDeparture1, one of Station2 sets rgDeparture2. A staff lock at that end keeps its mark
// from being set. A route with a track region is taken to have a track post as well.
void TSignal::MarkLineDeparture()
{
    const TRoute* route = GetLockedRoute();
    TRegion* line = route ? route->GetTrackRegion() : nullptr;
    if (!line)
        return;
    const TEC* post = route->GetTrackEC();
    if (post->Station1 == route->EC && !line->HasAnyFlag(rgStaffLock1))
        line->IncludeFlags(rgDeparture1);
    if (post->Station2 == route->EC && !line->HasAnyFlag(rgStaffLock2))
        line->IncludeFlags(rgDeparture2);
}

// Does nothing for a signal that is not open, so an opening that is still pending survives this
// call.
void TSignal::Close()
{
    if (!IsOpen())
        return;
    // The lamps go first, so that a signal reached again through its neighbours sees us closed.
    Flags = (Flags & ~slLampMask) | hv::SignalClosedLampsOf(SignalType);
    // Flipping both bits at once swaps the colours when one of the two is lit: red becomes blue,
    // and blue becomes red.
    if (SignalType == stShunting && Matrix.find('7') != std::string::npos)
        ToggleFlags(slRed | slBlue);
    // A signal without a route table, such as a repeater, has no neighbours to tell.
    if (!HasRouteTable())
        return;
    if (const TRoute* route = GetLockedRoute())
        if (TSignal* next = PanelSignal(GetPult(), route->NextSignal))
            next->PreviousSignal = -1;
    if (TSignal* repeater = PanelSignal(GetPult(), Repeater))
        repeater->Close();
    // Last, when our lamps are already changed: a type 0 signal behind us that showed green for
    // our yellow can now fall back to yellow.
    UpdatePreviousAspect();
}

bool TSignal::IsWhiteForShunting() const
{
    if (!HasAnyFlag(slWhite))
        return false;
    // A single white lamp on a train route belongs to a train aspect.
    const TRoute* route = GetLockedRoute();
    // The slWhite8 lamp settles it whatever the route. Without it, a white lamp counts as shunting
    // when no route is locked or the locked one is not a train route.
    return HasAnyFlag(slWhite8) || !route || !route->IsTrain();
}

void TSignal::InvitationButtonDown()
{
    // Closed first, so that the invitation lamp does not join a proceed aspect.
    Close();
    IncludeFlags(slInvitation);
    CounterButtonDown();
}

void TSignal::InvitationButtonUp()
{
    ExcludeFlags(slInvitation);
    CounterButtonUp();
}

int16_t TSignal::GetTrackFrame() const
{
    // A route that waits, is marked or is about to open shows steadily, ahead of the pressed state
    // that may blink.
    if (RouteToSetting >= 0 || HasAnyFlag(sgMarked | sgOpenPending))
        return 3;
    if (!HasAnyFlag(sgPressed))
        return -1;
    // A pressed button blinks only when route setting is shown flashing.
    const bool flashing = GetPult() && GetPult()->FlashingRouteSetting;
    const bool phaseOn = GetPult() && GetPult()->HasAnyFlag(pfBlinkPhase);
    // The condition groups as (not flashing or phase on), so without flashing, or without a panel,
    // a pressed button shows frame 3 all the time.
    return !flashing || phaseOn ? 3 : -1;
}

int16_t TSignal::GetLineLampFrame() const
{
    const TEC* post = PanelEC(GetPult(), EC);
    const TSection* first = PanelSection(GetPult(), SectionTo);
    const TRegion* line = post && first ? post->GetRegion(first->Region) : nullptr;
    const bool directed = line && line->HasAnyFlag(rgOdd | rgEven);
    // Without a set direction the lamp is steady at 2, unless both blink bits are on, in which
    // case it goes on to the counter below.
    if (!directed && !HasAllFlags(sgBlinkLong | sgBlinkShort))
        return 2;
    // When the line runs in the signal's own direction, one occupied section of route 0 is enough
    // for a steady 2.
    if (line && ((HasAnyFlag(sgOdd) && line->HasAnyFlag(rgOdd)) || (HasAnyFlag(sgEven) && line->HasAnyFlag(rgEven))))
        if (const TRoute* route = GetRoute(0))
            for (int16_t index : route->Sections)
                if (const TSection* section = PanelSection(GetPult(), index); section && section->IsOccupied())
                    return 2;
    // The sign of the counter makes the blinking: below zero gives 2, from zero up gives -1.
    return DCCounter < 0 ? 2 : -1;
}

// The value at which the counter jumps back, and so the length of the -1 part. With sgBlinkLong
// alone the counter runs from -15 to 2: 15 steps of frame 2, then 3 of -1.
int16_t TSignal::BlinkUpper() const
{
    if (HasAnyFlag(sgBlinkShort | sgBlinkEven))
        return 15;
    return HasAnyFlag(sgBlinkLong) ? 3 : 0;
}

// The start of the cycle, which sets the length of the frame 2 part. With sgBlinkShort alone the
// counter runs from -3 to 14: 3 steps, then 15. With sgBlinkEven, or long and short together, it
// runs from -15 to 14, 15 steps each.
int16_t TSignal::BlinkLower() const
{
    if (HasAnyFlag(sgBlinkLong | sgBlinkEven))
        return -15;
    return HasAnyFlag(sgBlinkShort) ? -3 : 0;
}

void TSignal::StepBlink()
{
    if (!HasAnyFlag(sgBlinkLong | sgBlinkShort | sgBlinkEven))
        return;
    // Only meeting the bound exactly jumps: a counter loaded above it counts on (and wraps).
    DCCounter = static_cast<int16_t>(static_cast<uint16_t>(DCCounter) + 1u);
    // The upper bound itself is not seen by GetLineLampFrame, as it is replaced in the same step.
    if (DCCounter == BlinkUpper())
        DCCounter = BlinkLower();
}

// --- Check and information --------------------------------------------------------------------

bool TSignal::Validate(std::string& message) const
{
    // Without a panel both counts are 0, so a signal with a route table fails on SectionTo.
    const int sectionCount = GetPult() ? GetPult()->GetSectionCount() : 0;
    const int signalCount = GetPult() ? GetPult()->GetSignalCount() : 0;
    if (HasRouteTable()) {
        if (SectionTo < 0 || SectionTo >= sectionCount) {
            message = "SectionTo вне диапазона";
            return false;
        }
        // Only the upper bound is tested, because -1 is allowed: a signal may have no approach
        // section, and LockRoute then locks fully at once.
        if (SectionFrom >= sectionCount) {
            message = "SectionFrom вне диапазона";
            return false;
        }
        if (Routes.empty()) {
            message = "Не задана таблица маршрутов";
            return false;
        }
        if (!ValidateRoutes(message))
            return false;
    } else if (SignalType == stWarning || SignalType == stRepeater) {
        if (PreviousSignal < 0 || PreviousSignal >= signalCount) {
            message = "PreviousSignal вне диапазона";
            return false;
        }
        // The pair must agree both ways: the main signal has to name this one as its Repeater, or
        // its opening and closing would not reach it.
        if (const TSignal* main = PanelSignal(GetPult(), PreviousSignal); !main || main->Repeater != ID) {
            message = "PreviousSignal не связан с основным сигналом";
            return false;
        }
    } else if (SignalType == stSectionButton) {
        // A section button stands for one section, so both ends must name the same one.
        if (SectionFrom < 0 || SectionFrom >= sectionCount || SectionFrom != SectionTo) {
            message = "Нет привязки к секции";
            return false;
        }
    }
    return TECObject::Validate(message);
}

// Stops at the first route that fails and keeps its message. On success the message is cleared, so
// that no text from the routes is left in it.
bool TSignal::ValidateRoutes(std::string& message) const
{
    for (const auto& route : Routes)
        if (!route->Validate(message))
            return false;
    message.clear();
    return true;
}

void TSignal::FillInfo(TStringList& lines, bool withTime) const
{
    TECObject::FillInfo(lines, withTime);
    // A section button has no kind name to show.
    if (const std::string_view type = hv::SignalTypeName(SignalType); !type.empty())
        lines.push_back("Тип: " + std::string(type));
    // Coordinates need both a loaded layout and a node at TrackNode; if either is absent, the
    // heading is left out as well.
    if (const TtrackNode* node = GetGame().GetTrackLayout() ? GetGame().GetTrackLayout()->GetTrackNode(TrackNode) : nullptr) {
        lines.push_back("Координаты от оси станции:");
        lines.push_back("X=" + FormatFixed3(node->X) + ", Y=" + FormatFixed3(node->Y));
    }
    if (const TSection* approach = PanelSection(GetPult(), SectionFrom))
        lines.push_back("Предмаршрутный участок: " + approach->Name);
    if (const TSection* first = PanelSection(GetPult(), SectionTo))
        lines.push_back("Следующий участок: " + first->Name);
    if (const TRoute* route = GetLockedRoute()) {
        lines.push_back("От сигнала задан маршрут:");
        lines.push_back(route->Name);
        AddLineIfFlag(lines, sgAutomatic, "Находится на автодействии");
        // The cancel time belongs to the post, which cancels one signal at a time, so it is shown
        // only if that signal is this one.
        if (const TEC* post = PanelEC(GetPult(), EC); post && post->CancellingSignal == ID) {
            lines.push_back("Маршрут отменяется");
            lines.push_back("Время окончания отмены: " + hv::FormatHHMMSS(post->CancellingTimer));
        }
    }
    AddLineIfFlag(lines, slInvitation, "Открыт пригласительный сигнал");
    if (const TCrossing* crossing = PanelCrossing(GetPult(), Crossing); crossing && crossing->HasAnyFlag(crBarrierOn))
        lines.push_back("Включено заграждение на переезде " + crossing->Name);
}

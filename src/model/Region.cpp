/*
 * Keeps the state of one control region of a post: its handover to local control and, for a line
 * track, its direction, assent, arrival, staffs and reversal. Nearly all of this is bits in the
 * inherited flags, so an operation tests one combination of bits and then changes several
 * together. Odd runs from Station1 to Station2 and even runs back, which decides the sending and
 * the receiving post. Taking back and reversing each have a start that stores a moment and a
 * finish that Step runs once the game clock has passed it.
 */
#include "Region.h"

#include "GameContext.h"
#include "PultUnit.h"

namespace {

// Returns nullptr when the element is absent, and WriteStaff writes no element for an empty
// pointer, so a missing staff stays missing through a save and a load.
std::unique_ptr<TStaff> ReadStaff(const TXmlNode& node, std::string_view name)
{
    const TXmlNode* child = node.FindNode(name);
    if (!child)
        return nullptr;
    auto staff = std::make_unique<TStaff>();
    staff->LoadFromXml(*child);
    return staff;
}

void WriteStaff(TXmlNode& node, std::string_view name, const std::unique_ptr<TStaff>& staff)
{
    if (staff)
        staff->SaveToXml(*node.NodeNew(name));
}

}  // namespace

// The region owns its staffs, so a change of panel has to be passed on to them; either pointer may
// be empty.
void TRegion::SetPult(TPult* pult)
{
    TECObject::SetPult(pult);
    for (TStaff* staff : {Staff1.get(), Staff2.get()})
        if (staff)
            staff->SetPult(pult);
}

void TRegion::LoadFromXml(const TXmlNode& node)
{
    TECObject::LoadFromXml(node);
    RouteSignal1 = hv::ReadInt16(node, "RouteSignal1", -1);
    RouteNumber1 = hv::ReadInt16(node, "RouteNumber1", -1);
    RouteSignal2 = hv::ReadInt16(node, "RouteSignal2", -1);
    RouteNumber2 = hv::ReadInt16(node, "RouteNumber2", -1);
    // Both timers are moments on the game clock, not remaining seconds, and 0 means that none is
    // running.
    TimeToUnlocking = node.ReadAttributeFloat("TimeToUnlocking", 0);
    TimeToReverse = node.ReadAttributeFloat("TimeToReverse", 0);
    // A staff exists only where the file has one: a region read again loses a staff it no
    // longer names.
    Staff1 = ReadStaff(node, "Staff1");
    Staff2 = ReadStaff(node, "Staff2");
    // The staffs just created have not been given a panel; setting the region's own panel again
    // hands it to them.
    SetPult(GetPult());
}

void TRegion::SaveToXml(TXmlNode& node) const
{
    TECObject::SaveToXml(node);
    node.WriteAttributeInteger("RouteSignal1", RouteSignal1);
    node.WriteAttributeInteger("RouteNumber1", RouteNumber1);
    node.WriteAttributeInteger("RouteSignal2", RouteSignal2);
    node.WriteAttributeInteger("RouteNumber2", RouteNumber2);
    node.WriteAttributeFloat("TimeToUnlocking", TimeToUnlocking);
    node.WriteAttributeFloat("TimeToReverse", TimeToReverse);
    WriteStaff(node, "Staff1", Staff1);
    WriteStaff(node, "Staff2", Staff2);
}

std::string TRegion::GetTypeName(bool) const { return "Район управления"; }

namespace {

// Compares the whole value, so 0 and the combination rgOdd | rgEven are both refused.
bool IsDirection(uint32_t direction) { return direction == rgOdd || direction == rgEven; }

// Zero means that no timer is set. The comparison is strict: a moment of 100 is not yet due when
// the clock shows exactly 100.
bool IsDue(const TGameContext& game, TDateTime moment) { return moment > 0 && moment < game.CurrentDateTime; }

}  // namespace

TEC* TRegion::GetOwnerEC() const
{
    TPult* pult = GetPult();
    return pult ? pult->GetEC(EC) : nullptr;
}

int16_t TRegion::Station1() const
{
    const TEC* post = GetOwnerEC();
    return post ? post->Station1 : int16_t(-1);
}

int16_t TRegion::Station2() const
{
    const TEC* post = GetOwnerEC();
    return post ? post->Station2 : int16_t(-1);
}

// ---- Queries ----

uint32_t TRegion::BusyFlagOf(uint32_t direction) const
{
    // Any other direction yields 0, a mask without bits, so FixArrivalButton and GiveArrival check
    // IsDirection before they use the result.
    return direction == rgOdd ? rgOddRouteLocked : direction == rgEven ? rgEvenRouteLocked : 0;
}

// A locked route counts only when it goes the way the line is set: rgOdd together with
// rgEvenRouteLocked alone is not busy.
bool TRegion::IsLineBusy() const
{
    return HasAllFlags(rgOdd | rgOddRouteLocked) || HasAllFlags(rgEven | rgEvenRouteLocked);
}

// With Station1 = 3, Station2 = 7 and rgOdd set, this holds for post 7 and IsDirectionFrom holds
// for post 3. With neither direction set, both queries are false for every post.
bool TRegion::IsDirectionTowards(int ecId) const
{
    // A post that is no post is at neither end, even of a line whose ends are missing.
    if (ecId < 0)
        return false;
    return (HasAnyFlag(rgOdd) && ecId == Station2()) || (HasAnyFlag(rgEven) && ecId == Station1());
}

bool TRegion::IsDirectionFrom(int ecId) const
{
    if (ecId < 0)
        return false;
    return (HasAnyFlag(rgOdd) && ecId == Station1()) || (HasAnyFlag(rgEven) && ecId == Station2());
}

// ---- Local control ----

void TRegion::ToggleIndication() { ToggleFlags(rgIndication); }

// Each call sets rgHandedOver but flips rgHandOverButton, so a second call leaves the region
// handed over with the button bit clear, the state TakeBack asks for. Clearing TimeToUnlocking
// drops a take-back that was already counting.
void TRegion::HandOver()
{
    IncludeFlags(rgHandedOver);
    ToggleFlags(rgHandOverButton);
    TimeToUnlocking = 0;
    TPult* pult = GetPult();
    if (!pult)
        return;
    for (int i = 0; i < pult->GetSwitchCount(); ++i) {
        TSwitch* sw = pult->GetSwitch(i);
        // A region's ID is an index within its post, so the section's region number alone is not
        // enough and the post has to match as well.
        const TSection* section = sw ? pult->GetSection(sw->Section) : nullptr;
        if (section && sw->EC == EC && section->Region == ID)
            sw->CancelAutoReturn();
    }
}

void TRegion::TakeBack()
{
    TPult* pult = GetPult();
    // Only starts the delay; rgHandedOver stays set until FinishUnlocking. The test for 0 keeps
    // repeated requests from pushing the moment further away.
    if (pult && HasAnyFlag(rgHandedOver) && !HasAnyFlag(rgHandOverButton) && TimeToUnlocking == 0)
        TimeToUnlocking = GetGame().IncSecond(pult->Interval210Sec);
}

void TRegion::FinishUnlocking()
{
    // The flag goes first, so that the switches asked below find the region no longer handed over.
    // Without a panel the state is still cleared.
    ExcludeFlags(rgHandedOver);
    TimeToUnlocking = 0;
    TPult* pult = GetPult();
    if (!pult)
        return;
    // Keys turned under local control take effect now.
    for (int i = 0; i < pult->GetSwitchCount(); ++i) {
        TSwitch* sw = pult->GetSwitch(i);
        const TSection* section = sw ? pult->GetSection(sw->Section) : nullptr;
        if (section && sw->EC == EC && section->Region == ID)
            sw->ApplyKey();
    }
}

// ---- Semi-automatic block ----

void TRegion::GiveAssent(uint32_t direction)
{
    // The direction is set in the same step as the assent, so a second assent for either direction
    // is refused until CancelAssent or GiveArrival frees the line.
    if (IsDirection(direction) && !HasAnyFlag(rgOdd | rgEven))
        IncludeFlags(direction | rgAssent);
}

void TRegion::CancelAssent(uint32_t direction)
{
    // A used assent cannot be cancelled, because UseAssent has cleared rgAssent and set
    // rgTrainOnStage. On success the line has no direction again.
    if (IsDirection(direction) && HasAllFlags(direction | rgAssent) && !HasAnyFlag(rgTrainOnStage))
        ExcludeFlags(direction | rgAssent | rgStaffReleased);
}

void TRegion::UseAssent(int ecId)
{
    // The assent is traded for a train on the line, while the direction stays until GiveArrival
    // clears it. The post given by ecId only decides whether the bell sounds.
    IncludeFlags(rgTrainOnStage);
    ExcludeFlags(rgAssent);
    const TPult* pult = GetPult();
    const TEC* post = pult ? pult->GetEC(ecId) : nullptr;
    if (post && post->ECType == etBellPost)
        GetGame().Sound().Play(Sound::LineBell);
}

void TRegion::FixArrivalButton(uint32_t direction)
{
    // Runs before the conditions, so a press that fixes nothing gets this far too.
    CounterButtonDown();
    if (IsDirection(direction) && HasAllFlags(direction | rgTrainOnStage) && !HasAnyFlag(BusyFlagOf(direction)))
        IncludeFlags(rgArrivalFixed);
}

void TRegion::GiveArrival(uint32_t direction, int ecId)
{
    // The route lock is tested again, because a route may have been locked after FixArrivalButton
    // passed.
    if (!IsDirection(direction) || !HasAllFlags(direction | rgArrivalFixed) || HasAnyFlag(BusyFlagOf(direction)))
        return;
    ExcludeFlags(direction | rgTrainOnStage | rgArrivalFixed);
    const TPult* pult = GetPult();
    const TEC* post = pult ? pult->GetEC(ecId) : nullptr;
    if (post && post->ECType == etBellPost)
        GetGame().Sound().Play(Sound::LineBell);
}

// ---- Auxiliary buttons: they act only while held, and only at the sending end ----

void TRegion::AuxButton1Down(int ecId)
{
    // When consent is required, a normal StartReverse at the receiving end looks for this bit, so
    // the sending post has to hold the button meanwhile.
    if (IsDirectionFrom(ecId))
        IncludeFlags(rgAssent);
}

void TRegion::AuxButton1Up(int ecId)
{
    if (IsDirectionFrom(ecId))
        ExcludeFlags(rgAssent);
}

void TRegion::AuxButton2Down(int ecId)
{
    // StartReverse needs this bit when normal is false; again one end holds the button and the
    // other starts the reversal.
    if (IsDirectionFrom(ecId))
        IncludeFlags(rgAuxMode);
}

void TRegion::AuxButton2Up(int ecId)
{
    if (IsDirectionFrom(ecId))
        ExcludeFlags(rgAuxMode);
}

// ---- Key staffs ----

void TRegion::StaffRelease(uint32_t direction)
{
    // The direction must be the one set on the line. A departure mark at either end refuses the
    // call, so a second staff cannot be released while the first mark stands.
    if (!IsDirection(direction) || !HasAnyFlag(direction) || HasAnyFlag(rgTrainOnStage | rgDeparture1 | rgDeparture2))
        return;
    const bool odd = direction == rgOdd;
    TStaff* staff = odd ? Staff1.get() : Staff2.get();
    // An end without a staff has nothing to release.
    if (!staff)
        return;
    // For rgOdd this clears rgStaffLock1, sets rgDeparture1 and takes out Staff1. On an assent
    // block rgStaffReleased then makes CanDepartOnto refuse signals.
    ExcludeFlags(odd ? rgStaffLock1 : rgStaffLock2);
    IncludeFlags(rgStaffReleased | (odd ? rgDeparture1 : rgDeparture2));
    staff->IncludeFlags(kfTakenOut);
}

void TRegion::StaffButton1() { StaffButton(1); }

void TRegion::StaffButton2() { StaffButton(2); }

void TRegion::StaffButton(int end)
{
    // End 1 goes with Staff1, rgOdd and Station1, because odd trains leave from there; any other
    // value of end selects the even set.
    const TEC* post = GetOwnerEC();
    TStaff* staff = end == 1 ? Staff1.get() : Staff2.get();
    if (!post || !staff)
        return;
    const uint32_t lock = end == 1 ? rgStaffLock1 : rgStaffLock2;
    const uint32_t departure = end == 1 ? rgDeparture1 : rgDeparture2;
    const uint32_t direction = end == 1 ? rgOdd : rgEven;
    const int16_t station = end == 1 ? post->Station1 : post->Station2;

    switch (post->ECType) {
    case etAutoblock:
        // Under automatic block each press flips the staff's bit and the region's lock together. A
        // true result from ToggleFlags clears the departure mark, a false one lets open signals
        // set it again.
        staff->ToggleFlags(kfTakenOut);
        if (ToggleFlags(lock))
            ExcludeFlags(departure);
        else
            MarkDeparturesAgain(station);
        break;
    case etAssentBlock:
        // Here the button only returns a staff, so without the departure mark there is nothing to
        // do. If the line still has this direction, rgStaffReleased keeps signals from using the
        // assent until CancelAssent clears it.
        if (!HasAnyFlag(departure))
            break;
        ExcludeFlags(departure);
        IncludeFlags(lock);
        staff->ExcludeFlags(kfTakenOut);
        if (HasAnyFlag(direction))
            IncludeFlags(rgStaffReleased);
        break;
    default:
        break;
    }
}

// Signals of that end standing open onto this track mark their departure again.
void TRegion::MarkDeparturesAgain(int16_t station)
{
    TPult* pult = GetPult();
    if (!pult || station < 0)
        return;
    for (int i = 0; i < pult->GetSignalCount(); ++i) {
        TSignal* signal = pult->GetSignal(i);
        if (!signal || signal->EC != station || !signal->HasAnyFlag(slPermissive))
            continue;
        // Signals of the same station that stand open onto another track are left alone.
        const TRoute* route = signal->GetRoute(signal->RouteLocked);
        if (route && route->TrackEC == EC && route->TrackRegion == ID)
            signal->MarkLineDeparture();
    }
}

// ---- Departure permission ----

bool TRegion::CanDepartOnto(const TRoute& route) const
{
    const TEC* post = GetOwnerEC();
    if (!post)
        return false;
    switch (post->ECType) {
    case etAutoblock: {
        if (!IsDirectionFrom(route.EC))
            return false;
        // Each end is closed by its own mark: rgDeparture1 stops routes from Station1 but not
        // those from Station2.
        const bool free = (route.EC == post->Station1 && !HasAnyFlag(rgDeparture1)) ||
                          (route.EC == post->Station2 && !HasAnyFlag(rgDeparture2));
        if (!free)
            return false;
        // An occupied block section of the route's direction keeps the line closed.
        const TPult* pult = GetPult();
        for (int i = 0; pult && i < pult->GetSectionCount(); ++i) {
            const TSection* section = pult->GetSection(i);
            if (!section || section->EC != EC || section->Region != ID || !section->IsOccupied())
                continue;
            if ((route.HasAnyFlag(rfOdd) && section->HasAnyFlag(sfOddBlock)) ||
                (route.HasAnyFlag(rfEven) && section->HasAnyFlag(sfEvenBlock)))
                return false;
        }
        return true;
    }
    case etAssentBlock:
        return IsDirectionFrom(route.EC) && HasAnyFlag(rgAssent) && !HasAnyFlag(rgStaffReleased);
    case etOpenLine:
        return true;
    default:
        return false;
    }
}

// ---- Reversal of automatic block ----

bool TRegion::IsReverseBlocked(int ecId, bool normal) const
{
    // A reversal already counting blocks another until FinishReverse clears the moment.
    if (TimeToReverse > 0)
        return true;
    const TPult* pult = GetPult();
    // Only a normal reversal needs the whole track free; an auxiliary one skips this check.
    if (normal && pult) {
        for (int i = 0; i < pult->GetSectionCount(); ++i) {
            const TSection* section = pult->GetSection(i);
            if (section && section->EC == EC && section->Region == ID && section->IsOccupied())
                return true;
        }
    }
    if (ecId < 0)
        return false;
    // The post asking is the one that wants to become the sender. Towards Station1 the line runs
    // even, so a locked even route blocks it, and the staff at the far end must be locked, which
    // rgStaffLock2 shows. The next test mirrors this for Station2.
    if (ecId == Station1() &&
        ((IsDirectionTowards(ecId) && HasAnyFlag(rgEvenRouteLocked)) || !HasAnyFlag(rgStaffLock2)))
        return true;
    if (ecId == Station2() &&
        ((IsDirectionTowards(ecId) && HasAnyFlag(rgOddRouteLocked)) || !HasAnyFlag(rgStaffLock1)))
        return true;
    return false;
}

void TRegion::StartReverse(int ecId, bool normal)
{
    if (!IsDirectionTowards(ecId) || IsReverseBlocked(ecId, normal))
        return;
    // A normal reversal passes with an assent, or without one when rgConsentRequired is clear; an
    // auxiliary one needs rgAuxMode. A refusal comes before anything has been changed.
    if (normal ? !(HasAnyFlag(rgAssent) || !HasAnyFlag(rgConsentRequired)) : !HasAnyFlag(rgAuxMode))
        return;
    TPult* pult = GetPult();
    if (!pult)
        return;

    // The line's signals drop their lamps and routes at once, without the closing of a signal.
    for (int i = 0; i < pult->GetSignalCount(); ++i) {
        TSignal* signal = pult->GetSignal(i);
        const TSection* to = signal ? pult->GetSection(signal->SectionTo) : nullptr;
        if (!to || signal->EC != EC || to->Region != ID)
            continue;
        signal->ExcludeFlags(slLampMask | sgMarked | sgFullyLocked | sgAutomatic | sgOpenPending);
        signal->RouteLocked = -1;
        signal->RouteToSetting = -1;
    }
    for (int i = 0; i < pult->GetSectionCount(); ++i) {
        TSection* section = pult->GetSection(i);
        if (!section || section->EC != EC || section->Region != ID)
            continue;
        section->ExcludeFlags(sfOdd | sfEven | sfTrainRoute | sfShuntingRoute | sfFullyLocked | sfFirstAfterSignal);
        section->RouteSignal = -1;
        section->RouteNumber = -1;
        section->CrossingApproachFreed();
    }

    const int16_t station1 = Station1();
    const int16_t station2 = Station2();
    // Until FinishReverse the line has no direction, so neither post counts as the sending end and
    // automatic block allows no departure.
    ExcludeFlags(rgOdd | rgEven | rgAssent | rgAuxMode);
    // With Station1 = 3 and the line running even, towards 3, a request by post 3 sets
    // rgReverseToOdd, and afterwards odd trains leave from 3.
    if (ecId == station1)
        IncludeFlags(rgReverseToOdd);
    if (ecId == station2)
        IncludeFlags(rgReverseToEven);
    TimeToReverse = GetGame().IncSecond(2);
}

void TRegion::FinishReverse()
{
    // With no reversal pending both values stay 0, so no direction is set and the signals are left
    // as they are.
    uint32_t direction = 0;
    uint32_t signalBit = 0;
    // A line has one direction: when both are pending, even wins.
    if (HasAnyFlag(rgReverseToEven)) {
        direction = rgEven;
        signalBit = sgEven;
    } else if (HasAnyFlag(rgReverseToOdd)) {
        direction = rgOdd;
        signalBit = sgOdd;
    }
    IncludeFlags(direction);
    ExcludeFlags(rgReverseToOdd | rgReverseToEven);

    TPult* pult = GetPult();
    if (pult && signalBit) {
        // The block signals of the new direction set their first route and work automatically.
        for (int i = 0; i < pult->GetSignalCount(); ++i) {
            TSignal* signal = pult->GetSignal(i);
            const TSection* to = signal ? pult->GetSection(signal->SectionTo) : nullptr;
            if (!to || signal->EC != EC || to->Region != ID || !signal->HasAnyFlag(signalBit))
                continue;
            signal->RouteToSetting = 0;
            signal->IncludeFlags(sgAutomatic);
        }
    }
    // Clearing the moment permits the next reversal and keeps Step from running this again.
    // Occupied sections then report to their crossings anew, because StartReverse had announced
    // the line's sections as freed.
    TimeToReverse = 0;
    if (pult)
        for (int i = 0; i < pult->GetSectionCount(); ++i)
            if (TSection* section = pult->GetSection(i); section && section->IsOccupied())
                section->CrossingApproachOccupied();
}

void TRegion::Step()
{
    // The two timers are independent, and both may come due in the same step.
    if (IsDue(GetGame(), TimeToUnlocking))
        FinishUnlocking();
    if (IsDue(GetGame(), TimeToReverse))
        FinishReverse();
}

/*
 * Works a switch, alone or as one half of a pair, from a key turn or a route's need to the
 * controlled end position. Keys, needs and the auto return only leave request bits on the pair's
 * master; the master's Step turns them into a throw and clears them. CanThrow gives permission and
 * changes the command of both members, StartThrow runs the motor and sets the arrival moment, and
 * a later Step completes the arrival, which sets the partner moving. SetState is the gate for
 * control changes, because it keeps the panel's count of switches out of control. Oversized joints
 * use the same control states to decide whether an occupied neighbouring section must close a
 * signal.
 */
#include "Switch.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

#include "GameContext.h"
#include "PultUnit.h"
#include "TrackLayoutUnit.h"

namespace {

// An owned state that is present only when its child element is.
std::unique_ptr<TSwitchState> ReadOptionalState(const TXmlNode& node, std::string_view name)
{
    // A null result means that the condition does not exist, which differs from a state filled
    // with defaults: the users of these pointers test them before asking anything.
    const TXmlNode* child = node.FindNode(name);
    if (!child)
        return nullptr;
    auto state = std::make_unique<TSwitchState>();
    state->LoadFromXml(*child);
    return state;
}

std::unique_ptr<TOversizedJoint> ReadOptionalJoint(const TXmlNode& node, std::string_view name)
{
    const TXmlNode* child = node.FindNode(name);
    if (!child)
        return nullptr;
    auto joint = std::make_unique<TOversizedJoint>();
    joint->LoadFromXml(*child);
    return joint;
}

// A null item leaves no child element behind, so the next load gives null again.
template <class T>
void WriteOptional(TXmlNode& node, std::string_view name, const std::unique_ptr<T>& item)
{
    if (item)
        item->SaveToXml(*node.NodeNew(name));
}

}  // namespace

// A missing SwitchID reads as 0; the writer always writes it, so only a hand-made element lacks it.
void TSwitchState::LoadFromXml(const TXmlNode& node)
{
    SwitchID = hv::ReadInt16(node, "SwitchID", 0);
    NeededState = static_cast<TControlledState>(hv::ReadUInt8(node, "NeededState", 0));
}

void TSwitchState::SaveToXml(TXmlNode& node) const
{
    node.WriteAttributeInteger("SwitchID", SwitchID);
    node.WriteAttributeInteger("NeededState", NeededState);
}

void TOversizedJoint::LoadFromXml(const TXmlNode& node)
{
    TFlaggedObject::LoadFromXml(node);
    OversizedSection = hv::ReadInt16(node, "OversizedSection", 0);
    Switch1 = ReadOptionalState(node, "Switch1");
    Switch2 = ReadOptionalState(node, "Switch2");
}

void TOversizedJoint::SaveToXml(TXmlNode& node) const
{
    TFlaggedObject::SaveToXml(node);
    node.WriteAttributeInteger("OversizedSection", OversizedSection);
    WriteOptional(node, "Switch1", Switch1);
    WriteOptional(node, "Switch2", Switch2);
}

void TSwitch::LoadFromXml(const TXmlNode& node)
{
    TECObject::LoadFromXml(node);
    TrackNode = hv::ReadInt16(node, "TrackNode", 0);
    Paired = hv::ReadInt16(node, "Paired", -1);
    Section = hv::ReadInt16(node, "Section", -1);
    ControlledState = static_cast<TControlledState>(hv::ReadUInt8(node, "ControlledState", 0));
    TimeToSwitching = node.ReadAttributeFloat("TimeToSwitching", 0);
    TimeToAutoReturn = node.ReadAttributeFloat("TimeToAutoReturn", 0);
    PlusText = node.ReadAttributeString("PlusText");
    MinusText = node.ReadAttributeString("MinusText");
    TrapSwitch = ReadOptionalState(node, "TrapSwitch");
    PlusOversizedJoint = ReadOptionalJoint(node, "PlusOversizedJoint");
    MinusOversizedJoint = ReadOptionalJoint(node, "MinusOversizedJoint");
}

void TSwitch::SaveToXml(TXmlNode& node) const
{
    TECObject::SaveToXml(node);
    node.WriteAttributeInteger("TrackNode", TrackNode);
    node.WriteAttributeInteger("Paired", Paired);
    node.WriteAttributeInteger("Section", Section);
    node.WriteAttributeInteger("ControlledState", ControlledState);
    // The motor's arrival and the auto return are moments, so a reloaded switch resumes them.
    node.WriteAttributeFloat("TimeToSwitching", TimeToSwitching);
    node.WriteAttributeFloat("TimeToAutoReturn", TimeToAutoReturn);
    node.WriteAttributeString("PlusText", PlusText);
    node.WriteAttributeString("MinusText", MinusText);
    WriteOptional(node, "TrapSwitch", TrapSwitch);
    WriteOptional(node, "PlusOversizedJoint", PlusOversizedJoint);
    WriteOptional(node, "MinusOversizedJoint", MinusOversizedJoint);
}

std::string TSwitch::GetTypeName(bool pairForm) const { return pairForm && IsPaired() ? "Съезд" : "Стрелка"; }

// The partner is looked up by its index on each call, so callers must be ready for null: a single
// switch, no panel, or an index that leads nowhere or back to this switch.
TSwitch* TSwitch::GetPartner() const
{
    if (!IsPaired() || !GetPult())
        return nullptr;
    // A switch paired with itself is a broken record; it works as a single switch.
    TSwitch* partner = GetPult()->GetSwitch(Paired);
    return partner != this ? partner : nullptr;
}

// The own name comes first, so members 2 and 4 of one pair give "2/4" and "4/2".
std::string TSwitch::GetFullName() const
{
    if (const TSwitch* partner = GetPartner())
        return Name + "/" + partner->Name;
    return Name;
}

TtrackNode* TSwitch::GetTrackNode() const { return GetGame().GetTrackLayout() ? GetGame().GetTrackLayout()->GetTrackNode(TrackNode) : nullptr; }

TSection* TSwitch::GetSection() const { return GetPult() ? GetPult()->GetSection(Section) : nullptr; }

TEC* TSwitch::GetPost() const { return GetPult() ? GetPult()->GetEC(EC) : nullptr; }

// ---- Switch states and oversized joints ----

bool TSwitchState::IsReached(const TPult* pult) const
{
    // A switch that cannot be found counts as not reached, so it cannot lift a restriction.
    const TSwitch* sw = pult ? pult->GetSwitch(SwitchID) : nullptr;
    if (!sw || sw->ControlledState != NeededState)
        return false;
    // Both members of a pair must show the position. While either is moving or without control,
    // its state differs from the needed one and the answer is no.
    const TSwitch* partner = sw->GetPartner();
    return !partner || partner->ControlledState == NeededState;
}

// This only leaves a lasting need on the switch; the throw follows from the steps of that switch
// and its master.
void TSwitchState::Request(const TPult* pult) const
{
    if (TSwitch* sw = pult ? pult->GetSwitch(SwitchID) : nullptr)
        sw->RequestNeededPosition(NeededState);
}

bool TOversizedJoint::IsReleased(const TPult* pult) const
{
    // One reason is enough: no such section, a free section, or either switch in its needed
    // position. With the section occupied, Switch1 reached and Switch2 not, the joint is released.
    const TSection* section = pult ? pult->GetSection(OversizedSection) : nullptr;
    return !section || !section->IsOccupied() || (Switch1 && Switch1->IsReached(pult)) ||
           (Switch2 && Switch2->IsReached(pult));
}

void TOversizedJoint::CheckRoute(const TPult* pult, int sectionIndex) const
{
    if (IsReleased(pult) || !pult)
        return;
    const TSection* section = pult->GetSection(sectionIndex);
    // A negative route number means that no route runs over the section, so there is no signal to
    // close.
    if (!section || section->RouteNumber < 0)
        return;
    // The section names both a signal and a route of its table. IsOpenOnRoute compares that number
    // with the signal's locked route, so a signal open on another route is left alone.
    if (TSignal* signal = pult->GetSignal(section->RouteSignal))
        if (signal->IsOpenOnRoute(section->RouteNumber))
            signal->Close();
}

void TOversizedJoint::FillInfo(const TPult* pult, TStringList& lines) const
{
    auto add = [pult, &lines](const std::unique_ptr<TSwitchState>& state, const char* prefix) {
        // Only plus and minus have a text; a state with any other value adds no line.
        if (!state || state->NeededState > csMinus)
            return;
        const TSwitch* sw = pult ? pult->GetSwitch(state->SwitchID) : nullptr;
        lines.push_back(std::string(prefix) + (sw ? sw->Name : std::string()) +
                        (state->NeededState == csPlus ? " в [+]" : " в [-]"));
    };
    add(Switch1, "Негабаритность снимается при контроле стрелки ");
    add(Switch2, "либо при контроле стрелки ");
}

// ---- Queries ----

bool TSwitch::IsMaster() const
{
    const TSwitch* partner = GetPartner();
    if (!partner)
        return true;
    const TtrackNode* own = GetTrackNode();
    const TtrackNode* other = partner->GetTrackNode();
    if (own && other) {
        // The member nearer to X = 0 leads, on whichever side it lies: of X = -120 and X = 95 the
        // second is master. Both members compare the same two distances, so their answers are
        // opposite.
        const double ownX = std::fabs(own->X);
        const double otherX = std::fabs(other->X);
        if (ownX != otherX)
            return ownX < otherX;
    }
    // At equal distances (or without a layout) the lower panel index leads, so that a pair always
    // has exactly one master.
    return ID < partner->ID;
}

// The result is never null, so callers can chain a request to it. Requests belong on the master,
// because Step reads the request bits of the master alone.
TSwitch* TSwitch::GetMaster()
{
    if (IsMaster())
        return this;
    TSwitch* partner = GetPartner();
    return partner ? partner : this;
}

// The command has to agree with the position. CanThrow changes the command of both members before
// anything moves, so a pair ordered to minus stops being controlled in plus at once, even while
// its second member still lies there.
bool TSwitch::ControlledPlus() const
{
    if (ControlledState != csPlus || !HasAnyFlag(swCommandPlus))
        return false;
    const TSwitch* partner = GetPartner();
    return !partner || partner->ControlledState == csPlus;
}

bool TSwitch::ControlledMinus() const
{
    if (ControlledState != csMinus || !HasAnyFlag(swCommandMinus))
        return false;
    const TSwitch* partner = GetPartner();
    return !partner || partner->ControlledState == csMinus;
}

// This is where the blades really lie, read from the track node and independent of
// ControlledState. StartThrow clears both bits for the run, which gives the middle; a missing node
// gives it too.
TPointsPosition TSwitch::PointsPosition() const
{
    const TtrackNode* node = GetTrackNode();
    if (!node)
        return ppMiddle;
    const bool plus = node->HasAnyFlag(nfPointsPlus);
    const bool minus = node->HasAnyFlag(nfPointsMinus);
    if (plus == minus)
        return ppMiddle;
    return plus ? ppPlus : ppMinus;
}

// ---- Keys and requests ----

void TSwitch::SetKey(TSwitchKey key, bool withPartner)
{
    if (HasRedCap())
        return;
    // The old key position and requests not yet worked go first, otherwise a quick turn from plus
    // to minus could leave both requests set, and Step acts on neither then. The timer goes too,
    // so that an earlier auto return cannot work against the new key position.
    ExcludeFlags(swKeyPlus | swKeyMinus | swRequestPlus | swRequestMinus);
    CancelAutoReturn();
    switch (key) {
    case skPlus:
        IncludeFlags(swKeyPlus);
        GetMaster()->RequestPlus();
        break;
    case skMinus:
        IncludeFlags(swKeyMinus);
        GetMaster()->RequestMinus();
        break;
    // The middle position asks for no throw; it only lets the auto return start if the switch lies
    // away from its return side.
    case skMiddle:
        ArmAutoReturn();
        break;
    }
    // The partner's call matters for the request as well. If the partner is the master and still
    // holds the opposite key, it has just refused the request above; its own SetKey clears that
    // key and asks again. Passing false ends the exchange there.
    if (withPartner)
        if (TSwitch* partner = GetPartner())
            partner->SetKey(key, false);
}

// Repeats the request of a key that is already turned, for use when an obstacle has gone or an
// auxiliary throw is wanted. The middle position asks for nothing.
void TSwitch::ApplyKey()
{
    const uint32_t key = Flags & (swKeyPlus | swKeyMinus);
    if (key == swKeyPlus)
        GetMaster()->RequestPlus();
    else if (key == swKeyMinus)
        GetMaster()->RequestMinus();
}

void TSwitch::AuxThrowButton()
{
    IncludeFlags(swAuxThrow);
    // CanThrow examines each member against its own section, so each needs the bit. The request
    // comes last, and the master's step consumes it together with both bits.
    if (TSwitch* partner = GetPartner())
        partner->IncludeFlags(swAuxThrow);
    ApplyKey();
}

void TSwitch::ToggleRedCap()
{
    ToggleFlags(swRedCap);
    if (TSwitch* partner = GetPartner())
        partner->ToggleFlags(swRedCap);
}

// Only a wish is recorded here. The opposite key of this member blocks it, and a switch already
// controlled in plus needs no throw.
void TSwitch::RequestPlus()
{
    if (!KeyMinus() && !ControlledPlus())
        IncludeFlags(swRequestPlus);
}

void TSwitch::RequestMinus()
{
    if (!KeyPlus() && !ControlledMinus())
        IncludeFlags(swRequestMinus);
}

// Unlike a request, a need survives the step. Values other than plus and minus are ignored.
void TSwitch::RequestNeededPosition(TControlledState needed)
{
    if (needed == csPlus)
        IncludeFlags(swNeedPlus);
    else if (needed == csMinus)
        IncludeFlags(swNeedMinus);
}

void TSwitch::RequestTrapPositions(bool withPartner)
{
    if (TrapSwitch)
        TrapSwitch->Request(GetPult());
    // Each member can have its own trap switch; false keeps the partner from calling back.
    if (withPartner)
        if (TSwitch* partner = GetPartner())
            partner->RequestTrapPositions(false);
}

// ---- The step ----

void TSwitch::Step()
{
    const TDateTime now = GetGame().CurrentDateTime;
    // Both timers fire strictly after their moment.
    if (TimeToSwitching > 0 && TimeToSwitching < now) {
        // The state tells which way the motor was running. The moment is cleared afterwards in
        // either case, so one that finds the switch no longer moving does not fire again on each
        // step.
        if (ControlledState == csMovingPlus)
            ArrivedPlus();
        else if (ControlledState == csMovingMinus)
            ArrivedMinus();
        TimeToSwitching = 0;
    }
    if (TimeToAutoReturn > 0 && TimeToAutoReturn < now) {
        // The return side must be unambiguous: with both bits set, or neither, the timer runs out
        // without a request.
        const uint32_t returns = Flags & (swAutoReturnPlus | swAutoReturnMinus);
        if (returns == swAutoReturnPlus)
            GetMaster()->RequestPlus();
        else if (returns == swAutoReturnMinus)
            GetMaster()->RequestMinus();
        TimeToAutoReturn = 0;
    }
    // Needs stay until route locking or a setting reset clears them, so they are asked again on
    // every step.
    const uint32_t needs = Flags & (swNeedPlus | swNeedMinus);
    if (needs == swNeedPlus) {
        GetMaster()->RequestPlus();
    } else if (needs == swNeedMinus) {
        GetMaster()->RequestMinus();
        // The trap switch is involved only when this switch goes to minus; Unlock likewise
        // releases it only from a controlled minus position.
        RequestTrapPositions(true);
    }
    // The master works the one-step bits of the pair; while neither member holds one there is
    // nothing to do, and the master need not be found.
    constexpr uint32_t oneStepBits = swRequestPlus | swRequestMinus | swAuxThrow;
    TSwitch* partner = GetPartner();
    if (!HasAnyFlag(oneStepBits) && !(partner && partner->HasAnyFlag(oneStepBits)))
        return;
    // The other member leaves the bits as they are, because the master reads and clears them for
    // both in its own step.
    if (!IsMaster())
        return;
    // Opposite requests in the same step cancel each other: the value then equals neither single
    // bit and nothing is thrown.
    const uint32_t requests = Flags & (swRequestPlus | swRequestMinus);
    if (requests == swRequestPlus)
        ThrowToPlus();
    else if (requests == swRequestMinus)
        ThrowToMinus();
    // The bits go even when the throw was refused, so a refused request is not retried later by
    // itself. A need is different, since it asks again on the next step.
    ExcludeFlags(oneStepBits);
    if (partner)
        partner->ExcludeFlags(oneStepBits);
}

// ---- Throwing ----

bool TSwitch::AuxThrowAllowed(TControlledState direction) const
{
    if (!HasAnyFlag(swAuxThrow))
        return false;
    // The auxiliary button only helps a throw in the direction the member's own key points to;
    // with the key in the middle it allows nothing.
    return direction == csMovingPlus ? KeyPlus() : KeyMinus();
}

// With commit false this is a pure question, which is how the partner is asked. With commit true a
// yes also changes the command of both members. Each test comes before the first write, so a
// refusal leaves the pair as it was.
bool TSwitch::CanThrow(TControlledState direction, bool commit)
{
    // A run already going in this direction is not started again, but one going the opposite way
    // may be reversed.
    if (IsLocked() || ControlledState == direction)
        return false;
    // A throw is always a change of the command.
    const bool towardsPlus = direction == csMovingPlus;
    // The condition is chosen by direction: a throw to plus needs the minus command set and the
    // key not at minus, and a throw to minus needs the mirror image.
    if (towardsPlus ? !HasAnyFlag(swCommandMinus) || KeyMinus() : !HasAnyFlag(swCommandPlus) || KeyPlus())
        return false;
    if (const TSection* section = GetSection()) {
        if (section->IsLocked() || section->HasAnyFlag(sfAutomatic))
            return false;
        // The auxiliary button overrides occupancy alone; a locked or automatic section has
        // already refused above.
        if (section->IsOccupied() && !AuxThrowAllowed(direction))
            return false;
        const TEC* post = GetPost();
        const TRegion* region = post ? post->GetRegion(section->Region) : nullptr;
        if (region && region->IsHandedOver())
            return false;
    }
    if (!commit)
        return true;
    TSwitch* partner = GetPartner();
    // The partner can veto the throw for its own lock, section or key. It is asked without commit,
    // which also ends the recursion.
    if (partner && !partner->CanThrow(direction, false))
        return false;
    // The command changes sides on both members; setting it rather than flipping it also mends a
    // pair whose file gave its members different commands.
    const uint32_t command = towardsPlus ? swCommandPlus : swCommandMinus;
    Flags = (Flags & ~(swCommandPlus | swCommandMinus)) | command;
    if (partner)
        partner->Flags = (partner->Flags & ~(swCommandPlus | swCommandMinus)) | command;
    return true;
}

// The physical move of a member whose master has done its part: no permission is asked.
void TSwitch::MoveAsFollower(TControlledState direction)
{
    const TControlledState opposite = direction == csMovingPlus ? csMovingMinus : csMovingPlus;
    const TControlledState target = direction == csMovingPlus ? csPlus : csMinus;
    // The states named below are the far end, no control and a run the other way. A member already
    // at the target or on its way there is left alone.
    const TControlledState from = target == csPlus ? csMinus : csPlus;
    if (ControlledState == from || ControlledState == csNoControl)
        StartThrow(direction);
    else if (ControlledState == opposite)
        RestartThrow(direction);
}

void TSwitch::ThrowTo(TControlledState direction)
{
    // The partner has already passed CanThrow for both and changed both commands. Asking again
    // would refuse, because the command no longer differs from the direction.
    if (HasAnyFlag(swFollowUp)) {
        MoveAsFollower(direction);
        ExcludeFlags(swFollowUp);
        return;
    }
    if (!CanThrow(direction, true))
        return;
    const TControlledState target = direction == csMovingPlus ? csPlus : csMinus;
    TSwitch* partner = GetPartner();
    if (ControlledState == target) {
        // Only the command differed; a partner still has to get there.
        if (partner)
            partner->MoveAsFollower(direction);
        return;
    }
    // The partner is told to follow before this member moves, so that an arrival on the spot
    // (the points already lie there) takes the partner along at once.
    if (partner)
        partner->IncludeFlags(swFollowUp);
    // CanThrow refused a run in the same direction, so a moving switch here is moving the opposite
    // way and its motor must be stopped first.
    if (ControlledState == csMovingPlus || ControlledState == csMovingMinus)
        RestartThrow(direction);
    else
        StartThrow(direction);
}

void TSwitch::StartThrow(TControlledState direction)
{
    // Control is lost before anything else is tried, and it stays lost if the motor cannot run.
    SetState(csNoControl);
    // This stands before the power test: blades that already lie right regain control without a
    // motor, even with the power off or the crank flap down.
    if (FinishIfInPosition(direction))
        return;
    TEC* post = GetPost();
    if (HasAnyFlag(swCrankFlap) || (post && post->HasAnyFlag(efPowerOff)))
        return;
    SetState(direction);
    // A motor already counted is not counted twice, or the needle would never fall back.
    if (!HasAnyFlag(swMotorOn)) {
        if (post)
            post->Ammeter.MotorOn();
        IncludeFlags(swMotorOn);
    }
    // The motor runs and loads the ammeter, but blades held fast do not move: the node keeps its
    // position bits and no arrival is scheduled.
    if (HasAnyFlag(swBolted | swClamped))
        return;
    if (TtrackNode* node = GetTrackNode())
        node->ExcludeFlags(nfPointsPlus | nfPointsMinus);
    ScheduleArrival();
}

// Stopping first drops the old arrival moment, which would otherwise end the new run early. The
// panel's count does not change, since the switch was already out of control. A bolted switch sent
// back to where its blades still lie arrives at once.
void TSwitch::RestartThrow(TControlledState direction)
{
    StopMotor();
    StartThrow(direction);
}

bool TSwitch::FinishIfInPosition(TControlledState direction)
{
    const TtrackNode* node = GetTrackNode();
    if (!node)
        return false;
    if (direction == csMovingPlus && node->HasAnyFlag(nfPointsPlus)) {
        ArrivedPlus();
        return true;
    }
    if (direction == csMovingMinus && node->HasAnyFlag(nfPointsMinus)) {
        ArrivedMinus();
        return true;
    }
    return false;
}

void TSwitch::ScheduleArrival()
{
    // A normal draw of mean 3000 ms and deviation 500 ms from two uniform draws (Box-Muller);
    // both uniforms lie strictly inside (0, 1).
    constexpr int32_t steps = 1 << 30;
    // Worked example: u1 = 0.6065 gives a root of about 1 and u2 = 0.5 a cosine of -1, so z = -1
    // and the run takes 2500 ms. The smallest u1 lets z reach about -6.45, which would mean some
    // -224 ms; the lower bound turns that into 0.
    hv::IRandomSource& random = GetGame().RandomSource();
    const double u1 = (random.Random(steps) + 1.0) / (steps + 1.0);
    const double u2 = (random.Random(steps) + 1.0) / (steps + 1.0);
    const double z = std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
    const double milliseconds = std::max(0.0, std::round(3000.0 + 500.0 * z));
    TimeToSwitching = GetGame().CurrentDateTime + hv::SecondsToDays(milliseconds / 1000.0);
}

void TSwitch::StopMotor()
{
    SetState(csNoControl);
    // The flag pairs each MotorOff with an earlier MotorOn. An arrival on the spot comes through
    // here without the motor having run, and must not lower the ammeter.
    if (HasAnyFlag(swMotorOn)) {
        if (TEC* post = GetPost())
            post->Ammeter.MotorOff();
        ExcludeFlags(swMotorOn);
    }
    TimeToSwitching = 0;
}

void TSwitch::Arrived(TControlledState position)
{
    StopMotor();
    // Only the reached side is set; StartThrow cleared both bits when the blades began to move.
    if (TtrackNode* node = GetTrackNode())
        node->IncludeFlags(position == csPlus ? nfPointsPlus : nfPointsMinus);
    SetState(position);
    // A following partner starts only after this member has arrived and been counted back in, so
    // the two motors run one after the other.
    if (TSwitch* partner = GetPartner())
        if (partner->HasAnyFlag(swFollowUp))
            position == csPlus ? partner->ThrowToPlus() : partner->ThrowToMinus();
}

void TSwitch::SetState(TControlledState newState)
{
    // The count changes only on crossing the border of control. A throw from minus to plus goes
    // through no control (+1), moving (no change) and plus (-1).
    const TControlledState old = ControlledState;
    ControlledState = newState;
    TPult* pult = GetPult();
    if (newState < csNoControl) {
        // Only a switch that was counted out of control is counted back in; a count that a
        // broken file left too low stops at 0 instead of going negative.
        if (old < csNoControl || !pult)
            return;
        // When the last switch is back in control, the start time and the long-switching flag are
        // cleared and the alarm is updated. While others are still out, the time of the first one
        // stands.
        if (--pult->SwitchingCount <= 0) {
            pult->SwitchingCount = 0;
            pult->SwitchingTime = 0;
            pult->ExcludeFlags(pfLongSwitching);
            pult->UpdateSwitchingAlarm();
        }
    } else if (old < csNoControl) {
        MotionStarted();
    }
}

void TSwitch::MotionStarted()
{
    // Only the step from 0 to 1 stamps the time; a second switch starting meanwhile does not
    // restart the measurement.
    if (TPult* pult = GetPult())
        if (++pult->SwitchingCount == 1)
            pult->SwitchingTime = GetGame().CurrentDateTime;
    // The new state is already stored, so a joint that relied on this switch no longer finds it in
    // position. The partner's section is told too, because a pair's position counts only with both
    // members.
    NotifySection();
    if (const TSwitch* partner = GetPartner())
        partner->NotifySection();
}

void TSwitch::NotifySection() const
{
    // A free section cannot make a joint restrictive, so there is nothing to check for it.
    if (TSection* section = GetSection())
        if (section->IsOccupied())
            section->CheckOversizedJoints();
}

// ---- Auto return and unlocking ----

void TSwitch::ArmAutoReturn()
{
    if (!HasAnyFlag(swAutoReturnPlus | swAutoReturnMinus))
        return;
    // A switch without a section has nothing that could hold it.
    if (const TSection* section = GetSection())
        if (section->IsOccupied() || section->IsLocked())
            return;
    // The timer is armed only from the controlled position opposite the return side, for instance
    // lying in minus with a return to plus. A switch in motion or without control is not armed.
    const bool away = (ControlledState == csPlus && HasAnyFlag(swAutoReturnMinus)) ||
                      (ControlledState == csMinus && HasAnyFlag(swAutoReturnPlus));
    if (!away)
        return;
    const TPult* pult = GetPult();
    const int32_t seconds = !pult ? 0 : pult->AutoReturnInterval15 ? pult->Interval15Sec : pult->Interval60Sec;
    // Only the moment is set here. When it has passed, Step makes an ordinary request, and
    // CanThrow looks at the section again. Without a panel the interval is 0, so a later step
    // fires it.
    TimeToAutoReturn = GetGame().IncSecond(seconds);
}

void TSwitch::Unlock()
{
    ExcludeFlags(swRouteLocked);
    // The trap switch was held for the minus position, so it is freed only if this switch is
    // controlled there. The test comes before this switch's own key can ask for another position.
    if (ControlledMinus() && TrapSwitch && HasAnyFlag(swTrapProtection))
        if (TSwitch* trap = GetPult() ? GetPult()->GetSwitch(TrapSwitch->SwitchID) : nullptr) {
            trap->ExcludeFlags(swProtective);
            // The trap switch then gets what its own key asks for, or, lying away from its return
            // side, starts its auto return.
            trap->ApplyKey();
            trap->ArmAutoReturn();
        }
    // A key turned during the lock had its request dropped by Step, so it is asked again now that
    // the lock is gone.
    ApplyKey();
    ArmAutoReturn();
}

// ---- Information ----

namespace {

std::string FormatFixed3(double value)
{
    // Independent of the process locale, which the windows may set from the user's.
    char buffer[64];
    // The result has no terminating zero, so its end pointer sets the length. The value 12.5 gives
    // "12.500", with a point in any locale.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
    return std::string(buffer, result.ptr);
}

}  // namespace

void TSwitch::FillInfo(TStringList& lines, bool withTime) const
{
    TECObject::FillInfo(lines, withTime);
    lines.push_back("Координаты от оси станции:");
    if (const TtrackNode* node = GetTrackNode())
        lines.push_back("X=" + FormatFixed3(node->X) + ", Y=" + FormatFixed3(node->Y));
    if (const TSection* section = GetSection())
        lines.push_back("Расположена на участке: " + section->Name);
    if (IsPaired())
        lines.push_back("Спарена в съезд: " + GetFullName());
    // Control and blade position are reported separately because they can differ: a clamped switch
    // under a running motor shows no control while its blades still lie to one side.
    if (ControlledPlus())
        lines.push_back("Контролируемое положение: [+]");
    else if (ControlledMinus())
        lines.push_back("Контролируемое положение: [-]");
    else
        lines.push_back("Контролируемое положение: отсутствует");
    switch (PointsPosition()) {
    case ppPlus:
        lines.push_back("Положение остряков: по направлению " + PlusText);
        break;
    case ppMinus:
        lines.push_back("Положение остряков: по направлению " + MinusText);
        break;
    default:
        lines.push_back("Положение остряков: среднее");
        break;
    }
    auto addJoint = [this, &lines](const std::unique_ptr<TOversizedJoint>& joint, const char* heading) {
        if (!joint)
            return;
        const TSection* section = GetPult() ? GetPult()->GetSection(joint->OversizedSection) : nullptr;
        // The heading appears even if the section cannot be found, with an empty name, and the
        // releasing switches follow it.
        lines.push_back(std::string(heading) + (section ? section->Name : std::string()));
        joint->FillInfo(GetPult(), lines);
    };
    addJoint(PlusOversizedJoint, "В плюсовом положении отсутствует габарит при занятости секции ");
    addJoint(MinusOversizedJoint, "В минусовом положении отсутствует габарит при занятости секции ");
    AddLineIfFlag(lines, swRouteLocked, "Замкнута в маршруте");
    AddLineIfFlag(lines, swRedCap, "Надет красный колпачок");
    AddLineIfFlag(lines, swOddFlankLock, "Замкнута открытым нечётным поездным сигналом с приёмоотправочного пути");
    AddLineIfFlag(lines, swEvenFlankLock, "Замкнута открытым чётным поездным сигналом с приёмоотправочного пути");
    AddLineIfFlag(lines, swProtective, "Замкнута как охранная");
    AddLineIfFlag(lines, swCrankFlap, "Опущена курбельная заслонка");
    AddLineIfFlag(lines, swBolted, "Стрелка заперта на закладку и навесной замок");
    AddLineIfFlag(lines, swClamped, "Остряки закреплены типовой скобой");
}

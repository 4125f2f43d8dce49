/*
 * Decides when a level crossing closes and when it may open again. A notice sets an approach mark
 * and arms a moment in ActivationDateTime; Step closes the crossing once the game time has passed
 * it. Clearing a mark or lifting a closure ends in TryOpen, which opens only if nothing else holds
 * the crossing. Directions, occupancy and signals are looked up through the panel object, so
 * without one no odd or even mark changes and no section counts as occupied.
 */
#include "Crossing.h"

#include "GameContext.h"
#include "PultUnit.h"
#include "Section.h"
#include "Signal.h"

int16_t TCrossing::GetSection(int position) const
{
    return InRange(position) ? Sections[static_cast<size_t>(position)] : int16_t{-1};
}

void TCrossing::SetSection(int position, int16_t sectionId)
{
    if (InRange(position))
        Sections[static_cast<size_t>(position)] = sectionId;
}

void TCrossing::SetSectionCount(int count)
{
    const size_t n = count > 0 ? static_cast<size_t>(count) : 0;
    // The fill values apply only to added positions; those that remain keep their section and
    // marks. A negative count empties the lists.
    Sections.resize(n, -1);
    Approach1.resize(n, false);
    Approach2.resize(n, false);
    ApproachFromTrack.resize(n, false);
}

void TCrossing::LoadFromXml(const TXmlNode& node)
{
    TECObject::LoadFromXml(node);
    ActivationDateTime = node.ReadAttributeFloat("ActivationDateTime", 0);
    ActivationInterval = node.ReadAttributeFloat("ActivationInterval", 0);
    LoadSections(node.RequiredNode("Sections"));
}

void TCrossing::SaveToXml(TXmlNode& node) const
{
    TECObject::SaveToXml(node);
    node.WriteAttributeFloat("ActivationDateTime", ActivationDateTime);
    node.WriteAttributeFloat("ActivationInterval", ActivationInterval);
    SaveSections(*node.NodeNew("Sections"));
}

void TCrossing::LoadSections(const TXmlNode& node)
{
    const std::vector<TXmlNode*> children = node.ChildElements();
    // Emptying first makes the second call build every position afresh, with no marks left from an
    // earlier load.
    SetSectionCount(0);
    SetSectionCount(static_cast<int>(children.size()));
    for (size_t i = 0; i < children.size(); ++i) {
        const TXmlNode& child = *children[i];
        Sections[i] = hv::ReadInt16(child, "ID", 0);
        Approach1[i] = child.ReadAttributeBool("Approach1", false);
        Approach2[i] = child.ReadAttributeBool("Approach2", false);
        ApproachFromTrack[i] = child.ReadAttributeBool("ApproachFromTrack", false);
    }
}

void TCrossing::SaveSections(TXmlNode& node) const
{
    // No count is written: the reader takes the number of child nodes as the length of the lists.
    for (size_t i = 0; i < Sections.size(); ++i) {
        TXmlNode* child = node.NodeNew("Section");
        child->WriteAttributeInteger("ID", Sections[i]);
        child->WriteAttributeBool("Approach1", Approach1[i]);
        child->WriteAttributeBool("Approach2", Approach2[i]);
        child->WriteAttributeBool("ApproachFromTrack", ApproachFromTrack[i]);
    }
}

std::string TCrossing::GetTypeName(bool) const { return "Переезд"; }

namespace {
// The closures that keep TryOpen from opening. crClosed must stay out of this set, or a closed
// crossing would block its own opening.
constexpr uint32_t HoldingClosures = crClosedByOfficer | crClosedByKeeper | crManualClosure;
}

void TCrossing::Step()
{
    // The moment is reset on closing, so it fires once; ArmActivation sets no new one while
    // crClosed stands.
    if (ActivationDateTime > 0 && ActivationDateTime < GetGame().CurrentDateTime) {
        IncludeFlags(crClosed);
        ActivationDateTime = 0;
    }
}

int16_t TCrossing::IndexOfSection(int16_t sectionId) const
{
    // Counts down from the end, so the last of duplicates wins; testing before the decrement lets
    // the unsigned index stop at 0.
    for (size_t i = Sections.size(); i-- > 0;)
        if (Sections[i] == sectionId)
            return static_cast<int16_t>(i);
    return -1;
}

void TCrossing::ApproachNotified(int16_t sectionId, bool fromTrack)
{
    // A section outside the list gets no mark (the accessors ignore -1), but the closing is armed
    // all the same: the movement is real.
    const int16_t i = IndexOfSection(sectionId);
    if (fromTrack) {
        SetApproachFromTrack(i, true);
    } else if (const TSection* section = GetPult() ? GetPult()->GetSection(sectionId) : nullptr) {
        // A section with both direction bits, or with neither, gets no mark.
        switch (section->Flags & (sfOdd | sfEven)) {
        case sfOdd: SetApproach1(i, true); break;
        case sfEven: SetApproach2(i, true); break;
        default: break;
        }
    }
    ArmActivation();
    ExcludeFlags(crManualClosure);
}

void TCrossing::ApproachCleared(int16_t sectionId, bool fromTrack)
{
    const int16_t i = IndexOfSection(sectionId);
    if (fromTrack) {
        SetApproachFromTrack(i, false);
    } else if (const TSection* section = GetPult() ? GetPult()->GetSection(sectionId) : nullptr) {
        // The direction is read anew here, so this must run while the section still has the
        // direction it was announced with. Otherwise the old mark stays and keeps ApproachCount
        // above zero.
        switch (section->Flags & (sfOdd | sfEven)) {
        case sfOdd: SetApproach1(i, false); break;
        case sfEven: SetApproach2(i, false); break;
        default: break;
        }
    }
    TryOpen();
}

void TCrossing::ArmActivation()
{
    // Later notices never move a pending moment.
    if (ActivationDateTime != 0 || HasAnyFlag(crClosed))
        return;
    // Game time is counted in days, so the seconds are converted: an interval of 30 adds 30 /
    // 86400, about 0.00035.
    ActivationDateTime = GetGame().CurrentDateTime + ActivationInterval / hv::SecondsPerDay;
}

void TCrossing::TryOpen()
{
    if (ApproachCount() != 0 || HasAnyFlag(HoldingClosures) || AnySectionOccupied())
        return;
    // This also drops a pending closing: if the last approach is cleared before the moment comes,
    // the crossing does not close at all.
    ActivationDateTime = 0;
    ExcludeFlags(crClosed);
}

void TCrossing::Close(uint32_t flag)
{
    // The flag alone does not close the crossing; Step does so after the interval. If crClosed
    // itself is passed, the crossing is closed at once and nothing is armed.
    IncludeFlags(flag);
    ArmActivation();
}

void TCrossing::ClearKeeperClosure(bool keep)
{
    // With keep set, a keeper closure already in force stays and makes TryOpen return early.
    if (!keep)
        ExcludeFlags(crClosedByKeeper);
    TryOpen();
}

void TCrossing::ReleaseManualClosure()
{
    if (!HasAnyFlag(crManualClosure))
        return;
    ExcludeFlags(crManualClosure);
    TryOpen();
}

void TCrossing::BarrierOn()
{
    IncludeFlags(crBarrierOn);
    if (!GetPult())
        return;
    for (const int16_t sectionId : Sections) {
        const TSection* section = GetPult()->GetSection(sectionId);
        // A negative RouteSignal means that no route runs over the section, so there is no signal
        // to close.
        if (!section || section->RouteSignal < 0)
            continue;
        // Only a signal open on this very route is closed; one now open on another route is left
        // alone. BarrierOff clears just the flag and reopens no signal.
        if (TSignal* signal = GetPult()->GetSignal(section->RouteSignal); signal && signal->IsOpenOnRoute(section->RouteNumber))
            signal->Close();
    }
}

int TCrossing::ApproachCount() const
{
    int count = 0;
    // Each mark adds 0 or 1, so a section counts up to three times: marks 1, 0, 1 and 0, 1, 0 on
    // two sections give 3.
    for (size_t i = 0; i < Sections.size(); ++i)
        count += Approach1[i] + Approach2[i] + ApproachFromTrack[i];
    return count;
}

bool TCrossing::AnySectionOccupied() const
{
    if (!GetPult())
        return false;
    for (const int16_t sectionId : Sections)
        if (const TSection* section = GetPult()->GetSection(sectionId); section && section->IsOccupied())
            return true;
    return false;
}

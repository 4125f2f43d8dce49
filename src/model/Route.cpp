/*
 * Describes a route from a signal by the switch positions it needs and the ordered sections it
 * runs over, or, when composite, by references to simple routes. The route holds indices and
 * changes the panel's switches, sections, crossings and line regions through them, which is why
 * even the locking methods are const. RequestSwitches asks for the positions, CanLock tells
 * whether they and the sections are ready, and LockSwitches and LockSections write the locks
 * without checking again. IsStillLocked later compares the sections with what was written. The
 * case conversion for Latin and Cyrillic text serves to match descriptors with signal names.
 */
#include "Route.h"

#include <cstdio>

#include "Constants.h"
#include "core/Cp1251.h"
#include "PultUnit.h"

namespace {

// A negative count becomes 0; cast directly to size_t it would turn into a huge size.
size_t ClampedSize(int count) { return count > 0 ? static_cast<size_t>(count) : 0; }

// These helpers make a route without a panel behave like one whose objects are all missing, so
// callers need only one null check, on the result.
TSection* PanelSection(const TPult* pult, int index) { return pult ? pult->GetSection(index) : nullptr; }
TSwitch* PanelSwitch(const TPult* pult, int index) { return pult ? pult->GetSwitch(index) : nullptr; }
TSignal* PanelSignal(const TPult* pult, int index) { return pult ? pult->GetSignal(index) : nullptr; }
TEC* PanelEC(const TPult* pult, int index) { return pult ? pult->GetEC(index) : nullptr; }
TCrossing* PanelCrossing(const TPult* pult, int index) { return pult ? pult->GetCrossing(index) : nullptr; }

std::string FormatIndexed(const char* format, int first, int second = 0)
{
    // snprintf cuts a longer text to 159 bytes plus the terminator. A format with a single %d
    // ignores the second number.
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, format, first, second);
    return buffer;
}

constexpr uint32_t swNeedMask = swNeedPlus | swNeedMinus;

// A trap switch gives up its needs when the switch it guards locks at minus, and is held as
// protective when that switch asks for it.
void LockTrapOf(const TSwitch& guarded)
{
    if (!guarded.HasTrapSwitch())
        return;
    TSwitch* trap = PanelSwitch(guarded.GetPult(), guarded.TrapSwitch->SwitchID);
    if (!trap)
        return;
    trap->ExcludeFlags(swNeedMask);
    if (guarded.HasAnyFlag(swTrapProtection))
        trap->IncludeFlags(swProtective);
}

// True without looking at a trap when the switch asks for no protection or has no trap; otherwise
// the trap must have reached the position held in TrapSwitch.
bool TrapReached(const TSwitch& guarded)
{
    return !guarded.HasAnyFlag(swTrapProtection) || !guarded.HasTrapSwitch() || guarded.TrapSwitch->IsReached(guarded.GetPult());
}

// The main Cyrillic letters lie 0x20 away from their capitals, but U+0450 to U+045F lie 0x50 away:
// U+0451 becomes U+0401. A code point outside these ranges comes back unchanged.
char32_t UpperCodePoint(char32_t cp)
{
    if (cp >= U'a' && cp <= U'z')
        return cp - 0x20;
    if (cp >= 0x0430 && cp <= 0x044F)
        return cp - 0x20;
    if (cp >= 0x0450 && cp <= 0x045F)
        return cp - 0x50;
    if (cp == 0x0491)
        return 0x0490;
    return cp;
}

// The ranges mirror those of UpperCodePoint and must be kept in step with them, so that U+0401
// goes back to U+0451.
char32_t LowerCodePoint(char32_t cp)
{
    if (cp >= U'A' && cp <= U'Z')
        return cp + 0x20;
    if (cp >= 0x0410 && cp <= 0x042F)
        return cp + 0x20;
    if (cp >= 0x0400 && cp <= 0x040F)
        return cp + 0x50;
    if (cp == 0x0490)
        return 0x0491;
    return cp;
}

template <class Map>
std::string MapCase(std::string_view text, Map map)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t start = i;
        // DecodeUtf8 moves i past what it has read, so the bytes from start to i are exactly the
        // piece to copy when they do not decode.
        const char32_t cp = hv::DecodeUtf8(text, i);
        if (cp == hv::InvalidCodePoint)
            out.append(text.substr(start, i - start));   // bytes that are no letter stay as they are
        else
            hv::AppendUtf8(out, map(cp));
    }
    return out;
}

}  // namespace

std::string hv::UpperCaseText(std::string_view text) { return MapCase(text, UpperCodePoint); }
std::string hv::LowerCaseText(std::string_view text) { return MapCase(text, LowerCodePoint); }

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
    // All three lists are empty by now, so a route loaded again keeps nothing of its former ones.
    // A composite route returns after its references, leaving Sections empty, and IsStillLocked
    // answers false for it on that ground.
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
        // A child without an ID becomes -1, which Validate reports as out of range.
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

    // Writes just the lists that LoadFromXml reads for this kind of route. ControlledStates is
    // left out when empty while Sections is written even then; either way an empty list is loaded
    // back.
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

// Gives nullptr outside the list. SwitchOfState builds on this, so once it has returned a switch,
// GetState(i) can be dereferenced.
const TSwitchState* TRoute::GetState(int i) const
{
    return i >= 0 && i < GetStateCount() ? &ControlledStates[static_cast<size_t>(i)] : nullptr;
}

// New places are filled with -1, meaning no section; the 0 that resize uses by default would be a
// valid index.
void TRoute::SetSectionCount(int count) { Sections.resize(ClampedSize(count), -1); }

// An index outside the list is ignored and does not make the list grow; SetSectionCount has to
// come first.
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

TSection* TRoute::SectionAt(int i) const { return PanelSection(GetPult(), GetSection(i)); }

TSwitch* TRoute::SwitchOfState(int i) const
{
    const TSwitchState* state = GetState(i);
    return state ? PanelSwitch(GetPult(), state->SwitchID) : nullptr;
}

// A route that does not lead onto a line has no track, whatever TrackEC holds, so GetTrackRegion
// gives nullptr for it and LockSections marks no line.
TEC* TRoute::GetTrackEC() const { return LeadsOntoLine() ? PanelEC(GetPult(), TrackEC) : nullptr; }

TRegion* TRoute::GetTrackRegion() const
{
    const TEC* post = GetTrackEC();
    return post ? post->GetRegion(TrackRegion) : nullptr;
}

// A flank switch is one of the route's states but stands in a section the route does not run over.
// With Sections 4 and 5, a switch in section 9 is a flank switch and one in section 5 is not.
bool TRoute::IsFlankSwitch(int i) const
{
    const TSwitch* sw = SwitchOfState(i);
    if (!sw)
        return false;
    for (int16_t section : Sections)
        if (section == sw->Section)
            return false;
    return true;
}

bool TRoute::MatchesTypedButtons() const
{
    const TEC* post = PanelEC(GetPult(), EC);
    if (!post)
        return false;
    // The typed text must end on a word boundary of the descriptor.
    const std::string& typed = post->RouteDescriptor;
    // For the descriptor "A B1", typed "A" matches because a space follows it, while "A B" does
    // not because 1 follows. A typed text longer than the descriptor already fails here, which
    // keeps the index below within the string.
    if (Descriptor.compare(0, typed.size(), typed) != 0)
        return false;
    return Descriptor.size() == typed.size() || Descriptor[typed.size()] == ' ';
}

bool TRoute::IsSectionUsable(int i) const
{
    const TSection* section = SectionAt(i);
    // These conditions refuse a section anywhere in the route; only occupancy, tested next,
    // depends on the position.
    if (!section || section->HasAnyFlag(sfBarrierOn) || section->IsLocked())
        return false;
    if (!section->IsOccupied())
        return true;
    if (i != GetSectionCount() - 1)
        return false;
    // An occupied last section: standing wagons on a track without switches may be approached by
    // a shunting move; a train route may be set onto an occupied station track, its signal then
    // waiting for the track to free (a line must be free).
    if (IsShunting() && !section->HasSwitches())
        return true;
    return IsTrain() && !LeadsOntoLine();
}

bool TRoute::SectionsUsable() const
{
    for (int i = 0; i < GetSectionCount(); ++i)
        if (!IsSectionUsable(i))
            return false;
    return true;
}

bool TRoute::SwitchesInPosition() const
{
    for (int i = 0; i < GetStateCount(); ++i) {
        const TSwitch* sw = SwitchOfState(i);
        if (!sw || !GetState(i)->IsReached(GetPult()))
            return false;
        // The partner of a paired switch must meet the same joint and trap conditions, even if it
        // is not among the route's own states.
        const TSwitch* partner = sw->IsPaired() ? sw->GetPartner() : nullptr;
        if (sw->ControlledMinus()) {
            if (!sw->MinusJointReleased() || (partner && !partner->MinusJointReleased()))
                return false;
            // The trap matters only at minus, the position in which LockSwitches goes on to
            // LockTrapOf.
            if (!TrapReached(*sw) || (partner && !TrapReached(*partner)))
                return false;
        } else if (sw->ControlledPlus()) {
            if (!sw->PlusJointReleased() || (partner && !partner->PlusJointReleased()))
                return false;
        }
    }
    return true;
}

bool TRoute::CanLock() const
{
    // A composite route is set through its simple routes and never locks itself; a route without
    // sections would lock nothing that could ever release it.
    if (IsComposite() || Sections.empty())
        return false;
    // The answer holds only for this moment. The locking methods do not repeat these checks, so it
    // has to be asked right before them.
    return SwitchesInPosition() && SectionsUsable();
}

// A need bit on one of the switches is a request not yet finished, whichever route made it;
// RequestSwitches will not put a new one on top.
bool TRoute::NoPendingSwitchRequest() const
{
    for (int i = 0; i < GetStateCount(); ++i)
        if (const TSwitch* sw = SwitchOfState(i); sw && sw->HasAnyFlag(swNeedMask))
            return false;
    return true;
}

bool TRoute::IsStillLocked() const
{
    // Without sections (a composite route among them) nothing is held that could be intact.
    if (Sections.empty())
        return false;
    // The links must match the list: for sections 4, 5 and 6, section 4 has to name 5 as its next
    // and 5 has to name 6. The next of section 6 is not compared, since LockSections does not
    // write it.
    const int last = GetSectionCount() - 1;
    for (int i = 0; i <= last; ++i) {
        const TSection* section = SectionAt(i);
        if (!section)
            return false;
        // Route and section keep direction and kind in the same bit positions, so one mask serves
        // to copy them in LockSections and to compare them here.
        if ((section->Flags & rfDirectionAndKindMask) != (Flags & rfDirectionAndKindMask))
            return false;
        // A section under artificial release, or with a release moment set, no longer counts as
        // held even though its route bits are still there.
        if (section->HasAnyFlag(sfArtificialRelease | sfBarrierOn) || section->TimeToUnlocking != 0)
            return false;
        // The last section may be occupied: a train route may have been set onto a standing train.
        if (i != last && (section->NextInRoute != GetSection(i + 1) || section->IsOccupied()))
            return false;
    }
    return true;
}

bool TRoute::CrossingsPermit() const
{
    for (int i = 0; i < GetSectionCount(); ++i) {
        const TSection* section = SectionAt(i);
        // A section missing from the panel counts as a refusal.
        if (!section || !section->CrossingPermits())
            return false;
    }
    return true;
}

void TRoute::RequestSwitches() const
{
    const bool preSetting = GetPult() && GetPult()->RoutePreSetting;
    // RoutePreSetting lets the request go out although a section is not yet usable, but not while
    // one of the switches still has a request pending. When refused, no switch is asked and the
    // post's route setting is reset instead.
    if ((SectionsUsable() || preSetting) && NoPendingSwitchRequest()) {
        for (int i = 0; i < GetStateCount(); ++i)
            if (TSwitch* sw = SwitchOfState(i))
                sw->RequestNeededPosition(GetState(i)->NeededState);
        return;
    }
    if (TEC* post = PanelEC(GetPult(), EC))
        post->ResetRouteSetting();
}

void TRoute::LockSwitches() const
{
    for (int i = 0; i < GetStateCount(); ++i) {
        TSwitch* sw = SwitchOfState(i);
        if (!sw)
            continue;
        // The flank lock has one bit per direction, so ReleaseFlankSwitches can take back this
        // route's bit and leave that of an opposite route. A switch in the route's own sections
        // gets swRouteLocked, which that method does not touch.
        if (IsFlankSwitch(i)) {
            if (HasAnyFlag(rfOdd))
                sw->IncludeFlags(swOddFlankLock);
            if (HasAnyFlag(rfEven))
                sw->IncludeFlags(swEvenFlankLock);
        } else {
            sw->IncludeFlags(swRouteLocked);
        }
        // The request is over once the switch is locked; a bit left behind would make
        // NoPendingSwitchRequest refuse the next route over this switch.
        sw->ExcludeFlags(swNeedMask);
        if (!sw->ControlledMinus())
            continue;
        LockTrapOf(*sw);
        // The partner of a crossover lying at minus is in the route's path even when this member
        // only guards its flank.
        if (TSwitch* partner = sw->IsPaired() ? sw->GetPartner() : nullptr) {
            partner->IncludeFlags(swRouteLocked);
            partner->ExcludeFlags(swNeedMask);
            LockTrapOf(*partner);
        }
    }
}

void TRoute::LockSections(int16_t signalId) const
{
    // Holds the last section found, not simply the entry before, so a missing one is passed over
    // and its neighbours are linked. Sections 4, 5 and 6 get next links from 4 to 5 and from 5 to
    // 6, with previous links running back.
    TSection* previous = nullptr;
    int16_t previousIndex = -1;
    for (int i = 0; i < GetSectionCount(); ++i) {
        const int16_t index = GetSection(i);
        TSection* section = PanelSection(GetPult(), index);
        if (!section)
            continue;
        // An automatic return still waiting on the section's switches is dropped, because the
        // route now needs them where they lie.
        section->CancelSwitchAutoReturn();
        section->RouteSignal = signalId;
        section->RouteNumber = ID;
        section->IncludeFlags(Flags & rfDirectionAndKindMask);
        // Has to follow IncludeFlags, which has just given the section the route's kind bits.
        if (section->HasAnyFlag(sfShuntingRoute) && HasAnyFlag(rfClosesCrossings))
            if (TCrossing* crossing = PanelCrossing(GetPult(), section->Crossing))
                crossing->ApproachNotified(index, false);
        // The first section's previous and the last one's next stay as a release left them.
        if (previous) {
            section->PreviousInRoute = previousIndex;
            previous->NextInRoute = index;
        }
        previous = section;
        previousIndex = index;
    }
    // A route onto a line also marks the line's region. In the region these bits hold back an
    // arrival in the same direction and can block a reversal.
    TRegion* line = GetTrackRegion();
    if (!line)
        return;
    // Odd and even routes use separate fields and bits, so a lock from one end does not overwrite
    // that from the other.
    if (HasAnyFlag(rfOdd)) {
        line->RouteSignal1 = signalId;
        line->RouteNumber1 = ID;
        line->IncludeFlags(rgOddRouteLocked);
    }
    if (HasAnyFlag(rfEven)) {
        line->RouteSignal2 = signalId;
        line->RouteNumber2 = ID;
        line->IncludeFlags(rgEvenRouteLocked);
    }
}

void TRoute::ReleaseFlankSwitches() const
{
    for (int i = 0; i < GetStateCount(); ++i) {
        TSwitch* sw = SwitchOfState(i);
        if (!sw || !IsFlankSwitch(i))
            continue;
        if (HasAnyFlag(rfOdd))
            sw->ExcludeFlags(swOddFlankLock);
        if (HasAnyFlag(rfEven))
            sw->ExcludeFlags(swEvenFlankLock);
        // Comes after the lock bits are cleared, so that the key is applied to a switch this route
        // no longer holds.
        sw->ApplyKey();
    }
}

void TRoute::MarkDescriptorButtons(bool light) const
{
    if (!GetPult() || !PanelEC(GetPult(), EC))
        return;
    // Train and shunting buttons of a signal differ only in letter case, so both light the signal.
    const std::string text = hv::UpperCaseText(Descriptor);
    bool first = true;
    size_t start = 0;
    // The last word ends at text.size(), after which start is one past it and the loop stops. For
    // "A B C" the word A is skipped and the post's signals named B and C are marked; empty words
    // from doubled spaces are passed over.
    while (start <= text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view word(text.data() + start, end - start);
        if (!first && !word.empty())
            for (int s = 0; s < GetPult()->GetSignalCount(); ++s)
                if (TSignal* signal = GetPult()->GetSignal(s); signal && signal->EC == EC && signal->Name == word)
                    signal->SetFlag(sgMarked, light);
        first = false;
        start = end + 1;
    }
}

void TRoute::ActivateCrossing() const
{
    for (int i = 0; i < GetSectionCount(); ++i) {
        const TSection* section = SectionAt(i);
        if (!section)
            continue;
        // The first section with a crossing on the panel ends the search, so crossings further
        // along the route are not notified here.
        if (TCrossing* crossing = PanelCrossing(GetPult(), section->Crossing)) {
            crossing->ApproachNotified(GetSection(i), false);
            return;
        }
    }
}

bool TRoute::Validate(std::string& message) const
{
    // Without a panel both counts are 0, so every switch or section index is then reported as out
    // of range.
    const int switchCount = GetPult() ? GetPult()->GetSwitchCount() : 0;
    const int sectionCount = GetPult() ? GetPult()->GetSectionCount() : 0;
    for (int i = 0; i < GetStateCount(); ++i) {
        const int16_t id = GetState(i)->SwitchID;
        if (id < 0 || id >= switchCount) {
            message = FormatIndexed("В маршруте %d Switches[%d] вне диапазона", ID, i);
            return false;
        }
    }
    // A composite route needs at least one reference, each to an existing signal and one of its
    // routes; a simple route needs at least one section. The first problem found fills message and
    // ends the check, so the inherited check runs only when nothing was found here.
    if (IsComposite()) {
        if (SimpleRoutes.empty()) {
            message = FormatIndexed("В маршруте %d SimpleRoutesCount=0", ID);
            return false;
        }
        for (const TSimpleRouteRef& ref : SimpleRoutes) {
            const TSignal* signal = PanelSignal(GetPult(), ref.Signal);
            if (!signal || !signal->GetRoute(ref.Route)) {
                message = FormatIndexed("В маршруте %d вложенные маршруты вне диапазона", ID);
                return false;
            }
        }
    } else {
        if (Sections.empty()) {
            message = FormatIndexed("В маршруте %d SectionsCount=0", ID);
            return false;
        }
        for (int i = 0; i < GetSectionCount(); ++i) {
            const int16_t id = GetSection(i);
            if (id < 0 || id >= sectionCount) {
                message = FormatIndexed("В маршруте %d Section[%d] вне диапазона", ID, i);
                return false;
            }
        }
    }
    return TECObject::Validate(message);
}

void TRoute::FillInfo(TStringList& lines, bool withTime) const
{
    TECObject::FillInfo(lines, withTime);
    if (IsShunting())
        lines.push_back("Маневровый маршрут");
    else if (IsTrain())
        lines.push_back("Поездной маршрут");
    lines.push_back("Набор: " + Descriptor);
    if (IsComposite()) {
        lines.push_back("Состоит из простых маршрутов:");
        // References that lead to no signal or route are left out, so the list shown can be
        // shorter than SimpleRoutes; switches and sections missing from the panel are dropped in
        // the same way below.
        for (const TSimpleRouteRef& ref : SimpleRoutes) {
            const TSignal* signal = PanelSignal(GetPult(), ref.Signal);
            const TRoute* route = signal ? signal->GetRoute(ref.Route) : nullptr;
            if (route)
                lines.push_back(route->Name + " от сигнала " + signal->Name);
        }
        return;
    }
    if (!ControlledStates.empty()) {
        lines.push_back("Стрелки, входящие в маршрут:");
        for (const TSwitchState& state : ControlledStates)
            if (const TSwitch* sw = PanelSwitch(GetPult(), state.SwitchID))
                lines.push_back(sw->Name + " " + std::string(hv::SwitchPositionMark(state.NeededState)));
    }
    lines.push_back("Замыкаемые участки:");
    // The names appear in route order, the order in which LockSections links the sections.
    for (int16_t index : Sections)
        if (const TSection* section = PanelSection(GetPult(), index))
            lines.push_back(section->Name);
}

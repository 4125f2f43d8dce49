/*
 * Builds, loads, saves and runs the control panel. LoadFromXml fills the grid first and then the
 * lists of interlocking objects, and SaveToXml writes the same names back. Step moves the panel on
 * by one tick, while the mouse methods turn presses into cell commands, caps and sounds. Objects
 * refer to one another by index or section identifier, so places in the lists matter and an empty
 * place is skipped rather than closed up. SignalsFrom and JointsOn answer from a cache of raw
 * pointers that has to be invalidated whenever the lists behind it change.
 */
#include "PultUnit.h"

#include <algorithm>

#include "core/Errors.h"
#include "GameContext.h"
#include "core/NewestInstance.h"

namespace {

using TOpenPults = hv::TNewestInstance<TPult>;

// Replaces the whole list with one object per child element. If the third of five elements fails,
// places 0 and 1 hold finished objects, place 2 the partly read one, places 3 and 4 are empty, and
// the exception goes on to the caller.
template <class T>
void ReadObjectList(TPult& pult, const TXmlNode& parent, std::string_view name, std::vector<std::unique_ptr<T>>& list)
{
    // Items are taken by position, whatever their element names.
    const std::vector<TXmlNode*> children = parent.RequiredNode(name).ChildElements();
    // The old objects die here, so a pointer to one of them must not be kept across a load.
    list.clear();
    list.resize(children.size());
    // Every object is made before any is read, so that the objects of a list lie side by side
    // rather than between the blocks each one reads (a signal's routes): the step walks the lists
    // in order on every tick, and on a large panel the pages it touches are what it waits for.
    for (auto& object : list)
        object = std::make_unique<T>();
    for (size_t i = 0; i < children.size(); ++i) {
        try {
            // The panel is set before the reading, so that an object can already reach it while it
            // loads.
            list[i]->SetPult(&pult);
            list[i]->LoadFromXml(*children[i]);
        } catch (...) {
            // As though the objects after a broken one had not been made yet.
            for (size_t j = i + 1; j < list.size(); ++j)
                list[j].reset();
            throw;
        }
    }
}

// An empty place still gets an element, without content, because the reader goes by position: with
// {A, none, B} three items are written and B keeps index 2. Reading makes an object for the empty
// element too.
template <class T>
void WriteObjectList(TXmlNode& parent, std::string_view name, std::string_view itemName,
                     const std::vector<std::unique_ptr<T>>& list)
{
    TXmlNode* element = parent.NodeNew(name);
    for (const auto& object : list) {
        TXmlNode* item = element->NodeNew(itemName);
        if (object)
            object->SaveToXml(*item);
    }
}

// A grid dimension; a larger one (or a negative one) is a broken document, not a panel to build.
uint16_t ReadGridSize(const TXmlNode& node, std::string_view name)
{
    // Checked as a 64-bit number before it is narrowed: 65537 cast straight to uint16_t would pass
    // as 1. A missing attribute counts as 0, and 1024 itself is still accepted.
    const int64_t size = node.ReadAttributeInteger(name, 0);
    if (size < 0 || size > TPult::MaxGridSize)
        throw ELoadError("Элемент «" + node.Path() + "»: атрибут «" + std::string(name) + "» вне пределов 0.." +
                         std::to_string(TPult::MaxGridSize) + ": «" + node.ReadAttributeString(name) + "»");
    return static_cast<uint16_t>(size);
}

void ReadPlacement(const TXmlNode& node, int16_t& x, int16_t& y, int16_t& dx, int16_t& dy)
{
    x = hv::ReadInt16(node, "X", 0);
    y = hv::ReadInt16(node, "Y", 0);
    dx = hv::ReadInt16(node, "Dx", 0);
    dy = hv::ReadInt16(node, "Dy", 0);
}

void WritePlacement(TXmlNode& node, int16_t x, int16_t y, int16_t dx, int16_t dy)
{
    node.WriteAttributeInteger("X", x);
    node.WriteAttributeInteger("Y", y);
    node.WriteAttributeInteger("Dx", dx);
    node.WriteAttributeInteger("Dy", dy);
}

}  // namespace

TPult* Pult() { return TOpenPults::Current(); }

// Width and Height start at 0, so the two setters go from no grid to 1 by 0, which has no places,
// and then to 1 by 1 with a single empty place. The panel is registered last: were an earlier line
// to throw, the destructor would not run and nothing would take the entry out again.
TPult::TPult(TGameContext& game)
    : Game(game), Diesel(std::make_unique<TDiesel>()), Clock(std::make_unique<TClock>())
{
    Diesel->SetPult(this);
    Clock->SetPult(this);
    SetWidth(1);
    SetHeight(1);
    Game.Pults.Enter(this);
    TOpenPults::Enter(this);
}

// The body runs before the members are destroyed, so the panel is out of both registers while its
// objects still exist.
TPult::~TPult()
{
    TOpenPults::Leave(this);
    Game.Pults.Leave(this);
}

// A cell's index depends on the height, so a new height moves the cells of every column but the
// first, and resizing the array in place would mix them up. Cell (1, 1) is at 1 * 2 + 1 = 3 when
// the height is 2 and at 1 * 4 + 1 = 5 when it is 4.
void TPult::Regrid(uint16_t newWidth, uint16_t newHeight)
{
    // Every cell that still fits keeps its place; the others are freed.
    std::vector<std::unique_ptr<TPultCell>> cells(static_cast<size_t>(newWidth) * newHeight);
    for (uint16_t col = 0; col < std::min(Width, newWidth); ++col)
        for (uint16_t row = 0; row < std::min(Height, newHeight); ++row)
            cells[static_cast<size_t>(col) * newHeight + row] = std::move(Cells[CellIndex(col, row)]);
    Cells = std::move(cells);
    // Changed only after the move, since CellIndex in the loop above must still count with the old
    // height.
    Width = newWidth;
    Height = newHeight;
}

void TPult::SetWidth(uint16_t newWidth)
{
    if (newWidth != Width)
        Regrid(newWidth, Height);
}

void TPult::SetHeight(uint16_t newHeight)
{
    if (newHeight != Height)
        Regrid(Width, newHeight);
}

// Takes ownership in every case. A null cell empties the place, the cell that stood there is
// freed, and one meant for a position outside the grid is freed on return.
void TPult::SetCell(int col, int row, std::unique_ptr<TPultCell> cell)
{
    if (col < 0 || row < 0 || col >= Width || row >= Height)
        return;
    if (cell)
        cell->SetPult(this);
    Cells[CellIndex(col, row)] = std::move(cell);
}

// Values go straight into the panel as they are read, so an exception midway leaves it partly
// loaded. The order matters in places: the grid must have its size before the cells are put in,
// and the flags and SwitchingTime are in place before the alarm is updated.
void TPult::LoadFromXml(const TXmlNode& node)
{
    TFlaggedObject::LoadFromXml(node);
    FrameCounter = hv::ReadInt32(node, "FrameCounter", 0);
    // Both sizes are read and checked before the old grid is cleared, so a refused size leaves the
    // old cells standing.
    const uint16_t width = ReadGridSize(node, "Width");
    const uint16_t height = ReadGridSize(node, "Height");
    // The grid is built anew, so that only the document's cells are in it.
    Cells.clear();
    // Regrid copies as many cells as Width and Height claim. With the array just emptied they must
    // be 0, or it would index past its end.
    Width = Height = 0;
    SetWidth(width);
    SetHeight(height);
    // From here on a missing attribute gives 0 or false, not the value the panel had before.
    OccupiedColor = hv::ReadInt16(node, "OccupiedColor", 0);
    InRouteColor = hv::ReadInt16(node, "InRouteColor", 0);
    FreeColor = hv::ReadInt16(node, "FreeColor", 0);
    SwitchingCount = hv::ReadInt16(node, "SwitchingCount", 0);
    SwitchingTime = node.ReadAttributeFloat("SwitchingTime", 0);

    Pause6sec = node.ReadAttributeBool("Pause6sec", false);
    SectionHighLighting = node.ReadAttributeBool("SectionHighLighting", false);
    LongTrainRoutes = node.ReadAttributeBool("LongTrainRoutes", false);
    LongShuntingRoutes = node.ReadAttributeBool("LongShuntingRoutes", false);
    RoutePreSetting = node.ReadAttributeBool("RoutePreSetting", false);
    FlashingRouteSetting = node.ReadAttributeBool("FlashingRouteSetting", false);
    Approach2Off = node.ReadAttributeBool("Approach2Off", false);
    AutoReturnInterval15 = node.ReadAttributeBool("AutoReturnInterval15", false);
    UnusedTrainRouteUnlock = node.ReadAttributeBool("UnusedTrainRouteUnlock", false);
    AutoBlockAutoReverse = node.ReadAttributeBool("AutoBlockAutoReverse", false);
    NonZRFlashing = node.ReadAttributeBool("NonZRFlashing", false);
    ShowSwitches = node.ReadAttributeBool("ShowSwitches", false);
    AutomationReOpen = node.ReadAttributeBool("AutomationReOpen", false);
    CrossingApproachFromTrack = node.ReadAttributeBool("CrossingApproachFromTrack", false);

    Interval5Sec = hv::ReadUInt16(node, "Interval5Sec", 0);
    Interval6Sec = hv::ReadUInt16(node, "Interval6Sec", 0);
    Interval15Sec = hv::ReadUInt16(node, "Interval15Sec", 0);
    Interval60Sec = hv::ReadUInt16(node, "Interval60Sec", 0);
    Interval210Sec = hv::ReadUInt16(node, "Interval210Sec", 0);

    // Each cell goes to its own place; a later cell at the same place replaces the earlier one,
    // and a cell outside the grid has no place at all.
    for (const TXmlNode* child : node.RequiredNode("Cells").ChildElements()) {
        // Unlike the object lists, the cells are picked by element name, as their place comes from
        // X and Y and not from their order.
        if (child->Name() != "Cell")
            continue;
        auto cell = std::make_unique<TPultCell>();
        cell->LoadFromXml(*child);
        // Copied out first: in a single call the cell could be moved from before its X and Y were
        // read, as the order of arguments is not fixed.
        const int16_t col = cell->X;
        const int16_t row = cell->Y;
        SetCell(col, row, std::move(cell));
    }
    // ReadObjectList bypasses the setters that invalidate the links, and the links hold raw
    // pointers to the signals and switches freed below.
    InvalidateLinks();
    ReadObjectList(*this, node, "Sections", Sections);
    ReadObjectList(*this, node, "Signals", Signals);
    ReadObjectList(*this, node, "Switches", Switches);
    ReadObjectList(*this, node, "ECs", ECs);
    ReadObjectList(*this, node, "Crossings", Crossings);

    const std::vector<TXmlNode*> joints = node.RequiredNode("Joints").ChildElements();
    Joints.assign(joints.size(), TPultJoint{});
    for (size_t i = 0; i < joints.size(); ++i) {
        TPultJoint& joint = Joints[i];
        ReadPlacement(*joints[i], joint.X, joint.Y, joint.Dx, joint.Dy);
        joint.Oversized = joints[i]->ReadAttributeBool("Oversized", false);
    }
    const std::vector<TXmlNode*> labels = node.RequiredNode("Labels").ChildElements();
    Labels.assign(labels.size(), TPultLabel{});
    for (size_t i = 0; i < labels.size(); ++i) {
        TPultLabel& label = Labels[i];
        ReadPlacement(*labels[i], label.X, label.Y, label.Dx, label.Dy);
        label.LabelText = labels[i]->ReadAttributeString("LabelText");
    }

    ReadObjectList(*this, node, "Banners", Banners);
    // Diesel and Clock are read in place rather than made anew, so references to them outlive a
    // load.
    Diesel->LoadFromXml(node.RequiredNode("Diesel"));
    Clock->LoadFromXml(node.RequiredNode("Clock"));

    // A saved long-switching alarm rings again; the bell waits for its button.
    UpdateSwitchingAlarm();
    // The time is not in the document. Starting from the present game time gives the user a full
    // interval before the first automatic pause.
    LastActionTime = GetGame().CurrentDateTime;
}

// Each name here must match the one in LoadFromXml, which takes a misspelt attribute for a missing
// one and silently falls back to 0 or false.
void TPult::SaveToXml(TXmlNode& node) const
{
    TFlaggedObject::SaveToXml(node);
    node.WriteAttributeInteger("FrameCounter", FrameCounter);
    node.WriteAttributeInteger("Width", Width);
    node.WriteAttributeInteger("Height", Height);
    node.WriteAttributeInteger("OccupiedColor", OccupiedColor);
    node.WriteAttributeInteger("InRouteColor", InRouteColor);
    node.WriteAttributeInteger("FreeColor", FreeColor);
    node.WriteAttributeInteger("SwitchingCount", SwitchingCount);
    node.WriteAttributeFloat("SwitchingTime", SwitchingTime);

    node.WriteAttributeBool("Pause6sec", Pause6sec);
    node.WriteAttributeBool("SectionHighLighting", SectionHighLighting);
    node.WriteAttributeBool("LongTrainRoutes", LongTrainRoutes);
    node.WriteAttributeBool("LongShuntingRoutes", LongShuntingRoutes);
    node.WriteAttributeBool("RoutePreSetting", RoutePreSetting);
    node.WriteAttributeBool("FlashingRouteSetting", FlashingRouteSetting);
    node.WriteAttributeBool("Approach2Off", Approach2Off);
    node.WriteAttributeBool("AutoReturnInterval15", AutoReturnInterval15);
    node.WriteAttributeBool("UnusedTrainRouteUnlock", UnusedTrainRouteUnlock);
    node.WriteAttributeBool("AutoBlockAutoReverse", AutoBlockAutoReverse);
    node.WriteAttributeBool("NonZRFlashing", NonZRFlashing);
    node.WriteAttributeBool("ShowSwitches", ShowSwitches);
    node.WriteAttributeBool("AutomationReOpen", AutomationReOpen);
    node.WriteAttributeBool("CrossingApproachFromTrack", CrossingApproachFromTrack);

    node.WriteAttributeInteger("Interval5Sec", Interval5Sec);
    node.WriteAttributeInteger("Interval6Sec", Interval6Sec);
    node.WriteAttributeInteger("Interval15Sec", Interval15Sec);
    node.WriteAttributeInteger("Interval60Sec", Interval60Sec);
    node.WriteAttributeInteger("Interval210Sec", Interval210Sec);

    // Column by column, each column from its top row down.
    TXmlNode* cells = node.NodeNew("Cells");
    for (const auto& cell : Cells)
        if (cell)
            cell->SaveToXml(*cells->NodeNew("Cell"));
    WriteObjectList(node, "Sections", "Section", Sections);
    WriteObjectList(node, "Signals", "Signal", Signals);
    WriteObjectList(node, "Switches", "Switch", Switches);
    WriteObjectList(node, "ECs", "EC", ECs);
    WriteObjectList(node, "Crossings", "Crossing", Crossings);

    // Joints and labels are held by value, so their lists have no empty places to allow for.
    TXmlNode* joints = node.NodeNew("Joints");
    for (const TPultJoint& joint : Joints) {
        TXmlNode* item = joints->NodeNew("Joint");
        WritePlacement(*item, joint.X, joint.Y, joint.Dx, joint.Dy);
        item->WriteAttributeBool("Oversized", joint.Oversized);
    }
    TXmlNode* labels = node.NodeNew("Labels");
    for (const TPultLabel& label : Labels) {
        TXmlNode* item = labels->NodeNew("Label");
        WritePlacement(*item, label.X, label.Y, label.Dx, label.Dy);
        item->WriteAttributeString("LabelText", label.LabelText);
    }

    WriteObjectList(node, "Banners", "Banner", Banners);
    Diesel->SaveToXml(*node.NodeNew("Diesel"));
    Clock->SaveToXml(*node.NodeNew("Clock"));
}

void TPult::Step()
{
    // Advanced first, so that whatever reads the blink phase during the steps below gets this
    // tick's.
    AdvanceBlinkPhase();
    // Switches before sections before signals: a signal sees the switch positions and the
    // section states of this same tick.
    for (const auto& sw : Switches)
        if (sw)
            sw->Step();
    for (const auto& section : Sections)
        if (section)
            section->Step();
    for (const auto& signal : Signals)
        if (signal)
            signal->Step();
    for (const auto& crossing : Crossings)
        if (crossing)
            crossing->Step();
    for (const auto& post : ECs)
        if (post)
            post->Step();
    Diesel->Step();
    Clock->Step();

    // Strictly later: a switch out of control for exactly the interval does not ring yet.
    if (SwitchingTime > 0 && !HasAnyFlag(pfLongSwitching) &&
        GetGame().CurrentDateTime - SwitchingTime > hv::SecondsToDays(Interval5Sec)) {
        // The flag also stops the test above from passing again, so the alarm is started once and
        // not on every tick. Nothing in Step takes it down.
        IncludeFlags(pfLongSwitching);
        UpdateSwitchingAlarm();
    }
}

// Remainders 6 to 14 are lit and 0 to 5 dark: the step from 5 to 6 turns the phase on, the step
// from 14 to 15 turns it off, and both set pfBlinkChanged. This method never clears that flag; its
// reader has to.
void TPult::AdvanceBlinkPhase()
{
    // Added as unsigned because overflow of a signed integer is undefined; after 2147483647 the
    // counter wraps round.
    FrameCounter = static_cast<int32_t>(static_cast<uint32_t>(FrameCounter) + 1u);
    const bool wasOn = HasAnyFlag(pfBlinkPhase);
    // On for 9 and off for 6 of every 15 steps.
    const bool on = FrameCounter % 15 > 5;
    SetFlag(pfBlinkPhase, on);
    if (on != wasOn)
        IncludeFlags(pfBlinkChanged);
}

// Brings the sound into line with pfBell, so it is to be called after that flag changes.
void TPult::UpdateBell()
{
    if (HasAnyFlag(pfBell))
        GetGame().Sound().Play(Sound::Bell);
    else
        GetGame().Sound().Stop(Sound::Bell);
}

// Equal flags mean silence. A fault sets pfLongSwitching and it rings; latching the button stops
// it; once the fault has gone it rings again, until the button is released.
void TPult::UpdateSwitchingAlarm()
{
    // The alarm rings while a switch is too long out of control and the bell-off button is not
    // latched, and also while the button stays latched after the fault has gone.
    if (HasAnyFlag(pfBellOff) != HasAnyFlag(pfLongSwitching))
        GetGame().Sound().Play(Sound::SwitchingAlarm);
    else
        GetGame().Sound().Stop(Sound::SwitchingAlarm);
}

void TPult::CellMouseDown(int col, int row, int x)
{
    TPultCell* cell = GetCell(col, row);
    if (!cell)
        return;
    // Refusals first: a refused press changes nothing, not even the pressed cell.
    if (cell->IsCap() && cell->GetLayerFrame(3) > 1)
        return;
    const TCellAlgorithm algorithm = cell->Algorithm;
    if (IsSignalCell(algorithm) && !GetGame().ClicableSignals)
        return;

    // Only a press that got past the refusals puts off the automatic pause; CellRightClick does
    // not set this time.
    LastActionTime = GetGame().CurrentDateTime;
    PressedCell = TSmallPoint{static_cast<int16_t>(col), static_cast<int16_t>(row)};
    if (GetGame().SoundClick && ClicksWhenPressed(algorithm)) {
        GetGame().Sound().Play(Sound::PressClick);
        // A switch key stays where it is turned: it makes no release click.
        if (!IsSwitchKey(algorithm))
            ReleaseClickPending = true;
    }
    // Run last, when PressedCell and LastActionTime already describe this press.
    cell->Click(x);
}

// Does two independent things: by the cell's algorithm it toggles a cap kept on the signal or
// switch, which other cells of the same object therefore share, and then it works the cap drawn on
// the cell itself.
void TPult::CellRightClick(int col, int row)
{
    TPultCell* cell = GetCell(col, row);
    if (!cell)
        return;
    switch (cell->Algorithm) {
    case caShuntingButton:
        if (TSignal* signal = GetSignal(cell->Signal1))
            signal->ToggleFlags(sgShuntingCapped);
        break;
    case caTrainButton:
        if (TSignal* signal = GetSignal(cell->Signal1))
            signal->ToggleFlags(sgTrainCapped);
        break;
    case caSwitchKey:
    case caSwitchKeyWithLamps:
    case caSwitchKeyMiddle:
        if (TSwitch* sw = GetSwitch(cell->Switch))
            sw->ToggleRedCap();
        break;
    default:
        break;
    }

    if (!cell->IsCap())
        return;
    // An open cap closes and a sealed one loses its seal; a closed one opens. A held button
    // (frame 1) leaves its cap alone.
    const int16_t frame = cell->GetLayerFrame(3);
    // A sealed cap thus takes two right clicks to open, the first leaving it closed. No click here
    // puts a seal back.
    if (frame == spOpen || frame == spSealed)
        cell->SetLayerPhase(3, spCapClosed);
    else if (frame == spCapClosed)
        cell->SetLayerPhase(3, spOpen);
    if (cell->IsRegisterCap()) {
        // Stamped whether or not the cap changed.
        cell->SealDateTime = GetGame().CurrentDateTime;
        GetGame().SealRegister().SealsChanged();
    }
}

// Works on the cell at the position passed in, not on PressedCell. The release click and the reset
// of PressedCell happen even where there is no cell.
void TPult::CellMouseUp(int col, int row)
{
    if (ReleaseClickPending) {
        GetGame().Sound().Play(Sound::ReleaseClick);
        ReleaseClickPending = false;
    }
    if (TPultCell* cell = GetCell(col, row)) {
        // Everything is looked up before the switch. A missing index gives nullptr, so each case
        // tests just the pointer it uses.
        TEC* post = GetEC(cell->EC);
        TRegion* region = post ? post->GetRegion(cell->Region) : nullptr;
        TSignal* signal = GetSignal(cell->Signal1);
        // Found through the signal, so a non-null approach proves the signal non-null, and the
        // cases below may read signal->EC.
        TRegion* approach = signal ? signal->GetApproachRegion() : nullptr;
        TCrossing* crossing = GetCrossing(cell->Crossing);
        switch (cell->Algorithm) {
        case caSwitchIndication:
            if (region)
                region->ToggleIndication();
            break;
        case caArtificialRelease:
            if (post)
                post->CounterButtonUp();
            break;
        case caInvitation:
            if (signal)
                signal->InvitationButtonUp();
            break;
        case caAuxButton1:
            if (approach)
                approach->AuxButton1Up(signal->EC);
            break;
        case caAuxButton2:
            if (approach)
                approach->AuxButton2Up(signal->EC);
            break;
        case caFixArrivalOdd:
        case caFixArrivalEven:
            if (region)
                region->CounterButtonUp();
            break;
        case caCrossingClosing:
            // Each complete press and release toggles the officer's closure.
            if (crossing) {
                crossing->ToggleFlags(crClosedByOfficer);
                crossing->ExcludeFlags(crButtonHeld);
                crossing->ClearKeeperClosure(true);
            }
            break;
        default:
            break;
        }
    }
    PressedCell = NoCell;
}

// Not a pure query: a true answer restarts the interval, so asking again at the same moment gives
// false.
bool TPult::CheckAutoPause()
{
    const TGameContext& game = GetGame();
    // The interval is in minutes and times are in days: 10 gives 600 seconds, about 0.0069 of a
    // day. At exactly the interval there is no pause yet.
    if (!game.AutoPause || !(LastActionTime + hv::SecondsToDays(60.0 * game.AutoPauseInterval) < game.CurrentDateTime))
        return false;
    LastActionTime = game.CurrentDateTime;
    return true;
}

// Const because it fills only the mutable cache. Both maps are rebuilt together, whichever of the
// two was asked for.
void TPult::BuildLinks() const
{
    Links.SignalsFrom.clear();
    Links.Joints.clear();
    // SectionFrom serves as the key just as it stands, so signals with -1 are gathered under -1.
    for (const auto& signal : Signals)
        if (signal)
            Links.SignalsFrom[signal->SectionFrom].push_back(signal.get());
    for (const auto& sw : Switches) {
        if (!sw)
            continue;
        for (TOversizedJoint* joint : {sw->PlusOversizedJoint.get(), sw->MinusOversizedJoint.get()})
            if (joint)
                Links.Joints[joint->OversizedSection].push_back(TJointLink{sw.get(), joint});
    }
    // Set last, so that an exception during the build leaves the links invalid and the next
    // request starts over.
    Links.Valid = true;
}

// The reference holds until the first request after a change, even one to JointsOn, since the
// rebuild clears both maps. Do not keep it across changes to the panel.
const std::vector<TSignal*>& TPult::SignalsFrom(int16_t section) const
{
    static const std::vector<TSignal*> none;
    if (!Links.Valid)
        BuildLinks();
    // Looked up with find, as operator[] would add an empty entry for every section without
    // signals.
    const auto found = Links.SignalsFrom.find(section);
    return found == Links.SignalsFrom.end() ? none : found->second;
}

// A switch with both joints on one section gives two links there. The reference lives as long as
// one from SignalsFrom.
const std::vector<TPult::TJointLink>& TPult::JointsOn(int16_t section) const
{
    static const std::vector<TJointLink> none;
    if (!Links.Valid)
        BuildLinks();
    const auto found = Links.Joints.find(section);
    return found == Links.Joints.end() ? none : found->second;
}

TBanner* TPult::BannerAt(int x, int y)
{
    for (const auto& banner : Banners)
        if (banner && banner->Contains(x, y)) {
            // Finding a banner changes it: call this to start a drag, not merely to test a
            // position. The flag is not cleared here, and where banners overlap only the earliest
            // in the list gets it.
            banner->IncludeFlags(bfGrabbed);
            return banner.get();
        }
    return nullptr;
}

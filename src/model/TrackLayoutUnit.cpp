/*
 * Holds the track plan as two owned lists, sub-sections and nodes, which refer to each other by
 * index, and checks that these links agree. Items reach their surroundings through a pointer to
 * the layout, which AdoptItems sets again after each list change made here. Validation depends on
 * that pointer: a sub-section looks up its end nodes through it, and a node goes on through the
 * game to the panel and its switch. A switch node can therefore pass only in a layout whose game
 * has a panel.
 */
#include "TrackLayoutUnit.h"

#include "GameContext.h"
#include "PultUnit.h"

// ---- sub-section ----

bool TSubSection::Validate(std::string& message) const
{
    // Negative indexes are ruled out first, so the range tests below need to compare only with the
    // upper end.
    if (TrackNode1 < 0 || TrackNode2 < 0) {
        message = "Запись пуста";
        return false;
    }
    if (TrackNode1 == TrackNode2) {
        message = "Запись закольцована";
        return false;
    }
    // Without a layout the count is 0, so even TrackNode1 = 0 fails the next test and Layout is
    // not null in the lines after it.
    const int nodes = Layout ? Layout->GetTrackNodeCount() : 0;
    if (TrackNode1 >= nodes) {
        message = "SubSection1 век диапазона";
        return false;
    }
    // The link must hold both ways: if sub-section 3 names node 7, node 7 must list sub-section 3.
    // The lookup relies on the range test just above.
    if (!Layout->GetTrackNode(TrackNode1)->HasSubSection(ID)) {
        message = "SubSection1 не имеет обратной связи";
        return false;
    }
    // The second end is examined only once the first is sound, so when both are wrong the message
    // names the first.
    if (TrackNode2 >= nodes) {
        message = "SubSection2 век диапазона";
        return false;
    }
    if (!Layout->GetTrackNode(TrackNode2)->HasSubSection(ID)) {
        message = "SubSection2 не имеет обратной связи";
        return false;
    }
    return TFlaggedObject::Validate(message);
}

void TSubSection::LoadFromXml(const TXmlNode& node)
{
    // The reals are the reads that can fail; take them first so a bad one changes nothing.
    const double length = node.ReadAttributeFloat("Length", 0);
    const double coordinate1 = node.ReadAttributeFloat("Coordinate1", 0);
    const double coordinate2 = node.ReadAttributeFloat("Coordinate2", 0);
    const double profile = node.ReadAttributeFloat("Profile", 0);
    TFlaggedObject::LoadFromXml(node);
    Section = hv::ReadInt16(node, "Section", -1);
    Platform = hv::ReadInt16(node, "Platform", -1);
    SpeedIndex = hv::ReadInt16(node, "SpeedIndex", 0);
    // A missing end becomes -1, which Validate reports as an empty record.
    TrackNode1 = hv::ReadInt16(node, "TrackNode1", -1);
    TrackNode2 = hv::ReadInt16(node, "TrackNode2", -1);
    Length = length;
    Coordinate1 = coordinate1;
    Coordinate2 = coordinate2;
    Profile = profile;
    Radius = hv::ReadInt16(node, "Radius", 0);
}

void TSubSection::SaveToXml(TXmlNode& node) const
{
    TFlaggedObject::SaveToXml(node);
    node.WriteAttributeInteger("Section", Section);
    node.WriteAttributeInteger("Platform", Platform);
    node.WriteAttributeInteger("SpeedIndex", SpeedIndex);
    node.WriteAttributeInteger("TrackNode1", TrackNode1);
    node.WriteAttributeInteger("TrackNode2", TrackNode2);
    node.WriteAttributeFloat("Length", Length);
    node.WriteAttributeFloat("Coordinate1", Coordinate1);
    node.WriteAttributeFloat("Coordinate2", Coordinate2);
    node.WriteAttributeFloat("Profile", Profile);
    node.WriteAttributeInteger("Radius", Radius);
}

// ---- node ----

bool TtrackNode::Validate(std::string& message) const
{
    // A node without a switch has no third branch, so its SubSection3 must be exactly -1.
    if (Switch < 0) {
        if (SubSection3 != -1) {
            message = "SubSection3<>-1";
            return false;
        }
        return TFlaggedObject::Validate(message);
    }
    if (!HasAnyFlag(nfPointsPlus | nfPointsMinus)) {
        // The first two letters are Latin, as the message has always been shown.
        message = "He указано фактическое положение остряков";
        return false;
    }
    // A missing layout, game or panel leaves sw null, and so ends in the same message as a switch
    // index outside the panel.
    const TPult* pult = Layout ? Layout->GetGamePult() : nullptr;
    const TSwitch* sw = pult ? pult->GetSwitch(Switch) : nullptr;
    if (!sw) {
        message = "Switch вне диапазона";
        return false;
    }
    // If node 12 names switch 3, the TrackNode of switch 3 must be 12.
    if (sw->TrackNode != ID) {
        message = "Switch не имеет обратной связи";
        return false;
    }
    // The control circuit must agree with the points: csPlus passes with nfPointsPlus and fails
    // with nfPointsMinus alone. A switch without control or still moving matches neither case, so
    // its node fails whatever the points show.
    const bool agrees = (sw->ControlledState == csPlus && HasAnyFlag(nfPointsPlus)) ||
                        (sw->ControlledState == csMinus && HasAnyFlag(nfPointsMinus));
    if (!agrees) {
        message = "Нет соответствия положения остряков";
        return false;
    }
    return TFlaggedObject::Validate(message);
}

void TtrackNode::LoadFromXml(const TXmlNode& node)
{
    // Both coordinates are read into locals before any member is set, so a failed read leaves the
    // node unchanged.
    const double x = node.ReadAttributeFloat("X", 0);
    const double y = node.ReadAttributeFloat("Y", 0);
    TFlaggedObject::LoadFromXml(node);
    X = x;
    Y = y;
    Switch = hv::ReadInt32(node, "Switch", -1);
    SubSection1 = hv::ReadInt32(node, "SubSection1", -1);
    SubSection2 = hv::ReadInt32(node, "SubSection2", -1);
    SubSection3 = hv::ReadInt32(node, "SubSection3", -1);
    Intersection = hv::ReadInt32(node, "Intersection", -1);
}

void TtrackNode::SaveToXml(TXmlNode& node) const
{
    TFlaggedObject::SaveToXml(node);
    node.WriteAttributeFloat("X", X);
    node.WriteAttributeFloat("Y", Y);
    node.WriteAttributeInteger("Switch", Switch);
    node.WriteAttributeInteger("SubSection1", SubSection1);
    node.WriteAttributeInteger("SubSection2", SubSection2);
    node.WriteAttributeInteger("SubSection3", SubSection3);
    node.WriteAttributeInteger("Intersection", Intersection);
}

// ---- layout ----

TTrackLayout::TTrackLayout() = default;

// The game must outlive the layout, since the destructor takes the layout out of the game's list.
TTrackLayout::TTrackLayout(TGameContext& game) : Game(&game) { Game->TrackLayouts.Enter(this); }

TTrackLayout::~TTrackLayout()
{
    if (Game)
        Game->TrackLayouts.Leave(this);
}

// The panel is asked for on each call and not stored, so checks use the one the game has at that
// moment.
TPult* TTrackLayout::GetGamePult() const { return Game ? Game->GetPult() : nullptr; }

// Goes over both lists whatever changed, which is harmless to repeat. Each entry is dereferenced,
// so neither list may hold a null.
void TTrackLayout::AdoptItems()
{
    for (const auto& item : SubSections)
        item->Layout = this;
    for (const auto& item : TrackNodes)
        item->Layout = this;
}

TSubSection* TTrackLayout::GetSubSection(int index) const { return hv::OwnedListItem(SubSections, index); }

TtrackNode* TTrackLayout::GetTrackNode(int index) const { return hv::OwnedListItem(TrackNodes, index); }

void TTrackLayout::SetSubSection(int index, std::unique_ptr<TSubSection> item)
{
    hv::StoreOwnedListItem(SubSections, index, std::move(item));
    AdoptItems();
}

void TTrackLayout::SetSubSectionCount(int count)
{
    // Objects added by growth do not know their layout until the next line, and a sub-section
    // would fail validation without it.
    hv::ResizeOwnedList(SubSections, count);
    AdoptItems();
}

void TTrackLayout::SetTrackNode(int index, std::unique_ptr<TtrackNode> item)
{
    hv::StoreOwnedListItem(TrackNodes, index, std::move(item));
    AdoptItems();
}

void TTrackLayout::SetTrackNodeCount(int count)
{
    hv::ResizeOwnedList(TrackNodes, count);
    AdoptItems();
}

void TTrackLayout::LoadFromXml(const TXmlNode& node)
{
    // Both lists are read before anything is replaced: a layout never ends up half loaded.
    auto subSections = hv::ReadOwnedList<TSubSection>(node.RequiredNode("SubSections"));
    auto trackNodes = hv::ReadOwnedList<TtrackNode>(node.RequiredNode("TrackNodes"));
    TFlaggedObject::LoadFromXml(node);
    SubSections = std::move(subSections);
    TrackNodes = std::move(trackNodes);
    // Adoption walks the member lists, so it has to follow both moves.
    AdoptItems();
}

void TTrackLayout::SaveToXml(TXmlNode& node) const
{
    TFlaggedObject::SaveToXml(node);
    SaveSubSections(*node.NodeNew("SubSections"));
    // Both elements are written even when their lists are empty, as loading requires them.
    SaveTrackNodes(*node.NodeNew("TrackNodes"));
}

void TTrackLayout::LoadSubSections(const TXmlNode& node)
{
    // Only this list is replaced. The nodes keep their old sub-section indexes, so the links may
    // disagree until matching nodes are loaded too.
    SubSections = hv::ReadOwnedList<TSubSection>(node);
    AdoptItems();
}

void TTrackLayout::LoadTrackNodes(const TXmlNode& node)
{
    TrackNodes = hv::ReadOwnedList<TtrackNode>(node);
    AdoptItems();
}

void TTrackLayout::SaveSubSections(TXmlNode& node) const { hv::WriteOwnedList(node, "SubSection", SubSections); }

void TTrackLayout::SaveTrackNodes(TXmlNode& node) const { hv::WriteOwnedList(node, "TrackNode", TrackNodes); }

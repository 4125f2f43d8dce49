/*
 * Checks the track layout, a graph saved as two lists: sub-sections that name their two end nodes,
 * and nodes that name up to three sub-sections. The first tests load it from XML, save it and
 * compare, and show what happens to missing, oversized and unreadable values. The next ones cover
 * the accessors, the setters and the reference a game context keeps to its layout. The last group
 * calls Validate on single sub-sections and nodes: loading does not examine the links, while
 * Validate follows them through the layout and, for a node with a switch, on to the panel.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "core/Errors.h"
#include "model/GameContext.h"
#include "model/PultUnit.h"
#include "model/TrackLayoutUnit.h"
#include "xml/XmlText.h"

#include "XmlFixture.h"

namespace {

// Every value differs from its default, so a field that is dropped or swapped shows.
constexpr std::string_view FullLayout = R"(
<TrackLayout Flags="$80000001" ID="7">
  <SubSections>
    <SubSection Flags="$00000010" ID="0" Section="3" Platform="2" SpeedIndex="4" TrackNode1="0" TrackNode2="1" Length="125.75" Coordinate1="-12.5" Coordinate2="113.25" Profile="0.002" Radius="600"/>
    <SubSection Flags="$00000000" ID="1" Section="-1" Platform="-1" SpeedIndex="0" TrackNode1="1" TrackNode2="2" Length="0" Coordinate1="0" Coordinate2="0" Profile="0" Radius="-300"/>
  </SubSections>
  <TrackNodes>
    <TrackNode Flags="$00000000" ID="0" X="-12.5" Y="0" Switch="-1" SubSection1="0" SubSection2="-1" SubSection3="-1" Intersection="-1"/>
    <TrackNode Flags="$00000002" ID="1" X="113.25" Y="-5.3" Switch="0" SubSection1="0" SubSection2="1" SubSection3="6" Intersection="4"/>
    <TrackNode Flags="$00000000" ID="2" X="200" Y="1.5" Switch="-1" SubSection1="1" SubSection2="-1" SubSection3="-1" Intersection="-1"/>
  </TrackNodes>
</TrackLayout>)";

}  // namespace

TEST(TrackLayout, WritesBackEveryValueItRead)
{
    TTrackLayout layout;
    LoadText(layout, FullLayout);

    // The counts are asserted first because the accessors below are dereferenced without a null
    // check.
    ASSERT_EQ(layout.GetSubSectionCount(), 2);
    ASSERT_EQ(layout.GetTrackNodeCount(), 3);
    EXPECT_EQ(layout.Flags, 0x80000001u);
    EXPECT_EQ(layout.ID, 7);
    const TSubSection& s = *layout.GetSubSection(0);
    EXPECT_EQ(s.Flags, 0x10u);
    EXPECT_EQ(s.Section, 3);
    EXPECT_EQ(s.Platform, 2);
    EXPECT_EQ(s.SpeedIndex, 4);
    EXPECT_EQ(s.TrackNode1, 0);
    EXPECT_EQ(s.TrackNode2, 1);
    EXPECT_EQ(s.Length, 125.75);
    EXPECT_EQ(s.Coordinate1, -12.5);
    EXPECT_EQ(s.Coordinate2, 113.25);
    EXPECT_EQ(s.Profile, 0.002);
    EXPECT_EQ(s.Radius, 600);
    const TtrackNode& n = *layout.GetTrackNode(1);
    // This node is stored with $00000002, so the minus bit is set and the plus bit is not.
    EXPECT_TRUE(n.HasAllFlags(nfPointsMinus));
    EXPECT_FALSE(n.HasAnyFlag(nfPointsPlus));
    EXPECT_EQ(n.X, 113.25);
    // -5.3 has no exact binary form, but the text and the literal both round to the same nearest
    // double, so equality holds.
    EXPECT_EQ(n.Y, -5.3);
    EXPECT_EQ(n.Switch, 0);
    EXPECT_EQ(n.SubSection1, 0);
    EXPECT_EQ(n.SubSection2, 1);
    // There is no sub-section 6 in this layout of two. Loading takes a link as it stands and does
    // not check that its target exists.
    EXPECT_EQ(n.SubSection3, 6);
    EXPECT_EQ(n.Intersection, 4);

    // Same names, order and texts: the values the program does not use come back untouched.
    const std::string first = Saved(layout, "TrackLayout");
    EXPECT_EQ(first, Canonical(FullLayout));

    // Loading the writer's own output into a fresh layout shows that a second save is identical to
    // the first.
    TTrackLayout again;
    LoadText(again, first);
    EXPECT_EQ(Saved(again, "TrackLayout"), first);
}

TEST(TrackLayout, PointsPositionSetInPlayIsSavedAndRestored)
{
    TTrackLayout layout;
    LoadText(layout, FullLayout);
    TtrackNode& node = *layout.GetTrackNode(1);
    // Both position bits are cleared before one is set, because including a flag only adds to the
    // others. The word goes from 2 to 0 to 1; without this line it would end as 3, with both
    // positions claimed.
    node.ExcludeFlags(nfPointsPlus | nfPointsMinus);
    node.IncludeFlags(nfPointsPlus);

    const std::string text = Saved(layout, "TrackLayout");
    // Looks for the flag word together with the ID, so that a match can only come from node 1.
    EXPECT_NE(text.find(R"(<TrackNode Flags="$00000001" ID="1")"), std::string::npos) << text;
    TTrackLayout reloaded;
    LoadText(reloaded, text);
    EXPECT_TRUE(reloaded.GetTrackNode(1)->HasAnyFlag(nfPointsPlus));
    EXPECT_FALSE(reloaded.GetTrackNode(1)->HasAnyFlag(nfPointsMinus));
}

TEST(TrackLayout, EmptyLayoutLoadsAndSaves)
{
    TTrackLayout layout;
    LoadText(layout, "<TrackLayout><SubSections/><TrackNodes/></TrackLayout>");
    EXPECT_EQ(layout.GetSubSectionCount(), 0);
    EXPECT_EQ(layout.GetTrackNodeCount(), 0);
    // Both list elements are written even when empty, because a layout lacking either one is
    // refused on loading.
    EXPECT_EQ(Saved(layout, "TrackLayout"),
              Canonical(R"(<TrackLayout Flags="$00000000" ID="-1"><SubSections/><TrackNodes/></TrackLayout>)"));
}

TEST(TrackLayout, ElementsWithoutAttributesTakeTheDefaults)
{
    // Links and numbers of other objects default to -1 for none, since 0 is a valid position.
    // Measures, flags and the speed index default to 0.
    TTrackLayout layout;
    LoadText(layout, "<TrackLayout><SubSections><SubSection/></SubSections><TrackNodes><TrackNode/></TrackNodes></TrackLayout>");
    const TSubSection& s = *layout.GetSubSection(0);
    EXPECT_EQ(s.ID, -1);
    EXPECT_EQ(s.Flags, 0u);
    EXPECT_EQ(s.Section, -1);
    EXPECT_EQ(s.Platform, -1);
    EXPECT_EQ(s.SpeedIndex, 0);
    EXPECT_EQ(s.TrackNode1, -1);
    EXPECT_EQ(s.TrackNode2, -1);
    EXPECT_EQ(s.Length, 0.0);
    EXPECT_EQ(s.Coordinate1, 0.0);
    EXPECT_EQ(s.Coordinate2, 0.0);
    EXPECT_EQ(s.Profile, 0.0);
    EXPECT_EQ(s.Radius, 0);
    const TtrackNode& n = *layout.GetTrackNode(0);
    EXPECT_EQ(n.ID, -1);
    EXPECT_EQ(n.Flags, 0u);
    EXPECT_EQ(n.X, 0.0);
    EXPECT_EQ(n.Y, 0.0);
    EXPECT_EQ(n.Switch, -1);
    EXPECT_EQ(n.SubSection1, -1);
    EXPECT_EQ(n.SubSection2, -1);
    EXPECT_EQ(n.SubSection3, -1);
    EXPECT_EQ(n.Intersection, -1);
}

TEST(TrackLayout, ListChildrenAreTakenByPositionWhateverTheirNames)
{
    TTrackLayout layout;
    LoadText(layout, R"(<TrackLayout>
        <SubSections><Other ID="0"/><SubSection ID="1"/></SubSections>
        <TrackNodes><!-- a comment is no node --><Junk ID="0" X="1.5"/></TrackNodes>
      </TrackLayout>)");
    // The element called Other is taken as a sub-section: each child element fills one position
    // whatever it is called.
    ASSERT_EQ(layout.GetSubSectionCount(), 2);
    EXPECT_EQ(layout.GetSubSection(0)->ID, 0);
    EXPECT_EQ(layout.GetSubSection(1)->ID, 1);
    // The comment inside the list takes up no position, so the Junk element becomes node 0.
    ASSERT_EQ(layout.GetTrackNodeCount(), 1);
    EXPECT_EQ(layout.GetTrackNode(0)->X, 1.5);
}

TEST(TrackLayout, IntegersKeepTheirLowBitsAndUnreadableOnesTakeTheDefault)
{
    TTrackLayout layout;
    LoadText(layout, R"(<TrackLayout><SubSections>
        <SubSection Section="70000" TrackNode1="65535" TrackNode2="x" Radius="-32769"/>
      </SubSections><TrackNodes>
        <TrackNode Switch="4294967295" SubSection1="65536" SubSection2="1.5"/>
      </TrackNodes></TrackLayout>)");
    const TSubSection& s = *layout.GetSubSection(0);
    // A sub-section's numbers are cut to 16 bits, so 70000 comes out as 4464.
    EXPECT_EQ(s.Section, 70000 - 65536);
    // 65535 has all 16 bits set and so reads as -1, which means no node.
    EXPECT_EQ(s.TrackNode1, -1);
    EXPECT_EQ(s.TrackNode2, -1);
    // One below the smallest 16-bit number wraps round to the largest: -32769 + 65536 = 32767.
    EXPECT_EQ(s.Radius, 32767);
    // The node's links are 32-bit: 65536 is not folded onto sub-section 0.
    const TtrackNode& n = *layout.GetTrackNode(0);
    // 4294967295 has all 32 bits set, which is -1 in a signed 32-bit field.
    EXPECT_EQ(n.Switch, -1);
    EXPECT_EQ(n.SubSection1, 65536);
    // A fraction is not an integer, so the link takes its default instead of being cut to 1.
    EXPECT_EQ(n.SubSection2, -1);
}

TEST(TrackLayout, UnreadableDocumentIsRefusedAndLeavesTheLayoutAsItWas)
{
    // Each row breaks one thing: a missing list, or a real number with a decimal comma, a lone
    // sign or the word nan. The bad length sits in the second sub-section, after one that reads
    // well.
    const struct {
        const char* what;
        std::string_view text;
    } cases[] = {
        {"no SubSections", "<TrackLayout><TrackNodes/></TrackLayout>"},
        {"no TrackNodes", "<TrackLayout><SubSections/></TrackLayout>"},
        {"a length that is no number",
         R"(<TrackLayout><SubSections><SubSection/><SubSection Length="12,5"/></SubSections><TrackNodes/></TrackLayout>)"},
        {"a coordinate that is no number",
         R"(<TrackLayout><SubSections/><TrackNodes><TrackNode X="-"/></TrackNodes></TrackLayout>)"},
        {"a profile that is no number",
         R"(<TrackLayout><SubSections><SubSection Profile="nan"/></SubSections><TrackNodes/></TrackLayout>)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTrackLayout layout;
        // Filled with good data first, so that a partial overwrite by the refused document would
        // show in the saved text.
        LoadText(layout, FullLayout);
        EXPECT_THROW(LoadText(layout, c.text), ELoadError);
        EXPECT_EQ(Saved(layout, "TrackLayout"), Canonical(FullLayout));
    }
}

TEST(TrackLayout, BadRealInOneSubSectionChangesNothingOfIt)
{
    TSubSection s;
    s.Section = 4;
    s.Length = 10;
    // Section and Length are readable here and only Profile is bad, yet neither of the two may be
    // stored before the failure is known.
    EXPECT_THROW(LoadText(s, R"(<SubSection Section="1" Length="1" Profile="x"/>)"), ELoadError);
    EXPECT_EQ(s.Section, 4);
    EXPECT_EQ(s.Length, 10.0);
}

TEST(TrackLayout, AccessorsAnswerNoneOutsideTheLists)
{
    TTrackLayout layout;
    LoadText(layout, FullLayout);
    // With three nodes, 3 is the first index past the end. The int extremes make sure that the
    // range check does not overflow.
    for (const int index : {-1, 3, INT_MAX, INT_MIN})
        EXPECT_EQ(layout.GetTrackNode(index), nullptr) << index;
    // 32767 is the largest value a sub-section link of 16 bits can hold.
    for (const int index : {-1, 2, 32767})
        EXPECT_EQ(layout.GetSubSection(index), nullptr) << index;
    EXPECT_NE(layout.GetSubSection(1), nullptr);
}

TEST(TrackLayout, SettersNeverLeaveAnEmptySlot)
{
    TTrackLayout layout;
    layout.SetSubSectionCount(3);
    ASSERT_EQ(layout.GetSubSectionCount(), 3);
    // New slots are filled with default objects, so code going through the list need not expect
    // null inside the count.
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(layout.GetSubSection(i), nullptr);
    EXPECT_EQ(layout.GetSubSection(2)->ID, -1);

    auto item = std::make_unique<TSubSection>();
    item->ID = 1;
    // The plain pointer is noted before ownership moves, to tell below whether the very same
    // object is still in the slot.
    TSubSection* raw = item.get();
    layout.SetSubSection(1, std::move(item));
    EXPECT_EQ(layout.GetSubSection(1), raw);
    // Null is ignored, and the object already in the slot stays alive.
    layout.SetSubSection(1, nullptr);
    EXPECT_EQ(layout.GetSubSection(1), raw);
    // Position 3 lies just past a list of three; the setter drops the object rather than growing
    // the list.
    layout.SetSubSection(3, std::make_unique<TSubSection>());
    EXPECT_EQ(layout.GetSubSectionCount(), 3);

    layout.SetSubSectionCount(2);   // shrinking keeps the first ones
    EXPECT_EQ(layout.GetSubSection(1), raw);
    // A negative count acts as zero.
    layout.SetTrackNodeCount(-4);
    EXPECT_EQ(layout.GetTrackNodeCount(), 0);

    // A layout put together by the setters saves one child per slot.
    const std::string text = Saved(layout, "TrackLayout");
    size_t children = 0;
    // The space after the name keeps the enclosing SubSections element out of the count. Each
    // search starts one character after the last hit, or it would find the same place for ever.
    for (size_t at = text.find("<SubSection "); at != std::string::npos; at = text.find("<SubSection ", at + 1))
        ++children;
    EXPECT_EQ(children, 2u);
}

TEST(TrackLayout, GameReferenceFollowsTheNewestLayoutOfThatGame)
{
    TGameContext game;
    TGameContext other;
    EXPECT_EQ(game.GetTrackLayout(), nullptr);
    auto older = std::make_unique<TTrackLayout>(game);
    EXPECT_EQ(game.GetTrackLayout(), older.get());
    auto newer = std::make_unique<TTrackLayout>(game);
    // The newer layout takes over the reference as soon as it is constructed, while the older one
    // is still alive.
    EXPECT_EQ(game.GetTrackLayout(), newer.get());
    TTrackLayout others(other);   // another game's layout is not this game's
    TTrackLayout alone;           // nor is a layout of no game
    older.reset();   // a discarded older layout must not take the newer one's reference away
    EXPECT_EQ(game.GetTrackLayout(), newer.get());
    EXPECT_EQ(other.GetTrackLayout(), &others);
    // The current layout clears the reference when destroyed, and the game is left with none.
    newer.reset();
    EXPECT_EQ(game.GetTrackLayout(), nullptr);
}

TEST(TrackNode, HasSubSectionLooksAtAllThreeEnds)
{
    TtrackNode n;
    n.SubSection1 = 4;
    n.SubSection2 = 7;
    n.SubSection3 = 9;
    EXPECT_TRUE(n.HasSubSection(4));
    EXPECT_TRUE(n.HasSubSection(7));
    EXPECT_TRUE(n.HasSubSection(9));
    EXPECT_FALSE(n.HasSubSection(5));
    // All three ends are taken here, so -1 is not found. The lookup is a plain comparison: on a
    // node with a free end, -1 would match.
    EXPECT_FALSE(n.HasSubSection(-1));
}

// ---- checks ----

namespace {

// Node 0 lists sub-section 0, node 1 lists 0 and 1, node 2 lists only 5.
constexpr std::string_view CheckLayout = R"(
<TrackLayout><SubSections/><TrackNodes>
  <TrackNode ID="0" SubSection1="0"/>
  <TrackNode ID="1" SubSection1="0" SubSection2="1"/>
  <TrackNode ID="2" SubSection1="5"/>
</TrackNodes></TrackLayout>)";

}  // namespace

// The order shown is: a negative node number, both ends at the same node, then range and back link
// of the first node, then those of the second. In the messages SubSection1 and SubSection2 refer
// to the links TrackNode1 and TrackNode2. With sub-section 1 between nodes 0 and 9, the missing
// back link at node 0 is reported before the range of 9.
TEST(SubSectionCheck, ReportsTheFirstFaultInOrder)
{
    TTrackLayout layout;
    LoadText(layout, CheckLayout);
    const struct {
        int16_t id, node1, node2;
        const char* message;   // empty: the check passes
    } cases[] = {
        {0, 0, 1, ""},
        {1, 1, 0, "SubSection2 не имеет обратной связи"},
        {0, 1, 0, ""},
        // Both nodes list "-1" among their free ends, so only the base check catches it.
        {-1, 0, 1, "ID=-1"},
        {0, -1, -1, "Запись пуста"},
        {0, -1, 1, "Запись пуста"},
        {0, 1, -7, "Запись пуста"},
        {0, 1, 1, "Запись закольцована"},
        {0, 3, 1, "SubSection1 век диапазона"},
        {0, 32767, 32767, "Запись закольцована"},
        {0, 32767, 0, "SubSection1 век диапазона"},
        {1, 0, 1, "SubSection1 не имеет обратной связи"},
        {1, 0, 9, "SubSection1 не имеет обратной связи"},
        {0, 0, 3, "SubSection2 век диапазона"},
        {1, 1, 2, "SubSection2 не имеет обратной связи"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "ID " << c.id << ", nodes " << c.node1 << ", " << c.node2);
        TSubSection s;
        // The sub-section is not stored in the layout, so it is tied to it by hand; its node
        // numbers are looked up through this pointer. The layout's own sub-section list is empty
        // and plays no part.
        s.Layout = &layout;
        s.ID = c.id;
        s.TrackNode1 = c.node1;
        s.TrackNode2 = c.node2;
        // Starts with old text, so that a passing check has to clear the message and not merely
        // leave it alone.
        std::string message = "old";
        const bool ok = s.Validate(message);
        EXPECT_EQ(ok, *c.message == '\0');
        EXPECT_EQ(message, c.message);
    }
}

// Node numbers 0 and 1 are ordinary, but with no layout there is no node to find. The check
// reports the first one as out of range and does not crash on the null pointer.
TEST(SubSectionCheck, WithoutAnyLayoutEveryNodeIsOutOfRange)
{
    TSubSection s;
    ASSERT_EQ(s.Layout, nullptr);
    s.ID = 0;
    s.TrackNode1 = 0;
    s.TrackNode2 = 1;
    std::string message;
    EXPECT_FALSE(s.Validate(message));
    EXPECT_EQ(message, "SubSection1 век диапазона");
}

TEST(TrackNodeCheck, NodeWithoutSwitchMayJoinOnlyTwoSubSections)
{
    // A negative switch number means no switch, -9 as much as -1. The third end is stricter and
    // must be exactly -1, so -2 is refused. The row with both a third end and ID -1 shows that the
    // third end is reported before the ID.
    const struct {
        int32_t sw, subSection3;
        int16_t id;
        const char* message;
    } cases[] = {
        {-1, 5, 0, "SubSection3<>-1"},
        {-1, 5, -1, "SubSection3<>-1"},
        {-1, -2, 0, "SubSection3<>-1"},
        {-1, -1, -1, "ID=-1"},
        {-1, -1, 0, ""},
        {-9, -1, 3, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "switch " << c.sw << ", third " << c.subSection3 << ", ID " << c.id);
        TtrackNode n;
        n.Switch = c.sw;
        n.SubSection3 = c.subSection3;
        n.ID = c.id;
        std::string message = "old";
        EXPECT_EQ(n.Validate(message), *c.message == '\0');
        EXPECT_EQ(message, c.message);
    }
}

TEST(TrackNodeCheck, SwitchNodeWithoutPointsPositionIsReportedFirst)
{
    // No panel at all: the missing points position still comes before the switch's range.
    ASSERT_EQ(Pult(), nullptr);
    TtrackNode n;
    n.ID = 0;
    n.Switch = 0;
    // A third sub-section is allowed here, as the node has a switch, so it does not stop the check
    // early.
    n.SubSection3 = 2;
    std::string message;
    EXPECT_FALSE(n.Validate(message));
    EXPECT_EQ(message, "He указано фактическое положение остряков");
    // In UTF-8 a Cyrillic letter takes two bytes, so the first two bytes equal this text only when
    // both letters are Latin.
    EXPECT_EQ(message.substr(0, 2), "He");   // Latin letters, one byte each

    // With a position given the check moves on to the switch, and without a panel even number 0 is
    // out of range.
    n.IncludeFlags(nfPointsPlus);
    EXPECT_FALSE(n.Validate(message));
    EXPECT_EQ(message, "Switch вне диапазона");
}

namespace {

// Switch 0 at plus and switch 1 at minus stand at node 1; switch 2 (no control) at node 3;
// switch 3 (motor running to minus) at node 1.
constexpr std::string_view CheckPult = R"(
<Pult Width="1" Height="1">
  <Cells/><Sections/><Signals/>
  <Switches>
    <Switch ID="0" Name="1" TrackNode="1" ControlledState="0"/>
    <Switch ID="1" Name="3" TrackNode="1" ControlledState="1"/>
    <Switch ID="2" Name="5" TrackNode="3" ControlledState="2"/>
    <Switch ID="3" Name="7" TrackNode="1" ControlledState="4"/>
  </Switches>
  <ECs/><Crossings/><Joints/><Labels/><Banners/><Diesel/><Clock/>
</Pult>)";

}  // namespace

TEST(TrackNodeCheck, SwitchNodeAgreesWithItsSwitch)
{
    TGameContext game;
    TPult pult{game};
    // Layout and panel belong to the same game. The layout stays empty, as the node under test is
    // built by hand and its links to sub-sections are not followed here.
    TTrackLayout layout{game};
    LoadText(pult, CheckPult);
    ASSERT_EQ(pult.GetSwitchCount(), 4);
    // The rows show the order of the checks: a position bit, the switch's range, its back link to
    // this node, then its state. Switch 2 stands at node 3, so node 1 gets the back link message
    // although the state would not fit either. Number 65536 must not fold onto switch 0, which
    // would pass. Flag 0x4 is no position bit and counts as none given. A switch without control
    // or still moving agrees with neither position.
    const struct {
        int16_t id;
        int32_t sw;
        uint32_t flags;
        const char* message;
    } cases[] = {
        {1, 0, nfPointsPlus, ""},
        {1, 1, nfPointsMinus, ""},
        // Both bits pass the position test; the switch's state then decides.
        {1, 0, nfPointsPlus | nfPointsMinus, ""},
        {1, 1, nfPointsPlus | nfPointsMinus, ""},
        {1, 1, nfPointsPlus, "Нет соответствия положения остряков"},
        {1, 0, nfPointsMinus, "Нет соответствия положения остряков"},
        {3, 2, nfPointsPlus, "Нет соответствия положения остряков"},
        {1, 3, nfPointsMinus, "Нет соответствия положения остряков"},
        {1, 0, 0, "He указано фактическое положение остряков"},
        {1, 0, 0x4, "He указано фактическое положение остряков"},
        {1, 4, nfPointsPlus, "Switch вне диапазона"},
        {1, 65536, nfPointsPlus, "Switch вне диапазона"},
        {1, 2, nfPointsPlus, "Switch не имеет обратной связи"},
        {2, 0, nfPointsPlus, "Switch не имеет обратной связи"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "node " << c.id << ", switch " << c.sw << ", flags " << c.flags);
        TtrackNode n;
        n.Layout = &layout;
        // The ID matters for the back link: it is compared with the TrackNode of the switch, which
        // is 1 for switches 0, 1 and 3.
        n.ID = c.id;
        n.Switch = c.sw;
        n.Flags = c.flags;
        n.SubSection1 = 0;
        n.SubSection2 = 1;
        n.SubSection3 = 2;   // a switch node joins three
        std::string message = "old";
        EXPECT_EQ(n.Validate(message), *c.message == '\0');
        EXPECT_EQ(message, c.message);
    }
}

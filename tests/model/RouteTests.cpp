/*
 * Checks a route from two sides: as data read from and written to XML, and as the object that
 * tests, locks and releases switches and sections on a panel. The XML tests push text through
 * LoadText, inspect the fields, then compare the text from Saved with an expected form or with a
 * second save. The panel tests load a small station from text lists, change one condition, and ask
 * the route whether it may proceed or what it has marked. Many of them walk a table of named cases
 * and load the station anew for each one, because locking and the case's change both alter the
 * panel.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/Errors.h"
#include "core/Format.h"
#include "model/PultUnit.h"
#include "model/Route.h"
#include "xml/XmlText.h"

#include "StationBuilder.h"
#include "XmlFixture.h"

namespace {

// An even train route onto a line: two switches it needs (the second a flank switch), three
// sections in an order that is not sorted, a pointer and a crossing activator.
constexpr std::string_view TrainRoute = R"(
<Route Flags="$00000026" ID="1" Name="Ч - II" EC="0" Counter="-1" CounterX="-1" CounterY="-1"
  Descriptor="Ч ЧII" NextSignal="3" RouteType="1" TrackEC="2" TrackRegion="0" RoutePointer="2"
  CrossingActivator="9">
  <ControlledStates>
    <SwitchState SwitchID="4" NeededState="1"/>
    <SwitchState SwitchID="0" NeededState="0"/>
  </ControlledStates>
  <Sections>
    <Sections ID="7"/>
    <Sections ID="2"/>
    <Sections ID="11"/>
  </Sections>
</Route>)";

// A composite train route made of the simple routes of two signals.
constexpr std::string_view CompositeRoute = R"(
<Route Flags="$00000015" ID="3" Name="Н - 3 - М2" EC="0" Counter="-1" CounterX="-1" CounterY="-1"
  Descriptor="Н Н3 М2" NextSignal="6" RouteType="0" TrackEC="-1" TrackRegion="-1" RoutePointer=""
  CrossingActivator="-1">
  <SimpleRoutes>
    <SimpleRoute Signal="0" Route="2"/>
    <SimpleRoute Signal="5" Route="0"/>
  </SimpleRoutes>
</Route>)";

}  // namespace

// Follows one fully written-out route through load, field check and save. The constant spells out
// the same attributes that a default route writes, so the saved text can be compared with the
// source itself after Canonical has been applied to it. The second load and save then shows that
// the written form is stable.
TEST(Route, WritesBackEveryValueAndKeepsTheOrderOfSectionsAndStates)
{
    TRoute route;
    LoadText(route, TrainRoute);
    // The dollar sign marks a hexadecimal value: $00000026 is 0x20 + 0x04 + 0x02, three bits for
    // the three flags named here.
    EXPECT_EQ(route.Flags, rfEven | rfTrain | rfClosesCrossings);
    EXPECT_EQ(route.ID, 1);
    EXPECT_EQ(route.Name, "Ч - II");
    EXPECT_EQ(route.Descriptor, "Ч ЧII");
    EXPECT_EQ(route.NextSignal, 3);
    EXPECT_EQ(route.RouteType, 1);
    EXPECT_EQ(route.TrackEC, 2);
    EXPECT_EQ(route.TrackRegion, 0);
    EXPECT_EQ(route.RoutePointer, "2");
    EXPECT_EQ(route.CrossingActivator, 9);
    // An ASSERT and not an EXPECT, because the lines below dereference GetState(0) and
    // GetState(1); a wrong count has to end the test before that.
    ASSERT_EQ(route.GetStateCount(), 2);
    EXPECT_EQ(route.GetState(0)->SwitchID, 4);
    EXPECT_EQ(route.GetState(0)->NeededState, csMinus);
    EXPECT_EQ(route.GetState(1)->SwitchID, 0);
    EXPECT_EQ(route.GetState(1)->NeededState, csPlus);
    ASSERT_EQ(route.GetSectionCount(), 3);
    // The IDs 7, 2, 11 are deliberately unsorted. The order is the path of the route, so a list
    // kept sorted would give 2, 7, 11 and change which section counts as the last one.
    EXPECT_EQ(route.GetSection(0), 7);
    EXPECT_EQ(route.GetSection(1), 2);
    EXPECT_EQ(route.GetSection(2), 11);
    EXPECT_EQ(route.GetLastSection(), 11);
    EXPECT_EQ(route.GetSimpleRouteCount(), 0);

    const std::string first = Saved(route, "Route");
    EXPECT_EQ(first, Canonical(TrainRoute));
    TRoute again;
    LoadText(again, first);
    EXPECT_EQ(Saved(again, "Route"), first);
}

// The reader goes by the parent list and the child's position, not by the child's tag: Section, x
// and an attribute-less Section each add one entry. A change that filters children by name would
// make such input lose sections and shift the remaining ones.
TEST(Route, SectionsAreTakenByPositionWhateverTheChildrenAreCalled)
{
    TRoute route;
    LoadText(route, R"(<Route><ControlledStates><State SwitchID="2" NeededState="1"/></ControlledStates>
        <Sections><Section ID="5"/><x ID="1"/><Section/></Sections></Route>)");
    ASSERT_EQ(route.GetStateCount(), 1);
    EXPECT_EQ(route.GetState(0)->SwitchID, 2);
    ASSERT_EQ(route.GetSectionCount(), 3);
    EXPECT_EQ(route.GetSection(0), 5);
    EXPECT_EQ(route.GetSection(1), 1);
    EXPECT_EQ(route.GetSection(2), -1);   // a child without its index names no section

    // Written back in the program's own form.
    const std::string text = Saved(route, "Route");
    // The pattern stops after the attribute's closing quote, so the check does not depend on how
    // the writer ends the element.
    EXPECT_NE(text.find(R"(<Sections ID="5")"), std::string::npos) << text;
    EXPECT_NE(text.find(R"(<SwitchState SwitchID="2" NeededState="1")"), std::string::npos) << text;
    // The space after the name matters: without it the search would also hit the Sections elements
    // that are expected in the output.
    EXPECT_EQ(text.find("<Section "), std::string::npos) << text;
}

// The composite flag decides which lists a route owns. With it set, the route holds pairs of
// signal and route indexes in SimpleRoutes, while its section and state lists stay empty.
TEST(Route, CompositeRouteKeepsOnlyItsSimpleRoutes)
{
    TRoute route;
    LoadText(route, CompositeRoute);
    EXPECT_TRUE(route.IsComposite());
    ASSERT_EQ(route.GetSimpleRouteCount(), 2);
    EXPECT_EQ(route.SimpleRoutes[0].Signal, 0);
    EXPECT_EQ(route.SimpleRoutes[0].Route, 2);
    EXPECT_EQ(route.SimpleRoutes[1].Signal, 5);
    EXPECT_EQ(route.SimpleRoutes[1].Route, 0);
    EXPECT_EQ(route.GetSectionCount(), 0);
    EXPECT_EQ(route.GetStateCount(), 0);

    const std::string first = Saved(route, "Route");
    EXPECT_EQ(first, Canonical(CompositeRoute));
    TRoute again;
    LoadText(again, first);
    EXPECT_EQ(Saved(again, "Route"), first);
}

// The element carries all three lists at once, and the flag selects among them: $18 and the $15 of
// the composite constant share only bit $10, which marks the route as composite. The other two
// lists are dropped on reading, so they are also absent when the route is saved.
TEST(Route, CompositeRouteIgnoresSectionsAndStatesInItsElement)
{
    TRoute route;
    LoadText(route, R"(<Route Flags="$00000018">
        <SimpleRoutes><SimpleRoute/></SimpleRoutes>
        <ControlledStates><SwitchState SwitchID="1" NeededState="1"/></ControlledStates>
        <Sections><Sections ID="4"/></Sections></Route>)");
    EXPECT_EQ(route.GetStateCount(), 0);
    EXPECT_EQ(route.GetSectionCount(), 0);
    ASSERT_EQ(route.GetSimpleRouteCount(), 1);
    // A simple route without attributes reads 0 for both indexes.
    EXPECT_EQ(route.SimpleRoutes[0].Signal, 0);
    EXPECT_EQ(route.SimpleRoutes[0].Route, 0);

    const std::string text = Saved(route, "Route");
    EXPECT_EQ(text.find("ControlledStates"), std::string::npos) << text;
    // Without a trailing space or bracket this matches the list element as well as its items, so
    // it shows that a composite route does not write even an empty section list.
    EXPECT_EQ(text.find("<Sections"), std::string::npos) << text;
    EXPECT_NE(text.find(R"(<SimpleRoute Signal="0" Route="0")"), std::string::npos) << text;
}

// The mirror case of the composite test: $09 lacks bit $10, so the SimpleRoutes element is skipped
// and the sections are read. The state list is left out of the output when it is empty, unlike the
// section list, which a simple route writes in any case.
TEST(Route, SimpleRouteIgnoresSimpleRoutesAndWritesNoEmptyStateList)
{
    TRoute route;
    LoadText(route, R"(<Route Flags="$00000009"><SimpleRoutes><SimpleRoute Signal="2" Route="1"/></SimpleRoutes>
        <Sections><Sections ID="4"/></Sections></Route>)");
    EXPECT_EQ(route.GetSimpleRouteCount(), 0);
    ASSERT_EQ(route.GetSectionCount(), 1);

    const std::string text = Saved(route, "Route");
    // The singular name is also the beginning of SimpleRoutes, so one search covers both the list
    // and its entries.
    EXPECT_EQ(text.find("SimpleRoute"), std::string::npos) << text;
    EXPECT_EQ(text.find("ControlledStates"), std::string::npos) << text;
    EXPECT_NE(text.find(R"(<Sections ID="4")"), std::string::npos) << text;
}

TEST(Route, ElementWithoutAttributesOrListsReadsTheDefaults)
{
    TRoute route;
    // Both lists are filled before loading, so the zero counts below prove that LoadText replaces
    // old content instead of adding to it. An element without lists must still empty them.
    route.Sections = {1, 2};
    route.ControlledStates.resize(1);
    LoadText(route, "<Route/>");
    EXPECT_EQ(route.ID, -1);
    EXPECT_EQ(route.Flags, 0u);
    EXPECT_EQ(route.Descriptor, "");
    EXPECT_EQ(route.NextSignal, -1);
    EXPECT_EQ(route.RouteType, 0);
    EXPECT_EQ(route.TrackEC, -1);
    EXPECT_EQ(route.TrackRegion, -1);
    EXPECT_EQ(route.RoutePointer, "");
    EXPECT_EQ(route.CrossingActivator, -1);
    EXPECT_EQ(route.GetSectionCount(), 0);
    EXPECT_EQ(route.GetStateCount(), 0);
    // With no section to return, GetLastSection gives -1, the same value that stands for no
    // section elsewhere, so callers need no separate test for an empty list.
    EXPECT_EQ(route.GetLastSection(), -1);

    // The section list is always written, even empty.
    EXPECT_EQ(Saved(route, "Route"), Canonical(R"(<Route Flags="$00000000" ID="-1" Name="" EC="-1"
        Counter="-1" CounterX="-1" CounterY="-1" Descriptor="" NextSignal="-1" RouteType="0"
        TrackEC="-1" TrackRegion="-1" RoutePointer="" CrossingActivator="-1"><Sections/></Route>)"));
}

// Two different rules apply to odd input. Text that is not a whole number gives the field's
// default, while a number too large for its field keeps only the low bits that fit, without an
// error.
TEST(Route, BadNumbersTakeTheirDefaultsOrKeepTheLowBits)
{
    TRoute route;
    LoadText(route, R"(<Route NextSignal="next" RouteType="266" TrackEC="$FFFF" CrossingActivator="1.0">
        <ControlledStates><SwitchState SwitchID="s" NeededState="257"/></ControlledStates>
        <Sections><Sections ID="65541"/></Sections></Route>)");
    EXPECT_EQ(route.NextSignal, -1);
    // 266 is 256 + 10, so a field of eight bits keeps 10.
    EXPECT_EQ(route.RouteType, 10);
    // This value cannot tell the two rules apart: the low sixteen bits of $FFFF read as a signed
    // number are -1, and -1 is also the default of TrackEC.
    EXPECT_EQ(route.TrackEC, -1);
    EXPECT_EQ(route.CrossingActivator, -1);
    ASSERT_EQ(route.GetStateCount(), 1);
    // The default for a switch index inside a state is 0, not -1 as for NextSignal, so unreadable
    // text here ends up naming switch 0.
    EXPECT_EQ(route.GetState(0)->SwitchID, 0);
    // 257 is 256 + 1, and the remaining 1 is the minus position.
    EXPECT_EQ(route.GetState(0)->NeededState, csMinus);
    // 65541 is 65536 + 5, so a section index of sixteen bits keeps 5.
    EXPECT_EQ(route.GetSection(0), 5);
}

// Reads and writes outside the lists are harmless by contract: setters do nothing and do not grow
// the list, GetSection answers -1, and GetState answers a null pointer. Callers of GetState
// therefore have to test the pointer when the index may be out of range.
TEST(Route, AccessorsOutsideTheListsNameNothing)
{
    TRoute route;
    route.SetSectionCount(2);
    route.SetSection(0, 4);
    route.SetSection(1, 6);
    route.SetSection(2, 9);    // outside: ignored
    route.SetSection(-1, 9);
    route.SetStateCount(1);
    route.SetState(0, TSwitchState{3, csMinus});
    route.SetState(5, TSwitchState{8, csMinus});
    EXPECT_EQ(route.GetSectionCount(), 2);
    EXPECT_EQ(route.GetSection(0), 4);
    EXPECT_EQ(route.GetSection(1), 6);
    EXPECT_EQ(route.GetSection(-1), -1);
    EXPECT_EQ(route.GetSection(2), -1);
    EXPECT_EQ(route.GetLastSection(), 6);
    ASSERT_NE(route.GetState(0), nullptr);
    EXPECT_EQ(route.GetState(0)->SwitchID, 3);
    EXPECT_EQ(route.GetState(-1), nullptr);
    EXPECT_EQ(route.GetState(1), nullptr);
    // A negative count is taken as zero and empties the list; it must not reach a resize, where it
    // would turn into a huge unsigned size.
    route.SetSectionCount(-3);
    EXPECT_EQ(route.GetSectionCount(), 0);
    EXPECT_EQ(route.GetTypeName(false), "Маршрут");
}

// The track objects inside a whole panel: sections, signals with their route tables (a composite
// one among them) and a crossover pair come back from a save exactly as they were.
TEST(TrackObjectsInPanel, PanelWithSectionsSignalsRoutesAndSwitchesReadsBackUnchanged)
{
    constexpr std::string_view Station = R"(
<Pult Width="2" Height="1">
  <Cells/>
  <Sections>
    <Section ID="0" Name="НП" Flags="$0000400A" EC="0" Region="1" AxleCount="8"/>
    <Section ID="1" Name="1-3СП" EC="0" Switch1="0" Switch2="1" PreviousInRoute="0" RouteSignal="0" RouteNumber="0"/>
    <Section ID="2" Name="IIП" EC="0" TimeToUnlocking="40909.25"/>
  </Sections>
  <Signals>
    <Signal ID="0" Name="Н" Flags="$00040001" SectionFrom="0" SectionTo="1" Matrix="0125" RouteLocked="0">
      <Routes>
        <Route ID="0" Name="Н - II" Flags="$00000005" Descriptor="Н НII">
          <ControlledStates><SwitchState SwitchID="0" NeededState="1"/></ControlledStates>
          <Sections><Sections ID="1"/><Sections ID="2"/></Sections>
        </Route>
        <Route ID="1" Name="Н - М" Flags="$00000015" Descriptor="Н М">
          <SimpleRoutes><SimpleRoute Signal="0" Route="0"/><SimpleRoute Signal="1" Route="0"/></SimpleRoutes>
        </Route>
      </Routes>
    </Signal>
    <Signal ID="1" Name="М" SignalType="9"/>
  </Signals>
  <Switches>
    <Switch ID="0" Name="1" Paired="1" Section="1" Flags="$00000001">
      <TrapSwitch SwitchID="1" NeededState="0"/>
    </Switch>
    <Switch ID="1" Name="3" Paired="0" Section="1" Flags="$00000001"/>
  </Switches>
  <ECs/>
  <Crossings/>
  <Joints/>
  <Labels/>
  <Banners/>
  <Diesel/>
  <Clock/>
</Pult>)";

    // Both panels below are built on this one context. It is declared before them, so it is
    // destroyed after them.
    TGameContext game;
    TPult pult{game};
    LoadText(pult, Station);
    ASSERT_EQ(pult.GetSectionCount(), 3);
    ASSERT_EQ(pult.GetSignalCount(), 2);
    ASSERT_EQ(pult.GetSwitchCount(), 2);
    const TSignal* start = pult.GetSignal(0);
    ASSERT_NE(start, nullptr);
    ASSERT_EQ(start->GetRouteCount(), 2);
    EXPECT_EQ(start->GetRoute(0)->GetLastSection(), 2);
    EXPECT_EQ(start->GetRoute(1)->GetSimpleRouteCount(), 2);
    EXPECT_EQ(pult.GetSignal(1)->GetRouteCount(), 0);
    EXPECT_TRUE(pult.GetSection(0)->IsOccupied());
    // The switch number passed to GetSwitch counts from one: 2 reads the attribute Switch2, which
    // is 1 in the text above.
    EXPECT_EQ(pult.GetSection(1)->GetSwitch(2), 1);
    EXPECT_TRUE(pult.GetSwitch(0)->HasTrapSwitch());

    const std::string first = Saved(pult, "Pult");
    TPult reopened{game};
    LoadText(reopened, first);
    // The second save is compared with the first and not with the source text, since that text
    // leaves out many attributes which the writer fills in with defaults.
    EXPECT_EQ(Saved(reopened, "Pult"), first);
    // Exact comparison of the floating-point time works because the fraction .25 has an exact
    // binary form; a value such as .1 would rest on how many digits the writer emits.
    EXPECT_EQ(reopened.GetSection(2)->TimeToUnlocking, 40909.25);
    EXPECT_EQ(reopened.GetSignal(0)->GetRoute(0)->GetSection(0), 1);
    // The full name of a paired switch puts its own name first and its partner's second, so the
    // same crossover reads 3/1 from this end.
    EXPECT_EQ(reopened.GetSwitch(1)->GetFullName(), "3/1");
}

// --- What a route tests and writes while it is set, locked and released -----------------------

namespace {

using station::TStation;

// The small station of StationBuilder.h, loaded.
class RouteOnStation : public ::testing::Test {
protected:
    void SetUp() override { st.Load(station::SmallStation()); }

    // The index has to name an existing route, because the result is dereferenced at once. The
    // reference belongs to the panel as loaded, so tests that call Load again fetch it anew
    // afterwards.
    TRoute& RouteOf(const char* signal, int i) { return *st.Signal(signal).GetRoute(i); }

    TStation st;
};

// A post with a line beyond the station: post 1 is an automatic-block line whose Station1 is the
// station, with one track (region 0).
station::TPultLists StationWithLine()
{
    // Works on its own copy of the station lists and appends the line as a second post, so post 0
    // and the indexes that refer to it stay as they were.
    station::TPultLists lists = station::SmallStation();
    lists.ECs += R"(<EC ID="1" Name="Перегон" ECType="1" Station1="0" Station2="-1">
        <Regions><Region ID="0" Name="I путь"/></Regions><Ammeter/></EC>)";
    return lists;
}

}  // namespace

// A route matches when its descriptor begins with the typed text and that text ends at the
// descriptor's end or before a space. For the typing "Н Н1", the descriptor "Н Н1 Ч" goes on with
// a space and matches, while "Н Н12" goes on with the digit 2 and does not.
TEST_F(RouteOnStation, TypedButtonsContinueARouteOnlyAtAWordBoundary)
{
    struct Case {
        const char* typed;
        const char* descriptor;
        bool matches;
    } const cases[] = {
        {"Н Н1", "Н Н1 Ч", true},    // typing goes on
        {"Н Н1", "Н Н1", true},      // complete
        {"Н Н1", "Н Н12", false},    // the second word only begins with the typed one
        {"Н Н1", "Н", false},
        {"Н Н1", "н н1", false},     // letter case tells train from shunting buttons
        {"Н", "Н Н1", true},
        {"Н", "НН1", false},
    };
    TRoute& route = RouteOf("Н", 0);
    for (const Case& c : cases) {
        st.Post().RouteDescriptor = c.typed;
        route.Descriptor = c.descriptor;
        EXPECT_EQ(route.MatchesTypedButtons(), c.matches) << c.typed << " / " << c.descriptor;
    }
    // Matching reads the typing of the route's own post; a route of no post matches nothing.
    st.Post().RouteDescriptor = "Н";
    route.EC = -1;
    EXPECT_FALSE(route.MatchesTypedButtons());
}

// A barrier or a lock rules a section out in every case shown, even a lock of the same kind as the
// route. Occupancy is judged separately: it is accepted only in the last section, and there it
// depends on the route's kind, on whether the section has a switch, and on whether the route leads
// onto a line.
TEST_F(RouteOnStation, EachSectionIsUsableOnlyFreeUnlockedAndWithoutBarrier)
{
    // The route runs 1СП (with a switch) to its last section, which the cases vary.
    struct Case {
        const char* name;
        const char* last;
        uint32_t routeFlags;
        bool ontoLine;
        uint32_t lastFlags;
        bool lastOccupied;
        bool usable;
    } const cases[] = {
        {"free last section", "IП", rfTrain, false, 0, false, true},
        {"barrier on", "IП", rfTrain, false, sfBarrierOn, false, false},
        {"locked by another route", "IП", rfShunting, false, sfEven | sfShuntingRoute, false, false},
        {"shunting onto wagons on a plain track", "IП", rfShunting, false, 0, true, true},
        {"shunting onto an occupied switch section", "3СП", rfShunting, false, 0, true, false},
        {"train onto an occupied station track", "IП", rfTrain, false, 0, true, true},
        {"train onto an occupied line", "IП", rfTrain, true, 0, true, false},
        {"occupied and locked", "IП", rfShunting, false, sfOdd | sfShuntingRoute, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reloading wipes the flags and axle counts set by the previous case, which would
        // otherwise carry over into this one.
        st.Load(station::SmallStation());
        TRoute& r = RouteOf("Н", 0);
        r.Flags = rfOdd | c.routeFlags;
        // A TrackEC of 0 or more makes the route one onto a line, where a train must find the
        // track free; with -1 the target is a station track, which a train may enter while it is
        // occupied.
        r.TrackEC = c.ontoLine ? 0 : -1;
        // Section 1 is 1СП, which stays free throughout the table. The result of SectionsUsable
        // therefore depends on the second entry alone.
        r.Sections = {1, st.Section(c.last).ID};
        TSection& last = st.Section(c.last);
        last.Flags = c.lastFlags;
        last.AxleCount = c.lastOccupied ? 4 : 0;
        EXPECT_TRUE(r.IsSectionUsable(0));
        EXPECT_EQ(r.IsSectionUsable(1), c.usable);
        EXPECT_EQ(r.SectionsUsable(), c.usable);
    }

    // Before the last section occupancy is never accepted; outside the list nothing is usable.
    TRoute& r = RouteOf("Н", 0);
    // Shunting is the kind that may run onto wagons, so a refusal here comes from the section's
    // position and not from the route's kind. The route still has two sections from the last case,
    // which puts index 3 outside the list.
    r.Flags = rfOdd | rfShunting;
    st.Section("1СП").AxleCount = 2;
    EXPECT_FALSE(r.IsSectionUsable(0));
    EXPECT_FALSE(r.IsSectionUsable(3));
    EXPECT_FALSE(r.IsSectionUsable(-1));
    // A section the panel does not hold is never usable.
    r.Sections = {1, 2, 40};
    // 1СП is freed again so that the refusal below can come only from section 40, which the panel
    // does not have.
    st.Section("1СП").AxleCount = 0;
    EXPECT_FALSE(r.SectionsUsable());
}

namespace {

// Switches with the things a route's switch test looks at: switch 1 lies at minus with trap
// protection (trap switch 7 needed at plus) and a minus joint fouled by Г unless switch 5 lies at
// plus; switch 3 lies at plus with a plus joint under the same rule.
station::TPultLists JointsAndTraps()
{
    // State 0 means plus and 1 means minus throughout these lists, and the ID attributes count
    // from 0 while the names are odd numbers: ID 2 is switch 5 and ID 3 is switch 7.
    station::TPultLists lists;
    lists.Sections = R"(
      <Section ID="0" Name="А" EC="0" Region="0" Switch1="0" Switch2="1"/>
      <Section ID="1" Name="Б" EC="0" Region="0" Switch1="2"/>
      <Section ID="2" Name="В" EC="0" Region="0" Switch1="3"/>
      <Section ID="3" Name="Г" EC="0" Region="0"/>)";
    lists.Switches = R"(
      <Switch ID="0" Name="1" EC="0" Section="0" TrackNode="-1" Flags="$00040002" ControlledState="1">
        <TrapSwitch SwitchID="3" NeededState="0"/>
        <MinusOversizedJoint OversizedSection="3"><Switch1 SwitchID="2" NeededState="0"/></MinusOversizedJoint>
      </Switch>
      <Switch ID="1" Name="3" EC="0" Section="0" TrackNode="-1" Flags="$00000001" ControlledState="0">
        <PlusOversizedJoint OversizedSection="3"><Switch1 SwitchID="2" NeededState="0"/></PlusOversizedJoint>
      </Switch>
      <Switch ID="2" Name="5" EC="0" Section="1" TrackNode="-1" Flags="$00000001" ControlledState="0"/>
      <Switch ID="3" Name="7" EC="0" Section="2" TrackNode="-1" Flags="$00000001" ControlledState="0"/>)";
    lists.Signals = R"(
      <Signal ID="0" Name="Ч" EC="0" SignalType="0" SectionTo="0">
        <Routes><Route ID="0" Name="Ч - А" EC="0" Flags="$00000006" Descriptor="Ч Ч1">
          <Sections><Sections ID="0"/></Sections></Route></Routes>
      </Signal>)";
    return lists;
}

}  // namespace

// For every listed state the switch must have reached its position, not merely be moving there.
// The oversized joint of that position must be free or released by its other switch, and the trap
// switch must lie as needed if the switch carries trap protection. One failing entry fails the
// whole route, and an empty list passes.
TEST(RouteSwitches, InPositionWhenEverySwitchIsReachedWithItsJointsAndTrapReleased)
{
    struct Case {
        const char* name;
        std::vector<TSwitchState> states;
        // A plain function pointer is enough because the lambdas capture nothing; each one
        // receives the station it is to change as an argument.
        void (*change)(TStation&);
        bool inPosition;
    } const cases[] = {
        {"at minus, joint free, trap in place", {{0, csMinus}}, [](TStation&) {}, true},
        {"still moving", {{0, csMinus}}, [](TStation& st) { station::Lay(st.Switch("1"), csMovingMinus); }, false},
        {"needed at plus", {{0, csPlus}}, [](TStation&) {}, false},
        {"joint section occupied, releasing switch in place", {{0, csMinus}},
         [](TStation& st) { st.Section("Г").AxleCount = 2; }, true},
        {"joint fouled", {{0, csMinus}},
         [](TStation& st) {
             // Occupying Г alone leaves the joint released, as the case before shows, because
             // switch 5 lies at plus. Moving 5 to minus takes that release away, and only both
             // conditions together foul the joint.
             st.Section("Г").AxleCount = 2;
             station::Lay(st.Switch("5"), csMinus);
         },
         false},
        {"trap switch out of place", {{0, csMinus}}, [](TStation& st) { station::Lay(st.Switch("7"), csMinus); }, false},
        {"trap out of place without trap protection", {{0, csMinus}},
         [](TStation& st) {
             station::Lay(st.Switch("7"), csMinus);
             // The trap switch is still out of place here. Removing the flag from switch 1 is what
             // turns the result to true, so the flag decides whether the trap switch is looked at
             // at all.
             st.Switch("1").ExcludeFlags(swTrapProtection);
         },
         true},
        {"plus joint fouled", {{1, csPlus}},
         [](TStation& st) {
             st.Section("Г").AxleCount = 2;
             station::Lay(st.Switch("5"), csMinus);
         },
         false},
        // A switch at plus does not care about its minus joint.
        {"minus joint fouled, switch needed at plus", {{2, csPlus}},
         [](TStation& st) { st.Section("Г").AxleCount = 2; }, true},
        {"the first failure of several", {{1, csPlus}, {0, csMinus}},
         [](TStation& st) { station::Lay(st.Switch("1"), csMovingPlus); }, false},
        {"a switch the panel lacks", {{9, csPlus}}, [](TStation&) {}, false},
        {"no switches at all", {}, [](TStation&) {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TStation st;
        st.Load(JointsAndTraps());
        TRoute& route = *st.Signal("Ч").GetRoute(0);
        route.ControlledStates = c.states;
        c.change(st);
        EXPECT_EQ(route.SwitchesInPosition(), c.inPosition);
        // CanLock gives the same answer as the switch test because nothing else stands in the way:
        // the route is simple and its one section А stays free. Г, which some cases occupy, is not
        // part of the route.
        EXPECT_EQ(route.CanLock(), c.inPosition);
    }
}

TEST(RouteSwitches, CompositeRoutesAndRoutesWithoutSectionsNeverLock)
{
    TStation st;
    st.Load(JointsAndTraps());
    TRoute& route = *st.Signal("Ч").GetRoute(0);
    // Establishes that the route can lock as loaded, so each refusal below is owed to the single
    // change made just before it.
    ASSERT_TRUE(route.CanLock());
    route.Sections.clear();
    EXPECT_FALSE(route.CanLock());
    // The section is put back so that the composite flag is the only remaining reason to refuse.
    route.Sections = {0};
    route.IncludeFlags(rfComposite);
    EXPECT_FALSE(route.CanLock());
}

namespace {

// A crossover pair 1/3, both at minus: 1 lies outside the route (a flank switch) and guards a
// trap switch 5; 3 lies in the route's only section А, together with switch 7.
station::TPultLists Crossover(uint32_t routeFlags)
{
    station::TPultLists lists;
    lists.Sections = R"(
      <Section ID="0" Name="А" EC="0" Region="0" Switch1="1" Switch2="3"/>
      <Section ID="1" Name="Б" EC="0" Region="0" Switch1="0"/>
      <Section ID="2" Name="В" EC="0" Region="0" Switch1="2"/>
      <Section ID="3" Name="Г" EC="0" Region="0"/>)";
    lists.Switches = R"(
      <Switch ID="0" Name="1" EC="0" Paired="1" Section="1" TrackNode="-1" Flags="$00048002" ControlledState="1">
        <TrapSwitch SwitchID="2" NeededState="0"/>
      </Switch>
      <Switch ID="1" Name="3" EC="0" Paired="0" Section="0" TrackNode="-1" Flags="$00008002" ControlledState="1">
        <MinusOversizedJoint OversizedSection="3"><Switch1 SwitchID="2" NeededState="1"/></MinusOversizedJoint>
      </Switch>
      <Switch ID="2" Name="5" EC="0" Section="2" TrackNode="-1" Flags="$00004001" ControlledState="0"/>
      <Switch ID="3" Name="7" EC="0" Section="0" TrackNode="-1" Flags="$00004001" ControlledState="0"/>)";
    lists.Signals = R"(
      <Signal ID="0" Name="Ч" EC="0" SignalType="0" SectionTo="0">
        <Routes><Route ID="0" Name="Ч - А" EC="0" Flags=")" +
                    hv::FormatHex(routeFlags, 8) + R"(" Descriptor="Ч Ч1">
          <ControlledStates><SwitchState SwitchID="0" NeededState="1"/><SwitchState SwitchID="3" NeededState="0"/></ControlledStates>
          <Sections><Sections ID="0"/></Sections></Route></Routes>
      </Signal>)";
    return lists;
}

}  // namespace

// The route lists only switches 1 and 7, yet four switches end up held. Switch 1 stands outside
// the route's sections and gets the flank lock of the route's direction. Its partner 3 and switch
// 7 stand in section А and get the route lock, and trap switch 5 is held as protective. The role
// is worked out for each switch from its own section, so the two ends of a crossover can carry
// different locks.
TEST(RouteSwitches, LockingHoldsFlankSwitchesByDirectionAndTheWholeCrossover)
{
    struct Case {
        uint32_t routeFlags;
        uint32_t flankLock;
    } const cases[] = {
        {rfOdd | rfTrain, swOddFlankLock},
        {rfEven | rfTrain, swEvenFlankLock},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.routeFlags);
        TStation st;
        st.Load(Crossover(c.routeFlags));
        const TRoute& route = *st.Signal("Ч").GetRoute(0);
        EXPECT_TRUE(route.IsFlankSwitch(0));
        EXPECT_FALSE(route.IsFlankSwitch(1));
        // The number 5 is neither a position in the route's state list nor a switch index of this
        // panel, and the answer is a plain no.
        EXPECT_FALSE(route.IsFlankSwitch(5));
        ASSERT_TRUE(route.SwitchesInPosition());
        // The loaded flags leave switch requests outstanding. They do not keep the switches from
        // being in position; the two questions are answered apart.
        EXPECT_FALSE(route.NoPendingSwitchRequest());
        route.LockSwitches();

        const TSwitch& flank = st.Switch("1");
        EXPECT_EQ(flank.Flags & swLockMask, c.flankLock);
        // The partner lies in the route's path at minus, whatever its partner's role.
        EXPECT_EQ(st.Switch("3").Flags & swLockMask, swRouteLocked);
        EXPECT_EQ(st.Switch("7").Flags & swLockMask, swRouteLocked);
        // The trap switch of the member that asks for protection is held as protective.
        EXPECT_EQ(st.Switch("5").Flags & swLockMask, swProtective);
        // Locking also clears the outstanding needs, on the partner and the trap switch as well as
        // on the listed ones. If one were left, NoPendingSwitchRequest would go on reporting
        // false.
        for (const char* name : {"1", "3", "5", "7"})
            EXPECT_FALSE(st.Switch(name).HasAnyFlag(swNeedPlus | swNeedMinus)) << name;
        EXPECT_TRUE(route.NoPendingSwitchRequest());

        // Releasing the flank frees only the flank switch.
        route.ReleaseFlankSwitches();
        EXPECT_FALSE(flank.IsLocked());
        EXPECT_TRUE(st.Switch("3").HasAnyFlag(swRouteLocked));
        EXPECT_TRUE(st.Switch("7").HasAnyFlag(swRouteLocked));
    }
}

// The route names only switch 1, but a crossover counts as one unit, so the joint of partner 3 is
// tested too. That joint reaches into Г and is released by switch 5 at minus, whereas 5 lies at
// plus. Occupying Г is therefore enough to fail the route.
TEST(RouteSwitches, APartnersFouledJointKeepsTheCrossoverOutOfPosition)
{
    TStation st;
    st.Load(Crossover(rfOdd | rfTrain));
    const TRoute& route = *st.Signal("Ч").GetRoute(0);
    EXPECT_TRUE(route.SwitchesInPosition());
    st.Section("Г").AxleCount = 1;   // switch 5 at plus does not release the partner's joint
    EXPECT_FALSE(route.SwitchesInPosition());
}

TEST(RouteSwitches, ReleasedFlankSwitchFollowsItsKeyAgain)
{
    TStation st;
    st.Load(station::SmallStation());
    const TRoute& siding = *st.Signal("М6").GetRoute(0);
    TSwitch& sw = st.Switch("3");
    station::Lay(sw, csMinus);
    // The key asks for plus while the switch lies at minus, a conflict the flank lock has to
    // suppress. No request appears while the lock holds; it is raised at the moment of release,
    // without the key being touched again.
    sw.IncludeFlags(swKeyPlus);
    siding.LockSwitches();
    EXPECT_EQ(sw.Flags & swLockMask, swEvenFlankLock);
    EXPECT_FALSE(sw.HasAnyFlag(swRequestPlus));
    siding.ReleaseFlankSwitches();
    EXPECT_FALSE(sw.IsLocked());
    EXPECT_TRUE(sw.HasAnyFlag(swRequestPlus));
}

// The request is all or nothing. Sections are checked first, and pre-setting waives that check,
// but a need already placed on one of the switches refuses the request with or without
// pre-setting. A refusal also clears the post's typing, its shunting and direction flags and the
// pressed button, whereas success leaves the typing alone.
TEST_F(RouteOnStation, RequestsItsSwitchesOrResetsThePostsTyping)
{
    struct Case {
        const char* name;
        bool preSetting;
        void (*change)(TStation&);
        bool requested;
    } const cases[] = {
        {"every section usable", false, [](TStation&) {}, true},
        {"a section occupied", false, [](TStation& st) { st.Section("3СП").AxleCount = 1; }, false},
        {"a section occupied, pre-setting on", true, [](TStation& st) { st.Section("3СП").AxleCount = 1; }, true},
        {"a switch already needed by another route", false,
         [](TStation& st) { st.Switch("3").IncludeFlags(swNeedMinus); }, false},
        {"a switch already needed, pre-setting on", true,
         [](TStation& st) { st.Switch("3").IncludeFlags(swNeedMinus); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        st.Load(station::SmallStation());
        st.Panel().RoutePreSetting = c.preSetting;
        c.change(st);
        // A typing in progress at the post, and a button lit from it.
        st.Post().RouteDescriptor = "М2";
        st.Post().RouteSignal = 3;
        st.Post().IncludeFlags(efShunting | efEven);
        st.Signal("М2").IncludeFlags(sgPressed);

        RouteOf("Н", 0).RequestSwitches();
        // In the refused cases with a needed switch, the need sits on switch 3, yet the check is
        // on switch 1. It shows that no switch receives a need unless the whole route can have it.
        EXPECT_EQ(st.Switch("1").HasAnyFlag(swNeedPlus), c.requested);
        EXPECT_EQ(st.Post().RouteDescriptor.empty(), !c.requested);
        EXPECT_EQ(st.Signal("М2").HasAnyFlag(sgPressed), c.requested);
        if (!c.requested) {
            EXPECT_FALSE(st.Post().HasAnyFlag(efShunting | efEven));
        }
    }
}

TEST_F(RouteOnStation, LockingChainsTheSectionsInRouteOrder)
{
    // A non-zero time, so that the reset to 0 further down can be seen.
    st.Switch("1").TimeToAutoReturn = TStation::Start + 0.01;
    const TRoute& route = RouteOf("Н", 0);
    // The argument is the index of the start signal and ends up in each section's RouteSignal; the
    // route number written beside it comes from the route itself.
    route.LockSections(0);
    const int16_t order[] = {1, 2, 3};
    for (int i = 0; i < 3; ++i) {
        const TSection& section = *st.Panel().GetSection(order[i]);
        SCOPED_TRACE(section.Name);
        EXPECT_EQ(section.RouteSignal, 0);
        EXPECT_EQ(section.RouteNumber, 0);
        EXPECT_EQ(section.Flags & sfLockMask, sfOdd | sfTrainRoute);
        // The links hold section indexes and form a chain with -1 at both ends. For the order 1,
        // 2, 3, section 2 points back to 1 and forward to 3.
        EXPECT_EQ(section.PreviousInRoute, i > 0 ? order[i - 1] : -1);
        EXPECT_EQ(section.NextInRoute, i < 2 ? order[i + 1] : -1);
    }
    // Locking a route cancels the auto return of the switches in it.
    EXPECT_EQ(st.Switch("1").TimeToAutoReturn, 0);
    EXPECT_TRUE(route.IsStillLocked());
}

// Besides its own sections, a route that names a line's post and track marks that track. An odd
// route writes its signal and number into the first pair of fields and an even one into the
// second, and the unused pair stays at -1. The two directions can thus be recorded independently.
TEST(RouteLocking, ARouteOntoALineMarksTheLinesTrackForItsDirection)
{
    struct Case {
        uint32_t direction;
        uint32_t lineFlag;
    } const cases[] = {{rfOdd, rgOddRouteLocked}, {rfEven, rgEvenRouteLocked}};
    for (const Case& c : cases) {
        TStation st;
        st.Load(StationWithLine());
        TRoute& route = *st.Signal("Н").GetRoute(1);
        route.Flags = c.direction | rfTrain;
        route.TrackEC = 1;
        route.TrackRegion = 0;
        route.LockSections(0);
        const TRegion& line = *st.Post(1).GetRegion(0);
        EXPECT_EQ(line.Flags & (rgOddRouteLocked | rgEvenRouteLocked), c.lineFlag);
        EXPECT_EQ(line.RouteSignal1, c.direction == rfOdd ? 0 : -1);
        // The number is 1 because this is the signal's second route, counted from 0, while the
        // signal index passed in is 0.
        EXPECT_EQ(line.RouteNumber1, c.direction == rfOdd ? 1 : -1);
        EXPECT_EQ(line.RouteSignal2, c.direction == rfEven ? 0 : -1);
        EXPECT_EQ(line.RouteNumber2, c.direction == rfEven ? 1 : -1);
    }
    // A line the file does not hold is left alone.
    TStation st;
    st.Load(StationWithLine());
    TRoute& route = *st.Signal("Н").GetRoute(1);
    route.TrackEC = 1;
    // The line post exists but holds only region 0. The missing track is passed over, and the
    // route's own sections are still locked, as the check on IIП shows.
    route.TrackRegion = 4;
    route.LockSections(0);
    EXPECT_TRUE(st.Section("IIП").IsLocked());
}

// A locking counts as intact while its sections keep the route's kind of lock and their links,
// with no barrier, release timer or artificial release mark, and with all but the last section
// free. Occupancy of the last section does not break it.
TEST_F(RouteOnStation, LockingStaysIntactUntilASectionIsReleasedTimedOrBarred)
{
    struct Case {
        const char* name;
        void (*change)(TStation&);
        bool intact;
    } const cases[] = {
        {"as locked", [](TStation&) {}, true},
        {"the last section occupied", [](TStation& st) { st.Section("IП").AxleCount = 8; }, true},
        {"a middle section occupied", [](TStation& st) { st.Section("3СП").AxleCount = 8; }, false},
        {"the first section occupied", [](TStation& st) { st.Section("1СП").IncludeFlags(sfOccupiedByHand); }, false},
        {"a release timer running", [](TStation& st) { st.Section("IП").TimeToUnlocking = TStation::Start; }, false},
        {"a barrier on", [](TStation& st) { st.Section("3СП").IncludeFlags(sfBarrierOn); }, false},
        {"marked for artificial release", [](TStation& st) { st.Section("1СП").IncludeFlags(sfArtificialRelease); },
         false},
        {"locked in a shunting route instead", [](TStation& st) {
             // Only the kind of the lock changes; the section stays locked and linked. The test
             // therefore compares the lock with the route's own kind and does not merely ask
             // whether the section is locked.
             st.Section("3СП").ExcludeFlags(sfTrainRoute);
             st.Section("3СП").IncludeFlags(sfShuntingRoute);
         },
         false},
        {"the chain cut", [](TStation& st) { st.Section("1СП").NextInRoute = -1; }, false},
        {"released", [](TStation& st) { st.Section("IП").ExcludeFlags(sfLockMask); }, false},
        // Who locked the sections is not this test's business.
        {"locked by another signal", [](TStation& st) { st.Section("3СП").RouteSignal = 3; }, true},
        {"a route without sections", [](TStation& st) { st.Signal("Н").GetRoute(0)->Sections.clear(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        st.Load(station::SmallStation());
        // Each case starts from a complete locking and then alters one thing, so a false result
        // points to exactly that condition.
        RouteOf("Н", 0).LockSections(0);
        c.change(st);
        EXPECT_EQ(RouteOf("Н", 0).IsStillLocked(), c.intact);
    }
}

TEST_F(RouteOnStation, DescriptorLightsEveryLaterButtonOfThePostWhateverItsLetterCase)
{
    TRoute& route = RouteOf("Н", 2);
    // The descriptor is in small letters while the signals bear capital names. Lighting ignores
    // the case, unlike matching typed buttons, where "н н1" and "Н Н1" differ. The first word is
    // the route's own signal and is skipped.
    route.Descriptor = "н н1 м2 н2 ч";
    st.Signal("Н2").EC = 1;   // another post's button of the same name stays dark
    route.MarkDescriptorButtons(true);
    EXPECT_FALSE(st.Signal("Н").HasAnyFlag(sgMarked));   // the route's own signal
    EXPECT_TRUE(st.Signal("Н1").HasAnyFlag(sgMarked));
    EXPECT_TRUE(st.Signal("М2").HasAnyFlag(sgMarked));
    EXPECT_FALSE(st.Signal("Н2").HasAnyFlag(sgMarked));
    route.MarkDescriptorButtons(false);
    EXPECT_FALSE(st.Signal("Н1").HasAnyFlag(sgMarked));
    EXPECT_FALSE(st.Signal("М2").HasAnyFlag(sgMarked));
}

TEST(LetterCase, ButtonNamesChangeCaseInLatinAndCyrillic)
{
    // Plain offsets do not cover these letters: ё and ў lie outside the main Cyrillic block, and
    // in UTF-8 the pair я and Я differs in both bytes, D1 8F against D0 AF.
    EXPECT_EQ(hv::UpperCaseText("м2 чд ёж ab-1"), "М2 ЧД ЁЖ AB-1");
    EXPECT_EQ(hv::LowerCaseText("М2 ЧД ЁЖ AB-1 ЯЎ"), "м2 чд ёж ab-1 яў");
    EXPECT_EQ(hv::UpperCaseText("яЯ"), "ЯЯ");
    // Bytes that are not text pass unchanged.
    EXPECT_EQ(hv::LowerCaseText("\xff" "A"), "\xff" "a");
}

// Validation stops at the first problem and reports it by its position in the list, counted from
// 0. A simple route has its switches checked before its sections. A composite one is judged by its
// simple routes instead, so it passes without sections, and both a missing signal and a missing
// route give the same message.
TEST_F(RouteOnStation, ValidateNamesTheFirstFaultOfTheRoute)
{
    struct Case {
        const char* name;
        void (*change)(TRoute&);
        const char* message;
    } const cases[] = {
        {"consistent", [](TRoute&) {}, ""},
        {"a switch outside the panel", [](TRoute& r) { r.ControlledStates = {{0, csPlus}, {2, csPlus}}; },
         "В маршруте 4 Switches[1] вне диапазона"},
        {"a switch of -1", [](TRoute& r) { r.ControlledStates = {{-1, csPlus}}; },
         "В маршруте 4 Switches[0] вне диапазона"},
        {"a section outside the panel", [](TRoute& r) { r.Sections = {1, 6}; },
         "В маршруте 4 Section[1] вне диапазона"},
        {"no sections", [](TRoute& r) { r.Sections.clear(); }, "В маршруте 4 SectionsCount=0"},
        {"switches are checked first", [](TRoute& r) {
             r.Sections.clear();
             r.ControlledStates = {{5, csPlus}};
         },
         "В маршруте 4 Switches[0] вне диапазона"},
        {"composite without simple routes", [](TRoute& r) { r.IncludeFlags(rfComposite); },
         "В маршруте 4 SimpleRoutesCount=0"},
        {"composite naming a missing signal", [](TRoute& r) {
             r.IncludeFlags(rfComposite);
             r.SimpleRoutes = {{0, 1}, {7, 0}};
         },
         "В маршруте 4 вложенные маршруты вне диапазона"},
        {"composite naming a missing route", [](TRoute& r) {
             r.IncludeFlags(rfComposite);
             r.SimpleRoutes = {{0, 3}};
         },
         "В маршруте 4 вложенные маршруты вне диапазона"},
        {"consistent composite", [](TRoute& r) {
             r.IncludeFlags(rfComposite);
             r.Sections.clear();
             r.SimpleRoutes = {{0, 0}, {3, 0}};
         },
         ""},
        {"no identifier", [](TRoute& r) { r.ID = -1; }, "ID=-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRoute route;
        // The panel supplies the limits for the checks: an index is in range only if this panel
        // holds such a switch, section, signal or route.
        route.SetPult(&st.Panel());
        route.ID = 4;
        route.Sections = {1, 2};
        route.ControlledStates = {{0, csPlus}};
        c.change(route);
        // The message starts with leftover text to show that Validate overwrites it on success
        // too, leaving it empty when nothing is wrong.
        std::string message = "stale";
        // The return value and the text must agree: true goes with an empty message and false with
        // a filled one.
        EXPECT_EQ(route.Validate(message), *c.message == '\0');
        EXPECT_EQ(message, c.message);
    }
}

TEST_F(RouteOnStation, InformationListsKindButtonsSwitchesAndSections)
{
    TStringList lines;
    RouteOf("Н", 1).FillInfo(lines, false);
    EXPECT_EQ(lines, (TStringList{"Маршрут Н - II", "Пост ЭЦ: ЭЦ", "Поездной маршрут", "Набор: Н Н2",
                                  "Стрелки, входящие в маршрут:", "1 [—]", "Замыкаемые участки:", "1СП", "IIП"}));

    // Without switches the switch heading goes; a route of neither kind has no kind line.
    TRoute& siding = RouteOf("М6", 0);
    siding.ControlledStates.clear();
    siding.Flags = rfEven;
    siding.FillInfo(lines, false);
    // The first two lines, the title and the post, are skipped. The exact match of the rest also
    // shows that FillInfo empties the list first, since the same object still held the lines of
    // the previous route.
    EXPECT_EQ(TStringList(lines.begin() + 2, lines.end()), (TStringList{"Набор: м6 м8", "Замыкаемые участки:", "ТП"}));

    // A composite route names its simple routes and their signals; one the panel lacks is skipped.
    TRoute composite;
    composite.SetPult(&st.Panel());
    composite.Name = "Н - ТП";
    composite.Flags = rfComposite | rfShunting;
    composite.Descriptor = "н м8";
    // Signal 9 does not exist, so the middle pair yields no line, and the remaining two keep their
    // order. Each line takes the simple route's name and the signal's name from the panel.
    composite.SimpleRoutes = {{0, 2}, {9, 0}, {5, 0}};
    // The second argument adds a leading line with the time of the information. The other two
    // calls pass false, and their lists begin with the title.
    composite.FillInfo(lines, true);
    EXPECT_EQ(lines, (TStringList{"Актуальность на 08:00:00", "Маршрут Н - ТП", "Маневровый маршрут", "Набор: н м8", "Состоит из простых маршрутов:",
                                  "Н - I маневровый от сигнала Н", "М6 - ТП от сигнала М6"}));
}

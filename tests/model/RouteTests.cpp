#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/Errors.h"
#include "model/PultUnit.h"
#include "model/Route.h"
#include "xml/XmlText.h"

namespace {

std::string Canonical(std::string_view text) { return hv::ToXmlText(*hv::ParseXmlText(text)); }

template <class T>
std::string Saved(const T& object, const std::string& elementName)
{
    auto doc = hv::ParseXmlText("<" + elementName + "/>");
    object.SaveToXml(*doc->Root());
    return hv::ToXmlText(*doc);
}

template <class T>
void LoadText(T& object, std::string_view text)
{
    auto doc = hv::ParseXmlText(text);
    object.LoadFromXml(*doc->Root());
}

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

TEST(Route, WritesBackEveryValueAndKeepsTheOrderOfSectionsAndStates)
{
    TRoute route;
    LoadText(route, TrainRoute);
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
    ASSERT_EQ(route.GetStateCount(), 2);
    EXPECT_EQ(route.GetState(0)->SwitchID, 4);
    EXPECT_EQ(route.GetState(0)->NeededState, csMinus);
    EXPECT_EQ(route.GetState(1)->SwitchID, 0);
    EXPECT_EQ(route.GetState(1)->NeededState, csPlus);
    ASSERT_EQ(route.GetSectionCount(), 3);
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
    EXPECT_NE(text.find(R"(<Sections ID="5")"), std::string::npos) << text;
    EXPECT_NE(text.find(R"(<SwitchState SwitchID="2" NeededState="1")"), std::string::npos) << text;
    EXPECT_EQ(text.find("<Section "), std::string::npos) << text;
}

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
    EXPECT_EQ(text.find("<Sections"), std::string::npos) << text;
    EXPECT_NE(text.find(R"(<SimpleRoute Signal="0" Route="0")"), std::string::npos) << text;
}

TEST(Route, SimpleRouteIgnoresSimpleRoutesAndWritesNoEmptyStateList)
{
    TRoute route;
    LoadText(route, R"(<Route Flags="$00000009"><SimpleRoutes><SimpleRoute Signal="2" Route="1"/></SimpleRoutes>
        <Sections><Sections ID="4"/></Sections></Route>)");
    EXPECT_EQ(route.GetSimpleRouteCount(), 0);
    ASSERT_EQ(route.GetSectionCount(), 1);

    const std::string text = Saved(route, "Route");
    EXPECT_EQ(text.find("SimpleRoute"), std::string::npos) << text;
    EXPECT_EQ(text.find("ControlledStates"), std::string::npos) << text;
    EXPECT_NE(text.find(R"(<Sections ID="4")"), std::string::npos) << text;
}

TEST(Route, ElementWithoutAttributesOrListsReadsTheDefaults)
{
    TRoute route;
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
    EXPECT_EQ(route.GetLastSection(), -1);

    // The section list is always written, even empty.
    EXPECT_EQ(Saved(route, "Route"), Canonical(R"(<Route Flags="$00000000" ID="-1" Name="" EC="-1"
        Counter="-1" CounterX="-1" CounterY="-1" Descriptor="" NextSignal="-1" RouteType="0"
        TrackEC="-1" TrackRegion="-1" RoutePointer="" CrossingActivator="-1"><Sections/></Route>)"));
}

TEST(Route, BadNumbersTakeTheirDefaultsOrKeepTheLowBits)
{
    TRoute route;
    LoadText(route, R"(<Route NextSignal="next" RouteType="266" TrackEC="$FFFF" CrossingActivator="1.0">
        <ControlledStates><SwitchState SwitchID="s" NeededState="257"/></ControlledStates>
        <Sections><Sections ID="65541"/></Sections></Route>)");
    EXPECT_EQ(route.NextSignal, -1);
    EXPECT_EQ(route.RouteType, 10);
    EXPECT_EQ(route.TrackEC, -1);
    EXPECT_EQ(route.CrossingActivator, -1);
    ASSERT_EQ(route.GetStateCount(), 1);
    EXPECT_EQ(route.GetState(0)->SwitchID, 0);
    EXPECT_EQ(route.GetState(0)->NeededState, csMinus);
    EXPECT_EQ(route.GetSection(0), 5);
}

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

    TPult pult;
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
    EXPECT_EQ(pult.GetSection(1)->GetSwitch(2), 1);
    EXPECT_TRUE(pult.GetSwitch(0)->HasTrapSwitch());

    const std::string first = Saved(pult, "Pult");
    TPult reopened;
    LoadText(reopened, first);
    EXPECT_EQ(Saved(reopened, "Pult"), first);
    EXPECT_EQ(reopened.GetSection(2)->TimeToUnlocking, 40909.25);
    EXPECT_EQ(reopened.GetSignal(0)->GetRoute(0)->GetSection(0), 1);
    EXPECT_EQ(reopened.GetSwitch(1)->GetFullName(), "3/1");
}

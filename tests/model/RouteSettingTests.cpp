#include <gtest/gtest.h>

#include <string>

#include "core/Format.h"

#include "StationBuilder.h"

// Typing, completing, preparing and locking routes at a signal, on the small station of
// StationBuilder.h (signals 0 Н, 1 Н1, 2 Н2, 3 М2, 4 М4, 5 М6, 6 М8).

namespace {

using station::TStation;

class RouteSetting : public ::testing::Test {
protected:
    void SetUp() override { st.Load(station::SmallStation()); }

    // Puts route i of the signal in setting with its switches already lying, and steps once.
    void LockAt(const char* signal, int i)
    {
        if (std::string(signal) == "Н" && i != 1)
            station::Lay(st.Switch("1"), csPlus);
        st.Signal(signal).RouteToSetting = static_cast<int16_t>(i);
        st.Tick();
        ASSERT_EQ(st.Signal(signal).RouteLocked, i);
    }

    TStation st;
};

}  // namespace

TEST_F(RouteSetting, RefusedPressesChangeNothing)
{
    struct Case {
        const char* name;
        const char* signal;
        uint32_t kind;
        void (*change)(TStation&);
    } const cases[] = {
        {"shunting button under its cap", "Н", rfShunting, [](TStation& st) { st.Signal("Н").IncludeFlags(sgShuntingCapped); }},
        {"train button under its cap", "Н", rfTrain, [](TStation& st) { st.Signal("Н").IncludeFlags(sgTrainCapped); }},
        {"a lit button", "Н", rfTrain, [](TStation& st) { st.Signal("Н").IncludeFlags(sgMarked); }},
        {"a section button first", "М4", rfShunting, [](TStation&) {}},
        {"a shunting signal's train button first", "М2", rfTrain, [](TStation&) {}},
        {"no button kind", "Н", 0, [](TStation&) {}},
        {"both kinds at once", "Н", rfTrain | rfShunting, [](TStation&) {}},
        {"the first section in an automation", "Н", rfTrain,
         [](TStation& st) { st.Section("1СП").IncludeFlags(sfAutomatic); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        st.Load(station::SmallStation());
        c.change(st);
        const std::string before = st.Saved();
        st.Signal(c.signal).PressButton(c.kind);
        EXPECT_EQ(st.Saved(), before);
    }
    // A cap covers one button only.
    st.Load(station::SmallStation());
    st.Signal("Н").IncludeFlags(sgShuntingCapped);
    st.Signal("Н").PressButton(rfTrain);
    EXPECT_EQ(st.Post().RouteDescriptor, "Н");
}

TEST_F(RouteSetting, TheFirstPressStartsATypingOfItsKindAndDirection)
{
    st.Signal("М2").PressButton(rfShunting);
    EXPECT_EQ(st.Post().RouteDescriptor, "м2");
    EXPECT_EQ(st.Post().RouteSignal, 3);
    EXPECT_EQ(st.Post().Flags & (efOdd | efEven | efTrain | efShunting), efEven | efShunting);
    EXPECT_TRUE(st.Signal("М2").HasAnyFlag(sgPressed));
    EXPECT_EQ(st.Signal("М2").RouteToSetting, -1);
    EXPECT_EQ(st.Signal("М2").GetButtonName(rfTrain), "М2");
    EXPECT_EQ(st.Signal("М2").GetButtonName(rfShunting), "м2");
}

TEST_F(RouteSetting, AButtonThatContinuesNoRouteIsIgnoredAndTheTypingStays)
{
    st.Signal("Н").PressButton(rfTrain);
    for (const auto& [signal, kind] : {std::pair{"М2", rfTrain}, {"Н1", rfShunting}, {"М4", rfShunting}}) {
        SCOPED_TRACE(signal);
        st.Signal(signal).PressButton(kind);
        EXPECT_EQ(st.Post().RouteDescriptor, "Н");
        EXPECT_FALSE(st.Signal(signal).HasAnyFlag(sgPressed));
    }
    // The typing goes on with a button that fits.
    st.Signal("Н2").PressButton(rfTrain);
    EXPECT_EQ(st.Signal("Н").RouteToSetting, 1);
}

TEST_F(RouteSetting, ACompletedRouteGoesIntoSettingLightsItsEndButtonAndLocks)
{
    st.Signal("Н").PressButton(rfTrain);
    st.Signal("Н2").PressButton(rfTrain);
    EXPECT_EQ(st.Post().RouteDescriptor, "");
    EXPECT_EQ(st.Post().RouteSignal, -1);
    EXPECT_FALSE(st.Post().HasAnyFlag(efOdd | efTrain));
    EXPECT_EQ(st.Signal("Н").RouteToSetting, 1);
    EXPECT_TRUE(st.Signal("Н").HasAnyFlag(sgPressed));
    EXPECT_EQ(st.Signal("Н2").Flags & (sgPressed | sgMarked), sgMarked);
    EXPECT_TRUE(st.Switch("1").HasAnyFlag(swNeedMinus));
    EXPECT_EQ(st.Signal("Н").GetTrackFrame(), 3);

    // Switch 1 already lies at minus: the next step locks the route and opens the signal.
    st.Tick();
    EXPECT_EQ(st.Signal("Н").RouteLocked, 1);
    EXPECT_FALSE(st.Signal("Н").HasAnyFlag(sgPressed));
    EXPECT_FALSE(st.Signal("Н2").HasAnyFlag(sgMarked));
    EXPECT_EQ(st.Signal("Н").Flags & slLampMask, slYellow | slLowerYellow);
    EXPECT_EQ(st.Signal("Н").GetTrackFrame(), -1);
}

TEST_F(RouteSetting, ADescriptorThatIsWholeCompletesAtOnceThoughItBeginsALongerOne)
{
    st.Signal("Н").GetRoute(0)->Descriptor = "Н Н1 М6";
    st.Signal("Н").GetRoute(1)->Descriptor = "Н Н1";
    st.Signal("Н").PressButton(rfTrain);
    st.Signal("Н1").PressButton(rfTrain);
    EXPECT_EQ(st.Signal("Н").RouteToSetting, 1);
    EXPECT_EQ(st.Post().RouteDescriptor, "");
}

TEST_F(RouteSetting, ACompositeRouteNeedsTheLongRouteOptionAndSetsEachOfItsSimpleRoutes)
{
    // Н - II followed by М6 - ТП, typed by the train buttons Н, М6, Н2.
    TSignal& entry = st.Signal("Н");
    entry.SetRouteCount(4);
    TRoute& composite = *entry.GetRoute(3);
    composite.ID = 3;
    composite.EC = 0;
    composite.Flags = rfComposite | rfOdd | rfTrain;
    composite.Descriptor = "Н М6 Н2";
    composite.SimpleRoutes = {{0, 1}, {5, 0}};
    const std::string station = st.Saved();

    for (bool longRoutes : {false, true}) {
        SCOPED_TRACE(longRoutes);
        st.Load(station);
        st.Panel().LongTrainRoutes = longRoutes;
        // Shunting composites are governed by their own option.
        st.Panel().LongShuntingRoutes = !longRoutes;
        st.Signal("Н").PressButton(rfTrain);
        st.Signal("М6").PressButton(rfTrain);
        EXPECT_EQ(st.Post().RouteDescriptor, longRoutes ? "Н М6" : "Н");
        if (!longRoutes)
            continue;
        st.Signal("Н2").PressButton(rfTrain);
        EXPECT_EQ(st.Post().RouteDescriptor, "");
        EXPECT_EQ(st.Signal("Н").RouteToSetting, 1);
        EXPECT_EQ(st.Signal("М6").RouteToSetting, 0);
        EXPECT_TRUE(st.Signal("М6").HasAnyFlag(sgPressed));
        // The end buttons of both simple routes are lit.
        EXPECT_TRUE(st.Signal("Н2").HasAnyFlag(sgMarked));
        EXPECT_TRUE(st.Signal("М8").HasAnyFlag(sgMarked));
        EXPECT_TRUE(st.Switch("3").HasAnyFlag(swNeedMinus));

        // Each simple route locks and opens at its own signal; the composite itself never locks.
        ASSERT_TRUE(st.WaitFor([&] { return st.Signal("М6").RouteLocked == 0; }, 10));
        EXPECT_EQ(st.Signal("Н").RouteLocked, 1);
        EXPECT_EQ(st.Signal("Н").Flags & slLampMask, slYellow | slLowerYellow);
        EXPECT_EQ(st.Signal("М6").Flags & slLampMask, slWhite);
        EXPECT_FALSE(st.Signal("М8").HasAnyFlag(sgMarked));
    }
}

TEST_F(RouteSetting, ABarrierOnTheApproachOrTheLastSectionKeepsTheRouteFromSetting)
{
    // The barrier on the approach, then on the route's last section: either way the completion
    // waits and the typing stays as it was, so no button is left marked for a route that never
    // sets, and the reset of route setting ends the typing.
    for (const char* barred : {"НП", "IП"}) {
        SCOPED_TRACE(barred);
        st.Load(station::SmallStation());
        st.Section(barred).IncludeFlags(sfBarrierOn);
        st.Signal("Н").PressButton(rfTrain);
        st.Signal("Н1").PressButton(rfTrain);
        EXPECT_EQ(st.Post().RouteDescriptor, "Н Н1");
        EXPECT_EQ(st.Post().RouteSignal, st.Signal("Н").ID);
        EXPECT_EQ(st.Signal("Н").RouteToSetting, -1);
        EXPECT_FALSE(st.Switch("1").HasAnyFlag(swNeedPlus));
        for (const char* button : {"Н", "Н1"}) {
            EXPECT_TRUE(st.Signal(button).HasAnyFlag(sgPressed)) << button;
            EXPECT_FALSE(st.Signal(button).HasAnyFlag(sgMarked)) << button;
        }

        st.Post().ResetRouteSetting();
        EXPECT_EQ(st.Post().RouteDescriptor, "");
        for (const char* button : {"Н", "Н1"})
            EXPECT_FALSE(st.Signal(button).HasAnyFlag(sgPressed | sgMarked)) << button;
        // With the barrier gone, the same two presses set the route.
        st.Section(barred).ExcludeFlags(sfBarrierOn);
        st.Signal("Н").PressButton(rfTrain);
        st.Signal("Н1").PressButton(rfTrain);
        EXPECT_EQ(st.Signal("Н").RouteToSetting, 0);
    }

    // A composite route with a barrier where one of its parts ends is refused the same way.
    st.Load(station::SmallStation());
    TSignal& entry = st.Signal("Н");
    entry.SetRouteCount(4);
    TRoute& composite = *entry.GetRoute(3);
    composite.ID = 3;
    composite.EC = 0;
    composite.Flags = rfComposite | rfOdd | rfTrain;
    composite.Descriptor = "Н М6 Н2";
    composite.SimpleRoutes = {{0, 1}, {5, 0}};
    st.Panel().LongTrainRoutes = true;
    st.Section("ТП").IncludeFlags(sfBarrierOn);
    for (const char* button : {"Н", "М6", "Н2"})
        st.Signal(button).PressButton(rfTrain);
    EXPECT_EQ(st.Post().RouteDescriptor, "Н М6 Н2");
    for (const char* signal : {"Н", "Н2", "М6", "М8"})
        EXPECT_FALSE(st.Signal(signal).HasAnyFlag(sgMarked)) << signal;
    EXPECT_EQ(st.Signal("Н").RouteToSetting, -1);
    EXPECT_EQ(st.Signal("М6").RouteToSetting, -1);
}

TEST_F(RouteSetting, WithoutSwitchRequestsTheRouteWaitsForSwitchesThrownByHand)
{
    st.Post().IncludeFlags(efNoSwitchRequests);
    st.Signal("Н").PressButton(rfTrain);
    st.Signal("Н1").PressButton(rfTrain);
    EXPECT_EQ(st.Signal("Н").RouteToSetting, 0);
    EXPECT_FALSE(st.Switch("1").HasAnyFlag(swNeedPlus));
    st.Wait(6);
    EXPECT_EQ(st.Switch("1").ControlledState, csMinus);
    EXPECT_EQ(st.Signal("Н").RouteLocked, -1);

    st.Switch("1").SetKey(skPlus, true);
    ASSERT_TRUE(st.WaitFor([&] { return st.Signal("Н").RouteLocked == 0; }, 10));
    EXPECT_EQ(st.Switch("1").ControlledState, csPlus);
    EXPECT_EQ(st.Signal("Н").Flags & slLampMask, slYellow);
}

TEST_F(RouteSetting, LockingIsFullAtOnceOnlyWhenATrainMayAlreadyBeComing)
{
    struct Case {
        const char* name;
        void (*change)(TStation&);
        bool fully;
    } const cases[] = {
        {"approach free", [](TStation&) {}, false},
        {"approach occupied", [](TStation& st) { st.Section("НП").AxleCount = 4; }, true},
        {"no approach section", [](TStation& st) { st.Signal("Н").SectionFrom = -1; }, true},
        // The approach is the end of М6's route (as if it led there), its signal still open
        // in front of the train: not yet.
        {"approach fully locked, its signal open",
         [](TStation& st) {
             TSection& approach = st.Section("НП");
             approach.IncludeFlags(sfEven | sfShuntingRoute | sfFullyLocked);
             approach.RouteSignal = 5;
             approach.RouteNumber = 0;
             st.Signal("М6").RouteLocked = 0;
             st.Signal("М6").Flags = sgEven | slWhite;
         },
         false},
        {"approach fully locked, its signal passed",
         [](TStation& st) {
             TSection& approach = st.Section("НП");
             approach.IncludeFlags(sfEven | sfShuntingRoute | sfFullyLocked);
             approach.RouteSignal = 5;
             approach.RouteNumber = 0;
             st.Signal("М6").RouteLocked = 0;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        st.Load(station::SmallStation());
        c.change(st);
        LockAt("Н", 1);
        EXPECT_EQ(st.Signal("Н").HasAnyFlag(sgFullyLocked), c.fully);
        EXPECT_EQ(st.Section("1СП").HasAnyFlag(sfFullyLocked), c.fully);
        EXPECT_EQ(st.Section("IIП").HasAnyFlag(sfFullyLocked), c.fully);
    }
    // A preliminary locking becomes full when the train reaches the approach section.
    st.Load(station::SmallStation());
    LockAt("Н", 1);
    st.Occupy("НП");
    EXPECT_TRUE(st.Signal("Н").HasAnyFlag(sgFullyLocked));
    EXPECT_TRUE(st.Section("IIП").HasAnyFlag(sfFullyLocked));
}

TEST_F(RouteSetting, PressingAClosedSignalReopensItsIntactRouteAndStopsItsCancel)
{
    LockAt("Н", 1);
    st.Signal("Н").Close();
    TEC& post = st.Post();
    post.CancellingSignal = 0;
    post.CancellingRoute = 1;
    post.CancellingTimer = hv::IncSecond(TStation::Start, 60);
    post.IncludeFlags(efCancel6);

    st.Signal("Н").PressButton(rfTrain);
    EXPECT_EQ(st.Signal("Н").Flags & slLampMask, slYellow | slLowerYellow);
    EXPECT_EQ(st.Signal("Н").RouteLocked, 1);
    EXPECT_EQ(post.CancellingSignal, -1);
    EXPECT_EQ(post.CancellingTimer, 0);
    EXPECT_FALSE(post.HasAnyFlag(efCancel6));
    EXPECT_EQ(post.RouteDescriptor, "");
}

TEST_F(RouteSetting, ASignalReopensOnlyARouteItLockedItself)
{
    struct Case {
        const char* name;
        void (*change)(TStation&);
        int found;
    } const cases[] = {
        {"as locked", [](TStation&) {}, 1},
        {"a section locked by another signal", [](TStation& st) { st.Section("IIП").RouteSignal = 3; }, -1},
        {"a section locked by another route", [](TStation& st) { st.Section("1СП").RouteNumber = 0; }, -1},
        {"a switch gone from its position", [](TStation& st) { station::Lay(st.Switch("1"), csMovingPlus); }, -1},
        {"the last section occupied", [](TStation& st) { st.Section("IIП").AxleCount = 4; }, 1},
        {"the first section occupied", [](TStation& st) { st.Section("1СП").AxleCount = 4; }, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        st.Load(station::SmallStation());
        LockAt("Н", 1);
        c.change(st);
        EXPECT_EQ(st.Signal("Н").FindLockedRoute(), c.found);
    }
}

TEST_F(RouteSetting, APendingSignalWhoseRouteIsNoLongerIntactForgetsItsOpening)
{
    // The route locks onto an occupied track; type 2 then waits for the track to free.
    st.Occupy("IIП");
    LockAt("Н", 1);
    ASSERT_TRUE(st.Signal("Н").HasAnyFlag(sgOpenPending));
    // A release timer runs in the route: it is no longer intact.
    st.Section("1СП").TimeToUnlocking = hv::IncSecond(TStation::Start, 30);

    // The press finds nothing to reopen, forgets the pending opening and starts a typing.
    st.Signal("Н").PressButton(rfTrain);
    EXPECT_EQ(st.Signal("Н").RouteLocked, -1);
    EXPECT_FALSE(st.Signal("Н").HasAnyFlag(sgOpenPending));
    EXPECT_EQ(st.Post().RouteDescriptor, "Н");
    st.Tick();
    EXPECT_EQ(st.Signal("Н").Flags & slLampMask, slRed);
}

TEST_F(RouteSetting, APendingSignalWithoutALockedRouteNeverOpens)
{
    // As a saved file may hold it: pending, with the route already released.
    st.Signal("Н").IncludeFlags(sgOpenPending);
    st.Signal("Н").RouteLocked = -1;
    st.Tick();
    EXPECT_FALSE(st.Signal("Н").HasAnyFlag(sgOpenPending));
    EXPECT_EQ(st.Signal("Н").Flags & slLampMask, slRed);
    EXPECT_FALSE(st.Section("1СП").HasAnyFlag(sfFirstAfterSignal));
    EXPECT_EQ(st.Signal("Н1").PreviousSignal, -1);

    // A route index the table lacks is no route either.
    st.Signal("Н").IncludeFlags(sgOpenPending);
    st.Signal("Н").RouteLocked = 7;
    st.Signal("Н").Open();
    EXPECT_FALSE(st.Signal("Н").HasAnyFlag(sgOpenPending));
    EXPECT_EQ(st.Signal("Н").Flags & slLampMask, slRed);
}

TEST_F(RouteSetting, ARouteReleaseTimesOnlyTheSectionsStillLockedByThatRoute)
{
    LockAt("Н", 0);
    st.Section("IП").RouteSignal = 3;
    st.Signal("Н").StartRouteRelease(0);
    EXPECT_GT(st.Section("1СП").TimeToUnlocking, 0);
    EXPECT_GT(st.Section("3СП").TimeToUnlocking, 0);
    EXPECT_EQ(st.Section("IП").TimeToUnlocking, 0);
    // Another route's number, or one the table lacks, starts nothing.
    st.Section("1СП").TimeToUnlocking = 0;
    st.Signal("Н").StartRouteRelease(2);
    st.Signal("Н").StartRouteRelease(9);
    EXPECT_EQ(st.Section("1СП").TimeToUnlocking, 0);
}

TEST_F(RouteSetting, ATrainOnTheApproachLineIsSeenThroughTheTrainGraph)
{
    struct Case {
        const char* name;
        int route;
        int16_t approachStation;
        int16_t otherTrackLine;
        bool otherOccupied;
        bool onLine;
    } const cases[] = {
        {"same track of the graph occupied", 1, 2, 5, true, true},
        {"same track free", 1, 2, 5, false, false},
        {"another track occupied", 1, 2, 6, true, false},
        {"approach not in the graph", 1, -1, 5, true, false},
        {"a shunting route", 2, 2, 5, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        st.Load(station::SmallStation());
        TSection& approach = st.Section("НП");
        approach.TimeTableStation = c.approachStation;
        approach.TimeTableYard = 0;
        approach.TimeTableTrackLine = 5;
        approach.AxleCount = 4;   // the approach itself does not count
        TSection& other = st.Section("ТП");
        other.TimeTableStation = 2;
        other.TimeTableYard = 0;
        other.TimeTableTrackLine = c.otherTrackLine;
        other.AxleCount = c.otherOccupied ? 4 : 0;
        EXPECT_FALSE(st.Signal("Н").IsTrainOnApproachLine());   // nothing locked yet
        LockAt("Н", c.route);
        EXPECT_EQ(st.Signal("Н").IsTrainOnApproachLine(), c.onLine);
    }
}

namespace {

// The station with an automatic-block line (post 1) beyond IIП: route "Н Н2" departs onto its
// track, region 0, whose Station1 end is the station.
station::TPultLists StationWithLine(uint32_t regionFlags)
{
    station::TPultLists lists = station::SmallStation();
    lists.ECs += R"(<EC ID="1" Name="Перегон" ECType="1" Station1="0" Station2="2"><Regions><Region ID="0" Name="I путь" Flags=")" +
                 hv::FormatHex(regionFlags, 8) + R"("/></Regions><Ammeter/></EC>)";
    return lists;
}

}  // namespace

TEST(LineReversal, AStepOfARouteInSettingTurnsTheLineWhenAllowed)
{
    struct Case {
        const char* name;
        bool option;
        uint32_t regionFlags;
        bool turns;
    } const cases[] = {
        {"line directed towards us", true, rgEven | rgStaffLock2, true},
        {"option off", false, rgEven | rgStaffLock2, false},
        {"consent required", true, rgEven | rgStaffLock2 | rgConsentRequired, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TStation st;
        st.Load(StationWithLine(c.regionFlags));
        st.Panel().AutoBlockAutoReverse = c.option;
        TRoute& route = *st.Signal("Н").GetRoute(1);
        route.TrackEC = 1;
        route.TrackRegion = 0;
        st.Signal("Н").RouteToSetting = 1;
        st.Tick();
        // The route locks in this step; the signal may open only once the line has turned.
        EXPECT_EQ(st.Signal("Н").RouteLocked, 1);
        const TRegion& line = *st.Post(1).GetRegion(0);
        EXPECT_EQ(line.HasAnyFlag(rgReverseToOdd), c.turns);
        EXPECT_TRUE(st.Signal("Н").HasAnyFlag(sgOpenPending));
        st.Wait(2.5);
        EXPECT_EQ(st.Signal("Н").HasAnyFlag(slYellow | slLowerYellow), c.turns);
        EXPECT_EQ(line.HasAnyFlag(rgDeparture1), c.turns);
    }
}

TEST(LineReversal, TheReversalButtonsTurnTheApproachLineForTheSignalsPost)
{
    struct Case {
        const char* name;
        bool normal;
        uint32_t regionFlags;
        bool turns;
    } const cases[] = {
        {"normal", true, rgEven | rgStaffLock2, true},
        {"auxiliary without its mode", false, rgEven | rgStaffLock2, false},
        {"auxiliary in its mode", false, rgEven | rgStaffLock2 | rgAuxMode, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TStation st;
        st.Load(StationWithLine(c.regionFlags));
        // Н stands at the end of the line's track.
        st.Section("НП").EC = 1;
        st.Section("НП").Region = 0;
        st.Signal("Н").ReverseApproachLine(c.normal);
        EXPECT_EQ(st.Post(1).GetRegion(0)->HasAnyFlag(rgReverseToOdd), c.turns);
    }
    // Without an approach section there is nothing to turn.
    TStation st;
    st.Load(StationWithLine(rgEven | rgStaffLock2));
    st.Section("НП").EC = 1;
    st.Section("НП").Region = 0;
    st.Signal("Н").SectionFrom = -1;
    st.Signal("Н").ReverseApproachLine(true);
    EXPECT_FALSE(st.Post(1).GetRegion(0)->HasAnyFlag(rgReverseToOdd));
}

#include <gtest/gtest.h>

#include "StationBuilder.h"

// Whole movements through the small station of StationBuilder.h, in the model alone: the presses
// a route button cell makes, the panel's steps, and occupancy toggled as the administrator does.
// Each scenario runs twice: straight through, and with the panel saved and read back into a
// fresh one between every two steps, so that a flag or timer that is not saved fails at once.

namespace {

class Interlocking : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { st.Load(station::SmallStation()); }

    void Between()
    {
        if (GetParam())
            st.Reload();
    }
    void Press(const char* signal, uint32_t kind)
    {
        st.Signal(signal).PressButton(kind);
        Between();
    }
    void Occupy(const char* section)
    {
        st.Occupy(section);
        Between();
    }
    void Free(const char* section)
    {
        st.Free(section);
        Between();
    }
    void Wait(double seconds)
    {
        for (long i = std::lround(seconds / station::TStation::TickSeconds); i > 0; --i) {
            st.Tick();
            Between();
        }
    }
    template <class Condition>
    bool WaitFor(Condition condition, double seconds)
    {
        for (long i = std::lround(seconds / station::TStation::TickSeconds); i > 0 && !condition(); --i) {
            st.Tick();
            Between();
        }
        return condition();
    }

    bool LockedBy(const char* section, int signal, int route) const
    {
        const TSection& s = st.Section(section);
        return s.IsLocked() && s.RouteSignal == signal && s.RouteNumber == route;
    }
    bool Released(const char* section) const
    {
        const TSection& s = st.Section(section);
        return !s.IsLocked() && s.RouteSignal == -1 && s.RouteNumber == -1 && s.TimeToUnlocking == 0;
    }
    uint32_t Lamps(const char* signal) const { return st.Signal(signal).Flags & slLampMask; }

    // Types "Н Н1" and waits until switch 1 has come over to plus and the route has locked.
    void SetTrainRouteToI()
    {
        Press("Н", rfTrain);
        Press("Н1", rfTrain);
        ASSERT_TRUE(WaitFor([&] { return st.Signal("Н").RouteLocked == 0; }, 10));
    }

    // A train runs from НП onto IП and stops there; the route behind it is released.
    void RunTrainOntoI()
    {
        Occupy("НП");
        Occupy("1СП");
        Occupy("3СП");
        Free("НП");
        Occupy("IП");
        Free("1СП");
        Wait(0.5);
        Free("3СП");
        Wait(0.5);
    }

    station::TStation st;
};

INSTANTIATE_TEST_SUITE_P(StraightAndReloaded, Interlocking, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Reloaded" : "Straight"; });

TEST_P(Interlocking, TrainRunsThroughTheStationAndAShuntingRouteFollowsOverTheSameTrack)
{
    // Typing: the start button, then the end button, which completes "Н Н1".
    Press("Н", rfTrain);
    EXPECT_EQ(st.Post().RouteDescriptor, "Н");
    EXPECT_TRUE(st.Signal("Н").HasAnyFlag(sgPressed));
    EXPECT_TRUE(st.Post().HasAllFlags(efTrain | efOdd));
    Press("Н1", rfTrain);
    EXPECT_EQ(st.Post().RouteDescriptor, "");
    EXPECT_FALSE(st.Post().HasAnyFlag(efTrain | efOdd));
    EXPECT_EQ(st.Signal("Н").RouteToSetting, 0);
    EXPECT_TRUE(st.Signal("Н1").HasAnyFlag(sgMarked));
    EXPECT_TRUE(st.Switch("1").HasAnyFlag(swNeedPlus));

    // Switch 1 runs over to plus; until it is there nothing locks and the signal stays red.
    Wait(0.1);
    EXPECT_EQ(st.Switch("1").ControlledState, csMovingPlus);
    EXPECT_EQ(st.Signal("Н").RouteLocked, -1);
    EXPECT_FALSE(st.Section("1СП").IsLocked());
    EXPECT_EQ(Lamps("Н"), slRed);
    ASSERT_TRUE(WaitFor([&] { return st.Switch("1").ControlledState == csPlus; }, 10));

    // The route locked and the signal opened in the step the switch arrived: yellow, since Н1
    // ahead is closed.
    EXPECT_EQ(st.Signal("Н").RouteLocked, 0);
    EXPECT_EQ(st.Signal("Н").RouteToSetting, -1);
    for (const char* section : {"1СП", "3СП", "IП"}) {
        EXPECT_TRUE(LockedBy(section, 0, 0)) << section;
        EXPECT_EQ(st.Section(section).Flags & sfLockMask, sfOdd | sfTrainRoute) << section;
        EXPECT_FALSE(st.Section(section).HasAnyFlag(sfFullyLocked)) << section;
    }
    EXPECT_EQ(st.Section("1СП").NextInRoute, 2);
    EXPECT_EQ(st.Section("3СП").NextInRoute, 3);
    EXPECT_EQ(st.Section("IП").PreviousInRoute, 2);
    EXPECT_TRUE(st.Switch("1").HasAnyFlag(swRouteLocked));
    EXPECT_TRUE(st.Switch("3").HasAnyFlag(swRouteLocked));
    EXPECT_FALSE(st.Switch("1").HasAnyFlag(swNeedPlus));
    EXPECT_EQ(Lamps("Н"), slYellow);
    EXPECT_FALSE(st.Signal("Н").HasAnyFlag(sgOpenPending | sgPressed | sgFullyLocked));
    EXPECT_FALSE(st.Signal("Н1").HasAnyFlag(sgMarked));
    EXPECT_EQ(st.Signal("Н1").PreviousSignal, 0);
    EXPECT_TRUE(st.Section("1СП").HasAnyFlag(sfFirstAfterSignal));

    // The train approaches: the route becomes fully locked, the signal stays open.
    Occupy("НП");
    EXPECT_TRUE(st.Signal("Н").HasAnyFlag(sgFullyLocked));
    EXPECT_TRUE(st.Section("IП").HasAnyFlag(sfFullyLocked));
    EXPECT_EQ(Lamps("Н"), slYellow);

    // It enters the route: the signal closes behind it, the route stays locked.
    Occupy("1СП");
    EXPECT_EQ(Lamps("Н"), slRed);
    EXPECT_EQ(st.Signal("Н").RouteLocked, 0);
    EXPECT_EQ(st.Signal("Н1").PreviousSignal, -1);
    Occupy("3СП");
    Free("НП");
    Occupy("IП");

    // Behind the train each section is released after its 0.4 s, in order.
    Free("1СП");
    EXPECT_GT(st.Section("1СП").TimeToUnlocking, 0);
    Wait(0.3);
    EXPECT_TRUE(LockedBy("1СП", 0, 0));
    Wait(0.2);
    EXPECT_TRUE(Released("1СП"));
    EXPECT_EQ(st.Signal("Н").RouteLocked, -1);
    EXPECT_FALSE(st.Signal("Н").HasAnyFlag(sgFullyLocked));
    EXPECT_FALSE(st.Switch("1").HasAnyFlag(swRouteLocked));
    EXPECT_TRUE(LockedBy("3СП", 0, 0));
    EXPECT_TRUE(st.Switch("3").HasAnyFlag(swRouteLocked));

    Free("3СП");
    Wait(0.3);
    EXPECT_TRUE(LockedBy("3СП", 0, 0));
    Wait(0.2);
    EXPECT_TRUE(Released("3СП"));
    // The receiving track, occupied by the train, goes with the section before it.
    EXPECT_TRUE(Released("IП"));
    EXPECT_FALSE(st.Switch("3").HasAnyFlag(swRouteLocked));

    // A shunting route over the same track up to the standing train: the switches already lie,
    // so it locks on the next step and, being of type 9, shows white onto the occupied track.
    Press("Н", rfShunting);
    Press("Н1", rfShunting);
    EXPECT_EQ(st.Signal("Н").RouteToSetting, 2);
    Wait(0.1);
    EXPECT_EQ(st.Signal("Н").RouteLocked, 2);
    for (const char* section : {"1СП", "3СП", "IП"})
        EXPECT_TRUE(LockedBy(section, 0, 2)) << section;
    EXPECT_EQ(st.Section("IП").Flags & sfLockMask, sfOdd | sfShuntingRoute);
    EXPECT_EQ(Lamps("Н"), slWhite);
    EXPECT_TRUE(st.Signal("Н").IsWhiteForShunting());
}

TEST_P(Interlocking, ConflictingRoutesWaitUntilTheFirstRouteHasGone)
{
    SetTrainRouteToI();
    // With pre-setting a route is put in setting even while its sections are taken.
    st.Panel().RoutePreSetting = true;

    // М2 needs switch 1 at minus and 1СП, both held by the train route.
    Press("М2", rfShunting);
    Press("М4", rfShunting);   // a section button continues a typing
    EXPECT_EQ(st.Signal("М2").RouteToSetting, 0);
    // М6 shares no section with it, only switch 3, as flank protection at minus.
    Press("М6", rfShunting);
    Press("М8", rfShunting);
    EXPECT_EQ(st.Signal("М6").RouteToSetting, 0);

    Wait(8);
    EXPECT_EQ(st.Switch("1").ControlledState, csPlus);
    EXPECT_EQ(st.Switch("3").ControlledState, csPlus);
    EXPECT_EQ(st.Signal("М2").RouteLocked, -1);
    EXPECT_EQ(st.Signal("М6").RouteLocked, -1);
    EXPECT_TRUE(LockedBy("1СП", 0, 0));
    EXPECT_TRUE(Released("ТП"));
    EXPECT_EQ(Lamps("Н"), slYellow);
    EXPECT_EQ(Lamps("М2"), slRed);

    // Once the train has gone and its route is released, both switches come over and both
    // waiting routes lock.
    RunTrainOntoI();
    ASSERT_TRUE(Released("1СП") && Released("3СП"));
    ASSERT_TRUE(WaitFor([&] { return st.Signal("М2").RouteLocked == 0 && st.Signal("М6").RouteLocked == 0; }, 10));
    EXPECT_EQ(st.Switch("1").ControlledState, csMinus);
    EXPECT_EQ(st.Switch("3").ControlledState, csMinus);
    EXPECT_TRUE(LockedBy("1СП", 3, 0));
    EXPECT_TRUE(LockedBy("НП", 3, 0));
    EXPECT_TRUE(LockedBy("ТП", 5, 0));
    EXPECT_TRUE(st.Switch("1").HasAnyFlag(swRouteLocked));
    // Switch 3 only guards the flank of an even route.
    EXPECT_TRUE(st.Switch("3").HasAnyFlag(swEvenFlankLock));
    EXPECT_FALSE(st.Switch("3").HasAnyFlag(swRouteLocked));
    EXPECT_EQ(Lamps("М2"), slWhite);
    EXPECT_EQ(Lamps("М6"), slWhite);
}

TEST_P(Interlocking, WithoutPreSettingARouteOverTakenSectionsIsRefusedAtCompletion)
{
    SetTrainRouteToI();
    Press("М2", rfShunting);
    Press("М4", rfShunting);
    // The completed route could not request its switches: the whole typing is reset.
    EXPECT_EQ(st.Signal("М2").RouteToSetting, -1);
    EXPECT_FALSE(st.Signal("М2").HasAnyFlag(sgPressed | sgMarked));
    EXPECT_FALSE(st.Signal("М4").HasAnyFlag(sgPressed | sgMarked));
    EXPECT_EQ(st.Post().RouteDescriptor, "");
    EXPECT_FALSE(st.Switch("1").HasAnyFlag(swNeedMinus));
    Wait(5);
    EXPECT_EQ(st.Switch("1").ControlledState, csPlus);
    EXPECT_TRUE(LockedBy("1СП", 0, 0));
}

}  // namespace

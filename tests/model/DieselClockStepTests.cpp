/*
 * Steps a TDiesel and a TClock directly against game time set by the tests. Start on the diesel
 * only schedules a moment, and Step does the starting once that has passed. While the diesel runs,
 * FuelLifeTime holds the moment the fuel ends; while it stands, the amount left, and Stop converts
 * back. The clock moves at most one minute per step, and the sounds it plays are collected by the
 * recorder.
 */
#include <gtest/gtest.h>

#include <vector>

#include "RecordingSound.h"
#include "model/Clock.h"
#include "model/Diesel.h"
#include "model/GameContext.h"
#include "model/PultUnit.h"

namespace {

constexpr double Second = 1.0 / 86400.0;
constexpr double Start = 40909.5;   // 12:00:00

class Devices : public ::testing::Test {
protected:
    void SetUp() override
    {
        game.CurrentDateTime = Start;
        game.SetRandomSource(&random);
        game.SetSoundManager(&sound);
        diesel.SetPult(&pult);
        // A full tank of one hour with a low-fuel limit of ten minutes, all in days like the game
        // time.
        diesel.FuelCapacity = 3600 * Second;
        diesel.FuelLimit = 600 * Second;
        diesel.FuelLifeTime = 3600 * Second;
    }
    void At(double seconds)
    {
        game.CurrentDateTime = Start + seconds * Second;
        diesel.Step();
    }

    TGameContext game;
    hv::TRandomSource random{3};
    TRecordingSound sound;
    TPult pult{game};
    TDiesel diesel;
};

}  // namespace

TEST_F(Devices, DieselStartsFiveToSevenSecondsAfterTheRequest)
{
    diesel.Start();
    // Doubles near 40909.5 resolve a little under a microsecond, so an exact 5 s may come out just
    // below 5; hence the rounding in the checks.
    const double wait = (diesel.StartingTime - Start) / Second;
    ASSERT_GE(std::round(wait), 5);
    ASSERT_LE(std::round(wait), 7);
    const TDateTime pending = diesel.StartingTime;
    diesel.Start();   // a second request while one is pending changes nothing
    EXPECT_EQ(diesel.StartingTime, pending);
    At(wait - 0.1);
    EXPECT_FALSE(diesel.Started);
    At(wait + 0.1);
    EXPECT_TRUE(diesel.Started);
    EXPECT_EQ(diesel.StartingTime, 0.0);
}

TEST_F(Devices, StopDuringStartingLeavesTheFuelAlone)
{
    diesel.Start();
    At(3);
    diesel.Stop();
    // The diesel never ran, so FuelLifeTime is still an amount. Subtracting the game time from it
    // would give about -40909 days.
    At(10);
    EXPECT_FALSE(diesel.Started);
    EXPECT_DOUBLE_EQ(diesel.FuelLifeTime, 3600 * Second);
}

TEST_F(Devices, FuelLeftSurvivesStopAndStart)
{
    diesel.Start();
    // 8 s lies past the longest delay of 7 s. Fuel counts from this step, so at 108 s 100 s are
    // burnt and 3500 remain.
    At(8);
    ASSERT_TRUE(diesel.Started);
    At(108);
    diesel.Stop();
    EXPECT_NEAR(diesel.FuelLifeTime / Second, 3500, 1e-3);
    diesel.Start();
    At(120);
    ASSERT_TRUE(diesel.Started);
    EXPECT_NEAR((diesel.FuelLifeTime - game.CurrentDateTime) / Second, 3500, 1e-3);
}

TEST_F(Devices, EmptyTankStopsTheDieselAndStartsExpireUntilRefuelled)
{
    diesel.FuelLifeTime = 60 * Second;
    diesel.Start();
    At(8);
    ASSERT_TRUE(diesel.Started);
    // Started at 8 s with 60 s of fuel, it runs dry at 68 s; the checks sit 0.1 s to either side.
    At(8 + 59.9);
    EXPECT_TRUE(diesel.Started);
    At(8 + 60.1);
    EXPECT_FALSE(diesel.Started);
    EXPECT_TRUE(diesel.IsFuelLow());
    diesel.Start();
    // The request does expire, but without fuel it is dropped instead of starting the diesel.
    At(80);
    EXPECT_FALSE(diesel.Started);
    EXPECT_EQ(diesel.StartingTime, 0.0);
    diesel.Refuel();
    EXPECT_FALSE(diesel.IsFuelLow());
    diesel.Start();
    At(90);
    EXPECT_TRUE(diesel.Started);
    diesel.Refuel();   // while running: the end moment is now + a full tank
    EXPECT_NEAR((diesel.FuelLifeTime - game.CurrentDateTime) / Second, 3600, 1e-3);
}

TEST_F(Devices, ClockFollowsTheMinuteOneStepAtATime)
{
    struct Case {
        int hour, minute;          // the clock
        int gameHour, gameMinute;  // the game time
        int wantHour, wantMinute;  // after one step
    };
    const Case cases[] = {
        {23, 59, 0, 0, 0, 0},     // wraps to midnight
        {11, 3, 12, 3, 11, 3},    // right minute of a wrong hour: stays
        {12, 5, 12, 3, 12, 6},    // ahead: runs forward
        {12, 0, 12, 10, 12, 1},   // behind: one minute per step
    };
    // Only the minutes are compared, and the clock never runs back: 12:05 against 12:03 needs 58
    // steps, ending at 13:03.
    for (const Case& c : cases) {
        TClock clock;
        clock.SetPult(&pult);
        clock.Hour = static_cast<uint8_t>(c.hour);
        clock.Minute = static_cast<uint8_t>(c.minute);
        game.CurrentDateTime = 40909 + (c.gameHour * 60 + c.gameMinute) * 60 * Second;
        clock.Step();
        EXPECT_EQ(clock.Hour, c.wantHour) << c.hour << ":" << c.minute;
        EXPECT_EQ(clock.Minute, c.wantMinute) << c.hour << ":" << c.minute;
    }
}

TEST_F(Devices, BrokenClockStandsAndCatchesUpWithATickEachMinute)
{
    TClock clock;
    clock.SetPult(&pult);
    clock.Hour = 12;
    clock.Minute = 0;
    clock.IncludeFlags(ckBroken);
    game.CurrentDateTime = Start + 600 * Second;
    clock.Step();
    EXPECT_EQ(clock.Minute, 0);
    game.ShowClock = true;
    clock.ExcludeFlags(ckBroken);
    // Ten steps cover the ten minutes missed; the two extra ones show that it then stands still
    // and silent.
    for (int i = 0; i < 12; ++i)
        clock.Step();
    EXPECT_EQ(clock.Minute, 10);
    EXPECT_TRUE(clock.ShowsGameTime());
    // Ten entries of the value 10. Braces instead of parentheses would make a list of two.
    EXPECT_EQ(sound.Played, std::vector<int>(10, 10));
}

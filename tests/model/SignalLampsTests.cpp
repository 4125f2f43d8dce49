/*
 * Drives signals through a running station and reads the result from the lamp bits in their flags.
 * The usual path is to write RouteToSetting and step the station: the step locks the route, and
 * the signal then either shows an aspect or stays red with sgOpenPending and tries again on later
 * steps. An open signal is linked to the next one, so that a change ahead travels back to it.
 * Tests that need a line, a crossing or damaged links add XML text to the small station before
 * loading it. Rows that leave locks or lamps behind begin with a fresh load.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/Format.h"
#include "model/TrackLayoutUnit.h"

#include "StationBuilder.h"

// Opening, aspects, closing, blinking and the cells of a signal, on the small station of
// StationBuilder.h (signals 0 Н, 1 Н1, 2 Н2, 3 М2, 4 М4, 5 М6, 6 М8; routes of Н: 0 "Н Н1" over
// 1СП, 3СП, IП; 1 "Н Н2" over 1СП, IIП; 2 "н н1" shunting over the first route's track).

namespace {

using station::TStation;

// Short names for the lamps, since an aspect in the tables is a combination of bits, such as Y |
// LY.
constexpr uint32_t Y = slYellow;
constexpr uint32_t G = slGreen;
constexpr uint32_t LY = slLowerYellow;
constexpr uint32_t W = slWhite;
constexpr uint32_t YB = slYellowBlinking;
constexpr uint32_t GB = slGreenBlinking;

// Lamps and states such as sgOpenPending share one flag word. Masking lets a test compare the
// complete aspect, so that an extra lamp fails as surely as a missing one. The invitation lamp is
// inside the mask.
uint32_t Lamps(const TSignal& signal) { return signal.Flags & slLampMask; }

class SignalAspect : public ::testing::Test {
protected:
    void SetUp() override { st.Load(station::SmallStation()); }

    // Puts route i of the signal in setting with its switches already lying, and steps once: the
    // route locks and the signal opens when its aspect allows.
    void LockAt(const char* signal, int i)
    {
        // Routes 0 and 2 of Н need switch 1 at plus. It is laid beforehand so that the single step
        // below is enough to lock the route; route 1 needs no help.
        if (std::string(signal) == "Н" && i != 1)
            station::Lay(st.Switch("1"), csPlus);
        st.Signal(signal).RouteToSetting = static_cast<int16_t>(i);
        st.Tick();
        // A failed ASSERT leaves this helper but not the test that called it, which then runs on
        // with no route locked.
        ASSERT_EQ(st.Signal(signal).RouteLocked, i);
    }

    // Gives a signal without routes a locked route of the kind, showing the lamps.
    void ShowOnRoute(const char* signal, uint32_t kind, uint32_t lamps)
    {
        // Writes the locked state directly, without a step and without locking any section. The
        // route gets type 7, which shows green, so a later Open() on this signal gives G.
        TSignal& s = st.Signal(signal);
        s.SetRouteCount(1);
        s.GetRoute(0)->Flags = kind;
        s.GetRoute(0)->RouteType = 7;
        s.RouteLocked = 0;
        s.Flags = (s.Flags & ~slLampMask) | lamps;
    }

    TStation st;
};

}  // namespace

// Type 0 takes its aspect from the lamps of the next signal, type 1 from whether that signal is
// open on a train route and with which aspect, and the other types that open show fixed lamps. An
// occupied last section keeps types 0, 1, 2, 3, 8 and 10 waiting, while 7 and 9 open regardless.
// Types 4, 5, 6 and 11 give no aspect at all.
TEST_F(SignalAspect, EachRouteTypeShowsItsAspect)
{
    struct Case {
        const char* name;
        TRouteType type;
        uint32_t nextLamps;
        uint32_t nextRoute;   // kind of the next signal's locked route, 0 for none
        bool lastOccupied;
        // A 0 is turned into three expectations below: red lamps, sgOpenPending set, and not open
        // on the route.
        uint32_t lamps;       // 0: no aspect, the signal waits
        // Signal 1 is Н1. The row with -1 has no signal ahead, and type 0 then shows yellow as it
        // does before a closed one.
        int16_t next = 1;
    } const cases[] = {
        {"0, next closed", 0, slRed, 0, false, Y},
        {"0, no next signal", 0, 0, 0, false, Y, -1},
        {"0, next green", 0, G, rfTrain, false, G},
        {"0, next yellow", 0, Y, rfTrain, false, G},
        {"0, next yellow with lower yellow", 0, Y | LY, rfTrain, false, Y | YB},
        {"0, next green stripe", 0, G | slStripeA, rfTrain, false, G | GB},
        {"0, next other green stripe", 0, slStripeB, rfTrain, false, G | GB},
        {"0, next yellow, white and blinking yellow", 0, Y | W | YB, rfTrain, false, Y},
        {"0, next white only", 0, W, rfShunting, false, Y},
        {"0, last section occupied", 0, G, rfTrain, true, 0},
        {"1, next open on a train route", 1, G, rfTrain, false, Y | LY | YB},
        {"1, next on a train route with the type 3 aspect", 1, Y | W | YB, rfTrain, false, Y | LY},
        {"1, next open on a shunting route", 1, W, rfShunting, false, Y | LY},
        {"1, next closed", 1, slRed, rfTrain, false, Y | LY},
        {"1, last section occupied", 1, G, rfTrain, true, 0},
        {"2", 2, G, rfTrain, false, Y | LY},
        {"2, last section occupied", 2, G, rfTrain, true, 0},
        {"3", 3, G, rfTrain, false, Y | W | YB},
        {"3, last section occupied", 3, G, rfTrain, true, 0},
        {"4", 4, G, rfTrain, false, 0},
        {"5", 5, G, rfTrain, false, 0},
        {"6", 6, G, rfTrain, false, 0},
        {"7, last section occupied", 7, slRed, 0, true, G},
        {"8", 8, slRed, 0, false, W},
        {"8, last section occupied", 8, slRed, 0, true, 0},
        {"9, last section occupied", 9, slRed, 0, true, W},
        {"10", 10, slRed, 0, false, W | slWhite8},
        {"10, last section occupied", 10, slRed, 0, true, 0},
        {"11", 11, slRed, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row before left a locked route and lit lamps, so the station is loaded again before
        // the route is altered.
        st.Load(station::SmallStation());
        TRoute& route = *st.Signal("Н").GetRoute(0);
        route.RouteType = c.type;
        route.NextSignal = c.next;
        // Without a route kind, the lamps of Н1 are written while it has no locked route. That
        // assignment replaces all its flags, which is why the direction bit sgOdd is given again.
        if (c.nextRoute)
            ShowOnRoute("Н1", c.nextRoute, c.nextLamps);
        else
            st.Signal("Н1").Flags = sgOdd | c.nextLamps;
        // IП is the last section of route 0. Axles there keep the signal from opening but do not
        // keep the route from locking, which LockAt asserts.
        st.Section("IП").AxleCount = c.lastOccupied ? 4 : 0;
        LockAt("Н", 0);
        const TSignal& entry = st.Signal("Н");
        EXPECT_EQ(Lamps(entry), c.lamps ? c.lamps : slRed);
        EXPECT_EQ(entry.HasAnyFlag(sgOpenPending), c.lamps == 0);
        EXPECT_EQ(entry.IsOpenOnRoute(0), c.lamps != 0);
    }
}

// Freeing the section does not touch the signal by itself. The waiting signal looks again on the
// next step, so its lamps are still red between Free and Tick.
TEST_F(SignalAspect, APendingSignalOpensOnTheFirstStepAfterItsLastSectionFrees)
{
    st.Occupy("IIП");
    LockAt("Н", 1);
    st.Wait(1);
    EXPECT_EQ(Lamps(st.Signal("Н")), slRed);
    // Frame 3 is the picture of a route in setting, kept for as long as the opening is pending.
    EXPECT_EQ(st.Signal("Н").GetTrackFrame(), 3);
    st.Free("IIП");
    EXPECT_EQ(Lamps(st.Signal("Н")), slRed);
    st.Tick();
    EXPECT_EQ(Lamps(st.Signal("Н")), Y | LY);
    EXPECT_FALSE(st.Signal("Н").HasAnyFlag(sgOpenPending));
    // The mark on the first section appears together with the opening.
    EXPECT_TRUE(st.Section("1СП").HasAnyFlag(sfFirstAfterSignal));
}

// With type 0, Н goes from yellow to green when Н1 opens and back to yellow when it closes. With
// type 1, the blinking yellow is added and taken away again.
TEST_F(SignalAspect, TheSignalInFrontFollowsTheNextSignalOpeningAndClosing)
{
    struct Case {
        TRouteType type;
        uint32_t whileNextOpen;
        uint32_t afterNextCloses;
    } const cases[] = {
        {0, G, Y},
        {1, Y | LY | YB, Y | LY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        st.Load(station::SmallStation());
        st.Signal("Н").GetRoute(0)->RouteType = c.type;
        LockAt("Н", 0);
        EXPECT_EQ(Lamps(st.Signal("Н")), c.type == 0 ? Y : Y | LY);
        // Opening Н stored its number in the signal ahead. This link is the way back from Н1 to
        // the signal whose lamps depend on it.
        EXPECT_EQ(st.Signal("Н1").PreviousSignal, 0);

        // Н1 opens on a train route (type 7, green): the signal in front is recomputed.
        ShowOnRoute("Н1", rfTrain, slRed);
        st.Signal("Н1").Open();
        EXPECT_EQ(Lamps(st.Signal("Н1")), G);
        EXPECT_EQ(Lamps(st.Signal("Н")), c.whileNextOpen);

        st.Signal("Н1").Close();
        EXPECT_EQ(Lamps(st.Signal("Н1")), slRed);
        EXPECT_EQ(Lamps(st.Signal("Н")), c.afterNextCloses);
    }
}

// The follower changes within the same call that opens or closes its main signal. A warning signal
// tells the aspect in advance: Y | LY on route 1 gives Y | YB, and plain Y on route 0 gives G. A
// repeater shows G for a train route and goes dark on closing.
TEST_F(SignalAspect, WarningSignalsAndRepeatersFollowTheirMainSignal)
{
    struct Case {
        const char* name;
        TSignalType type;
        int route;
        // A 0 means that the follower keeps the closed lamps of its type.
        uint32_t whileOpen;
        uint32_t afterClosing;
    } const cases[] = {
        {"warning, main with lower yellow", stWarning, 1, Y | YB, Y},
        {"warning, main yellow", stWarning, 0, G, Y},
        {"repeater", stRepeater, 1, G, 0},
        // A shunting route leaves the repeater as it is.
        {"repeater, shunting route", stRepeater, 2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        station::TPultLists lists = station::SmallStation();
        // The small station has signals 0 to 6, so the added one is number 7. It starts with its
        // closed lamps, as a signal in a saved file would.
        lists.Signals += R"(<Signal ID="7" Name="ПН" EC="0" PreviousSignal="0" SignalType=")" +
                         std::to_string(c.type) + R"(" Flags=")" + hv::FormatHex(hv::SignalClosedLampsOf(c.type), 8) +
                         R"("/>)";
        st.Load(lists);
        // PreviousSignal in the text is one half of the pair and Repeater on the main signal the
        // other. Validate refuses a warning signal or repeater whose main signal does not point
        // back.
        st.Signal("Н").Repeater = 7;
        std::string message;
        EXPECT_TRUE(st.Signal("ПН").Validate(message)) << message;
        LockAt("Н", c.route);
        EXPECT_EQ(Lamps(st.Signal("ПН")), c.whileOpen ? c.whileOpen : hv::SignalClosedLampsOf(c.type));
        st.Signal("Н").Close();
        EXPECT_EQ(Lamps(st.Signal("ПН")), c.afterClosing);
    }
}

TEST_F(SignalAspect, ClosingShowsTheClosedLampsOfTheKindAndBlueForAShuntingSignalWithOne)
{
    struct Case {
        const char* signal;
        // The two rows of М6 differ in the final 7: with it the closed signal is blue, without it
        // red. Н has the same 7 and still closes to red.
        const char* matrix;
        uint32_t closed;
    } const cases[] = {
        {"М6", "26", slRed},
        {"М6", "267", slBlue},
        {"Н", "01267", slRed},   // only a shunting signal shows blue
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.signal) + " " + c.matrix);
        st.Load(station::SmallStation());
        TSignal& signal = st.Signal(c.signal);
        signal.Matrix = c.matrix;
        // Makes the signal look open with the invitation lamp lit as well, so the check after
        // Close also proves that closing puts that lamp out.
        signal.Flags = (signal.Flags & ~slLampMask) | W | slInvitation;
        signal.Close();
        EXPECT_EQ(Lamps(signal), c.closed);
        // A closed signal is not closed again: the lamps stay as they are.
        signal.Flags |= slInvitation;
        signal.Close();
        EXPECT_EQ(Lamps(signal), c.closed | slInvitation);
    }
}

// Closing removes the aspect and the link in the next signal, but not the lock on the sections,
// and leaves nothing pending, so a second of waiting does not reopen it.
TEST_F(SignalAspect, ClosingKeepsTheRouteLockedAndAPressReopensIt)
{
    LockAt("Н", 0);
    st.Signal("Н").Close();
    EXPECT_EQ(st.Signal("Н").RouteLocked, 0);
    EXPECT_TRUE(st.Section("1СП").IsLocked());
    EXPECT_EQ(st.Signal("Н1").PreviousSignal, -1);
    st.Wait(1);
    EXPECT_EQ(Lamps(st.Signal("Н")), slRed);
    // The route is still locked, so the press reopens that route. Its train aspect returns
    // although the shunting button was used.
    st.Signal("Н").PressButton(rfShunting);
    EXPECT_EQ(Lamps(st.Signal("Н")), Y);
    EXPECT_EQ(st.Signal("Н1").PreviousSignal, 0);
}

// The held button replaces the aspect of the open signal by red plus the invitation lamp.
// Releasing it leaves plain red and does not bring the earlier aspect back, while the route stays
// locked throughout.
TEST_F(SignalAspect, TheInvitationLampLivesWhileItsButtonIsHeld)
{
    LockAt("Н", 1);
    TSignal& entry = st.Signal("Н");
    entry.InvitationButtonDown();
    EXPECT_EQ(Lamps(entry), slRed | slInvitation);
    EXPECT_TRUE(entry.CounterLit);
    TStringList lines;
    entry.FillInfo(lines, false);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Открыт пригласительный сигнал"), lines.end());
    entry.InvitationButtonUp();
    EXPECT_EQ(Lamps(entry), slRed);
    EXPECT_FALSE(entry.CounterLit);
    EXPECT_EQ(entry.Counter, 0);
    EXPECT_EQ(entry.RouteLocked, 1);
}

// The lamp is lit while the blink counter is below zero. The long pattern runs from -15 to 2,
// which is 18 steps with 15 lit; the short one from -3 to 14, 18 steps with 3 lit; the even one
// from -15 to 14, 30 steps with 15 lit. Long and short together count like the even pattern.
TEST_F(SignalAspect, TheLineLampBlinksInThePatternOfTheSignal)
{
    struct Case {
        const char* name;
        uint32_t flags;
        int period;
        int lit;
    } const cases[] = {
        {"long", sgBlinkLong, 18, 15},
        {"short", sgBlinkShort, 18, 3},
        {"even", sgBlinkEven, 30, 15},
        {"long and short", sgBlinkLong | sgBlinkShort, 30, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        st.Load(station::SmallStation());
        // М6 leads into a free region directed even.
        st.Post().GetRegion(0)->Flags = rgEven;
        TSignal& signal = st.Signal("М6");
        signal.Flags |= c.flags;
        int lit = 0;
        // Three whole periods are counted, so the total does not depend on where in its cycle the
        // counter started.
        for (int step = 0; step < 3 * c.period; ++step) {
            signal.StepBlink();
            lit += signal.GetLineLampFrame() == 2 ? 1 : 0;
        }
        EXPECT_EQ(lit, 3 * c.lit);
    }
}

// The bound is tested for equality, not with "at or above". A counter loaded beyond it climbs to
// 32767, wraps to -32768 and joins the pattern only when it next meets the bound.
TEST_F(SignalAspect, TheBlinkCounterJumpsOnlyWhenItMeetsItsBound)
{
    struct Case {
        uint32_t flags;
        int16_t before;
        int16_t after;
    } const cases[] = {
        {sgBlinkLong, 2, -15},
        {sgBlinkLong, -15, -14},
        {sgBlinkShort, 14, -3},
        {sgBlinkEven, 14, -15},
        {sgBlinkLong, 20, 21},          // loaded above the bound: counts on
        {sgBlinkShort, 32767, -32768},  // and wraps like the 16-bit field it is
        {0, 5, 5},                      // no pattern: no counting
    };
    for (const Case& c : cases) {
        // A bare signal without a panel is enough, because the step works on the flags and the
        // counter of the signal alone.
        TSignal signal;
        signal.Flags = c.flags;
        signal.DCCounter = c.before;
        signal.StepBlink();
        EXPECT_EQ(signal.DCCounter, c.after) << c.flags << " " << c.before;
    }
}

// The counter at 5 is in the dark half of a blink, so a lit lamp in such a row has another cause:
// the line has no direction, or its direction is ours and a train stands on the route. With long
// and short set together, an undirected line follows the counter as well, dark at 5 and lit at -1.
TEST_F(SignalAspect, TheLineLampShowsAFreeUndirectedLineAndATrainOnTheFirstRoute)
{
    struct Case {
        const char* name;
        uint32_t region;
        uint32_t blink;
        bool occupied;
        int16_t counter;
        int16_t frame;
    } const cases[] = {
        {"no direction", 0, sgBlinkLong, false, 5, 2},
        {"no direction, long and short", 0, sgBlinkLong | sgBlinkShort, false, 5, -1},
        {"no direction, long and short, counter below zero", 0, sgBlinkLong | sgBlinkShort, false, -1, 2},
        {"our direction, route occupied", rgEven, sgBlinkLong, true, 5, 2},
        {"our direction, route free", rgEven, sgBlinkLong, false, 5, -1},
        {"other direction, route occupied", rgOdd, sgBlinkLong, true, 5, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        st.Load(station::SmallStation());
        st.Post().GetRegion(0)->Flags = c.region;
        // ТП lies on the first route of М6. Its axles light the lamp for the even direction and
        // have no effect when the region is directed odd.
        st.Section("ТП").AxleCount = c.occupied ? 2 : 0;
        TSignal& signal = st.Signal("М6");
        signal.Flags |= c.blink;
        signal.DCCounter = c.counter;
        EXPECT_EQ(signal.GetLineLampFrame(), c.frame);
    }
}

// A route in setting, a lit button and a pending opening show frame 3 without blinking, even with
// the flashing option on and the lamp phase off. A pressed button is the one state here that
// follows the phase, and only while the option is on.
TEST_F(SignalAspect, TrackCellsOfTheSignalShowARouteInSetting)
{
    struct Case {
        const char* name;
        uint32_t flags;
        int16_t setting;
        bool flashing;
        bool phase;
        int16_t frame;
    } const cases[] = {
        {"idle", 0, -1, false, false, -1},
        {"route in setting", 0, 0, true, false, 3},
        {"lit button", sgMarked, -1, true, false, 3},
        {"opening pending", sgOpenPending, -1, true, false, 3},
        {"pressed, steady", sgPressed, -1, false, false, 3},
        {"pressed, flashing, lamp phase off", sgPressed, -1, true, false, -1},
        {"pressed, flashing, lamp phase on", sgPressed, -1, true, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSignal& signal = st.Signal("Н");
        // Replaces all flags, so one load serves the whole table: the bits of the row before are
        // gone, and the route in setting is rewritten next.
        signal.Flags = sgOdd | slRed | c.flags;
        signal.RouteToSetting = c.setting;
        st.Panel().FlashingRouteSetting = c.flashing;
        st.Panel().SetFlag(pfBlinkPhase, c.phase);
        EXPECT_EQ(signal.GetTrackFrame(), c.frame);
    }
}

// On a train route a lone white is no shunting light, but white together with slWhite8 is. With no
// locked route, white counts as shunting. A red signal gives false even on a shunting route.
TEST_F(SignalAspect, AWhiteLampIsShuntingLightUnlessItBelongsToATrainAspect)
{
    struct Case {
        uint32_t lamps;
        uint32_t route;   // 0: no locked route
        bool shunting;
    } const cases[] = {
        {W, rfShunting, true}, {W, rfTrain, false}, {W | slWhite8, rfTrain, true},
        {W, 0, true},          {Y | W | YB, rfTrain, false}, {slRed, rfShunting, false},
    };
    for (const Case& c : cases) {
        TSignal& signal = st.Signal("Н1");
        // ShowOnRoute leaves route 0 locked, and the station is not reloaded, so the lock is
        // removed before the rows that need none.
        signal.RouteLocked = -1;
        if (c.route)
            ShowOnRoute("Н1", c.route, c.lamps);
        else
            signal.Flags = sgOdd | c.lamps;
        EXPECT_EQ(signal.IsWhiteForShunting(), c.shunting) << c.lamps << " " << c.route;
    }
}

namespace {

// The station with a line post 1 of the given type beyond IIП, Station1 being the station;
// its track is region 0, with one block section "1П" and its block signal "1" (signal 7).
station::TPultLists StationWithLine(TECType type, uint32_t regionFlags)
{
    // The new numbers continue the lists of the small station, which holds sections 0 to 5 and
    // signals 0 to 6. Adding an object there would shift them and break the links written here and
    // in the tests, such as NextSignal = 7.
    station::TPultLists lists = station::SmallStation();
    lists.ECs += R"(<EC ID="1" Name="Перегон" ECType=")" + std::to_string(type) +
                 R"(" Station1="0" Station2="2"><Regions><Region ID="0" Name="I путь" Flags=")" +
                 hv::FormatHex(regionFlags, 8) + R"("/></Regions><Ammeter/></EC>)";
    lists.Sections += R"(<Section ID="6" Name="1П" EC="1" Region="0" Flags="$00004000"/>)";
    lists.Signals += R"(<Signal ID="7" Name="1" EC="1" Flags="$00040001" SignalType="3" SectionFrom="6"/>)";
    return lists;
}

}  // namespace

// Opening onto the line marks its departure with rgDeparture1, and a departure already marked
// keeps the next train waiting. With the staff taken out the signal opens but leaves no mark. A
// line directed towards the station keeps the signal red.
TEST(SignalOntoLine, AnAutomaticBlockLineLetsTheTrainGoWhileItsDepartureIsFree)
{
    struct Case {
        const char* name;
        uint32_t region;
        bool blockOccupied;
        bool opens;
        // In the second row the mark was loaded with the region and is not the work of this
        // signal, which stays red.
        bool marked;
        int16_t blockSignalFollows;
    } const cases[] = {
        {"directed away, free", rgOdd, false, true, true, 0},
        {"departure already marked", rgOdd | rgDeparture1, false, false, true, 0},
        {"block section occupied", rgOdd, true, false, false, 0},
        {"staff taken out at our end", rgOdd | rgStaffLock1, false, true, false, 0},
        // The block signal only follows a signal whose line runs away from it.
        {"directed towards us", rgEven, false, false, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TStation st;
        st.Load(StationWithLine(etAutoblock, c.region));
        TRoute& route = *st.Signal("Н").GetRoute(1);
        // Ties route 1 to track 0 of post 1. From here on, its opening depends on the direction
        // and departure state of that track as well as on its own last section.
        route.TrackEC = 1;
        route.TrackRegion = 0;
        route.NextSignal = 7;
        st.Section("1П").AxleCount = c.blockOccupied ? 8 : 0;
        st.Signal("Н").RouteToSetting = 1;
        st.Tick();
        ASSERT_EQ(st.Signal("Н").RouteLocked, 1);
        EXPECT_EQ(Lamps(st.Signal("Н")), c.opens ? Y | LY : slRed);
        EXPECT_EQ(st.Post(1).GetRegion(0)->HasAnyFlag(rgDeparture1), c.marked);
        // The link is made even while Н waits at red, as the rows with a marked departure and an
        // occupied block show.
        EXPECT_EQ(st.Signal("1").PreviousSignal, c.blockSignalFollows);
    }
}

// The assent may be used up only at the moment the signal opens. If it were spent while the
// opening was still pending, the signal could not open after the track became free.
TEST(SignalOntoLine, TheAssentOfASemiAutomaticLineIsSpentOnlyByADepartureThatHappens)
{
    TStation st;
    st.Load(StationWithLine(etAssentBlock, rgOdd | rgAssent));
    // A shunting move out onto the line's track, where wagons still stand: the route locks, but
    // its white needs the track free.
    TRoute& route = *st.Signal("Н").GetRoute(1);
    // Turns the train route into a shunting one of type 8, whose white waits for a free last
    // section; the axles put on IIП below provide the obstacle.
    route.Flags = rfOdd | rfShunting;
    route.RouteType = 8;
    route.TrackEC = 1;
    route.TrackRegion = 0;
    st.Occupy("IIП");
    st.Signal("Н").RouteToSetting = 1;
    st.Wait(1);
    ASSERT_EQ(st.Signal("Н").RouteLocked, 1);
    EXPECT_TRUE(st.Signal("Н").HasAnyFlag(sgOpenPending));
    // Held as a reference, so the checks before and after the opening read the same live region.
    const TRegion& line = *st.Post(1).GetRegion(0);
    // A full second of steps with a pending opening has left the assent in place and no train on
    // the stage.
    EXPECT_TRUE(line.HasAnyFlag(rgAssent));
    EXPECT_FALSE(line.HasAnyFlag(rgTrainOnStage));

    st.Free("IIП");
    st.Tick();
    EXPECT_EQ(Lamps(st.Signal("Н")), W);
    // The step that lights white also trades the assent for the two marks of a train under way.
    EXPECT_FALSE(line.HasAnyFlag(rgAssent));
    EXPECT_TRUE(line.HasAllFlags(rgTrainOnStage | rgDeparture1));

    // Asked again with the assent gone, the open signal stays open.
    st.Signal("Н").UpdateAspect();
    EXPECT_EQ(Lamps(st.Signal("Н")), W);
}

namespace {

// The small station with a level crossing on 3СП that closes 5 s after it is armed.
station::TPultLists StationWithCrossing(uint32_t crossingFlags)
{
    station::TPultLists lists = station::SmallStation();
    const std::string marker = R"(Name="3СП" EC="0")";
    // Adds the attribute to 3СП by text search. If the builder wrote these attributes differently,
    // find would return npos and replace would throw, so the test could not go on with an unlinked
    // crossing.
    lists.Sections.replace(lists.Sections.find(marker), marker.size(), marker + R"( Crossing="0")");
    // The link runs both ways: the section names crossing 0, and the crossing lists section 2.
    lists.Crossings = R"(<Crossing ID="0" Name="Переезд 5 км" ActivationInterval="5" Flags=")" +
                      hv::FormatHex(crossingFlags, 8) + R"("><Sections><Section ID="2"/></Sections></Crossing>)";
    return lists;
}

}  // namespace

// A route that must close the crossing arms it while locking and keeps the signal red until the 5
// s have passed. A crossing already closed is announced but not armed, and the signal opens at
// once. Obstruction signalling holds the signal even at a closed crossing, and waiting does not
// help.
TEST(SignalOverCrossing, ACrossingThatMustCloseHoldsTheSignalUntilItIsClosed)
{
    struct Case {
        const char* name;
        int route;
        bool closesCrossings;
        // Axles on НП, the section before the signal, make the train route lock fully in the first
        // step. With НП empty the lock is preliminary, and the crossing is neither announced nor
        // armed.
        bool approachOccupied;
        uint32_t crossing;
        bool announced;
        bool armed;
        bool opensAtOnce;
        bool opensLater;
    } const cases[] = {
        {"train route, fully locked at once", 0, true, true, 0, true, true, false, true},
        // A train route that is only preliminarily locked does not wait for the crossing.
        {"train route, preliminary", 0, true, false, 0, false, false, true, true},
        {"train route that leaves crossings open", 0, false, true, 0, false, false, true, true},
        {"shunting route", 2, true, false, 0, true, true, false, true},
        {"crossing closed already", 0, true, true, crClosed, true, false, true, true},
        {"obstruction signalling on", 0, true, true, crClosed | crBarrierOn, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TStation st;
        st.Load(StationWithCrossing(c.crossing));
        // Both values are written, so the result does not rest on what the station text gave the
        // route.
        st.Signal("Н").GetRoute(c.route)->SetFlag(rfClosesCrossings, c.closesCrossings);
        st.Section("НП").AxleCount = c.approachOccupied ? 4 : 0;
        station::Lay(st.Switch("1"), csPlus);
        st.Signal("Н").RouteToSetting = static_cast<int16_t>(c.route);
        st.Tick();
        ASSERT_EQ(st.Signal("Н").RouteLocked, c.route);
        const TCrossing& crossing = *st.Panel().GetCrossing(0);
        EXPECT_EQ(crossing.ActivationDateTime > 0, c.armed);
        EXPECT_EQ(crossing.GetApproach1(0), c.announced);   // for the odd direction
        EXPECT_FALSE(crossing.GetApproach2(0));
        EXPECT_EQ(st.Signal("Н").IsOpen(), c.opensAtOnce);
        // Half a second beyond the activation interval of 5 s, so the crossing has closed and a
        // later step has seen it.
        st.Wait(5.5);
        EXPECT_EQ(st.Signal("Н").IsOpen(), c.opensLater);
    }
}

// Each row breaks or alters links on a fresh station, so the message belongs to that change alone.
// A main signal needs a first section and a route table but may lack an approach. A section button
// must stand on exactly one section: two are refused, and so is none.
TEST_F(SignalAspect, ValidateChecksTheLinksEachKindOfSignalNeeds)
{
    struct Case {
        const char* name;
        const char* signal;
        // The lambdas capture nothing and so convert to a plain function pointer; the station
        // comes in as the argument.
        void (*change)(TStation&);
        const char* message;
    } const cases[] = {
        {"consistent main signal", "Н", [](TStation&) {}, ""},
        {"no first section", "Н", [](TStation& st) { st.Signal("Н").SectionTo = -1; }, "SectionTo вне диапазона"},
        {"first section outside", "Н", [](TStation& st) { st.Signal("Н").SectionTo = 6; }, "SectionTo вне диапазона"},
        {"approach outside", "Н", [](TStation& st) { st.Signal("Н").SectionFrom = 6; }, "SectionFrom вне диапазона"},
        {"no approach", "Н", [](TStation& st) { st.Signal("Н").SectionFrom = -1; }, ""},
        {"no route table", "Н", [](TStation& st) { st.Signal("Н").SetRouteCount(0); }, "Не задана таблица маршрутов"},
        {"a broken route", "Н", [](TStation& st) { st.Signal("Н").GetRoute(1)->Sections = {1, 9}; },
         "В маршруте 1 Section[1] вне диапазона"},
        {"no identifier", "Н", [](TStation& st) { st.Signal("Н").ID = -1; }, "ID=-1"},
        {"consistent shunting signal", "М2", [](TStation&) {}, ""},
        {"section button", "М4", [](TStation&) {}, ""},
        {"section button on two sections", "М4", [](TStation& st) { st.Signal("М4").SectionTo = 1; },
         "Нет привязки к секции"},
        {"section button on none", "М4", [](TStation& st) {
             st.Signal("М4").SectionFrom = -1;
             st.Signal("М4").SectionTo = -1;
         },
         "Нет привязки к секции"},
        {"warning signal outside", "Н1", [](TStation& st) {
             st.Signal("Н1").SignalType = stWarning;
             // Signals run from 0 to 6, which makes 7 the first number outside.
             st.Signal("Н1").PreviousSignal = 7;
         },
         "PreviousSignal вне диапазона"},
        {"warning signal not repeated by its main", "Н1", [](TStation& st) {
             st.Signal("Н1").SignalType = stRepeater;
             st.Signal("Н1").PreviousSignal = 0;
         },
         "PreviousSignal не связан с основным сигналом"},
        {"warning signal linked", "Н1", [](TStation& st) {
             st.Signal("Н1").SignalType = stWarning;
             st.Signal("Н1").PreviousSignal = 0;
             // The other half of the link. The row before lacks it and fails, although its
             // PreviousSignal is in range.
             st.Signal("Н").Repeater = 1;
         },
         ""},
        {"obstruction signal", "Н1", [](TStation& st) { st.Signal("Н1").SignalType = stObstruction; }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        st.Load(station::SmallStation());
        c.change(st);
        std::string message = "stale";
        EXPECT_EQ(st.Signal(c.signal).Validate(message), *c.message == '\0');
        // Compared for passing rows too: a successful check has to empty the text and not leave
        // "stale" in it.
        EXPECT_EQ(message, c.message);
    }
}

TEST(SignalInformation, LinesTellTheKindPlaceRouteCancelInvitationAndObstruction)
{
    TStation st;
    st.Load(StationWithCrossing(crBarrierOn));
    TTrackLayout layout{st.Game};
    // Three nodes make number 2 valid for the signal. Coordinates are printed with three decimals,
    // so 1234.5678 is rounded to 1234.568 and -3.25 is filled up to -3.250.
    layout.SetTrackNodeCount(3);
    layout.GetTrackNode(2)->X = 1234.5678;
    layout.GetTrackNode(2)->Y = -3.25;

    TSignal& entry = st.Signal("Н");
    entry.TrackNode = 2;
    entry.Crossing = 0;
    // The states are written directly, without setting a route or pressing a button; the lines
    // depend on what the fields hold and not on how they came about.
    entry.RouteLocked = 1;
    entry.IncludeFlags(sgAutomatic | slInvitation);
    st.Post().CancellingSignal = 0;
    // 210 s after 08:00:00 gives the 08:03:30 of the expected line.
    st.Post().CancellingTimer = hv::IncSecond(TStation::Start, 210);
    TStringList lines;
    entry.FillInfo(lines, false);
    EXPECT_EQ(lines, (TStringList{"Сигнал Н", "Пост ЭЦ: ЭЦ", "Тип: Входной", "Координаты от оси станции:",
                                  "X=1234.568, Y=-3.250", "Предмаршрутный участок: НП", "Следующий участок: 1СП",
                                  "От сигнала задан маршрут:", "Н - II", "Находится на автодействии",
                                  "Маршрут отменяется", "Время окончания отмены: 08:03:30",
                                  "Открыт пригласительный сигнал", "Включено заграждение на переезде Переезд 5 км"}));

    // A section button has no kind to name; links the panel lacks give no lines.
    TSignal& button = st.Signal("М4");
    button.SectionTo = 9;
    button.TrackNode = 7;
    button.Crossing = 3;
    button.RouteLocked = 0;
    // The list still holds the lines of the first signal. They are absent from the result, so
    // FillInfo starts by clearing what it is given.
    button.FillInfo(lines, true);
    EXPECT_EQ(lines, (TStringList{"Актуальность на 08:00:00", "Сигнал М4", "Пост ЭЦ: ЭЦ", "Предмаршрутный участок: НП"}));
}

// A number outside its list must act like -1. Many calls here have no check of their own; they
// have to come back without reading outside a list, and the checks between them confirm that the
// broken links changed nothing.
TEST(SignalWithBrokenLinks, EveryOperationTakesAnObjectTheFileLacksForNone)
{
    // Every link of the signal and its routes points outside its list, as a damaged or hostile
    // file may have it; the post exists, so the operations get past their first test.
    station::TPultLists lists = station::SmallStation();
    // Route 0 has no valid switch, section or neighbour, route 1 is a composite of routes that do
    // not exist, and route 2 has a real section but an unusable line link. Together they take the
    // simple, the composite and the partly valid case through the same calls.
    lists.Signals += R"(
      <Signal ID="7" Name="Х" EC="0" Flags="$00010DC1" SignalType="0" SectionFrom="99" SectionTo="98"
        Repeater="97" PreviousSignal="96" RouteToSetting="0" RouteLocked="5" TrackNode="50" Crossing="9">
        <Routes>
          <Route ID="0" Name="Х - ?" EC="0" Flags="$00000025" Descriptor="Х Н1" NextSignal="55" RouteType="0"
            TrackEC="9" TrackRegion="9" CrossingActivator="66">
            <ControlledStates><SwitchState SwitchID="40" NeededState="1"/></ControlledStates>
            <Sections><Sections ID="77"/><Sections ID="-1"/></Sections>
          </Route>
          <Route ID="1" Name="Х - ??" EC="0" Flags="$0000001D" Descriptor="х н1">
            <SimpleRoutes><SimpleRoute Signal="33" Route="4"/><SimpleRoute Signal="7" Route="9"/></SimpleRoutes>
          </Route>
          <Route ID="2" Name="Х - ???" EC="4" Flags="$00000005" Descriptor="Х Н2" TrackEC="1" TrackRegion="-1">
            <Sections><Sections ID="1"/></Sections>
          </Route>
        </Routes>
      </Signal>)";
    TStation st;
    st.Load(lists);
    st.Panel().LongShuntingRoutes = true;
    TSignal& signal = st.Signal("Х");
    // RouteToSetting="0" comes from the text, so these steps already try to set the broken route.
    st.Wait(1);
    for (uint32_t kind : {rfTrain, rfShunting}) {
        // Х and then Н1 are the two buttons named in the descriptors of routes 0 and 1, so the
        // pair looks for a train route first and for a shunting one second.
        signal.PressButton(kind);
        st.Signal("Н1").PressButton(kind);
    }
    signal.TryCompleteRoute();
    // The signal has routes 0 to 2, so -1 and 3 test the numbers just outside both ends.
    for (int i = -1; i <= 3; ++i) {
        signal.PrepareRoute(i);
        signal.PrepareCompositeRoute(i);
        signal.StartRouteRelease(i);
        EXPECT_FALSE(signal.IsOpenOnRoute(i));
    }
    // Three kinds of number: a route with broken links, a route with a real section, and a number
    // that names no route.
    for (int16_t locked : {int16_t(0), int16_t(2), int16_t(5)}) {
        signal.RouteToSetting = locked;
        signal.LockRoute();
        signal.RouteLocked = locked;
        signal.LockFully();
        signal.Open();
        signal.UpdateAspect();
        signal.MarkLineDeparture();
        // Lights a lamp so that Close has something to put out and must return to red.
        signal.IncludeFlags(slWhite);
        // Route 5 does not exist, so the white lamp is judged as on a signal without a locked
        // route and counts as shunting. Routes 0 and 2 exist and give false.
        EXPECT_EQ(signal.IsWhiteForShunting(), locked == 5);
        signal.Close();
        EXPECT_EQ(Lamps(signal), slRed);
        EXPECT_FALSE(signal.IsTrainOnApproachLine());
    }
    signal.ReverseApproachLine(true);
    signal.ReverseApproachLine(false);
    signal.InvitationButtonDown();
    signal.InvitationButtonUp();
    EXPECT_EQ(signal.GetApproachRegion(), nullptr);
    EXPECT_EQ(signal.GetSectionToRegion(), -1);
    // Route 2 runs over a section the panel holds: it locked, and stays intact.
    EXPECT_EQ(signal.FindLockedRoute(), 2);
    // The counter has moved during the waits, so the expected frame is worked out from its present
    // sign instead of being written as a number.
    EXPECT_EQ(signal.GetLineLampFrame(), signal.DCCounter < 0 ? 2 : -1);
    EXPECT_EQ(signal.GetTrackFrame(), 3);

    for (int i = 0; i < signal.GetRouteCount(); ++i) {
        SCOPED_TRACE(i);
        const TRoute& route = *signal.GetRoute(i);
        // Route 2 is left out because its section exists and it did lock.
        if (i < 2) {
            EXPECT_FALSE(route.CanLock());
            EXPECT_FALSE(route.IsStillLocked());
            EXPECT_EQ(route.CrossingsPermit(), i == 1);   // a composite has no sections to ask
        }
        EXPECT_FALSE(route.IsFlankSwitch(0));
        route.RequestSwitches();
        route.LockSwitches();
        // 7 is the number of Х itself, so the sections get a signal that exists while the route
        // still lists sections that do not.
        route.LockSections(7);
        route.ReleaseFlankSwitches();
        route.MarkDescriptorButtons(true);
        route.ActivateCrossing();
        TStringList lines;
        route.FillInfo(lines, true);
        EXPECT_GE(lines.size(), 3u);
    }
    // The panel must still be able to step after all these calls.
    st.Wait(1);

    std::string message;
    EXPECT_FALSE(signal.Validate(message));
    EXPECT_EQ(message, "SectionTo вне диапазона");
    // Validate reports one fault at a time. With both section links repaired, it goes on to the
    // routes and stops at switch 40 of route 0.
    signal.SectionTo = 1;
    signal.SectionFrom = 0;
    EXPECT_FALSE(signal.Validate(message));
    EXPECT_EQ(message, "В маршруте 0 Switches[0] вне диапазона");
    TStringList lines;
    signal.FillInfo(lines, true);
    EXPECT_EQ(lines.size(), 6u);   // time, name, post, type, approach and next section
}

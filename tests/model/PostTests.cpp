// Behaviour of an interlocking post: route typing reset, group and timed route cancel,
// artificial release, switch power cut, automation routes and the ammeter.

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "PostStation.h"

using namespace posttest;

namespace {

// The wide parameter takes both int and uint32_t without loss, so -1 prints as "-1" and a flag
// word with its top bit set stays positive.
std::string Num(long long value) { return std::to_string(value); }

// ---- The ammeter on its own ----

TEST(Ammeter, NeedleClimbsHoldsAndFalls)
{
    // Each row: what happens, then the needle and the state after it.
    struct Event {
        char what;   // '+' motor on, '-' motor off, 's' a tick
        int current;
        TAmmeterState state;
    };
    // A limit is noticed one tick after it is reached. The needle gets to 4 on the fourth tick
    // while still rising, and the fifth tick leaves it at 4 and turns the state to steady. Falling
    // works the same way: the tick from 1 to 0 still reads falling, and the next one reads idle.
    const Event script[] = {
        {'+', 0, asRising}, {'s', 1, asRising}, {'s', 2, asRising},  {'s', 3, asRising},
        {'s', 4, asRising}, {'s', 4, asSteady}, {'s', 4, asSteady},
        // A second motor while steady keeps it steady; only the last one's stop lets it fall.
        {'+', 4, asSteady}, {'-', 4, asSteady}, {'s', 4, asSteady},
        {'-', 4, asFalling}, {'s', 3, asFalling}, {'s', 2, asFalling},
        // A motor starting while the needle falls sends it up again.
        {'+', 2, asRising}, {'s', 3, asRising}, {'-', 3, asFalling}, {'s', 2, asFalling},
        {'s', 1, asFalling}, {'s', 0, asIdle}, {'s', 0, asIdle},
    };
    TAmmeter ammeter;
    int line = 0;
    for (const Event& e : script) {
        // The running index tells apart the many identical 's' rows when an expectation fails.
        SCOPED_TRACE(testing::Message() << "event " << line++ << " '" << e.what << "'");
        if (e.what == '+')
            ammeter.MotorOn();
        else if (e.what == '-')
            ammeter.MotorOff();
        else
            ammeter.Step();
        EXPECT_EQ(ammeter.Current, e.current);
        EXPECT_EQ(ammeter.State, e.state);
    }
    // The script has three '+' and three '-' events, so the motor count has to come back to zero
    // whatever the needle did in between.
    EXPECT_EQ(ammeter.SwitchesCount, 0);
}

TEST(Ammeter, NeedleReadBeyondItsScaleHoldsInsteadOfCountingRound)
{
    TAmmeter ammeter;
    // 9 lies above the 4 where the climb ends in the script above. The step therefore has to test
    // for "at or beyond" the limit, since a test for equality would let the needle go on to 10, 11
    // and further.
    ammeter.Current = 9;
    ammeter.State = asRising;
    ammeter.Step();
    EXPECT_EQ(ammeter.Current, 9);
    EXPECT_EQ(ammeter.State, asSteady);
}

// ---- A station with one entry signal and a three-section route ----

// Sections: 0 the approach, 1 the switch section, 2 a plain section, 3 the receiving track;
// 4 another section of the approach line's track. Signal 0 has a train route 0 and a shunting
// route 1 over sections 1-2-3; signal 1 is a warning signal. Switch 0 lies on section 1.
struct RouteStation {
    // The defaults describe an open signal with a fully locked train route and the group cancel
    // already armed, so a single train cancel starts the 210 second delay. Tests change only the
    // fields their case is about, and do so before calling Xml().
    uint32_t signalFlags = sgOdd | sgFullyLocked | slGreen;
    // Written both to the signal and to its sections so that the two agree. 1 also makes the
    // section locks shunting ones, other values from 0 up give train locks, and a negative value
    // leaves the sections without any lock attributes.
    int routeLocked = 0;
    uint32_t postFlags = efGroupCancel;
    std::vector<int> occupied;         // sections with an axle count
    bool lastSectionHasSwitch = false;
    // Gives section 0 the same timetable position as section 4 and puts axles on section 4.
    // Section 0 itself stays free unless it is listed in occupied, so the train is found only
    // through the shared line.
    bool trainOnApproachLine = false;
    // Takes effect only while a route is locked, because it is written together with the lock
    // attributes.
    uint32_t markFlags = 0;            // added to the route's sections
    // -1 leaves the receiving track without a post of its own.
    int lastSectionPost = 0;
    // Inserted straight after the closing quote of the Flags attribute, so the text has to begin
    // with a space.
    std::string postExtra;             // further attributes and children of post 0
    std::string automations;

    // Builds the panel text from the current field values. Changing a field after the text has
    // been loaded has no effect on the running station.
    std::string Xml() const
    {
        const uint32_t kind = routeLocked == 1 ? sfShuntingRoute : sfTrainRoute;
        // Returns at the first match, so a section listed twice still gets a single AxleCount
        // attribute; a free section gets no attribute at all.
        auto axles = [&](int s) {
            for (int o : occupied)
                if (o == s)
                    return std::string(" AxleCount=\"2\"");
            return std::string();
        };
        // Links the sections into a chain through their neighbours: section 1 gets (-1, 2),
        // section 2 gets (1, 3) and section 3 gets (2, -1), where -1 marks an end of the route.
        // All three name signal 0 as their owner.
        auto locked = [&](int prev, int next, uint32_t extra) {
            if (routeLocked < 0)
                return std::string();
            return " Flags=\"" + Num(sfOdd | kind | extra | markFlags) + "\" RouteSignal=\"0\" RouteNumber=\"" +
                   Num(routeLocked) + "\" PreviousInRoute=\"" + Num(prev) + "\" NextInRoute=\"" + Num(next) + "\"";
        };
        const std::string graph = R"( TimeTableStation="1" TimeTableYard="0" TimeTableTrackLine="2")";
        std::string sections =
            "<Section ID=\"0\" Name=\"НП\" EC=\"0\"" + std::string(trainOnApproachLine ? graph : "") + axles(0) + "/>" +
            "<Section ID=\"1\" Name=\"1СП\" EC=\"0\" Switch1=\"0\"" + locked(-1, 2, sfFirstAfterSignal) + axles(1) +
            "/>" + "<Section ID=\"2\" Name=\"3СП\" EC=\"0\"" + locked(1, 3, 0) + axles(2) + "/>" +
            "<Section ID=\"3\" Name=\"IП\" EC=\"" + Num(lastSectionPost) + "\"" +
            (lastSectionHasSwitch ? " Switch1=\"1\"" : "") + locked(2, -1, 0) + axles(3) + "/>" +
            "<Section ID=\"4\" Name=\"ЧП\" EC=\"0\"" + graph + (trainOnApproachLine ? " AxleCount=\"4\"" : "") + "/>";
        // Both routes run over the same three sections, so a difference in cancel behaviour
        // between them comes from the kind of route and not from its geometry.
        const std::string routes = "<Routes><Route ID=\"0\" EC=\"0\" Name=\"Н-I\" Descriptor=\"Н I\" Flags=\"" +
                                   Num(rfOdd | rfTrain) + "\">" + RouteSections({1, 2, 3}) +
                                   "</Route><Route ID=\"1\" EC=\"0\" Name=\"Н-I м\" Descriptor=\"н i\" Flags=\"" +
                                   Num(rfOdd | rfShunting) + "\">" + RouteSections({1, 2, 3}) + "</Route></Routes>";
        const std::string signals = "<Signal ID=\"0\" Name=\"Н\" EC=\"0\" SignalType=\"0\" SectionFrom=\"0\" "
                                    "SectionTo=\"1\" Flags=\"" +
                                    Num(signalFlags) + "\" RouteLocked=\"" + Num(routeLocked) + "\">" + routes +
                                    "</Signal>" +
                                    "<Signal ID=\"1\" Name=\"ПН\" EC=\"0\" SignalType=\"4\" SectionTo=\"0\" Flags=\"" +
                                    Num(sgOdd | slYellow) + "\" Repeater=\"-1\"/>";
        // Switch 1 names section 3 in every station, but section 3 names the switch only when
        // lastSectionHasSwitch is set. The occupied-section cases depend on that entry in the
        // section, not on the one in the switch.
        const std::string switches = R"(<Switch ID="0" Name="1" EC="0" Section="1" Flags="1"/>)"
                                     R"(<Switch ID="1" Name="3" EC="0" Section="3" Flags="1"/>)";
        const std::string ecs = "<EC ID=\"0\" Name=\"ЭЦ\" Flags=\"" + Num(postFlags) + "\"" + postExtra +
                                "><Regions/><Ammeter/>" + automations + "</EC>";
        return PanelXml(sections, signals, switches, ecs);
    }
};

class PostCancel : public PostStation {
protected:
    // Calls the post directly, without going through the signal's button, so a test can combine
    // any kind of cancel with any kind of route.
    void Cancel(uint32_t kind) { Post(0).StartRouteCancel(Signal(0), kind); }

    // Strict on purpose: the route counts as locked only if all three sections are locked and
    // still belong to signal 0, and the signal still holds a route. One section released early is
    // enough to give false.
    bool RouteStillLocked() const
    {
        for (int s : {1, 2, 3})
            if (Section(s).RouteSignal != 0 || !Section(s).IsLocked())
                return false;
        return Signal(0).RouteLocked >= 0;
    }
};

TEST_F(PostCancel, DelayFollowsTheButtonTheRouteAndTheLocking)
{
    struct Case {
        const char* what;
        uint32_t lamps;
        bool fullyLocked;
        int route;
        uint32_t kind;
        bool trainOnApproachLine;
        int delay;   // -1: no rule applies
        uint32_t bit;
    };
    // The delay is picked from the button, the route and the locking. Preliminary locking costs 6
    // seconds, but a train on the approach line raises that to 210 for a train route. Full locking
    // costs 210 for a train route and 60 for a shunting route on white. A button of the other
    // kind, or the other white lamp, matches no rule.
    const Case cases[] = {
        {"train button, fully locked train route", slGreen, true, 0, rfTrain, false, 210, efCancel210},
        {"train button, preliminary locking, approach line empty", slGreen, false, 0, rfTrain, false, 6, efCancel6},
        {"train button, preliminary locking, a train on the approach line", slGreen, false, 0, rfTrain, true, 210,
         efCancel210},
        {"shunting button, fully locked shunting route on white", slWhite, true, 1, rfShunting, false, 60,
         efCancel60},
        {"shunting button, preliminary shunting route", slWhite, false, 1, rfShunting, false, 6, efCancel6},
        {"train button on a fully locked shunting route", slWhite, true, 1, rfTrain, false, -1, 0},
        {"shunting button on a fully locked train route", slGreen, true, 0, rfShunting, false, -1, 0},
        {"shunting button, shunting route on the other white lamp", slWhite8, true, 1, rfShunting, false, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RouteStation station;
        station.signalFlags = sgOdd | c.lamps | (c.fullyLocked ? sgFullyLocked : 0);
        station.routeLocked = c.route;
        station.trainOnApproachLine = c.trainOnApproachLine;
        // The previous case left the clock at up to 301 seconds, so it goes back to the start
        // before the new station is loaded and its timers are measured.
        SetTime(0);
        Load(station.Xml());

        Cancel(c.kind);
        // Used only until the first Reload. After that the test asks for Post(0) again instead of
        // relying on an object from before the reload.
        const TEC& post = Post(0);
        EXPECT_FALSE(Signal(0).HasAnyFlag(slPermissive)) << "the signal closes whatever the delay";
        EXPECT_FALSE(post.HasAnyFlag(efGroupCancel));
        // Comparing the masked value, not testing one bit, also proves that no second delay bit
        // was set alongside the expected one.
        EXPECT_EQ(post.Flags & (efCancel6 | efCancel60 | efCancel210), c.bit);
        // Signal and route are remembered even when no rule gives a delay. Such a cancel has names
        // but a zero timer, so it cannot expire.
        EXPECT_EQ(post.CancellingSignal, 0);
        EXPECT_EQ(post.CancellingRoute, c.route);
        if (c.delay < 0) {
            EXPECT_EQ(post.CancellingTimer, 0.0);
            // 300 seconds is past the longest delay of 210. The reload and the further step show
            // that loading does not start a timer for the remembered signal either.
            StepAt(300);
            Reload();
            StepAt(301);
            EXPECT_TRUE(RouteStillLocked()) << "without a delay the route waits for another release";
            continue;
        }
        EXPECT_NEAR(SecondsAfterStart(post.CancellingTimer), c.delay, 1e-3);

        // The expiry is bracketed by a tenth of a second on each side, for example 209.9 and
        // 210.1. The reload in between requires the running timer and the locks to survive it.
        StepAt(c.delay - 0.1);
        Reload();
        EXPECT_GT(Post(0).CancellingTimer, 0.0);
        EXPECT_TRUE(RouteStillLocked());
        for (int s : {1, 2, 3})
            EXPECT_EQ(Section(s).TimeToUnlocking, 0.0) << s;

        // Expiry comes in two stages. This step ends the cancel and only starts the release timers
        // of the sections; the locks themselves go later.
        StepAt(c.delay + 0.1);
        EXPECT_EQ(Post(0).CancellingTimer, 0.0);
        EXPECT_EQ(Post(0).CancellingSignal, -1);
        EXPECT_EQ(Post(0).CancellingRoute, -1);
        EXPECT_FALSE(Post(0).HasAnyFlag(efCancel6 | efCancel60 | efCancel210));
        EXPECT_FALSE(Signal(0).HasAnyFlag(sgFullyLocked));
        for (int s : {1, 2, 3})
            EXPECT_GT(Section(s).TimeToUnlocking, 0.0) << "section " << s << " starts its release";

        // 1.4 seconds after the expiry step the section timers have run out. With the 6 second
        // delay, the release starts at 6.1 and the route is gone at 7.5. The signal loses its
        // route along with the sections.
        StepAt(c.delay + 1.5);
        for (int s : {1, 2, 3})
            EXPECT_FALSE(Section(s).IsLocked()) << s;
        EXPECT_EQ(Signal(0).RouteLocked, -1);
    }
}

TEST_F(PostCancel, AnOccupiedRouteSectionKeepsTheRouteUnlessItIsAnUnswitchedEnd)
{
    struct Case {
        const char* what;
        std::vector<int> occupied;
        bool lastHasSwitch;
        bool started;
    };
    // Axles on a route section prevent the cancel, with one exception: the last section may be
    // occupied if it has no switch, as with a train standing on the receiving track. Section 0
    // lies before the signal and does not count.
    const Case cases[] = {
        {"all free", {}, false, true},
        {"approach occupied (not a route section)", {0}, false, true},
        {"first section occupied", {1}, false, false},
        {"intermediate section occupied", {2}, false, false},
        {"unswitched receiving track occupied", {3}, false, true},
        {"switched last section occupied", {3}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RouteStation station;
        station.occupied = c.occupied;
        station.lastSectionHasSwitch = c.lastHasSwitch;
        SetTime(0);
        Load(station.Xml());
        Cancel(rfTrain);
        // Closing the signal and spending the group cancel do not depend on the occupation. In the
        // occupied cases the press still has these two effects, and only the timed release fails
        // to start.
        EXPECT_FALSE(Signal(0).HasAnyFlag(slPermissive));
        EXPECT_FALSE(Post(0).HasAnyFlag(efGroupCancel));
        EXPECT_EQ(Post(0).CancellingTimer > 0, c.started);
        EXPECT_EQ(Post(0).CancellingSignal, c.started ? 0 : -1);
        EXPECT_EQ(Post(0).HasAnyFlag(efCancel210), c.started);
        // One second past the 210 second delay, where a started cancel has just begun to release
        // its sections and a refused one has done nothing.
        StepAt(211);
        EXPECT_TRUE(Signal(0).RouteLocked == 0 && Section(2).IsLocked()) << "the route is still locked a step later";
        EXPECT_EQ(Section(2).TimeToUnlocking > 0, c.started);
    }
}

TEST_F(PostCancel, RefusedPressesChangeNothingAndKeepTheGroupCancelArmed)
{
    struct Case {
        const char* what;
        int signal;
        uint32_t lamps;
    };
    const Case cases[] = {
        {"closed signal", 0, slRed},
        // A warning signal shows proceed without a route of its own: there is no route to cancel.
        {"open warning signal without a locked route", 1, slYellow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RouteStation station;
        // In the warning signal case signal 0 stays green with its route locked, so the test also
        // shows that the press on signal 1 does not reach the neighbouring route.
        station.signalFlags = sgOdd | sgFullyLocked | (c.signal == 0 ? c.lamps : slGreen);
        Load(station.Xml());
        const uint32_t signalFlags = Signal(c.signal).Flags;
        Post(0).StartRouteCancel(Signal(c.signal), rfTrain);
        EXPECT_EQ(Signal(c.signal).Flags, signalFlags);
        // Compares the whole flag word: the group cancel is still armed and no delay bit has
        // appeared. This differs from an occupied route, where the press uses the group cancel up.
        EXPECT_EQ(Post(0).Flags, efGroupCancel);
        EXPECT_EQ(Post(0).CancellingTimer, 0.0);
        EXPECT_EQ(Post(0).CancellingSignal, -1);
        EXPECT_EQ(Post(0).CancellingRoute, -1);
        EXPECT_TRUE(RouteStillLocked());
    }
}

TEST_F(PostCancel, GroupCancelTogglesOnlyWhileNoCancelRuns)
{
    RouteStation station;
    station.postFlags = 0;
    Load(station.Xml());
    TEC& post = Post(0);
    post.ToggleGroupCancel();
    EXPECT_TRUE(post.HasAnyFlag(efGroupCancel));
    post.ToggleGroupCancel();
    EXPECT_FALSE(post.HasAnyFlag(efGroupCancel));
    post.ToggleGroupCancel();
    // The third toggle armed the group cancel again, and this call spends it. The next toggle
    // therefore starts from a cleared flag, and finding it still cleared proves the refusal.
    Cancel(rfTrain);
    // Without a running timer the refusal below would be tested under the wrong condition, so the
    // test stops here.
    ASSERT_GT(post.CancellingTimer, 0.0);
    post.ToggleGroupCancel();
    EXPECT_FALSE(post.HasAnyFlag(efGroupCancel)) << "refused while the cancel runs";
    StepAt(211);
    post.ToggleGroupCancel();
    EXPECT_TRUE(Post(0).HasAnyFlag(efGroupCancel)) << "allowed again after the expiry";
}

// The cancel of an automatic signal ends its automation; the automation stays switched on.
TEST_F(PostCancel, CancelOfAnAutomaticSignalEndsItsAutomation)
{
    for (const uint32_t lamps : {uint32_t(slGreen), uint32_t(slRed)}) {
        SCOPED_TRACE(lamps == slGreen ? "open" : "closed");
        RouteStation station;
        // The signal, its sections and the post are all written as an active automation would
        // leave them, because the test does not switch the automation on itself.
        station.signalFlags = sgOdd | sgAutomatic | sgFullyLocked | lamps;
        station.markFlags = sfAutomatic;
        station.postFlags = efGroupCancel | efHasAutomations | efAutomation1On | efAutomation1Active;
        station.automations =
            R"(<Automations><Automation1><Route RouteSignal="0" RouteNumber="0"/></Automation1><Automation2/></Automations>)";
        Load(station.Xml());
        // Set to a real route number so that the -1 expected later can only come from the cancel.
        Signal(0).RouteToSetting = 0;
        Cancel(rfTrain);
        const TEC& post = Post(0);
        EXPECT_FALSE(post.HasAnyFlag(efAutomation1Active));
        EXPECT_TRUE(post.HasAnyFlag(efAutomation1On));
        // Here the group cancel is spent even on a red signal. A press on a closed signal that is
        // not automatic is refused and leaves it armed.
        EXPECT_FALSE(post.HasAnyFlag(efGroupCancel));
        EXPECT_FALSE(Signal(0).HasAnyFlag(sgAutomatic));
        EXPECT_EQ(Signal(0).RouteToSetting, -1);
        for (int s : {1, 2, 3})
            EXPECT_FALSE(Section(s).HasAnyFlag(sfAutomatic)) << s;
        EXPECT_EQ(post.CancellingTimer > 0, lamps == slGreen) << "only an open signal's route is cancelled";
    }
}

// Through the panel's buttons: group cancel, the signal's button starts the cancel; the same
// button pressed again before the expiry reopens the intact route and stops the cancel.
TEST_F(PostCancel, SignalButtonAfterGroupCancelStartsTheCancelAndASecondPressStopsIt)
{
    RouteStation station;
    station.postFlags = 0;
    Load(station.Xml());
    Post(0).ToggleGroupCancel();
    // With the group cancel armed the button starts a cancel instead of its usual action, and the
    // train kind on a fully locked train route gives 210 seconds.
    Signal(0).PressButton(rfTrain);
    EXPECT_TRUE(Post(0).HasAnyFlag(efCancel210));
    EXPECT_FALSE(Signal(0).IsOpen());
    StepAt(100);
    Reload();
    // The first press used up the group cancel, so this one acts as an ordinary press on a signal
    // whose route is still intact.
    Signal(0).PressButton(rfTrain);
    EXPECT_EQ(Post(0).CancellingTimer, 0.0);
    EXPECT_EQ(Post(0).CancellingSignal, -1);
    // The stopped cancel would have expired at 210. Stepping past that moment shows that no timer
    // kept running in the background.
    StepAt(211);
    EXPECT_TRUE(RouteStillLocked());
    EXPECT_EQ(Section(1).TimeToUnlocking, 0.0);
}

TEST_F(PostCancel, ClearCancelEndsARunningCancel)
{
    Load(RouteStation().Xml());
    Cancel(rfTrain);
    ASSERT_TRUE(Post(0).HasAnyFlag(efCancel210));
    Post(0).ClearCancel();
    EXPECT_EQ(Post(0).CancellingTimer, 0.0);
    EXPECT_EQ(Post(0).CancellingSignal, -1);
    EXPECT_EQ(Post(0).CancellingRoute, -1);
    EXPECT_FALSE(Post(0).HasAnyFlag(efCancel6 | efCancel60 | efCancel210));
    // Past the 210 seconds at which the cleared cancel would have begun the release.
    StepAt(211);
    EXPECT_TRUE(RouteStillLocked());
    EXPECT_EQ(Section(1).TimeToUnlocking, 0.0);
}

// A file may name a signal or route that is not there; the expiry then only ends the cancel.
TEST_F(PostCancel, ExpiryOfACancelNamingNoRouteOnlyEndsIt)
{
    // The station has signals 0 and 1, and signal 0 has routes 0 and 1. The pairs cover a missing
    // signal (-1 and 7) and a missing route (-1 and 5), each both below and above the valid range.
    const struct {
        int signal, route;
    } cases[] = {{-1, 0}, {7, 0}, {0, -1}, {0, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.signal << "/" << c.route);
        RouteStation station;
        station.signalFlags = sgOdd | sgFullyLocked | slRed;
        station.postFlags = efCancel6;
        // The cancel is written into the file as already running. The timer is stored as an
        // absolute moment, here six seconds after the start, and not as a remaining duration.
        station.postExtra = " CancellingTimer=\"" + hv::FormatFloat(hv::IncSecond(Start, 6)) +
                            "\" CancellingSignal=\"" + Num(c.signal) + "\" CancellingRoute=\"" + Num(c.route) + "\"";
        Load(station.Xml());
        StepAt(6.1);
        EXPECT_EQ(Post(0).CancellingTimer, 0.0);
        EXPECT_FALSE(Post(0).HasAnyFlag(efCancel6));
        EXPECT_EQ(Section(1).TimeToUnlocking, 0.0);
        // The route that really is locked must not be released in place of the one that could not
        // be found.
        EXPECT_TRUE(RouteStillLocked());
    }
}

// ---- Artificial release ----

class PostArtificialRelease : public PostStation {};

TEST_F(PostArtificialRelease, ButtonWithoutMarksOnlyCounts)
{
    RouteStation station;
    station.postExtra = " Counter=\"4\"";
    station.postFlags = 0;
    Load(station.Xml());
    TEC& post = Post(0);
    // Pressing lights the counter, and letting the button go advances it, here from 4 to 5. With
    // no section marked the press leaves the release timer at zero.
    post.ArtificialReleaseButton();
    EXPECT_TRUE(post.CounterLit);
    EXPECT_EQ(post.IRTimer, 0.0);
    post.CounterButtonUp();
    EXPECT_EQ(post.Counter, 5);
    // Well past the 210 seconds of a real release, so a timer started by mistake would have
    // unlocked the section by now.
    StepAt(300);
    EXPECT_TRUE(Section(1).IsLocked());
}

TEST_F(PostArtificialRelease, MarkedSectionsAreReleasedOnTheTimer)
{
    RouteStation station;
    station.signalFlags = sgOdd | slRed;
    station.postFlags = efArtificialRelease;
    station.markFlags = sfArtificialRelease;
    station.lastSectionPost = -1;   // a receiving track of no post, marked with the section before it
    Load(station.Xml());
    Post(0).ArtificialReleaseButton();
    EXPECT_NEAR(SecondsAfterStart(Post(0).IRTimer), 210, 1e-3);
    // If the second press restarted the timer, it would end at 215 instead of 210.
    SetTime(5);
    Post(0).ArtificialReleaseButton();
    EXPECT_NEAR(SecondsAfterStart(Post(0).IRTimer), 210, 1e-3) << "a second press does not restart it";

    StepAt(209.9);
    Reload();
    for (int s : {1, 2, 3})
        EXPECT_TRUE(Section(s).HasAnyFlag(sfArtificialRelease) && Section(s).IsLocked()) << s;

    // Unlike a route cancel, the artificial release unlocks the sections within the step that sees
    // the timer expire, with no further release time for each section.
    StepAt(210.1);
    for (int s : {1, 2, 3}) {
        EXPECT_FALSE(Section(s).IsLocked()) << s;
        EXPECT_FALSE(Section(s).HasAnyFlag(sfArtificialRelease)) << s;
    }
    EXPECT_FALSE(Post(0).HasAnyFlag(efArtificialRelease));
    EXPECT_EQ(Post(0).IRTimer, 0.0);
}

// The whole path: sections marked by their buttons, the post's button, and a train entering a
// marked section before the release, which abandons it for every section of the post.
TEST_F(PostArtificialRelease, OccupationOfAMarkedSectionAbandonsTheRelease)
{
    RouteStation station;
    station.signalFlags = sgOdd | slRed;
    station.postFlags = 0;
    Load(station.Xml());
    // Marking a section also raises the flag on its post, and that flag is what lets the post's
    // button start the timer.
    Section(1).ArtificialRelease();
    Section(2).ArtificialRelease();
    ASSERT_TRUE(Post(0).HasAnyFlag(efArtificialRelease));
    Post(0).ArtificialReleaseButton();
    ASSERT_GT(Post(0).IRTimer, 0.0);
    StepAt(100);
    // The section becomes occupied at 100 seconds with 110 still to run. Section 1 stays free, yet
    // it loses its mark as well.
    Section(2).ToggleOccupied();
    EXPECT_FALSE(Post(0).HasAnyFlag(efArtificialRelease));
    EXPECT_EQ(Post(0).IRTimer, 0.0);
    EXPECT_FALSE(Section(1).HasAnyFlag(sfArtificialRelease));
    EXPECT_FALSE(Section(2).HasAnyFlag(sfArtificialRelease));
    // The abandoned timer would have ended at 210, so section 1 being locked now shows that it no
    // longer acts.
    StepAt(211);
    EXPECT_TRUE(Section(1).IsLocked());
}

TEST_F(PostArtificialRelease, AbandonedReleaseRemovesTheMarksAndKeepsTheLocks)
{
    RouteStation station;
    station.signalFlags = sgOdd | slRed;
    station.postFlags = efArtificialRelease;
    station.markFlags = sfArtificialRelease;
    station.lastSectionPost = -1;
    Load(station.Xml());
    // Section 0 is outside the route and carries no flags from the file, so the mark and the lock
    // flags are added by hand.
    Section(0).IncludeFlags(sfArtificialRelease | sfOdd | sfTrainRoute);
    Section(0).EC = 5;   // marked by another post: not this post's to abandon
    Post(0).ArtificialReleaseButton();

    // False abandons the release: the marks, the post's flag and the timer go, and the locks stay.
    // The receiving track belongs to no post and is cleared too, while section 0 names another
    // post and keeps its mark.
    Post(0).FinishArtificialRelease(false);
    for (int s : {1, 2, 3}) {
        EXPECT_FALSE(Section(s).HasAnyFlag(sfArtificialRelease)) << s;
        EXPECT_TRUE(Section(s).IsLocked()) << s;
    }
    EXPECT_TRUE(Section(0).HasAnyFlag(sfArtificialRelease));
    EXPECT_FALSE(Post(0).HasAnyFlag(efArtificialRelease));
    EXPECT_EQ(Post(0).IRTimer, 0.0);
    StepAt(211);
    EXPECT_TRUE(Section(1).IsLocked()) << "the timer was stopped";
}

// ---- Typing reset ----

class PostTyping : public PostStation {};

TEST_F(PostTyping, ResetAbandonsTheTypedRouteOfThisPostOnly)
{
    struct SignalCase {
        int ec;
        uint32_t flags;
        int routeToSetting;
        uint32_t flagsAfter;
        int routeToSettingAfter;
    };
    // A reset takes the pressed and marked flags from this post's signals and sets the route in
    // setting to -1. An automatic signal is left as it is, flags and route included.
    const SignalCase signals[] = {
        {0, sgOdd | sgPressed, 0, sgOdd, -1},
        {0, sgOdd | sgMarked, -1, sgOdd, -1},
        {0, sgOdd | sgAutomatic | sgPressed, 0, sgOdd | sgAutomatic | sgPressed, 0},   // automatic: kept
        {1, sgOdd | sgPressed, 0, sgOdd | sgPressed, 0},                               // another post's
    };
    struct SwitchCase {
        int ec;
        uint32_t flags;
        uint32_t flagsAfter;
    };
    // A need bit is dropped whether or not a key is turned. A request is dropped only when no key
    // is turned, because a turned key keeps asking for its position. In the fourth row the need
    // goes and the request stays.
    const SwitchCase switches[] = {
        {0, swCommandPlus | swNeedMinus | swRequestMinus, swCommandPlus},
        {0, swCommandPlus | swNeedPlus | swRequestPlus | swRequestMinus, swCommandPlus},
        {0, swCommandMinus | swKeyPlus | swRequestPlus, swCommandMinus | swKeyPlus | swRequestPlus},
        {0, swCommandPlus | swKeyMinus | swRequestMinus | swNeedMinus, swCommandPlus | swKeyMinus | swRequestMinus},
        {1, swCommandPlus | swNeedMinus | swRequestMinus, swCommandPlus | swNeedMinus | swRequestMinus},
    };
    std::string signalXml, switchXml;
    // The row index serves as the ID, so Signal(i) and Switch(i) can be checked against row i
    // further down.
    for (size_t i = 0; i < std::size(signals); ++i)
        signalXml += "<Signal ID=\"" + Num(i) + "\" EC=\"" + Num(signals[i].ec) + "\" Flags=\"" +
                     Num(signals[i].flags) + "\" RouteToSetting=\"" + Num(signals[i].routeToSetting) + "\"/>";
    for (size_t i = 0; i < std::size(switches); ++i)
        switchXml += "<Switch ID=\"" + Num(i) + "\" EC=\"" + Num(switches[i].ec) + "\" Flags=\"" +
                     Num(switches[i].flags) + "\"/>";
    // Post 0 has typing flags and cancel modes set together. The reset must remove the direction
    // and the kind of route and leave both cancel modes alone.
    const std::string post0 = "<EC ID=\"0\" Flags=\"" + Num(efOdd | efTrain | efSettingCancel | efGroupCancel) +
                              "\" RouteSignal=\"0\" RouteDescriptor=\"Н Ч1\"><Regions/><Ammeter/></EC>";
    const std::string post1 = "<EC ID=\"1\" Flags=\"" + Num(efEven | efShunting) +
                              "\" RouteSignal=\"3\" RouteDescriptor=\"м1\"><Regions/><Ammeter/></EC>";
    Load(PanelXml("", signalXml, switchXml, post0 + post1));

    Post(0).ResetRouteSetting();
    EXPECT_EQ(Post(0).RouteSignal, -1);
    EXPECT_EQ(Post(0).RouteDescriptor, "");
    EXPECT_EQ(Post(0).Flags, efSettingCancel | efGroupCancel);
    EXPECT_EQ(Post(1).RouteDescriptor, "м1");
    for (size_t i = 0; i < std::size(signals); ++i) {
        EXPECT_EQ(Signal(i).Flags, signals[i].flagsAfter) << "signal " << i;
        EXPECT_EQ(Signal(i).RouteToSetting, signals[i].routeToSettingAfter) << "signal " << i;
    }
    for (size_t i = 0; i < std::size(switches); ++i)
        EXPECT_EQ(Switch(i).Flags, switches[i].flagsAfter) << "switch " << i;
}

TEST_F(PostTyping, SettingCancelResetsOnlyARouteBeingTyped)
{
    // No typing flags, a direction with a kind, and a kind alone. The last value shows that one
    // flag is enough for a route to count as being typed.
    for (const uint32_t typing : {uint32_t(0), efOdd | efTrain, uint32_t(efShunting)}) {
        SCOPED_TRACE(typing);
        const std::string post = "<EC ID=\"0\" Flags=\"" + Num(typing) +
                                 "\" RouteSignal=\"0\" RouteDescriptor=\"Н\"><Regions/><Ammeter/></EC>";
        Load(PanelXml("", R"(<Signal ID="0" EC="0" Flags="257" RouteToSetting="-1"/>)", "", post));
        Post(0).ToggleSettingCancel();
        EXPECT_TRUE(Post(0).HasAnyFlag(efSettingCancel));
        // With nothing being typed the button only switches the mode on; the pressed signal and
        // the post's chosen signal stay as they were.
        EXPECT_EQ(Signal(0).HasAnyFlag(sgPressed), typing == 0);
        EXPECT_EQ(Post(0).RouteSignal, typing == 0 ? 0 : -1);
        Post(0).ToggleSettingCancel();
        EXPECT_FALSE(Post(0).HasAnyFlag(efSettingCancel));
    }
}

TEST_F(PostTyping, WaitingSignalsTurnFromPressedToMarked)
{
    Load(PanelXml("",
                  "<Signal ID=\"0\" EC=\"0\" Flags=\"" + Num(sgPressed) + "\" RouteToSetting=\"-1\"/>" +
                      "<Signal ID=\"1\" EC=\"0\" Flags=\"" + Num(sgPressed) + "\" RouteToSetting=\"2\"/>" +
                      "<Signal ID=\"2\" EC=\"1\" Flags=\"" + Num(sgPressed) + "\" RouteToSetting=\"-1\"/>" +
                      "<Signal ID=\"3\" EC=\"0\" Flags=\"0\" RouteToSetting=\"-1\"/>",
                  "", "<EC ID=\"0\"><Regions/><Ammeter/></EC><EC ID=\"1\"><Regions/><Ammeter/></EC>"));
    // Only a pressed signal of this post with no route in setting is changed, and the pressed flag
    // is replaced, not joined, by the marked one. Signals 1 to 3 each miss one of these
    // conditions.
    Post(0).PromoteWaitingSignals();
    EXPECT_EQ(Signal(0).Flags, sgMarked);
    EXPECT_EQ(Signal(1).Flags, sgPressed) << "its own route is in setting";
    EXPECT_EQ(Signal(2).Flags, sgPressed) << "another post's";
    EXPECT_EQ(Signal(3).Flags, 0u);
}

// ---- Switch power ----

class PostSwitchPower : public PostStation {
protected:
    // Switch 0 of post 0 is moving, switch 1 of post 0 lies at plus with its key turned to minus,
    // switch 2 of post 1 is moving.
    void SetUp() override
    {
        PostStation::SetUp();
        // 100 seconds is far beyond the last step of these tests, at 11 seconds, so a moving
        // switch cannot finish by itself and hide the effect of the cut.
        const std::string far = hv::FormatFloat(hv::IncSecond(Start, 100));
        // The counters have to agree with the switches: each post has one moving switch and an
        // ammeter count of 1, and the panel's SwitchingCount is 2. A cut lowers the ammeter count,
        // so a wrong starting value would spoil the later checks.
        Load(PanelXml(
            "",
            "",
            "<Switch ID=\"0\" EC=\"0\" ControlledState=\"3\" TimeToSwitching=\"" + far + "\" Flags=\"" +
                Num(swCommandPlus | swMotorOn) + "\"/>" + "<Switch ID=\"1\" EC=\"0\" ControlledState=\"0\" Flags=\"" +
                Num(swCommandPlus | swKeyMinus) + "\"/>" +
                "<Switch ID=\"2\" EC=\"1\" ControlledState=\"4\" TimeToSwitching=\"" + far + "\" Flags=\"" +
                Num(swCommandMinus | swMotorOn) + "\"/>",
            R"(<EC ID="0"><Regions/><Ammeter State="2" Current="4" SwitchesCount="1"/></EC>)"
            R"(<EC ID="1"><Regions/><Ammeter State="2" Current="4" SwitchesCount="1"/></EC>)",
            R"(SwitchingCount="2")"));
    }
};

TEST_F(PostSwitchPower, CutStopsTheMovingSwitchesOfThePostAfterTwiceFiveSeconds)
{
    Post(0).SwitchPowerButton();
    EXPECT_TRUE(Post(0).HasAnyFlag(efPowerCut));
    EXPECT_NEAR(SecondsAfterStart(Post(0).SwitchesOffTimer), 10, 1e-3);

    // Just before the ten seconds the cut is ordered but not in force: the first flag is set, the
    // second is not, and the motor still runs.
    StepAt(9.9);
    Reload();
    EXPECT_FALSE(Post(0).HasAnyFlag(efPowerOff));
    EXPECT_EQ(Switch(0).ControlledState, csMovingPlus);

    StepAt(10.1);
    EXPECT_TRUE(Post(0).HasAllFlags(efPowerCut | efPowerOff));
    EXPECT_EQ(Post(0).SwitchesOffTimer, 0.0);
    EXPECT_EQ(Switch(0).ControlledState, csNoControl);
    EXPECT_FALSE(Switch(0).HasAnyFlag(swMotorOn));
    EXPECT_EQ(Switch(0).TimeToSwitching, 0.0);
    // Stopping the switch also takes its motor off the ammeter. The count goes from 1 to 0, which
    // is why the needle starts to fall.
    EXPECT_EQ(Post(0).Ammeter.SwitchesCount, 0);
    EXPECT_EQ(Post(0).Ammeter.State, asFalling);
    EXPECT_EQ(Switch(1).ControlledState, csPlus) << "a switch at rest is left alone";
    EXPECT_EQ(Switch(2).ControlledState, csMovingMinus) << "another post keeps its power";

    Reload();
    EXPECT_TRUE(Post(0).HasAnyFlag(efPowerOff));
    // The second press restores the power and re-issues every key of the post.
    Post(0).SwitchPowerButton();
    EXPECT_FALSE(Post(0).HasAnyFlag(efPowerCut | efPowerOff));
    // Switch 1 lies at plus with its key at minus, so issuing the key again produces a request for
    // minus.
    EXPECT_TRUE(Switch(1).HasAnyFlag(swRequestMinus));
}

TEST_F(PostSwitchPower, WithoutPowerAThrowEndsWithoutControlUntilThePowerReturns)
{
    Post(0).SwitchPowerButton();
    StepAt(10.1);
    ASSERT_TRUE(Post(0).HasAnyFlag(efPowerOff));
    // The key is accepted while the power is off. The throw begins and ends within the next step:
    // control is lost, no motor runs, and the switch does not go back to plus.
    Switch(1).SetKey(skMinus, true);
    StepAt(10.2);
    EXPECT_EQ(Switch(1).ControlledState, csNoControl) << "the points stay where they are";
    EXPECT_FALSE(Switch(1).HasAnyFlag(swMotorOn));

    Post(0).SwitchPowerButton();
    Switch(1).SetKey(skPlus, true);
    StepAt(10.3);
    EXPECT_EQ(Switch(1).ControlledState, csMovingPlus) << "with the power back the motor runs";
    EXPECT_TRUE(Switch(1).HasAnyFlag(swMotorOn));
    // The cut brought the count to 0 by stopping switch 0, so the 1 here is the motor of switch 1
    // alone.
    EXPECT_EQ(Post(0).Ammeter.SwitchesCount, 1);
}

TEST_F(PostSwitchPower, SecondPressBeforeTheCutRestoresAtOnce)
{
    Post(0).SwitchPowerButton();
    // Three seconds into the ten second delay, so the power has not gone off yet and the second
    // press only has to withdraw the order.
    StepAt(3);
    Post(0).SwitchPowerButton();
    EXPECT_EQ(Post(0).SwitchesOffTimer, 0.0);
    EXPECT_FALSE(Post(0).HasAnyFlag(efPowerCut | efPowerOff));
    // The withdrawn cut was due at 10. Switch 0 must still be moving after that moment.
    StepAt(11);
    EXPECT_FALSE(Post(0).HasAnyFlag(efPowerOff));
    EXPECT_EQ(Switch(0).ControlledState, csMovingPlus);
}

// ---- Automation ----

class PostAutomation : public PostStation {
protected:
    // Signals 0 and 1 of post 0, each with routes 0 and 1 over their own sections; Automation1
    // holds route 0 of both, Automation2 holds what the test gives.
    void LoadWith(uint32_t lamps1, int routeLocked1, const std::string& automation1Extra = {},
                  const std::string& automation2 = {})
    {
        std::string sections;
        for (int s = 0; s < 4; ++s)
            sections += "<Section ID=\"" + Num(s) + "\" EC=\"0\"/>";
        // Route 0 covers two sections and route 1 only the first of them. With first sections 0
        // and 2 the two signals share no section, so marks left by one cannot be mistaken for the
        // other's.
        auto signal = [&](int id, uint32_t lamps, int locked, int firstSection) {
            return "<Signal ID=\"" + Num(id) + "\" EC=\"0\" Flags=\"" + Num(sgOdd | lamps) + "\" RouteLocked=\"" +
                   Num(locked) + "\"><Routes><Route ID=\"0\">" + RouteSections({firstSection, firstSection + 1}) +
                   "</Route><Route ID=\"1\">" + RouteSections({firstSection}) + "</Route></Routes></Signal>";
        };
        const std::string post = "<EC ID=\"0\" Flags=\"" + Num(efHasAutomations) +
                                 "\"><Regions/><Ammeter/><Automations><Automation1>"
                                 "<Route RouteSignal=\"0\" RouteNumber=\"0\"/><Route RouteSignal=\"1\" "
                                 "RouteNumber=\"0\"/>" +
                                 automation1Extra + "</Automation1><Automation2>" + automation2 +
                                 "</Automation2></Automations></EC>";
        // Signal 0 is open on its route 0 in every case, so whether list 1 can become active
        // depends on signal 1 and on the extra entries.
        Load(PanelXml(sections, signal(0, slGreen, 0, 0) + signal(1, lamps1, routeLocked1, 2), "", post));
    }

    // Two signals and four sections give at most 6. Any number between 0 and 6 would mean that an
    // automation was applied only in part.
    int AutomaticCount() const
    {
        int n = 0;
        for (int i = 0; i < 2; ++i)
            n += Signal(i).HasAnyFlag(sgAutomatic);
        for (int s = 0; s < 4; ++s)
            n += Section(s).HasAnyFlag(sfAutomatic);
        return n;
    }
};

TEST_F(PostAutomation, SwitchedOnOnlyBecomesActiveWhenEveryRouteIsOpen)
{
    struct Case {
        const char* what;
        uint32_t lamps1;
        int locked1;
        std::string extra;
        bool active;
    };
    // The extra entries come after two valid ones. Marking signals while walking through the list
    // would leave them automatic once the bad entry is found, so the whole list has to be checked
    // first.
    const Case cases[] = {
        {"both routes open", slGreen, 0, "", true},
        {"second signal closed", slRed, 0, "", false},
        {"second signal open on another route", slGreen, 1, "", false},
        {"an entry naming no signal", slGreen, 0, R"(<Route RouteSignal="9" RouteNumber="0"/>)", false},
        {"an entry naming no route", slGreen, 0, R"(<Route RouteSignal="0" RouteNumber="-1"/>)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadWith(c.lamps1, c.locked1, c.extra);
        Post(0).ToggleAutomation1();
        EXPECT_TRUE(Post(0).HasAnyFlag(efAutomation1On));
        EXPECT_EQ(Post(0).HasAnyFlag(efAutomation1Active), c.active);
        EXPECT_EQ(AutomaticCount(), c.active ? 6 : 0) << "all or nothing";
        Reload();
        EXPECT_EQ(AutomaticCount(), c.active ? 6 : 0);

        // Makes the cancel visible: an active automation resets this to -1 when switched off,
        // while one that was only switched on leaves the 0 in place.
        Signal(0).RouteToSetting = 0;
        Post(0).ToggleAutomation1();
        EXPECT_FALSE(Post(0).HasAnyFlag(efAutomation1On | efAutomation1Active));
        EXPECT_EQ(AutomaticCount(), 0);
        // Only an active automation is cancelled when switched off.
        EXPECT_EQ(Signal(0).RouteToSetting, c.active ? -1 : 0);
    }
}

TEST_F(PostAutomation, TheTwoListsAreIndependentAndAnEmptyListIsActiveAtOnce)
{
    LoadWith(slGreen, 0);
    // List 2 has no entries, so no route can keep it from becoming active, and it has nothing to
    // mark.
    Post(0).ToggleAutomation2();
    EXPECT_TRUE(Post(0).HasAllFlags(efAutomation2On | efAutomation2Active));
    EXPECT_FALSE(Post(0).HasAnyFlag(efAutomation1On | efAutomation1Active));
    EXPECT_EQ(AutomaticCount(), 0);
    Post(0).ToggleAutomation1();
    EXPECT_EQ(AutomaticCount(), 6);
    Post(0).ToggleAutomation2();
    EXPECT_EQ(AutomaticCount(), 6) << "switching list 2 off leaves list 1's routes";
    EXPECT_FALSE(Post(0).HasAnyFlag(efAutomation2On | efAutomation2Active));
}

TEST_F(PostAutomation, UnknownListNumbersDoNothing)
{
    LoadWith(slGreen, 0);
    // Valid lists are 1 and 2. Both calls here, just below and just above that range, return false
    // and change nothing.
    EXPECT_FALSE(Post(0).SetAutomationRoutes(0));
    EXPECT_FALSE(Post(0).SetAutomationRoutes(3));
    Post(0).CancelAutomationRoutes(-1);
    EXPECT_EQ(AutomaticCount(), 0);
    EXPECT_TRUE(Post(0).SetAutomationRoutes(1));
    // List 2 is empty here, so cancelling it leaves the six marks made by list 1.
    Post(0).CancelAutomationRoutes(2);
    EXPECT_EQ(AutomaticCount(), 6);
    Post(0).CancelAutomationRoutes(1);
    EXPECT_EQ(AutomaticCount(), 0);
}

// ---- The post's step runs its ammeter ----

TEST_F(PostStation, PanelStepMovesTheNeedleOfEveryPost)
{
    Load(PanelXml("", "", "", "<EC ID=\"0\"><Regions/><Ammeter/></EC><EC ID=\"1\"><Regions/><Ammeter/></EC>"));
    Post(1).Ammeter.MotorOn();
    // Each step moves the needle by one, so three steps bring it to 3, still below the limit of 4
    // where it would stop. Post 0 has no motor running and shows that the posts do not share a
    // needle.
    for (int tick = 1; tick <= 3; ++tick)
        StepAt(tick * 0.1);
    EXPECT_EQ(Post(1).Ammeter.Current, 3);
    EXPECT_EQ(Post(0).Ammeter.Current, 0);
}

// ---- Region names for the reversal order and the line tasks ----

TEST(ECRegionNames, SuffixOnlyWithTwoOrMoreRegions)
{
    // The element without a name takes a slot as well: the regions get indices 0, 1 and 2, with 1
    // nameless.
    std::unique_ptr<TNativeXml> doc = hv::ParseXmlText(R"(<EC Name="Перегон А-Б"><Regions>
        <Region Name="I путь"/><Empty/><Region Name="II путь"/></Regions><Ammeter/></EC>)");
    TEC two;
    two.LoadFromXml(*doc->Root());
    // The second slot has no name, so only one region is named and the suffix is left out. The
    // first post has finished reading its document before this assignment destroys it.
    doc = hv::ParseXmlText(R"(<EC Name="Перегон А-В"><Regions><Region Name="путь"/><Empty/></Regions><Ammeter/></EC>)");
    TEC one;
    one.LoadFromXml(*doc->Root());

    // An index that names nothing gives the plain post name. This holds for the nameless slot 1,
    // for 5 beyond the end and for -1.
    const struct {
        const TEC* post;
        int region;
        const char* name;
    } cases[] = {
        {&two, 0, "Перегон А-Б (I путь)"}, {&two, 2, "Перегон А-Б (II путь)"}, {&two, 1, "Перегон А-Б"},
        {&two, 5, "Перегон А-Б"},          {&two, -1, "Перегон А-Б"},          {&one, 0, "Перегон А-В"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.post->GetNameWithRegion(c.region), c.name) << c.region;

    // The list keeps the slots, so the chosen line is the region's index.
    TStringList names{"уже в списке"};
    two.GetRegionNames(names);
    // The names are appended after what the list already held, and the nameless region adds an
    // empty line. Dropping that line would shift the second named region from index 2 to 1 and
    // pick the wrong one.
    EXPECT_EQ(names, (TStringList{"уже в списке", "I путь", "", "II путь"}));
}

}  // namespace

/*
 * Exercises how a switch model reacts to keys, routes, locks and motor trouble, from the turned
 * key to the controlled end position. A station is described as XML text, loaded through the
 * fixture, changed by hand or by a key, and then stepped to chosen moments given in seconds. Keys
 * and routes leave request flags on a switch, and the next step either turns them into a motion or
 * drops them. Besides the switch itself, the checks follow state shared by the station: the points
 * flags on track nodes, the ammeter's motor count and the panel's count of switches out of
 * control. Expected arrivals are read back from the model, because motor times vary from throw to
 * throw.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "TrackStation.h"

using namespace trackstation;

namespace {

// The flags say what is commanded, not where the points lie; that comes from the track node, so a
// test that starts at minus must set both. `extra` lands among the attributes and `children`
// inside the element. A `paired` of -1 leaves the switch without a partner.
std::string SwitchXml(int id, const std::string& name, int section, int node, int paired = -1,
                      uint32_t flags = swCommandPlus, const std::string& extra = {}, const std::string& children = {})
{
    return "<Switch ID=\"" + std::to_string(id) + "\" Name=\"" + name + "\" EC=\"0\" Section=\"" +
           std::to_string(section) + "\" TrackNode=\"" + std::to_string(node) + "\" Paired=\"" +
           std::to_string(paired) + "\" Flags=\"" + std::to_string(flags) + "\" PlusText=\"на 1 путь\" " +
           "MinusText=\"на 3 путь\" " + extra + ">" + children + "</Switch>";
}

std::string SectionXml(int id, const std::string& name, int switch1 = -1, const std::string& extra = {})
{
    return "<Section ID=\"" + std::to_string(id) + "\" Name=\"" + name + "\" EC=\"0\" Region=\"0\" Switch1=\"" +
           std::to_string(switch1) + "\" " + extra + "/>";
}

// A single switch "1" with trap switch "7", and the crossover "3/5", whose member "3" lies nearer
// the station axis. Every switch lies controlled at plus in its own section.
TStationXml Throat()
{
    TStationXml xml;
    // IDs, sections, nodes and switches run in parallel here: ID 0 is "1", 1 is "3", 2 is "5" and
    // 3 is "7". The tests refer to switches by these numbers in their XML, so a reordering would
    // break them.
    xml.Sections = SectionXml(0, "1СП", 0) + SectionXml(1, "3СП", 1) + SectionXml(2, "5СП", 2) + SectionXml(3, "7СП", 3);
    // The trap entry names ID 3, which is "7", and needs state 1, which is minus. The pair links
    // must name each other: "3" has Paired 2 and "5" has Paired 1.
    xml.Switches = SwitchXml(0, "1", 0, 0, -1, swCommandPlus | swTrapProtection, {},
                             R"(<TrapSwitch SwitchID="3" NeededState="1"/>)") +
                   SwitchXml(1, "3", 1, 1, 2) + SwitchXml(2, "5", 2, 2, 1) + SwitchXml(3, "7", 3, 3);
    // The second argument is the distance from the station axis. "3" at -20 is nearer than "5" at
    // 35, which makes "3" the master of the crossover.
    xml.TrackNodes = SwitchNode(0, 10, 0) + SwitchNode(1, -20, 1) + SwitchNode(2, 35, 2) + SwitchNode(3, 50, 3);
    return xml;
}

}  // namespace

// Loads nothing in its set-up, so each test calls Load itself, often once per table row to start
// from an unchanged station.
class SwitchRules : public TrackStation {};

class SwitchBehaviour : public TrackStation, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        TrackStation::SetUp();
        Load(Throat());
    }
    // Between the steps of a scenario the whole station is saved and read back when the test
    // runs in its second form.
    void Checkpoint()
    {
        if (GetParam())
            Reload();
    }
    // TimeToSwitching is a moment, not a duration, and is zero when no arrival is planned. Call
    // this only while the switch moves.
    double ArrivalSeconds(std::string_view name) { return SecondsAfterStart(Switch(name).TimeToSwitching); }
};

INSTANTIATE_TEST_SUITE_P(Switch, SwitchBehaviour, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "WithReloads" : "InOneRun"; });

TEST_P(SwitchBehaviour, CrossoverThrowsMasterFirstAndPartnerAfterItsArrival)
{
    // The key of the far member is turned; both keys turn, only the master is asked.
    Switch("5").SetKey(skMinus, true);
    EXPECT_TRUE(Switch("3").KeyMinus());
    EXPECT_TRUE(Switch("5").KeyMinus());
    EXPECT_TRUE(Switch("3").HasAnyFlag(swRequestMinus));
    EXPECT_FALSE(Switch("5").HasAnyFlag(swRequestMinus));
    Checkpoint();

    // The keys have only left a request so far; the step is what starts the motion. The partner
    // takes the new command together with the master but stays at plus, marked swFollowUp, until
    // the master has arrived.
    StepAt(0.1);
    EXPECT_EQ(Switch("3").ControlledState, csMovingMinus);
    EXPECT_EQ(Switch("5").ControlledState, csPlus);
    EXPECT_TRUE(Switch("5").HasAnyFlag(swFollowUp));
    for (const char* name : {"3", "5"}) {
        EXPECT_TRUE(Switch(name).HasAnyFlag(swCommandMinus)) << name;
        EXPECT_FALSE(Switch(name).HasAnyFlag(swCommandPlus | swRequestMinus)) << name;
    }
    // Only the master's motor runs. The partner's wait adds nothing to the ammeter or to the
    // panel's count.
    EXPECT_EQ(Post().Ammeter.SwitchesCount, 1);
    EXPECT_EQ(pult->SwitchingCount, 1);
    // Points in motion carry neither end flag; the node gets one back only on arrival.
    EXPECT_EQ(Node(1).Flags & (nfPointsPlus | nfPointsMinus), 0u);
    Checkpoint();

    const double master = ArrivalSeconds("3");
    // The throw began at 0.1 s, so the arrival must fall between 1.1 and 5.1 s. Motor times
    // average 3 s with a deviation of 0.5 s, which puts both limits four deviations from the mean.
    EXPECT_GT(master, 0.1 + 1.0);
    EXPECT_LT(master, 0.1 + 5.0);
    // The steps 50 ms before and after the planned moment show that the arrival happens there and
    // not merely at some later step.
    StepAt(master - 0.05);
    EXPECT_EQ(Switch("3").ControlledState, csMovingMinus);
    StepAt(master + 0.05);
    EXPECT_EQ(Switch("3").ControlledState, csMinus);
    EXPECT_TRUE(Node(1).HasAnyFlag(nfPointsMinus));
    EXPECT_EQ(Switch("5").ControlledState, csMovingMinus);
    EXPECT_FALSE(Switch("5").HasAnyFlag(swFollowUp));
    // A pair is controlled only once both members lie there.
    EXPECT_FALSE(Switch("3").ControlledMinus());
    EXPECT_FALSE(Switch("5").ControlledMinus());
    // The count stays at one across the handover: the master leaves it in the same step in which
    // the partner enters it.
    EXPECT_EQ(pult->SwitchingCount, 1);
    Checkpoint();

    const double partner = ArrivalSeconds("5");
    EXPECT_GT(partner, master + 1.0);
    StepAt(partner + 0.05);
    EXPECT_TRUE(Switch("3").ControlledMinus());
    EXPECT_TRUE(Switch("5").ControlledMinus());
    EXPECT_TRUE(Node(2).HasAnyFlag(nfPointsMinus));
    EXPECT_EQ(pult->SwitchingCount, 0);
    // The time at which switching began is cleared with the count, so the next motion starts a
    // fresh alarm interval.
    EXPECT_EQ(pult->SwitchingTime, 0.0);
    EXPECT_EQ(Post().Ammeter.SwitchesCount, 0);
    EXPECT_FALSE(Switch("3").HasAnyFlag(swMotorOn));
    EXPECT_FALSE(Switch("5").HasAnyFlag(swMotorOn));
}

TEST_P(SwitchBehaviour, KeyTurnedBackDuringTheMastersMotionReversesItAndThePartnerWaits)
{
    Switch("3").SetKey(skMinus, true);
    StepAt(0.1);
    const double firstArrival = ArrivalSeconds("3");
    Checkpoint();

    // The reversal takes effect in the step at 1.1 s, no later than the earliest arrival allowed
    // by the crossover test above (0.1 + 1.0), so the master is still under way.
    SetTime(1.0);
    Switch("3").SetKey(skPlus, true);
    StepAt(1.1);
    EXPECT_EQ(Switch("3").ControlledState, csMovingPlus);
    // Reversing plans a new arrival with its own motor time, counted from the step at 1.1 s; the
    // old moment must not survive.
    EXPECT_NE(ArrivalSeconds("3"), firstArrival);
    EXPECT_GT(ArrivalSeconds("3"), 1.1 + 1.0);
    EXPECT_TRUE(Switch("5").HasAnyFlag(swFollowUp));
    EXPECT_EQ(Switch("5").ControlledState, csPlus);
    Checkpoint();

    // The master's new arrival lets the partner follow; it already lies at plus, so the pair is
    // controlled at once.
    StepAt(ArrivalSeconds("3") + 0.05);
    EXPECT_TRUE(Switch("3").ControlledPlus());
    EXPECT_TRUE(Switch("5").ControlledPlus());
    EXPECT_FALSE(Switch("5").HasAnyFlag(swFollowUp));
    EXPECT_EQ(pult->SwitchingCount, 0);
    EXPECT_EQ(Post().Ammeter.SwitchesCount, 0);
}

TEST_P(SwitchBehaviour, AutoReturnRequestsItsPositionFirstAfterTheInterval)
{
    struct Case {
        bool interval15;
        double seconds;
    } const cases[] = {{false, 60}, {true, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        TStationXml xml = Throat();
        xml.Options = c.interval15 ? R"(AutoReturnInterval15="true")" : "";
        // Flags, controlled state and node must agree on minus, and swKeyMinus must be set so that
        // going to the middle is a real turn of the key. Both lists are replaced whole, so "1" is
        // the only switch left.
        xml.Switches = SwitchXml(0, "1", 0, 0, -1, swCommandMinus | swKeyMinus | swAutoReturnPlus, R"(ControlledState="1")");
        xml.TrackNodes = SwitchNode(0, 10, 0, nfPointsMinus);
        Load(xml);
        // The expiry is compared in seconds from the start, so the clock must stand at zero when
        // the key is turned; the previous case stepped it to 60.05 s.
        SetTime(0);

        Switch("1").SetKey(skMiddle, true);
        EXPECT_NEAR(SecondsAfterStart(Switch("1").TimeToAutoReturn), c.seconds, 1e-3);
        Checkpoint();
        // With the normal interval the steps fall at 59.95 and 60.05 s, with the short one at
        // 14.95 and 15.05 s, so the switch must still lie at minus just before the expiry.
        StepAt(c.seconds - 0.05);
        EXPECT_EQ(Switch("1").ControlledState, csMinus);
        StepAt(c.seconds + 0.05);
        // The request and the throw fall in the same step.
        EXPECT_EQ(Switch("1").ControlledState, csMovingPlus);
        EXPECT_EQ(Switch("1").TimeToAutoReturn, 0.0);
    }
}

TEST_P(SwitchBehaviour, TurningTheKeyCancelsTheAutoReturn)
{
    TStationXml xml = Throat();
    xml.Switches = SwitchXml(0, "1", 0, 0, -1, swCommandMinus | swKeyMinus | swAutoReturnPlus, R"(ControlledState="1")");
    xml.TrackNodes = SwitchNode(0, 10, 0, nfPointsMinus);
    Load(xml);
    Switch("1").SetKey(skMiddle, true);
    // Without a running timer the rest of the test would pass without proving anything.
    ASSERT_GT(Switch("1").TimeToAutoReturn, 0.0);
    Checkpoint();
    Switch("1").SetKey(skMinus, true);
    EXPECT_EQ(Switch("1").TimeToAutoReturn, 0.0);
    // One second past the 60 s interval: a timer that was still running would have thrown the
    // switch to plus by now.
    StepAt(61);
    EXPECT_TRUE(Switch("1").ControlledMinus());
}

TEST_F(SwitchRules, AutoReturnArmsOnlyForAFreeSwitchAwayFromItsPosition)
{
    struct Case {
        const char* what;
        uint32_t returnFlags;
        TControlledState state;
        uint32_t sectionFlags;
        int axles;
        bool armed;
    } const cases[] = {
        {"away from plus", swAutoReturnPlus, csMinus, 0, 0, true},
        {"away from minus", swAutoReturnMinus, csPlus, 0, 0, true},
        {"already at plus", swAutoReturnPlus, csPlus, 0, 0, false},
        {"moving", swAutoReturnPlus, csMovingMinus, 0, 0, false},
        {"no auto return", 0, csMinus, 0, 0, false},
        {"section occupied", swAutoReturnPlus, csMinus, 0, 2, false},
        {"section locked", swAutoReturnPlus, csMinus, sfEven | sfShuntingRoute, 0, false},
        // Both returns set: the timer may run, but its expiry asks for nothing (below).
        {"both returns", swAutoReturnPlus | swAutoReturnMinus, csMinus, 0, 0, true},
    };
    for (const Case& c : cases) {
        TStationXml xml = Throat();
        // Command and points stay at minus in every row, even in those whose state is plus or
        // moving. Only the return flags, the controlled state and the section differ, so the
        // outcome depends on these alone.
        xml.Switches = SwitchXml(0, "1", 0, 0, -1, swCommandMinus | c.returnFlags,
                                 "ControlledState=\"" + std::to_string(c.state) + "\"");
        xml.TrackNodes = SwitchNode(0, 10, 0, nfPointsMinus);
        Load(xml);
        SetTime(0);
        Section("1СП").Flags = c.sectionFlags;
        Section("1СП").AxleCount = static_cast<uint16_t>(c.axles);
        // Arms the timer directly, with no key involved, so that only its own conditions are
        // tested.
        Switch("1").ArmAutoReturn();
        EXPECT_EQ(Switch("1").TimeToAutoReturn > 0, c.armed) << c.what;
        // Runs past the 60 s expiry. With both returns set the timer is used up and cleared, yet
        // the switch stays at minus, since neither direction can be preferred.
        StepAt(61);
        if (c.returnFlags == (swAutoReturnPlus | swAutoReturnMinus)) {
            EXPECT_EQ(Switch("1").TimeToAutoReturn, 0.0) << c.what;
            EXPECT_EQ(Switch("1").ControlledState, csMinus) << c.what;
        }
    }
}

TEST_F(SwitchRules, ARefusedThrowLeavesTheSwitchAsItWas)
{
    struct Case {
        const char* what;
        // Lambdas without captures convert to a plain function pointer, so each row carries its
        // own obstacle, applied after the load.
        void (*prepare)(TrackStation&);
    } const cases[] = {
        {"route lock", [](TrackStation& s) { s.Switch("1").IncludeFlags(swRouteLocked); }},
        {"flank lock", [](TrackStation& s) { s.Switch("1").IncludeFlags(swEvenFlankLock); }},
        {"protective lock", [](TrackStation& s) { s.Switch("1").IncludeFlags(swProtective); }},
        {"section locked", [](TrackStation& s) { s.Section("1СП").IncludeFlags(sfOdd | sfTrainRoute); }},
        {"section occupied", [](TrackStation& s) { s.Section("1СП").AxleCount = 8; }},
        {"occupied by hand", [](TrackStation& s) { s.Section("1СП").IncludeFlags(sfOccupiedByHand); }},
        {"automation route", [](TrackStation& s) { s.Section("1СП").IncludeFlags(sfAutomatic); }},
        {"region handed over", [](TrackStation& s) { s.Region().IncludeFlags(rgHandedOver); }},
    };
    for (const Case& c : cases) {
        Load(Throat());
        c.prepare(*this);
        // Taken after the obstacle is in place, so the lock itself belongs to the flags that must
        // survive.
        const uint32_t before = Switch("1").Flags;
        Switch("1").SetKey(skMinus, true);
        StepAt(0.1);
        EXPECT_EQ(Switch("1").ControlledState, csPlus) << c.what;
        EXPECT_TRUE(Switch("1").HasAnyFlag(swCommandPlus)) << c.what;
        EXPECT_FALSE(Switch("1").HasAnyFlag(swRequestMinus | swMotorOn)) << c.what;
        // The key bit is masked out because the key does turn even when the throw is refused.
        // Every other flag must be as before; the request is dropped in the step and does not wait
        // for the obstacle to go away.
        EXPECT_EQ(Switch("1").Flags & ~(swKeyMinus), before & ~(swKeyMinus)) << c.what;
        EXPECT_EQ(pult->SwitchingCount, 0) << c.what;
        EXPECT_EQ(Switch("1").TimeToSwitching, 0.0) << c.what;
    }
}

TEST_F(SwitchRules, APairMemberThatMayNotMoveHoldsBackTheWholePair)
{
    Load(Throat());
    // The obstacle lies under the partner while the master's key is turned. The master's own
    // section is free, so a check of the master alone would let it move and split the pair.
    Section("5СП").AxleCount = 4;
    Switch("3").SetKey(skMinus, true);
    StepAt(0.1);
    for (const char* name : {"3", "5"}) {
        EXPECT_EQ(Switch(name).ControlledState, csPlus) << name;
        EXPECT_TRUE(Switch(name).HasAnyFlag(swCommandPlus)) << name;
        EXPECT_FALSE(Switch(name).HasAnyFlag(swFollowUp | swRequestMinus)) << name;
    }
}

TEST_F(SwitchRules, ARequestInTheCommandedDirectionDoesNotRestartTheMotor)
{
    Load(Throat());
    Switch("7").SetKey(skMinus, true);
    StepAt(0.1);
    const TDateTime arrival = Switch("7").TimeToSwitching;
    ASSERT_EQ(Switch("7").ControlledState, csMovingMinus);
    // The key asks again; so does a route needing minus.
    Switch("7").ApplyKey();
    Switch("7").RequestNeededPosition(csMinus);
    // The request is accepted and stays until the step, which then discards it because the switch
    // is already moving that way.
    EXPECT_TRUE(Switch("7").HasAnyFlag(swRequestMinus));
    StepAt(0.2);
    // Motor times vary, so a restarted motor would show up as a different arrival; the ammeter
    // would also be at risk of counting it again.
    EXPECT_EQ(Switch("7").TimeToSwitching, arrival);
    EXPECT_EQ(Post().Ammeter.SwitchesCount, 1);
    EXPECT_FALSE(Switch("7").HasAnyFlag(swRequestMinus));
}

TEST_F(SwitchRules, AuxiliaryThrowUnderAnOccupiedSectionGoesOnlyTheKeysWayForOneStep)
{
    struct Case {
        const char* what;
        TSwitchKey key;
        bool needMinus;   // a route asks for minus while the key stays in the middle
        bool pressAux;
        bool stepBetween;  // a step passes between the button and the key
        bool thrown;
    } const cases[] = {
        {"no auxiliary button", skMinus, false, false, false, false},
        {"button with the key at minus", skMinus, false, true, false, true},
        {"button, but a route asks with the key in the middle", skMiddle, true, true, false, false},
        {"button pressed a step earlier", skMinus, false, true, true, false},
    };
    for (const Case& c : cases) {
        Load(Throat());
        Section("1СП").AxleCount = 4;
        // The button is good for a single step. The step at 0.1 s uses it up although nothing was
        // asked, so the key turned afterwards finds the occupied section blocking it again.
        if (c.pressAux && c.stepBetween) {
            Switch("1").AuxThrowButton();
            StepAt(0.1);
            EXPECT_FALSE(Switch("1").HasAnyFlag(swAuxThrow)) << c.what;
        }
        Switch("1").SetKey(c.key, true);
        if (c.needMinus)
            Switch("1").RequestNeededPosition(csMinus);
        if (c.pressAux && !c.stepBetween)
            Switch("1").AuxThrowButton();
        StepAt(0.2);
        // Only the second row throws. In the third the request for minus comes from a route while
        // the key is in the middle, and the button does not help a route.
        EXPECT_EQ(Switch("1").ControlledState == csMovingMinus, c.thrown) << c.what;
        EXPECT_FALSE(Switch("1").HasAnyFlag(swAuxThrow)) << c.what;
    }
}

TEST_F(SwitchRules, PointsAlreadyAtTheTargetArriveAtOnceWithoutTheMotor)
{
    TStationXml xml = Throat();
    // The points of "1" lie at minus although the circuit was last controlled at plus.
    xml.TrackNodes = SwitchNode(0, 10, 0, nfPointsMinus) + SwitchNode(1, -20, 1) + SwitchNode(2, 35, 2) +
                     SwitchNode(3, 50, 3);
    Load(xml);
    // Another switch is out of control meanwhile, so the count has something to come back to.
    Switch("7").SetKey(skMinus, true);
    StepAt(0.1);
    ASSERT_EQ(pult->SwitchingCount, 1);
    // The moment at which the first switch went out of control, here that of "7" at 0.1 s. The
    // immediate arrival of "1" must not move it, or the alarm for "7" would come late.
    const TDateTime since = pult->SwitchingTime;

    SetTime(0.5);
    Switch("1").SetKey(skMinus, true);
    StepAt(0.6);
    EXPECT_TRUE(Switch("1").ControlledMinus());
    EXPECT_FALSE(Switch("1").HasAnyFlag(swMotorOn));
    EXPECT_EQ(Switch("1").TimeToSwitching, 0.0);
    EXPECT_EQ(Post().Ammeter.SwitchesCount, 1);   // only "7"
    EXPECT_EQ(pult->SwitchingCount, 1);
    EXPECT_EQ(pult->SwitchingTime, since);
}

TEST_F(SwitchRules, ThrowWithoutPowerOrUnderACrankFlapLeavesTheSwitchWithoutControl)
{
    struct Case {
        const char* what;
        bool crankFlap;
    } const cases[] = {{"crank flap", true}, {"power off", false}};
    for (const Case& c : cases) {
        Load(Throat());
        if (c.crankFlap)
            Switch("1").IncludeFlags(swCrankFlap);
        else
            Post().IncludeFlags(efPowerOff);
        Switch("1").SetKey(skMinus, true);
        StepAt(0.1);
        // The motor cannot start, so the state is no control and not moving, and no arrival is
        // planned. The points stay at plus, but the panel still counts the switch.
        EXPECT_EQ(Switch("1").ControlledState, csNoControl) << c.what;
        EXPECT_TRUE(Node(0).HasAnyFlag(nfPointsPlus)) << c.what;
        EXPECT_FALSE(Switch("1").HasAnyFlag(swMotorOn)) << c.what;
        EXPECT_EQ(Post().Ammeter.SwitchesCount, 0) << c.what;
        EXPECT_EQ(Switch("1").TimeToSwitching, 0.0) << c.what;
        EXPECT_EQ(pult->SwitchingCount, 1) << c.what;
        // The panel rings the long-switching alarm once the interval has passed.
        StepAt(5.05);
        // The switch lost control at 0.1 s and the alarm interval is 5 s, so the limit is 5.1 s:
        // silent at 5.05, ringing at 5.15.
        EXPECT_FALSE(pult->HasAnyFlag(pfLongSwitching)) << c.what;
        StepAt(5.15);
        EXPECT_TRUE(pult->HasAnyFlag(pfLongSwitching)) << c.what;

        // Back to where the points lie: control returns at once.
        Switch("1").SetKey(skPlus, true);
        // The crank flap or the power failure is still in force. Control can return all the same
        // because the points never left plus and no motor is needed.
        StepAt(5.2);
        EXPECT_TRUE(Switch("1").ControlledPlus()) << c.what;
        EXPECT_EQ(pult->SwitchingCount, 0) << c.what;
        EXPECT_FALSE(pult->HasAnyFlag(pfLongSwitching)) << c.what;
    }
}

TEST_F(SwitchRules, BoltedOrClampedPointsKeepTheMotorRunning)
{
    for (uint32_t hold : {swBolted, swClamped}) {
        Load(Throat());
        Switch("1").IncludeFlags(hold);
        Switch("1").SetKey(skMinus, true);
        StepAt(0.1);
        // Two minutes is far beyond any normal motor time. The zero TimeToSwitching below means
        // that no arrival is planned, so the motor runs and stays counted until the switch is
        // thrown back.
        StepAt(120);
        EXPECT_EQ(Switch("1").ControlledState, csMovingMinus) << hold;
        EXPECT_TRUE(Switch("1").HasAnyFlag(swMotorOn)) << hold;
        EXPECT_EQ(Switch("1").TimeToSwitching, 0.0) << hold;
        EXPECT_TRUE(Node(0).HasAnyFlag(nfPointsPlus)) << hold;
        EXPECT_EQ(Post().Ammeter.SwitchesCount, 1) << hold;
        EXPECT_TRUE(pult->HasAnyFlag(pfLongSwitching)) << hold;

        // Thrown back, the points are found where they stayed; the motor stops and counts off.
        Switch("1").SetKey(skPlus, true);
        StepAt(120.1);
        EXPECT_TRUE(Switch("1").ControlledPlus()) << hold;
        EXPECT_EQ(Post().Ammeter.SwitchesCount, 0) << hold;
        EXPECT_EQ(pult->SwitchingCount, 0) << hold;
    }
}

TEST_F(SwitchRules, MotorTimesAreNormalAroundThreeSecondsInWholeMilliseconds)
{
    Load(Throat());
    std::vector<double> times;
    double t = 0;
    for (int i = 0; i < 2000; ++i) {
        // The direction alternates because a request towards the position already reached would
        // start no motor and give no time to measure.
        Switch("1").SetKey(i % 2 == 0 ? skMinus : skPlus, true);
        StepAt(t += 0.1);
        // Both moments are in days, so the difference is scaled to seconds and then to
        // milliseconds.
        const double ms = (Switch("1").TimeToSwitching - game.CurrentDateTime) * hv::SecondsPerDay * 1000;
        times.push_back(ms);
        // Eight seconds is ten deviations above the 3 s mean, so each throw ends before the next
        // begins. The assertion that follows stops the test if one did not, as later samples would
        // then measure reversals.
        StepAt(t += 8);
        ASSERT_EQ(Switch("1").ControlledState, i % 2 == 0 ? csMinus : csPlus) << i;
    }
    double sum = 0, squares = 0;
    for (double ms : times) {
        // A moment in days keeps a millisecond to about a microsecond.
        EXPECT_NEAR(ms, std::round(ms), 2e-3);
        sum += ms;
    }
    const double mean = sum / static_cast<double>(times.size());
    for (double ms : times)
        squares += (ms - mean) * (ms - mean);
    const double deviation = std::sqrt(squares / static_cast<double>(times.size() - 1));
    // With 2000 samples the mean scatters by about 500 / sqrt(2000) = 11 ms, and for a normal
    // spread the deviation by about 8 ms. The 40 ms tolerance leaves room for chance in both.
    EXPECT_NEAR(mean, 3000, 40);
    EXPECT_NEAR(deviation, 500, 40);
}

TEST_F(SwitchRules, RedCapSitsOnBothMembersAndBlocksTheirKeys)
{
    Load(Throat());
    // The cap is put on through one member and taken off through the other below, so it has to act
    // as one cap for the pair. Both keys are tried while it is on.
    Switch("5").ToggleRedCap();
    EXPECT_TRUE(Switch("3").HasRedCap());
    EXPECT_TRUE(Switch("5").HasRedCap());
    for (const char* name : {"3", "5"}) {
        Switch(name).SetKey(skMinus, true);
        EXPECT_FALSE(Switch("3").HasAnyFlag(swKeyMinus | swRequestMinus)) << name;
        EXPECT_FALSE(Switch("5").HasAnyFlag(swKeyMinus | swRequestMinus)) << name;
    }
    Switch("3").ToggleRedCap();
    EXPECT_FALSE(Switch("5").HasRedCap());
    Switch("3").SetKey(skMinus, true);
    EXPECT_TRUE(Switch("5").KeyMinus());
}

TEST_F(SwitchRules, KeyAtOneSideBlocksRequestsTowardsTheOther)
{
    Load(Throat());
    Switch("1").SetKey(skPlus, true);
    // The key at plus overrules the route: the need is recorded, but no request for minus comes
    // out of it.
    Switch("1").RequestNeededPosition(csMinus);
    StepAt(0.1);
    EXPECT_TRUE(Switch("1").ControlledPlus());
    EXPECT_FALSE(Switch("1").HasAnyFlag(swRequestMinus));
    // The need stays for the route to clear.
    EXPECT_TRUE(Switch("1").HasAnyFlag(swNeedMinus));
    // Other values than plus and minus are no need.
    Switch("5").RequestNeededPosition(csNoControl);
    Switch("5").RequestNeededPosition(csMovingMinus);
    EXPECT_FALSE(Switch("5").HasAnyFlag(swNeedPlus | swNeedMinus));
}

TEST_F(SwitchRules, NeedAtMinusAlsoAsksForTheTrapSwitchesPosition)
{
    Load(Throat());
    Switch("1").RequestNeededPosition(csMinus);
    StepAt(0.1);
    EXPECT_EQ(Switch("1").ControlledState, csMovingMinus);
    EXPECT_TRUE(Switch("7").HasAnyFlag(swNeedMinus));
    // The trap switch acts on its need in its own step, later in the same tick.
    EXPECT_EQ(Switch("7").ControlledState, csMovingMinus);
    // A need at plus asks nothing of the trap.
    Load(Throat());
    // Sets the flag directly and lets the step act on it. The trap entry of "1" matters only when
    // "1" is needed at minus, so "7" must stay without a need.
    Switch("1").IncludeFlags(swNeedPlus);
    StepAt(0.1);
    EXPECT_FALSE(Switch("7").HasAnyFlag(swNeedPlus | swNeedMinus));
}

TEST_F(SwitchRules, UnlockingAtMinusReleasesTheProtectiveTrapSwitch)
{
    TStationXml xml = Throat();
    // Starts as if a route were set over "1" at minus: "1" is route-locked and "7" is held by
    // swProtective. "7" lies at plus but returns to minus, so its release has a return to start.
    xml.Switches = SwitchXml(0, "1", 0, 0, -1, swCommandMinus | swTrapProtection | swRouteLocked | swKeyMinus,
                             R"(ControlledState="1")", R"(<TrapSwitch SwitchID="3" NeededState="1"/>)") +
                   SwitchXml(1, "3", 1, 1, 2) + SwitchXml(2, "5", 2, 2, 1) +
                   SwitchXml(3, "7", 3, 3, -1, swCommandPlus | swProtective | swAutoReturnMinus);
    xml.TrackNodes = SwitchNode(0, 10, 0, nfPointsMinus) + SwitchNode(1, -20, 1) + SwitchNode(2, 35, 2) +
                     SwitchNode(3, 50, 3);
    Load(xml);
    Switch("1").Unlock();
    EXPECT_FALSE(Switch("1").IsLocked());
    EXPECT_FALSE(Switch("7").IsLocked());
    // The trap switch stands away from its return position and starts its return.
    EXPECT_NEAR(SecondsAfterStart(Switch("7").TimeToAutoReturn), 60, 1e-3);

    // At plus the trap switch keeps its lock.
    Load(xml);
    Switch("1").ControlledState = csPlus;
    // State and command are moved to plus together to keep them consistent, while the route lock
    // from the fresh load remains for Unlock to remove.
    Switch("1").Flags = (Switch("1").Flags & ~swCommandMinus) | swCommandPlus;
    Switch("1").Unlock();
    EXPECT_TRUE(Switch("7").HasAnyFlag(swProtective));
}

TEST_F(SwitchRules, CrossoverMasterIsTheMemberNearerTheAxis)
{
    struct Case {
        const char* what;
        double x3, x5;
        bool threeIsMaster;
    } const cases[] = {
        {"3 nearer", -20, 35, true},
        {"5 nearer", 40, -12.5, false},
        {"distance counts, not the sign", -30, 20, false},
        // Equal distances: the member with the lower panel index leads.
        {"equal", 25, -25, true},
    };
    for (const Case& c : cases) {
        TStationXml xml = Throat();
        xml.TrackNodes = SwitchNode(0, 10, 0) + SwitchNode(1, c.x3, 1) + SwitchNode(2, c.x5, 2) + SwitchNode(3, 50, 3);
        Load(xml);
        EXPECT_EQ(Switch("3").IsMaster(), c.threeIsMaster) << c.what;
        EXPECT_NE(Switch("5").IsMaster(), c.threeIsMaster) << c.what;
        EXPECT_EQ(Switch("5").GetMaster(), c.threeIsMaster ? &Switch("3") : &Switch("5")) << c.what;
        // Whoever leads, the pair throws as one.
        Switch("3").SetKey(skMinus, true);
        StepAt(0.1);
        // Two long steps are needed. In the one at 20 s the master arrives and the partner starts;
        // in the one at 40 s the partner arrives. A single step would end with the partner still
        // moving.
        StepAt(20);
        StepAt(40);
        EXPECT_TRUE(Switch("3").ControlledMinus()) << c.what;
        EXPECT_TRUE(Switch("5").ControlledMinus()) << c.what;
    }
    // A switch without a partner counts as its own master.
    EXPECT_TRUE(Switch("1").IsMaster());
}

TEST_F(SwitchRules, ReachedStatesAndReleasedJoints)
{
    TStationXml xml = Throat();
    // The joint is bound to section 3, 7СП. Its first switch is ID 3, "7", and its second is ID 1,
    // "3", which brings the whole pair 3/5 into the condition.
    xml.Switches = SwitchXml(0, "1", 0, 0, -1, swCommandPlus, {},
                             R"(<PlusOversizedJoint OversizedSection="3"><Switch1 SwitchID="3" NeededState="1"/>)"
                             R"(<Switch2 SwitchID="1" NeededState="1"/></PlusOversizedJoint>)") +
                   SwitchXml(1, "3", 1, 1, 2) + SwitchXml(2, "5", 2, 2, 1) + SwitchXml(3, "7", 3, 3);
    struct Case {
        const char* what;
        int axles;                 // on 7СП, the joint's section
        TControlledState seven;    // "7": Switch1 of the joint, needed at minus
        TControlledState three, five;   // the pair: Switch2, needed at minus
        bool released;
    } const cases[] = {
        {"section free", 0, csPlus, csPlus, csPlus, true},
        {"occupied, nothing in position", 3, csPlus, csPlus, csPlus, false},
        {"occupied, switch 1 in position", 3, csMinus, csPlus, csPlus, true},
        {"occupied, only one pair member in position", 3, csPlus, csMinus, csPlus, false},
        {"occupied, the pair in position", 3, csPlus, csMinus, csMinus, true},
        {"occupied, switch 1 moving there", 3, csMovingMinus, csPlus, csPlus, false},
    };
    for (const Case& c : cases) {
        Load(xml);
        Section("7СП").AxleCount = static_cast<uint16_t>(c.axles);
        Switch("7").ControlledState = c.seven;
        Switch("3").ControlledState = c.three;
        Switch("5").ControlledState = c.five;
        // The joint is released when its section is free or when either named switch is in
        // position. For a paired switch that takes both members: with "3" at minus and "5" at plus
        // it stays unreleased. A switch still moving there does not count.
        EXPECT_EQ(Switch("1").PlusJointReleased(), c.released) << c.what;
        EXPECT_TRUE(Switch("1").MinusJointReleased()) << c.what;   // it has none
    }
    // A state naming a switch outside the panel is never reached and asks nobody.
    TSwitchState outside;
    outside.SwitchID = 40;
    outside.NeededState = csMinus;
    EXPECT_FALSE(outside.IsReached(pult.get()));
    // There is nothing to compare afterwards; the call only has to return without touching a
    // switch that does not exist.
    outside.Request(pult.get());
}

TEST_F(SwitchRules, ArrivalWithACountTooLowForTheFileDoesNotDriftBelowZero)
{
    TStationXml xml = Throat();
    // A hand-made file: "1" moves, yet the panel counts no switch out of control.
    xml.Options = R"(SwitchingCount="0")";
    // "1" is under way to minus with its arrival planned one second after the start. Its node
    // below has no points flag, as is usual for points in motion.
    xml.Switches = SwitchXml(0, "1", 0, 0, -1, swCommandMinus | swMotorOn,
                             R"(ControlledState="4" TimeToSwitching=")" + hv::FormatFloat(Start + hv::SecondsToDays(1)) + "\"") +
                   SwitchXml(1, "3", 1, 1, 2) + SwitchXml(2, "5", 2, 2, 1) + SwitchXml(3, "7", 3, 3);
    xml.TrackNodes = SwitchNode(0, 10, 0, 0) + SwitchNode(1, -20, 1) + SwitchNode(2, 35, 2) + SwitchNode(3, 50, 3);
    Load(xml);
    StepAt(1.1);
    EXPECT_EQ(Switch("1").ControlledState, csMinus);
    // The arrival would take the count from 0 to -1, and the next motion would then bring it only
    // back to 0 and go unnoticed.
    EXPECT_EQ(pult->SwitchingCount, 0);
    // The next motion is counted and timed as usual, and rings on time.
    Switch("7").SetKey(skMinus, true);
    // The crank flap keeps "7" from ever arriving. It goes out of control in the step at 2 s, so
    // the 5 s interval ends at 7 s and the step at 7.1 s must ring.
    Switch("7").IncludeFlags(swCrankFlap);
    StepAt(2);
    EXPECT_EQ(pult->SwitchingCount, 1);
    EXPECT_NEAR(SecondsAfterStart(pult->SwitchingTime), 2, 1e-3);
    StepAt(7.1);
    EXPECT_TRUE(pult->HasAnyFlag(pfLongSwitching));
}

TEST_F(SwitchRules, SwitchInformationLines)
{
    TStationXml xml = Throat();
    xml.Switches = SwitchXml(0, "1", 0, 0, -1, swCommandPlus, {}, {}) +
                   SwitchXml(1, "3", 1, 1, 2, swCommandPlus | swRouteLocked | swRedCap | swOddFlankLock | swClamped, {},
                             R"(<PlusOversizedJoint OversizedSection="3"><Switch1 SwitchID="0" NeededState="1"/>)"
                             R"(<Switch2 SwitchID="3" NeededState="0"/></PlusOversizedJoint>)"
                             R"(<MinusOversizedJoint OversizedSection="0"><Switch1 SwitchID="0" NeededState="2"/>)"
                             R"(</MinusOversizedJoint>)") +
                   SwitchXml(2, "5", 2, 2, 1) + SwitchXml(3, "7", 3, 3);
    xml.TrackNodes = SwitchNode(0, 10, 0) + SwitchNode(1, -20.25, 1) + SwitchNode(2, 35, 2) + SwitchNode(3, 50, 3);
    Load(xml);
    TStringList lines;
    Switch("3").FillInfo(lines, false);
    const TStringList expected = {
        "Стрелка 3",
        "Пост ЭЦ: ЭЦ",
        "Координаты от оси станции:",
        "X=-20.250, Y=1.000",
        "Расположена на участке: 3СП",
        "Спарена в съезд: 3/5",
        "Контролируемое положение: [+]",
        "Положение остряков: по направлению на 1 путь",
        "В плюсовом положении отсутствует габарит при занятости секции 7СП",
        "Негабаритность снимается при контроле стрелки 1 в [-]",
        "либо при контроле стрелки 7 в [+]",
        "В минусовом положении отсутствует габарит при занятости секции 1СП",
        "Замкнута в маршруте",
        "Надет красный колпачок",
        "Замкнута открытым нечётным поездным сигналом с приёмоотправочного пути",
        "Остряки закреплены типовой скобой",
    };
    // Compares the whole list, so the order of the lines and the absence of extra ones are checked
    // too.
    EXPECT_EQ(lines, expected);

    // Moving, the points in between: no control and middle points.
    Switch("1").SetKey(skMinus, true);
    StepAt(0.1);
    Switch("1").FillInfo(lines, true);
    // Guards the indexing below. With `true` a time line comes first and moves the rest down by
    // one: the section line, at index 4 for "3", is at 5 here. "1" has no pair line, so its
    // control state follows directly at 6.
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(lines[0], "Актуальность на 08:00:00");
    EXPECT_EQ(lines[5], "Расположена на участке: 1СП");
    EXPECT_EQ(lines[6], "Контролируемое положение: отсутствует");
    EXPECT_EQ(lines[7], "Положение остряков: среднее");
}

TEST_F(SwitchRules, PartnerFollowsAMasterWhosePointsAlreadyLieAtTheTarget)
{
    TStationXml xml = Throat();
    // The master's points already lie at minus; the partner's at plus.
    xml.TrackNodes = SwitchNode(0, 10, 0) + SwitchNode(1, -20, 1, nfPointsMinus) + SwitchNode(2, 35, 2) +
                     SwitchNode(3, 50, 3);
    Load(xml);
    Switch("3").SetKey(skMinus, true);
    // The master needs no motor and arrives in the very step that accepts the request, so the same
    // step must also release the partner. Otherwise the partner would wait for an arrival that has
    // already happened.
    StepAt(0.1);
    EXPECT_EQ(Switch("3").ControlledState, csMinus);
    EXPECT_EQ(Switch("5").ControlledState, csMovingMinus);
    EXPECT_FALSE(Switch("5").HasAnyFlag(swFollowUp));
    StepAt(SecondsAfterStart(Switch("5").TimeToSwitching) + 0.05);
    EXPECT_TRUE(Switch("3").ControlledMinus());
    EXPECT_TRUE(Switch("5").ControlledMinus());
}

TEST_F(SwitchRules, AMotorAlreadyCountedIsNotCountedTwice)
{
    TStationXml xml = Throat();
    // A hand-made file: "1" stands without control with its motor still counted.
    xml.ECs = R"(<EC ID="0" Name="ЭЦ"><Regions><Region ID="0" EC="0" Name="Горловина"/></Regions>)"
              R"(<Ammeter SwitchesCount="1" State="2" Current="4"/></EC>)";
    xml.Options = R"(SwitchingCount="1")";
    // State 2 is no control, and swMotorOn agrees with the one motor in the ammeter and the one
    // switch in the panel's count.
    xml.Switches = SwitchXml(0, "1", 0, 0, -1, swCommandPlus | swMotorOn, R"(ControlledState="2")") +
                   SwitchXml(1, "3", 1, 1, 2) + SwitchXml(2, "5", 2, 2, 1) + SwitchXml(3, "7", 3, 3);
    xml.TrackNodes = SwitchNode(0, 10, 0, 0) + SwitchNode(1, -20, 1) + SwitchNode(2, 35, 2) + SwitchNode(3, 50, 3);
    Load(xml);
    Switch("1").SetKey(skMinus, true);
    StepAt(0.1);
    ASSERT_EQ(Switch("1").ControlledState, csMovingMinus);
    EXPECT_EQ(Post().Ammeter.SwitchesCount, 1);
    StepAt(SecondsAfterStart(Switch("1").TimeToSwitching) + 0.05);
    EXPECT_TRUE(Switch("1").ControlledMinus());
    // Had the new throw counted the motor again, the count would have been 2 and one motor would
    // be left over after the arrival.
    EXPECT_EQ(Post().Ammeter.SwitchesCount, 0);
    EXPECT_EQ(pult->SwitchingCount, 0);
}

TEST_F(SwitchRules, BrokenPairLinksLeaveASwitchThatWorksAlone)
{
    // 0 is the switch's own ID; 40 lies outside the IDs 0 to 3 that the station has.
    for (int paired : {0, 40}) {
        TStationXml xml = Throat();
        // "1" names itself, or a switch the panel lacks, as its partner.
        xml.Switches = SwitchXml(0, "1", 0, 0, paired) + SwitchXml(1, "3", 1, 1, 2) + SwitchXml(2, "5", 2, 2, 1) +
                       SwitchXml(3, "7", 3, 3);
        Load(xml);
        SetTime(0);
        EXPECT_EQ(Switch("1").GetPartner(), nullptr) << paired;
        EXPECT_TRUE(Switch("1").IsMaster()) << paired;
        Switch("1").SetKey(skMinus, true);
        StepAt(0.1);
        // One long step is enough, as no partner has to follow. The full name is plain "1", not a
        // joined form such as "3/5".
        StepAt(10);
        EXPECT_TRUE(Switch("1").ControlledMinus()) << paired;
        EXPECT_EQ(Switch("1").GetFullName(), "1") << paired;
    }
}

/*
 * Drives a small simulated station through occupation, release, barrier, crossing and block
 * scenarios and checks what each does to sections, signals, switches and posts. The XML helpers
 * build a station that each test loads, often after changing one attribute. The tests then put a
 * route into its locked state with LockRoute, flip occupancy with Occupy and Free, and move the
 * clock with SetTime and StepAt. Order matters throughout: sections must be occupied and freed as
 * a moving train would do it, and the clock must be set before a freeing whose release timer is to
 * be checked. Most scenarios are tables of cases, and the station is loaded afresh for each so
 * that no state leaks from one to the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TrackStation.h"

using namespace trackstation;

namespace {

// Builds one section element. A switch1 of -1 means no switch, and a negative post also turns the
// region into -1, so the section belongs to neither. For example post 0 gives EC 0 and Region 0,
// while post -1 gives -1 for both. Further attributes go in ready-made through extra.
std::string SectionXml(int id, const std::string& name, int switch1 = -1, const std::string& extra = {},
                       int post = 0)
{
    return "<Section ID=\"" + std::to_string(id) + "\" Name=\"" + name + "\" EC=\"" + std::to_string(post) +
           "\" Region=\"" + (post >= 0 ? "0" : "-1") + "\" Switch1=\"" + std::to_string(switch1) + "\" " + extra + "/>";
}

// The switch takes its own ID as track node number, so the node list of a station must use the
// same numbers. Throat keeps to this with nodes 0, 1 and 2.
std::string SwitchXml(int id, const std::string& name, int section)
{
    return "<Switch ID=\"" + std::to_string(id) + "\" Name=\"" + name + "\" EC=\"0\" Flags=\"1\" Section=\"" +
           std::to_string(section) + "\" TrackNode=\"" + std::to_string(id) + "\"/>";
}

// The sections are listed in the order of travel, and LockRoute chains them in that order. The
// extra text lands among the attributes of the opening tag, which is how NextSignal or TrackEC is
// added.
std::string RouteXml(int id, const std::string& name, uint32_t flags, int routeType, const std::vector<int>& sections,
                     const std::string& extra = {})
{
    return "<Route ID=\"" + std::to_string(id) + "\" Name=\"" + name + "\" Flags=\"" + std::to_string(flags) +
           "\" RouteType=\"" + std::to_string(routeType) + "\" " + extra + ">" + RouteSections(sections) + "</Route>";
}

// The routes text is wrapped as it stands, so a route's number for LockRoute is its place in that
// text, counted from 0.
std::string SignalXml(int id, const std::string& name, int type, int from, int to, const std::string& routes,
                      const std::string& extra = {})
{
    return "<Signal ID=\"" + std::to_string(id) + "\" Name=\"" + name + "\" EC=\"0\" SignalType=\"" +
           std::to_string(type) + "\" SectionFrom=\"" + std::to_string(from) + "\" SectionTo=\"" +
           std::to_string(to) + "\" " + extra + "><Routes>" + routes + "</Routes></Signal>";
}

// The odd throat of a station: the entry signal Н leads from the approach НП over the switch
// sections 1СП and 3СП to the receiving track IП; the shunting signal М1 stands beside it with a
// route to 3СП; the route signal М3 leads from 3СП onto the branch 2СП.
TStationXml Throat(int shuntingRouteType = 9)
{
    TStationXml xml;
    // IП gets no switch, which lets it be released together with the section before it. НП has
    // none either, and lies outside the routes as their approach.
    xml.Sections = SectionXml(0, "НП") + SectionXml(1, "1СП", 0) + SectionXml(2, "3СП", 1) + SectionXml(3, "IП") +
                   SectionXml(4, "2СП", 2);
    xml.Switches = SwitchXml(0, "1", 1) + SwitchXml(1, "3", 2) + SwitchXml(2, "5", 4);
    xml.TrackNodes = SwitchNode(0, 10, 0) + SwitchNode(1, 30, 1) + SwitchNode(2, 50, 2);
    xml.Signals = SignalXml(0, "Н", stEntry, 0, 1, RouteXml(0, "Н-I", rfOdd | rfTrain, 0, {1, 2, 3})) +
                  SignalXml(1, "М1", stShunting, 0, 1,
                            RouteXml(0, "М1-3", rfOdd | rfShunting, shuntingRouteType, {1, 2})) +
                  SignalXml(2, "М3", stRoute, 2, 4, RouteXml(0, "М3-2", rfOdd | rfTrain, 0, {4}));
    return xml;
}

}  // namespace

// Fixture that puts a station into a given state directly and reads the result back. It skips the
// route setting procedure, so a test starts from a known locking and exercises only what the
// sections do next.
class SectionRules : public TrackStation {
public:
    // A route as its locking leaves it: the sections chained and marked, the switches locked,
    // and with lamps given the signal open and its first section marked behind it.
    void LockRoute(std::string_view signalName, int r, uint32_t lamps = 0)
    {
        TSignal& signal = Signal(signalName);
        const TRoute& route = *signal.GetRoute(r);
        signal.RouteLocked = static_cast<int16_t>(r);
        // The lamp bits are replaced, not added to, so the default of 0 leaves the signal dark
        // whatever it showed before.
        signal.Flags = (signal.Flags & ~slLampMask) | lamps;
        const int count = route.GetSectionCount();
        for (int i = 0; i < count; ++i) {
            TSection& section = *pult->GetSection(route.GetSection(i));
            // Only direction and kind are copied. The section starts preliminarily locked, and
            // full locking has to come from the events of the test or be set by it.
            section.IncludeFlags(route.Flags & rfDirectionAndKindMask);
            // The link back to signal and route number is what ties a section to its route.
            // Released expects both to be -1 again after a release.
            section.RouteSignal = signal.ID;
            section.RouteNumber = static_cast<int16_t>(r);
            section.PreviousInRoute = i > 0 ? route.GetSection(i - 1) : int16_t(-1);
            section.NextInRoute = i + 1 < count ? route.GetSection(i + 1) : int16_t(-1);
            for (int16_t sw : section.Switches)
                if (TSwitch* s = pult->GetSwitch(sw))
                    s->IncludeFlags(swRouteLocked);
        }
        if (lamps)
            pult->GetSection(route.GetSection(0))->IncludeFlags(sfFirstAfterSignal);
    }
    // ToggleOccupied flips the state, so calling it on an occupied section would free it. The
    // assertion stops the helper before that. It leaves only the helper, not the calling test,
    // which goes on with the failure recorded.
    void Occupy(std::string_view name)
    {
        ASSERT_FALSE(Section(name).IsOccupied()) << name;
        Section(name).ToggleOccupied();
    }
    void Free(std::string_view name)
    {
        ASSERT_TRUE(Section(name).IsOccupied()) << name;
        Section(name).ToggleOccupied();
    }
    // Released means more than unlocked: the release flags, both route links and the timer must be
    // gone together. A section that merely lost its lock but kept its timer does not count.
    bool Released(std::string_view name)
    {
        const TSection& s = Section(name);
        return !s.HasAnyFlag(sfReleaseMask) && s.RouteSignal == -1 && s.RouteNumber == -1 && s.TimeToUnlocking == 0;
    }
    // TimeToUnlocking holds a moment, not a duration. A section freed at second 1 with a delay of
    // 0.4 therefore reads 1.4 here.
    double UnlockingSeconds(std::string_view name) { return SecondsAfterStart(Section(name).TimeToUnlocking); }
};

// Runs each of its scenarios twice, once straight through and once with reloads between the steps,
// so state that a reload loses shows up as a different outcome. Since Checkpoint may replace the
// station, its tests look objects up by name each time and hold no reference across it.
class SectionBehaviour : public SectionRules, public ::testing::WithParamInterface<bool> {
protected:
    void Checkpoint()
    {
        if (GetParam())
            Reload();
    }
};

// The parameter is the reload switch of Checkpoint, and the lambda turns it into a readable test
// name suffix.
INSTANTIATE_TEST_SUITE_P(Section, SectionBehaviour, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "WithReloads" : "InOneRun"; });

// Follows one train through the whole route {1, 2, 3}. Each step occupies the section ahead before
// freeing the one behind, because a section freed while the next one is free starts no timer.
TEST_P(SectionBehaviour, TrainRouteReleasesBehindTheTrainSectionBySection)
{
    Load(Throat());
    LockRoute("Н", 0, slGreen);
    Checkpoint();

    // The train approaches: the route locks fully.
    Occupy("НП");
    EXPECT_TRUE(Signal("Н").HasAnyFlag(sgFullyLocked));
    EXPECT_TRUE(Section("IП").HasAnyFlag(sfFullyLocked));
    EXPECT_TRUE(Signal("Н").IsOpen());
    Checkpoint();

    // It enters the route: the train signal closes at once.
    Occupy("1СП");
    EXPECT_FALSE(Signal("Н").IsOpen());
    Free("НП");
    EXPECT_TRUE(Section("1СП").IsLocked());
    Checkpoint();

    // The clock is set before the freeing, as the release time is counted from the moment the
    // section becomes free: 1 + 0.4 = 1.4. The two steps at 1.35 and 1.45 then bracket it by 0.05
    // seconds on either side.
    SetTime(1);
    Occupy("3СП");
    Free("1СП");
    EXPECT_NEAR(UnlockingSeconds("1СП"), 1.4, 1e-6);
    Checkpoint();
    StepAt(1.35);
    EXPECT_TRUE(Section("1СП").IsLocked());
    StepAt(1.45);
    EXPECT_TRUE(Released("1СП"));
    // The release cuts the chain on both sides: 1СП no longer has a section after it and 3СП none
    // before it. Being first is what allows 3СП to be released in its turn.
    EXPECT_TRUE(Section("1СП").IsLastInRoute());
    EXPECT_TRUE(Section("3СП").IsFirstInRoute());
    EXPECT_FALSE(Switch("1").IsLocked());
    // The signal's first section went: its route is no longer locked, nor fully.
    EXPECT_EQ(Signal("Н").RouteLocked, -1);
    EXPECT_FALSE(Signal("Н").HasAnyFlag(sgFullyLocked));
    EXPECT_TRUE(Section("3СП").IsLocked());
    Checkpoint();

    // The receiving track has no switches and no line beyond: it goes with 3СП, train and all.
    SetTime(2);
    Occupy("IП");
    Free("3СП");
    EXPECT_NEAR(UnlockingSeconds("3СП"), 2.4, 1e-6);
    Checkpoint();
    StepAt(2.45);
    EXPECT_TRUE(Released("3СП"));
    // Occupation does not hold the receiving track in the route. It is released while the train
    // stands on it, and stays occupied afterwards.
    EXPECT_TRUE(Released("IП"));
    EXPECT_TRUE(Section("IП").IsOccupied());
    EXPECT_FALSE(Switch("3").IsLocked());
}

// Covers the end of the chain. An inner section needs the next one occupied before its timer
// starts, but the last section has no next one, so freeing it is enough: 3 + 0.4 = 3.4.
TEST_P(SectionBehaviour, LastSectionStartsItsTimerWithNothingAheadToWaitFor)
{
    // The shunting route ends on a switch section, which is not released with the one before.
    Load(Throat());
    LockRoute("М1", 0, slWhite);
    Occupy("1СП");
    Occupy("3СП");
    SetTime(1);
    Free("1СП");
    StepAt(1.5);
    ASSERT_TRUE(Released("1СП"));
    EXPECT_TRUE(Section("3СП").IsLocked());
    Checkpoint();

    SetTime(3);
    Free("3СП");
    EXPECT_NEAR(UnlockingSeconds("3СП"), 3.4, 1e-6);
    Checkpoint();
    StepAt(3.45);
    EXPECT_TRUE(Released("3СП"));
}

// Without the option a section freed at 10 goes at 10.4, so it is checked at 10.35 and 10.45. With
// the option it goes at 16, checked at 15.95 and 16.05. Checkpoint falls between freeing and
// release, so a running timer has to survive a reload too.
TEST_P(SectionBehaviour, ReleaseTimerRunsSixSecondsWithThePauseOption)
{
    struct Case {
        const char* options;
        double delay;
    } const cases[] = {{"", 0.4}, {R"(Pause6sec="true")", 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        TStationXml xml = Throat();
        xml.Options = c.options;
        Load(xml);
        // The previous case left the clock past second 10, so it is put back before the next one
        // begins.
        SetTime(0);
        LockRoute("Н", 0);
        Occupy("1СП");
        Occupy("3СП");
        SetTime(10);
        Free("1СП");
        Checkpoint();
        StepAt(10 + c.delay - 0.05);
        EXPECT_TRUE(Section("1СП").IsLocked());
        StepAt(10 + c.delay + 0.05);
        EXPECT_TRUE(Released("1СП"));
    }
}

// Two conditions must hold for the timer: the section has no locked one before it in the route,
// and the next one is occupied. The first two cases break one condition each, the third meets
// both.
TEST_F(SectionRules, FreeingOutOfOrderStartsNoTimer)
{
    struct Case {
        const char* what;
        std::vector<const char*> occupy;
        const char* free;
        bool timer;
    } const cases[] = {
        // The train stands on 1СП and 3СП; the rear of it, 1СП, is still there.
        {"middle section before the first", {"1СП", "3СП"}, "3СП", false},
        {"first section, next one free", {"1СП"}, "1СП", false},
        {"first section, next one occupied", {"1СП", "3СП"}, "1СП", true},
    };
    for (const Case& c : cases) {
        Load(Throat());
        SetTime(0);
        LockRoute("Н", 0);
        for (const char* name : c.occupy)
            Occupy(name);
        Free(c.free);
        EXPECT_EQ(Section(c.free).TimeToUnlocking > 0, c.timer) << c.what;
        // Thirty seconds is far beyond both release delays, 0.4 and 6, so a section still locked
        // now has no release under way.
        StepAt(30);
        EXPECT_EQ(Section(c.free).IsLocked(), !c.timer) << c.what;
    }
}

// Occupancy comes from axles or from the hand flag. The flag flips in every case, but with 4 axles
// counted the section is occupied before and after, so nothing else may react to the flip.
TEST_F(SectionRules, TogglingTheHandFlagActsOnlyWhenOccupancyChanges)
{
    struct Case {
        const char* what;
        uint16_t axles;
        bool byHand;
        bool occupiedAfter;
        bool timerDropped;   // an occupation drops a running release timer
    } const cases[] = {
        {"free section becomes occupied", 0, false, true, true},
        {"hand occupation taken away", 0, true, false, false},
        {"axles keep it occupied when the hand flag comes", 4, false, true, false},
        {"axles keep it occupied when the hand flag goes", 4, true, true, false},
    };
    for (const Case& c : cases) {
        Load(Throat());
        TSection& section = Section("1СП");
        section.AxleCount = c.axles;
        section.SetFlag(sfOccupiedByHand, c.byHand);
        // A timer five seconds ahead is planted so that a drop can be seen. Only the change from
        // free to occupied clears it; taking the hand occupation away leaves it running.
        section.TimeToUnlocking = Start + hv::SecondsToDays(5);
        section.ToggleOccupied();
        EXPECT_NE(section.HasAnyFlag(sfOccupiedByHand), c.byHand) << c.what;
        EXPECT_EQ(section.IsOccupied(), c.occupiedAfter) << c.what;
        EXPECT_EQ(section.TimeToUnlocking == 0, c.timerDropped) << c.what;
    }
}

// The last track goes with the section before it when it has no switch, the route leads onto no
// line, and both carry the same artificial release mark or both carry none. Each failing case
// breaks one of these.
TEST_F(SectionRules, ReceivingTrackIsReleasedTogetherOnlyWhenNothingHoldsIt)
{
    struct Case {
        const char* what;
        void (*prepare)(SectionRules&);
        bool together;
    } const cases[] = {
        {"plain receiving track", [](SectionRules&) {}, true},
        {"both marked for artificial release",
         [](SectionRules& s) {
             s.Section("3СП").IncludeFlags(sfArtificialRelease);
             s.Section("IП").IncludeFlags(sfArtificialRelease);
         },
         true},
        {"only the track marked", [](SectionRules& s) { s.Section("IП").IncludeFlags(sfArtificialRelease); }, false},
        {"track with a switch", [](SectionRules& s) { s.Section("IП").Switches[0] = 2; }, false},
        {"route leads onto a line", [](SectionRules& s) { s.Signal("Н").GetRoute(0)->TrackEC = 0; }, false},
    };
    for (const Case& c : cases) {
        Load(Throat());
        LockRoute("Н", 0);
        // Release acts at once, without occupation or timer. It goes first so that 3СП is the head
        // of the chain, as it would be behind a real train.
        Section("1СП").Release();
        c.prepare(*this);
        Section("3СП").Release();
        EXPECT_TRUE(Released("3СП")) << c.what;
        // This holds in both outcomes: even a track that stays locked loses its link to the
        // section released before it.
        EXPECT_TRUE(Section("IП").IsFirstInRoute()) << c.what;
        EXPECT_EQ(Released("IП"), c.together) << c.what;
    }
}

// The line remembers which departure is locked onto it, here signal 2 with route 0. Releasing the
// route's last section must clear that reference and the odd route lock, but leave the line's
// direction as it was.
TEST_F(SectionRules, ReleasingTheLastSectionOfARouteOntoALineFreesTheLine)
{
    TStationXml xml = Throat();
    xml.ECs = TStationXml::DefaultPost() +
              R"(<EC ID="1" Name="Перегон" ECType="1"><Regions><Region ID="0" EC="1" Name="I путь" )"
              R"(Flags="$00050000" RouteSignal1="2" RouteNumber1="0"/></Regions><Ammeter/></EC>)";
    xml.Signals = SignalXml(0, "Н", stEntry, 0, 1, RouteXml(0, "Н-I", rfOdd | rfTrain, 0, {1, 2, 3})) +
                  SignalXml(1, "М1", stShunting, 0, 1, RouteXml(0, "М1-3", rfOdd | rfShunting, 9, {1, 2})) +
                  SignalXml(2, "Ч", stExit, 2, 4,
                            RouteXml(0, "Ч-перегон", rfOdd | rfTrain, 0, {4}, R"(TrackEC="1" TrackRegion="0")"));
    Load(xml);
    LockRoute("Ч", 0, slGreen);
    TRegion& line = Region(1, 0);
    // Confirms that the lock is there before the release, so that its absence afterwards proves
    // something.
    ASSERT_TRUE(line.HasAnyFlag(rgOddRouteLocked));
    Section("2СП").Release();
    EXPECT_EQ(line.RouteSignal1, -1);
    EXPECT_EQ(line.RouteNumber1, -1);
    EXPECT_FALSE(line.HasAnyFlag(rgOddRouteLocked));
    EXPECT_TRUE(line.HasAnyFlag(rgOdd));
    // A middle section of such a route leaves the line alone.
    Load(xml);
    // The list is changed before LockRoute so that the chain is built from it. 3СП now has 2СП
    // after it, and its release is therefore not the end of the route.
    Signal("Ч").GetRoute(0)->Sections = {2, 4};
    LockRoute("Ч", 0, slGreen);
    Section("3СП").Release();
    // The region is looked up again, as the earlier reference was taken before the second Load.
    EXPECT_TRUE(Region(1, 0).HasAnyFlag(rgOddRouteLocked));
}

// The signal's route lock and full locking end with the first section in both runs. In automatic
// mode the route number, 0, moves on to RouteToSetting so that the same route is set again;
// otherwise that field stays -1.
TEST_F(SectionRules, ReleaseOfTheFirstSectionHandsAnAutomaticRouteBackToSetting)
{
    for (bool automatic : {false, true}) {
        Load(Throat());
        LockRoute("Н", 0, slGreen);
        Signal("Н").IncludeFlags(sgFullyLocked);
        Signal("Н").SetFlag(sgAutomatic, automatic);
        Section("1СП").Release();
        EXPECT_EQ(Signal("Н").RouteLocked, -1) << automatic;
        EXPECT_EQ(Signal("Н").RouteToSetting, automatic ? 0 : -1) << automatic;
        EXPECT_FALSE(Signal("Н").HasAnyFlag(sgFullyLocked)) << automatic;
    }
}

// A shunting cut pushes past its signal, so the signal must not close under it at the first axle.
// With route types 9 and 10 it closes when the approach becomes free, with type 0 only when the
// signal's first section does.
TEST_F(SectionRules, ShuntingSignalStaysOpenWhileALongCutStandsOnItsApproach)
{
    struct Case {
        int routeType;
        bool closesWhenApproachFrees;
    } const cases[] = {{9, true}, {10, true}, {0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.routeType);
        Load(Throat(c.routeType));
        LockRoute("М1", 0, slWhite);
        Occupy("НП");
        Occupy("1СП");
        EXPECT_TRUE(Signal("М1").IsOpen());
        // Its front moves on; the section behind the entering one is still occupied.
        Occupy("3СП");
        EXPECT_TRUE(Signal("М1").IsOpen());
        Free("НП");
        EXPECT_EQ(Signal("М1").IsOpen(), !c.closesWhenApproachFrees);
        // The cut leaves the signal's first section: every kind of route closes now.
        Free("1СП");
        EXPECT_FALSE(Signal("М1").IsOpen());
    }
}

// What decides is the section behind the one being occupied. If it is free, the movement did not
// come past the signal in the proper order and the signal closes.
TEST_F(SectionRules, ShuntingSignalClosesWhenASectionWithAFreeSectionBehindIsOccupied)
{
    struct Case {
        const char* what;
        std::vector<const char*> occupy;
        bool open;
    } const cases[] = {
        {"first section with the approach free", {"1СП"}, false},
        {"first section with the approach occupied", {"НП", "1СП"}, true},
        // A cut that appears on the second section, the first one free.
        {"second section with the first free", {"3СП"}, false},
    };
    for (const Case& c : cases) {
        Load(Throat());
        LockRoute("М1", 0, slWhite);
        for (const char* name : c.occupy)
            Occupy(name);
        EXPECT_EQ(Signal("М1").IsOpen(), c.open) << c.what;
    }
}

// The train turns off at М3 and will not use IП, so 3СП and IП would wait for it in vain. A
// shunting route gives up this rest without further conditions, a train route only with the
// option. The route the train turned into must stay locked in all cases.
TEST_F(SectionRules, TrainPassingIntoTheNextSignalsRouteReleasesTheUnusedRestBehind)
{
    struct Case {
        const char* what;
        uint32_t kind;
        bool option;
        bool released;
    } const cases[] = {
        {"train route, option off", rfTrain, false, false},
        {"train route, option on", rfTrain, true, true},
        {"shunting route", rfShunting, false, true},
    };
    for (const Case& c : cases) {
        TStationXml xml = Throat();
        xml.Options = c.option ? R"(UnusedTrainRouteUnlock="true")" : "";
        Load(xml);
        SetTime(0);
        // The kind is replaced before LockRoute, which copies it to the sections.
        Signal("Н").GetRoute(0)->Flags = rfOdd | c.kind;
        LockRoute("Н", 0, slGreen);
        LockRoute("М3", 0, slGreen);
        Occupy("1СП");
        Occupy("3СП");
        Free("1СП");
        StepAt(1);
        ASSERT_TRUE(Released("1СП")) << c.what;
        // The train leaves 3СП for the branch instead of going on to IП.
        Occupy("2СП");
        EXPECT_TRUE(Section("3СП").HasAnyFlag(sfPassedIntoNextRoute)) << c.what;
        EXPECT_FALSE(Signal("М3").IsOpen()) << c.what;
        SetTime(2);
        Free("3СП");
        // The mark lasts only until the section is freed, and it goes even in the case where the
        // release is refused.
        EXPECT_FALSE(Section("3СП").HasAnyFlag(sfPassedIntoNextRoute)) << c.what;
        StepAt(3);
        EXPECT_EQ(Released("3СП"), c.released) << c.what;
        EXPECT_EQ(Released("IП"), c.released) << c.what;
        // The branch route is the train's now and stays.
        EXPECT_TRUE(Section("2СП").IsLocked()) << c.what;
    }
}

// The block section is not part of the route. It reaches the signal through its region, which
// names the departure locked onto the line: the first pair of attributes for odd, the second for
// even. The signal closes only if the section's direction matches the pair and the pair names the
// route that is really locked.
TEST_F(SectionRules, OccupiedBlockSectionClosesTheSignalOpenOntoItsLine)
{
    struct Case {
        const char* what;
        uint32_t sectionFlags;
        const char* regionAttributes;
        bool closes;
    } const cases[] = {
        {"odd block, odd departure", sfOddBlock, R"(RouteSignal1="0" RouteNumber1="0")", true},
        {"even block, even departure", sfEvenBlock, R"(RouteSignal2="0" RouteNumber2="0")", true},
        {"odd block, even departure", sfOddBlock, R"(RouteSignal2="0" RouteNumber2="0")", false},
        {"departure on another route", sfOddBlock, R"(RouteSignal1="0" RouteNumber1="1")", false},
        {"no block section", 0, R"(RouteSignal1="0" RouteNumber1="0")", false},
    };
    for (const Case& c : cases) {
        TStationXml xml = Throat();
        xml.ECs = R"(<EC ID="0" Name="ЭЦ"><Regions><Region ID="0" EC="0" Name="Горловина" Flags="$00010000" )" +
                  std::string(c.regionAttributes) + "/></Regions><Ammeter/></EC>";
        // Section 5 lies in region 0 of post 0 by the defaults of SectionXml, the region given the
        // departure attributes above.
        xml.Sections += SectionXml(5, "1П-бл", -1, "Flags=\"" + std::to_string(c.sectionFlags) + "\"");
        Load(xml);
        LockRoute("Н", 0, slGreen);
        Occupy("1П-бл");
        EXPECT_EQ(!Signal("Н").IsOpen(), c.closes) << c.what;
    }
}

// A section may carry both bells, but the region's direction picks one: sound 1 for odd, 2 for
// even. A section with post -1 has no region to ask and stays silent.
TEST_F(SectionRules, LineBellsRingForTheRegionsDirection)
{
    struct Case {
        const char* what;
        uint32_t sectionFlags;
        uint32_t regionFlags;
        int post;
        std::vector<int> played;
    } const cases[] = {
        {"odd bell, odd line", sfOddBell, rgOdd, 0, {1}},
        {"odd bell, even line", sfOddBell, rgEven, 0, {}},
        {"even bell, even line", sfEvenBell, rgEven, 0, {2}},
        {"both bells", sfOddBell | sfEvenBell, rgEven, 0, {2}},
        {"no post, no region", sfOddBell | sfEvenBell, rgOdd, -1, {}},
    };
    for (const Case& c : cases) {
        TStationXml xml = Throat();
        xml.ECs = R"(<EC ID="0" Name="ЭЦ"><Regions><Region ID="0" EC="0" Name="Перегон" Flags=")" +
                  std::to_string(c.regionFlags) + R"("/></Regions><Ammeter/></EC>)";
        xml.Sections += SectionXml(5, "Бл", -1, "Flags=\"" + std::to_string(c.sectionFlags) + "\"", c.post);
        Load(xml);
        // Sounds from loading must not count, so the record is emptied just before the occupation.
        sound.Played.clear();
        Occupy("Бл");
        EXPECT_EQ(sound.Played, c.played) << c.what;
    }
}

// Marking takes three steps here: refused outside a route, refused while the post's timer is
// running, then accepted. Accepting also closes the signal and drops a pending opening, so that it
// cannot open again over a section about to be released.
TEST_F(SectionRules, ArtificialReleaseMarksTheLockedSectionAndClosesItsSignal)
{
    Load(Throat());
    // Nothing for a section outside a route.
    Section("1СП").ArtificialRelease();
    EXPECT_FALSE(Section("1СП").HasAnyFlag(sfArtificialRelease));
    EXPECT_FALSE(Post().HasAnyFlag(efArtificialRelease));

    LockRoute("Н", 0, slGreen);
    Signal("Н").IncludeFlags(sgOpenPending);
    // Nothing while the post's release runs.
    Post().IRTimer = Start + hv::SecondsToDays(100);
    Section("1СП").ArtificialRelease();
    EXPECT_FALSE(Section("1СП").HasAnyFlag(sfArtificialRelease));
    EXPECT_TRUE(Signal("Н").IsOpen());

    Post().IRTimer = 0;
    Section("1СП").ArtificialRelease();
    EXPECT_TRUE(Section("1СП").HasAnyFlag(sfArtificialRelease));
    EXPECT_TRUE(Post().HasAnyFlag(efArtificialRelease));
    EXPECT_FALSE(Signal("Н").IsOpen());
    EXPECT_FALSE(Signal("Н").HasAnyFlag(sgOpenPending));
    // Marking is not releasing.
    EXPECT_TRUE(Section("1СП").IsLocked());
    EXPECT_FALSE(Section("3СП").HasAnyFlag(sfArtificialRelease));
}

// A final section that belongs to no post could not be marked through one of its own, so it is
// marked with the section before it. A track of the post stays unmarked, and because its mark then
// differs from that of 3СП it also stays locked.
TEST_F(SectionRules, ArtificialReleaseTakesAlongALastSectionOfNoPost)
{
    struct Case {
        const char* what;
        int post;   // of IП
        bool marked;
    } const cases[] = {{"line stage of no post", -1, true}, {"receiving track of the post", 0, false}};
    for (const Case& c : cases) {
        TStationXml xml = Throat();
        xml.Sections = SectionXml(0, "НП") + SectionXml(1, "1СП", 0) + SectionXml(2, "3СП", 1) +
                       SectionXml(3, "IП", -1, {}, c.post) + SectionXml(4, "2СП", 2);
        Load(xml);
        SetTime(0);
        LockRoute("Н", 0, slGreen);
        Section("3СП").ArtificialRelease();
        EXPECT_EQ(Section("IП").HasAnyFlag(sfArtificialRelease), c.marked) << c.what;
        // Whoever owns it, the post of the section before finishes the release.
        EXPECT_EQ(Section("IП").GetOwnerEC(), &Post()) << c.what;
        Post().ArtificialReleaseButton();
        // The release started by the button must be complete by second 211.
        StepAt(211);
        EXPECT_TRUE(Released("3СП")) << c.what;
        EXPECT_EQ(Released("IП"), c.marked) << c.what;
    }
}

// Marking one section ends automatic working for the whole route, so 1СП loses its flag although
// only 3СП was marked. The post keeps efAutomation1On and loses only the active state.
TEST_F(SectionRules, ArtificialReleaseOfAnAutomaticSectionEndsTheAutomation)
{
    TStationXml xml = Throat();
    xml.ECs = R"(<EC ID="0" Name="ЭЦ" Flags=")" + std::to_string(efAutomation1Active | efAutomation1On) +
              R"("><Regions><Region ID="0" EC="0" Name="Горловина" Flags="$00010000"/></Regions><Ammeter/>)"
              R"(<Automations><Automation1><Route RouteSignal="0" RouteNumber="0"/></Automation1><Automation2/>)"
              R"(</Automations></EC>)";
    Load(xml);
    LockRoute("Н", 0, slGreen);
    Signal("Н").IncludeFlags(sgAutomatic);
    for (const char* name : {"1СП", "3СП", "IП"})
        Section(name).IncludeFlags(sfAutomatic);
    Section("3СП").ArtificialRelease();
    EXPECT_FALSE(Post().HasAnyFlag(efAutomation1Active));
    EXPECT_TRUE(Post().HasAnyFlag(efAutomation1On));
    EXPECT_FALSE(Signal("Н").HasAnyFlag(sgAutomatic));
    EXPECT_FALSE(Section("1СП").HasAnyFlag(sfAutomatic));
    EXPECT_TRUE(Section("3СП").HasAnyFlag(sfArtificialRelease));
}

// A train entering one marked section cancels the release for the whole post: the marks on other
// sections, the post's flag and the timer all go, while the route stays locked.
TEST_P(SectionBehaviour, OccupyingAMarkedSectionAbandonsThePostsArtificialRelease)
{
    Load(Throat());
    LockRoute("Н", 0);
    Section("3СП").ArtificialRelease();
    Section("1СП").ArtificialRelease();
    Post().ArtificialReleaseButton();
    ASSERT_GT(Post().IRTimer, 0.0);
    Checkpoint();
    Occupy("1СП");
    for (const char* name : {"1СП", "3СП", "IП"}) {
        EXPECT_FALSE(Section(name).HasAnyFlag(sfArtificialRelease)) << name;
        EXPECT_TRUE(Section(name).IsLocked()) << name;
    }
    EXPECT_FALSE(Post().HasAnyFlag(efArtificialRelease));
    EXPECT_EQ(Post().IRTimer, 0.0);
    Checkpoint();
    // A release that was still running would have finished by now, as one started at 0 is over by
    // second 211.
    StepAt(300);
    EXPECT_TRUE(Section("3СП").IsLocked());
}

// A request sounds once and is refused when repeated, and clearing returns true only if there was
// something to clear. Switching on needs a request, no route over the track and no route from it,
// neither locked nor being set.
TEST_F(SectionRules, BarrierIsRequestedOnceSwitchedOnOnlyOffRoutesAndClearedWithBoth)
{
    Load(Throat());
    TSection& track = Section("IП");
    EXPECT_TRUE(track.RequestBarrier());
    EXPECT_FALSE(track.RequestBarrier());
    EXPECT_EQ(sound.Played, std::vector<int>{4});
    EXPECT_TRUE(track.HasAnyFlag(sfBarrierRequested));

    EXPECT_TRUE(track.ClearBarrier());
    EXPECT_FALSE(track.HasAnyFlag(sfBarrierRequested | sfBarrierOn));
    EXPECT_FALSE(track.ClearBarrier());

    struct Case {
        const char* what;
        bool requested;
        bool locked;
        // Both fields hold a route number, so 0 means route 0 and -1 means none.
        int16_t fromRouteLocked;    // of a signal whose approach is this track
        int16_t fromRouteToSetting;
        bool on;
    } const cases[] = {
        {"requested, nothing in the way", true, false, -1, -1, true},
        {"not requested", false, false, -1, -1, false},
        {"locked in a route", true, true, -1, -1, false},
        {"a route from the track is locked", true, false, 0, -1, false},
        {"a route from the track is being set", true, false, -1, 0, false},
    };
    for (const Case& c : cases) {
        Load(Throat());
        // М3 starts from 3СП: the track under the barrier here.
        TSection& section = Section("3СП");
        section.SetFlag(sfBarrierRequested, c.requested);
        // Direction and kind are set together to make the section look locked without a chain or a
        // signal.
        section.SetFlag(sfEven | sfShuntingRoute, c.locked);
        Signal("М3").RouteLocked = c.fromRouteLocked;
        Signal("М3").RouteToSetting = c.fromRouteToSetting;
        section.SwitchBarrierOn();
        EXPECT_EQ(section.HasAnyFlag(sfBarrierOn), c.on) << c.what;
        if (c.on) {
            EXPECT_TRUE(section.ClearBarrier());
            EXPECT_FALSE(section.HasAnyFlag(sfBarrierOn | sfBarrierRequested));
        }
    }
}

// A switched on barrier refuses even when the crossing is closed. Otherwise a closed crossing
// permits. An open one permits only a train route, and once that route is fully locked only if it
// does not close crossings.
TEST_F(SectionRules, CrossingOnTheSectionPermitsAProceedAspect)
{
    struct Case {
        const char* what;
        uint32_t crossingFlags;
        uint32_t sectionFlags;
        uint32_t routeFlags;
        bool permits;
    } const cases[] = {
        {"barrier on", crBarrierOn | crClosed, sfTrainRoute | sfFullyLocked, 0, false},
        {"closed", crClosed, sfShuntingRoute, rfClosesCrossings, true},
        {"open, shunting route", 0, sfShuntingRoute, 0, false},
        {"open, train route preliminarily locked", 0, sfTrainRoute, rfClosesCrossings, true},
        {"open, train route fully locked, closes crossings", 0, sfTrainRoute | sfFullyLocked, rfClosesCrossings, false},
        {"open, train route fully locked, leaves it", 0, sfTrainRoute | sfFullyLocked, 0, true},
    };
    for (const Case& c : cases) {
        TStationXml xml = Throat();
        xml.Crossings = R"(<Crossing ID="0" Name="ПП" Flags=")" + std::to_string(c.crossingFlags) +
                        R"("><Sections><Section ID="2"/></Sections></Crossing>)";
        Load(xml);
        LockRoute("Н", 0);
        Signal("Н").GetRoute(0)->Flags |= c.routeFlags;
        TSection& section = Section("3СП");
        section.Crossing = 0;
        // LockRoute marked the section for a train, so the kind is removed first; otherwise the
        // shunting cases would carry both kinds.
        section.Flags = (section.Flags & ~(sfTrainRoute | sfShuntingRoute)) | c.sectionFlags;
        EXPECT_EQ(section.CrossingPermits(), c.permits) << c.what;
    }
    // No crossing, or a link to none, permits.
    Load(Throat());
    EXPECT_TRUE(Section("3СП").CrossingPermits());
    Section("3СП").Crossing = 7;
    EXPECT_TRUE(Section("3СП").CrossingPermits());
}

// The section's approach direction must match the line's for the notice to be set or cleared. The
// option governs only the setting, so a notice is cleared on freeing even with the option off.
TEST_F(SectionRules, CrossingApproachNoticesFollowTheLinesDirection)
{
    struct Case {
        const char* what;
        uint32_t sectionFlags;
        uint32_t regionFlags;
        bool fromTrackOption;
        bool notified;
        bool cleared;
    } const cases[] = {
        {"odd approach, odd line", sfOddCrossingApproach, rgOdd, true, true, true},
        {"odd approach, option off", sfOddCrossingApproach, rgOdd, false, false, true},
        {"odd approach, even line", sfOddCrossingApproach, rgEven, true, false, false},
        {"even approach, even line", sfEvenCrossingApproach, rgEven, true, true, true},
    };
    for (const Case& c : cases) {
        TStationXml xml = Throat();
        xml.Options = c.fromTrackOption ? R"(CrossingApproachFromTrack="true")" : "";
        xml.ECs = R"(<EC ID="0" Name="ЭЦ"><Regions><Region ID="0" EC="0" Name="Перегон" Flags=")" +
                  std::to_string(c.regionFlags) + R"("/></Regions><Ammeter/></EC>)";
        xml.Crossings = R"(<Crossing ID="0" Name="ПП" ActivationInterval="20"><Sections>)"
                        R"(<Section ID="3"/><Section ID="4"/></Sections></Crossing>)";
        // НП approaches the crossing and names its section 2СП in the notices.
        xml.Sections = SectionXml(0, "НП", -1,
                                  "CrossingApproach=\"0\" CrossingApproachSection=\"4\" Flags=\"" +
                                      std::to_string(c.sectionFlags) + "\"") +
                       SectionXml(1, "1СП", 0) + SectionXml(2, "3СП", 1) + SectionXml(3, "IП") + SectionXml(4, "2СП", 2);
        Load(xml);
        Occupy("НП");
        // The argument is the place in the crossing's section list, not a section ID. Section 4 is
        // second in the list, hence 1, and place 0 must stay untouched.
        EXPECT_EQ(Crossing().GetApproachFromTrack(1), c.notified) << c.what;
        EXPECT_FALSE(Crossing().GetApproachFromTrack(0)) << c.what;
        // The mark is cleared on freeing whether or not the option set it.
        Crossing().SetApproachFromTrack(1, true);
        Free("НП");
        EXPECT_EQ(!Crossing().GetApproachFromTrack(1), c.cleared) << c.what;
    }
}

// Two separate effects: releasing 3СП takes back the route notice, and freeing it later lets the
// crossing open. Occupying it must not open the crossing, even with no notice left.
TEST_F(SectionRules, ReleasedSectionClearsItsCrossingsRouteNoticeAndFreedOneTriesToOpenIt)
{
    TStationXml xml = Throat();
    xml.Crossings = R"(<Crossing ID="0" Name="ПП" Flags="4"><Sections><Section ID="2" Approach1="true"/>)"
                    R"(</Sections></Crossing>)";
    xml.Sections = SectionXml(0, "НП") + SectionXml(1, "1СП", 0) + SectionXml(2, "3СП", 1, R"(Crossing="0")") +
                   SectionXml(3, "IП") + SectionXml(4, "2СП", 2);
    Load(xml);
    LockRoute("Н", 0);
    Section("1СП").Release();
    Section("3СП").Release();
    EXPECT_FALSE(Crossing().GetApproach1(0));
    // With no notice left the crossing opens as the train clears it.
    Crossing().IncludeFlags(crClosed);
    Occupy("3СП");
    EXPECT_TRUE(Crossing().HasAnyFlag(crClosed));
    Free("3СП");
    EXPECT_FALSE(Crossing().HasAnyFlag(crClosed));
}

// On an assent block line the arrival may be fixed only when the whole train has left. The entry
// marks 1СП as holding an arriving train; when 1СП is freed, the arrival is fixed and the mark
// used up if НП is already free. With НП still occupied the mark stays and nothing is fixed.
TEST_F(SectionRules, TrainFromAnAssentBlockLineFixesItsArrivalOnceItHasLeftTheLine)
{
    struct Case {
        const char* what;
        uint8_t lineType;
        uint32_t regionFlags;
        bool marked;
    } const cases[] = {
        {"train on the stage", etAssentBlock, rgOdd | rgTrainOnStage, true},
        {"automatic block line", etAutoblock, rgOdd | rgTrainOnStage, false},
        {"no train on the stage", etAssentBlock, rgOdd, false},
        {"assent still given", etAssentBlock, rgOdd | rgTrainOnStage | rgAssent, false},
        {"line directed even", etAssentBlock, rgEven | rgTrainOnStage, false},
        {"a route locked onto the line", etAssentBlock, rgOdd | rgTrainOnStage | rgOddRouteLocked, false},
    };
    for (const Case& c : cases) {
        TStationXml xml = Throat();
        xml.ECs = TStationXml::DefaultPost() + R"(<EC ID="1" Name="Перегон" ECType=")" + std::to_string(c.lineType) +
                  R"("><Regions><Region ID="0" EC="1" Name="I путь" Flags=")" + std::to_string(c.regionFlags) +
                  R"("/></Regions><Ammeter/></EC>)";
        // The approach is the last stage of the line, in the line's post.
        xml.Sections = SectionXml(0, "НП", -1, {}, 1) + SectionXml(1, "1СП", 0) + SectionXml(2, "3СП", 1) +
                       SectionXml(3, "IП") + SectionXml(4, "2СП", 2);
        for (bool tailOnLine : {true, false}) {
            SCOPED_TRACE(tailOnLine);
            Load(xml);
            LockRoute("Н", 0, slYellow);
            Occupy("НП");
            Occupy("1СП");
            EXPECT_EQ(Section("1СП").HasAnyFlag(sfArrivingTrain), c.marked) << c.what;
            // Without a mark there is no arrival to follow, so the second position of the tail is
            // not tried.
            if (!c.marked)
                break;
            Occupy("3СП");
            if (!tailOnLine)
                Free("НП");
            Free("1СП");
            EXPECT_EQ(Section("1СП").HasAnyFlag(sfArrivingTrain), tailOnLine) << c.what;
            EXPECT_EQ(Region(1, 0).HasAnyFlag(rgArrivalFixed), !tailOnLine) << c.what;
        }
    }
}

// Full locking passes from one route to the next through NextSignal. Н is fully locked by hand, as
// no approach is occupied, and the entry into 1СП must then lock М3 and its section 2СП, which the
// train has not reached.
TEST_F(SectionRules, TrainEnteringARouteLocksTheRouteAheadFully)
{
    TStationXml xml = Throat();
    // The entry route ends at М3, whose route is locked onward.
    xml.Signals = SignalXml(0, "Н", stEntry, 0, 1, RouteXml(0, "Н-3", rfOdd | rfTrain, 0, {1, 2}, R"(NextSignal="2")")) +
                  SignalXml(1, "М1", stShunting, 0, 1, RouteXml(0, "М1-3", rfOdd | rfShunting, 9, {1, 2})) +
                  SignalXml(2, "М3", stRoute, 2, 4, RouteXml(0, "М3-2", rfOdd | rfTrain, 0, {4}));
    Load(xml);
    LockRoute("Н", 0, slGreen);
    LockRoute("М3", 0, slGreen);
    Signal("Н").IncludeFlags(sgFullyLocked);
    Occupy("1СП");
    EXPECT_TRUE(Signal("М3").HasAnyFlag(sgFullyLocked));
    EXPECT_TRUE(Section("2СП").HasAnyFlag(sfFullyLocked));
}

// The post is given a cancel of signal 0, route 0 in progress. With the train inside the route the
// cancel must not run to its end, so timer, signal number and flag are cleared along with the
// pending opening.
TEST_F(SectionRules, TrainEnteringTheRouteEndsARunningRouteCancel)
{
    Load(Throat());
    LockRoute("Н", 0, slGreen);
    Signal("Н").IncludeFlags(sgOpenPending);
    Post().CancellingSignal = 0;
    Post().CancellingRoute = 0;
    Post().CancellingTimer = Start + hv::SecondsToDays(6);
    Post().IncludeFlags(efCancel6);
    Occupy("1СП");
    EXPECT_EQ(Post().CancellingSignal, -1);
    EXPECT_EQ(Post().CancellingTimer, 0.0);
    EXPECT_FALSE(Post().HasAnyFlag(efCancel6));
    EXPECT_FALSE(Signal("Н").HasAnyFlag(sgOpenPending));
}

// 3СП is occupied and freed while 1СП before it is still locked, so no release timer starts and
// the route remains whole. Reopening is then asked for only with the option on and nothing in the
// route against it; a barrier on IП is enough to prevent it.
TEST_F(SectionRules, AutomaticRouteReopensAfterAPassingOccupationWhenItIsStillIntact)
{
    struct Case {
        const char* what;
        bool option;
        bool intact;
        bool pending;
    } const cases[] = {
        {"option on, route intact", true, true, true},
        {"option off", false, true, false},
        {"option on, barrier on the track", true, false, false},
    };
    for (const Case& c : cases) {
        TStationXml xml = Throat();
        xml.Options = c.option ? R"(AutomationReOpen="true")" : "";
        Load(xml);
        LockRoute("Н", 0, slGreen);
        Signal("Н").IncludeFlags(sgAutomatic);
        for (const char* name : {"1СП", "3СП", "IП"})
            Section(name).IncludeFlags(sfAutomatic);
        if (!c.intact)
            Section("IП").IncludeFlags(sfBarrierOn);
        // A middle section shows occupied for a moment: the signal closes and, freed again out of
        // the release order, the section stays locked.
        Occupy("3СП");
        EXPECT_FALSE(Signal("Н").IsOpen()) << c.what;
        Free("3СП");
        EXPECT_EQ(Section("3СП").TimeToUnlocking, 0.0) << c.what;
        EXPECT_EQ(Signal("Н").HasAnyFlag(sgOpenPending), c.pending) << c.what;
    }
}

// The key is turned to minus while the section is occupied, which holds the switch at plus.
// Freeing the section must take the key up again, giving first the request and on the next step
// the movement.
TEST_F(SectionRules, FreedSectionOutsideARouteReappliesItsSwitchKeysAndAutoReturn)
{
    Load(Throat());
    TSwitch& sw = Switch("1");
    sw.IncludeFlags(swKeyMinus | swAutoReturnPlus);
    Occupy("1СП");
    sw.SetKey(skMinus, true);
    StepAt(0.1);
    EXPECT_EQ(sw.ControlledState, csPlus);   // held by the occupation
    SetTime(1);
    Free("1СП");
    EXPECT_TRUE(sw.HasAnyFlag(swRequestMinus));
    StepAt(1.1);
    EXPECT_EQ(sw.ControlledState, csMovingMinus);
    // Occupation cancels an armed auto return.
    sw.TimeToAutoReturn = Start + hv::SecondsToDays(50);
    Occupy("1СП");
    EXPECT_EQ(sw.TimeToAutoReturn, 0.0);
}

// The joint depends on two things, 2СП being occupied and switch "5" not lying at plus. The test
// brings them about in either order, since the signal must close whichever comes last.
TEST_F(SectionRules, OversizedJointClosesTheRouteOverItsSwitchWhenItFouls)
{
    TStationXml xml = Throat();
    // Switch "3" in 3СП has a joint that fouls while 2СП is occupied, unless switch "5" lies at plus.
    xml.Switches = SwitchXml(0, "1", 1) +
                   R"(<Switch ID="1" Name="3" EC="0" Flags="1" Section="2" TrackNode="1">)"
                   R"(<PlusOversizedJoint OversizedSection="4"><Switch1 SwitchID="2" NeededState="0"/>)"
                   R"(</PlusOversizedJoint></Switch>)" +
                   SwitchXml(2, "5", 4);
    struct Case {
        const char* what;
        bool moveReleasingSwitch;
        bool closed;
    } const cases[] = {
        {"released by the switch at plus", false, false},
        {"the releasing switch starts to move", true, true},
    };
    for (const Case& c : cases) {
        Load(xml);
        LockRoute("Н", 0, slGreen);
        Occupy("2СП");
        EXPECT_TRUE(Signal("Н").IsOpen()) << c.what;
        if (c.moveReleasingSwitch) {
            // Thrown under the occupied section with the auxiliary button.
            Switch("5").SetKey(skMinus, true);
            Switch("5").AuxThrowButton();
            StepAt(0.1);
            ASSERT_EQ(Switch("5").ControlledState, csMovingMinus) << c.what;
        }
        EXPECT_EQ(!Signal("Н").IsOpen(), c.closed) << c.what;
    }
    // A joint that fouls when its section becomes occupied closes the route at once.
    Load(xml);
    LockRoute("Н", 0, slGreen);
    // Loss of control is not plus, so the switch no longer releases the joint and the occupation
    // that follows fouls it directly.
    Switch("5").ControlledState = csNoControl;
    Occupy("2СП");
    EXPECT_FALSE(Signal("Н").IsOpen());
}

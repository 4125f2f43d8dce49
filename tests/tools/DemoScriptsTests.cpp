// The demo station worked through `hvx run` scripts, as a duty officer works it: each script in
// tests/fixtures/scripts/demo plays presses, occupations and waits and saves checkpoints on its
// way; the test reads the documents the run wrote and looks at flags, lamps and timers by the
// names the station gives them. Probes of a timer lie a little before and a little after its
// moment, never on it.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include "Commands.h"
#include "core/DateTime.h"
#include "simulation/GameUnit.h"
#include "xml/XmlText.h"
#include "ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

const std::string DemoScenario = std::string(HOLVASTRIN_SOURCE_DIR) + "/scenarios/demo.xml";
const std::string ScriptDir = std::string(HOLVASTRIN_SOURCE_DIR) + "/tests/fixtures/scripts/demo/";

// Moments in the file are days; a millisecond is far finer than a tick (0.1 s) and far coarser
// than the rounding of a day count near 45 000.
constexpr double MomentTolerance = 0.001;

double SecondsBetween(TDateTime from, TDateTime to) { return (to - from) * hv::SecondsPerDay; }

std::string Describe(const TXmlNode& node) { return node.Name() + " \"" + node.ReadAttributeString("Name") + "\""; }

int64_t Int(const TXmlNode& node, const char* attribute)
{
    if (!node.HasAttribute(attribute))
        throw std::runtime_error(Describe(node) + " has no " + attribute);
    return node.ReadAttributeInteger(attribute);
}

double Moment(const TXmlNode& node, const char* attribute)
{
    if (!node.HasAttribute(attribute))
        throw std::runtime_error(Describe(node) + " has no " + attribute);
    return node.ReadAttributeFloat(attribute);
}

uint32_t Flags(const TXmlNode& node) { return static_cast<uint32_t>(Int(node, "Flags")); }
uint32_t Lamps(const TXmlNode& signal) { return Flags(signal) & slLampMask; }
bool IsOpen(const TXmlNode& signal) { return (Flags(signal) & slPermissive) != 0; }

// One document that the run wrote, looked at as the scenario's author names its objects.
class TDemoState {
public:
    TDemoState(const std::string& path, const std::string& checkpoint)
        : Doc(hv::ParseXmlText(hv::ReadWholeFile(path))), Checkpoint(checkpoint)
    {
    }

    const std::string& Name() const { return Checkpoint; }
    const TXmlNode& Game() const { return *Doc->Root(); }
    const TXmlNode& Pult() const { return Game().RequiredNode("Pult"); }
    TDateTime Now() const { return Moment(Game(), "CurrentDateTime"); }

    const TXmlNode& Section(const std::string& name) const { return Named(Pult().RequiredNode("Sections"), name); }
    const TXmlNode& Signal(const std::string& name) const { return Named(Pult().RequiredNode("Signals"), name); }
    const TXmlNode& Switch(const std::string& name) const { return Named(Pult().RequiredNode("Switches"), name); }
    const TXmlNode& Post(const std::string& name) const { return Named(Pult().RequiredNode("ECs"), name); }
    const TXmlNode& Crossing(const std::string& name) const { return Named(Pult().RequiredNode("Crossings"), name); }
    const TXmlNode& Diesel() const { return Pult().RequiredNode("Diesel"); }
    const TXmlNode& Region(const std::string& post, const std::string& region) const
    {
        return Named(Post(post).RequiredNode("Regions"), region);
    }

    const TXmlNode& SectionAt(int64_t index) const
    {
        const std::vector<TXmlNode*> all = Pult().RequiredNode("Sections").ChildElements();
        if (index < 0 || index >= static_cast<int64_t>(all.size()))
            throw std::runtime_error(Checkpoint + ": no section " + std::to_string(index));
        return *all[static_cast<size_t>(index)];
    }

    int64_t SignalIndex(const std::string& name) const { return Int(Signal(name), "ID"); }

    // A route of a signal by the buttons that set it.
    const TXmlNode& Route(const std::string& signal, const std::string& descriptor) const
    {
        for (const TXmlNode* route : Signal(signal).RequiredNode("Routes").ChildElements())
            if (route->ReadAttributeString("Descriptor") == descriptor)
                return *route;
        throw std::runtime_error(Checkpoint + ": signal " + signal + " has no route \"" + descriptor + "\"");
    }
    int64_t RouteIndex(const std::string& signal, const std::string& descriptor) const
    {
        return Int(Route(signal, descriptor), "ID");
    }
    std::vector<const TXmlNode*> RouteSections(const std::string& signal, const std::string& descriptor) const
    {
        std::vector<const TXmlNode*> sections;
        for (const TXmlNode* ref : Route(signal, descriptor).RequiredNode("Sections").ChildElements())
            sections.push_back(&SectionAt(Int(*ref, "ID")));
        return sections;
    }

    const TXmlNode& Cell(int col, int row) const
    {
        for (const TXmlNode* cell : Pult().RequiredNode("Cells").ChildElements())
            if (cell->ReadAttributeInteger("X", -1) == col && cell->ReadAttributeInteger("Y", -1) == row)
                return *cell;
        throw std::runtime_error(Checkpoint + ": no cell at " + std::to_string(col) + " " + std::to_string(row));
    }
    // The phase stored for one layer of a cell: for a cap 0 open, 2 closed, 3 sealed.
    int64_t LayerPhase(int col, int row, int layer) const
    {
        for (const TXmlNode* l : Cell(col, row).RequiredNode("SubBlockLayers").ChildElements())
            if (l->ReadAttributeInteger("ID", -1) == layer)
                return Int(*l, "Phase");
        throw std::runtime_error(Checkpoint + ": the cell has no layer " + std::to_string(layer));
    }

    // The frame a lamp shows, as the panel computes it for the game read back from this document.
    int LampFrame(int col, int row, int layer) const
    {
        if (!Loaded)
            Loaded = TGame::FromDocument(*Doc);
        const TPultCell* cell = Loaded->Pult().GetCell(col, row);
        if (!cell)
            throw std::runtime_error(Checkpoint + ": no cell at " + std::to_string(col) + " " + std::to_string(row));
        return cell->GetLayerFrame(layer);
    }

private:
    const TXmlNode& Named(const TXmlNode& list, const std::string& name) const
    {
        for (const TXmlNode* child : list.ChildElements())
            if (child->ReadAttributeString("Name") == name)
                return *child;
        throw std::runtime_error(Checkpoint + ": no " + list.Name() + " element named \"" + name + "\"");
    }

    std::unique_ptr<TNativeXml> Doc;
    std::string Checkpoint;
    mutable std::unique_ptr<TGame> Loaded;
};

// Locked by the given signal with exactly the given direction and kind bits.
::testing::AssertionResult LockedBy(const TDemoState& at, const TXmlNode& section, const std::string& signal,
                                    uint32_t lockBits)
{
    const uint32_t lock = Flags(section) & sfLockMask;
    if (Int(section, "RouteSignal") != at.SignalIndex(signal) || lock != lockBits)
        return ::testing::AssertionFailure() << at.Name() << ": " << Describe(section) << " RouteSignal "
                                             << Int(section, "RouteSignal") << ", lock bits " << lock
                                             << "; expected signal " << signal << " with " << lockBits;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult Released(const TDemoState& at, const TXmlNode& section)
{
    if (Int(section, "RouteSignal") != -1 || Int(section, "RouteNumber") != -1 ||
        (Flags(section) & sfReleaseMask) != 0 || Moment(section, "TimeToUnlocking") != 0)
        return ::testing::AssertionFailure() << at.Name() << ": " << Describe(section)
                                             << " is still locked (RouteSignal " << Int(section, "RouteSignal")
                                             << ", flags " << Flags(section) << ", TimeToUnlocking "
                                             << Moment(section, "TimeToUnlocking") << ")";
    return ::testing::AssertionSuccess();
}

// The seconds from the checkpoint's game time to a stored moment; a 0 (no timer) stays 0.
double SecondsAhead(const TDemoState& at, const TXmlNode& node, const char* attribute)
{
    const double moment = Moment(node, attribute);
    return moment == 0 ? 0 : SecondsBetween(at.Now(), moment);
}

class DemoScripts : public ::testing::Test {
protected:
    ::testing::AssertionResult Play(const std::string& script) const
    {
        std::string err;
        return Play(script, err);
    }
    ::testing::AssertionResult Play(const std::string& script, std::string& err) const
    {
        std::ostringstream out, errors;
        const int code =
            hvx::RunCommand({DemoScenario, "--script", ScriptDir + script, "--out", "out.xml"}, out, errors);
        err = errors.str();
        if (code != 0)
            return ::testing::AssertionFailure() << script << " stopped with " << code << ": " << err;
        return ::testing::AssertionSuccess();
    }

    TDemoState At(const std::string& checkpoint) const
    {
        return TDemoState((Dir / (checkpoint + ".xml")).string(), checkpoint);
    }

    test::TScratchFolder Dir{"hvx-demo", test::TScratchFolder::TEnter::Yes};
};

constexpr uint32_t OddTrain = sfOdd | sfTrainRoute;
constexpr uint32_t EvenTrain = sfEven | sfTrainRoute;
constexpr uint32_t OddShunting = sfOdd | sfShuntingRoute;
constexpr uint32_t Directions = rgOdd | rgEven | rgReverseToOdd | rgReverseToEven;
const char* const LineToLovchiy = "Перегон Каменный Брод — Ловчий Бор";
const char* const LineToStudyonaya = "Перегон Студёная — Каменный Брод";
const char* const SingleTrack = "Главный путь";
const char* const Station = "Каменный Брод";

}  // namespace

TEST_F(DemoScripts, ATrainRunsThroughTrack1AndItsRoutesReleaseBehindItSectionBySection)
{
    ASSERT_TRUE(Play("train-route-through-station.txt"));

    {
        const TDemoState at = At("entry-set");
        EXPECT_EQ(Int(at.Signal("Н"), "RouteLocked"), at.RouteIndex("Н", "Н Н1"));
        // The exit signal is still closed: the entry shows yellow, its warning signal green.
        EXPECT_EQ(Lamps(at.Signal("Н")), slYellow);
        EXPECT_EQ(Lamps(at.Signal("ПН")), slGreen);
        for (const TXmlNode* s : at.RouteSections("Н", "Н Н1")) {
            EXPECT_TRUE(LockedBy(at, *s, "Н", OddTrain));
            // Nothing is on the approach yet: the route is locked only preliminarily.
            EXPECT_FALSE(Flags(*s) & sfFullyLocked) << Describe(*s);
        }
    }
    {
        const TDemoState at = At("exit-set");
        // The block signal beyond shows yellow, so the exit shows green and the entry follows it.
        EXPECT_EQ(Lamps(at.Signal("11")), slYellow);
        EXPECT_EQ(Lamps(at.Signal("Н1")), slGreen);
        EXPECT_EQ(Lamps(at.Signal("Н")), slGreen);
        EXPECT_EQ(Lamps(at.Signal("ПН1")), slGreen);
        for (const TXmlNode* s : at.RouteSections("Н1", "Н1 ЧД"))
            EXPECT_TRUE(LockedBy(at, *s, "Н1", OddTrain));
        const TXmlNode& track = at.Region(LineToLovchiy, "I путь");
        EXPECT_TRUE(Flags(track) & rgOddRouteLocked);
        EXPECT_EQ(Int(track, "RouteSignal1"), at.SignalIndex("Н1"));
    }
    {
        const TDemoState at = At("approach");
        EXPECT_TRUE(Flags(at.Signal("Н")) & sgFullyLocked);
        for (const TXmlNode* s : at.RouteSections("Н", "Н Н1"))
            EXPECT_TRUE(Flags(*s) & sfFullyLocked) << Describe(*s);
        EXPECT_EQ(Lamps(at.Signal("Н")), slGreen);
    }
    {
        const TDemoState at = At("entered");
        // The entry closes behind the head; its warning signal falls back to yellow.
        EXPECT_EQ(Lamps(at.Signal("Н")), slRed);
        EXPECT_EQ(Lamps(at.Signal("ПН")), slYellow);
        // A train in a route that ends at the exit locks the exit's route fully; the exit stays open.
        EXPECT_TRUE(Flags(at.Signal("Н1")) & sgFullyLocked);
        EXPECT_EQ(Lamps(at.Signal("Н1")), slGreen);
    }
    {
        const TDemoState at = At("departed");
        EXPECT_EQ(Lamps(at.Signal("Н1")), slRed);
        EXPECT_EQ(Lamps(at.Signal("ПН1")), 0u);   // a repeater goes dark
        EXPECT_EQ(Int(at.Signal("Н"), "RouteLocked"), -1);
        EXPECT_TRUE(Released(at, at.Section("1П")));
    }

    struct Step {
        const char* section;
        const char* signal;
        const char* next;            // the route's next section, which waits for its own turn
        const char* releasedWithIt;  // a receiving track released in the same step
    };
    const Step steps[] = {
        {"1СП", "Н", "7СП", nullptr},   {"7СП", "Н", "13СП", nullptr},  {"13СП", "Н", nullptr, "1П"},
        {"14СП", "Н1", "8СП", nullptr}, {"8СП", "Н1", "2СП", nullptr}, {"2СП", "Н1", nullptr, nullptr},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.section);
        const TDemoState freed = At(std::string("free-") + step.section);
        const TDemoState before = At(std::string("before-") + step.section);
        const TDemoState after = At(std::string("after-") + step.section);
        EXPECT_TRUE(LockedBy(freed, freed.Section(step.section), step.signal, OddTrain));
        EXPECT_NEAR(SecondsAhead(freed, freed.Section(step.section), "TimeToUnlocking"), 0.4, MomentTolerance);
        EXPECT_TRUE(LockedBy(before, before.Section(step.section), step.signal, OddTrain));
        EXPECT_TRUE(Released(after, after.Section(step.section)));
        if (step.next) {
            EXPECT_TRUE(LockedBy(after, after.Section(step.next), step.signal, OddTrain));
            EXPECT_EQ(Moment(after.Section(step.next), "TimeToUnlocking"), 0);
        }
        if (step.releasedWithIt) {
            EXPECT_TRUE(LockedBy(before, before.Section(step.releasedWithIt), step.signal, OddTrain));
            EXPECT_TRUE(Released(after, after.Section(step.releasedWithIt)));
        }
    }

    // The last section's release gives the line track back.
    const TDemoState end = At("after-2СП");
    const TXmlNode& track = end.Region(LineToLovchiy, "I путь");
    EXPECT_FALSE(Flags(track) & rgOddRouteLocked);
    EXPECT_EQ(Int(track, "RouteSignal1"), -1);
    EXPECT_EQ(Int(end.Signal("Н1"), "RouteLocked"), -1);
}

TEST_F(DemoScripts, AShuntingRouteWaitsForItsSwitchesAndItsSignalWaitsForTheLongCut)
{
    ASSERT_TRUE(Play("shunting-route-long-cut.txt"));
    const char* const thrown[] = {"5", "7", "13"};
    {
        const TDemoState at = At("throwing");
        EXPECT_EQ(Int(at.Signal("М1"), "RouteToSetting"), at.RouteIndex("М1", "м1 н3"));
        EXPECT_EQ(Int(at.Signal("М1"), "RouteLocked"), -1);
        EXPECT_FALSE(IsOpen(at.Signal("М1")));
        bool allThrown = true;
        for (const char* sw : thrown)
            allThrown = allThrown && Int(at.Switch(sw), "ControlledState") == csMinus;
        EXPECT_FALSE(allThrown) << "a second after the request the switches cannot all lie at minus";
        for (const TXmlNode* s : at.RouteSections("М1", "м1 н3"))
            EXPECT_TRUE(Released(at, *s));
    }
    {
        const TDemoState at = At("set");
        for (const char* sw : thrown) {
            EXPECT_EQ(Int(at.Switch(sw), "ControlledState"), csMinus) << sw;
            EXPECT_TRUE(Flags(at.Switch(sw)) & swRouteLocked) << sw;
        }
        EXPECT_EQ(Int(at.Switch("15"), "ControlledState"), csPlus);
        EXPECT_TRUE(Flags(at.Switch("15")) & swRouteLocked);
        EXPECT_EQ(Lamps(at.Signal("М1")), slWhite);
        for (const TXmlNode* s : at.RouteSections("М1", "м1 н3"))
            EXPECT_TRUE(LockedBy(at, *s, "М1", OddShunting));
    }
    {
        // The cut stands on the lead and in the first section: the signal stays open.
        const TDemoState at = At("cut-entered");
        EXPECT_EQ(Lamps(at.Signal("М1")), slWhite);
        EXPECT_TRUE(Flags(at.Signal("М1")) & sgFullyLocked);
    }
    {
        // The lead is free: the signal closes, to blue, since its lamps have one.
        const TDemoState at = At("lead-free");
        EXPECT_EQ(Lamps(at.Signal("М1")), slBlue);
        EXPECT_TRUE(LockedBy(at, at.Section("3СП"), "М1", OddShunting));
    }
    const TDemoState freed = At("free-3СП");
    EXPECT_NEAR(SecondsAhead(freed, freed.Section("3СП"), "TimeToUnlocking"), 0.4, MomentTolerance);
    const TDemoState before = At("before-3СП");
    EXPECT_TRUE(LockedBy(before, before.Section("3СП"), "М1", OddShunting));
    const TDemoState after = At("after-3СП");
    EXPECT_TRUE(Released(after, after.Section("3СП")));
    EXPECT_EQ(Int(after.Signal("М1"), "RouteLocked"), -1);
    EXPECT_TRUE(LockedBy(after, after.Section("5СП"), "М1", OddShunting));
}

TEST_F(DemoScripts, AGroupCancelReleasesTheRouteOnTheFirstTickAfterItsDelay)
{
    struct Case {
        const char* script;
        const char* signal;
        const char* route;
        uint32_t bit;
        double seconds;
    };
    const Case cases[] = {
        // Preliminary locking, nothing on the approach line: the short delay.
        {"timed-cancel.txt", "Н", "Н Н3", efCancel6, 6},
        // A train on the approach: fully locked, the train button waits the long delay.
        {"timed-cancel-train-approaching.txt", "Н", "Н Н3", efCancel210, 210},
        // A white shunting signal, fully locked by the cut on its lead, cancelled by its shunting button.
        {"timed-cancel-shunting.txt", "М1", "м1 н1", efCancel60, 60},
    };
    constexpr uint32_t cancelBits = efCancel6 | efCancel60 | efCancel210;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ASSERT_TRUE(Play(c.script));
        EXPECT_TRUE(IsOpen(At("set").Signal(c.signal)));
        {
            const TDemoState at = At("cancelled");
            const TXmlNode& post = at.Post(Station);
            EXPECT_FALSE(IsOpen(at.Signal(c.signal)));
            EXPECT_EQ(Flags(post) & (cancelBits | efGroupCancel), c.bit);
            EXPECT_EQ(Int(post, "CancellingSignal"), at.SignalIndex(c.signal));
            EXPECT_EQ(Int(post, "CancellingRoute"), at.RouteIndex(c.signal, c.route));
            EXPECT_NEAR(SecondsAhead(at, post, "CancellingTimer"), c.seconds, MomentTolerance);
        }
        {
            const TDemoState at = At("before");
            EXPECT_EQ(Flags(at.Post(Station)) & cancelBits, c.bit);
            for (const TXmlNode* s : at.RouteSections(c.signal, c.route)) {
                EXPECT_EQ(Int(*s, "RouteSignal"), at.SignalIndex(c.signal)) << Describe(*s);
                EXPECT_EQ(Moment(*s, "TimeToUnlocking"), 0) << Describe(*s);
            }
        }
        {
            // The cancel has fired: every section of the route runs its own release timer.
            const TDemoState at = At("after");
            const TXmlNode& post = at.Post(Station);
            EXPECT_EQ(Flags(post) & cancelBits, 0u);
            EXPECT_EQ(Int(post, "CancellingSignal"), -1);
            EXPECT_EQ(Moment(post, "CancellingTimer"), 0);
            EXPECT_FALSE(Flags(at.Signal(c.signal)) & sgFullyLocked);
            for (const TXmlNode* s : at.RouteSections(c.signal, c.route)) {
                EXPECT_EQ(Int(*s, "RouteSignal"), at.SignalIndex(c.signal)) << Describe(*s);
                EXPECT_GT(SecondsAhead(at, *s, "TimeToUnlocking"), 0) << Describe(*s);
            }
        }
        const TDemoState released = At("released");
        for (const TXmlNode* s : released.RouteSections(c.signal, c.route))
            EXPECT_TRUE(Released(released, *s));
        EXPECT_EQ(Int(released.Signal(c.signal), "RouteLocked"), -1);
        EXPECT_FALSE(IsOpen(released.Signal(c.signal)));
    }
}

TEST_F(DemoScripts, ArtificialReleaseFreesTheChosenSectionsOnlyAfterThePostsDelay)
{
    ASSERT_TRUE(Play("artificial-release.txt"));
    constexpr int ButtonCol = 37, ButtonRow = 20;   // the post's release button, under a seal
    const int64_t presses = Int(At("chosen").Post(Station), "Counter");
    {
        const TDemoState at = At("chosen");
        EXPECT_FALSE(IsOpen(at.Signal("Н")));
        EXPECT_FALSE(Flags(at.Signal("Н")) & sgOpenPending);
        EXPECT_TRUE(Flags(at.Post(Station)) & efArtificialRelease);
        for (const TXmlNode* s : at.RouteSections("Н", "Н Н3")) {
            EXPECT_TRUE(Flags(*s) & sfArtificialRelease) << Describe(*s);
            EXPECT_TRUE(LockedBy(at, *s, "Н", OddTrain));
        }
    }
    {
        const TDemoState at = At("sealed-press");
        EXPECT_EQ(Moment(at.Post(Station), "IRTimer"), 0);
        EXPECT_EQ(Int(at.Post(Station), "Counter"), presses);
        EXPECT_EQ(at.LayerPhase(ButtonCol, ButtonRow, 3), spSealed);
    }
    {
        const TDemoState at = At("armed");
        EXPECT_EQ(at.LayerPhase(ButtonCol, ButtonRow, 3), spOpen);
        EXPECT_EQ(Moment(at.Cell(ButtonCol, ButtonRow), "SealDateTime"), at.Now());
        EXPECT_EQ(Int(at.Post(Station), "Counter"), presses + 1);
        EXPECT_NEAR(SecondsAhead(at, at.Post(Station), "IRTimer"), 210, MomentTolerance);
    }
    {
        const TDemoState at = At("before");
        for (const TXmlNode* s : at.RouteSections("Н", "Н Н3"))
            EXPECT_TRUE(LockedBy(at, *s, "Н", OddTrain));
    }
    const TDemoState after = At("after");
    for (const TXmlNode* s : after.RouteSections("Н", "Н Н3"))
        EXPECT_TRUE(Released(after, *s));
    EXPECT_FALSE(Flags(after.Post(Station)) & efArtificialRelease);
    EXPECT_EQ(Moment(after.Post(Station), "IRTimer"), 0);
    EXPECT_EQ(Int(after.Signal("Н"), "RouteLocked"), -1);
}

TEST_F(DemoScripts, RightPressesTakeTheSealOffTheInvitationButton)
{
    ASSERT_TRUE(Play("seal-invitation.txt"));
    constexpr int Col = 7, Row = 9;
    const int64_t uses = Int(At("sealed-press").Signal("Н"), "Counter");
    {
        const TDemoState at = At("sealed-press");
        EXPECT_EQ(at.LayerPhase(Col, Row, 3), spSealed);
        EXPECT_FALSE(Flags(at.Signal("Н")) & slInvitation);
        EXPECT_EQ(Moment(at.Cell(Col, Row), "SealDateTime"), 0);
    }
    {
        // A broken seal leaves the cap closed and stamps the moment for the register.
        const TDemoState at = At("seal-broken");
        EXPECT_EQ(at.LayerPhase(Col, Row, 3), spCapClosed);
        EXPECT_EQ(Moment(at.Cell(Col, Row), "SealDateTime"), at.Now());
    }
    {
        // Opening a register cap stamps it again.
        const TDemoState at = At("cap-open");
        EXPECT_EQ(at.LayerPhase(Col, Row, 3), spOpen);
        EXPECT_EQ(Moment(at.Cell(Col, Row), "SealDateTime"), at.Now());
        EXPECT_GT(SecondsBetween(At("seal-broken").Now(), at.Now()), 0.5);
    }
    {
        const TDemoState at = At("held");
        EXPECT_TRUE(Flags(at.Signal("Н")) & slInvitation);
        EXPECT_EQ(Int(at.Signal("Н"), "Counter"), uses);
    }
    const TDemoState at = At("released");
    EXPECT_FALSE(Flags(at.Signal("Н")) & slInvitation);
    EXPECT_EQ(Int(at.Signal("Н"), "Counter"), uses + 1);
    EXPECT_EQ(Lamps(at.Signal("Н")), slRed);
}

TEST_F(DemoScripts, TheAutomaticBlockTurnsWithinTwoSecondsAndItsNewBlockSignalsSetThemselves)
{
    ASSERT_TRUE(Play("autoblock-reversal.txt"));
    const char* const track = "II путь";
    {
        const TDemoState at = At("before-reversal");
        EXPECT_EQ(Flags(at.Region(LineToLovchiy, track)) & Directions, rgEven);
        EXPECT_TRUE(IsOpen(at.Signal("14")));
        EXPECT_TRUE(LockedBy(at, at.Section("1ЧП"), "14", EvenTrain));
        EXPECT_FALSE(IsOpen(at.Signal("13")));
    }
    const TDemoState reversing = At("reversing");
    EXPECT_NEAR(SecondsAhead(reversing, reversing.Region(LineToLovchiy, track), "TimeToReverse"), 2, MomentTolerance);
    for (const char* checkpoint : {"reversing", "before"}) {
        SCOPED_TRACE(checkpoint);
        const TDemoState at = At(checkpoint);
        EXPECT_EQ(Flags(at.Region(LineToLovchiy, track)) & Directions, rgReverseToOdd);
        for (const char* signal : {"13", "14"}) {
            EXPECT_EQ(Lamps(at.Signal(signal)), 0u) << signal;
            EXPECT_EQ(Int(at.Signal(signal), "RouteLocked"), -1) << signal;
        }
        EXPECT_TRUE(Released(at, at.Section("1ЧП")));
    }
    {
        const TDemoState at = At("after");
        const TXmlNode& region = at.Region(LineToLovchiy, track);
        EXPECT_EQ(Flags(region) & Directions, rgOdd);
        EXPECT_EQ(Moment(region, "TimeToReverse"), 0);
        EXPECT_TRUE(Flags(at.Signal("13")) & sgAutomatic);
    }
    const TDemoState at = At("turned");
    EXPECT_TRUE(IsOpen(at.Signal("13")));
    EXPECT_EQ(Int(at.Signal("13"), "RouteLocked"), 0);
    EXPECT_TRUE(LockedBy(at, at.Section("2ЧП"), "13", OddTrain));
    EXPECT_FALSE(IsOpen(at.Signal("14")));
    EXPECT_EQ(Int(at.Signal("14"), "RouteToSetting"), -1);
}

TEST_F(DemoScripts, AReversalIsRefusedWhileTheTrackIsOccupiedOrAlreadyLeadsAway)
{
    struct Case {
        const char* script;
        const char* track;
        uint32_t direction;
    };
    const Case cases[] = {
        {"autoblock-reversal-occupied.txt", "II путь", rgEven},
        {"autoblock-reversal-away.txt", "I путь", rgOdd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ASSERT_TRUE(Play(c.script));
        const TDemoState at((Dir / "out.xml").string(), c.script);
        const TXmlNode& region = at.Region(LineToLovchiy, c.track);
        EXPECT_EQ(Flags(region) & Directions, c.direction);
        EXPECT_EQ(Moment(region, "TimeToReverse"), 0);
    }
}

TEST_F(DemoScripts, TheCrossingClosesAfterItsDelayOnApproachAndOpensWhenTheTrainHasCleared)
{
    ASSERT_TRUE(Play("crossing-approach.txt"));
    const char* const crossing = "Заречный";
    // The crossing has one section, 1НП; its mark from the approach track.
    auto approachMark = [&](const TDemoState& at) {
        const std::vector<TXmlNode*> sections = at.Crossing(crossing).RequiredNode("Sections").ChildElements();
        return !sections.empty() && sections[0]->ReadAttributeBool("ApproachFromTrack");
    };
    {
        // Without a direction on the line the approach section announces nothing.
        const TDemoState at = At("no-direction");
        EXPECT_EQ(Moment(at.Crossing(crossing), "ActivationDateTime"), 0);
        EXPECT_FALSE(Flags(at.Crossing(crossing)) & crClosed);
        EXPECT_FALSE(approachMark(at));
    }
    {
        const TDemoState at = At("announced");
        EXPECT_EQ(Flags(at.Region(LineToStudyonaya, SingleTrack)) & (Directions | rgAssent), rgOdd | rgAssent);
        EXPECT_TRUE(approachMark(at));
        EXPECT_NEAR(SecondsAhead(at, at.Crossing(crossing), "ActivationDateTime"), 30, MomentTolerance);
        EXPECT_FALSE(Flags(at.Crossing(crossing)) & crClosed);
    }
    EXPECT_FALSE(Flags(At("before").Crossing(crossing)) & crClosed);
    {
        const TDemoState at = At("closed");
        EXPECT_TRUE(Flags(at.Crossing(crossing)) & crClosed);
        EXPECT_EQ(Moment(at.Crossing(crossing), "ActivationDateTime"), 0);
    }
    {
        // The approach is clear but the train stands on the crossing.
        const TDemoState at = At("on-crossing");
        EXPECT_FALSE(approachMark(at));
        EXPECT_TRUE(Flags(at.Crossing(crossing)) & crClosed);
    }
    EXPECT_FALSE(Flags(At("cleared").Crossing(crossing)) & crClosed);
}

TEST_F(DemoScripts, TheDieselStartsAfterAFewSecondsAndRunsDownItsFuel)
{
    ASSERT_TRUE(Play("diesel-fuel.txt"));
    constexpr int RunningLamp = 54, FuelLamp = 55, LampRow = 19;
    auto started = [](const TDemoState& at) { return at.Diesel().ReadAttributeBool("Started"); };
    // While running the file holds the moment the tank runs dry, while stopped the time left.
    auto fuelLeft = [&](const TDemoState& at) {
        const double fuel = Moment(at.Diesel(), "FuelLifeTime");
        return (started(at) ? fuel - at.Now() : fuel) * hv::SecondsPerDay;
    };

    const TDemoState requested = At("start-requested");
    const double limit = Moment(requested.Diesel(), "FuelLimit") * hv::SecondsPerDay;
    // A start takes a whole number of seconds, 5 to 7.
    const double delay = SecondsAhead(requested, requested.Diesel(), "StartingTime");
    EXPECT_NEAR(delay, std::round(delay), MomentTolerance);
    EXPECT_GE(std::round(delay), 5);
    EXPECT_LE(std::round(delay), 7);
    EXPECT_FALSE(started(requested));
    EXPECT_EQ(requested.LampFrame(RunningLamp, LampRow, 2), -1);
    const double fuelAtStart = fuelLeft(requested);

    EXPECT_FALSE(started(At("starting")));
    {
        const TDemoState at = At("running");
        EXPECT_TRUE(started(at));
        EXPECT_EQ(Moment(at.Diesel(), "StartingTime"), 0);
        // The tank runs dry its whole time left after the start took effect.
        EXPECT_NEAR(SecondsBetween(Moment(requested.Diesel(), "StartingTime"), Moment(at.Diesel(), "FuelLifeTime")),
                    fuelAtStart, MomentTolerance);
        EXPECT_EQ(at.LampFrame(RunningLamp, LampRow, 2), 3);
        EXPECT_EQ(at.LampFrame(FuelLamp, LampRow, 2), -1);
    }
    const TDemoState stopped = At("stopped");
    EXPECT_FALSE(started(stopped));
    EXPECT_NEAR(fuelLeft(stopped), fuelLeft(At("running")) - SecondsBetween(At("running").Now(), stopped.Now()),
                MomentTolerance);
    {
        // The fuel left survives the stop: the new run has used only its first seconds of it.
        const TDemoState at = At("restarted");
        EXPECT_TRUE(started(at));
        const double used = fuelLeft(stopped) - fuelLeft(at);
        EXPECT_GT(used, 0.5);
        EXPECT_LT(used, 3.5);
    }
    {
        const TDemoState at = At("not-yet-low");
        ASSERT_GT(fuelLeft(at), limit);
        EXPECT_EQ(at.LampFrame(FuelLamp, LampRow, 2), -1);
    }
    {
        const TDemoState at = At("low");
        ASSERT_LT(fuelLeft(at), limit);
        EXPECT_TRUE(started(at));
        EXPECT_EQ(at.LampFrame(FuelLamp, LampRow, 2), 1);
    }
    {
        const TDemoState at = At("empty");
        EXPECT_FALSE(started(at));
        EXPECT_LT(fuelLeft(at), MomentTolerance);
        EXPECT_EQ(at.LampFrame(RunningLamp, LampRow, 2), -1);
        EXPECT_EQ(at.LampFrame(FuelLamp, LampRow, 2), 1);
    }
    {
        // With an empty tank a start request expires without effect.
        const TDemoState at = At("dry-start");
        EXPECT_FALSE(started(at));
        EXPECT_EQ(Moment(at.Diesel(), "StartingTime"), 0);
    }
}

// The neighbour's part of the semi-automatic block comes by telephone orders to the duty officer of
// Студёная; until the script player carries orders out these runs cannot be played.
#define PLAY_WITH_ORDERS(script)                                                                   \
    do {                                                                                           \
        std::string err;                                                                           \
        const ::testing::AssertionResult played = Play(script, err);                              \
        if (!played && err.find("order: not available") != std::string::npos)                     \
            GTEST_SKIP() << "hvx run does not carry out orders yet: " << err;                      \
        ASSERT_TRUE(played);                                                                       \
    } while (false)

TEST_F(DemoScripts, AnAssentedTrainFromTheSingleLineArrivesAndItsArrivalIsFixedAndGiven)
{
    PLAY_WITH_ORDERS("semiautomatic-arrival.txt");
    constexpr uint32_t block = Directions | rgAssent | rgTrainOnStage | rgArrivalFixed;
    auto line = [](const TDemoState& at) { return Flags(at.Region(LineToStudyonaya, SingleTrack)) & block; };
    EXPECT_EQ(line(At("assent-given")), rgOdd | rgAssent);
    EXPECT_EQ(line(At("assent-cancelled")), 0u);
    // The neighbour has used the assent: the train is on the stage and the assent is spent.
    EXPECT_EQ(line(At("train-on-stage")), rgOdd | rgTrainOnStage);
    {
        const TDemoState at = At("arriving");
        EXPECT_TRUE(Flags(at.Section("1СП")) & sfArrivingTrain);
        EXPECT_EQ(line(at), rgOdd | rgTrainOnStage);
    }
    {
        // The whole train has left the line: its arrival is fixed by the track circuits.
        const TDemoState at = At("arrival-fixed");
        EXPECT_FALSE(Flags(at.Section("1СП")) & sfArrivingTrain);
        EXPECT_EQ(line(at), rgOdd | rgTrainOnStage | rgArrivalFixed);
    }
    EXPECT_EQ(line(At("arrival-given")), 0u);
}

TEST_F(DemoScripts, ADepartureOntoTheSingleLineUsesTheNeighboursAssentAndClosesTheCrossing)
{
    PLAY_WITH_ORDERS("semiautomatic-departure.txt");
    constexpr uint32_t block = Directions | rgAssent | rgTrainOnStage | rgArrivalFixed | rgEvenRouteLocked;
    const char* const crossing = "Заречный";
    auto line = [](const TDemoState& at) { return Flags(at.Region(LineToStudyonaya, SingleTrack)) & block; };
    EXPECT_EQ(line(At("assent")), rgEven | rgAssent);
    {
        const TDemoState at = At("departure-set");
        EXPECT_EQ(Lamps(at.Signal("Ч3")), slGreen);
        EXPECT_EQ(line(at), rgEven | rgTrainOnStage | rgEvenRouteLocked);
        EXPECT_EQ(Int(at.Region(LineToStudyonaya, SingleTrack), "RouteSignal2"), at.SignalIndex("Ч3"));
        for (const TXmlNode* s : at.RouteSections("Ч3", "Ч3 Н"))
            EXPECT_TRUE(LockedBy(at, *s, "Ч3", EvenTrain));
        EXPECT_EQ(Moment(at.Crossing(crossing), "ActivationDateTime"), 0);
    }
    {
        // The train on the approach locks the route fully, which announces it to the crossing.
        const TDemoState at = At("approaching");
        const double closesIn = SecondsAhead(at, at.Crossing(crossing), "ActivationDateTime");
        EXPECT_GT(closesIn, 28.5);
        EXPECT_LT(closesIn, 30);
        EXPECT_FALSE(Flags(at.Crossing(crossing)) & crClosed);
    }
    EXPECT_TRUE(Flags(At("crossing-closed").Crossing(crossing)) & crClosed);
    EXPECT_EQ(Lamps(At("departed").Signal("Ч3")), slRed);
    {
        // The last section of the route, on the crossing, is released behind the train: the
        // line is no longer locked from our end and the crossing opens.
        const TDemoState at = At("route-released");
        EXPECT_TRUE(Released(at, at.Section("1НП")));
        EXPECT_EQ(line(at), rgEven | rgTrainOnStage);
        EXPECT_FALSE(Flags(at.Crossing(crossing)) & crClosed);
    }
    EXPECT_EQ(line(At("arrival-given")), 0u);
}

TEST_F(DemoScripts, ASignalThatNeverOpenedStaysClosedWhenTheSignalAfterItChanges)
{
    // Н waits to open, a train then enters its route, or its route goes, and the signal its route
    // ends at opens or closes: Н must not light up, with the train inside or without a route.
    struct TCase {
        const char* Script;
        const char* Checkpoint;
        const char* Next;          // the signal after Н that opened or closed
        bool NextOpen;
        bool RouteStays;           // Н's route is still locked at the checkpoint
    };
    const TCase cases[] = {
        {"previous-signal-cancel.txt", "cancelled", "НМ", false, true},
        {"previous-signal-section-release.txt", "released", "НМ", false, true},
        {"previous-signal-artificial-release.txt", "exit-open", "Н3", true, true},
        {"previous-signal-artificial-release.txt", "released", "Н3", true, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Script) + " at " + c.Checkpoint);
        ASSERT_TRUE(Play(c.Script));
        const TDemoState pending = At("pending");
        EXPECT_TRUE(Flags(pending.Signal("Н")) & sgOpenPending);
        EXPECT_FALSE(IsOpen(pending.Signal("Н")));

        const TDemoState at = At(c.Checkpoint);
        EXPECT_EQ(IsOpen(at.Signal(c.Next)), c.NextOpen);
        EXPECT_EQ(Lamps(at.Signal("Н")), slRed);
        EXPECT_FALSE(Flags(at.Signal("Н")) & sgOpenPending);
        EXPECT_EQ(Int(at.Signal("Н"), "RouteLocked") >= 0, c.RouteStays);
    }
    // The train inside: 1СП stays occupied and locked by Н.
    ASSERT_TRUE(Play("previous-signal-cancel.txt"));
    const TDemoState at = At("cancelled");
    EXPECT_TRUE(Flags(at.Section("1СП")) & sfOccupiedByHand);
    EXPECT_EQ(Int(at.Section("1СП"), "RouteSignal"), at.SignalIndex("Н"));
}

TEST_F(DemoScripts, ARouteEndingOnABarrierIsRefusedWithoutMarkingItsButtons)
{
    ASSERT_TRUE(Play("barrier-on-last-section.txt"));
    EXPECT_TRUE(Flags(At("barrier").Section("3П")) & sfBarrierOn);
    {
        const TDemoState at = At("refused");
        EXPECT_EQ(at.Post(Station).ReadAttributeString("RouteDescriptor"), "Н Н3");
        for (const char* button : {"Н", "Н3"}) {
            EXPECT_FALSE(Flags(at.Signal(button)) & sgMarked) << button;
            EXPECT_EQ(Int(at.Signal(button), "RouteToSetting"), -1) << button;
            EXPECT_EQ(Int(at.Signal(button), "RouteLocked"), -1) << button;
        }
        EXPECT_EQ(Flags(at.Section("3П")) & sfLockMask, 0u);
    }
    {
        // After the reset of route setting the start signal takes presses again.
        const TDemoState at = At("other-route");
        EXPECT_EQ(Int(at.Signal("Н"), "RouteLocked"), at.RouteIndex("Н", "Н Н1"));
        EXPECT_TRUE(IsOpen(at.Signal("Н")));
        for (const char* button : {"Н", "Н3"})
            EXPECT_FALSE(Flags(at.Signal(button)) & (sgMarked | sgPressed)) << button;
    }
}

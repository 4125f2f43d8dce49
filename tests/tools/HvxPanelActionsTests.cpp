/*
 * Plays small scripts through the run command against a one-row panel and judges the game that the
 * run saves. SetUp writes the scenario, Play writes the script and runs it, and Result loads the
 * output into a new game. The tests see no live game, only saved files, so any state they check
 * has to survive saving and loading. Scripts that cannot be played are judged by return code,
 * message and the absence of an output file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

#include "Commands.h"
#include "core/DateTime.h"
#include "model/Spares.h"
#include "simulation/GameUnit.h"
#include "simulation/SimulationFile.h"
#include "xml/XmlText.h"
#include "ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

// A panel of one row of buttons, 8 cells wide:
//   0 bell (26)   1 group cancel (15)   2 switch key (4)   3 crossing closing (48, held)
//   4 switch requests off (18) under a closed cap of the seal register   5 shunting button (1)
//   6 track cell of 1П (0)   7 nothing
const char* const PanelXml = R"(<Pult Width="8" Height="2" OccupiedColor="2" InRouteColor="1" FreeColor="0"
    Interval5Sec="5" Interval6Sec="6" Interval15Sec="15" Interval60Sec="60" Interval210Sec="210">
  <Cells>
    <Cell X="0" Y="0" Algorithm="26"><SubBlockLayers><SubBlockLayer ID="3" SubBlock="40" Phase="0"/></SubBlockLayers></Cell>
    <Cell X="1" Y="0" Algorithm="15" EC="0"><SubBlockLayers><SubBlockLayer ID="3" SubBlock="40" Phase="0"/></SubBlockLayers></Cell>
    <Cell X="2" Y="0" Algorithm="4" Switch="0"><SubBlockLayers><SubBlockLayer ID="3" SubBlock="50" Phase="0"/></SubBlockLayers></Cell>
    <Cell X="3" Y="0" Algorithm="48" Crossing="0"><SubBlockLayers><SubBlockLayer ID="3" SubBlock="40" Phase="0"/></SubBlockLayers></Cell>
    <Cell X="4" Y="0" Algorithm="18" EC="0"><SubBlockLayers><SubBlockLayer ID="3" SubBlock="70" Phase="2"/></SubBlockLayers></Cell>
    <Cell X="5" Y="0" Algorithm="1" Signal1="0"><SubBlockLayers><SubBlockLayer ID="3" SubBlock="40" Phase="0"/></SubBlockLayers></Cell>
    <Cell X="6" Y="0" Algorithm="0" Section1="0"><SubBlockLayers><SubBlockLayer ID="0" SubBlock="1" Phase="0"/></SubBlockLayers></Cell>
  </Cells>
  <Sections>
    <Section ID="0" Name="1П" EC="0"/>
    <Section ID="1" Name="2П" EC="0" AxleCount="4"/>
    <Section ID="2" Name="II бис" EC="0"/>
  </Sections>
  <Signals><Signal ID="0" Name="М1" EC="0" Flags="$00040001" SignalType="9" SectionFrom="0" SectionTo="2"/></Signals>
  <Switches><Switch ID="0" Name="1" EC="0" Section="2" TrackNode="-1" Flags="$00000001" ControlledState="0"/></Switches>
  <ECs><EC ID="0" Name="ЭЦ"><Regions/><Ammeter/></EC></ECs>
  <Crossings><Crossing ID="0" Name="ПК" ActivationInterval="2"><Sections><Section ID="2"/></Sections></Crossing></Crossings>
  <Joints/><Labels/>
  <Banners/>
  <Diesel/><Clock/>
</Pult>)";

struct TRun {
    int Code = 0;
    std::string Err;
};

class HvxPanelActions : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fresh game around the panel, written as the program writes a scenario.
        TGame game;
        game.Build = std::to_string(hv::GetBuildNumber());
        // The three clocks start equal, so a fresh game has no elapsed time, and the stop time has
        // to lie after them.
        game.StartDateTime = game.CurrentDateTime = game.CheckDateTime = hv::EncodeDateTime(2012, 1, 1, 8, 0);
        game.StopDateTime = game.StartDateTime + 1;
        // The parsed document is a temporary that lives until the end of this statement, long
        // enough for LoadFromXml to read from its root.
        game.Pult().LoadFromXml(*hv::ParseXmlText(PanelXml)->Root());
        hv::SaveXmlFile(*game.ToDocument(), Path("scenario.xml"));
    }

    std::string Path(const std::string& name) const { return (Dir / name).string(); }

    // Runs one script on the scenario and returns the command's code with its error text. It may
    // be called many times in a test: scenario.xml is only read, so each run starts from the same
    // state.
    TRun Play(const std::string& script, bool toggleByAdmin = false)
    {
        std::string scenario = Path("scenario.xml");
        if (toggleByAdmin) {
            auto game = TGame::FromDocument(*hv::LoadXmlFile(scenario));
            // The option travels inside the scenario file. The changed game goes to admin.xml,
            // which leaves scenario.xml without the option for later calls.
            game->ToggleByAdmin = true;
            scenario = Path("admin.xml");
            hv::SaveXmlFile(*game->ToDocument(), scenario);
        }
        // The stream closes at the end of the statement, so the script is complete on disk before
        // the command reads it.
        std::ofstream(Path("script.txt"), std::ios::binary) << script;
        std::ostringstream out, err;
        // Drops the output of an earlier Play in the same test; otherwise Result could load a
        // stale game and the check for a missing output would fail wrongly. Removing an absent
        // file is no error.
        fs::remove(Path("out.xml"));
        TRun run;
        run.Code = hvx::RunCommand({scenario, "--script", Path("script.txt"), "--out", Path("out.xml")}, out, err);
        run.Err = err.str();
        return run;
    }

    // The game the run wrote.
    std::unique_ptr<TGame> Result() const { return TGame::FromDocument(*hv::LoadXmlFile(Path("out.xml"))); }

    test::TScratchFolder Dir{"hvx-panel"};
};

}  // namespace

TEST_F(HvxPanelActions, ScriptedPressesWorkThePanelAsTheMouseDoes)
{
    // The check is a plain function pointer, so the lambdas in the table must capture nothing.
    struct Case {
        const char* script;
        bool (*expected)(const TGame&);
    };
    const Case cases[] = {
        {"run\npress 0 0\nrelease 0 0\n", [](const TGame& g) { return g.Pult().HasAnyFlag(pfBell); }},
        {"run\npress 0 0\nrelease 0 0\npress 0 0\nrelease 0 0\n", [](const TGame& g) { return !g.Pult().HasAnyFlag(pfBell); }},
        // A loaded game is paused, and a paused panel takes no press.
        {"press 0 0\nrelease 0 0\n", [](const TGame& g) { return !g.Pult().HasAnyFlag(pfBell); }},
        {"run\npause\npress 0 0\n", [](const TGame& g) { return !g.Pult().HasAnyFlag(pfBell); }},
        // The pixel column picks the half of the key; without one the press is in the middle.
        {"run\npress 2 0 7\nrelease 2 0\n", [](const TGame& g) { return g.Pult().GetSwitch(0)->KeyPlus(); }},
        {"run\npress 2 0 15\nrelease 2 0\n", [](const TGame& g) { return g.Pult().GetSwitch(0)->KeyMinus(); }},
        {"run\npress 2 0\nrelease 2 0\n", [](const TGame& g) { return g.Pult().GetSwitch(0)->KeyMinus(); }},
        // A held button acts again on its release, also a release while paused.
        {"run\npress 3 0\nwait 1\nrelease 3 0\n",
         [](const TGame& g) { return g.Pult().GetCrossing(0)->HasAnyFlag(crClosedByOfficer); }},
        {"run\npress 3 0\npause\nrelease 3 0\n",
         [](const TGame& g) { return g.Pult().GetCrossing(0)->HasAnyFlag(crClosedByOfficer); }},
        {"run\npress 3 0\nwait 1\n",
         [](const TGame& g) {
             // The game is saved while the button is still down, which separates the effect of the
             // press from that of the release: held, but not yet closed by the officer.
             const TCrossing& c = *g.Pult().GetCrossing(0);
             return c.HasAnyFlag(crButtonHeld) && !c.HasAnyFlag(crClosedByOfficer);
         }},
        // Released over another cell the held button stays down.
        {"run\npress 3 0\nrelease 1 0\n",
         [](const TGame& g) { return g.Pult().GetCrossing(0)->HasAnyFlag(crButtonHeld); }},
        // The next press comes after the pointer left the held button.
        {"run\npress 3 0\npress 0 0\n",
         [](const TGame& g) {
             // One press shows two effects in order: leaving cell 3 completes the crossing's
             // closure and clears the held flag, then the bell in cell 0 takes the press itself.
             const TCrossing& c = *g.Pult().GetCrossing(0);
             return c.HasAnyFlag(crClosedByOfficer) && !c.HasAnyFlag(crButtonHeld) && g.Pult().HasAnyFlag(pfBell);
         }},
        // The cap is closed: the press needs a right press first.
        {"run\npress 4 0\nrelease 4 0\n", [](const TGame& g) { return !g.Pult().GetEC(0)->HasAnyFlag(efNoSwitchRequests); }},
        {"run\nright 4 0\npress 4 0\nrelease 4 0\n",
         [](const TGame& g) { return g.Pult().GetEC(0)->HasAnyFlag(efNoSwitchRequests); }},
        {"run\nwait 2\nright 4 0\n",
         [](const TGame& g) {
             // The wait moves the clock away from the start before the cap is opened. Without it a
             // seal time copied from the start time would pass as well. Nothing runs after the
             // right press, so the seal time must equal the saved current time.
             const TPultCell& cap = *g.Pult().GetCell(4, 0);
             return cap.GetLayer(3)->Phase == spOpen && cap.SealDateTime == g.CurrentDateTime;
         }},
        {"right 4 0\n", [](const TGame& g) { return g.Pult().GetCell(4, 0)->GetLayer(3)->Phase == spCapClosed; }},
        {"run\nright 5 0\n", [](const TGame& g) { return g.Pult().GetSignal(0)->HasAnyFlag(sgShuntingCapped); }},
        // With the left button down a right press is no plain right press; moving to it left the
        // held cell, over the held cell it stays held.
        {"run\npress 3 0\nright 5 0\n",
         [](const TGame& g) {
             // Three things must hold: the signal in cell 5 is not capped, the crossing was
             // released by the pointer leaving it, and the right press itself holds no cell.
             return !g.Pult().GetSignal(0)->HasAnyFlag(sgShuntingCapped) &&
                    g.Pult().GetCrossing(0)->HasAnyFlag(crClosedByOfficer) && g.Pult().PressedCell == NoCell;
         }},
        {"run\npress 3 0\nright 3 0\n",
         [](const TGame& g) {
             // The pointer never left cell 3, so the release that would close the crossing has not
             // happened.
             const TCrossing& c = *g.Pult().GetCrossing(0);
             return c.HasAnyFlag(crButtonHeld) && !c.HasAnyFlag(crClosedByOfficer);
         }},
        // Paused, the pointer still leaves the held cell.
        {"run\npress 3 0\npause\npress 0 0\n",
         [](const TGame& g) {
             // The pause blocks the new press on the bell but not the release of the button that
             // was already down.
             return g.Pult().GetCrossing(0)->HasAnyFlag(crClosedByOfficer) && !g.Pult().HasAnyFlag(pfBell);
         }},
        // A place without a cell takes the press and nothing happens.
        {"run\npress 7 0\nrelease 7 0\npress 7 1\n", [](const TGame& g) { return g.Pult().PressedCell == NoCell; }},
    };
    for (const Case& c : cases) {
        const TRun run = Play(c.script);
        // Result needs the written out.xml, so a failed run ends the test here instead of going on
        // to load a missing file.
        ASSERT_EQ(run.Code, 0) << c.script << run.Err;
        EXPECT_TRUE(c.expected(*Result())) << c.script;
    }
}

TEST_F(HvxPanelActions, OccupyAndFreeToggleASectionByName)
{
    struct Case {
        const char* script;
        const char* section;
        bool occupied;
    };
    // Both commands may be repeated and work with or without "run" before them. The name is the
    // rest of the line with outer spaces dropped and inner ones kept, so "  II бис  " finds "II
    // бис".
    const Case cases[] = {
        {"occupy 1П\n", "1П", true},
        {"run\noccupy 1П\nwait 1\n", "1П", true},
        {"occupy 1П\noccupy 1П\n", "1П", true},
        {"occupy 1П\nfree 1П\n", "1П", false},
        {"free 1П\n", "1П", false},
        {"occupy   II бис  \n", "II бис", true},
        {"occupy 2П\n", "2П", true},
    };
    for (const Case& c : cases) {
        const TRun run = Play(c.script);
        ASSERT_EQ(run.Code, 0) << c.script << run.Err;
        // The game is kept in a local because the section pointer below points into it and would
        // dangle once the game is destroyed.
        auto game = Result();
        const TSection* section = game->Pult().FindSection(c.section);
        ASSERT_NE(section, nullptr) << c.section;
        EXPECT_EQ(section->IsOccupied(), c.occupied) << c.script;
        // The hand flag is expected only where no axles are counted. 1П has a count of 0, so
        // occupying it sets the flag; 2П starts with 4 axles, so it is occupied without the flag.
        EXPECT_EQ(section->HasAnyFlag(sfOccupiedByHand), c.occupied && section->AxleCount == 0) << c.script;
    }
}

TEST_F(HvxPanelActions, TheAdministratorsTrackCellTogglesOccupancyOnlyWithItsOption)
{
    // The loop value is both the option and the expected result: the section starts free, so the
    // same click leaves it free without the option and occupied with it.
    for (bool admin : {false, true}) {
        const TRun run = Play("run\npress 6 0\nrelease 6 0\n", admin);
        ASSERT_EQ(run.Code, 0) << run.Err;
        EXPECT_EQ(Result()->Pult().FindSection("1П")->IsOccupied(), admin);
    }
}

TEST_F(HvxPanelActions, LinesThatCannotBePlayedStopTheRunWithTheirNumber)
{
    struct Case {
        const char* script;
        const char* message;
    };
    // Columns run from 0 to 7 and rows from 0 to 1, so "8 0" and "0 2" lie just past the edge.
    // Numbers have a limit of their own that is checked first: 99 is read and then found outside
    // the grid, while 5000 is already refused as a number. Section names match by case, so "1п"
    // does not find 1П. Freeing 2П fails because its 4 axles keep it occupied.
    const Case cases[] = {
        {"run\npress 8 0\n", "outside the panel's grid of 8 x 2"},
        {"run\npress 0 2\n", "outside"},
        {"run\nrelease 99 0\n", "outside"},
        {"run\nright 0 5000\n", "R must be a whole number"},
        {"run\npress -1 0\n", "C must be a whole number"},
        {"run\npress a 0\n", "C must be a whole number"},
        {"run\npress 0 0 16\n", "X must be a whole number from 0 to 15"},
        {"run\npress 0 0 -1\n", "X must be"},
        {"run\npress 0 0 1.5\n", "X must be"},
        {"run\npress 0 0 1 2\n", "usage: press C R [X]"},
        {"run\nrelease 0\n", "usage: release C R"},
        {"run\nright 0 0 0\n", "usage: right C R"},
        {"run\noccupy\n", "usage: occupy NAME"},
        {"run\noccupy 3П\n", "no section named \"3П\""},
        {"run\nfree 1п\n", "no section named \"1п\""},
        {"run\nfree 2П\n", "stays occupied"},
    };
    for (const Case& c : cases) {
        const TRun run = Play(c.script);
        EXPECT_EQ(run.Code, 1) << c.script;
        EXPECT_NE(run.Err.find("script.txt:2:"), std::string::npos) << c.script << run.Err;
        EXPECT_NE(run.Err.find(c.message), std::string::npos) << c.script << run.Err;
        // The first line end must be the last character. An empty text would pass here too, since
        // both sides become npos, but the two searches above already rule it out.
        EXPECT_EQ(run.Err.find('\n'), run.Err.size() - 1) << run.Err;
        // This holds for each case because Play removed any earlier output before the run.
        EXPECT_FALSE(fs::exists(Path("out.xml"))) << c.script;
    }
}

TEST_F(HvxPanelActions, AHeldButtonIsSavedWithTheGameItActsOn)
{
    // The press is between the two saves; only the release completes the officer's closure.
    const TRun run = Play("run\npress 3 0\nsave " + Path("held.xml") + "\nwait 3\nrelease 3 0\nsave " +
                          Path("released.hvx") + "\n");
    // Both saves happen in the middle of the run, so a failure would leave one or both files
    // missing for the loads below.
    ASSERT_EQ(run.Code, 0) << run.Err;
    auto held = TGame::FromDocument(*hv::ReadScenarioFile(Path("held.xml")));
    EXPECT_TRUE(held->Pult().GetCrossing(0)->HasAnyFlag(crButtonHeld));
    // The time of the press has to be saved along with the held flag, not just the flag alone.
    EXPECT_GT(held->Pult().GetCrossing(0)->ActivationDateTime, 0);
    auto released = TGame::FromDocument(*hv::ReadScenarioFile(Path("released.hvx")));
    const TCrossing& crossing = *released->Pult().GetCrossing(0);
    // Both bits are required, where HasAnyFlag would accept either one. The script waits 3 while
    // the button is down, against the crossing's ActivationInterval of 2, and the crossing is
    // expected to be closed as well as marked as closed by the officer.
    EXPECT_TRUE(crossing.HasAllFlags(crClosedByOfficer | crClosed));
    EXPECT_FALSE(crossing.HasAnyFlag(crButtonHeld));
}

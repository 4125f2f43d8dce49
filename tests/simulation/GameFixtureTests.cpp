/*
 * Loads two fixture games and checks that saving gives their text back byte for byte, and that
 * every-element-game.xml really holds the element kinds it is meant to cover. The first test sends
 * the text through load and save twice. The second compares a list of expected names with those
 * found in the XML, then builds a game from the same document to see that its lists were filled.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "GameTestSupport.h"
#include "xml/XmlText.h"

using namespace gametest;

namespace {

const std::string Fixtures = std::string(HOLVASTRIN_SOURCE_DIR) + "/tests/fixtures/";

// Walks the tree depth first and adds to the one set passed along, so repeated names merge. The
// name of the starting node itself is not added: called on the root, it leaves the root's name
// out.
void CollectElementNames(const TXmlNode& node, std::set<std::string>& names)
{
    for (const TXmlNode* child : node.ChildElements()) {
        names.insert(child->Name());
        CollectElementNames(*child, names);
    }
}

// Read, write, read, write: a value that is not read back, or written differently from how it
// was read, shows as a difference from the fixture, which is kept in our own output form.
TEST(GameFixtures, ReadAndWrittenTwiceTheyComeBackAsTheyAre)
{
    for (const char* name : {"every-element-game.xml", "small-game.xml"}) {
        const std::string input = hv::ReadWholeFile(Fixtures + name);
        // Each block destroys its game before the next one is loaded, so nothing but the text
        // passes from one round to the other.
        std::string first;
        {
            auto game = LoadGameText(input);
            first = SaveGameText(*game);
        }
        std::string second;
        {
            auto game = LoadGameText(first);
            second = SaveGameText(*game);
        }
        EXPECT_EQ(first, input) << name;
        // When the check above fails, this one still tells whether the written form is at least
        // stable from one round to the next.
        EXPECT_EQ(second, first) << name;
    }
}

TEST(GameFixtures, TheEveryElementFixtureHoldsEveryElementKind)
{
    const char* kinds[] = {
        "Pult", "Cells", "Cell", "SubBlockLayers", "SubBlockLayer", "Sections", "Section", "Signals", "Signal",
        "Routes", "Route", "ControlledStates", "SwitchState", "SimpleRoutes", "SimpleRoute", "Switches", "Switch",
        "TrapSwitch", "PlusOversizedJoint", "MinusOversizedJoint", "Switch1", "Switch2", "ECs", "EC", "Regions",
        "Region", "Empty", "Staff1", "Staff2", "Ammeter", "Automations", "Automation1", "Automation2", "Crossings",
        "Crossing", "Joints", "Joint", "Labels", "Label", "Banners", "Banner", "Diesel", "Clock", "TrackLayout",
        "SubSections", "SubSection", "TrackNodes", "TrackNode", "Tasks", "Task", "ServicePoints", "ServicePoint",
        "Telephone", "Abonents", "Abonent", "TimeTable", "Stations", "Station", "Yards", "Yard", "TrackLines",
        "TrackLine", "Workers", "Worker",
    };
    const auto document = hv::LoadXmlFile(Fixtures + "every-element-game.xml");
    std::set<std::string> names;
    CollectElementNames(*document->Root(), names);
    for (const char* kind : kinds)
        EXPECT_TRUE(names.count(kind)) << kind;

    // And every list holds something once read.
    auto game = TGame::FromDocument(*document);
    // An element present in the XML may still be skipped by the reader, so the counts are asked of
    // the loaded game.
    EXPECT_GT(game->Pult().GetSectionCount(), 0);
    EXPECT_GT(game->Pult().GetSignalCount(), 0);
    EXPECT_GT(game->Pult().GetSwitchCount(), 0);
    EXPECT_GT(game->Pult().GetECCount(), 0);
    EXPECT_GT(game->Pult().GetCrossingCount(), 0);
    EXPECT_GT(game->Pult().GetBannerCount(), 0);
    EXPECT_GT(game->Pult().GetJointCount(), 0);
    EXPECT_GT(game->Pult().GetLabelCount(), 0);
    EXPECT_GT(game->TrackLayout().GetSubSectionCount(), 0);
    EXPECT_GT(game->TrackLayout().GetTrackNodeCount(), 0);
    EXPECT_GT(game->TimeTable().GetStationCount(), 0);
    // Without this the loop over the tasks below would pass on an empty list.
    EXPECT_GT(game->Tasks().GetTaskCount(), 0);
    EXPECT_GT(game->GetServicePointCount(), 0);
    EXPECT_GT(game->GetWorkerCount(), 0);
    // The subscribers of the saved tasks are busy.
    for (int i = 0; i < game->Tasks().GetTaskCount(); ++i)
        EXPECT_TRUE(game->Tasks().GetTask(i)->GetAbonent()->HasAnyFlag(abBusy)) << "task " << i;
}

}  // namespace

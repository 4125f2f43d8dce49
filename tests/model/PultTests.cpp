/*
 * Checks a panel as a whole: loading and saving its XML, keeping the cell grid and the object
 * lists, and running one tick. The loading tests turn FullPanel or a text from PanelXml into a
 * panel with Read, and Written turns a panel back into text for comparison. The tick tests build a
 * panel directly, move the clock of the fixture's game by hand, call Step and then look at the
 * flags and the recorded sounds. Game and sound recorder are shared by every panel in a test, so
 * events pile up until the test clears them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/DateTime.h"
#include "core/Errors.h"
#include "RecordingSound.h"
#include "model/GameContext.h"
#include "model/PultUnit.h"
#include "xml/XmlText.h"

namespace {

// A document must have each of these children to load. A new required child has to be added here,
// or every text built by PanelXml would be refused.
const char* const ChildNames[] = {"Cells",  "Sections", "Signals", "Switches", "ECs",   "Crossings",
                                  "Joints", "Labels",   "Banners", "Diesel",   "Clock"};

// A "Pult" element: the attributes and the contents of "Cells" as given, every other child
// empty, and the child named `skip` left out.
std::string PanelXml(const std::string& attributes, const std::string& cells = {}, const std::string& skip = {})
{
    std::string xml = "<Pult " + attributes + ">";
    for (const char* name : ChildNames)
        if (name != skip)
            xml += name == std::string("Cells") ? "<Cells>" + cells + "</Cells>" : "<" + std::string(name) + "/>";
    return xml + "</Pult>";
}

// Gives the smallest cell that loads: the layer list is present, though empty, because a cell
// without one is refused. The coordinates are plain int, so a test can also ask for numbers beyond
// 16 bits, such as 65538.
std::string CellXml(int x, int y, int algorithm = 0)
{
    return "<Cell X=\"" + std::to_string(x) + "\" Y=\"" + std::to_string(y) + "\" Algorithm=\"" +
           std::to_string(algorithm) + "\"><SubBlockLayers/></Cell>";
}

// The cells stand out of column order here while saving sorts them, so the round trip compares two
// saved texts and not this one. The options also vary in spelling: "true", "TRUE" and "1" are read
// as true, "false" and "0" as false.
const char* const FullPanel = R"(<Pult Flags="$00000003" ID="0" FrameCounter="41" Width="4" Height="3"
    OccupiedColor="2" InRouteColor="-1" FreeColor="1" SwitchingCount="1" SwitchingTime="40909.25"
    Pause6sec="true" SectionHighLighting="false" LongTrainRoutes="TRUE" LongShuntingRoutes="0"
    RoutePreSetting="1" FlashingRouteSetting="false" Approach2Off="true" AutoReturnInterval15="false"
    UnusedTrainRouteUnlock="true" AutoBlockAutoReverse="false" NonZRFlashing="true" ShowSwitches="false"
    AutomationReOpen="true" CrossingApproachFromTrack="true"
    Interval5Sec="5" Interval6Sec="6" Interval15Sec="15" Interval60Sec="60" Interval210Sec="210">
  <Cells>
    <Cell X="3" Y="0" Algorithm="2" CellHintIndex="27">
      <SubBlockLayers><SubBlockLayer ID="3" SubBlock="40" Phase="0"/></SubBlockLayers>
    </Cell>
    <Cell X="0" Y="2" Section1="0" Flags="$00010002">
      <SubBlockLayers><SubBlockLayer ID="0" SubBlock="1" Phase="4"/></SubBlockLayers>
    </Cell>
    <Cell X="0" Y="1" Algorithm="-33"><SubBlockLayers/></Cell>
    <Cell X="1" Y="0" SealDateTime="40909.5"><SubBlockLayers/></Cell>
  </Cells>
  <Sections/><Signals/><Switches/><ECs/><Crossings/>
  <Joints>
    <Joint X="1" Y="2" Dx="15" Dy="-3" Oversized="true"/>
    <Joint X="0" Y="0" Dx="0" Dy="8"/>
  </Joints>
  <Labels><Label X="2" Y="1" Dx="4" Dy="5" LabelText="ЧП"/></Labels>
  <Banners><Banner X="10" Y="20" BaseX="16" BaseY="32" Text1="Н" Color="$0000FF"/></Banners>
  <Diesel/>
  <Clock/>
</Pult>)";

class Panel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to be in place before any panel is read, because loading already sends a sound event
        // for the switching alarm.
        game.SetSoundManager(&sound);
        // A fixed clock makes the times that a panel takes from the game predictable.
        game.CurrentDateTime = hv::EncodeDateTime(2012, 1, 1, 8, 0);
    }

    // Reads into a fresh panel, as the game does.
    std::unique_ptr<TPult> Read(const std::string& xml)
    {
        // The document lives only until Read returns, so what the tests see afterwards is held by
        // the panel itself.
        auto doc = hv::ParseXmlText(xml);
        auto pult = std::make_unique<TPult>(game);
        pult->LoadFromXml(*doc->Root());
        return pult;
    }

    // Gives the whole panel as one string, so that two states can be compared at once, including
    // the order of children and attributes.
    static std::string Written(const TPult& pult)
    {
        auto doc = TNativeXml::CreateForSaving("Pult");
        pult.SaveToXml(*doc->Root());
        return hv::ToXmlText(*doc);
    }

    TGameContext game;
    TRecordingSound sound;
};

// Interlocking objects that log their step, to see the order of one tick.
std::vector<std::string> StepLog;
// Step replaces the step of the base and does not call it, so a tick leaves nothing but tags in
// StepLog. The log is shared by the whole file and must be cleared before the tick to be checked.
template <class Base>
class TLogged : public Base {
public:
    explicit TLogged(std::string tag) : Tag(std::move(tag)) {}
    void Step() override { StepLog.push_back(Tag); }
    std::string Tag;
};

}  // namespace

TEST_F(Panel, NewPanelIsOneEmptyPlaceAndTheCurrentPanel)
{
    {
        // The inner block ends the panel's life before the last check: Pult() gives the panel
        // while it exists and null once it is destroyed.
        TPult pult{game};
        EXPECT_EQ(Pult(), &pult);
        EXPECT_EQ(pult.GetWidth(), 1);
        EXPECT_EQ(pult.GetHeight(), 1);
        EXPECT_EQ(pult.GetCell(0, 0), nullptr);
        EXPECT_EQ(pult.PressedCell, NoCell);
        EXPECT_FALSE(pult.ReleaseClickPending);
        EXPECT_EQ(pult.GetSectionCount(), 0);
    }
    EXPECT_EQ(Pult(), nullptr);
}

TEST_F(Panel, ReadsEveryFieldOfTheDocument)
{
    auto pult = Read(FullPanel);
    EXPECT_EQ(pult->Flags, pfLamp1 | pfLamp2);
    EXPECT_EQ(pult->ID, 0);
    EXPECT_EQ(pult->FrameCounter, 41);
    EXPECT_EQ(pult->GetWidth(), 4);
    EXPECT_EQ(pult->GetHeight(), 3);
    EXPECT_EQ(pult->OccupiedColor, 2);
    EXPECT_EQ(pult->InRouteColor, -1);
    EXPECT_EQ(pult->FreeColor, 1);
    EXPECT_EQ(pult->SwitchingCount, 1);
    EXPECT_EQ(pult->SwitchingTime, 40909.25);
    // FullPanel has no attribute for this time; the value expected after a load is the game time
    // fixed in SetUp.
    EXPECT_EQ(pult->LastActionTime, game.CurrentDateTime);

    // Options and expected values are paired by position, so a new option must go into both arrays
    // at the same place.
    const bool options[] = {pult->Pause6sec,          pult->SectionHighLighting,      pult->LongTrainRoutes,
                            pult->LongShuntingRoutes, pult->RoutePreSetting,          pult->FlashingRouteSetting,
                            pult->Approach2Off,       pult->AutoReturnInterval15,     pult->UnusedTrainRouteUnlock,
                            pult->AutoBlockAutoReverse, pult->NonZRFlashing,          pult->ShowSwitches,
                            pult->AutomationReOpen,   pult->CrossingApproachFromTrack};
    const bool expected[] = {true, false, true, false, true, false, true, false, true, false, true, false, true, true};
    for (size_t i = 0; i < std::size(options); ++i)
        EXPECT_EQ(options[i], expected[i]) << "option " << i;
    EXPECT_EQ(pult->Interval5Sec, 5);
    EXPECT_EQ(pult->Interval6Sec, 6);
    EXPECT_EQ(pult->Interval15Sec, 15);
    EXPECT_EQ(pult->Interval60Sec, 60);
    EXPECT_EQ(pult->Interval210Sec, 210);

    const TPultCell* button = pult->GetCell(3, 0);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->Algorithm, 2);
    EXPECT_EQ(button->GetLayerBlock(3), 40);
    ASSERT_NE(pult->GetCell(0, 2), nullptr);
    // The text $00010002 holds two sets of flags: $0002 in the low half is pcSwitch1Minus, and
    // $0001 in the high half is pcSwitch1Plus moved up by 16 bits.
    EXPECT_EQ(pult->GetCell(0, 2)->Flags, pcSwitch1Minus | pcSwitch1Plus << 16);
    EXPECT_NE(pult->GetCell(0, 1), nullptr);
    EXPECT_NE(pult->GetCell(1, 0), nullptr);
    EXPECT_EQ(pult->GetCell(2, 0), nullptr);

    ASSERT_EQ(pult->GetJointCount(), 2);
    const TPultJoint* joint = pult->GetJoint(0);
    EXPECT_EQ(joint->X, 1);
    EXPECT_EQ(joint->Y, 2);
    EXPECT_EQ(joint->Dx, 15);
    EXPECT_EQ(joint->Dy, -3);
    EXPECT_TRUE(joint->Oversized);
    // The second joint has no Oversized attribute, and a missing one is read as false.
    EXPECT_FALSE(pult->GetJoint(1)->Oversized);
    // An index equal to the count gives null, so callers may probe one past the end.
    EXPECT_EQ(pult->GetJoint(2), nullptr);
    ASSERT_EQ(pult->GetLabelCount(), 1);
    EXPECT_EQ(pult->GetLabel(0)->LabelText, "ЧП");
    EXPECT_EQ(pult->GetLabel(0)->Dy, 5);
    ASSERT_EQ(pult->GetBannerCount(), 1);
    // The "$" marks a hexadecimal number, so $0000FF is 255.
    EXPECT_EQ(pult->GetBanner(0)->Color, 255u);
    EXPECT_EQ(pult->GetBanner(0)->BaseY, 32);
}

TEST_F(Panel, WriteReadWriteGivesTheSameDocumentWithCellsColumnByColumn)
{
    auto pult = Read(FullPanel);
    const std::string first = Written(*pult);
    // The first panel is gone before the second is read, so the text alone has to carry everything
    // over.
    pult.reset();
    auto again = Read(first);
    EXPECT_EQ(Written(*again), first);

    auto doc = hv::ParseXmlText(first);
    std::vector<std::pair<int64_t, int64_t>> order;
    for (const TXmlNode* cell : doc->Root()->RequiredNode("Cells").ChildElements())
        order.emplace_back(cell->ReadAttributeInteger("X"), cell->ReadAttributeInteger("Y"));
    // Sorted by X and then by Y: the cells stood in FullPanel as (3,0), (0,2), (0,1), (1,0), and
    // the empty places between them are not written.
    const std::vector<std::pair<int64_t, int64_t>> columnOrder = {{0, 1}, {0, 2}, {1, 0}, {3, 0}};
    EXPECT_EQ(order, columnOrder);
    // Every option is written, also when false.
    EXPECT_EQ(doc->Root()->ReadAttributeString("ShowSwitches"), "false");
    EXPECT_EQ(doc->Root()->ReadAttributeString("SwitchingTime"), "40909.25");
}

TEST_F(Panel, ObjectListsBuiltInCodeComeBackInOrder)
{
    TPult pult{game};
    // The counts come first, since they make the places that the Set calls below fill by index.
    pult.SetSectionCount(2);
    pult.SetSignalCount(1);
    pult.SetSwitchCount(1);
    pult.SetECCount(1);
    pult.SetCrossingCount(1);
    const char* const sectionNames[] = {"1П", "2П"};
    for (int i = 0; i < 2; ++i) {
        auto section = std::make_unique<TSection>();
        section->ID = static_cast<int16_t>(i);
        section->Name = sectionNames[i];
        pult.SetSection(i, std::move(section));
    }
    // Takes the owning pointer by value and hands it back, so one lambda serves all four object
    // types and the result goes straight into the panel.
    auto name = [](auto object, const char* text) {
        object->ID = 0;
        object->Name = text;
        return object;
    };
    pult.SetSignal(0, name(std::make_unique<TSignal>(), "Н"));
    pult.SetSwitch(0, name(std::make_unique<TSwitch>(), "1"));
    pult.SetEC(0, name(std::make_unique<TEC>(), "Пост"));
    pult.SetCrossing(0, name(std::make_unique<TCrossing>(), "ПК"));
    const std::string text = Written(pult);

    auto doc = hv::ParseXmlText(text);
    // The item names need a check of their own. Loading takes list items whatever they are called,
    // so a wrongly named item would still survive the round trip below.
    const std::pair<const char*, const char*> items[] = {
        {"Sections", "Section"}, {"Signals", "Signal"}, {"Switches", "Switch"}, {"ECs", "EC"}, {"Crossings", "Crossing"}};
    for (const auto& [list, item] : items)
        for (const TXmlNode* child : doc->Root()->RequiredNode(list).ChildElements())
            EXPECT_EQ(child->Name(), item) << list;

    auto back = Read(text);
    ASSERT_EQ(back->GetSectionCount(), 2);
    EXPECT_EQ(back->GetSection(0)->Name, "1П");
    EXPECT_EQ(back->GetSection(1)->Name, "2П");
    EXPECT_EQ(back->GetSection(1)->ID, 1);
    ASSERT_NE(back->GetSignal(0), nullptr);
    EXPECT_EQ(back->GetSignal(0)->Name, "Н");
    ASSERT_NE(back->GetSwitch(0), nullptr);
    EXPECT_EQ(back->GetSwitch(0)->Name, "1");
    ASSERT_NE(back->GetEC(0), nullptr);
    EXPECT_EQ(back->GetEC(0)->Name, "Пост");
    ASSERT_NE(back->GetCrossing(0), nullptr);
    EXPECT_EQ(back->GetCrossing(0)->Name, "ПК");
    // Saving the reloaded panel must give the same text, which also covers the fields not compared
    // one by one above.
    EXPECT_EQ(Written(*back), text);
}

TEST_F(Panel, EmptyListsGiveAnEmptyGridOfTheGivenSize)
{
    auto pult = Read(PanelXml(R"(Width="7" Height="5")"));
    EXPECT_EQ(pult->GetWidth(), 7);
    EXPECT_EQ(pult->GetHeight(), 5);
    for (int col = 0; col < 7; ++col)
        for (int row = 0; row < 5; ++row)
            EXPECT_EQ(pult->GetCell(col, row), nullptr);
    EXPECT_EQ(pult->GetSectionCount() + pult->GetSignalCount() + pult->GetSwitchCount() + pult->GetECCount() +
                  pult->GetCrossingCount() + pult->GetBannerCount() + pult->GetJointCount() + pult->GetLabelCount(),
              0);
    // The diesel and the clock are single objects and not lists, so they exist even when their
    // elements are empty, and an ID of -1 shows that nothing was given.
    EXPECT_EQ(pult->GetDiesel().ID, -1);
    EXPECT_EQ(pult->GetClock().ID, -1);
    EXPECT_EQ(pult->GetClock().X, 0);
}

TEST_F(Panel, LaterCellAtTheSamePlaceWinsAndOtherChildrenOfCellsAreSkipped)
{
    // Both cells claim place (1,1), and the one with algorithm 7 replaces the one with 5. The
    // Button would fit at (0,0), but children of "Cells" are chosen by name, unlike the items of
    // the object lists.
    auto pult = Read(PanelXml(R"(Width="2" Height="2")",
                              CellXml(1, 1, 5) + CellXml(1, 1, 7) + R"(<Button X="0" Y="0"><SubBlockLayers/></Button>)"));
    ASSERT_NE(pult->GetCell(1, 1), nullptr);
    EXPECT_EQ(pult->GetCell(1, 1)->Algorithm, 7);
    EXPECT_EQ(pult->GetCell(0, 0), nullptr);
}

TEST_F(Panel, ListItemsAreTakenByPositionWhateverTheirName)
{
    std::string xml = PanelXml(R"(Width="1" Height="1")");
    // The 11 is the length of "<Sections/>", the text being replaced, and must change together
    // with it.
    xml.replace(xml.find("<Sections/>"), 11, R"(<Sections><Section Name="1П"/><Other Name="2П"/></Sections>)");
    auto pult = Read(xml);
    ASSERT_EQ(pult->GetSectionCount(), 2);
    EXPECT_EQ(pult->GetSection(1)->Name, "2П");
}

TEST_F(Panel, CellOutsideTheGridIsSkipped)
{
    // In a grid of 3 by 2 the columns run 0 to 2 and the rows 0 to 1. The first four cells each
    // miss by one on a different side, and (2,1) is the last place inside.
    auto pult = Read(PanelXml(R"(Width="3" Height="2")", CellXml(3, 0) + CellXml(0, 2) + CellXml(-1, 0) +
                                                             CellXml(0, -1) + CellXml(65538, 0) + CellXml(2, 1)));
    int cells = 0;
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 2; ++row)
            cells += pult->GetCell(col, row) != nullptr;
    // 65538 keeps its low bits: column 2.
    EXPECT_EQ(cells, 2);
    EXPECT_NE(pult->GetCell(2, 1), nullptr);
    EXPECT_NE(pult->GetCell(2, 0), nullptr);
    const std::string text = Written(*pult);
    // The cell keeps the shortened column, so it is saved as 2 and loads at the same place again.
    EXPECT_EQ(Read(text)->GetCell(2, 0)->X, 2);
}

TEST_F(Panel, GridLargerThan1024RefusesTheLoad)
{
    struct Case {
        const char* attributes;
        const char* attribute;
    };
    // The limit applies to the full number: 65537 cut to 16 bits would be 1 and pass. That differs
    // from a cell's X, which is cut first and then compared with the grid.
    const Case refused[] = {
        {R"(Width="1025" Height="1")", "Width"},
        {R"(Width="1" Height="70000")", "Height"},
        {R"(Width="-1" Height="1")", "Width"},
        {R"(Width="$FFFF" Height="1")", "Width"},
        {R"(Width="65537" Height="1")", "Width"},
    };
    for (const Case& c : refused) {
        // The exception is caught by hand and not with EXPECT_THROW, because its message must name
        // both the element and the attribute at fault.
        try {
            Read(PanelXml(c.attributes));
            ADD_FAILURE() << c.attributes << " was accepted";
        } catch (const ELoadError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("Pult"), std::string::npos) << message;
            EXPECT_NE(message.find(c.attribute), std::string::npos) << message;
        }
    }
    // The largest size accepted is 1024, which makes 1023 the last column.
    auto pult = Read(PanelXml(R"(Width="1024" Height="2")", CellXml(1023, 1)));
    EXPECT_NE(pult->GetCell(1023, 1), nullptr);
    // Unreadable sizes take the default: no grid, and no cell has a place in it.
    auto none = Read(PanelXml(R"(Width="wide" Height="2")", CellXml(0, 0)));
    EXPECT_EQ(none->GetWidth(), 0);
    EXPECT_EQ(none->GetCell(0, 0), nullptr);
}

TEST_F(Panel, MissingChildRefusesTheLoad)
{
    for (const char* name : ChildNames) {
        try {
            // The size is valid, so only the child left out can be the reason for the refusal, and
            // the message has to name it.
            Read(PanelXml(R"(Width="1" Height="1")", {}, name));
            ADD_FAILURE() << "loaded without " << name;
        } catch (const ELoadError& e) {
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
        }
    }
}

TEST_F(Panel, GridResizeKeepsWhatStaysAndFreesWhatFallsAway)
{
    TPult pult{game};
    // A new panel has a single place. Both sizes must grow before the cells are put in, because a
    // cell outside the grid is not kept.
    pult.SetWidth(3);
    pult.SetHeight(3);
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row) {
            auto cell = std::make_unique<TPultCell>();
            cell->X = static_cast<int16_t>(col);
            cell->Y = static_cast<int16_t>(row);
            pult.SetCell(col, row, std::move(cell));
        }
    // Comparing this pointer later shows that a resize moves the cells and does not copy them, so
    // pointers to cells that stay inside remain valid.
    TPultCell* kept = pult.GetCell(1, 1);
    pult.SetWidth(2);
    pult.SetHeight(2);
    EXPECT_EQ(pult.GetCell(1, 1), kept);
    EXPECT_EQ(pult.GetCell(2, 0), nullptr);
    pult.SetWidth(4);
    pult.SetHeight(3);
    EXPECT_EQ(pult.GetCell(1, 1), kept);
    // Every cell that stayed is still at its own place.
    for (int col = 0; col < 2; ++col)
        for (int row = 0; row < 2; ++row) {
            const TPultCell* cell = pult.GetCell(col, row);
            ASSERT_NE(cell, nullptr) << col << "," << row;
            EXPECT_EQ(cell->X, col);
            EXPECT_EQ(cell->Y, row);
        }
    // Growing again brings back empty places and not the old cells: (2,0), (0,2) and (1,2) were
    // filled before the grid shrank to 2 by 2.
    for (auto [col, row] : {std::pair{2, 0}, {3, 2}, {0, 2}, {1, 2}})
        EXPECT_EQ(pult.GetCell(col, row), nullptr) << col << "," << row;

    // Outside the grid there is nothing to get, and nothing is put.
    for (auto [col, row] : {std::pair{-1, 0}, {0, -1}, {4, 0}, {0, 3}}) {
        // The call takes the cell over even when there is no place for it, so a caller cannot use
        // the cell afterwards.
        pult.SetCell(col, row, std::make_unique<TPultCell>());
        EXPECT_EQ(pult.GetCell(col, row), nullptr) << col << "," << row;
    }
}

TEST_F(Panel, FindByNameIsExactAndTakesTheFirst)
{
    TPult pult{game};
    pult.SetSignalCount(3);
    const char* const names[] = {"Ч1", "НМ2", "Ч1"};
    for (int i = 0; i < 3; ++i) {
        auto signal = std::make_unique<TSignal>();
        signal->ID = static_cast<int16_t>(i);
        signal->Name = names[i];
        pult.SetSignal(i, std::move(signal));
    }
    // The name stands at 0 and at 2, and the search returns the lowest index.
    EXPECT_EQ(pult.FindSignal("Ч1"), pult.GetSignal(0));
    EXPECT_EQ(pult.FindSignal("НМ2"), pult.GetSignal(1));
    // Case counts for Cyrillic letters too.
    EXPECT_EQ(pult.FindSignal("ч1"), nullptr);
    EXPECT_EQ(pult.FindSignal("нм2"), nullptr);
    EXPECT_EQ(pult.FindSignal(""), nullptr);
    // Each kind of object is searched in its own list, so a signal's name finds no section and no
    // switch.
    EXPECT_EQ(pult.FindSection("Ч1"), nullptr);
    EXPECT_EQ(pult.FindSwitch("Ч1"), nullptr);
}

TEST_F(Panel, BlinkPhaseStep)
{
    struct Case {
        int32_t counter;
        uint32_t flags;
        bool phase, changed;
    };
    // The counter moves first, and the phase follows from the new number. All cases fit a period
    // of 15 in which remainders 6 to 14 are lit: 5 becomes 6 and lights, 14 becomes 15 with
    // remainder 0 and goes dark.
    const Case cases[] = {
        {5, 0, true, true},                                  // 5 -> 6 lights
        {6, pfBlinkPhase, true, false},                      // 6 -> 7 stays lit, no change
        {6, pfBlinkPhase | pfBlinkChanged, true, true},      // an earlier change stays noted
        {14, pfBlinkPhase, false, true},                     // 14 -> 15 goes dark
        {15, 0, false, false},
        {-3, 0, false, false},                               // a negative remainder is dark
        {INT32_MAX, pfBlinkPhase, false, true},              // wraps to the lowest number, dark
    };
    TPult pult{game};
    for (const Case& c : cases) {
        pult.FrameCounter = c.counter;
        // pfLamp3 plays no part in blinking; it is added to show that the other flags are left as
        // they were.
        pult.Flags = c.flags | pfLamp3;
        pult.AdvanceBlinkPhase();
        EXPECT_EQ(pult.HasAnyFlag(pfBlinkPhase), c.phase) << c.counter;
        EXPECT_EQ(pult.HasAnyFlag(pfBlinkChanged), c.changed) << c.counter;
        EXPECT_TRUE(pult.HasAnyFlag(pfLamp3)) << c.counter;
    }
    EXPECT_EQ(pult.FrameCounter, INT32_MIN);
}

TEST_F(Panel, BlinkIsNineStepsOnAndSixOff)
{
    TPult pult{game};
    int on = 0;
    int changes = 0;
    for (int i = 0; i < 150; ++i) {
        // The step only ever raises pfBlinkChanged, so it has to be cleared before each step, or
        // one change would be counted again in every later step.
        pult.ExcludeFlags(pfBlinkChanged);
        pult.Step();
        on += pult.HasAnyFlag(pfBlinkPhase);
        changes += pult.HasAnyFlag(pfBlinkChanged);
    }
    // 150 steps are ten periods of 15. Each has 9 lit steps and 2 changes, which makes 90 and 20.
    EXPECT_EQ(on, 90);
    EXPECT_EQ(changes, 20);
    EXPECT_EQ(pult.FrameCounter, 150);
}

TEST_F(Panel, StepRunsTheObjectsInTheirOrder)
{
    TPult pult{game};
    pult.SetSwitchCount(2);
    pult.SetSwitch(0, std::make_unique<TLogged<TSwitch>>("switch 0"));
    pult.SetSwitch(1, std::make_unique<TLogged<TSwitch>>("switch 1"));
    pult.SetSectionCount(1);
    pult.SetSection(0, std::make_unique<TLogged<TSection>>("section"));
    pult.SetSignalCount(1);
    pult.SetSignal(0, std::make_unique<TLogged<TSignal>>("signal"));
    pult.SetCrossingCount(1);
    pult.SetCrossing(0, std::make_unique<TLogged<TCrossing>>("crossing"));
    pult.SetECCount(2);
    pult.SetEC(0, std::make_unique<TLogged<TEC>>("post"));
    // An empty place in a list is passed over.
    StepLog.clear();
    pult.Step();
    // Whole lists run one after the other, and by index within a list. Changing this order would
    // change which objects already see the new state of others within the same tick.
    const std::vector<std::string> order = {"switch 0", "switch 1", "section", "signal", "crossing", "post"};
    EXPECT_EQ(StepLog, order);
}

TEST_F(Panel, LongSwitchingRingsOnlyStrictlyAfterTheInterval)
{
    TPult pult{game};
    pult.Interval5Sec = 5;
    // Kept apart from the game clock, so that every later time is counted from the same start and
    // not from the previous step.
    const TDateTime leftControl = game.CurrentDateTime;
    pult.SwitchingTime = leftControl;
    pult.SwitchingCount = 1;

    // The test times of 4.9 and 5.1 seconds keep clear of 5 itself, where the rounding of a time
    // stored as a fraction of a day could decide the comparison.
    game.CurrentDateTime = leftControl + hv::SecondsToDays(4.9);
    pult.Step();
    EXPECT_FALSE(pult.HasAnyFlag(pfLongSwitching));
    EXPECT_TRUE(sound.Events.empty());

    game.CurrentDateTime = leftControl + hv::SecondsToDays(5.1);
    pult.Step();
    EXPECT_TRUE(pult.HasAnyFlag(pfLongSwitching));
    EXPECT_EQ(sound.Events, std::vector<std::string>{"play 3"});

    // Raised once: later steps leave the alarm alone.
    game.CurrentDateTime = leftControl + hv::SecondsToDays(9);
    pult.Step();
    // After 9 seconds the interval is still exceeded, yet there is one event in all: the flag
    // already raised keeps the step from ringing again.
    EXPECT_EQ(sound.Events.size(), 1u);
}

TEST_F(Panel, WithNoIntervalTheAlarmWaitsForTheNextStep)
{
    TPult pult{game};
    pult.SwitchingTime = game.CurrentDateTime;   // a switch left control in this step
    // No time has passed yet, and 0 is not greater than an interval of 0. The 0.1 seconds added
    // below are enough to raise the alarm.
    pult.Step();
    EXPECT_FALSE(pult.HasAnyFlag(pfLongSwitching));
    game.CurrentDateTime += hv::SecondsToDays(0.1);
    pult.Step();
    EXPECT_TRUE(pult.HasAnyFlag(pfLongSwitching));
}

TEST_F(Panel, NoAlarmWhileNoSwitchIsOutOfControl)
{
    TPult pult{game};
    // A time of 0 means that no switch is out of control. Read as a date it would lie far in the
    // past and ring at once.
    pult.SwitchingTime = 0;
    game.CurrentDateTime += 1;
    pult.Step();
    EXPECT_FALSE(pult.HasAnyFlag(pfLongSwitching));
    EXPECT_TRUE(sound.Events.empty());
}

TEST_F(Panel, SwitchingAlarmRingsWhileExactlyOneOfFaultAndBellOffIsSet)
{
    struct Case {
        uint32_t flags;
        const char* event;
    };
    // The two flags work as an exclusive or: the alarm plays with either one alone and stops with
    // none or both. pfBell has no influence on it.
    const Case cases[] = {
        {0, "stop 3"},
        {pfLongSwitching, "play 3"},
        {pfBellOff, "play 3"},   // the button stays latched after the fault has gone
        {pfLongSwitching | pfBellOff, "stop 3"},
        {pfBell, "stop 3"},
    };
    TPult pult{game};
    for (const Case& c : cases) {
        sound.Events.clear();
        pult.Flags = c.flags;
        pult.UpdateSwitchingAlarm();
        // An event is sent on every call, even when nothing changes: the first case gives "stop 3"
        // although no sound was playing.
        EXPECT_EQ(sound.Events, std::vector<std::string>{c.event}) << c.flags;
    }
}

TEST_F(Panel, BellFollowsItsFlag)
{
    TPult pult{game};
    pult.IncludeFlags(pfBell);
    pult.UpdateBell();
    pult.ExcludeFlags(pfBell);
    // The switching fault is raised just before the second update to show that it does not keep
    // the bell ringing. The bell is sound 7, and the alarm is sound 3.
    pult.IncludeFlags(pfLongSwitching);
    pult.UpdateBell();
    EXPECT_EQ(sound.Events, (std::vector<std::string>{"play 7", "stop 7"}));
}

TEST_F(Panel, LoadRestartsTheSwitchingAlarmButNotTheBell)
{
    // $90 is $80 for long switching plus $10 for the bell. Although both flags are set, only sound
    // 3 starts, so a loaded bell flag stays silent until UpdateBell is called.
    auto ringing = Read(PanelXml(R"(Flags="$00000090" Width="1" Height="1")"));   // long switching and bell
    EXPECT_EQ(sound.Events, std::vector<std::string>{"play 3"});
    sound.Events.clear();
    // $C0 is $80 for the fault plus $40 for bell-off. With both set the alarm is silent, so the
    // load sends a stop.
    auto latched = Read(PanelXml(R"(Flags="$000000C0" Width="1" Height="1")"));   // fault and bell-off
    EXPECT_EQ(sound.Events, std::vector<std::string>{"stop 3"});
}

TEST_F(Panel, ReverseLinksFollowEveryChangeOfTheLists)
{
    std::string xml = PanelXml("Width=\"1\" Height=\"1\"");
    // The 21 is the length of the two empty elements replaced together.
    xml.replace(xml.find("<Signals/><Switches/>"), 21,
                R"(<Signals><Signal ID="0" Name="А" SectionFrom="2"/><Signal ID="1" Name="Б" SectionFrom="5"/>)"
                R"(<Signal ID="2" Name="В" SectionFrom="2"/></Signals>)"
                R"(<Switches><Switch ID="0" Name="1" Section="1">)"
                R"(<PlusOversizedJoint OversizedSection="4"/><MinusOversizedJoint OversizedSection="4"/></Switch>)"
                R"(<Switch ID="1" Name="3" Section="3"><MinusOversizedJoint OversizedSection="4"/></Switch>)"
                R"(</Switches>)");
    auto pult = Read(xml);
    // Joins the names of the signals whose SectionFrom is the given section, so one string shows
    // both which signals are linked and in what order.
    auto names = [&](int16_t section) {
        std::string text;
        for (const TSignal* signal : pult->SignalsFrom(section))
            text += signal->Name;
        return text;
    };
    // Writes "+" or "-" after the switch name by comparing the linked joint's address with that of
    // the switch's plus joint.
    auto joints = [&](int16_t section) {
        std::string text;
        for (const TPult::TJointLink& link : pult->JointsOn(section))
            text += link.Switch->Name + (link.Joint == link.Switch->PlusOversizedJoint.get() ? "+" : "-");
        return text;
    };
    EXPECT_EQ(names(2), "АВ");
    EXPECT_EQ(names(5), "Б");
    EXPECT_EQ(names(0), "");
    // Switch "1" has both of its joints on section 4, plus before minus, and switch "3" only its
    // minus joint.
    EXPECT_EQ(joints(4), "1+1-3-");
    // Switch "1" lies in section 1, but only the OversizedSection of a joint makes a link here.
    EXPECT_EQ(joints(1), "");

    // A replaced signal, a shorter list, a longer one and an approach changed in place.
    auto replacement = std::make_unique<TSignal>();
    replacement->Name = "Г";
    replacement->SectionFrom = 2;
    pult->SetSignal(1, std::move(replacement));
    // "Г" took index 1 and so stands between the other two: the links follow the order of the
    // list, not the order in which signals were added.
    EXPECT_EQ(names(2), "АГВ");
    EXPECT_EQ(names(5), "");
    pult->SetSignalCount(2);
    EXPECT_EQ(names(2), "АГ");
    // The longer list has empty places at 2 and 3, which building the links must pass over.
    pult->SetSignalCount(4);
    EXPECT_EQ(names(2), "АГ");
    // The field is written directly, which the panel cannot notice, so InvalidateLinks has to
    // follow. SetSignal, SetSignalCount and SetSwitchCount need no such call.
    pult->GetSignal(0)->SectionFrom = 7;
    pult->InvalidateLinks();
    EXPECT_EQ(names(2), "Г");
    EXPECT_EQ(names(7), "А");
    pult->SetSwitchCount(1);
    EXPECT_EQ(joints(4), "1+1-");

    // A document read again replaces them all.
    pult->LoadFromXml(*hv::ParseXmlText(PanelXml("Width=\"1\" Height=\"1\""))->Root());
    EXPECT_EQ(names(2), "");
    EXPECT_EQ(joints(4), "");
}

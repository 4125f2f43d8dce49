/*
 * Checks how a panel cell is loaded from XML and saved, and how it works out its layer pictures,
 * hint text and seal text. The plain tests use a cell on its own or pass it through ReadCell and
 * WriteCell. The tests on CellOnPanel attach the cell to a panel whose lists hold a few named
 * objects, so that the cell's links lead somewhere. A link is an index into one of those lists,
 * and -1 means no link. Layers are numbered from 0, and layer 3 is the one that carries keys, caps
 * and seals.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/DateTime.h"
#include "core/Errors.h"
#include "model/GameContext.h"
#include "model/PultUnit.h"
#include "xml/XmlText.h"

namespace {

// Counts the notifications, so a test can tell a single call from none and from repeated ones.
class TRecordingSealRegister : public ISealRegisterListener {
public:
    void SealsChanged() override { ++Changes; }
    int Changes = 0;
};

// The parsed document is gone when this returns, so the tests look at a cell that has outlived its
// source. An exception from parsing or loading passes straight to the caller, which the refused
// load below depends on.
std::unique_ptr<TPultCell> ReadCell(const char* xml)
{
    auto doc = hv::ParseXmlText(xml);
    auto cell = std::make_unique<TPultCell>();
    cell->LoadFromXml(*doc->Root());
    return cell;
}

// Returns the whole document and not its root, because the nodes belong to the document and
// callers go on reading through it.
std::unique_ptr<TNativeXml> WriteCell(const TPultCell& cell)
{
    auto doc = TNativeXml::CreateForSaving("Cell");
    cell.SaveToXml(*doc->Root());
    return doc;
}

// A panel with named objects for the cells to link to.
class CellOnPanel : public ::testing::Test {
protected:
    // The indexes used here are the numbers the tests put into the cell's links: section 1 is
    // "3СП", signal 0 is "Ч". An index at or past one of these counts is a link to nothing.
    void SetUp() override
    {
        cell.SetPult(&pult);
        pult.SetSectionCount(2);
        pult.SetSection(0, Named<TSection>("1П"));
        pult.SetSection(1, Named<TSection>("3СП"));
        pult.SetSignalCount(2);
        pult.SetSignal(0, Named<TSignal>("Ч"));
        pult.SetSignal(1, Named<TSignal>("М2"));
        pult.SetSwitchCount(1);
        pult.SetSwitch(0, Named<TSwitch>("5"));
        pult.SetCrossingCount(1);
        pult.SetCrossing(0, Named<TCrossing>("ПК"));
        pult.SetECCount(1);
        // A region belongs to its post and not to the panel, so a cell needs both EC and Region to
        // reach one. The post is filled first because the panel takes it over in the last line.
        auto post = Named<TEC>("Станция");
        post->SetRegionCount(1);
        post->SetRegion(0, Named<TRegion>("Перегон"));
        pult.SetEC(0, std::move(post));
    }

    template <class T>
    static std::unique_ptr<T> Named(const char* name)
    {
        auto object = std::make_unique<T>();
        object->Name = name;
        return object;
    }

    // Builds the expected line from the object's own title and name, so the tests fix the order
    // and joining of lines without repeating the titles.
    static std::string Line(const TECObject* object) { return object->GetHintTitle() + " " + object->Name; }

    // The order of these members matters: the panel is built on the game and the cell points to
    // the panel, so destruction runs from the cell back to the game.
    TGameContext game;
    TPult pult{game};
    TPultCell cell;
};

}  // namespace

TEST(PultCell, NewCellHasEveryLayerEmpty)
{
    // No panel is attached here, so reading a layer block has to work without one.
    TPultCell cell;
    for (int layer = 0; layer < TPultCell::LayerCount; ++layer) {
        EXPECT_EQ(cell.GetLayerBlock(layer), -1);
        EXPECT_EQ(cell.GetLayer(layer)->Phase, -1);
    }
    EXPECT_EQ(cell.CellHintIndex, -1);
}

TEST(PultCell, ElementWithEmptyLayersReadsTheDefaults)
{
    auto cell = ReadCell(R"(<Cell Signal1="4" SealDateTime=""><SubBlockLayers/></Cell>)");
    EXPECT_EQ(cell->Signal1, 4);
    // The default has to be -1, since 0 is a valid link to the first object of a list.
    for (int16_t link : {cell->Section1, cell->Section2, cell->Signal2, cell->Switch, cell->EC, cell->Region,
                         cell->Crossing})
        EXPECT_EQ(link, -1);
    EXPECT_EQ(cell->Algorithm, 0);
    EXPECT_EQ(cell->CellHintIndex, -1);
    EXPECT_EQ(cell->SealDateTime, 0.0);
    for (const TSubBlockLayer& layer : cell->SubBlockLayers) {
        EXPECT_EQ(layer.SubBlock, -1);
        EXPECT_EQ(layer.Phase, -1);
    }
}

TEST(PultCell, CellWithoutItsLayerListRefusesTheLoad)
{
    EXPECT_THROW(ReadCell(R"(<Cell X="1" Y="2"/>)"), ELoadError);
}

TEST(PultCell, LayersAreReadByTheirIDAndUnknownIDsAreSkipped)
{
    // The layers are numbered 0 to 4, so IDs 5 and -1 find no place. Layers 1 and 2 are named by
    // no child and keep their -1.
    auto cell = ReadCell(R"(<Cell><SubBlockLayers>
        <SubBlockLayer ID="3" SubBlock="71" Phase="2"/>
        <SubBlockLayer ID="5" SubBlock="9" Phase="9"/>
        <SubBlockLayer ID="-1" SubBlock="9" Phase="9"/>
        <SubBlockLayer ID="65536" SubBlock="9" Phase="9"/>
        <SubBlockLayer SubBlock="12"/>
        <Other ID="4" SubBlock="40" Phase="1"/>
    </SubBlockLayers></Cell>)");
    // No ID means layer 0, no Phase means 0; the children's names are not looked at.
    EXPECT_EQ(cell->GetLayerBlock(0), 12);
    EXPECT_EQ(cell->GetLayer(0)->Phase, 0);
    EXPECT_EQ(cell->GetLayerBlock(1), -1);
    EXPECT_EQ(cell->GetLayerBlock(2), -1);
    EXPECT_EQ(cell->GetLayerBlock(3), 71);
    EXPECT_EQ(cell->GetLayer(3)->Phase, 2);
    EXPECT_EQ(cell->GetLayerBlock(4), 40);
    // A layer number past the end gives null and is not moved to the nearest layer.
    EXPECT_EQ(cell->GetLayer(5), nullptr);
}

TEST(PultCell, WritesAndReadsBackEveryField)
{
    TPultCell cell;
    cell.ID = 7;
    // The shift binds tighter than the bitwise or, so only pcHighlight moves to the high half:
    // $0080 there and $0002 in the low half give the text $00800002 expected below.
    cell.Flags = pcSwitch1Minus | pcHighlight << 16;
    cell.X = 12;
    cell.Y = 3;
    cell.Section1 = 1;
    cell.Section2 = 2;
    cell.Signal1 = 3;
    cell.Signal2 = 4;
    cell.Switch = 5;
    cell.EC = 6;
    // Zero is a real link here, and a save that took it for "none" would bring back -1.
    cell.Region = 0;
    cell.Crossing = 8;
    cell.Algorithm = -33;
    cell.SealDateTime = 40909.5;
    cell.CellHintIndex = 22;
    // Setting a phase does not fill the layer. The block number in the next line does, and block 0
    // counts as filled, because only -1 means empty.
    cell.SetLayerPhase(0, 4);
    cell.SubBlockLayers[0].SubBlock = 0;
    cell.SubBlockLayers[4] = {77, 1};

    auto doc = WriteCell(cell);
    const TXmlNode& root = *doc->Root();
    EXPECT_EQ(root.ReadAttributeString("Flags"), "$00800002");
    EXPECT_EQ(root.ReadAttributeString("SealDateTime"), "40909.5");
    // Goes through text and not the node tree, so the formatting and parsing of values are covered
    // too. The links all have different values, so two swapped attributes would show.
    auto back = ReadCell(hv::ToXmlText(*doc).c_str());
    EXPECT_EQ(back->ID, 7);
    EXPECT_EQ(back->Flags, cell.Flags);
    EXPECT_EQ(back->X, 12);
    EXPECT_EQ(back->Y, 3);
    EXPECT_EQ(back->Section1, 1);
    EXPECT_EQ(back->Section2, 2);
    EXPECT_EQ(back->Signal1, 3);
    EXPECT_EQ(back->Signal2, 4);
    EXPECT_EQ(back->Switch, 5);
    EXPECT_EQ(back->EC, 6);
    EXPECT_EQ(back->Region, 0);
    EXPECT_EQ(back->Crossing, 8);
    EXPECT_EQ(back->Algorithm, -33);
    EXPECT_EQ(back->SealDateTime, 40909.5);
    EXPECT_EQ(back->CellHintIndex, 22);
    EXPECT_EQ(back->GetLayerBlock(0), 0);
    EXPECT_EQ(back->GetLayer(0)->Phase, 4);
    EXPECT_EQ(back->GetLayerBlock(4), 77);
    EXPECT_EQ(back->GetLayer(4)->Phase, 1);
}

TEST(PultCell, EmptyLayerIsNotWrittenSoItsPhaseComesBackAsMinusOne)
{
    TPultCell cell;
    cell.SubBlockLayers[1] = {-1, 5};
    cell.SubBlockLayers[2] = {3, 6};
    auto doc = WriteCell(cell);
    const TXmlNode* layers = doc->Root()->FindNode("SubBlockLayers");
    ASSERT_NE(layers, nullptr);
    // The single child written belongs to layer 2, so the position of a child says nothing about
    // its layer; the ID does.
    ASSERT_EQ(layers->ElementCount(), 1u);
    EXPECT_EQ(layers->ChildElements()[0]->ReadAttributeInteger("ID"), 2);
    auto back = ReadCell(hv::ToXmlText(*doc).c_str());
    EXPECT_EQ(back->GetLayer(1)->Phase, -1);
    EXPECT_EQ(back->GetLayer(2)->Phase, 6);
}

TEST(PultCell, SetLayerPhaseOutsideTheLayersChangesNothing)
{
    TPultCell cell;
    // The phase is accepted although layer 3 has no block yet.
    cell.SetLayerPhase(3, 2);
    cell.SetLayerPhase(5, 9);
    cell.SetLayerPhase(-1, 9);
    EXPECT_EQ(cell.GetLayer(3)->Phase, 2);
    for (int layer : {0, 1, 2, 4})
        EXPECT_EQ(cell.GetLayer(layer)->Phase, -1);
}

TEST_F(CellOnPanel, RedCapRaisesOnlyTheKeyLayerOfASwitchKey)
{
    cell.Switch = 0;
    // Layer n gets block 10 * n, so a picture raised from 30 to 31 cannot be mistaken for the
    // block of another layer.
    for (int layer = 0; layer < TPultCell::LayerCount; ++layer)
        cell.SubBlockLayers[static_cast<size_t>(layer)].SubBlock = static_cast<int16_t>(10 * layer);
    struct Case {
        int16_t algorithm;
        bool redCap;
        int16_t layer3;
    };
    // Only algorithm 4 with the red cap on gives 30 + 1 = 31. Taking the cap off, or using
    // algorithm 5 or 6 with the cap on, leaves 30.
    const Case cases[] = {{4, true, 31}, {4, false, 30}, {5, true, 30}, {6, true, 30}};
    for (const Case& c : cases) {
        cell.Algorithm = c.algorithm;
        // Sets or clears the flag for each case, so the cap of an earlier case does not carry
        // over.
        pult.GetSwitch(0)->SetFlag(swRedCap, c.redCap);
        EXPECT_EQ(cell.GetLayerBlock(3), c.layer3) << c.algorithm << " " << c.redCap;
        for (int layer : {0, 1, 2, 4})
            EXPECT_EQ(cell.GetLayerBlock(layer), 10 * layer);
    }
}

TEST_F(CellOnPanel, SwitchKeyLinkedToNoSwitchShowsItsOwnBlock)
{
    cell.Algorithm = 4;
    cell.SubBlockLayers[3].SubBlock = 30;
    // The panel has one switch: -1 is no link, 1 is the first index past the list and 200 lies far
    // beyond it.
    for (int16_t link : {-1, 1, 200}) {
        cell.Switch = link;
        EXPECT_EQ(cell.GetLayerBlock(3), 30) << link;
    }
}

TEST_F(CellOnPanel, CapBlocksAndTheSealRegisterCaps)
{
    struct Case {
        int16_t block;
        bool cap, registerCap;
    };
    // The edges checked put caps at blocks 70 to 78 and the register's caps at 70 to 72, so 73 is
    // a cap that the register does not count.
    const Case cases[] = {{-1, false, false}, {69, false, false}, {70, true, true}, {72, true, true},
                          {73, true, false}, {78, true, false}, {79, false, false}};
    for (const Case& c : cases) {
        cell.SubBlockLayers[3].SubBlock = c.block;
        EXPECT_EQ(cell.IsCap(), c.cap) << c.block;
        EXPECT_EQ(cell.IsRegisterCap(), c.registerCap) << c.block;
    }
    // The capped picture of a switch key counts: block 69 with the red cap on is block 70.
    cell.Algorithm = 4;
    cell.Switch = 0;
    cell.SubBlockLayers[3].SubBlock = 69;
    pult.GetSwitch(0)->IncludeFlags(swRedCap);
    EXPECT_TRUE(cell.IsCap());
}

TEST_F(CellOnPanel, HintLines)
{
    const std::string section0 = Line(pult.GetSection(0));
    const std::string section1 = Line(pult.GetSection(1));
    const std::string signal0 = Line(pult.GetSignal(0));
    const std::string signal1 = Line(pult.GetSignal(1));
    const std::string crossing = Line(pult.GetCrossing(0));
    // The switch line uses the full name where the other objects give Name, so Line cannot build
    // it.
    const std::string sw = pult.GetSwitch(0)->GetHintTitle() + " " + pult.GetSwitch(0)->GetFullName();

    // Every link defaults to -1, so a case names only what it sets. Designated initializers must
    // follow the order of these fields.
    struct Case {
        const char* what;
        int32_t hint = -1;
        int16_t ec = -1, region = -1, section1 = -1, section2 = -1, signal1 = -1, signal2 = -1;
        int16_t sw = -1, crossing = -1;
        std::string expected;
    };
    // Lines are joined by "\r" with none at either end, and a link that finds nothing adds no
    // empty line. A second section or signal equal to the first is dropped, while post and region
    // share one line.
    const Case cases[] = {
        {.what = "hint text alone", .hint = 22, .expected = "Ограждение"},
        {.what = "hint index past the table", .hint = 67, .expected = ""},
        {.what = "negative hint index", .hint = -2, .expected = ""},
        {.what = "section alone", .section1 = 0, .expected = section0},
        {.what = "post and region", .ec = 0, .region = 0, .expected = "Станция Перегон"},
        {.what = "post without that region", .ec = 0, .region = 3, .expected = "Станция"},
        {.what = "region without a post", .region = 0, .expected = ""},
        {.what = "post outside the panel", .ec = 5, .region = 0, .expected = ""},
        {.what = "the same section twice", .section1 = 1, .section2 = 1, .expected = section1},
        {.what = "two sections", .section1 = 0, .section2 = 1, .expected = section0 + "\r" + section1},
        {.what = "the same signal twice", .signal1 = 0, .signal2 = 0, .expected = signal0},
        {.what = "switch by its full name", .sw = 0, .expected = sw},
        {.what = "links outside the panel", .section1 = 9, .signal1 = 9, .sw = 9, .crossing = 9, .expected = ""},
        {.what = "everything, in order",
         .hint = 0,
         .ec = 0,
         .region = 0,
         .section1 = 0,
         .section2 = 1,
         .signal1 = 0,
         .signal2 = 1,
         .sw = 0,
         .crossing = 0,
         .expected = "Приём\rСтанция Перегон\r" + section0 + "\r" + section1 + "\r" + signal0 + "\r" + signal1 +
                     "\r" + sw + "\r" + crossing},
    };
    for (const Case& c : cases) {
        cell.CellHintIndex = c.hint;
        cell.EC = c.ec;
        cell.Region = c.region;
        cell.Section1 = c.section1;
        cell.Section2 = c.section2;
        cell.Signal1 = c.signal1;
        cell.Signal2 = c.signal2;
        cell.Switch = c.sw;
        cell.Crossing = c.crossing;
        EXPECT_EQ(cell.GetHint(), c.expected) << c.what;
    }
}

TEST_F(CellOnPanel, SignalWithoutHintAddsNoLine)
{
    cell.CellHintIndex = 24;
    cell.Signal1 = 0;
    cell.Signal2 = 1;
    pult.GetSignal(0)->IncludeFlags(sgNoHint);
    EXPECT_EQ(cell.GetHint(), "Нечётный поездной\r" + Line(pult.GetSignal(1)));
    // With both signals silenced only the hint text is left, without a trailing "\r".
    pult.GetSignal(1)->IncludeFlags(sgNoHint);
    EXPECT_EQ(cell.GetHint(), "Нечётный поездной");
}

TEST_F(CellOnPanel, SealTextByCapStateAndTime)
{
    struct Case {
        int16_t phase;
        TDateTime when;
        const char* expected;
    };
    // The 59 seconds show that the time is cut and not rounded: 14:07:59 is shown as 14:07.
    const TDateTime march5 = hv::EncodeDateTime(2012, 3, 5, 14, 7, 59);
    // The phase chooses the word, and both spCapClosed and spOpen give "Снята". A time of 0 stands
    // for the start of the simulation and is not shown as a date.
    const Case cases[] = {
        {spSealed, 0, "Навешена с начала симуляции"},
        {spSealed, march5, "Навешена 05.03 в 14:07"},
        {spCapClosed, march5, "Снята 05.03 в 14:07"},
        {spOpen, 0, "Снята с начала симуляции"},
    };
    cell.SubBlockLayers[3].SubBlock = 70;
    for (const Case& c : cases) {
        cell.SetLayerPhase(3, c.phase);
        cell.SealDateTime = c.when;
        EXPECT_EQ(cell.GetSealText(), c.expected) << c.expected;
    }
}

TEST_F(CellOnPanel, SetSealSealsTheCapAtTheGameTimeAndTellsTheRegister)
{
    TRecordingSealRegister seals;
    game.SetSealRegisterListener(&seals);
    game.CurrentDateTime = hv::EncodeDateTime(2012, 3, 5, 9, 30);
    // Block 71 is one of the register's caps, and it starts open so that the change of phase can
    // be seen.
    cell.SubBlockLayers[3] = {71, spOpen};
    cell.SetSeal();
    EXPECT_EQ(cell.GetLayer(3)->Phase, spSealed);
    EXPECT_EQ(cell.SealDateTime, game.CurrentDateTime);
    EXPECT_EQ(seals.Changes, 1);
    EXPECT_EQ(cell.GetSealText(), "Навешена 05.03 в 09:30");
    // The listener is a local and dies before the fixture's game, so it is taken off while it
    // still exists.
    game.SetSealRegisterListener(nullptr);
}

// Two games open side by side, as the window holds a loaded game beside one being read: each
// object acts on its own panel and its own game, never on the newest one.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "simulation/GameUnit.h"
#include "xml/XmlText.h"

namespace {

std::unique_ptr<TGame> LoadDemo()
{
    static const std::string text = hv::ReadWholeFile(std::string(HOLVASTRIN_SOURCE_DIR) + "/scenarios/demo.xml");
    return TGame::FromDocument(*hv::ParseXmlText(text));
}

std::string PanelText(TGame& game)
{
    auto document = TNativeXml::CreateForSaving("Pult");
    game.Pult().SaveToXml(*document->Root());
    return hv::ToXmlText(*document);
}

// Presses and releases a cell of the panel, as the left mouse button does.
void Press(TPult& pult, int col, int row)
{
    pult.CellMouseDown(col, row, 8);
    pult.CellMouseUp(col, row);
}

// Game time moves on by whole ticks of 0.1 s, each one stepping the panel and the tasks.
void RunFor(TGame& game, double seconds)
{
    TDateTime now = 1;
    game.SetClockSource([&now] { return now; });
    game.SetRunning(true);
    for (int tick = 0; tick < static_cast<int>(seconds * 10); ++tick) {
        now += hv::SecondsToDays(0.1);
        game.Tick();
    }
    game.SetRunning(false);
    game.SetClockSource(nullptr);
}

}  // namespace

TEST(TwoGames, DrivingTheOlderGameLeavesTheNewerOneAsItWas)
{
    const std::unique_ptr<TGame> driven = LoadDemo();
    const std::unique_ptr<TGame> untouched = LoadDemo();
    ASSERT_EQ(Pult(), &untouched->Pult());   // the newest panel is the other game's
    const std::string untouchedBefore = PanelText(*untouched);
    const TDateTime untouchedTime = untouched->CurrentDateTime;

    // The entry signal Н and the exit Н1 of track I: the train route Н → I.
    TSignal* entry = driven->Pult().FindSignal("Н");
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->RouteLocked, -1);
    Press(driven->Pult(), 9, 9);
    Press(driven->Pult(), 44, 7);
    RunFor(*driven, 12);

    EXPECT_GE(entry->RouteLocked, 0) << "the driven game's route did not lock";
    EXPECT_TRUE(entry->IsOpen()) << "the driven game's signal did not open";
    TSection* first = driven->Pult().GetSection(entry->GetLockedRoute() ? entry->GetLockedRoute()->GetSection(0) : -1);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsLocked());

    const TSignal* other = untouched->Pult().FindSignal("Н");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->RouteLocked, -1);
    EXPECT_FALSE(other->IsOpen());
    EXPECT_EQ(untouched->CurrentDateTime, untouchedTime);
    EXPECT_EQ(PanelText(*untouched), untouchedBefore) << "the untouched game's panel changed";
}

TEST(TwoGames, EachObjectReachesItsOwnGameAndPanel)
{
    const std::unique_ptr<TGame> first = LoadDemo();
    const std::unique_ptr<TGame> second = LoadDemo();
    for (TGame* game : {first.get(), second.get()}) {
        TPult& pult = game->Pult();
        EXPECT_EQ(&pult.GetGame(), game);
        EXPECT_EQ(game->GetPult(), &pult);
        for (int i = 0; i < pult.GetSectionCount(); ++i)
            EXPECT_EQ(pult.GetSection(i)->GetPult(), &pult);
        for (int i = 0; i < pult.GetSignalCount(); ++i) {
            const TSignal* signal = pult.GetSignal(i);
            EXPECT_EQ(signal->GetPult(), &pult);
            for (int r = 0; r < signal->GetRouteCount(); ++r)
                EXPECT_EQ(&signal->GetRoute(r)->GetGame(), game);
        }
        for (int i = 0; i < pult.GetECCount(); ++i)
            for (int r = 0; r < pult.GetEC(i)->GetRegionCount(); ++r) {
                if (const TRegion* region = pult.GetEC(i)->GetRegion(r)) {
                    EXPECT_EQ(region->GetPult(), &pult);
                }
            }
        for (int i = 0; i < game->GetServicePointCount(); ++i)
            EXPECT_EQ(game->GetServicePoint(i)->GetPult(), &pult);
        for (int col = 0; col < pult.GetWidth(); ++col)
            for (int row = 0; row < pult.GetHeight(); ++row) {
                if (const TPultCell* cell = pult.GetCell(col, row)) {
                    EXPECT_EQ(cell->GetPult(), &pult);
                }
            }
        EXPECT_EQ(pult.GetDiesel().GetPult(), &pult);
        EXPECT_EQ(pult.GetClock().GetPult(), &pult);
    }
}

/*
 * Follows an order from its dialog to the finished task. A kind number and an Abonent give the
 * dialog's text, its choices and whether the auxiliary mode is offered; the chosen index then
 * becomes data lines, and GiveOrder makes the task and the chat message from those lines. The
 * first two tests take the demo game as it stands, while the later ones change a stage or a
 * service point before they ask.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "DemoGameFixture.h"
#include "model/EC.h"
#include "model/PultUnit.h"
#include "simulation/OrderChoices.h"
#include "simulation/TaskListUnit.h"

using namespace gametest;

namespace {

// Starts with a space because it is joined straight onto a stage name or the closing bracket of a
// track.
const std::string Aux = " с помощью вспомогательного режима";
const std::string StageKB = "Перегон Каменный Брод — Ловчий Бор";   // post 3: automatic block, two tracks
const std::string StageSK = "Перегон Студёная — Каменный Брод";     // post 4: assent block, one track

using OrderDialogs = DemoGame;

TEST_F(OrderDialogs, TheDialogShowsTheKindsTextAndItsChoice)
{
    struct TCase {
        int Kind, Abonent;
        std::string Text;
        TStringList Choices;
        bool Auxiliary;
    };
    // A text with no choices, as for kinds 5 and 15, is still a valid dialog; a kind outside the
    // catalogue has neither text nor choices.
    const TCase cases[] = {
        {0, 6, "Оператор ПТОВ, установите централизованное ограждение указанного пути.", {"3П", "4П", "5П", "6П"}, false},
        {1, 7, "Оператор ПТОВ, снимите централизованное ограждение с указанного пути.", {"7П"}, false},
        {2, 2, "ДСП станции Ловчий Бор, смените направление автоблокировки на выбранном пути перегона " + StageKB + ".",
         {"I путь", "II путь"}, true},
        {11, 1, "ДСП станции Студёная, используйте согласие на отправление поезда к Вам по выбранному пути перегона " +
                    StageSK + ".",
         {"Главный путь"}, false},
        {5, 3, "Электромеханик СЦБ, остановите двигатель ДГА (резервной электростанции).", {}, false},
        {15, 5, "Дежурный по переезду Заречный, закройте переезд для движения автотранспорта.", {}, false},
        {17, 5, "", {}, false},   // outside the catalogue
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(OrderDialogText(G(), c.Kind, Abonent(c.Abonent)), c.Text) << c.Kind;
        EXPECT_EQ(OrderChoices(G(), c.Kind, Abonent(c.Abonent)), c.Choices) << c.Kind;
        EXPECT_EQ(OrderOffersAuxiliaryMode(G(), c.Kind, Abonent(c.Abonent)), c.Auxiliary) << c.Kind;
    }
}

// What OK of each dialog class gives, as words in the chat and the new task's Data.
TEST_F(OrderDialogs, OkGivesTheWordsAndDataOfTheChosenEntry)
{
    struct TCase {
        int Kind, Abonent, Choice;
        bool Auxiliary;
        TStringList Data;
        std::string Words;
    };
    // For kinds 2, 3 and 11 the last three data lines are the stage's post, the track index and
    // the auxiliary flag: kind 2 with Choice 1 and the mode on ends in "3", "1", "1", which reads
    // as post 3, II путь, auxiliary. Kind 0 does not store the list index: entry 2, 5П, gives
    // "12".
    const TCase cases[] = {
        {0, 6, 2, false, {"12"}, "Оператор ПТОВ, оградите путь 5П."},
        {1, 7, 0, true, {"23"}, "Оператор ПТОВ, снимите ограждение с пути 7П."},
        {2, 2, 1, true, {"1", "3", "1", "1"},
         "ДСП станции Ловчий Бор, разверните автоблокировку на перегоне " + StageKB + " (II путь)" + Aux + "."},
        {3, 2, 0, false, {"1", "3", "0", "0"},
         "ДСП станции Ловчий Бор, дайте согласие на разворот автоблокировки на перегоне " + StageKB + " (I путь)."},
        // Not an automatic block: the auxiliary mode is not offered, so it stays off.
        {11, 1, 0, true, {"2", "4", "0", "0"},
         "ДСП станции Студёная, используйте согласие на отправление поезда к Вам по перегону " + StageSK +
             " для проверки действия полуавтоматической блокировки."},
        {6, 3, 5, true, {}, "Электромеханик СЦБ, пополните запас топлива в баке ДГА (резервной электростанции)."},
        {15, 5, 3, false, {"0"},
         "Дежурный по переезду Заречный, прекратите пропуск автотранспорта через переезд и закройте автоматические "
         "шлагбаумы."},
    };
    for (const TCase& c : cases) {
        const std::optional<TStringList> data = OrderData(G(), c.Kind, Abonent(c.Abonent), c.Choice, c.Auxiliary);
        // Present but empty data is a valid order, as for kind 6; only nullopt means there is
        // none. The assert ends the test before the dereferences below.
        ASSERT_TRUE(data) << c.Kind;
        EXPECT_EQ(*data, c.Data) << c.Kind;
        EXPECT_EQ(data->size(), OrderDataLineCount(c.Kind)) << c.Kind;
        // The sink keeps messages from case to case, so without this the count of one message
        // below would fail from the second case on.
        Sink.Messages.clear();
        // GiveOrder gets the identity and the data lines but not the choice, so the words it posts
        // can name the chosen track only through those lines.
        TTask* task = GiveOrder(G(), MakeTaskIdent(static_cast<uint16_t>(c.Kind), static_cast<uint16_t>(c.Abonent)), *data);
        ASSERT_NE(task, nullptr) << c.Kind;
        EXPECT_EQ(task->Data, c.Data) << c.Kind;
        ASSERT_EQ(Sink.Messages.size(), 1u) << c.Kind;
        EXPECT_EQ(Sink.Messages[0].first, 0);
        EXPECT_EQ(Sink.Messages[0].second, c.Words) << c.Kind;
    }
}

TEST_F(OrderDialogs, AOneTrackAutomaticBlockHasNoSuffixButTheAuxiliaryMode)
{
    TEC& stage = *G().Pult().GetEC(4);
    // Post 4 has one track and is an assent block in the demo game; with its type changed, kind 2
    // offers the auxiliary mode there.
    stage.ECType = etAutoblock;
    EXPECT_TRUE(OrderOffersAuxiliaryMode(G(), 2, Abonent(1)));
    const std::optional<TStringList> data = OrderData(G(), 2, Abonent(1), 0, true);
    ASSERT_TRUE(data);
    EXPECT_EQ(*data, (TStringList{"2", "4", "0", "1"}));
    // With a single track the words go from the stage name straight to the auxiliary phrase, where
    // a two-track stage would put "(I путь)" or "(II путь)" between them.
    EXPECT_EQ(OrderWords(G(), 2, *data),
              "ДСП станции Студёная, разверните автоблокировку на перегоне " + StageSK + Aux + ".");
}

TEST_F(OrderDialogs, NoEntryToChooseGivesNoOrder)
{
    // A service point without tracks, a stage without regions, an entry past the list, a kind
    // outside the catalogue.
    G().GetServicePoint(1)->SetSectionCount(0);
    G().Pult().GetEC(4)->SetRegionCount(0);
    EXPECT_EQ(OrderData(G(), 0, Abonent(7), 0, false), std::nullopt);
    EXPECT_EQ(OrderData(G(), 9, Abonent(1), 0, false), std::nullopt);
    // Abonent 6 has four tracks to choose from, 3П to 6П, so index 4 is the first one past the
    // end.
    EXPECT_EQ(OrderData(G(), 0, Abonent(6), 4, false), std::nullopt);
    // A negative index, meaning no entry is selected, is refused even though the list has entries.
    EXPECT_EQ(OrderData(G(), 2, Abonent(2), -1, false), std::nullopt);
    EXPECT_EQ(OrderData(G(), 17, Abonent(6), 0, false), std::nullopt);
    // Kind 6 has no data lines either, so a count of 0 does not tell an unknown kind from a known
    // one; the nullopt of OrderData does.
    EXPECT_EQ(OrderDataLineCount(17), 0u);
    // The dialogs without a choice have their order whatever the entry.
    EXPECT_EQ(OrderData(G(), 4, Abonent(3), -1, false), TStringList{});
    // The line is fixed and not taken from the choice: kind 15 above also stores "0", though its
    // case passes entry 3.
    EXPECT_EQ(OrderData(G(), 13, Abonent(5), -1, false), TStringList{"0"});
}

}  // namespace

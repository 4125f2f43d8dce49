// Orders given on the demo station through `hvx run` scripts (tests/fixtures/scripts/orders): each
// test plays a script, reads the chat that the run wrote and checks who said what, in which order
// and when. The chat's times are whole seconds, so a gap between two lines is checked against
// the span its steps allow, widened by a second for that rounding and a tick per timed step.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "Commands.h"
#include "model/Clock.h"
#include "model/Crossing.h"
#include "model/Diesel.h"
#include "model/EC.h"
#include "model/PultCell.h"
#include "model/Region.h"
#include "model/Section.h"
#include "simulation/GameUnit.h"
#include "xml/XmlText.h"
#include "ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

const std::string DemoScenario = std::string(HOLVASTRIN_SOURCE_DIR) + "/scenarios/demo.xml";
const std::string ScriptDir = std::string(HOLVASTRIN_SOURCE_DIR) + "/tests/fixtures/scripts/orders/";

// The speakers of the demo station's chat, by their signatures.
const std::string Officer = "ДСП ст. Каменный Брод Соловьёва И.В.";
const std::string Lovchiy = "ДСП ст. Ловчий Бор Кравцов П.И.";
const std::string Studyonaya = "ДСП ст. Студёная Демидова О.С.";
const std::string Fitter = "Электромеханик СЦБ Шубин А.О.";
const std::string Telecom = "Электромеханик связи Лапина В.Н.";
const std::string Keeper = "Дежурный по переезду Тарасов Г.А.";
const std::string Operator = "Оператор ПТОВ Мельникова С.Ю.";

const std::string TrackI = "Перегон Каменный Брод — Ловчий Бор (I путь)";
const std::string SingleLine = "Перегон Студёная — Каменный Брод";

struct TChatLine {
    int At = 0;   // seconds of the day, as the chat shows them
    std::string Speaker;
    std::string Text;
};

// The chat as the selector keeps it: a header "hh:mm:ss Signature" and the text, each a line.
std::vector<TChatLine> ParseChat(const std::string& chat)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < chat.size()) {
        const size_t end = chat.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(chat.substr(start));
            break;
        }
        lines.push_back(chat.substr(start, end - start));
        start = end + 2;
    }
    std::vector<TChatLine> said;
    for (size_t i = 0; i + 1 < lines.size(); i += 2) {
        const std::string& header = lines[i];
        TChatLine line;
        if (header.size() < 9 || header[2] != ':' || header[5] != ':' || header[8] != ' ') {
            ADD_FAILURE() << "not a chat header: \"" << header << "\"";
            return said;
        }
        line.At = std::stoi(header.substr(0, 2)) * 3600 + std::stoi(header.substr(3, 2)) * 60 +
                  std::stoi(header.substr(6, 2));
        line.Speaker = header.substr(9);
        line.Text = lines[i + 1];
        said.push_back(line);
    }
    EXPECT_EQ(lines.size() % 2, 0u) << "a chat header without its text";
    return said;
}

// One line the chat must hold: its speaker and text, and its gap after the line `After` (an index
// into the same table; -1 for the first order, which is given at 20:00:01) within Lo..Hi seconds.
struct TExpectedLine {
    std::string Speaker;
    std::string Text;
    int After;
    double Lo, Hi;
    int Hops = 1;   // the timed steps between the two lines, each of which may add a tick
};

constexpr int FirstOrderAt = 20 * 3600 + 1;

void ExpectChat(const std::vector<TChatLine>& said, const std::vector<TExpectedLine>& expected)
{
    ASSERT_EQ(said.size(), expected.size()) << [&] {
        std::string all;
        for (const TChatLine& line : said)
            all += "\n  " + std::to_string(line.At) + " " + line.Speaker + ": " + line.Text;
        return all;
    }();
    for (size_t i = 0; i < said.size(); ++i) {
        SCOPED_TRACE("chat line " + std::to_string(i) + ": " + expected[i].Text);
        EXPECT_EQ(said[i].Speaker, expected[i].Speaker);
        EXPECT_EQ(said[i].Text, expected[i].Text);
        const int from = expected[i].After < 0 ? FirstOrderAt : said[static_cast<size_t>(expected[i].After)].At;
        const double gap = said[i].At - from;
        EXPECT_GE(gap, expected[i].Lo - 1);
        EXPECT_LE(gap, expected[i].Hi + 1 + 0.1 * expected[i].Hops);
    }
}

class HvxOrders : public ::testing::Test {
protected:
    // The demo station with some of its text replaced, as a scenario of this test.
    std::string Variant(const std::vector<std::pair<std::string, std::string>>& edits) const
    {
        std::string text = hv::ReadWholeFile(DemoScenario);
        for (const auto& [from, to] : edits) {
            const size_t at = text.find(from);
            EXPECT_NE(at, std::string::npos) << from;
            if (at != std::string::npos)
                text.replace(at, from.size(), to);
        }
        const std::string path = (Dir / "scenario.xml").string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Plays the script and reads the game it wrote; false (with the error) when the run failed.
    ::testing::AssertionResult Play(const std::string& script, const std::string& seed,
                                    const std::string& scenario = DemoScenario)
    {
        std::ostringstream out, err;
        const int code = hvx::RunCommand({scenario, "--seed", seed, "--script", ScriptDir + script, "--out", "out.xml"},
                                         out, err);
        if (code != 0)
            return ::testing::AssertionFailure() << script << " stopped with " << code << ": " << err.str();
        Result = Load("out");
        return ::testing::AssertionSuccess();
    }

    // A game written by the run: its output or one of its checkpoints.
    std::unique_ptr<TGame> Load(const std::string& name) const
    {
        return TGame::FromDocument(*hv::ParseXmlText(hv::ReadWholeFile((Dir / (name + ".xml")).string())));
    }

    std::vector<TChatLine> Chat() const { return ParseChat(Result->Telephone().ChatText); }
    bool Busy(const TGame& game, int abonent) const { return game.Telephone().GetAbonent(abonent)->HasAnyFlag(abBusy); }

    test::TScratchFolder Dir{"hvx-orders", test::TScratchFolder::TEnter::Yes};
    std::unique_ptr<TGame> Result;
};

// Every script runs with more than one draw of its delays: the checks hold for any of them.
const char* const Seeds[] = {"0", "7", "123"};

TEST_F(HvxOrders, TheNeighbourTurnsTheAutoblockOnceTheTraineeConsents)
{
    for (const char* seed : Seeds) {
        SCOPED_TRACE(std::string("seed ") + seed);
        ASSERT_TRUE(Play("reversal-with-consent.txt", seed));
        ExpectChat(Chat(), {
                               {Officer, "ДСП станции Ловчий Бор, разверните автоблокировку на перегоне " + TrackI + ".",
                                -1, 0, 0},
                               {Lovchiy, "ДСП ст. Каменный Брод, подтвердите смену направления автоблокировки нажатием кнопки.",
                                0, 2, 5},
                               // The consent button is held from 7 s after the order; the next look
                               // comes within 2 s, the report 3..4 s after it.
                               {Lovchiy, "Направление автоблокировки на перегоне " + TrackI + " изменено.", -1, 7 + 3,
                                7 + 2 + 4, 3},
                           });
        const TRegion& track = *Result->Pult().GetEC(3)->GetRegion(0);
        EXPECT_TRUE(track.IsDirectionFrom(1));
        EXPECT_FALSE(Busy(*Result, 2));
        EXPECT_EQ(Result->Tasks().GetTaskCount(), 0);
    }
}

TEST_F(HvxOrders, WithoutTheTraineesConsentTheReversalFailsAfterSixLooks)
{
    for (const char* seed : Seeds) {
        SCOPED_TRACE(std::string("seed ") + seed);
        ASSERT_TRUE(Play("reversal-without-consent.txt", seed));
        ExpectChat(Chat(), {
                               {Officer, "ДСП станции Ловчий Бор, разверните автоблокировку на перегоне " + TrackI + ".",
                                -1, 0, 0},
                               {Lovchiy, "ДСП ст. Каменный Брод, подтвердите смену направления автоблокировки нажатием кнопки.",
                                0, 2, 5},
                               // Six looks 2 s apart, then a second more.
                               {Lovchiy, "Смена направления автоблокировки на перегоне " + TrackI + " не прошла.", 1,
                                13, 13, 7},
                           });
        EXPECT_TRUE(Result->Pult().GetEC(3)->GetRegion(0)->IsDirectionTowards(1));
        EXPECT_FALSE(Busy(*Result, 2));
    }
}

TEST_F(HvxOrders, TheNeighbourGivesAnAssentAndTakesItBack)
{
    for (const char* seed : Seeds) {
        SCOPED_TRACE(std::string("seed ") + seed);
        ASSERT_TRUE(Play("assent-given-and-cancelled.txt", seed));
        const std::string cancel = "ДСП станции Студёная, отмените согласие на отправление поезда к Вам по перегону " +
                                   SingleLine + ".";
        // The cancellation ordered while Студёная was still busy was refused: no words, no task.
        ExpectChat(Chat(), {
                               {Officer,
                                "ДСП станции Студёная, дайте согласие на отправление поезда к Вам по перегону " +
                                    SingleLine + ".",
                                -1, 0, 0},
                               {Studyonaya, "Согласие на отправление поезда на перегон " + SingleLine + " дано.", 0, 3 + 2,
                                6 + 3, 2},
                               {Officer, cancel, -1, 13, 13, 0},
                               {Studyonaya, "Согласие на отправление поезда на перегон " + SingleLine + " отменено.", 2,
                                2 + 2, 5 + 3, 2},
                           });
        const auto assent = Load("assent");
        const TRegion& given = *assent->Pult().GetEC(4)->GetRegion(0);
        EXPECT_TRUE(given.IsDirectionTowards(2));
        EXPECT_TRUE(given.HasAnyFlag(rgAssent));
        EXPECT_FALSE(Busy(*assent, 1));
        const TRegion& taken = *Result->Pult().GetEC(4)->GetRegion(0);
        EXPECT_FALSE(taken.HasAnyFlag(rgOdd | rgEven | rgAssent));
        EXPECT_FALSE(Busy(*Result, 1));
    }
}

TEST_F(HvxOrders, TheMaintenanceOperatorHasATrackProtectedAndCleared)
{
    for (const char* seed : Seeds) {
        SCOPED_TRACE(std::string("seed ") + seed);
        ASSERT_TRUE(Play("barrier-set-and-cleared.txt", seed));
        // The barrier is switched on 13 s after the order, and the operator reports on that tick.
        ExpectChat(Chat(), {
                               {Officer, "Оператор ПТОВ, оградите путь 3П.", -1, 0, 0},
                               {Operator, "Путь 3П ограждён.", 0, 13, 13, 0},
                               {Officer, "Оператор ПТОВ, снимите ограждение с пути 3П.", 0, 15, 15, 0},
                               {Operator, "Ограждение с пути 3П снято.", 2, 2 + 1, 5 + 2, 2},
                           });
        const auto requested = Load("requested");
        EXPECT_TRUE(requested->Pult().FindSection("3П")->HasAnyFlag(sfBarrierRequested));
        EXPECT_TRUE(Busy(*requested, 6));
        const auto protectedTrack = Load("protected");
        EXPECT_TRUE(protectedTrack->Pult().FindSection("3П")->HasAnyFlag(sfBarrierOn));
        EXPECT_FALSE(Busy(*protectedTrack, 6));
        EXPECT_FALSE(Result->Pult().FindSection("3П")->HasAnyFlag(sfBarrierOn | sfBarrierRequested));
        EXPECT_FALSE(Busy(*Result, 6));
    }
}

TEST_F(HvxOrders, TheFitterHangsTheMissingSeal)
{
    for (const char* seed : Seeds) {
        SCOPED_TRACE(std::string("seed ") + seed);
        ASSERT_TRUE(Play("seals-hung.txt", seed));
        // Ordered a second after the first order's moment.
        ExpectChat(Chat(), {
                               {Officer, "Электромеханик СЦБ, опломбируйте кнопки на пульте-табло.", -1, 1, 1, 0},
                               {Fitter, "Всего отсутствует пломб: 1. Приступаю к их навешиванию", 0, 65, 89},
                               {Fitter, "Опломбирование кнопок на пульте закончено.", 1, 15 + 5, 19 + 7, 2},
                           });
        EXPECT_EQ(Result->Pult().GetCell(7, 9)->GetLayerFrame(3), 3);   // sealed again
        EXPECT_FALSE(Busy(*Result, 3));
    }
}

TEST_F(HvxOrders, TheTelecomFitterRepairsTheBrokenClockAndWindsItOn)
{
    // Broken at 19:50, ten minutes behind the shift's start.
    const std::string scenario = Variant({{"<Clock Flags=\"$00000000\" ID=\"0\" X=\"1056\" Y=\"288\" Hour=\"20\" Minute=\"0\"",
                                           "<Clock Flags=\"$00000001\" ID=\"0\" X=\"1056\" Y=\"288\" Hour=\"19\" Minute=\"50\""}});
    for (const char* seed : Seeds) {
        SCOPED_TRACE(std::string("seed ") + seed);
        ASSERT_TRUE(Play("clock-repaired.txt", seed, scenario));
        // Eleven minutes to wind by the time the fitter starts: about one a second.
        ExpectChat(Chat(), {
                               {Officer, "Электромеханик связи, вторичные часы на пульте неисправны.", -1, 0, 0},
                               {Telecom, "Приступаю к ремонту вторичных часов.", 0, 85, 119},
                               {Telecom, "Вторичные часы отремонтированы. Выставляю точное время.", 1, 350, 579},
                               {Telecom, "Вторичные часы исправны и показывают точное время.", 2, 10 + 15 + 2,
                                14 + 25 + 4, 30},
                           });
        const TClock& clock = Result->Pult().GetClock();
        EXPECT_TRUE(clock.ShowsGameTime());
        EXPECT_FALSE(clock.HasAnyFlag(ckBroken | ckRepairing));
        EXPECT_FALSE(Busy(*Result, 4));
    }
}

TEST_F(HvxOrders, TheFitterStartsTheDieselAndTopsUpItsTank)
{
    // An hour and a quarter of fuel left: below the low mark of an hour and a half.
    const std::string scenario = Variant({{"FuelLifeTime=\"0.25\"", "FuelLifeTime=\"0.052\""}});
    for (const char* seed : Seeds) {
        SCOPED_TRACE(std::string("seed ") + seed);
        ASSERT_TRUE(Play("diesel-started-and-refuelled.txt", seed, scenario));
        ExpectChat(Chat(), {
                               {Officer, "Электромеханик СЦБ, запустите двигатель ДГА (резервной электростанции).", -1,
                                0, 0},
                               {Fitter, "Двигатель ДГА (резервной электростанции) запущен.", 0, 60 + 9, 79 + 9, 2},
                               {Officer, "Электромеханик СЦБ, пополните запас топлива в баке ДГА (резервной электростанции).",
                                -1, 100, 100, 0},
                               {Fitter, "Запас топливна в баке ДГА (резервной электростанции) пополнен до максимума.", 2,
                                80 + 2, 109 + 3, 2},
                           });
        EXPECT_TRUE(Load("started")->Pult().GetDiesel().Started);
        const TDiesel& diesel = Result->Pult().GetDiesel();
        EXPECT_TRUE(diesel.Started);
        EXPECT_FALSE(diesel.IsFuelLow());
        EXPECT_FALSE(Busy(*Result, 3));
    }
}

TEST_F(HvxOrders, TheCrossingKeeperClosesAndOpensHisCrossing)
{
    for (const char* seed : Seeds) {
        SCOPED_TRACE(std::string("seed ") + seed);
        ASSERT_TRUE(Play("crossing-closed-and-opened.txt", seed));
        const double closing = Result->Pult().GetCrossing(0)->ActivationInterval;
        ExpectChat(Chat(), {
                               {Officer,
                                "Дежурный по переезду Заречный, прекратите пропуск автотранспорта через переезд и "
                                "закройте автоматические шлагбаумы.",
                                -1, 0, 0},
                               // Closed once the crossing's closing delay has run, looked at on every
                               // tick from 4 s after the keeper began.
                               {Keeper, "Переезд Заречный для движения автотранспорта закрыт.", 0, 6 + closing,
                                7 + closing, 2},
                               {Officer,
                                "Дежурный по переезду Заречный, откройте автоматические шлагбаумы и пропустите "
                                "автотранспорт через переезд.",
                                -1, 60, 60, 0},
                               {Keeper, "Переезд Заречный для движения автотранспорта открыт.", 2, 6 + 5, 7 + 6, 2},
                           });
        EXPECT_TRUE(Load("closed")->Pult().GetCrossing(0)->HasAnyFlag(crClosed));
        EXPECT_FALSE(Result->Pult().GetCrossing(0)->HasAnyFlag(crClosed | crClosedByKeeper));
        EXPECT_FALSE(Busy(*Result, 5));
    }
}

// --- the order line itself ---

class HvxOrderLine : public HvxOrders {
protected:
    ::testing::AssertionResult PlayText(const std::string& text, std::string& err,
                                        const std::string& scenario = DemoScenario)
    {
        const std::string script = (Dir / "script.txt").string();
        std::ofstream(script, std::ios::binary) << text;
        std::ostringstream out, errors;
        const int code = hvx::RunCommand({scenario, "--script", script, "--out", "out.xml"}, out, errors);
        err = errors.str();
        if (code != 0)
            return ::testing::AssertionFailure() << err;
        Result = Load("out");
        return ::testing::AssertionSuccess();
    }
};

TEST_F(HvxOrderLine, AnOrderTheSelectorCannotGiveStopsTheRunWithItsLine)
{
    struct TCase {
        const char* Line;
        const char* Says;
    };
    const TCase cases[] = {
        {"order 17 5", "KIND must be a whole number from 0 to 16"},
        {"order -1 5", "KIND must be a whole number"},
        {"order 13 50", "SUBSCRIBER must be a whole number from 0 to 49"},
        {"order 4 5", "subscriber 5 takes no order of kind 4"},    // the keeper's list has no diesel
        {"order 13 8", "subscriber 8 takes no order of kind 13"},  // a button without a worker
        {"order 13", "usage: order KIND SUBSCRIBER [DATA ...]"},
        // DATA that no dialog could give: the operator's point lists the tracks 10..13.
        {"order 0 6 99", "DATA 1 of order 0 must be one of 10 11 12 13, not \"99\""},
        {"order 0 6 -1", "DATA 1 of order 0 must be one of 10 11 12 13, not \"-1\""},
        {"order 0 6 3П", "not \"3П\""},
        {"order 0 6 10 11", "order 0 takes 1 DATA value, not 2"},
        // The stage of two tracks to Ловчий Бор (posts 1 and 3) has the auxiliary mode.
        {"order 3 2 1 3 2 0", "DATA 3 of order 3 must be one of 0 1, not \"2\""},
        {"order 3 2 1 3 1 2", "DATA 4 of order 3 must be one of 0 1, not \"2\""},
        {"order 3 2 0 3 1 1", "DATA 1 of order 3 must be one of 1, not \"0\""},
        {"order 3 2 1 4 0 0", "DATA 2 of order 3 must be one of 3, not \"4\""},
        {"order 3 2 1 3", "order 3 takes 4 DATA values, not 2"},
        {"order 3 2 1 3 01 0", "not \"01\""},
        // The single line to Студёная (posts 2 and 4) is no automatic block: no auxiliary mode.
        {"order 9 1 2 4 0 1", "DATA 4 of order 9 must be one of 0, not \"1\""},
        {"order 13 5 1", "DATA 1 of order 13 must be one of 0, not \"1\""},
        {"order 8 4 0", "order 8 takes no DATA"},
    };
    for (const TCase& c : cases) {
        std::string err;
        fs::remove(Dir / "out.xml");
        EXPECT_FALSE(PlayText(std::string("run\nwait 1\n") + c.Line + "\nwait 1\n", err)) << c.Line;
        EXPECT_NE(err.find("script.txt:3: "), std::string::npos) << err;
        EXPECT_NE(err.find(c.Says), std::string::npos) << err;
        EXPECT_FALSE(fs::exists(Dir / "out.xml")) << c.Line;
    }
}

TEST_F(HvxOrderLine, APausedGameOrABusySubscriberTakesNoOrder)
{
    std::string err;
    // Paused at first: refused; once running: given; at once again: the keeper is busy.
    ASSERT_TRUE(PlayText("order 13 5\nrun\nwait 1\norder 13 5\norder 14 5\nwait 1\n", err));
    const std::vector<TChatLine> said = Chat();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].Text, "Дежурный по переезду Заречный, включите заградительную сигнализацию на переезде.");
    ASSERT_EQ(Result->Tasks().GetTaskCount(), 1);
    EXPECT_EQ(Result->Tasks().GetTask(0)->ID, 13);
    EXPECT_EQ(Result->Tasks().GetTask(0)->Data, (TStringList{"0"}));
    EXPECT_TRUE(Busy(*Result, 5));
}

TEST_F(HvxOrderLine, GivenDataTakeThePlaceOfTheDialogsFirstChoice)
{
    std::string err;
    // Track II of the stage, with the auxiliary mode; and the third track of the operator's point.
    ASSERT_TRUE(PlayText("run\nwait 1\norder 3 2 1 3 1 1\norder 0 6 12\nwait 0.5\n", err));
    const std::vector<TChatLine> said = Chat();
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[0].Text, "ДСП станции Ловчий Бор, дайте согласие на разворот автоблокировки на перегоне "
                            "Перегон Каменный Брод — Ловчий Бор (II путь) с помощью вспомогательного режима.");
    EXPECT_EQ(said[1].Text, "Оператор ПТОВ, оградите путь 5П.");
    ASSERT_EQ(Result->Tasks().GetTaskCount(), 2);
    EXPECT_EQ(Result->Tasks().GetTask(0)->Data, (TStringList{"1", "3", "1", "1"}));
    EXPECT_EQ(Result->Tasks().GetTask(1)->Data, (TStringList{"12"}));
}

TEST_F(HvxOrderLine, ATaskNamingNoSectionFreesItsSubscriberAtOnce)
{
    // A service point whose list holds a section the panel does not have: the dialog shows it as
    // an empty line, and it can be chosen.
    const std::string scenario = Variant({{"<Section ID=\"13\" />", "<Section ID=\"13\" />\n<Section ID=\"99\" />"}});
    std::string err;
    ASSERT_TRUE(PlayText("run\nwait 1\norder 0 6 99\nwait 6\n", err, scenario));
    EXPECT_EQ(Result->Tasks().GetTaskCount(), 0);
    EXPECT_FALSE(Busy(*Result, 6));
    EXPECT_EQ(Chat().size(), 1u);   // only the officer's words
}

TEST_F(HvxOrderLine, WithoutDataAnEmptyDialogGivesNoOrder)
{
    // The second operator's point without tracks: his dialog has no entry, and its OK gives nothing.
    const std::string scenario = Variant({{"<Section ID=\"23\" />", ""}});
    std::string err;
    ASSERT_TRUE(PlayText("run\nwait 1\norder 0 7\nwait 1\n", err, scenario));
    EXPECT_TRUE(Chat().empty());
    EXPECT_EQ(Result->Tasks().GetTaskCount(), 0);
    EXPECT_FALSE(Busy(*Result, 7));
}

TEST_F(HvxOrderLine, TheChatGoesOnFromTheSavedOneAndEverySaveHoldsIt)
{
    std::string err;
    ASSERT_TRUE(PlayText("run\nwait 1\norder 13 5\nsave first.xml\nwait 10\n", err));
    ASSERT_EQ(Chat().size(), 2u);
    EXPECT_EQ(ParseChat(Load("first")->Telephone().ChatText).size(), 1u);

    // The written game opened again: its chat is kept, and the new lines follow it.
    fs::copy_file(Dir / "out.xml", Dir / "again.xml");
    const std::string script = (Dir / "script.txt").string();
    std::ofstream(script, std::ios::binary) << "run\nwait 1\norder 14 5\nwait 10\n";
    std::ostringstream out, errors;
    ASSERT_EQ(hvx::RunCommand({(Dir / "again.xml").string(), "--script", script, "--out", "out.xml"}, out, errors), 0)
        << errors.str();
    Result = Load("out");
    const std::vector<TChatLine> said = Chat();
    ASSERT_EQ(said.size(), 4u);
    EXPECT_EQ(said[1].Text, "Заградительная сигнализация на переезде Заречный включена.");
    EXPECT_EQ(said[3].Text, "Заградительная сигнализация на переезде Заречный выключена.");
    EXPECT_LT(said[1].At, said[2].At);
}

}  // namespace

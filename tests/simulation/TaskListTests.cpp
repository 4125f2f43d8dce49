#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>

#include "GameTestSupport.h"
#include "core/Errors.h"
#include "simulation/TaskListUnit.h"
#include "xml/XmlText.h"

using namespace gametest;

namespace {

// A task whose step the test writes; it counts its runs.
class TScriptedTask : public TTask {
public:
    using TTask::TTask;
    bool Execute() override
    {
        ++Runs;
        return Body ? Body(*this) : false;
    }
    std::function<bool(TScriptedTask&)> Body;
    int Runs = 0;
};

// An open game with fifty blank subscribers and a recording selector, its clock at Morning.
class TaskEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        GameObject = LoadGameText(BaseGameXml());
        GameObject->SetTelephoneSink(&Sink);
        GameObject->SeedRandom(1);
    }

    TGame& G() { return *GameObject; }
    TTaskList& List() { return GameObject->Tasks(); }
    TAbonent& Abonent(int i) { return *GameObject->Telephone().GetAbonent(i); }

    TScriptedTask& AddScripted(uint16_t abonent, std::function<bool(TScriptedTask&)> body)
    {
        auto task = std::make_unique<TScriptedTask>(MakeTaskIdent(4, abonent));
        task->Body = std::move(body);
        task->ActualDateTime = G().CurrentDateTime;   // due on the next tick that moves the clock
        return static_cast<TScriptedTask&>(*List().AppendTask(std::move(task)));
    }

    void AdvanceAndTick(double seconds)
    {
        G().CurrentDateTime += hv::SecondsToDays(seconds);
        List().Tick();
    }

    std::unique_ptr<TGame> GameObject;
    TRecordingTelephone Sink;
};

TEST(TaskIdent, KindInTheHighWordSubscriberInTheLow)
{
    struct TCase {
        uint16_t Kind, Abonent;
        TTaskIdent Ident;
    };
    const TCase cases[] = {{0, 0, 0}, {13, 3, 0x000D0003}, {16, 49, 0x00100031}, {0xFFFF, 0xFFFF, 0xFFFFFFFF}};
    for (const TCase& c : cases) {
        EXPECT_EQ(MakeTaskIdent(c.Kind, c.Abonent), c.Ident);
        EXPECT_EQ(TaskKindOf(c.Ident), c.Kind);
        EXPECT_EQ(TaskAbonentOf(c.Ident), c.Abonent);
    }
}

TEST(TaskCatalogue, EveryKindHasAClassAndAFirstDelay)
{
    for (int kind = 0; kind < TaskKindCount; ++kind) {
        const TDialogIdentifier* entry = FindTaskKind(kind);
        ASSERT_NE(entry, nullptr);
        EXPECT_NE(entry->TaskClass, nullptr);
        EXPECT_LT(entry->MinDelay, entry->MaxDelay) << kind;
    }
    EXPECT_EQ(FindTaskKind(-1), nullptr);
    EXPECT_EQ(FindTaskKind(17), nullptr);
}

TEST_F(TaskEngine, ANewOrderMakesItsSubscriberBusyAtOnce)
{
    TTask* task = List().AddTask(MakeTaskIdent(13, 7));
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->ID, 13);
    EXPECT_EQ(task->AbonentIndex, 7);
    EXPECT_EQ(task->Step, 0);
    EXPECT_EQ(task->AttemptCounter, 0);
    EXPECT_TRUE(task->Data.empty());
    EXPECT_EQ(task->GetAbonent(), &Abonent(7));
    EXPECT_TRUE(Abonent(7).HasAnyFlag(abBusy));
    EXPECT_EQ(Sink.Buttons, (std::vector<std::pair<int, bool>>{{7, false}}));
    EXPECT_EQ(List().GetTaskCount(), 1);
    EXPECT_EQ(List().GetTask(0), task);
    EXPECT_EQ(List().GetTask(1), nullptr);
}

TEST_F(TaskEngine, AKindOutsideTheCatalogueMakesNoTask)
{
    EXPECT_EQ(List().AddTask(MakeTaskIdent(17, 2)), nullptr);
    EXPECT_EQ(List().GetTaskCount(), 0);
    EXPECT_FALSE(Abonent(2).HasAnyFlag(abBusy));
    EXPECT_TRUE(Sink.Buttons.empty());
}

TEST_F(TaskEngine, AnOrderToNoSubscriberTouchesNoButton)
{
    TTask* task = List().AddTask(MakeTaskIdent(5, 50));
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->GetAbonent(), nullptr);
    EXPECT_TRUE(Sink.Buttons.empty());
}

TEST_F(TaskEngine, TheFirstDelayRunsFromTheLeastValueToTheBoundMinusOne)
{
    struct TCase {
        uint16_t Kind;
        int Least, Most;
    };
    const TCase cases[] = {{0, 2, 5}, {3, 4, 5}, {4, 60, 79}, {6, 80, 109}, {8, 85, 119}, {11, 6, 12}, {13, 6, 7}};
    for (const TCase& c : cases) {
        std::set<long> seen;
        for (int i = 0; i < 600; ++i) {
            const TTask* task = List().AddTask(MakeTaskIdent(c.Kind, 0));
            seen.insert(std::lround(SecondsBetween(G().CurrentDateTime, task->ActualDateTime)));
        }
        EXPECT_EQ(*seen.begin(), c.Least) << "kind " << c.Kind;
        EXPECT_EQ(*seen.rbegin(), c.Most) << "kind " << c.Kind;
        EXPECT_EQ(seen.size(), static_cast<size_t>(c.Most - c.Least + 1)) << "kind " << c.Kind;
    }
}

TEST_F(TaskEngine, SetStepPostponesAndSetsTheAttempts)
{
    TTask* task = List().AddTask(MakeTaskIdent(2, 1));
    task->SetStep(1, 4, 4, 14);
    EXPECT_EQ(task->Step, 1);
    EXPECT_EQ(task->ActualDateTime, G().IncSecond(4));
    EXPECT_EQ(task->AttemptCounter, 14);
    task->DecAttempt();
    EXPECT_EQ(task->AttemptCounter, 13);
}

TEST_F(TaskEngine, AStepRunsOnlyOnceItsMomentHasPassed)
{
    TScriptedTask& task = AddScripted(0, nullptr);
    task.ActualDateTime = G().IncSecond(2);
    AdvanceAndTick(1);
    EXPECT_EQ(task.Runs, 0);
    G().CurrentDateTime = task.ActualDateTime;   // equal is not yet due
    List().Tick();
    EXPECT_EQ(task.Runs, 0);
    AdvanceAndTick(0.1);
    EXPECT_EQ(task.Runs, 1);
}

TEST_F(TaskEngine, AStepThatNeitherFinishesNorPostponesRunsAgainOnTheNextTick)
{
    TScriptedTask& waiting = AddScripted(0, nullptr);
    TScriptedTask& sleeping = AddScripted(1, [](TScriptedTask& t) {
        t.Postpone(10, 10);
        return false;
    });
    for (int i = 0; i < 3; ++i)
        AdvanceAndTick(0.1);
    EXPECT_EQ(waiting.Runs, 3);
    EXPECT_EQ(sleeping.Runs, 1);
    EXPECT_EQ(List().GetTaskCount(), 2);
}

TEST_F(TaskEngine, FinishedTasksLeaveInTheSameTickAndTheOthersKeepTheirOrder)
{
    std::vector<int> order;
    auto body = [&order](int mark, bool finish) {
        return [&order, mark, finish](TScriptedTask&) {
            order.push_back(mark);
            return finish;
        };
    };
    // Subscribers are made busy by the constructor, as for an order.
    TScriptedTask& a = AddScripted(10, body(0, false));
    AddScripted(11, body(1, true));
    AddScripted(12, body(2, true));
    TScriptedTask& d = AddScripted(13, body(3, false));
    Sink.Buttons.clear();
    AdvanceAndTick(0.1);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));   // the tasks behind a finished one still run
    ASSERT_EQ(List().GetTaskCount(), 2);
    EXPECT_EQ(List().GetTask(0), &a);
    EXPECT_EQ(List().GetTask(1), &d);
    EXPECT_FALSE(Abonent(11).HasAnyFlag(abBusy));
    EXPECT_FALSE(Abonent(12).HasAnyFlag(abBusy));
    EXPECT_TRUE(Abonent(10).HasAnyFlag(abBusy));
    EXPECT_EQ(Sink.Buttons, (std::vector<std::pair<int, bool>>{{11, true}, {12, true}}));
}

TEST_F(TaskEngine, FinishingASubscriberThatIsNotBusyTouchesNoButton)
{
    TScriptedTask& task = AddScripted(5, [](TScriptedTask&) { return true; });
    Abonent(5).ExcludeFlags(abBusy);
    Sink.Buttons.clear();
    AdvanceAndTick(0.1);
    EXPECT_EQ(List().GetTaskCount(), 0);
    EXPECT_TRUE(Sink.Buttons.empty());
    (void)task;
}

TEST_F(TaskEngine, SayingSpeaksAsTheSubscribersWorker)
{
    Abonent(8).Worker = 3;
    TScriptedTask& task = AddScripted(8, nullptr);
    task.Say("Понял, выполняю.");
    EXPECT_EQ(Sink.Messages, (std::vector<std::pair<int, std::string>>{{3, "Понял, выполняю."}}));
}

TEST_F(TaskEngine, AReadTaskKeepsItsStateAndWaitsUntilItsStepsExist)
{
    TTask* task = List().AddTask(MakeTaskIdent(13, 3));
    task->Data = {"2"};
    task->SetStep(4, 30, 30, 6);
    const TDateTime due = task->ActualDateTime;
    const std::string text = SaveGameText(G());
    GameObject.reset();

    TRecordingTelephone sink;
    GameObject = LoadGameText(text);
    GameObject->SetTelephoneSink(&sink);
    ASSERT_EQ(List().GetTaskCount(), 1);
    const TTask* read = List().GetTask(0);
    EXPECT_EQ(read->ID, 13);
    EXPECT_EQ(read->AbonentIndex, 3);
    EXPECT_EQ(read->Step, 4);
    EXPECT_EQ(read->AttemptCounter, 6);
    EXPECT_NEAR(SecondsBetween(due, read->ActualDateTime), 0, 1e-4);
    EXPECT_EQ(read->Data, (TStringList{"2"}));
    // Busy again from its own saved flags; reading touched no button.
    EXPECT_TRUE(Abonent(3).HasAnyFlag(abBusy));
    EXPECT_TRUE(sink.Buttons.empty());

    AdvanceAndTick(60);
    EXPECT_EQ(List().GetTaskCount(), 1);
    EXPECT_TRUE(Abonent(3).HasAnyFlag(abBusy));
    GameObject->SetTelephoneSink(nullptr);
}

TEST(TaskDocument, MissingAttributesAndTheDataText)
{
    struct TCase {
        const char* Attributes;
        int16_t Id;
        int32_t Step, AbonentIndex, AttemptCounter;
        TStringList Data;
    };
    const TCase cases[] = {
        {"ID=\"3\"", 3, 0, 0, -1, {}},
        {"ID=\"3\" Step=\"2\" AbonentIndex=\"49\" AttemptCounter=\"0\"", 3, 2, 49, 0, {}},
        {"", 0, 0, 0, -1, {}},           // no kind: taken as 0, and kept as 0
        {"ID=\"drei\"", 0, 0, 0, -1, {}},
        {"ID=\"1\" Data=\"5&#13;&#10;17&#13;&#10;\"", 1, 0, 0, -1, {"5", "17"}},
        {"ID=\"1\" Data=\"5&#10;17\"", 1, 0, 0, -1, {"5", "17"}},
        {"ID=\"1\" Data=\"5&#13;17&#13;\"", 1, 0, 0, -1, {"5", "17"}},
        {"ID=\"1\" Data=\"a&#13;&#10;&#13;&#10;b\"", 1, 0, 0, -1, {"a", "", "b"}},
        {"ID=\"1\" Data=\"&#13;&#10;\"", 1, 0, 0, -1, {""}},
    };
    for (const TCase& c : cases) {
        const auto doc = hv::ParseXmlText(std::string("<Tasks><Task ActualDateTime=\"40909.5\" ") + c.Attributes +
                                          " /></Tasks>");
        TTaskList list;
        list.LoadFromXml(*doc->Root());
        ASSERT_EQ(list.GetTaskCount(), 1) << c.Attributes;
        const TTask& task = *list.GetTask(0);
        EXPECT_EQ(task.ID, c.Id) << c.Attributes;
        EXPECT_EQ(task.Flags, 0u) << c.Attributes;
        EXPECT_EQ(task.ActualDateTime, 40909.5) << c.Attributes;
        EXPECT_EQ(task.Step, c.Step) << c.Attributes;
        EXPECT_EQ(task.AbonentIndex, c.AbonentIndex) << c.Attributes;
        EXPECT_EQ(task.AttemptCounter, c.AttemptCounter) << c.Attributes;
        EXPECT_EQ(task.Data, c.Data) << c.Attributes;

        // Written and read again through text, the task is the same.
        auto out = TNativeXml::CreateForSaving("Tasks");
        list.SaveToXml(*out->Root());
        const auto again = hv::ParseXmlText(hv::ToXmlText(*out));
        TTaskList reread;
        reread.LoadFromXml(*again->Root());
        EXPECT_EQ(reread.GetTask(0)->ID, c.Id) << c.Attributes;
        EXPECT_EQ(reread.GetTask(0)->Data, c.Data) << c.Attributes;
        EXPECT_EQ(reread.GetTask(0)->AttemptCounter, c.AttemptCounter) << c.Attributes;
    }
}

TEST(TaskDocument, TheWrittenFormOfATask)
{
    const auto doc = hv::ParseXmlText(
        "<Tasks><Task ID=\"9\" ActualDateTime=\"40909.25\" Step=\"1\" AbonentIndex=\"4\" Data=\"1&#10;0\" /></Tasks>");
    TTaskList list;
    list.LoadFromXml(*doc->Root());
    auto out = TNativeXml::CreateForSaving("Tasks");
    list.SaveToXml(*out->Root());
    const TXmlNode* task = out->Root()->FindNode("Task");
    ASSERT_NE(task, nullptr);
    const char* names[] = {"Flags", "ID", "ActualDateTime", "Step", "AbonentIndex", "AttemptCounter", "Data"};
    const char* values[] = {"$00000000", "9", "40909.25", "1", "4", "-1", "1\r\n0\r\n"};
    size_t attribute = 0;
    for (size_t i = 0; i < task->NodeCount(); ++i) {
        const TXmlNode* node = task->Nodes(i);
        if (node->Kind() != TsdNodeKind::Attribute)
            continue;
        ASSERT_LT(attribute, std::size(names));
        EXPECT_EQ(node->Name(), names[attribute]);
        EXPECT_EQ(node->Value(), values[attribute]) << names[attribute];
        ++attribute;
    }
    EXPECT_EQ(attribute, std::size(names));
}

TEST(TaskDocument, ARefusedListKeepsTheTasksItHad)
{
    const auto good = hv::ParseXmlText("<Tasks><Task ID=\"1\" ActualDateTime=\"1\" /></Tasks>");
    const auto bad = hv::ParseXmlText(
        "<Tasks><Task ID=\"2\" ActualDateTime=\"1\" /><Task ID=\"2\" ActualDateTime=\"1\" AbonentIndex=\"77\" /></Tasks>");
    TTaskList list;
    list.LoadFromXml(*good->Root());
    EXPECT_THROW(list.LoadFromXml(*bad->Root()), ELoadError);
    ASSERT_EQ(list.GetTaskCount(), 1);
    EXPECT_EQ(list.GetTask(0)->ID, 1);
}

TEST(StringListText, EveryLineEndsWithCrLf)
{
    EXPECT_EQ(hv::StringListText({}), "");
    EXPECT_EQ(hv::StringListText({"a", "", "b"}), "a\r\n\r\nb\r\n");
    EXPECT_EQ(hv::SplitStringListText("a\r\n\r\nb\r\n"), (TStringList{"a", "", "b"}));
    EXPECT_EQ(hv::SplitStringListText("a\n\rb"), (TStringList{"a", "", "b"}));   // LF then a lone CR
}

}  // namespace

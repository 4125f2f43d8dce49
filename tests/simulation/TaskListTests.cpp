/*
 * Exercises the task list that carries out orders to telephone subscribers: packing of the order's
 * identifier, the catalogue of kinds, timing of steps, the wording of orders, and saving and
 * loading. An order enters through AddTask or GiveOrder, marks its subscriber busy, waits for its
 * moment, runs step by step on ticks, and on finishing leaves the list and frees the subscriber.
 * Both fixtures attach a recording telephone to a loaded game, so spoken messages and button
 * changes can be compared in order. TaskEngine ticks the list alone on a bare game, while
 * DemoOrders ticks the whole game on the demo scenario. Random delays come from a seeded
 * generator, so runs repeat.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "GameTestSupport.h"
#include "core/Errors.h"
#include "model/Diesel.h"
#include "model/PultUnit.h"
#include "simulation/LineTasks.h"
#include "simulation/OrderChoices.h"
#include "simulation/StationTasks.h"
#include "simulation/TaskListUnit.h"
#include "xml/XmlText.h"

using namespace gametest;

namespace {

// A task whose step the test writes; it counts its runs.
class TScriptedTask : public TTask {
public:
    using TTask::TTask;
    // Without a body the task reports that it has not finished, so it stays in the list and is due
    // again on each later tick. Tests use that to watch scheduling alone.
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
    // One test also calls this directly to get a fresh game in mid-test. Sink is not cleared here,
    // so recordings carry over from the game before.
    void SetUp() override
    {
        GameObject = LoadGameText(BaseGameXml());
        GameObject->SetTelephoneSink(&Sink);
        GameObject->SeedRandom(1);
    }

    TGame& G() { return *GameObject; }
    TTaskList& List() { return GameObject->Tasks(); }
    // Dereferences without a check, so the index must name an existing subscriber, 0 to 49 in this
    // game.
    TAbonent& Abonent(int i) { return *GameObject->Telephone().GetAbonent(i); }

    // Goes through AppendTask because AddTask would build the catalogue's own class for the kind.
    // The kind 4 in the identifier therefore selects no behaviour. The list owns the task, and the
    // returned reference is good only until the task finishes or the game is replaced.
    TScriptedTask& AddScripted(uint16_t abonent, std::function<bool(TScriptedTask&)> body)
    {
        auto task = std::make_unique<TScriptedTask>(G(), MakeTaskIdent(4, abonent));
        task->Body = std::move(body);
        task->ActualDateTime = G().CurrentDateTime;   // due on the next tick that moves the clock
        return static_cast<TScriptedTask&>(*List().AppendTask(std::move(task)));
    }

    // The game clock counts in days, hence the conversion. Only the task list is ticked, so
    // nothing else in the game reacts to the time that passes.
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
    // 13 is 0x0D and goes into the upper 16 bits, 3 stays in the lower, giving 0x000D0003;
    // likewise 16 and 49 (0x31) give 0x00100031. The row of all ones shows that neither half
    // spills into the other or is sign-extended when taken apart.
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
        // The comparison is strict because the upper bound itself is not drawn: equal bounds would
        // leave no value between them.
        EXPECT_LT(entry->MinDelay, entry->MaxDelay) << kind;
    }
    EXPECT_EQ(FindTaskKind(-1), nullptr);
    // Kinds run from 0 to 16, so 17 is the first number past the end.
    EXPECT_EQ(FindTaskKind(17), nullptr);
}

// Counts occurrences that do not overlap, since each search resumes behind the last match:
// "%s%s%s." gives 3. The part must not be empty, or the search would find the same place for ever.
size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

TEST(TaskCatalogue, EachKindHasItsDialogAndAFormatForEveryNameItsDialogFills)
{
    // The dialog fills the format with as many names as it has gaps; one gap too many would speak
    // a bare "%s" into the chat.
    struct TCase {
        TDialogClass Dialog;
        size_t CommandGaps, FormatGaps;
        std::vector<int> Kinds;
    };
    const TCase cases[] = {
        {TDialogClass::Barrier, 0, 1, {0, 1}},
        {TDialogClass::ReverseAutoblock, 2, 4, {2, 3, 9, 10, 11, 12}},
        {TDialogClass::SimpleDialog, 0, 0, {4, 5, 6, 7, 8}},
        {TDialogClass::CrossingDialog, 1, 1, {13, 14, 15, 16}},
    };
    // Collects the kinds the table names. The rows hold 1, 6, 5 and 4 new kinds beyond the first
    // of each pair or group, and a kind added to the catalogue but to no row makes the final size
    // check fail.
    std::set<int> seen;
    for (const TCase& c : cases) {
        for (const int kind : c.Kinds) {
            const TDialogIdentifier& entry = *FindTaskKind(kind);
            seen.insert(kind);
            EXPECT_EQ(entry.DialogClass, c.Dialog) << kind;
            EXPECT_EQ(CountOf(entry.CommandText, "%s"), c.CommandGaps) << kind;
            EXPECT_EQ(CountOf(entry.CommandFormat, "%s"), c.FormatGaps) << kind;
            // The counts are unsigned, so a sum of zero means that none of the three texts has a
            // gap. No names are filled into them.
            EXPECT_EQ(CountOf(entry.ActionText, "%s") + CountOf(entry.HintText, "%s") +
                          CountOf(entry.DialogCaption, "%s"),
                      0u)
                << kind;
            EXPECT_NE(std::string(entry.ActionText), "") << kind;
            EXPECT_NE(std::string(entry.DialogCaption), "") << kind;
            // The simple dialogs say their command text; the others need a format of their own.
            EXPECT_EQ(std::string(entry.CommandFormat).empty(), c.Dialog == TDialogClass::SimpleDialog) << kind;
        }
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(TaskKindCount));
}

TEST(TaskCatalogue, TwoLineHintsBreakAtOneCarriageReturn)
{
    for (int kind = 0; kind < TaskKindCount; ++kind) {
        const std::string hint = FindTaskKind(kind)->HintText;
        // Kinds 0 to 3 and 11 have hints of two lines. The separator is a lone CR, so a line feed
        // is refused for every kind, including those with a single line.
        const bool twoLines = kind <= 3 || kind == 11;
        EXPECT_EQ(CountOf(hint, "\r"), twoLines ? 1u : 0u) << kind;
        EXPECT_EQ(hint.find('\n'), std::string::npos) << kind;
    }
    EXPECT_EQ(std::string(FindTaskKind(1)->HintText),
              "Снимите централизованое ограждение с пути по окончании\rтехнического обслуживания подвижного состава.");
}

// Wraps the cast in a plain function, so that the table below can hold one pointer per expected
// class. The pointer form of dynamic_cast yields null on a mismatch instead of throwing. An object
// of a class derived from T would pass as well.
template <class T>
bool Is(const TTask& task)
{
    return dynamic_cast<const T*>(&task) != nullptr;
}

TEST(TaskCatalogue, TheCatalogueMakesTheClassOfEachKind)
{
    TGame game;
    struct TCase {
        int Kind;
        bool (*Is)(const TTask&);
    };
    const TCase cases[] = {
        {0, &Is<TBarrierSetTask>},
        {1, &Is<TBarrierClearTask>},
        {2, &Is<TReverseAutoblockTask>},
        {3, &Is<TReverseAutoblockQueryTask>},
        {4, &Is<TDieselStartTask>},
        {5, &Is<TDieselStopTask>},
        {6, &Is<TDieselRefillFuelTask>},
        {7, &Is<TSetSealsTask>},
        {8, &Is<TRepairClockTask>},
        {9, &Is<TAssentGivingTask>},
        {10, &Is<TAssentCancellationTask>},
        {11, &Is<TAssentUsingTask>},
        {12, &Is<TArrivalGivingTask>},
        {13, &Is<TCrossingBarrierOnTask>},
        {14, &Is<TCrossingBarrierOffTask>},
        {15, &Is<TCrossingCloseGateTask>},
        {16, &Is<TCrossingOpenGateTask>},
    };
    for (const TCase& c : cases) {
        // Made for the reader: nothing is started.
        const auto task = FindTaskKind(c.Kind)->TaskClass(game, MakeTaskIdent(static_cast<uint16_t>(c.Kind), 0), false);
        ASSERT_NE(task, nullptr);
        EXPECT_TRUE(c.Is(*task)) << c.Kind;
    }
}

TEST(FillFormat, GapsTakeTheValuesInTurn)
{
    struct TCase {
        const char* Format;
        std::vector<std::string> Values;
        const char* Text;
    };
    // In the first row four values meet four gaps, and the empty last one simply vanishes. Surplus
    // values are dropped, as with "лишнее", and gaps left without a value keep their "%s", as in
    // "один и %s".
    const TCase cases[] = {
        {"ДСП станции %s, перегон %s%s%s.", {"А", "Б", " (I)", ""}, "ДСП станции А, перегон Б (I)."},
        {"%s", {""}, ""},
        {"без имени.", {"лишнее"}, "без имени."},
        {"%s и %s", {"один"}, "один и %s"},
        {"%s%s", {"%s", "x"}, "%sx"},   // a value is never read as a format
        {"", {}, ""},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(hv::FillFormat(c.Format, c.Values), c.Text) << c.Format;
}

TEST_F(TaskEngine, ANewOrderMakesItsSubscriberBusyAtOnce)
{
    // The list keeps ownership; the pointer stays usable while the task is in the list.
    TTask* task = List().AddTask(MakeTaskIdent(13, 7));
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->ID, 13);
    EXPECT_EQ(task->AbonentIndex, 7);
    EXPECT_EQ(task->Step, 0);
    EXPECT_EQ(task->AttemptCounter, 0);
    EXPECT_TRUE(task->Data.empty());
    EXPECT_EQ(task->GetAbonent(), &Abonent(7));
    EXPECT_TRUE(Abonent(7).HasAnyFlag(abBusy));
    // Each record pairs a subscriber with the new state of its button: false when an order makes
    // the subscriber busy, true when the subscriber is released.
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
    // Subscribers are numbered from 0 to 49, so 50 is the first index with nobody behind it. The
    // task is still created, and GetAbonent answers null, which callers must allow for.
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
    // Least and Most are both inclusive here. Kind 0 must yield 2, 3, 4 and 5 seconds, and kind 8
    // all 119 - 85 + 1 = 35 values from 85 to 119.
    const TCase cases[] = {{0, 2, 5}, {3, 4, 5}, {4, 60, 79}, {6, 80, 109}, {8, 85, 119}, {11, 6, 12}, {13, 6, 7}};
    for (const TCase& c : cases) {
        std::set<long> seen;
        // The clock stands still and nothing ticks, so every due moment minus the current time is
        // the drawn delay itself. The 600 draws are there to reach every value of the widest
        // range, and the fixed seed makes the outcome the same on each run.
        for (int i = 0; i < 600; ++i) {
            const TTask* task = List().AddTask(MakeTaskIdent(c.Kind, 0));
            // Moments are fractions of a day, so the difference is rounded back to whole seconds
            // before it is compared.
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
    // The arguments are the step, the two bounds of the delay and the number of attempts. Equal
    // bounds give a fixed delay, here exactly 4 seconds, so the due moment can be compared without
    // a tolerance.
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
    // Replaces the moment set by AddScripted, so the first tick, one second later, comes too
    // early.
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
    // Both tasks run on the first tick at 0.1 s. This one then moves its moment to 10.1 s, out of
    // reach of the ticks at 0.2 and 0.3 s, while the other is still due on each of them.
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
    // Builds a body that notes its mark and returns the given result. It holds a reference to the
    // vector above, which must outlive every tick that runs these tasks.
    auto body = [&order](int mark, bool finish) {
        return [&order, mark, finish](TScriptedTask&) {
            order.push_back(mark);
            return finish;
        };
    };
    // Subscribers are made busy by the constructor, as for an order.
    TScriptedTask& a = AddScripted(10, body(0, false));
    // No reference is kept to this task or the next: both are destroyed by the tick below. Two
    // neighbours finish together because removing an entry while walking the list could easily
    // skip the one behind it.
    AddScripted(11, body(1, true));
    AddScripted(12, body(2, true));
    TScriptedTask& d = AddScripted(13, body(3, false));
    // Drops the four records made when the tasks were added, leaving only the releases to compare.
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
    // Clears the flag behind the task's back, so that finishing finds nothing to release and sends
    // no button change.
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
    // The message carries the number of the worker, 3, and not that of the subscriber, 8.
    EXPECT_EQ(Sink.Messages, (std::vector<std::pair<int, std::string>>{{3, "Понял, выполняю."}}));
}

TEST_F(TaskEngine, AReadTaskKeepsItsStateAndFinishesWhenItsCrossingIsMissing)
{
    TTask* task = List().AddTask(MakeTaskIdent(13, 3));
    task->Data = {"2"};
    task->SetStep(4, 30, 30, 6);
    // Copied by value because the task is destroyed with the old game before the comparison.
    const TDateTime due = task->ActualDateTime;
    const std::string text = SaveGameText(G());
    GameObject.reset();

    // A new recorder starts empty, so anything in it comes from the loaded game and not from
    // giving the order.
    TRecordingTelephone sink;
    GameObject = LoadGameText(text);
    GameObject->SetTelephoneSink(&sink);
    ASSERT_EQ(List().GetTaskCount(), 1);
    const TTask* read = List().GetTask(0);
    EXPECT_EQ(read->ID, 13);
    EXPECT_EQ(read->AbonentIndex, 3);
    EXPECT_EQ(read->Step, 4);
    EXPECT_EQ(read->AttemptCounter, 6);
    // The moment has been through text and back, so a small tolerance is allowed.
    EXPECT_NEAR(SecondsBetween(due, read->ActualDateTime), 0, 1e-4);
    EXPECT_EQ(read->Data, (TStringList{"2"}));
    // Busy again from its own saved flags; reading touched no button.
    EXPECT_TRUE(Abonent(3).HasAnyFlag(abBusy));
    EXPECT_TRUE(sink.Buttons.empty());

    // The bare game has no crossing 2: the task cannot be carried out, and it must not keep its
    // subscriber busy for ever.
    AdvanceAndTick(29.9);
    // The step was put off by 30 seconds and the saved clock had not moved: at 29.9 s the task
    // still waits, and at 30.1 s it runs.
    EXPECT_EQ(List().GetTaskCount(), 1);
    AdvanceAndTick(0.2);
    EXPECT_EQ(List().GetTaskCount(), 0);
    EXPECT_FALSE(Abonent(3).HasAnyFlag(abBusy));
    EXPECT_EQ(sink.Buttons, (std::vector<std::pair<int, bool>>{{3, true}}));
    EXPECT_TRUE(sink.Messages.empty());
    // The local recorder is destroyed at the end of this test, before the fixture lets go of the
    // game, so the game must not keep a pointer to it.
    GameObject->SetTelephoneSink(nullptr);
}

TEST_F(TaskEngine, EveryKindNamingNoObjectFinishesAtOnceAndFreesItsSubscriber)
{
    // The bare game has no sections, posts, regions or crossings; the diesel, seal and clock
    // orders act on the panel's own objects and are left out.
    const uint16_t kinds[] = {0, 1, 2, 3, 9, 10, 11, 12, 13, 14, 15, 16};
    // In turn: no lines at all, a negative index, indexes that match no object, a line that is not
    // a number, and a number too large for 32 bits. Each must end the task on its first run
    // instead of leaving it to wait.
    const TStringList datas[] = {{}, {"-1"}, {"7", "7", "7", "0"}, {"x"}, {"99999999999"}};
    for (const uint16_t kind : kinds) {
        for (const TStringList& data : datas) {
            SetUp();   // a fresh game, so a task left over shows on its own case only
            TTask* task = List().AddTask(MakeTaskIdent(kind, 20));
            task->Data = data;
            // Skips the first delay, so the tick of a tenth of a second below already runs the
            // task.
            task->ActualDateTime = G().CurrentDateTime;
            AdvanceAndTick(0.1);
            EXPECT_EQ(List().GetTaskCount(), 0) << "kind " << kind;
            EXPECT_FALSE(Abonent(20).HasAnyFlag(abBusy)) << "kind " << kind;
        }
    }
}

TEST_F(TaskEngine, DataLinesAsObjectIndexes)
{
    struct TCase {
        const char* Line;
        int32_t Index;
    };
    // The whole line must be a decimal number within 32 signed bits: "3x" is refused although it
    // starts with a digit, and 2147483648 is one past the largest value. Every refusal gives -1,
    // the same as a written "-1", so callers cannot tell these cases apart.
    const TCase cases[] = {{"0", 0}, {"17", 17}, {"-1", -1}, {"", -1}, {"abc", -1}, {"3x", -1},
                           {"2147483647", 2147483647}, {"2147483648", -1}, {"-2147483649", -1}};
    TTask* task = List().AddTask(MakeTaskIdent(0, 0));
    for (const TCase& c : cases) {
        task->Data = {"5", c.Line};
        EXPECT_EQ(task->GetDataIndex(1), c.Index) << c.Line;
    }
    EXPECT_EQ(task->GetDataIndex(0), 5);
    EXPECT_EQ(task->GetDataIndex(2), -1);   // a line the order did not give
}

// --- orders on the demo station ---

// The demo station, paused at its start, with a recording selector and a clock the test moves.
class DemoOrders : public ::testing::Test {
protected:
    void SetUp() override { Open(hv::ReadWholeFile(std::string(HOLVASTRIN_SOURCE_DIR) + "/scenarios/demo.xml")); }
    void TearDown() override
    {
        // The game is null here if loading failed in Open, which drops the old game before it
        // reads the new one.
        if (GameObject)
            GameObject->SetTelephoneSink(nullptr);
    }

    // Also used in mid-test to replace the game by its own saved text. Task pointers taken earlier
    // are invalid afterwards, but Sink keeps its records. The clock is bound to one game, so a new
    // one is made for each.
    void Open(const std::string& text)
    {
        GameObject.reset();
        GameObject = LoadGameText(text);
        GameObject->SetTelephoneSink(&Sink);
        GameObject->SeedRandom(5);
        Clock = std::make_unique<TManualClock>(*GameObject);
        GameObject->SetRunning(true);
    }

    // Game time as the program's own tick moves it, a tenth of a second at a time.
    void Play(double seconds)
    {
        // Rounds to whole ticks, so that a product such as 398.9999 does not lose one. Zero or
        // negative spans play nothing.
        for (long i = std::lround(seconds * 10); i > 0; --i) {
            Clock->Advance(0.1);
            G().Tick();
        }
    }

    TGame& G() { return *GameObject; }
    double Elapsed() const { return SecondsBetween(Start, GameObject->CurrentDateTime); }

    TRecordingTelephone Sink;
    std::unique_ptr<TGame> GameObject;
    std::unique_ptr<TManualClock> Clock;
    // Set by a test that measures elapsed time; Elapsed has no useful meaning before that.
    TDateTime Start = 0;
};

TEST_F(DemoOrders, TheWordsOfAnOrderNameItsObjects)
{
    const std::string aux = " с помощью вспомогательного режима";
    struct TCase {
        int Kind;
        TStringList Data;
        std::string Words;
    };
    // For the orders between stations the first line names the station, the second the stage, the
    // third the track (0 gives "I путь", 1 gives "II путь"), and a "1" in the fourth adds the
    // words on the auxiliary mode. Data {"2"} therefore names the station Студёная and leaves the
    // stage empty. A kind outside the catalogue gives no words.
    const TCase cases[] = {
        {0, {"10"}, "Оператор ПТОВ, оградите путь 3П."},
        {1, {"23"}, "Оператор ПТОВ, снимите ограждение с пути 7П."},
        {0, {"300"}, "Оператор ПТОВ, оградите путь ."},   // no such section: an empty name, no crash
        {2, {"1", "3", "1", "0"}, "ДСП станции Ловчий Бор, разверните автоблокировку на перегоне "
                                  "Перегон Каменный Брод — Ловчий Бор (II путь)."},
        {3, {"1", "3", "0", "1"}, "ДСП станции Ловчий Бор, дайте согласие на разворот автоблокировки на перегоне "
                                  "Перегон Каменный Брод — Ловчий Бор (I путь)" + aux + "."},
        // A stage of one track has no suffix.
        {9, {"2", "4", "0", "0"}, "ДСП станции Студёная, дайте согласие на отправление поезда к Вам по перегону "
                                  "Перегон Студёная — Каменный Брод."},
        {12, {"2", "4", "0", "1"}, "ДСП станции Студёная, дайте прибытие поезда по перегону Перегон Студёная — "
                                   "Каменный Брод" + aux + " для размыкания полуавтоматической блокировки."},
        {10, {"2"}, "ДСП станции Студёная, отмените согласие на отправление поезда к Вам по перегону ."},
        {4, {}, "Электромеханик СЦБ, запустите двигатель ДГА (резервной электростанции)."},
        {8, {"5"}, "Электромеханик связи, вторичные часы на пульте неисправны."},
        {13, {"0"}, "Дежурный по переезду Заречный, включите заградительную сигнализацию на переезде."},
        {15, {"0"}, "Дежурный по переезду Заречный, прекратите пропуск автотранспорта через переезд и закройте автоматические "
                    "шлагбаумы."},
        {17, {"0"}, ""},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(OrderWords(G(), c.Kind, c.Data), c.Words) << c.Kind;
}

TEST_F(DemoOrders, TheDialogsFirstChoiceGivesTheSubscribersObjects)
{
    const TTelephone& phone = G().Telephone();
    struct TCase {
        int Kind, Abonent;
        std::optional<TStringList> Data;
    };
    // An empty list and no list are different answers. Kind 5 needs no object and can be ordered
    // with empty data, whereas nullopt means that no order can be given to this subscriber.
    const TCase cases[] = {
        {0, 6, TStringList{"10"}},   // ПТОВ: its first track 3П
        {1, 7, TStringList{"23"}},   // ППВ: 7П
        {2, 2, TStringList{"1", "3", "0", "0"}},
        {11, 1, TStringList{"2", "4", "0", "0"}},
        {5, 3, TStringList{}},
        {16, 5, TStringList{"0"}},
        {0, 0, std::nullopt},   // no service point: no track to choose, no order
        {40, 0, std::nullopt},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(OrderData(G(), c.Kind, *phone.GetAbonent(c.Abonent), 0, false), c.Data) << c.Kind << "/" << c.Abonent;
}

TEST_F(DemoOrders, AnOrderIsSpokenThenMadeWithItsData)
{
    TTask* task = GiveOrder(G(), MakeTaskIdent(13, 5), {"0"});
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->Data, (TStringList{"0"}));
    ASSERT_EQ(G().Tasks().GetTaskCount(), 1);
    EXPECT_EQ(G().Tasks().GetTask(0), task);
    // The order is spoken by worker 0, while the button belongs to subscriber 5, who receives it.
    EXPECT_EQ(Sink.Messages, (std::vector<std::pair<int, std::string>>{
                                 {0, "Дежурный по переезду Заречный, включите заградительную сигнализацию на переезде."}}));
    EXPECT_EQ(Sink.Buttons, (std::vector<std::pair<int, bool>>{{5, false}}));

    Sink.Messages.clear();
    // An unknown kind is turned down before anything is said, so no words are left in the chat
    // without a task, and the earlier task stays alone in the list.
    EXPECT_EQ(GiveOrder(G(), MakeTaskIdent(17, 5), {}), nullptr);
    EXPECT_TRUE(Sink.Messages.empty());
    EXPECT_EQ(G().Tasks().GetTaskCount(), 1);
}

TEST_F(DemoOrders, APendingTaskSavedAndLoadedContinuesAtTheSameStepAndMoment)
{
    Start = G().CurrentDateTime;
    TTask* task = GiveOrder(G(), MakeTaskIdent(4, 3), {});
    // Kept as a value, since the reload below destroys the task it came from.
    const TDateTime firstDue = task->ActualDateTime;
    const double first = SecondsBetween(Start, firstDue);
    ASSERT_GE(first, 60);
    ASSERT_LT(first, 80);
    Sink.Messages.clear();   // the duty officer's words
    Play(30);

    Open(SaveGameText(G()));
    ASSERT_EQ(G().Tasks().GetTaskCount(), 1);
    task = G().Tasks().GetTask(0);
    EXPECT_EQ(task->Step, 0);
    EXPECT_NEAR(SecondsBetween(firstDue, task->ActualDateTime), 0, 1e-4);
    EXPECT_TRUE(G().Telephone().GetAbonent(3)->HasAnyFlag(abBusy));

    // Due strictly after its moment: nothing a tick before, the diesel told to start a tick after
    // (the tick on the moment itself is left alone).
    Play(first - Elapsed() - 0.1);
    // With a first delay of 70 s, for example, 30 s are played before the save and 39.9 s after
    // it, which stops at 69.9 s. The next two ticks lead to 70.1 s, past the moment.
    EXPECT_EQ(task->Step, 0);
    EXPECT_EQ(G().Pult().GetDiesel().StartingTime, 0);
    Play(0.2);
    EXPECT_EQ(task->Step, 1);
    const TDateTime secondDue = task->ActualDateTime;
    // Rounding decides whether the step runs on the tick at the due moment or on the one after it.
    // A delay of 9 s then reads as 8.9 or 9.0 here, and the tolerance admits both.
    EXPECT_NEAR(SecondsBetween(G().CurrentDateTime, secondDue), 8.95, 0.06);

    Play(4);
    Open(SaveGameText(G()));
    task = G().Tasks().GetTask(0);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->Step, 1);
    EXPECT_NEAR(SecondsBetween(secondDue, task->ActualDateTime), 0, 1e-4);
    Play(SecondsBetween(G().CurrentDateTime, secondDue) - 0.1);
    EXPECT_EQ(G().Tasks().GetTaskCount(), 1);
    // Open does not clear the recorder, so this covers all the time since the order was spoken,
    // both reloads included.
    EXPECT_TRUE(Sink.Messages.empty());
    Play(0.2);
    EXPECT_EQ(G().Tasks().GetTaskCount(), 0);
    EXPECT_FALSE(G().Telephone().GetAbonent(3)->HasAnyFlag(abBusy));
    ASSERT_EQ(Sink.Messages.size(), 1u);
    EXPECT_EQ(Sink.Messages[0].first, 3);   // the fitter, who answers subscriber 3
}

TEST(TaskDocument, MissingAttributesAndTheDataText)
{
    struct TCase {
        const char* Attributes;
        int16_t Id;
        int32_t Step, AbonentIndex, AttemptCounter;
        TStringList Data;
    };
    // A missing or unreadable number becomes 0, except for AttemptCounter, which becomes -1 and so
    // stays distinct from a written 0. In Data, CR LF, LF and CR alone each end a line, and a
    // final break adds no empty line. A single break on its own therefore means one empty line,
    // not an empty list. The breaks are written as character references because an XML parser
    // turns literal ones inside an attribute into spaces.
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
        TGame game;
        TTaskList list(game);
        list.LoadFromXml(*doc->Root());
        ASSERT_EQ(list.GetTaskCount(), 1) << c.Attributes;
        const TTask& task = *list.GetTask(0);
        EXPECT_EQ(task.ID, c.Id) << c.Attributes;
        EXPECT_EQ(task.Flags, 0u) << c.Attributes;
        // The value is a sum of powers of two, so it is exact in binary and needs no tolerance.
        EXPECT_EQ(task.ActualDateTime, 40909.5) << c.Attributes;
        EXPECT_EQ(task.Step, c.Step) << c.Attributes;
        EXPECT_EQ(task.AbonentIndex, c.AbonentIndex) << c.Attributes;
        EXPECT_EQ(task.AttemptCounter, c.AttemptCounter) << c.Attributes;
        EXPECT_EQ(task.Data, c.Data) << c.Attributes;

        // Written and read again through text, the task is the same.
        auto out = TNativeXml::CreateForSaving("Tasks");
        list.SaveToXml(*out->Root());
        const auto again = hv::ParseXmlText(hv::ToXmlText(*out));
        TTaskList reread(game);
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
    TGame game;
    TTaskList list(game);
    list.LoadFromXml(*doc->Root());
    auto out = TNativeXml::CreateForSaving("Tasks");
    list.SaveToXml(*out->Root());
    const TXmlNode* task = out->Root()->FindNode("Task");
    ASSERT_NE(task, nullptr);
    const char* names[] = {"Flags", "ID", "ActualDateTime", "Step", "AbonentIndex", "AttemptCounter", "Data"};
    // Two values differ from the text read above: AttemptCounter is written out as -1 although it
    // was absent, and the LF between the data lines has become CR LF, with another one at the end.
    const char* values[] = {"$00000000", "9", "40909.25", "1", "4", "-1", "1\r\n0\r\n"};
    size_t attribute = 0;
    for (size_t i = 0; i < task->NodeCount(); ++i) {
        const TXmlNode* node = task->Nodes(i);
        if (node->Kind() != TsdNodeKind::Attribute)
            continue;
        // Stops the test before an unexpected extra attribute could index past the arrays. The
        // check after the loop catches the opposite case, an attribute that is missing.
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
    // The first task of this list is valid and only the second is refused, for its subscriber 77.
    // A loader that filled the list as it read would leave a task with ID 2 behind, which the
    // checks below would show.
    const auto bad = hv::ParseXmlText(
        "<Tasks><Task ID=\"2\" ActualDateTime=\"1\" /><Task ID=\"2\" ActualDateTime=\"1\" AbonentIndex=\"77\" /></Tasks>");
    TGame game;
    TTaskList list(game);
    list.LoadFromXml(*good->Root());
    EXPECT_THROW(list.LoadFromXml(*bad->Root()), ELoadError);
    ASSERT_EQ(list.GetTaskCount(), 1);
    EXPECT_EQ(list.GetTask(0)->ID, 1);
}

TEST(StringListText, EveryLineEndsWithCrLf)
{
    EXPECT_EQ(hv::StringListText({}), "");
    // The empty string in the middle survives as a pair of adjacent breaks, and the last line is
    // terminated too, so splitting this text gives back the same three lines.
    EXPECT_EQ(hv::StringListText({"a", "", "b"}), "a\r\n\r\nb\r\n");
    EXPECT_EQ(hv::SplitStringListText("a\r\n\r\nb\r\n"), (TStringList{"a", "", "b"}));
    EXPECT_EQ(hv::SplitStringListText("a\n\rb"), (TStringList{"a", "", "b"}));   // LF then a lone CR
}

}  // namespace

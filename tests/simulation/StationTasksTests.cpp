// The orders carried out by the station's own staff, on the demo station: what each step does to
// its panel object, when the next step is due, and what is said into the chat, by whom and when.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "GameTestSupport.h"
#include "simulation/StationTasks.h"
#include "xml/XmlText.h"

using namespace gametest;

namespace {

// The scenario is read from disk once per test run and kept in a function static. Cases that
// reopen the station parse this same text again, so changes made to one game cannot reach the
// next.
const std::string& DemoText()
{
    static const std::string text = hv::ReadWholeFile(std::string(HOLVASTRIN_SOURCE_DIR) + "/scenarios/demo.xml");
    return text;
}

// Subscribers of the demo station and the workers who answer them.
constexpr uint16_t SignalFitter = 3;     // worker 3
constexpr uint16_t ClockFitter = 4;      // worker 4
constexpr uint16_t CrossingKeeper = 5;   // worker 5
constexpr uint16_t WagonPoint = 6;       // worker 6
// Orders carry this index as decimal text in their data, so "23" in the tables below means this
// section.
constexpr int SidingSection = 23;        // 7П, the wagon repair siding
constexpr int Crossing = 0;              // "Заречный"
const std::string OfficerPost = "ДСП ст. Каменный Брод";

// One step of the hand-moved clock, in seconds. The time tolerances below are written as multiples
// of it, since a step can only run on a tick and not between two.
constexpr double Tick = 0.1;

// A chat line with the game moment it was said at.
struct TSaid {
    int Worker;
    std::string Text;
    TDateTime Time;
};

// Stands in for the chat window and keeps what the tasks send it. The fixture holds a single sink
// across reopened games, so its lines outlive the game in which they were said.
class TTimedTelephone : public ITelephoneSink {
public:
    void AddMessage(int worker, const std::string& text) override
    {
        // The time is taken while the message is being delivered, so a line carries the game time
        // of the very tick that spoke it. The tests rely on this to measure delays. With no open
        // game the time is 0.
        Lines.push_back({worker, text, OpenGame() ? OpenGame()->CurrentDateTime : 0});
    }
    // Kept in order of arrival, because ExpectFinished looks at the last entry to see that the
    // subscriber's button was given back.
    void EnableAbonentButton(int abonent, bool enabled) override { Buttons.emplace_back(abonent, enabled); }
    bool GetChatText(std::string&) const override { return false; }

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const TSaid& line : Lines)
            texts.push_back(line.Text);
        return texts;
    }

    std::vector<TSaid> Lines;
    std::vector<std::pair<int, bool>> Buttons;
};

// The class of each station kind, made the way the reader makes it (without the start step).
std::unique_ptr<TTask> LoadedStationTask(TGame& game, uint16_t kind)
{
    // This tag selects the constructor for tasks read from a document. The object is made only for
    // its class; none of its steps is run.
    const TTask::TFromFile file;
    switch (kind) {
    case 0: return std::make_unique<TBarrierSetTask>(game, file);
    case 1: return std::make_unique<TBarrierClearTask>(game, file);
    case 4: return std::make_unique<TDieselStartTask>(game, file);
    case 5: return std::make_unique<TDieselStopTask>(game, file);
    case 6: return std::make_unique<TDieselRefillFuelTask>(game, file);
    case 7: return std::make_unique<TSetSealsTask>(game, file);
    case 8: return std::make_unique<TRepairClockTask>(game, file);
    case 13: return std::make_unique<TCrossingBarrierOnTask>(game, file);
    case 14: return std::make_unique<TCrossingBarrierOffTask>(game, file);
    case 15: return std::make_unique<TCrossingCloseGateTask>(game, file);
    case 16: return std::make_unique<TCrossingOpenGateTask>(game, file);
    // The caller dereferences the result without a check, so a kind added to its list needs a case
    // here as well.
    default: return nullptr;
    }
}

// The demo station opened and running on a hand-moved clock, with a recording selector.
class StationTasks : public ::testing::Test {
public:   // the cases' lambdas reach the station through the fixture
    // Also run again by the table tests for each case: every case starts on the station as loaded.
    void SetUp() override
    {
        // The sink is a member of the fixture and is not replaced along with the game. Without
        // clearing it, a table test that calls SetUp again would count the lines and buttons of
        // the case before.
        Sink.Lines.clear();
        Sink.Buttons.clear();
        Open(LoadGameText(DemoText()));
    }

    // Replaces the running game, so tasks, sections and other objects taken from the previous one
    // must not be used afterwards. SetUp and ReopenWithTask both come through here, which gives a
    // reopened save the same sink, seed and running state as a fresh station.
    void Open(std::unique_ptr<TGame> game)
    {
        GameObject = std::move(game);
        GameObject->SetTelephoneSink(&Sink);
        // A fixed seed makes the drawn delays the same on each run. Reopening a game starts the
        // sequence again from this seed.
        GameObject->SeedRandom(11);
        // The clock is tied to one game object, so each opened game needs its own.
        Clock = std::make_unique<TManualClock>(*GameObject);
        GameObject->SetRunning(true);
    }

    TGame& G() { return *GameObject; }
    TPult& Panel() { return G().Pult(); }
    TTaskList& List() { return G().Tasks(); }
    TAbonent& Abonent(int i) { return *G().Telephone().GetAbonent(i); }
    TSection& Siding() { return *Panel().GetSection(SidingSection); }
    TCrossing& Zarechny() { return *Panel().GetCrossing(Crossing); }
    TDiesel& Diesel() { return Panel().GetDiesel(); }
    TClock& SecondaryClock() { return Panel().GetClock(); }
    TPultCell& Cell(int col, int row) { return *Panel().GetCell(col, row); }

    // A new order as the selector gives it: made busy at once, due after its kind's first delay,
    // its parameters appended.
    TTask& Order(uint16_t kind, uint16_t abonent, TStringList data = {})
    {
        // The returned reference is good only while the task stays in the list. A step that
        // finishes the task removes it, so callers read nothing from it after that.
        TTask* task = List().AddTask(MakeTaskIdent(kind, abonent));
        EXPECT_NE(task, nullptr);
        // The parameters are set after the task has been added but before any tick, so the first
        // step already finds them.
        task->Data = std::move(data);
        // Kept so that the delay to an answer can be compared with the kind's MinDelay and
        // MaxDelay.
        OrderTime = G().CurrentDateTime;
        return *task;
    }

    void TickOnce()
    {
        // The clock moves first and the game ticks after it, so steps and chat lines see the
        // advanced time.
        Clock->Advance(Tick);
        G().Tick();
    }
    void RunFor(double seconds)
    {
        // Rounded and not truncated: the quotient of two doubles may fall just below a whole
        // number, and truncation would then lose a tick.
        for (long i = std::lround(seconds / Tick); i > 0; --i)
            TickOnce();
    }
    // Ticks up to just before the moment: the next tick would pass it.
    void RunToJustBefore(TDateTime moment)
    {
        // Stops with at most 1.5 ticks left. With a step due in 1.0 s it ticks nine times: at 0.8
        // s there is 0.2 s left, more than 0.15, and at 0.9 s only 0.1 s is left. The half tick of
        // margin keeps rounding in the day fractions from carrying the clock over the moment. If
        // the moment is already that close, no tick is run.
        while (G().CurrentDateTime + hv::SecondsToDays(Tick * 1.5) < moment)
            TickOnce();
    }
    // Ticks until the first tick whose game time is later than the moment has run.
    void RunPast(TDateTime moment)
    {
        // The comparison includes equality, so a clock standing exactly on the moment gets one
        // more tick. If the clock is past the moment already, nothing runs.
        while (G().CurrentDateTime <= moment)
            TickOnce();
    }
    // Runs the task's current step: just before its moment nothing of it has happened yet.
    void RunStep(const TTask& task)
    {
        // Copied before ticking, because the step sets a new ActualDateTime when it runs, and a
        // finishing step takes the task out of the list.
        const TDateTime due = task.ActualDateTime;
        const size_t said = Sink.Lines.size();
        RunToJustBefore(due);
        // A failed ASSERT returns from this helper only, so the calling test carries on with the
        // step not yet run.
        ASSERT_EQ(Sink.Lines.size(), said) << "spoke before its step was due";
        RunPast(due);
    }
    // Seconds from the moment to a line's, whole when the line came on the tick after the moment.
    double WholeSecondsTo(TDateTime from, const TSaid& line) const
    {
        // A line due after 3 s is spoken on the next tick, at about 3.1 s, and floors to 3. The
        // added 1e-6 keeps a difference of 2.9999999 s from being counted as 2.
        return std::floor(SecondsBetween(from, line.Time) + 1e-6);
    }

    // Saves the open game and opens the saved document as a fresh game; its one task comes back
    // as the reader makes it.
    TTask* ReopenWithTask()
    {
        // The text is complete before Open replaces the old game. The sink is not cleared, so
        // lines said before saving are still there to compare with, but pointers to the old tasks
        // are no longer valid.
        Open(LoadGameText(SaveGameText(G())));
        EXPECT_EQ(List().GetTaskCount(), 1);
        // The pointer is handed back unchecked, and the caller tests it for null before use.
        return List().GetTask(0);
    }

    bool Busy(int abonent) { return Abonent(abonent).HasAnyFlag(abBusy); }
    // The end of an order shows in three places: the task has left the list, the subscriber's busy
    // flag is off, and the last button event enabled that same subscriber. The check for an empty
    // record comes before back(), which needs at least one entry.
    void ExpectFinished(int abonent)
    {
        EXPECT_EQ(List().GetTaskCount(), 0);
        EXPECT_FALSE(Busy(abonent));
        ASSERT_FALSE(Sink.Buttons.empty());
        EXPECT_EQ(Sink.Buttons.back(), (std::pair<int, bool>{abonent, true}));
    }

    std::unique_ptr<TGame> GameObject;
    std::unique_ptr<TManualClock> Clock;
    TTimedTelephone Sink;
    TDateTime OrderTime = 0;
};

// Compares two ways of making a task: through the TaskClass entry of the kind table and by naming
// the class directly. A table entry pointing at the wrong class would show up here without any
// step being run.
TEST(StationTaskKinds, TheTaskListMakesEachKindOfItsOwnClass)
{
    TGame game;
    for (uint16_t kind : {0, 1, 4, 5, 6, 7, 8, 13, 14, 15, 16}) {
        SCOPED_TRACE(kind);
        const TDialogIdentifier* entry = FindTaskKind(kind);
        ASSERT_NE(entry, nullptr);
        const std::unique_ptr<TTask> made = entry->TaskClass(game, MakeTaskIdent(kind, 0), false);
        const std::unique_ptr<TTask> own = LoadedStationTask(game, kind);
        ASSERT_NE(made, nullptr);
        // Applied to a reference to a polymorphic object, typeid gives the class of the object
        // itself and not the declared TTask, so the comparison tells the derived classes apart.
        const TTask& madeTask = *made;
        const TTask& ownTask = *own;
        EXPECT_EQ(typeid(madeTask), typeid(ownTask));
    }
}

// ---------------------------------------------------------------- steps and their delays

// One step run by itself at a fixed game moment, many times over: where it moves the task to.
struct TStepCase {
    const char* Name;
    uint16_t Kind;
    int32_t Step;
    // The task's parameters as text. For the seal kind they are a count followed by column and row
    // pairs; for the barrier and crossing kinds, the object's index.
    TStringList Data;
    std::function<void(StationTasks&)> Prepare;   // puts the object into the state the step sees
    int32_t NextStep;
    // Bounds of the delay from the step to the next one, measured from the game time at which the
    // step ran.
    int Least, Greatest;   // whole seconds, both drawn
    // The AttemptCounter expected after the step. It is -1 in each row but the closing of the
    // gate, whose next step is a repeated look and starts from 14.
    int32_t Attempts;
};

// Calls Execute directly on tasks that were never put into the list, and does not tick the clock.
// The game time therefore stays at one moment, and the new ActualDateTime minus that moment is
// exactly the delay the step drew.
TEST_F(StationTasks, EachStepMovesToItsNextStepAfterItsOwnDelay)
{
    // Builds a preparation that leaves one cap closed but without its seal. The coordinates are
    // captured by value because the returned lambda is called long after this one has returned.
    auto closeCap = [](int col, int row) {
        return [col, row](StationTasks& t) { t.Cell(col, row).SetLayerPhase(3, spCapClosed); };
    };
    const std::vector<TStepCase> cases = {
        {"barrier requested", 0, 0, {"23"}, [](StationTasks& t) { t.Siding().ClearBarrier(); }, 1, 3, 6, -1},
        {"barrier cleared", 1, 0, {"23"}, [](StationTasks& t) { t.Siding().RequestBarrier(); }, 1, 1, 2, -1},
        {"diesel start requested", 4, 0, {}, [](StationTasks& t) { t.Diesel().Stop(); t.Diesel().StartingTime = 0; }, 1, 9, 9, -1},
        {"diesel stopped", 5, 0, {}, [](StationTasks& t) {
             t.Diesel().Started = true;
             // For a running engine the cases give FuelLifeTime as a moment, the game time plus a
             // quarter of a day, or six hours. For a standing engine they give a bare span
             // instead, such as 0.01 day, a little over 14 minutes.
             t.Diesel().FuelLifeTime = t.G().CurrentDateTime + 0.25;
         }, 1, 2, 3, -1},
        {"diesel refuelled", 6, 0, {}, [](StationTasks& t) { t.Diesel().Started = false; t.Diesel().FuelLifeTime = 0.01; }, 1, 2, 3, -1},
        {"seals counted", 7, 0, {}, closeCap(7, 9), 1, 15, 19, -1},
        {"seal hung, more to visit", 7, 1, {"2", "7", "9", "62", "9"}, closeCap(7, 9), 1, 15, 19, -1},
        {"held button passed over", 7, 1, {"2", "62", "5", "7", "9"}, [](StationTasks& t) {
             t.Cell(62, 5).SetLayerPhase(3, spOpen);
             // Makes the button count as held. The step then stays at 1 and comes back after 4 to
             // 5 s, not the 15 to 19 s that follow a seal actually hung.
             t.Panel().PressedCell = TSmallPoint{62, 5};
         }, 1, 4, 5, -1},
        {"last seal hung", 7, 1, {"1", "62", "9"}, closeCap(62, 9), 2, 5, 7, -1},
        {"clock repair begun", 8, 0, {}, [](StationTasks& t) { t.SecondaryClock().Minute = 30; }, 1, 350, 579, -1},
        {"clock repaired", 8, 1, {}, nullptr, 2, 10, 14, -1},
        {"clock wound, not there yet", 8, 2, {}, [](StationTasks& t) {
             t.SecondaryClock().Hour = 19;
             // One minute on from 19:30 is 19:31, still short of the game's time, so the step
             // repeats itself a second later.
             t.SecondaryClock().Minute = 30;
         }, 2, 1, 1, -1},
        {"clock wound to the time", 8, 2, {}, [](StationTasks& t) {
             t.SecondaryClock().Hour = 19;
             // One minute on from 19:59 is 20:00. The row counts on the opened station standing in
             // that minute, so this single winding is enough to move to step 3.
             t.SecondaryClock().Minute = 59;
         }, 3, 2, 4, -1},
        {"obstruction signals on", 13, 0, {"0"}, [](StationTasks& t) { t.Zarechny().BarrierOff(); }, 1, 2, 3, -1},
        {"obstruction signals off", 14, 0, {"0"}, [](StationTasks& t) { t.Zarechny().BarrierOn(); }, 1, 2, 3, -1},
        {"gate closing", 15, 0, {"0"}, nullptr, 1, 4, 4, 14},
        {"gate opening", 16, 0, {"0"}, nullptr, 1, 5, 6, -1},
    };
    const TDateTime now = G().CurrentDateTime;
    for (const TStepCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Holds the distinct whole-second delays seen over all runs of one row.
        std::set<int> delays;
        // Enough runs to meet each value of a short span. If five values are drawn evenly, one
        // given value is missed by all 80 draws with a chance of 0.8 to the power 80, about two in
        // a hundred million.
        for (int run = 0; run < 80; ++run) {
            auto task = FindTaskKind(c.Kind)->TaskClass(G(), MakeTaskIdent(c.Kind, SignalFitter), true);
            task->Step = c.Step;
            task->Data = c.Data;
            // Repeated before each run, because the step changes the object. A diesel started by
            // one run, for instance, would otherwise be found already starting by the next.
            if (c.Prepare)
                c.Prepare(*this);
            // Execute returns false while the task has more to do. True here would mean that the
            // step ended the order instead of moving it on.
            ASSERT_FALSE(task->Execute());
            EXPECT_EQ(task->Step, c.NextStep);
            EXPECT_EQ(task->AttemptCounter, c.Attempts);
            // Rounded to whole seconds, since a difference of day fractions turned back into
            // seconds is not exact.
            delays.insert(static_cast<int>(std::lround(SecondsBetween(now, task->ActualDateTime))));
        }
        // The set is sorted, so its two ends are the shortest and longest delay. For 15 to 19 s
        // all five values must turn up; for 350 to 579 s more than ten different ones are enough.
        EXPECT_GE(*delays.begin(), c.Least);
        EXPECT_LE(*delays.rbegin(), c.Greatest);
        // Short spans are drawn whole, both ends included; a long one is at least spread.
        if (c.Greatest - c.Least < 6)
            EXPECT_EQ(delays.size(), static_cast<size_t>(c.Greatest - c.Least + 1));
        else
            EXPECT_GT(delays.size(), 10u);
    }
}

// ---------------------------------------------------------------- answers at the first look

struct TAnswerCase {
    const char* Name;
    uint16_t Kind;
    uint16_t Abonent;
    TStringList Data;
    std::function<void(StationTasks&)> Prepare;
    std::string Answer;
    std::function<void(StationTasks&)> Check;   // what the refused order left as it was
};

// Each row puts the object into a state in which the order has no work left. The first step must
// then speak the one answer and end the task, where an order with work to do would go on to a
// second step.
TEST_F(StationTasks, AnOrderWithNothingToDoIsAnsweredAtTheFirstLookAndFreesTheSubscriber)
{
    const std::vector<TAnswerCase> cases = {
        {"track fenced already", 0, WagonPoint, {"23"}, [](StationTasks& t) { t.Siding().RequestBarrier(); },
         "Путь 7П уже ограждён!", [](StationTasks& t) { EXPECT_FALSE(t.Siding().HasAnyFlag(sfBarrierOn)); }},
        {"track not fenced", 1, WagonPoint, {"23"}, nullptr, "Путь 7П не был ограждён!", nullptr},
        {"diesel running", 4, SignalFitter, {}, [](StationTasks& t) {
             t.Diesel().Started = true;
             t.Diesel().FuelLifeTime = t.G().CurrentDateTime + 0.25;
         }, "Двигатель ДГА (резервной электростанции) уже запущен.",
         [](StationTasks& t) { EXPECT_EQ(t.Diesel().StartingTime, 0.0); }},
        {"diesel standing", 5, SignalFitter, {}, nullptr, "Двигатель ДГА (резервной электростанции) не был запущен.", nullptr},
        {"tank full", 6, SignalFitter, {}, nullptr, "Топливный бак ДГА (резервной электростанции) полон.",
         [](StationTasks& t) { EXPECT_DOUBLE_EQ(t.Diesel().FuelLifeTime, 0.25); }},
        {"every seal in place", 7, SignalFitter, {}, nullptr, "Все пломбы на пульте находятся на своих местах.", nullptr},
        {"clock right", 8, ClockFitter, {}, nullptr, "Вторичные часы показывают точное время.",
         [](StationTasks& t) { EXPECT_FALSE(t.SecondaryClock().HasAnyFlag(ckRepairing)); }},
        {"obstruction signals on already", 13, CrossingKeeper, {"0"}, [](StationTasks& t) { t.Zarechny().BarrierOn(); },
         "Заградительная сигнализация на переезде Заречный уже включена.", nullptr},
        {"obstruction signals not on", 14, CrossingKeeper, {"0"}, nullptr,
         "Заградительная сигнализация на переезде Заречный не была включена.", nullptr},
    };
    for (const TAnswerCase& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        if (c.Prepare)
            c.Prepare(*this);
        const TTask& task = Order(c.Kind, c.Abonent, c.Data);
        // The subscriber is busy from the moment of the order, before the first step has looked at
        // anything.
        EXPECT_TRUE(Busy(c.Abonent));
        RunStep(task);
        ASSERT_EQ(Sink.Lines.size(), 1u);
        EXPECT_EQ(Sink.Lines[0].Worker, Abonent(c.Abonent).Worker);
        EXPECT_EQ(Sink.Lines[0].Text, c.Answer);
        const TDialogIdentifier* entry = FindTaskKind(c.Kind);
        const double delay = WholeSecondsTo(OrderTime, Sink.Lines[0]);
        // The first delay is drawn from MinDelay up to, but not including, MaxDelay, hence the
        // strict comparison below.
        EXPECT_GE(delay, entry->MinDelay);
        EXPECT_LT(delay, entry->MaxDelay);
        ExpectFinished(c.Abonent);
        // Runs after the task has finished, so it sees the panel as the refused order left it.
        if (c.Check)
            c.Check(*this);
    }
}

// ---------------------------------------------------------------- act, then report

struct TReportCase {
    const char* Name;
    uint16_t Kind;
    uint16_t Abonent;
    TStringList Data;
    std::function<void(StationTasks&)> Prepare;
    std::function<void(StationTasks&)> JustBeforeFirstStep;
    std::function<void(StationTasks&)> AfterFirstStep;   // what the first step did
    std::string Report;
    // Counted from the tick on which the first step ran, not from the order, so the order's own
    // first delay does not enter into it.
    int Least, Greatest;   // whole seconds from the first step to the report
};

// Follows an order through two steps. The first changes the panel object in silence and keeps the
// subscriber busy; the second looks at the outcome, speaks and finishes. The same second step can
// report success or failure, as the two diesel rows with and without fuel show.
TEST_F(StationTasks, AnOrderActsAtTheFirstStepAndReportsAtTheSecond)
{
    const std::vector<TReportCase> cases = {
        {"barrier removed", 1, WagonPoint, {"23"}, [](StationTasks& t) {
             t.Siding().RequestBarrier();
             t.Siding().SwitchBarrierOn();
         }, nullptr, [](StationTasks& t) { EXPECT_FALSE(t.Siding().HasAnyFlag(sfBarrierOn | sfBarrierRequested)); },
         "Ограждение с пути 7П снято.", 1, 2},
        {"diesel started", 4, SignalFitter, {}, nullptr, nullptr,
         [](StationTasks& t) { EXPECT_NE(t.Diesel().StartingTime, 0.0); },
         "Двигатель ДГА (резервной электростанции) запущен.", 9, 9},
        {"diesel without fuel", 4, SignalFitter, {}, [](StationTasks& t) { t.Diesel().FuelLifeTime = 0; }, nullptr, nullptr,
         "Двигатель ДГА (резервной электростанции) не запущен.", 9, 9},
        // The start that was already under way completes by itself; the fitter starts nothing new.
        {"diesel starting already", 4, SignalFitter, {}, nullptr, [](StationTasks& t) { t.Diesel().Start(); },
         nullptr, "Двигатель ДГА (резервной электростанции) запущен.", 9, 9},
        {"diesel stopped", 5, SignalFitter, {}, [](StationTasks& t) {
             t.Diesel().Started = true;
             t.Diesel().FuelLifeTime = t.G().CurrentDateTime + 0.25;
         }, nullptr, [](StationTasks& t) { EXPECT_FALSE(t.Diesel().Started); },
         "Двигатель ДГА (резервной электростанции) остановлен.", 2, 3},
        {"tank refilled", 6, SignalFitter, {}, [](StationTasks& t) { t.Diesel().FuelLifeTime = 0.01; }, nullptr,
         [](StationTasks& t) { EXPECT_DOUBLE_EQ(t.Diesel().FuelLifeTime, 0.5); },
         "Запас топливна в баке ДГА (резервной электростанции) пополнен до максимума.", 2, 3},
        {"obstruction signals switched on", 13, CrossingKeeper, {"0"}, nullptr, nullptr,
         [](StationTasks& t) { EXPECT_TRUE(t.Zarechny().HasAnyFlag(crBarrierOn)); },
         "Заградительная сигнализация на переезде Заречный включена.", 2, 3},
        {"obstruction signals switched off", 14, CrossingKeeper, {"0"}, [](StationTasks& t) { t.Zarechny().BarrierOn(); },
         nullptr, [](StationTasks& t) { EXPECT_FALSE(t.Zarechny().HasAnyFlag(crBarrierOn)); },
         "Заградительная сигнализация на переезде Заречный выключена.", 2, 3},
    };
    for (const TReportCase& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        if (c.Prepare)
            c.Prepare(*this);
        TTask& task = Order(c.Kind, c.Abonent, c.Data);
        RunToJustBefore(task.ActualDateTime);
        // The change is made with at most a tick and a half to go. A start set going here is still
        // under way when the fitter looks, which could not be counted on if it were made when the
        // order was given.
        if (c.JustBeforeFirstStep)
            c.JustBeforeFirstStep(*this);
        // Non-zero only in the row where the engine is already starting. The step must leave that
        // moment unchanged, since a new Start would move it.
        const TDateTime pendingStart = Diesel().StartingTime;
        RunPast(task.ActualDateTime);
        // The report's delay was counted by the step from this tick's time, so measuring from here
        // gives back the whole seconds that were drawn.
        const TDateTime firstStep = G().CurrentDateTime;
        EXPECT_TRUE(Sink.Lines.empty());
        ASSERT_EQ(List().GetTaskCount(), 1);
        // Reading the task is still valid here, because the count above has shown that it remains
        // in the list.
        EXPECT_EQ(task.Step, 1);
        EXPECT_TRUE(Busy(c.Abonent));
        if (pendingStart != 0) {
            EXPECT_EQ(Diesel().StartingTime, pendingStart);
        }
        if (c.AfterFirstStep)
            c.AfterFirstStep(*this);
        RunStep(task);
        ASSERT_EQ(Sink.Lines.size(), 1u);
        EXPECT_EQ(Sink.Lines[0].Worker, Abonent(c.Abonent).Worker);
        EXPECT_EQ(Sink.Lines[0].Text, c.Report);
        const double delay = WholeSecondsTo(firstStep, Sink.Lines[0]);
        EXPECT_GE(delay, c.Least);
        EXPECT_LE(delay, c.Greatest);
        ExpectFinished(c.Abonent);
    }
}

// ---------------------------------------------------------------- the track barrier

TEST_F(StationTasks, TheOperatorWaitsForTheBarrierAndReportsOnTheTickItChanges)
{
    struct TCase {
        const char* Name;
        // What the trainee does at the panel while the operator waits. It is applied to the
        // section directly, without passing through the task.
        std::function<void(TSection&)> Trainee;
        std::string Report;
    };
    const TCase cases[] = {
        {"switched on at the panel", [](TSection& s) { s.SwitchBarrierOn(); }, "Путь 7П ограждён."},
        {"request withdrawn", [](TSection& s) { s.ClearBarrier(); }, "Путь 7П не ограждён!"},
        // A barrier that is on is reported as on, even without its request flag.
        {"on without the request", [](TSection& s) {
             s.ExcludeFlags(sfBarrierRequested);
             s.IncludeFlags(sfBarrierOn);
         }, "Путь 7П ограждён."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        TTask& task = Order(0, WagonPoint, {"23"});
        // The first step only requests the barrier. Switching it on is left to the trainee, so
        // sfBarrierOn must still be off afterwards.
        RunStep(task);
        EXPECT_TRUE(Siding().HasAnyFlag(sfBarrierRequested));
        EXPECT_FALSE(Siding().HasAnyFlag(sfBarrierOn));
        // Runs the clock past the first look of the waiting step. Nothing has changed at the
        // panel, so nothing is said and the task does not move on.
        RunStep(task);
        // Past its moment the waiting step looks on every tick; the operator stays busy.
        RunFor(60);
        EXPECT_TRUE(Sink.Lines.empty());
        ASSERT_EQ(List().GetTaskCount(), 1);
        EXPECT_EQ(task.Step, 1);
        EXPECT_TRUE(Busy(WagonPoint));
        c.Trainee(Siding());
        // The trainee's action takes no game time, so this is also the time of the change. The
        // report must come on the single tick that follows, and 1.5 ticks as the upper bound
        // leaves room for rounding.
        const TDateTime changed = G().CurrentDateTime;
        TickOnce();
        ASSERT_EQ(Sink.Lines.size(), 1u);
        EXPECT_EQ(Sink.Lines[0].Text, c.Report);
        EXPECT_GT(Sink.Lines[0].Time, changed);
        EXPECT_LT(SecondsBetween(changed, Sink.Lines[0].Time), Tick * 1.5);
        ExpectFinished(WagonPoint);
    }
}

// The counterpart of the test above: here the barrier is on before the waiting step first looks.
// The operator still keeps to his delay and does not speak on the tick of the change.
TEST_F(StationTasks, ABarrierSwitchedOnEarlyIsReportedWhenTheOperatorLooks)
{
    TTask& task = Order(0, WagonPoint, {"23"});
    RunStep(task);
    Siding().SwitchBarrierOn();
    const TDateTime looks = task.ActualDateTime;
    RunStep(task);
    ASSERT_EQ(Sink.Texts(), (std::vector<std::string>{"Путь 7П ограждён."}));
    EXPECT_GT(Sink.Lines[0].Time, looks);
    ExpectFinished(WagonPoint);
}

// ---------------------------------------------------------------- seals

TEST_F(StationTasks, TheFitterSealsTheCapsInGridOrderAndPassesOverAHeldButton)
{
    // Three register caps without a seal; the first in grid order is open and held down.
    Cell(7, 9).SetLayerPhase(3, spCapClosed);
    Cell(62, 9).SetLayerPhase(3, spOpen);
    Cell(62, 5).SetLayerPhase(3, spOpen);
    Panel().PressedCell = TSmallPoint{62, 5};

    TTask& task = Order(7, SignalFitter);
    RunStep(task);
    // The count comes first, then one column and row pair for each cap. Grid order goes by row and
    // then by column: (62, 5) comes before (7, 9), and that before (62, 9) in the same row.
    EXPECT_EQ(task.Data, (TStringList{"3", "62", "5", "7", "9", "62", "9"}));
    ASSERT_EQ(Sink.Texts(), (std::vector<std::string>{"Всего отсутствует пломб: 3. Приступаю к их навешиванию"}));
    EXPECT_EQ(Sink.Lines[0].Worker, 3);

    RunStep(task);   // (62, 5): held
    // Passing over a button drops its pair but leaves the count at 3. The count is of buttons
    // without a seal, not of pairs still to visit, and this is how the closing line later knows
    // that one was left.
    EXPECT_EQ(task.Data, (TStringList{"3", "7", "9", "62", "9"}));
    EXPECT_EQ(Cell(62, 5).GetLayerFrame(3), 1);
    const TDateTime passedOver = G().CurrentDateTime;
    EXPECT_GE(SecondsBetween(passedOver, task.ActualDateTime), 4 - 1e-6);
    EXPECT_LE(SecondsBetween(passedOver, task.ActualDateTime), 5 + 1e-6);
    Panel().PressedCell = NoCell;   // released later: the fitter does not come back to it

    RunStep(task);   // (7, 9)
    EXPECT_EQ(task.Data, (TStringList{"2", "62", "9"}));
    EXPECT_EQ(Cell(7, 9).GetLayerFrame(3), spSealed);
    // The seal's time is the game time of the tick that hung it, which is also the present time,
    // as RunStep stops on that tick.
    EXPECT_EQ(Cell(7, 9).SealDateTime, G().CurrentDateTime);
    const TDateTime sealed = G().CurrentDateTime;
    EXPECT_GE(SecondsBetween(sealed, task.ActualDateTime), 15 - 1e-6);
    EXPECT_LE(SecondsBetween(sealed, task.ActualDateTime), 19 + 1e-6);

    RunStep(task);   // (62, 9), the last one
    // Only the count is left, and the 1 stands for the button passed over. With no pair to visit
    // the task moves to its closing step.
    EXPECT_EQ(task.Data, (TStringList{"1"}));
    EXPECT_EQ(task.Step, 2);
    EXPECT_EQ(Cell(62, 9).GetLayerFrame(3), spSealed);
    EXPECT_EQ(Cell(62, 5).GetLayerFrame(3), spOpen);

    RunStep(task);
    ASSERT_EQ(Sink.Lines.size(), 2u);
    EXPECT_EQ(Sink.Lines[1].Text, "Опломбирование кнопок на пульте закончено. По причине использования в настоящий "
                                  "момент не опломбировано кнопок: 1.");
    ExpectFinished(SignalFitter);
}

TEST_F(StationTasks, EverySealHungEndsWithThePlainClosingLine)
{
    Cell(2, 22).SetLayerPhase(3, spCapClosed);
    // The working list is the fitter's own, whatever the order carried.
    Order(7, SignalFitter, {"5", "2", "22"});
    // The limit of 300 s of game time makes a task that does not end fail the checks below instead
    // of looping for good.
    while (List().GetTaskCount() > 0 && G().CurrentDateTime < OrderTime + hv::SecondsToDays(300))
        TickOnce();
    EXPECT_EQ(Sink.Texts(), (std::vector<std::string>{"Всего отсутствует пломб: 1. Приступаю к их навешиванию",
                                                       "Опломбирование кнопок на пульте закончено."}));
    EXPECT_EQ(Cell(2, 22).GetLayerFrame(3), spSealed);
    ExpectFinished(SignalFitter);
}

// Starts the task at the step that hangs seals, with lists the counting step would not have
// written. Each must be worked through to the closing line without changing the capless button and
// without the task getting stuck.
TEST_F(StationTasks, ASavedListThatNamesNoCapHangsNoSeal)
{
    // (0, 0) is no cell of the demo panel and (29, 9) a train button without a cap.
    struct TCase {
        const char* Name;
        TStringList Data;
    };
    const TCase cases[] = {
        {"outside the grid", {"2", "500", "-3", "7", "9"}},
        {"a button without a cap", {"2", "29", "9", "7", "9"}},
        {"no number", {"2", "x", "", "7", "9"}},
        {"a row missing", {"1", "7"}},
        {"nothing left", {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        ASSERT_NE(Panel().GetCell(29, 9), nullptr);
        // A copy, not a pointer, so that the phase before the step can still be compared after it.
        const TSubBlockLayer before = *Cell(29, 9).GetLayer(3);
        TTask& task = Order(7, SignalFitter, c.Data);
        // Skips the counting step, which would replace the prepared list with one of its own.
        task.Step = 1;
        // Takes just the first entry of the list, so the checks on (29, 9) come right after the
        // step that named it. The loop further down runs whatever remains.
        RunStep(task);
        EXPECT_EQ(Cell(29, 9).GetLayer(3)->Phase, before.Phase);
        EXPECT_EQ(Cell(29, 9).SealDateTime, 0.0);
        while (List().GetTaskCount() > 0 && G().CurrentDateTime < OrderTime + hv::SecondsToDays(300))
            TickOnce();
        ExpectFinished(SignalFitter);
        ASSERT_EQ(Sink.Lines.size(), 1u);
        // rfind with start position 0 tests only whether the text begins this way. The closing
        // line may go on with a number of unsealed buttons, which depends on the count in the
        // damaged list.
        EXPECT_EQ(Sink.Lines[0].Text.rfind("Опломбирование кнопок на пульте закончено.", 0), 0u);
    }
}

// ---------------------------------------------------------------- the secondary clock

TEST_F(StationTasks, TheClockIsRepairedThenWoundOnAMinutePerSecond)
{
    SecondaryClock().IncludeFlags(ckBroken);
    SecondaryClock().Hour = 19;
    SecondaryClock().Minute = 45;
    TTask& task = Order(8, ClockFitter);
    RunStep(task);
    ASSERT_EQ(Sink.Texts(), (std::vector<std::string>{"Приступаю к ремонту вторичных часов."}));
    EXPECT_TRUE(SecondaryClock().HasAllFlags(ckBroken | ckRepairing));
    const TDateTime begun = Sink.Lines[0].Time;

    RunStep(task);
    ASSERT_EQ(Sink.Lines.size(), 2u);
    EXPECT_EQ(Sink.Lines[1].Text, "Вторичные часы отремонтированы. Выставляю точное время.");
    const double repair = WholeSecondsTo(begun, Sink.Lines[1]);
    EXPECT_GE(repair, 350);
    EXPECT_LE(repair, 579);
    EXPECT_FALSE(SecondaryClock().HasAnyFlag(ckRepairing));
    EXPECT_TRUE(SecondaryClock().HasAnyFlag(ckBroken));
    // Still broken: its own step has not moved it while it was being repaired.
    EXPECT_EQ(SecondaryClock().Minute, 45);

    const TDateTime repaired = Sink.Lines[1].Time;
    while (List().GetTaskCount() > 0 && G().CurrentDateTime < repaired + hv::SecondsToDays(120))
        TickOnce();
    ASSERT_EQ(Sink.Lines.size(), 3u);
    EXPECT_EQ(Sink.Lines[2].Text, "Вторичные часы исправны и показывают точное время.");
    EXPECT_TRUE(SecondaryClock().ShowsGameTime());
    EXPECT_FALSE(SecondaryClock().HasAnyFlag(ckBroken | ckRepairing));
    // 10..14 s before the first minute, a second for each further one, 2..4 s to the report.
    const int wound = (SecondaryClock().Hour * 60 + SecondaryClock().Minute) - (19 * 60 + 45);
    // If the clock ends at 20:10, 25 minutes were wound from 19:45. The span must then be more
    // than 10 + 24 + 2 = 36 s and less than 14 + 24 + 4 + 1 = 43 s. The extra second leaves room
    // for steps that run on the tick after their moment.
    const double winding = SecondsBetween(repaired, Sink.Lines[2].Time);
    EXPECT_GT(winding, 10 + (wound - 1) + 2);
    EXPECT_LT(winding, 14 + (wound - 1) + 4 + 1);
    ExpectFinished(ClockFitter);
}

TEST_F(StationTasks, ABrokenClockOnTheRightTimeIsLeftAsItIs)
{
    TTask& task = Order(8, ClockFitter);
    // Stopped on the minute that the game clock will show when the fitter looks.
    RunToJustBefore(task.ActualDateTime);
    // The look comes on the first tick after the due moment. Decoding half a tick later avoids
    // taking the previous minute when the due moment lies just before a full one.
    const auto looks = hv::DecodeDateTime(task.ActualDateTime + hv::SecondsToDays(Tick / 2));
    SecondaryClock().IncludeFlags(ckBroken);
    SecondaryClock().Hour = static_cast<uint8_t>(looks.Hour);
    SecondaryClock().Minute = static_cast<uint8_t>(looks.Minute);
    RunPast(task.ActualDateTime);
    EXPECT_EQ(Sink.Texts(), (std::vector<std::string>{"Вторичные часы показывают точное время."}));
    // Compared as a whole: the fitter has neither begun a repair nor taken away the broken flag,
    // though the clock is still out of order.
    EXPECT_EQ(SecondaryClock().Flags, ckBroken);
    ExpectFinished(ClockFitter);
}

// ---------------------------------------------------------------- the crossing's gates

TEST_F(StationTasks, TheKeeperReportsTheCrossingClosedOnTheTickItCloses)
{
    // The keeper's first step only begins the closing. The crossing closes by itself at its
    // ActivationDateTime, and the task has to notice that by looking.
    TTask& task = Order(15, CrossingKeeper, {"0"});
    RunStep(task);
    EXPECT_TRUE(Zarechny().HasAnyFlag(crClosedByKeeper));
    EXPECT_FALSE(Zarechny().HasAnyFlag(crClosed));
    const TDateTime closes = Zarechny().ActivationDateTime;
    EXPECT_NEAR(SecondsBetween(G().CurrentDateTime, closes), 30, 1e-3);
    EXPECT_EQ(task.AttemptCounter, 14);

    // The looks begin 4 s after the start of the 30 s closing, which leaves about 26 s, or some
    // 260 ticks. That is far more than the 14 the counter began with, so it runs down through zero
    // and below -1 while the keeper goes on waiting.
    RunToJustBefore(closes);
    EXPECT_TRUE(Sink.Lines.empty());
    EXPECT_TRUE(Busy(CrossingKeeper));
    // Looked on every tick from 4 s after closing began; the count of looks is no limit.
    EXPECT_LT(task.AttemptCounter, -1);
    // RunPast stops on the first tick later than the closing moment. The report found below was
    // therefore spoken on that same tick.
    RunPast(closes);
    ASSERT_EQ(Sink.Texts(), (std::vector<std::string>{"Переезд Заречный для движения автотранспорта закрыт."}));
    EXPECT_EQ(Sink.Lines[0].Worker, 5);
    EXPECT_TRUE(Zarechny().HasAnyFlag(crClosed));
    ExpectFinished(CrossingKeeper);
}

TEST_F(StationTasks, AKeeperWaitingWithAnyCountOfLooksKeepsCounting)
{
    TTask& task = Order(15, CrossingKeeper, {"0"});
    RunStep(task);
    // A saved file may hold the least count there is; the looks go on without wrapping round.
    task.AttemptCounter = std::numeric_limits<int32_t>::min();
    // Five seconds in all pass here, well within the 30 s of closing, so the crossing is still
    // open and the task is sure to be looking. Counting down from the least int32_t would
    // overflow, so the counter must stay where it is.
    RunStep(task);
    RunFor(1);
    EXPECT_EQ(task.AttemptCounter, std::numeric_limits<int32_t>::min());
    EXPECT_TRUE(Busy(CrossingKeeper));
}

// The keeper gives up his own hold at the first step. Whether the crossing then opens depends on
// what else holds it, and the second step words its report by the hold it finds.
TEST_F(StationTasks, TheKeeperOpensTheCrossingWhenNothingElseHoldsIt)
{
    struct TCase {
        const char* Name;
        std::function<void(TCrossing&)> Hold;
        // The lines expected in the chat. An empty list means that the task ends in silence.
        std::vector<std::string> Said;
        bool StaysClosed;
    };
    const TCase cases[] = {
        {"only the keeper held it", nullptr, {"Переезд Заречный для движения автотранспорта открыт."}, false},
        {"the officer's latch", [](TCrossing& c) { c.IncludeFlags(crClosedByOfficer); },
         {OfficerPost + ", переезд Заречный остаётся замкнутым Вами."}, true},
        {"an approach", [](TCrossing& c) { c.SetApproach1(0, true); },
         {"Переезд Заречный остаётся замкнутым участком приближения."}, true},
        // Held for a reason the keeper has no words for: he is freed without a message.
        {"a manual closure", [](TCrossing& c) { c.IncludeFlags(crManualClosure); }, {}, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        // The flags are set directly, so the crossing counts as closed from the start and the
        // closing time need not be run through.
        Zarechny().IncludeFlags(crClosedByKeeper | crClosed);
        if (c.Hold)
            c.Hold(Zarechny());
        TTask& task = Order(16, CrossingKeeper, {"0"});
        RunStep(task);
        EXPECT_FALSE(Zarechny().HasAnyFlag(crClosedByKeeper));
        EXPECT_TRUE(Sink.Lines.empty());
        RunStep(task);
        EXPECT_EQ(Sink.Texts(), c.Said);
        EXPECT_EQ(Zarechny().HasAnyFlag(crClosed), c.StaysClosed);
        ExpectFinished(CrossingKeeper);
    }
}

// ---------------------------------------------------------------- orders naming nothing

TEST_F(StationTasks, AnOrderNamingNoObjectFinishesAtOnceWithoutAWord)
{
    struct TCase {
        uint16_t Kind;
        TStringList Data;
    };
    // The rows cover an index past the last object, a negative one, text that is not a number, an
    // empty string, a number too large for 32 bits and a missing parameter. Each must end the
    // order in the same way, without touching the panel.
    const TCase cases[] = {
        {0, {"30"}}, {0, {"-1"}}, {0, {}}, {1, {"x"}}, {1, {"99999999999"}},
        {13, {"1"}}, {14, {""}}, {15, {"-1"}}, {16, {"7"}}, {16, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.Kind << " data " << hv::StringListText(c.Data));
        SetUp();
        TTask& task = Order(c.Kind, WagonPoint, c.Data);
        RunStep(task);
        EXPECT_TRUE(Sink.Lines.empty());
        ExpectFinished(WagonPoint);
        // Nothing of the panel was touched.
        EXPECT_EQ(Siding().Flags & (sfBarrierOn | sfBarrierRequested), 0u);
        EXPECT_EQ(Zarechny().Flags, 0u);
    }
}

// A saved document may hold a step number that the kind does not know. The task must end and free
// its subscriber; otherwise it would stay in the list and keep him busy.
TEST_F(StationTasks, AStepTheKindDoesNotHaveFinishesTheTask)
{
    for (uint16_t kind : {0, 1, 4, 5, 6, 7, 8, 13, 14, 15, 16}) {
        SCOPED_TRACE(kind);
        SetUp();
        // For the crossing kinds "0" names a real crossing, so there it is the unknown step that
        // ends the task and not a bad parameter.
        TTask& task = Order(kind, WagonPoint, {"0"});
        task.Step = 9;
        RunStep(task);
        EXPECT_TRUE(Sink.Lines.empty());
        ExpectFinished(WagonPoint);
    }
}

// ---------------------------------------------------------------- saved mid-way

struct TMidwayCase {
    const char* Name;
    uint16_t Kind;
    uint16_t Abonent;
    TStringList Data;
    std::function<void(StationTasks&)> Prepare;
    // How many steps to run before the game is saved. For the clock, 4 means the repair begun, the
    // repair done and two minutes wound, so the save falls in the middle of the winding.
    int StepsBeforeSaving;
    std::function<void(StationTasks&)> AfterReopening;   // what the trainee does then, if anything
    std::string LastLine;
};

// Compares the task before saving and after reopening field by field, then lets it run to its end
// in the new game. The last line shows that the restored step and data are enough to finish the
// order.
TEST_F(StationTasks, ATaskSavedMidwayContinuesAtTheSameStepInTheReopenedGame)
{
    const std::vector<TMidwayCase> cases = {
        {"operator waiting for the barrier", 0, WagonPoint, {"23"}, nullptr, 2,
         [](StationTasks& t) { t.Siding().SwitchBarrierOn(); }, "Путь 7П ограждён."},
        {"fitter between two seals", 7, SignalFitter, {}, [](StationTasks& t) {
             t.Cell(7, 9).SetLayerPhase(3, spCapClosed);
             t.Cell(62, 9).SetLayerPhase(3, spCapClosed);
         }, 2, nullptr, "Опломбирование кнопок на пульте закончено."},
        {"keeper waiting for the gates", 15, CrossingKeeper, {"0"}, nullptr, 2, nullptr,
         "Переезд Заречный для движения автотранспорта закрыт."},
        {"fitter winding the clock", 8, ClockFitter, {}, [](StationTasks& t) {
             t.SecondaryClock().IncludeFlags(ckBroken);
             t.SecondaryClock().Hour = 19;
         }, 4, nullptr, "Вторичные часы исправны и показывают точное время."},
    };
    for (const TMidwayCase& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        if (c.Prepare)
            c.Prepare(*this);
        // A pointer and not a reference, because after reopening it has to be set to the new
        // game's task.
        TTask* task = &Order(c.Kind, c.Abonent, c.Data);
        for (int i = 0; i < c.StepsBeforeSaving; ++i)
            RunStep(*task);
        ASSERT_EQ(List().GetTaskCount(), 1);
        // These are copies, since the task they come from is gone once the saved game has been
        // opened.
        const int32_t step = task->Step;
        const TDateTime due = task->ActualDateTime;
        const int32_t attempts = task->AttemptCounter;
        const TStringList data = task->Data;
        // The sink keeps its lines over the reopening, so a larger count at the end proves that
        // the reopened task itself spoke.
        const size_t said = Sink.Lines.size();

        task = ReopenWithTask();
        ASSERT_NE(task, nullptr);
        EXPECT_EQ(task->Step, step);
        // The moment comes back as the document's decimal text holds it.
        EXPECT_NEAR(SecondsBetween(due, task->ActualDateTime), 0, 1e-3);
        EXPECT_EQ(task->AttemptCounter, attempts);
        EXPECT_EQ(task->Data, data);
        EXPECT_TRUE(Busy(c.Abonent));

        if (c.AfterReopening)
            c.AfterReopening(*this);
        const TDateTime reopened = G().CurrentDateTime;
        // Long enough for the clock row: the hands start an hour back and are wound one minute per
        // second, which takes a little over a minute. The limit also stops a task that never ends.
        while (List().GetTaskCount() > 0 && G().CurrentDateTime < reopened + hv::SecondsToDays(600))
            TickOnce();
        ASSERT_GT(Sink.Lines.size(), said);
        EXPECT_EQ(Sink.Lines.back().Text, c.LastLine);
        EXPECT_EQ(Sink.Lines.back().Worker, Abonent(c.Abonent).Worker);
        ExpectFinished(c.Abonent);
    }
}

}  // namespace

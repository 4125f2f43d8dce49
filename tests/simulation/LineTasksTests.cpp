// The neighbours' line orders: the automatic block's reversal and the consent to it, and the
// assent, its cancellation, its use and the arrival of the semi-automatic block, played on a
// small station against the game clock in 0.1 s ticks, with the chat recorded line by line.

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <stdexcept>
#include <memory>
#include <string>
#include <vector>

#include "GameTestSupport.h"
#include "model/EC.h"
#include "model/Region.h"
#include "model/Section.h"
#include "simulation/LineTasks.h"

using namespace gametest;

namespace {

// Берёзовая (post 0) is the trainee's station. Post 1 is the autoblock line to Ольховка (post 2),
// with two tracks: odd runs from Берёзовая to Ольховка. Post 3 is the assent-block line from
// Липки (post 4) to Берёзовая, with one track: odd runs from Липки to Берёзовая, so its direction
// towards the neighbour is even.
const char* const StationPanel =
    R"(<Pult Width="1" Height="1" Interval5Sec="5" Interval6Sec="6" Interval15Sec="15" Interval60Sec="60" )"
    R"(Interval210Sec="210"><Cells/><Sections>)"
    R"(<Section ID="0" Name="1П" EC="1" Region="0"/>)"
    R"(<Section ID="1" Name="2П" EC="1" Region="1"/>)"
    R"(<Section ID="2" Name="3П" EC="3" Region="0"/>)"
    R"(</Sections><Signals/><Switches/><ECs>)"
    R"(<EC ID="0" Name="Берёзовая"><Regions/><Ammeter/></EC>)"
    R"(<EC ID="1" Name="Берёзовая - Ольховка" ECType="1" Station1="0" Station2="2"><Regions>)"
    R"(<Region ID="0" Name="I путь"/><Region ID="1" Name="II путь"/></Regions><Ammeter/></EC>)"
    R"(<EC ID="2" Name="Ольховка"><Regions/><Ammeter/></EC>)"
    R"(<EC ID="3" Name="Липки - Берёзовая" ECType="2" Station1="4" Station2="0"><Regions>)"
    R"(<Region ID="0" Name="I путь"/></Regions><Ammeter/></EC>)"
    R"(<EC ID="4" Name="Липки"><Regions/><Ammeter/></EC>)"
    R"(</ECs><Crossings/><Joints/><Labels/><Banners/><Diesel/><Clock/></Pult>)";

// The order of the elements matters: Open binds the subscribers to workers 1 and 2 by position, so
// Ольховка's officer must stay second and Липки's third.
const char* const StationWorkers =
    R"(<Workers><Worker Surname="Соколова" Post="ДСП ст. Берёзовая"/>)"
    R"(<Worker Surname="Лебедев" Post="ДСП ст. Ольховка"/><Worker Surname="Зайцева" Post="ДСП ст. Липки"/></Workers>)";

// Post of worker 0, the trainee. The tasks address him by this text, so the expected phrases are
// built from it.
const std::string Officer = "ДСП ст. Берёзовая";
// A line with several tracks is spoken of as the line post's name followed by the region's name in
// brackets. Both parts must match StationPanel letter for letter.
const std::string Track1 = "Берёзовая - Ольховка (I путь)";
const std::string Track2 = "Берёзовая - Ольховка (II путь)";
const std::string LipkiLine = "Липки - Берёзовая";   // one track: the post's name alone

// Builds the test document from the shared base game by swapping its panel and its empty worker
// list for the station above. The base text must contain a "<Pult " element, since the result of
// that search is used unchecked.
std::string StationGameXml()
{
    std::string text = BaseGameXml();
    const size_t begin = text.find("<Pult ");
    const size_t close = text.find("</Pult>", begin);
    // The base panel may be a full element or a self-closed one. The added 7 is the length of
    // "</Pult>" and the 2 that of "/>", so the cut ends just past the element in either form.
    const size_t end = close != std::string::npos ? close + 7 : text.find("/>", begin) + 2;
    text.replace(begin, end - begin, StationPanel);
    return ReplaceOnce(text, "<Workers />", StationWorkers);
}

// Both staffs in their locks, which an ordinary reversal needs: with only rgStaffLock2 set the
// neighbour answers as if the track were occupied.
constexpr uint32_t StaffsIn = rgStaffLock1 | rgStaffLock2;

// The subscribers: 0 answers for Ольховка (worker 1), 1 for Липки (worker 2).
constexpr uint16_t Olkhovka = 0;
constexpr uint16_t Lipki = 1;
// The four lines of an order's data are the neighbour's post, the line post, the track's index
// within that post and "1" for the auxiliary mode. So {"2", "1", "0", "1"} means Ольховка, line
// post 1, track I, auxiliary.
const TStringList OlkhovkaTrack1 = {"2", "1", "0", "0"};
const TStringList OlkhovkaTrack1Aux = {"2", "1", "0", "1"};
const TStringList OlkhovkaTrack2 = {"2", "1", "1", "0"};
const TStringList LipkiTrack = {"4", "3", "0", "0"};

// A chat line with the game seconds since the order at which it was said.
struct TChatLine {
    // Index into the game's workers, so 1 is Ольховка's officer and 2 is that of Липки.
    int Worker;
    std::string Text;
    double At;
};

// Stands in for the telephone window and keeps what the game sends to it. Each line is stamped
// through Now, which must be set before the first message, because calling an empty std::function
// throws.
class TTimedTelephone : public ITelephoneSink {
public:
    void AddMessage(int worker, const std::string& text) override { Lines.push_back({worker, text, Now()}); }
    // Keeps the calls in order rather than the last state, so a test can prove that a button was
    // disabled once and enabled once.
    void EnableAbonentButton(int abonent, bool enabled) override { Buttons.emplace_back(abonent, enabled); }
    bool GetChatText(std::string&) const override { return false; }

    std::function<double()> Now;
    std::vector<TChatLine> Lines;
    std::vector<std::pair<int, bool>> Buttons;
};

// Owns one game and drives it by hand. A test sets the region flags, places an order and then
// ticks. Seconds() measures from the latest order, and the sink stamps its lines with the same
// measure, so chat times and returned times can be subtracted from each other.
class LineTasks : public ::testing::Test {
protected:
    // Table tests also call this at the start of each case, because gtest runs it only once per
    // test. It therefore has to reset everything a previous case may have left: the recorded lines
    // and buttons, the tick count and the order time.
    void SetUp() override
    {
        Sink.Lines.clear();
        Sink.Buttons.clear();
        Ticks = 0;
        OrderedAt = Morning;
        Open(StationGameXml());
    }

    // Shared by a fresh start and a reopen, so it leaves Ticks, OrderedAt and the recorded lines
    // alone. The sink, the seed and the workers of the subscribers are set again on each new game
    // object. The fixed seed makes the drawn delays repeat from run to run.
    void Open(const std::string& text)
    {
        GameObject.reset();   // the fresh game becomes the open one
        GameObject = LoadGameText(text);
        GameObject->SetTelephoneSink(&Sink);
        GameObject->SeedRandom(11);
        G().Telephone().GetAbonent(Olkhovka)->Worker = 1;
        G().Telephone().GetAbonent(Lipki)->Worker = 2;
        // The lambda goes through the fixture and not through a particular game, so it keeps
        // giving the right time after GameObject is replaced.
        Sink.Now = [this] { return Seconds(); };
    }

    // The whole game goes through its text document and is read into a fresh game, as a save and
    // a reopen do; the clock carries on where it was.
    void SaveAndReopen()
    {
        // The text must be taken before Open, which destroys the game that G() refers to.
        const std::string text = SaveGameText(G());
        Open(text);
    }

    TGame& G() { return *GameObject; }
    // The second argument is the track's index within the line post, the same number as the third
    // line of an order's data.
    TRegion& Region(int post, int i) { return *G().Pult().GetEC(post)->GetRegion(i); }
    TRegion& Olkhovka1() { return Region(1, 0); }
    TRegion& LipkiRegion() { return Region(3, 0); }

    // The order as the dialog gives it: made, then its parameters appended.
    TTask& Order(uint16_t kind, uint16_t abonent, const TStringList& data)
    {
        // Moves the zero point of Seconds(). Two orders placed with no tick between them share the
        // same zero.
        OrderedAt = G().CurrentDateTime;
        // The class is chosen from the kind alone, as the data arrive only after the task is made.
        // A refused order throws, because gtest's fatal assertions cannot be used in a function
        // that returns a value.
        TTask* task = G().Tasks().AddTask(MakeTaskIdent(kind, abonent));
        if (!task)
            throw std::logic_error("no task made");
        task->Data = data;
        return *task;
    }

    // Uses GameObject directly because G() is not const.
    double Seconds() const { return SecondsBetween(OrderedAt, GameObject->CurrentDateTime); }

    // One tick of 0.1 s, as the game's own tick: the panel steps, then the tasks run.
    void Tick()
    {
        // The clock is computed from a whole tick count and not by adding 0.1 s each time, so
        // rounding errors do not pile up over a long run. It is set before the panel and the tasks
        // run, so both see the same moment.
        ++Ticks;
        G().CurrentDateTime = Morning + hv::SecondsToDays(Ticks * 0.1);
        G().Pult().Step();
        G().Tasks().Tick();
    }

    void RunFor(double seconds)
    {
        // Half a tick is taken off so that rounding cannot add or drop one. For 5 s from zero the
        // bound is 4.95: the loop still ticks at 4.9 and stops at 5.0, which is 50 ticks.
        const double until = Seconds() + seconds - 0.05;
        while (Seconds() < until)
            Tick();
    }

    // Ticks until the condition holds; the seconds since the order then, or -1 after the limit.
    double RunUntil(const std::function<bool()>& done, double limit = 60)
    {
        // The condition is tested before the first tick, so one that already holds returns without
        // moving the clock. The limit counts from the order, not from this call. The -1 lies below
        // any range the tests expect, so a timeout fails in ExpectDrawnGap.
        while (!done()) {
            if (Seconds() > limit)
                return -1;
            Tick();
        }
        return Seconds();
    }

    double RunUntilFinished(double limit = 60)
    {
        // Waits for the task list to empty, so with several orders pending it runs until the last
        // of them is done.
        return RunUntil([this] { return G().Tasks().GetTaskCount() == 0; }, limit);
    }

    // Drops the speaker and the time, for tests where the exact list of phrases is enough.
    // Comparing the whole list also catches an extra line.
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const TChatLine& line : Sink.Lines)
            texts.push_back(line.Text);
        return texts;
    }

    bool Busy(uint16_t abonent) { return G().Telephone().GetAbonent(abonent)->HasAnyFlag(abBusy); }

    // Declared before GameObject because members are destroyed in reverse order.
    TTimedTelephone Sink;   // outlives the game that speaks into it
    std::unique_ptr<TGame> GameObject;
    TDateTime OrderedAt = Morning;
    long long Ticks = 0;
};

// Lo..hi whole seconds after From, over Hops timed steps: each step is acted on in the first tick
// strictly after its moment, and the next one is timed from that tick, so each may add a tick.
void ExpectDrawnGap(double from, double at, int lo, int hi, int hops = 1)
{
    // The 0.01 absorbs rounding in the date arithmetic. For a draw of 2..5 s with one hop the
    // accepted gap runs from 1.99 to 5.11 s.
    EXPECT_GE(at - from, lo - 0.01);
    EXPECT_LE(at - from, hi + 0.1 * hops + 0.01);
}

// --- the catalogue makes these classes ---

TEST_F(LineTasks, TheCatalogueMakesTheLineClasses)
{
    // Only the dynamic type matters here: no tick is run, so none of the six orders acts, though
    // several share a subscriber.
    EXPECT_NE(dynamic_cast<TReverseAutoblockTask*>(&Order(2, Olkhovka, OlkhovkaTrack1)), nullptr);
    EXPECT_NE(dynamic_cast<TReverseAutoblockQueryTask*>(&Order(3, Olkhovka, OlkhovkaTrack1)), nullptr);
    EXPECT_NE(dynamic_cast<TAssentGivingTask*>(&Order(9, Lipki, LipkiTrack)), nullptr);
    EXPECT_NE(dynamic_cast<TAssentCancellationTask*>(&Order(10, Lipki, LipkiTrack)), nullptr);
    EXPECT_NE(dynamic_cast<TAssentUsingTask*>(&Order(11, Lipki, LipkiTrack)), nullptr);
    EXPECT_NE(dynamic_cast<TArrivalGivingTask*>(&Order(12, Lipki, LipkiTrack)), nullptr);
}

// --- kind 2: the neighbour turns the automatic block towards the trainee ---

TEST_F(LineTasks, ReverseIsRefusedAtOnceWhenItCannotStart)
{
    // In each of these cases the neighbour speaks once, the region's flags stay as they were and
    // the subscriber is freed. The auxiliary row shows that the direction is checked before the
    // mode: no button is asked for when the block already stands the right way.
    struct TCase {
        const char* What;
        uint32_t Flags;
        bool Occupied;   // the track's block section
        TStringList Data;
        std::string Says;
    };
    // One phrase serves three causes: axles on the section, a staff out of its lock and a route
    // set onto the track.
    const std::string occupied =
        "Перегон " + Track1 + " показывает занятость. Необходимо использовать вспомогательный режим.";
    const TCase cases[] = {
        {"already from the neighbour", rgEven | StaffsIn, false, OlkhovkaTrack1,
         "Автоблокировка на перегоне " + Track1 + " стоит на отправление от меня."},
        {"from the neighbour, auxiliary asked", rgEven | StaffsIn, false, OlkhovkaTrack1Aux,
         "Автоблокировка на перегоне " + Track1 + " стоит на отправление от меня."},
        {"no direction", StaffsIn, false, OlkhovkaTrack1,
         "Автоблокировка на перегоне " + Track1 + " не может быть развёрнута"},
        {"the track is occupied", rgOdd | StaffsIn, true, OlkhovkaTrack1, occupied},
        {"the staff of the trainee's end is out", rgOdd | rgStaffLock2, false, OlkhovkaTrack1, occupied},
        {"a route leads onto the track", rgOdd | StaffsIn | rgOddRouteLocked, false, OlkhovkaTrack1, occupied},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        SetUp();
        Olkhovka1().Flags = c.Flags;
        G().Pult().GetSection(0)->AxleCount = c.Occupied ? 4 : 0;
        Order(2, Olkhovka, c.Data);
        const double finished = RunUntilFinished();
        // One hop only: the refusal is spoken and the task ended on the first timed step.
        ExpectDrawnGap(0, finished, 2, 5);
        ASSERT_EQ(Sink.Lines.size(), 1u);
        EXPECT_EQ(Sink.Lines[0].Text, c.Says);
        EXPECT_EQ(Sink.Lines[0].Worker, 1);
        EXPECT_EQ(Olkhovka1().Flags, c.Flags);
        EXPECT_FALSE(Busy(Olkhovka));
        // The subscriber's button goes off when the order is placed and comes back when it ends,
        // with no other call in between.
        EXPECT_EQ(Sink.Buttons, (std::vector<std::pair<int, bool>>{{Olkhovka, false}, {Olkhovka, true}}));
    }
}

// Follows the plain path on track II: a silent first delay, the turn itself, then the report.
TEST_F(LineTasks, ReverseWithoutConsentTurnsTheBlockAndReports)
{
    // The other track is occupied: only the ordered track's sections count.
    Region(1, 1).Flags = rgOdd | StaffsIn;
    // Section 0 lies on track I. If the task looked at the whole line instead of the ordered
    // track, it would refuse here.
    G().Pult().GetSection(0)->AxleCount = 4;
    Order(2, Olkhovka, OlkhovkaTrack2);
    const double started = RunUntil([&] { return Region(1, 1).HasAnyFlag(rgReverseToEven); });
    ExpectDrawnGap(0, started, 2, 5);
    // While the block is turning, neither direction flag is set. Only rgReverseToEven tells where
    // it is going.
    EXPECT_FALSE(Region(1, 1).HasAnyFlag(rgOdd | rgEven));
    EXPECT_TRUE(Sink.Lines.empty());
    const double turned = RunUntil([&] { return Region(1, 1).HasAnyFlag(rgEven); });
    // The turn takes 2 s and may end up to a tick late, so 1.99 to 2.11 s is accepted.
    EXPECT_NEAR(turned - started, 2.05, 0.06);
    RunUntilFinished();
    ASSERT_EQ(Sink.Lines.size(), 1u);
    EXPECT_EQ(Sink.Lines[0].Text, "Направление автоблокировки на перегоне " + Track2 + " изменено.");
    // The report is timed from the start of the turn, not from its end, and so comes after the 2 s
    // turn is over.
    ExpectDrawnGap(started, Sink.Lines[0].At, 3, 4);
    EXPECT_FALSE(Busy(Olkhovka));
}

// With rgAssent already set, the request phrase is skipped and the report is the only line. The
// turn uses the assent up: the final flags keep rgConsentRequired but not rgAssent.
TEST_F(LineTasks, ReverseAlreadyConsentedStartsAtOnce)
{
    Olkhovka1().Flags = rgOdd | StaffsIn | rgConsentRequired | rgAssent;
    Order(2, Olkhovka, OlkhovkaTrack1);
    RunUntilFinished();
    EXPECT_EQ(Texts(), std::vector<std::string>{"Направление автоблокировки на перегоне " + Track1 + " изменено."});
    EXPECT_EQ(Olkhovka1().Flags, rgEven | StaffsIn | rgConsentRequired);
}

// Nobody presses the button here. The task asks once, looks six times without a word and then
// reports failure, leaving the flags as they were.
TEST_F(LineTasks, ReverseWaitsSixChecksForTheTraineesConsent)
{
    Olkhovka1().Flags = rgOdd | StaffsIn | rgConsentRequired;
    Order(2, Olkhovka, OlkhovkaTrack1);
    RunUntil([&] { return !Sink.Lines.empty(); });
    EXPECT_EQ(Sink.Lines[0].Text, Officer + ", подтвердите смену направления автоблокировки нажатием кнопки.");
    const double asked = Sink.Lines[0].At;
    // Checks at 2, 4, .. 12 s after the request, then the report one second later.
    RunFor(asked + 12.95 - Seconds());
    EXPECT_EQ(Sink.Lines.size(), 1u);
    // All six checks are over but the report is still to come. The task waits for it at step 1,
    // whereas it stands at step 2 while checking.
    EXPECT_EQ(G().Tasks().GetTask(0)->Step, 1);
    // Covers the accumulated tick delays. Six checks and the report are seven hops, so the nominal
    // 13 s may stretch to 13.7 s.
    RunFor(0.8);
    ASSERT_EQ(Sink.Lines.size(), 2u);
    EXPECT_EQ(Sink.Lines[1].Text, "Смена направления автоблокировки на перегоне " + Track1 + " не прошла.");
    EXPECT_EQ(G().Tasks().GetTaskCount(), 0);
    EXPECT_EQ(Olkhovka1().Flags, rgOdd | StaffsIn | rgConsentRequired);
    EXPECT_FALSE(Busy(Olkhovka));
}

// The button is pressed 5 s after the request, between the second check and the third. The turn
// must wait for that third check and not start at the press.
TEST_F(LineTasks, ReverseTurnsAtTheCheckAfterTheTraineeConsents)
{
    Olkhovka1().Flags = rgOdd | StaffsIn | rgConsentRequired;
    Order(2, Olkhovka, OlkhovkaTrack1);
    RunUntil([&] { return !Sink.Lines.empty(); });
    const double asked = Sink.Lines[0].At;
    RunFor(5);
    // The trainee's station sends on this track, so its consent button sets the assent.
    Olkhovka1().AuxButton1Down(0);
    ASSERT_TRUE(Olkhovka1().HasAnyFlag(rgAssent));
    const double started = RunUntil([&] { return Olkhovka1().HasAnyFlag(rgReverseToEven); });
    ExpectDrawnGap(asked, started, 6, 6, 3);   // the third check, 2 s after the second
    RunUntilFinished();
    ASSERT_EQ(Sink.Lines.size(), 2u);
    EXPECT_EQ(Sink.Lines[1].Text, "Направление автоблокировки на перегоне " + Track1 + " изменено.");
    ExpectDrawnGap(started, Sink.Lines[1].At, 3, 4);
    EXPECT_EQ(Olkhovka1().Flags, rgEven | StaffsIn | rgConsentRequired);
}

// The auxiliary mode gets past an occupied track and a missing consent, but not past a route set
// onto the track. The neighbour acts only if one of his looks finds the trainee's button held.
TEST_F(LineTasks, AuxiliaryReverseTurnsOnlyWhileTheTraineeHoldsHisButton)
{
    struct TCase {
        const char* What;
        uint32_t Flags;
        bool Occupied;
        bool Holds;
        bool Turns;
    };
    const TCase cases[] = {
        {"held on an occupied track", rgOdd | StaffsIn, true, true, true},
        {"held while consent would be needed", rgOdd | StaffsIn | rgConsentRequired, false, true, true},
        {"never held", rgOdd | StaffsIn, false, false, false},
        {"held but a route leads onto the track", rgOdd | StaffsIn | rgOddRouteLocked, false, true, false},
    };
    const std::string asks =
        hv::FillFormat("%s, нажмите и удерживайте кнопку «Вспомогательный приём», соответствующую перегону %s, "
                       "до прохождения смены направления",
                       {Officer, Track1});
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        SetUp();
        Olkhovka1().Flags = c.Flags;
        G().Pult().GetSection(0)->AxleCount = c.Occupied ? 4 : 0;
        Order(2, Olkhovka, OlkhovkaTrack1Aux);
        RunUntil([&] { return !Sink.Lines.empty(); });
        ASSERT_EQ(Sink.Lines.size(), 1u);
        EXPECT_EQ(Sink.Lines[0].Text, asks);
        // Pressed in the very tick of the request, so the first look already finds the button
        // held.
        if (c.Holds)
            Olkhovka1().AuxButton2Down(0);
        RunUntilFinished();
        ASSERT_EQ(Sink.Lines.size(), 2u);
        const double gap = Sink.Lines[1].At - Sink.Lines[0].At;
        if (c.Turns) {
            EXPECT_EQ(Sink.Lines[1].Text, "Направление автоблокировки на перегоне " + Track1 + " изменено.");
            EXPECT_TRUE(Olkhovka1().HasAnyFlag(rgEven));
            EXPECT_FALSE(Olkhovka1().HasAnyFlag(rgAuxMode));
            // The lower bound is 3 + 3 s and the upper 5 + 4 s, with two hops of 0.1 s allowed on
            // top.
            ExpectDrawnGap(0, gap, 6, 9, 2);   // one look 3..5 s, then the report 3..4 s later
        } else {
            EXPECT_EQ(Sink.Lines[1].Text, "Смена направления автоблокировки на перегоне " + Track1 + " не прошла.");
            EXPECT_EQ(Olkhovka1().Flags & (rgOdd | rgEven), rgOdd);
            // The test never releases the button, so after a failure the auxiliary mode stays on
            // exactly where the trainee holds it. A completed turn clears it.
            EXPECT_EQ(Olkhovka1().HasAnyFlag(rgAuxMode), c.Holds);
            // That gives 13 to 21 s, plus up to 0.5 s for five hops.
            ExpectDrawnGap(0, gap, 4 * 3 + 1, 4 * 5 + 1, 5);   // four looks 3..5 s apart, then 1 s
        }
        EXPECT_FALSE(Busy(Olkhovka));
    }
}

// --- kind 3: the neighbour consents to the block being turned towards him ---

TEST_F(LineTasks, ConsentQueryAnsweredAtOnce)
{
    // Here the block stands towards the trainee and he wants it turned. Where no consent is
    // required, the neighbour only says yes, even with the track occupied, and sets no rgAssent.
    // Occupancy counts only once a consent is needed.
    struct TCase {
        const char* What;
        uint32_t Flags;
        bool Occupied;
        std::string Says;
    };
    const TCase cases[] = {
        {"no consent needed", rgEven | StaffsIn, false,
         "Разрешаю развернуть автоблокировку на перегоне " + Track1 + "."},
        {"no consent needed, track occupied", rgEven | StaffsIn, true,
         "Разрешаю развернуть автоблокировку на перегоне " + Track1 + "."},
        {"consent needed, track occupied", rgEven | StaffsIn | rgConsentRequired, true,
         "Перегон " + Track1 + " показывает занятость. Необходимо использовать вспомогательный режим."},
        {"already towards the neighbour", rgOdd | StaffsIn | rgConsentRequired, false,
         "Автоблокировка на перегоне " + Track1 + " стоит на приём ко мне."},
        {"no direction", StaffsIn | rgConsentRequired, false,
         "Автоблокировка на перегоне " + Track1 + " не может быть развёрнута"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        SetUp();
        Olkhovka1().Flags = c.Flags;
        G().Pult().GetSection(0)->AxleCount = c.Occupied ? 4 : 0;
        Order(3, Olkhovka, OlkhovkaTrack1);
        const double finished = RunUntilFinished();
        // The answer is spoken and the order closed on the same step, 4 to 5 s after it was
        // placed.
        ExpectDrawnGap(0, finished, 4, 5);
        EXPECT_EQ(Texts(), std::vector<std::string>{c.Says});
        EXPECT_EQ(Olkhovka1().Flags, c.Flags);
        EXPECT_FALSE(Busy(Olkhovka));
    }
}

// A consent is given without a word and taken back by the neighbour himself 6 to 8 s later if it
// is not used. The failure is reported 2 to 3 s after that, and the flags end as they began.
TEST_F(LineTasks, AConsentNotUsedInTimeLapses)
{
    Olkhovka1().Flags = rgEven | StaffsIn | rgConsentRequired;
    Order(3, Olkhovka, OlkhovkaTrack1);
    const double given = RunUntil([&] { return Olkhovka1().HasAnyFlag(rgAssent); });
    ExpectDrawnGap(0, given, 4, 5);
    EXPECT_TRUE(Sink.Lines.empty());
    const double lapsed = RunUntil([&] { return !Olkhovka1().HasAnyFlag(rgAssent); });
    ExpectDrawnGap(given, lapsed, 6, 8);
    RunUntilFinished();
    EXPECT_EQ(Texts(),
              std::vector<std::string>{"Смена направления автоблокировки на перегоне " + Track1 + " не прошла."});
    ExpectDrawnGap(lapsed, Sink.Lines[0].At, 2, 3);
    EXPECT_EQ(Olkhovka1().Flags, rgEven | StaffsIn | rgConsentRequired);
}

TEST_F(LineTasks, AConsentUsedByTheTraineeIsReportedAsATurn)
{
    Olkhovka1().Flags = rgEven | StaffsIn | rgConsentRequired;
    Order(3, Olkhovka, OlkhovkaTrack1);
    RunUntil([&] { return Olkhovka1().HasAnyFlag(rgAssent); });
    // One second is well inside the 6 to 8 s for which the consent stands.
    RunFor(1);
    // The trainee turns the block from his end with the neighbour's consent.
    Olkhovka1().StartReverse(0, true);
    ASSERT_TRUE(Olkhovka1().HasAnyFlag(rgReverseToOdd));
    RunUntilFinished();
    EXPECT_EQ(Texts(), std::vector<std::string>{"Направление автоблокировки на перегоне " + Track1 + " изменено."});
    // The direction is now odd and rgAssent is gone: the turn consumed the consent.
    EXPECT_EQ(Olkhovka1().Flags, rgOdd | StaffsIn | rgConsentRequired);
}

// The neighbour first asks the trainee to hold his button, then holds his own 3 to 5 s later,
// which shows as rgAuxMode. He lets go after 6 to 7 s, and what he reports depends on whether the
// block has turned by then.
TEST_F(LineTasks, AuxiliaryConsentHoldsTheButtonForAWhileThenLetsGo)
{
    struct TCase {
        const char* What;
        bool TraineeTurns;
        std::string Reports;
    };
    const TCase cases[] = {
        {"the trainee does nothing", false, "Смена направления автоблокировки на перегоне " + Track1 + " не прошла."},
        {"the trainee turns while it is held", true, "Направление автоблокировки на перегоне " + Track1 + " изменено."},
    };
    const std::string asks =
        hv::FillFormat("%s, нажмите и удерживайте кнопку «Вспомогательнон отправление», соответствующую перегону %s, "
                       "до прохождения смены направления",
                       {Officer, Track1});
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        SetUp();
        Olkhovka1().Flags = rgEven | StaffsIn | rgConsentRequired;
        Order(3, Olkhovka, OlkhovkaTrack1Aux);
        RunUntil([&] { return !Sink.Lines.empty(); });
        EXPECT_EQ(Texts(), std::vector<std::string>{asks});
        const double asked = Sink.Lines[0].At;
        const double held = RunUntil([&] { return Olkhovka1().HasAnyFlag(rgAuxMode); });
        ExpectDrawnGap(asked, held, 3, 5);
        if (c.TraineeTurns) {
            // Starts the turn while the neighbour is still holding, as he lets go no sooner than 6
            // s after pressing.
            RunFor(1);
            Olkhovka1().StartReverse(0, false);
            ASSERT_TRUE(Olkhovka1().HasAnyFlag(rgReverseToOdd));
        } else {
            const double released = RunUntil([&] { return !Olkhovka1().HasAnyFlag(rgAuxMode); });
            ExpectDrawnGap(held, released, 6, 7);
        }
        RunUntilFinished();
        ASSERT_EQ(Sink.Lines.size(), 2u);
        EXPECT_EQ(Sink.Lines[1].Text, c.Reports);
        // Let go of in both cases: the auxiliary mode never stays on by itself.
        EXPECT_FALSE(Olkhovka1().HasAnyFlag(rgAuxMode | rgAssent));
        EXPECT_EQ(Olkhovka1().Flags & (rgOdd | rgEven), c.TraineeTurns ? rgOdd : rgEven);
        EXPECT_FALSE(Busy(Olkhovka));
    }
}

// --- kinds 9 to 12: the semi-automatic block ---

// Each order on the one-track line from Липки, whose direction towards the neighbour is even.
TEST_F(LineTasks, AssentOrdersCheckTheBlockThenActOrRefuse)
{
    // Before and After are the region's whole flag words. Equal values mark a refusal, different
    // ones an act. Even flags concern trains running to Липки and odd ones trains coming from
    // there, so most refusals turn on which direction is in use and whether the line holds a train
    // or only an assent.
    struct TCase {
        uint16_t Kind;
        uint32_t Before;
        uint32_t After;
        std::string Says;
    };
    const std::string officer = Officer + ", ";
    const TCase cases[] = {
        // give the assent
        {9, 0, rgEven | rgAssent, "Согласие на отправление поезда на перегон " + LipkiLine + " дано."},
        {9, rgEven | rgTrainOnStage, rgEven | rgTrainOnStage,
         "Перегон " + LipkiLine + " занят поездом, следующим от Вас ко мне."},
        {9, rgEven | rgAssent, rgEven | rgAssent,
         "Согласие на отправление поезда ко мне по перегону " + LipkiLine + " уже дано."},
        {9, rgOdd | rgTrainOnStage, rgOdd | rgTrainOnStage,
         "Перегон " + LipkiLine + " занят поездом, следующим от меня к Вам."},
        {9, rgOdd | rgAssent, rgOdd | rgAssent,
         officer + "Вами ранее было дано согласие на отправление поезда от меня к Вам."},
        // cancel it
        {10, 0, 0, "Не имею согласия на отправление поезда на перегон " + LipkiLine + "."},
        {10, rgEven | rgAssent | rgStaffReleased, 0,
         "Согласие на отправление поезда на перегон " + LipkiLine + " отменено."},
        {10, rgEven | rgTrainOnStage, rgEven | rgTrainOnStage,
         officer + "согласие на отправление поезда на перегон " + LipkiLine + " уже использовано Вами."},
        {10, rgOdd | rgTrainOnStage, rgOdd | rgTrainOnStage, officer + "перегон занят отправленным к Вам поездом!"},
        {10, rgOdd | rgAssent, rgOdd | rgAssent, officer + "мною ранее дано согласие на отправление поезда к Вам."},
        // use the trainee's assent
        {11, 0, 0, "Не имею согласия на отправление поезда на перегон " + LipkiLine + "."},
        {11, rgEven | rgAssent, rgEven | rgAssent,
         officer + "блокировка на перегоне " + LipkiLine + " используется во встречном направлении."},
        {11, rgOdd | rgTrainOnStage, rgOdd | rgTrainOnStage,
         officer + "согласие на отправление поезда на перегон " + LipkiLine + " уже использовано мной."},
        {11, rgOdd | rgAssent, rgOdd | rgTrainOnStage,
         "Согласие на отправление поезда на перегон " + LipkiLine + " использовано."},
        // give the arrival
        {12, 0, 0, "Блокировка на перегоне " + LipkiLine + " показывает свободность перегона."},
        {12, rgOdd | rgTrainOnStage, rgOdd | rgTrainOnStage,
         officer + "блокировка на перегоне " + LipkiLine + " используется во встречном направлении."},
        {12, rgEven | rgAssent, 0,
         officer + "мной отменено ранее данное Вам согласие на отправление поезда на перегон " + LipkiLine + "."},
        {12, rgEven | rgTrainOnStage | rgEvenRouteLocked, rgEven | rgTrainOnStage | rgEvenRouteLocked,
         officer + "дача прибытия поезда по перегону " + LipkiLine +
             " не проходит. Возможно, Вами открыт выходной сигнал."},
        {12, rgEven | rgTrainOnStage, 0, "Блокировка на перегоне " + LipkiLine + " разомкнута."},
        // a route of the other direction does not keep the line busy
        {12, rgEven | rgTrainOnStage | rgOddRouteLocked, rgOddRouteLocked,
         "Блокировка на перегоне " + LipkiLine + " разомкнута."},
    };
    // Indexed by kind minus 9, so kind 11 takes the third pair and its first step comes 6 to 12 s
    // after the order.
    const int firstDelay[][2] = {{3, 6}, {2, 5}, {6, 12}, {4, 5}};   // kinds 9..12
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Kind) + ": " + c.Says);
        SetUp();
        LipkiRegion().Flags = c.Before;
        Order(c.Kind, Lipki, LipkiTrack);
        // Stops at the first visible effect: an act changes the flags before anything is said,
        // while a refusal changes no flag and shows only as a chat line.
        const double changed = RunUntil([&] { return LipkiRegion().Flags != c.Before || !Sink.Lines.empty(); });
        ExpectDrawnGap(0, changed, firstDelay[c.Kind - 9][0], firstDelay[c.Kind - 9][1]);
        RunUntilFinished();
        ASSERT_EQ(Sink.Lines.size(), 1u);
        EXPECT_EQ(Sink.Lines[0].Text, c.Says);
        EXPECT_EQ(Sink.Lines[0].Worker, 2);
        EXPECT_EQ(LipkiRegion().Flags, c.After);
        if (c.After != c.Before)
            ExpectDrawnGap(changed, Sink.Lines[0].At, 2, 3);   // the report follows the act
        else
            EXPECT_EQ(Sink.Lines[0].At, changed);   // a refusal is said at once
        EXPECT_FALSE(Busy(Lipki));
    }
}

// Odd runs from Station1 to Station2: towards a neighbour at Station2 is odd, at Station1 even.
TEST_F(LineTasks, AnAssentIsGivenInTheDirectionTowardsTheNeighbour)
{
    // Two subscribers work side by side, one at each end of his line. Their delays are drawn
    // separately, so the order of the two reports is not fixed and each line is matched by its
    // speaker below.
    Order(9, Olkhovka, OlkhovkaTrack2);
    Order(9, Lipki, LipkiTrack);
    RunUntilFinished();
    EXPECT_EQ(Region(1, 1).Flags, rgOdd | rgAssent);
    EXPECT_EQ(LipkiRegion().Flags, rgEven | rgAssent);
    EXPECT_EQ(Olkhovka1().Flags, 0u);
    ASSERT_EQ(Sink.Lines.size(), 2u);
    for (const TChatLine& line : Sink.Lines) {
        const std::string expected =
            "Согласие на отправление поезда на перегон " + (line.Worker == 1 ? Track2 : LipkiLine) + " дано.";
        EXPECT_EQ(line.Text, expected);
    }
    // Post 2 is Station2 of its line and post 4 is Station1 of the other, so the same question is
    // answered by an odd direction in one case and an even one in the other.
    EXPECT_TRUE(Region(1, 1).IsDirectionTowards(2));
    EXPECT_TRUE(LipkiRegion().IsDirectionTowards(4));
}

// --- orders whose data fit no object of the panel ---

TEST_F(LineTasks, AnOrderNamingNoPostOrTrackFinishesAtOnceAndFreesItsSubscriber)
{
    // Each row breaks one part of the address: an index out of range, a negative one, a missing
    // line, text that is no number, or a value too large for 32 bits. The task must end silently
    // instead of reaching for an object that is not there.
    const TStringList badData[] = {
        {"9", "1", "0", "0"},   // no such neighbour post
        {"-1", "1", "0", "0"},
        {"2", "7", "0", "0"},   // no such line post
        {"2", "1", "2", "0"},   // no such track
        {"2", "1", "-1", "0"},
        {"2", "0", "0", "0"},   // the trainee's station has no tracks of its own
        {"2", "1"},             // cut short
        {},
        {"x", "1", "0", "0"},   // not a number
        {"2", "1", "99999999999", "0"},
    };
    // Runs parallel to kinds below. Bad data do not shorten the wait: the order still ends after
    // the usual first delay of its kind, for example 6 to 12 s for kind 11.
    const int firstDelay[][2] = {{2, 5}, {4, 5}, {3, 6}, {2, 5}, {6, 12}, {4, 5}};
    const uint16_t kinds[] = {2, 3, 9, 10, 11, 12};
    for (size_t k = 0; k < std::size(kinds); ++k) {
        for (const TStringList& data : badData) {
            SCOPED_TRACE("kind " + std::to_string(kinds[k]) + ", " + std::to_string(data.size()) + " lines: " +
                         (data.empty() ? std::string() : data[0] + " " + (data.size() > 2 ? data[2] : "")));
            SetUp();
            // Gives the order something to spoil: had kind 3 resolved to this track, it would have
            // set rgAssent here.
            Olkhovka1().Flags = rgEven | StaffsIn | rgConsentRequired;
            Order(kinds[k], Olkhovka, data);
            const double finished = RunUntilFinished();
            ExpectDrawnGap(0, finished, firstDelay[k][0], firstDelay[k][1]);
            EXPECT_TRUE(Sink.Lines.empty());
            EXPECT_FALSE(Busy(Olkhovka));
            EXPECT_EQ(Sink.Buttons, (std::vector<std::pair<int, bool>>{{Olkhovka, false}, {Olkhovka, true}}));
            EXPECT_EQ(Olkhovka1().Flags, rgEven | StaffsIn | rgConsentRequired);
        }
    }
}

// --- a pending order saved and read back ---

TEST_F(LineTasks, AReverseWaitingForConsentContinuesAfterSaveAndReopen)
{
    // Saves in the middle of the checks, where the step, the attempt counter, the data and the
    // time of the next check must all survive for the order to go on.
    Olkhovka1().Flags = rgOdd | StaffsIn | rgConsentRequired;
    Order(2, Olkhovka, OlkhovkaTrack1);
    RunUntil([&] { return !Sink.Lines.empty(); });
    const double asked = Sink.Lines[0].At;
    RunFor(5);   // two checks done
    ASSERT_EQ(G().Tasks().GetTaskCount(), 1);
    EXPECT_EQ(G().Tasks().GetTask(0)->Step, 2);
    // The counter is not the number of checks left: it reads 3 after two checks, with four still
    // to come.
    EXPECT_EQ(G().Tasks().GetTask(0)->AttemptCounter, 3);

    SaveAndReopen();
    ASSERT_EQ(G().Tasks().GetTaskCount(), 1);
    // Taken only after the reopen, since the earlier task died with the old game. It must not be
    // used once the order finishes.
    const TTask& task = *G().Tasks().GetTask(0);
    EXPECT_NE(dynamic_cast<const TReverseAutoblockTask*>(&task), nullptr);
    EXPECT_EQ(task.Step, 2);
    EXPECT_EQ(task.AttemptCounter, 3);
    EXPECT_EQ(task.Data, OlkhovkaTrack1);
    EXPECT_TRUE(Busy(Olkhovka));

    // The remaining four checks still come 2 s apart; the report one second after the last.
    RunFor(asked + 12.95 - Seconds());
    EXPECT_EQ(Sink.Lines.size(), 1u);
    RunFor(0.8);
    ASSERT_EQ(Sink.Lines.size(), 2u);
    EXPECT_EQ(Sink.Lines[1].Text, "Смена направления автоблокировки на перегоне " + Track1 + " не прошла.");
    EXPECT_FALSE(Busy(Olkhovka));
}

// Saves while the neighbour is holding his button. If the pending release were lost on reading
// back, the auxiliary mode would stay on with nobody left to end it.
TEST_F(LineTasks, AnAuxiliaryConsentHeldOverSaveAndReopenIsStillLetGo)
{
    Olkhovka1().Flags = rgEven | StaffsIn | rgConsentRequired;
    Order(3, Olkhovka, OlkhovkaTrack1Aux);
    RunUntil([&] { return Olkhovka1().HasAnyFlag(rgAuxMode); });
    // Step 4 is the stage in which the button is held and the release is awaited.
    ASSERT_EQ(G().Tasks().GetTask(0)->Step, 4);

    SaveAndReopen();
    EXPECT_TRUE(Olkhovka1().HasAnyFlag(rgAuxMode));
    ASSERT_EQ(G().Tasks().GetTaskCount(), 1);
    EXPECT_EQ(G().Tasks().GetTask(0)->Step, 4);
    RunUntilFinished();
    ASSERT_EQ(Sink.Lines.size(), 2u);   // the request was said before the save
    EXPECT_EQ(Sink.Lines[1].Text, "Смена направления автоблокировки на перегоне " + Track1 + " не прошла.");
    EXPECT_FALSE(Olkhovka1().HasAnyFlag(rgAuxMode));
    EXPECT_FALSE(Busy(Olkhovka));
}

}  // namespace

// The lifecycle of an open simulation driven through a fake host: what the window would be told and
// when, with the game clock on a clock of the test's own.

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/DateTime.h"
#include "model/Spares.h"
#include "simulation/SessionUnit.h"
#include "simulation/SimulationFile.h"
#include "xml/XmlText.h"

namespace fs = std::filesystem;

namespace {

const std::string SmallGame = std::string(HOLVASTRIN_SOURCE_DIR) + "/tests/fixtures/small-game.xml";
const std::string DemoScenario = std::string(HOLVASTRIN_SOURCE_DIR) + "/scenarios/demo.xml";
const std::string EndText = "Вы достигли окончания времени симуляции для данной вводной. Благодарим за "
                            "использование программы Holvastrin.";

// Keeps the index of each sound played and the number of StopAll calls. A single Stop leaves no
// trace here, so a test cannot tell from this class that one sound was silenced.
class TRecordingSound final : public ISoundSink {
public:
    void Play(int index) override { Played.push_back(index); }
    void Stop(int) override {}
    void StopAll() override { ++StopAllCount; }

    int CountOf(int index) const
    {
        int n = 0;
        // The comparison adds 0 or 1, so the sum is the number of matches.
        for (int i : Played)
            n += i == index;
        return n;
    }

    std::vector<int> Played;
    int StopAllCount = 0;
};

// Keeps what it is told, in order, as one line per call.
class TFakeHost final : public ISessionHost {
public:
    struct TMessage {
        TMessageKind Kind;
        std::string Text;
    };

    // The message is recorded before OnMessage runs, so the callback already finds it in Messages
    // and Log. The callback runs inside this call, which lets a test act while the session is
    // still waiting for the message box to return.
    void ShowMessage(TMessageKind kind, const std::string& text) override
    {
        Messages.push_back({kind, text});
        Log.push_back("message");
        if (OnMessage)
            OnMessage();
    }
    void Beep() override
    {
        ++Beeps;
        Log.push_back("beep");
    }
    // Shown times go to a list of their own, as refreshes and blinks go to counters. Kept out of
    // Log, these frequent calls do not disturb the tests that compare the whole Log.
    void TimeShown(const std::string& text) override { Times.push_back(text); }
    void RunningChanged(bool running) override { Log.push_back(running ? "running" : "paused"); }
    void CellsRefreshed() override { ++Refreshes; }
    // As the signalling devices window: its refresh clears the flag.
    void BlinkChanged() override
    {
        // The call is counted whether or not the flag is then cleared. With DevicesWindow true,
        // Game must be set, so this may only be called between SimulationOpened and
        // SimulationClosing.
        ++Blinks;
        if (DevicesWindow)
            Game->Pult().ExcludeFlags(pfBlinkChanged);
    }
    void SimulationOpened(TGame& game) override
    {
        Game = &game;
        Log.push_back("opened");
    }
    void SimulationClosing(TGame&) override
    {
        // The host does not own the game. It forgets the pointer here, so that nothing later
        // reaches a game that has been closed.
        Game = nullptr;
        Log.push_back("closing");
    }
    void SimulationClosed() override { Log.push_back("closed"); }

    std::vector<TMessage> Messages;
    std::vector<std::string> Log;
    std::vector<std::string> Times;
    int Beeps = 0;
    int Refreshes = 0;
    int Blinks = 0;
    bool DevicesWindow = true;
    TGame* Game = nullptr;
    std::function<void()> OnMessage;   // what the user does while a message box shows
};

// Gives each test its own folder, clock, sound, host and session. A test usually writes a file
// with Scenario, opens it in Subject, starts it with TimeClick, moves it on with Ticks and then
// looks at what Host and Sound have recorded.
class Session : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The counter separates the tests of one process and the process id separates test
        // programs running side by side, so no two of them share a folder.
        static std::atomic<int> counter{0};
        Dir = fs::temp_directory_path() / ("hv-session-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::create_directories(Dir);
        Subject.SetSoundManager(&Sound);
        // Now is read again at each call, so adding to it moves the session's clock and no test
        // has to wait in real time.
        Subject.SetClockSource([this] { return Now; });
    }
    void TearDown() override
    {
        // A test may end with its simulation open. It is closed while its folder still exists;
        // with none open, Close does nothing.
        Subject.Close();
        fs::remove_all(Dir);
    }

    std::string Path(const std::string& name) const { return (Dir / name).string(); }

    // The small station, changed by `edit`, written under `name` (a container for ".hvx").
    std::string Scenario(const std::string& name, const std::function<void(TGame&)>& edit = {})
    {
        // The station is read afresh at each call, so an edit made for one case does not carry
        // over to the next.
        auto game = TGame::FromDocument(*hv::LoadXmlFile(SmallGame));
        if (edit)
            edit(*game);
        hv::WriteScenarioFile(*game->ToDocument(), Path(name));
        return Path(name);
    }

    // Main ticks 0.1 s apart on the test's clock, as the board's frame timer gives them.
    void Ticks(int count, bool active = true)
    {
        for (int i = 0; i < count; ++i) {
            // The clock moves before the tick, so that each tick finds its 0.1 s already gone by.
            // TDateTime counts days, hence the conversion. Ticks(10) is thus one second of game
            // time while the simulation runs.
            Now += hv::SecondsToDays(TSession::TickSeconds);
            Subject.MainTick(active);
        }
    }

    // Needs an open simulation: GetGame returns null when there is none.
    TDateTime GameTime() const { return Subject.GetGame()->CurrentDateTime; }

    fs::path Dir;
    TDateTime Now = 1.0;
    TRecordingSound Sound;
    TFakeHost Host;
    // Declared after Host, to which it is bound, so it is built later and destroyed earlier than
    // the host it talks to.
    TSession Subject{Host};
};

TEST_F(Session, OpensPausedAndTellsTheHost)
{
    ASSERT_TRUE(Subject.Open(Scenario("a.hvx")));
    EXPECT_TRUE(Subject.IsOpen());
    EXPECT_FALSE(Subject.IsRunning());
    EXPECT_EQ(Subject.FileName(), Path("a.hvx"));
    EXPECT_EQ(Host.Log, (std::vector<std::string>{"opened"}));
    // The time is shown once on opening, before the first tick, so the clock is not blank while
    // the simulation is paused.
    EXPECT_EQ(Host.Times, (std::vector<std::string>{"Вс 01 янв 09:00:00"}));
    EXPECT_TRUE(Host.Messages.empty());
    EXPECT_EQ(&Subject.GetGame()->Sound(), &Sound);
    // Paused: the frame timer's ticks, should one come, move nothing.
    const TDateTime start = GameTime();
    Ticks(20);
    EXPECT_EQ(GameTime(), start);
}

TEST_F(Session, TheBuildIsCheckedBeforeAGameIsMade)
{
    struct TCase {
        const char* Build;
        bool Opens;
        TMessageKind Kind;
        const char* Says;
    };
    // The build is compared as a number, so "0164" and "164" both open. Another valid number,
    // higher or lower, gives a warning with the full sentence. Text that is no whole number gives
    // an error quoting it, and so does 99999999999, which is too large for a 32-bit integer.
    const TCase cases[] = {
        {"0164", true, TMessageKind::Information, ""},
        {"164", true, TMessageKind::Information, ""},
        {"9999", false, TMessageKind::Warning, "Сборка 0164 пытается загрузить вводную к сборке 9999"},
        {"0163", false, TMessageKind::Warning, "Сборка 0164 пытается загрузить вводную к сборке 0163"},
        {"", false, TMessageKind::Error, "Build"},
        {"сто", false, TMessageKind::Error, "«сто»"},
        {"164.0", false, TMessageKind::Error, "«164.0»"},
        {"99999999999", false, TMessageKind::Error, "«99999999999»"},
    };
    // The cases below are written for build 164. When the build number changes, the test stops
    // here with one clear failure, and the table and its sentences have to follow.
    ASSERT_EQ(hv::GetBuildNumber(), 164);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Build);
        // A host and a session of its own for each case, so that Log and Messages start empty.
        TFakeHost host;
        TSession session(host);
        const std::string path = Scenario("build.hvx", [&](TGame& game) { game.Build = c.Build; });
        EXPECT_EQ(session.Open(path), c.Opens);
        EXPECT_EQ(session.IsOpen(), c.Opens);
        if (c.Opens) {
            EXPECT_TRUE(host.Messages.empty());
            EXPECT_EQ(host.Log, (std::vector<std::string>{"opened"}));
            continue;
        }
        // A single "message" and no "opened": the refusal comes before the host is told of any
        // game.
        EXPECT_TRUE(host.Log.size() == 1 && host.Log[0] == "message") << host.Log.size();
        ASSERT_EQ(host.Messages.size(), 1u);
        EXPECT_EQ(host.Messages[0].Kind, c.Kind);
        if (c.Kind == TMessageKind::Warning)
            EXPECT_EQ(host.Messages[0].Text, c.Says);
        else
            EXPECT_NE(host.Messages[0].Text.find(c.Says), std::string::npos) << host.Messages[0].Text;
        EXPECT_FALSE(session.TimeClick());
    }
}

TEST_F(Session, AFileThatCannotBeReadOpensNothing)
{
    const std::string small = hv::ReadWholeFile(SmallGame);
    const std::string container = hv::ReadWholeFile(Scenario("whole.hvx"));
    std::string noDate = small;
    const size_t date = noDate.find(" StopDateTime=\"");
    // The search text, with its leading space and opening quote, is 15 characters long, so date +
    // 15 is where the value begins. The erased length runs through the closing quote and leaves
    // the rest of the tag well formed.
    noDate.erase(date, noDate.find('"', date + 15) + 1 - date);
    std::string noPult = small;
    // Both tags are renamed, so the document stays well-formed XML and fails for its missing
    // element, not for its syntax. If the fixture lacked the tag, find would give npos and replace
    // would throw.
    noPult.replace(noPult.find("<Pult "), 6, "<Plut ");
    noPult.replace(noPult.find("</Pult>"), 7, "</Plut>");
    struct TCase {
        const char* Name;
        std::string Bytes;
        const char* Says;
    };
    const TCase cases[] = {
        {"junk.xml", "no scenario at all", "junk.xml"},
        {"cut.hvx", container.substr(0, container.size() / 2), "cut.hvx"},
        {"nodate.xml", noDate, "StopDateTime"},
        {"nopult.xml", noPult, "Pult"},
        {"other.xml", "<Pult Build=\"164\"/>", "Game"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The temporary stream closes at the end of this statement, so the bytes are on file
        // before Open reads them.
        std::ofstream(Path(c.Name), std::ios::binary) << c.Bytes;
        // Messages are cleared for each case but Log is not, which lets the count after the loop
        // cover all the cases at once.
        Host.Messages.clear();
        EXPECT_FALSE(Subject.Open(Path(c.Name)));
        EXPECT_FALSE(Subject.IsOpen());
        ASSERT_EQ(Host.Messages.size(), 1u);
        EXPECT_EQ(Host.Messages[0].Kind, TMessageKind::Error);
        EXPECT_NE(Host.Messages[0].Text.find(c.Says), std::string::npos) << Host.Messages[0].Text;
        // The message must name the file as well as the cause, since the cause alone does not tell
        // the user which file failed.
        EXPECT_NE(Host.Messages[0].Text.find(c.Name), std::string::npos) << Host.Messages[0].Text;
    }
    EXPECT_FALSE(Subject.Open(Path("missing.hvx")));
    EXPECT_NE(Host.Messages.back().Text.find("missing.hvx"), std::string::npos);
    EXPECT_EQ(std::count(Host.Log.begin(), Host.Log.end(), "opened"), 0);
}

TEST_F(Session, AnAlarmReadWithThePanelRingsAndAFailedReadSilencesIt)
{
    // The panel's saved long-switching alarm rings as soon as the panel is read.
    const std::string ringing = Scenario("alarm.xml", [](TGame& game) { game.Pult().IncludeFlags(pfLongSwitching); });
    ASSERT_TRUE(Subject.Open(ringing));
    EXPECT_EQ(Sound.CountOf(Sound::SwitchingAlarm), 1);
    Subject.Close();
    EXPECT_EQ(Sound.StopAllCount, 1);

    // The same panel in a document that fails after it: the alarm does not ring on without a game.
    std::string text = hv::ReadWholeFile(ringing);
    // Renamed in both tags, the document is still well-formed. The panel is read before the lack
    // of a TimeTable is noticed, as the second alarm below shows.
    text.replace(text.find("<TimeTable"), 10, "<TimeTabel");
    text.replace(text.find("</TimeTable>"), 12, "</TimeTabel>");
    std::ofstream(Path("broken.xml"), std::ios::binary) << text;
    EXPECT_FALSE(Subject.Open(Path("broken.xml")));
    EXPECT_EQ(Sound.CountOf(Sound::SwitchingAlarm), 2);
    // One StopAll came from the Close above; the second comes from the failed read itself, with no
    // simulation open to be closed.
    EXPECT_EQ(Sound.StopAllCount, 2);
    EXPECT_NE(Host.Messages.back().Text.find("TimeTable"), std::string::npos) << Host.Messages.back().Text;
}

TEST_F(Session, ARefusedSecondFileLeavesNoSimulationOpen)
{
    ASSERT_TRUE(Subject.Open(Scenario("first.hvx")));
    Subject.TimeClick();
    Ticks(5);
    const std::string second = Scenario("second.hvx", [](TGame& game) { game.Build = "9999"; });
    EXPECT_FALSE(Subject.Open(second));
    EXPECT_FALSE(Subject.IsOpen());
    EXPECT_EQ(Subject.GetGame(), nullptr);
    // The name of the refused file stays although nothing is open, so FileName does not tell
    // whether there is a simulation; IsOpen does.
    EXPECT_EQ(Subject.FileName(), second);
    // The first is closed before the second is read: paused, silenced, its windows freed.
    EXPECT_EQ(Host.Log, (std::vector<std::string>{"opened", "running", "paused", "closing", "closed", "message"}));
    EXPECT_EQ(Sound.StopAllCount, 1);
    EXPECT_FALSE(Subject.TimeClick());
    // A path is still known here, yet without a game there is nothing to write: Save returns false
    // and leaves no temporary file.
    EXPECT_FALSE(Subject.Save());
    EXPECT_FALSE(fs::exists(Path("second.hvx.tmp")));
}

TEST_F(Session, SaveWritesTheOpenedPathInItsOwnForm)
{
    // The second round opens its file while the first simulation is still running, so Open has to
    // close that one by itself.
    for (const char* name : {"start.hvx", "start.xml"}) {
        SCOPED_TRACE(name);
        const std::string path = Scenario(name);
        ASSERT_TRUE(Subject.Open(path));
        const TDateTime start = GameTime();
        Subject.TimeClick();
        Ticks(30);
        ASSERT_TRUE(Subject.Save());
        EXPECT_TRUE(Subject.IsRunning());   // the simulation goes on
        const std::string bytes = hv::ReadWholeFile(path);
        // Searching backwards from position 0 tests just the start of the text. The XML
        // declaration must stand there for ".xml" and must not for ".hvx".
        EXPECT_EQ(bytes.rfind("<?xml", 0) == 0, std::string(name).ends_with(".xml"));
        const auto saved = TGame::FromDocument(*hv::ReadScenarioFile(path));
        // 30 ticks of 0.1 s make 3 seconds; the difference in days is turned into seconds before
        // it is compared.
        EXPECT_NEAR((saved->CurrentDateTime - start) * hv::SecondsPerDay, 3.0, 1e-3);
        EXPECT_TRUE(Host.Messages.empty());
    }
}

TEST_F(Session, ExitSavesFirstOnlyWithAutoSaveOnExit)
{
    for (const bool autoSave : {true, false}) {
        SCOPED_TRACE(autoSave);
        const std::string path = Scenario("exit.hvx", [&](TGame& game) { game.AutoSaveOnExit = autoSave; });
        const std::string before = hv::ReadWholeFile(path);
        ASSERT_TRUE(Subject.Open(path));
        Subject.TimeClick();
        Ticks(20);
        EXPECT_TRUE(Subject.Exit());
        EXPECT_FALSE(Subject.IsOpen());
        EXPECT_EQ(Host.Log.back(), "closed");
        const auto saved = TGame::FromDocument(*hv::ReadScenarioFile(path));
        // With AutoSaveOnExit the 20 ticks are in the file as 2 seconds. Without it the file still
        // holds the starting time, and the comparison of bytes below shows that it was not
        // rewritten.
        EXPECT_NEAR((saved->CurrentDateTime - saved->StartDateTime) * hv::SecondsPerDay, autoSave ? 2.0 : 0.0, 1e-3);
        if (!autoSave) {
            EXPECT_EQ(hv::ReadWholeFile(path), before);
        }
    }
    const size_t told = Host.Log.size();
    // With none open there is nothing to save, so Exit agrees at once and tells the host nothing.
    EXPECT_TRUE(Subject.Exit());   // none open
    EXPECT_EQ(Host.Log.size(), told);
}

TEST_F(Session, AFailedSaveIsReportedAndTheSimulationGoesOn)
{
    fs::create_directories(Dir / "sub");
    const std::string path = Scenario("sub/kept.hvx");
    const std::string before = hv::ReadWholeFile(path);
    ASSERT_TRUE(Subject.Open(path));
    Subject.TimeClick();
    Ticks(10);
    // Its folder gone and a plain file in its place: nobody, root included, can write there.
    fs::rename(Dir / "sub", Dir / "moved");
    std::ofstream(Path("sub")) << "a file";
    EXPECT_FALSE(Subject.Save());
    ASSERT_EQ(Host.Messages.size(), 1u);
    EXPECT_EQ(Host.Messages[0].Kind, TMessageKind::Error);
    EXPECT_NE(Host.Messages[0].Text.find("kept.hvx"), std::string::npos) << Host.Messages[0].Text;
    // The earlier file, now in the moved folder, is unchanged: a failed save must not cost the
    // user the last good one.
    EXPECT_EQ(hv::ReadWholeFile(Path("moved/kept.hvx")), before);
    EXPECT_EQ(hv::ReadWholeFile(Path("sub")), "a file");
    EXPECT_TRUE(Subject.IsRunning());
    const TDateTime at = GameTime();
    Ticks(10);
    EXPECT_GT(GameTime(), at);
}

// The trainee asked for his shift to be kept: when that save fails the program does not end and
// the simulation stays open, so that nothing of it is lost without his knowing.
TEST_F(Session, AnExitWhoseAutoSaveFailsKeepsTheSimulationOpen)
{
    fs::create_directories(Dir / "sub");
    const std::string path = Scenario("sub/kept.hvx", [](TGame& game) { game.AutoSaveOnExit = true; });
    ASSERT_TRUE(Subject.Open(path));
    Subject.TimeClick();
    Ticks(10);
    fs::rename(Dir / "sub", Dir / "moved");
    std::ofstream(Path("sub")) << "a file";
    // False means that the program must not end yet. The simulation is still there and another
    // Exit may be tried.
    EXPECT_FALSE(Subject.Exit());
    EXPECT_TRUE(Subject.IsOpen());
    ASSERT_EQ(Host.Messages.size(), 1u);
    EXPECT_EQ(Host.Messages[0].Kind, TMessageKind::Error);
    // Written where it can be, the next exit ends the program.
    fs::remove(Path("sub"));
    // The plain file has to be removed first, because a folder cannot be renamed onto it.
    fs::rename(Dir / "moved", Dir / "sub");
    EXPECT_TRUE(Subject.Exit());
    EXPECT_FALSE(Subject.IsOpen());
    // Still the one message of the failed attempt: a successful exit reports nothing.
    EXPECT_EQ(Host.Messages.size(), 1u);
}

TEST_F(Session, TimeClickTogglesAndTheClockColourFollows)
{
    ASSERT_TRUE(Subject.Open(Scenario("a.hvx")));
    EXPECT_EQ(Subject.ClockColor(true), TSession::ClockPausedColor);
    EXPECT_TRUE(Subject.TimeClick());
    EXPECT_TRUE(Subject.IsRunning());
    EXPECT_EQ(Subject.ClockColor(true), TSession::ClockRunningColor);
    // The inactive colour takes precedence over the running one, as the simulation is still
    // running here.
    EXPECT_EQ(Subject.ClockColor(false), TSession::ClockInactiveColor);
    const TDateTime start = GameTime();
    Ticks(10);
    EXPECT_NEAR((GameTime() - start) * hv::SecondsPerDay, 1.0, 1e-4);
    EXPECT_EQ(Host.Times.back(), "Вс 01 янв 09:00:01");
    EXPECT_EQ(Host.Refreshes, 10);
    // The result says that the click was accepted, not that the clock now runs: it is true for
    // pausing as well as for starting.
    EXPECT_TRUE(Subject.TimeClick());   // the start button while running pauses
    EXPECT_FALSE(Subject.IsRunning());
    EXPECT_EQ(Subject.ClockColor(true), TSession::ClockPausedColor);
    EXPECT_EQ(Host.Log, (std::vector<std::string>{"opened", "running", "paused"}));
}

TEST_F(Session, TheBlinkHookComesWhileThePhaseChangeIsNotTaken)
{
    ASSERT_TRUE(Subject.Open(Scenario("a.hvx")));
    Subject.TimeClick();
    // On for 9 and off for 6 of every 15 frames: four changes in 30 frames.
    Ticks(30);
    // The phase turns on at frames 6 and 21 and off at 15 and 30. The fake host clears the flag
    // each time, so there is one call per change.
    EXPECT_EQ(Host.Blinks, 4);
    // Without the devices window nobody takes the change: the hook comes on every tick.
    Host.DevicesWindow = false;
    Ticks(10);   // frames 31..40: the phase turns on at frame 36
    // From frame 36 the flag stays set, so frames 36 to 40 give five calls for a single change.
    EXPECT_EQ(Host.Blinks, 4 + 5);
}

TEST_F(Session, TheHourSignalSoundsOncePerHour)
{
    struct TCase {
        const char* What;
        bool HourBeeps;
        bool PauseAt5957;
        int Expected;
    };
    const TCase cases[] = {
        {"straight through", true, false, 1},
        {"paused between 59:55 and the full minute", true, true, 1},
        {"without HourBeeps", false, false, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        // Sound is shared by the cases, so what the previous one played has to be forgotten before
        // counting.
        Sound.Played.clear();
        ASSERT_TRUE(Subject.Open(Scenario("hour.hvx", [&](TGame& game) {
            game.HourBeeps = c.HourBeeps;
            game.CurrentDateTime = hv::EncodeDateTime(2012, 1, 1, 9, 59, 50);
        })));
        Subject.TimeClick();
        Ticks(70);   // 09:59:57
        // The pause lasts 5 s on the test's clock while the game stays at 09:59:57. Starting again
        // inside the same signal must not sound it a second time.
        if (c.PauseAt5957) {
            Subject.TimeClick();
            Ticks(50);
            Subject.TimeClick();
        }
        Ticks(130);   // 10:00:10
        EXPECT_EQ(Sound.CountOf(TSession::HourSignalSound), c.Expected);
        // The next hour gives it again, after a second 0 has been seen.
        Subject.GetGame()->CurrentDateTime = hv::EncodeDateTime(2012, 1, 1, 10, 59, 50);
        Ticks(100);
        // 100 ticks lead from 10:59:50 to 11:00:00. Played was not cleared in between, so the
        // total doubles: 2 where the signal is on, still 0 where it is off.
        EXPECT_EQ(Sound.CountOf(TSession::HourSignalSound), 2 * c.Expected);
    }
}

TEST_F(Session, ActiveOnlyFreezesTimeWhileTheApplicationIsInactive)
{
    for (const bool activeOnly : {true, false}) {
        SCOPED_TRACE(activeOnly);
        ASSERT_TRUE(Subject.Open(Scenario("a.hvx", [&](TGame& game) { game.ActiveOnly = activeOnly; })));
        Subject.TimeClick();
        Ticks(10);
        const TDateTime before = GameTime();
        const size_t shown = Host.Times.size();
        Ticks(100, false);   // ten seconds in another program
        if (activeOnly) {
            EXPECT_EQ(GameTime(), before);
            // Not only does the time stand still, the host is not even given the same text again.
            EXPECT_EQ(Host.Times.size(), shown);
            // Back: the first tick makes up at most 0.2 s of the absence.
            Now += hv::SecondsToDays(TSession::TickSeconds);
            Subject.MainTick(true);
            EXPECT_GT(GameTime(), before);
            // 10.1 s have gone by on the test's clock since `before`, yet the game moves on by no
            // more than 0.2 s, so an absence does not make it jump.
            EXPECT_LE((GameTime() - before) * hv::SecondsPerDay, 0.2 + 1e-5);
        } else {
            EXPECT_NEAR((GameTime() - before) * hv::SecondsPerDay, 10.0, 1e-4);
        }
    }
}

TEST_F(Session, TheAutoPauseBeepsOnlyWhileActiveButPausesEither)
{
    for (const bool active : {true, false}) {
        SCOPED_TRACE(active);
        // Closed while Host still holds the old records; otherwise the next Open would write
        // "closing" and "closed" into the fresh log.
        Subject.Close();
        // Assigned in place, because Subject keeps talking to this same object.
        Host = TFakeHost();
        ASSERT_TRUE(Subject.Open(Scenario("idle.hvx", [](TGame& game) {
            game.AutoPause = true;
            game.AutoPauseInterval = 1;
        })));
        const TDateTime start = GameTime();
        Subject.TimeClick();
        // 70 s, enough to pass the idle interval of one minute whether or not the application is
        // active.
        Ticks(700, active);
        EXPECT_FALSE(Subject.IsRunning());
        EXPECT_EQ(Host.Beeps, active ? 1 : 0);
        // A minute of game time without a panel action, then the next tick.
        EXPECT_NEAR((GameTime() - start) * hv::SecondsPerDay, 60.1, 0.11);
        const std::vector<std::string> expected =
            active ? std::vector<std::string>{"opened", "running", "beep", "paused"}
                   : std::vector<std::string>{"opened", "running", "paused"};
        EXPECT_EQ(Host.Log, expected);
        // It can be started again and pauses again after another idle minute.
        EXPECT_TRUE(Subject.TimeClick());
        // 30 s is half the interval. That it still runs shows that starting again begins a new
        // idle minute; otherwise it would pause at once.
        Ticks(300, active);
        EXPECT_TRUE(Subject.IsRunning());
    }
}

TEST_F(Session, TheEndStopsTheClockFirstAndTellsItOnce)
{
    ASSERT_TRUE(Subject.Open(Scenario("short.hvx", [](TGame& game) { game.StopDateTime = game.IncSecond(1); })));
    const TDateTime stop = Subject.GetGame()->StopDateTime;
    // While the message shows the frame timer goes on and the user presses Start.
    int nested = 0;
    // Runs inside the tick that found the end. The clock must already be stopped by then: if it
    // still ran, the nested ticks would find the end again and open a second message.
    Host.OnMessage = [&] {
        ++nested;
        EXPECT_FALSE(Subject.IsRunning());
        Ticks(5);
        EXPECT_FALSE(Subject.TimeClick());
    };
    Subject.TimeClick();
    Ticks(30);
    ASSERT_EQ(Host.Messages.size(), 1u);
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(Host.Messages[0].Kind, TMessageKind::Warning);
    EXPECT_EQ(Host.Messages[0].Text, EndText);
    EXPECT_EQ(Host.Log, (std::vector<std::string>{"opened", "running", "paused", "message"}));
    EXPECT_TRUE(Subject.IsOver());
    EXPECT_GT(GameTime(), stop);
    // The end is noticed at a tick, so the game may pass it by up to one tick, 0.1 s, but not by
    // more.
    EXPECT_LE((GameTime() - stop) * hv::SecondsPerDay, 0.1 + 1e-6);
    const TDateTime ended = GameTime();
    EXPECT_FALSE(Subject.TimeClick());
    Ticks(30);
    EXPECT_EQ(GameTime(), ended);
    EXPECT_EQ(Host.Messages.size(), 1u);
    // Saving still works.
    EXPECT_TRUE(Subject.Save());
}

TEST_F(Session, AFileSavedAfterItsEndOpensPausedAndCannotBeStarted)
{
    ASSERT_TRUE(Subject.Open(Scenario("short.hvx", [](TGame& game) { game.StopDateTime = game.IncSecond(1); })));
    Subject.TimeClick();
    Ticks(20);
    ASSERT_TRUE(Subject.IsOver());
    ASSERT_TRUE(Subject.Save());

    TFakeHost host;
    // A second session with its own host reads the saved file afresh, so IsOver has to come from
    // the times in the file and not from anything Subject remembers.
    TSession again(host);
    ASSERT_TRUE(again.Open(Path("short.hvx")));
    EXPECT_FALSE(again.IsRunning());
    EXPECT_TRUE(again.IsOver());
    EXPECT_FALSE(again.TimeClick());
    again.MainTick(true);
    EXPECT_FALSE(again.IsRunning());
    EXPECT_EQ(host.Log, (std::vector<std::string>{"opened"}));
    // The end is not announced again for a file that was already over when it was opened.
    EXPECT_TRUE(host.Messages.empty());
}

TEST_F(Session, CloseFreesTheGameOnceAndStopsItsSounds)
{
    Subject.Close();   // none open: nothing
    EXPECT_TRUE(Host.Log.empty());
    ASSERT_TRUE(Subject.Open(Scenario("a.hvx")));
    Subject.TimeClick();
    Subject.Close();
    Subject.Close();
    EXPECT_FALSE(Subject.IsOpen());
    EXPECT_FALSE(Subject.IsRunning());
    // The second Close finds nothing open: the sounds are not stopped again and the log below
    // gains no lines.
    EXPECT_EQ(Sound.StopAllCount, 1);
    EXPECT_EQ(Host.Log, (std::vector<std::string>{"opened", "running", "paused", "closing", "closed"}));
    EXPECT_EQ(Subject.TimeText(), "");
}

// The demo station: the keeper of the crossing (subscriber 5) takes orders 13..16.
TEST_F(Session, OrdersAreGivenOnlyWhileRunning)
{
    ASSERT_TRUE(Subject.Open(DemoScenario));
    const TTaskIdent ident = MakeTaskIdent(13, 5);
    EXPECT_FALSE(Subject.MayGiveOrder());
    // A refused order gives null and one beep and leaves no task behind, so the caller has to
    // check the result.
    EXPECT_EQ(Subject.GiveOrder(ident, {"0"}), nullptr);
    EXPECT_EQ(Host.Beeps, 1);
    EXPECT_EQ(Subject.GetGame()->Tasks().GetTaskCount(), 0);
    Subject.TimeClick();
    EXPECT_TRUE(Subject.MayGiveOrder());
    TTask* task = Subject.GiveOrder(ident, {"0"});
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->Data, (TStringList{"0"}));
    EXPECT_EQ(Subject.GetGame()->Tasks().GetTaskCount(), 1);
    // Still the beep of the refusal: an accepted order is silent.
    EXPECT_EQ(Host.Beeps, 1);
}

TEST_F(Session, PanelPressesReachThePanelOnlyWhileRunning)
{
    ASSERT_TRUE(Subject.Open(Scenario("a.hvx")));
    TPult& pult = Subject.GetGame()->Pult();
    // The first cell that takes a press and holds it.
    int col = -1, row = -1;
    // Both loops stop once col is set, so the first match, searched column by column, is kept.
    for (int c = 0; c < pult.GetWidth() && col < 0; ++c)
        for (int r = 0; r < pult.GetHeight() && col < 0; ++r)
            if (pult.GetCell(c, r) && pult.GetCell(c, r)->Algorithm > 0) {
                col = c;
                row = r;
            }
    // Without such a cell the presses below would go outside the grid and prove nothing.
    ASSERT_GE(col, 0);
    Subject.PressCell(col, row, 8);
    EXPECT_EQ(pult.PressedCell, NoCell);
    Subject.TimeClick();
    Subject.PressCell(col, row, 8);
    EXPECT_EQ(pult.PressedCell, (TSmallPoint{static_cast<int16_t>(col), static_cast<int16_t>(row)}));
    // Paused again, the held button is still released: over another cell nothing, by leaving it
    // the press ends.
    Subject.TimeClick();
    // The button was pressed while running, so its release must get through during the pause too,
    // or the cell would stay held.
    Subject.ReleaseCell(col + 1, row);
    EXPECT_NE(pult.PressedCell, NoCell);
    Subject.LeaveCell(col, row);
    EXPECT_EQ(pult.PressedCell, NoCell);
    // Outside the grid nothing reaches the panel.
    Subject.TimeClick();
    // Columns run from 0 to the width less one, so -1 and the width are the nearest positions
    // outside; the height is the same for rows.
    Subject.PressCell(-1, 0, 0);
    Subject.PressCell(pult.GetWidth(), 0, 0);
    Subject.RightPressCell(0, pult.GetHeight());
    EXPECT_EQ(pult.PressedCell, NoCell);
}

TEST(SessionClockText, DayAndMonthNamesFillEighteenCharacters)
{
    struct TCase {
        TDateTime Moment;
        const char* Text;
    };
    // The weekday must follow from the date, as the table has no column for it. Zero is
    // TDateTime's own day zero, 30 December 1899, a Saturday.
    const TCase cases[] = {
        {hv::EncodeDateTime(2012, 1, 1, 9, 0, 0), "Вс 01 янв 09:00:00"},
        {hv::EncodeDateTime(2024, 3, 15, 20, 0, 5), "Пт 15 мар 20:00:05"},
        {hv::EncodeDateTime(2024, 5, 6, 0, 0, 0), "Пн 06 май 00:00:00"},
        {hv::EncodeDateTime(2024, 12, 31, 23, 59, 59), "Вт 31 дек 23:59:59"},
        // Rounded to the millisecond, the last moment of a Tuesday is Wednesday's midnight.
        {hv::EncodeDateTime(2024, 12, 31, 23, 59, 59) + hv::SecondsToDays(0.9996), "Ср 01 янв 00:00:00"},
        {0.0, "Сб 30 дек 00:00:00"},
    };
    for (const TCase& c : cases) {
        const std::string text = hv::FormatClockText(c.Moment);
        EXPECT_EQ(text, c.Text);
        size_t characters = 0;
        for (unsigned char byte : text)
            characters += (byte & 0xC0) != 0x80;
        EXPECT_EQ(characters, 18u) << text;
    }
}

}  // namespace

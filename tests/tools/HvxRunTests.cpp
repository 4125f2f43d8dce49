/*
 * Drives the scenario runner with small scripts and judges each run by its exit code, its two
 * output streams and the files it leaves. Most tests call the command in process through RunHvx;
 * Play adds a script file and an output file in the test's scratch folder. Game time is checked
 * from outside: the saved document is loaded again and its clock compared with the clock of the
 * scenario. Refusals are checked the other way round, by one line of error text and no output
 * file. The last test starts the built executable, to see that the status reaches the shell.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "Commands.h"
#include "core/DateTime.h"
#include "simulation/GameUnit.h"
#include "simulation/SimulationFile.h"
#include "xml/XmlText.h"
#include "ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

const std::string SmallGame = std::string(HOLVASTRIN_SOURCE_DIR) + "/tests/fixtures/small-game.xml";

// Code is 0 for a finished run, 1 when a scenario, script or save fails, and 2 when the command
// line itself is wrong; the tests below rely on that split.
struct TRun {
    int Code = 0;
    std::string Out;
    std::string Err;
};

TRun RunHvx(const hvx::TArgs& args)
{
    std::ostringstream out, err;
    TRun run;
    // Both streams are strings handed in by reference, so a test can compare the exact text and
    // tell the document on the output from the message on the error stream.
    run.Code = hvx::RunCommand(args, out, err);
    run.Out = out.str();
    run.Err = err.str();
    return run;
}

// Counts line ends, not lines: "a\n" gives 1, while "a" without an end gives 0. A check for 1
// therefore also demands that the message is closed by a newline.
int LineCount(const std::string& text)
{
    int lines = 0;
    for (char c : text)
        lines += c == '\n';
    return lines;
}

// The game clock of a scenario file, read as the program reads it.
TDateTime ClockOf(const std::string& path)
{
    const auto game = TGame::FromDocument(*hv::ReadScenarioFile(path));
    return game->CurrentDateTime;
}

// Date values count days, so the difference is scaled to seconds: half a day apart gives 43200.
// The result is negative when the second moment is the earlier one.
double SecondsBetween(TDateTime from, TDateTime to) { return (to - from) * hv::SecondsPerDay; }

// A scratch folder per test, removed afterwards.
class HvxRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The starting clock comes from the untouched fixture. It also serves the edited scenarios
        // below, because their edits leave the current time alone.
        Start = ClockOf(SmallGame);
    }

    std::string Path(const std::string& name) const { return (Dir / name).string(); }

    std::string Write(const std::string& name, const std::string& text) const
    {
        // The stream is a temporary that dies at the end of this statement, so the file is flushed
        // and closed before the command opens it. Binary mode keeps "\r\n" and the byte order mark
        // exactly as the script gives them.
        std::ofstream(Path(name), std::ios::binary) << text;
        return Path(name);
    }

    // Plays a script on the small station and returns the run, its output going to out.xml.
    TRun Play(const std::string& script, const std::string& scenario = SmallGame)
    {
        // Every call uses the same script.txt and out.xml, so a second Play in one test replaces
        // the first one's files. A test that expects no output in a loop has to remove out.xml
        // before each run.
        return RunHvx({scenario, "--script", Write("script.txt", script), "--out", Path("out.xml"), "--seed", "5"});
    }

    test::TScratchFolder Dir{"hvx-run"};
    TDateTime Start = 0;
};

TEST_F(HvxRun, RunAndWaitTenSecondsAdvancesTheClockByTenSeconds)
{
    const TRun run = Play("run\nwait 10\n");
    // An assertion and not an expectation, since without a successful run there is no out.xml for
    // the clock to be read from.
    ASSERT_EQ(run.Code, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(run.Out, "");
    // One tick is a tenth of a second; the sum of a hundred of them lands well within one.
    EXPECT_NEAR(SecondsBetween(Start, ClockOf(Path("out.xml"))), 10.0, 1e-3);
}

TEST_F(HvxRun, GameTimePassesOnlyWhileRunning)
{
    struct TCase {
        const char* Script;
        double Seconds;
    };
    // Only waits between a run and the next pause count. In the second script 1 second passes, the
    // 5 after the pause do not, and 2 more follow the second run, which makes 3. A repeated run or
    // pause changes nothing, and the last line needs no line end.
    const TCase cases[] = {
        {"wait 5\n", 0},   // a loaded game starts paused
        {"run\nwait 1\npause\nwait 5\nrun\nwait 2\n", 3},
        {"run\nrun\nwait 1\n", 1},
        {"run\nwait 0.3\nwait 0\n", 0.3},
        {"# comments and blank lines are skipped\n\n  run  \r\n\twait 2\r\n", 2},
        {"run\npause\npause\nwait 3", 0},
        {"", 0},
    };
    for (const TCase& c : cases) {
        const TRun run = Play(c.Script);
        ASSERT_EQ(run.Code, 0) << c.Script << run.Err;
        EXPECT_NEAR(SecondsBetween(Start, ClockOf(Path("out.xml"))), c.Seconds, 1e-3) << c.Script;
    }
}

TEST_F(HvxRun, WithoutOutTheDocumentGoesToStandardOutput)
{
    const TRun run = RunHvx({SmallGame});
    ASSERT_EQ(run.Code, 0) << run.Err;
    // Parsing comes first to show that the output is one well-formed document with nothing printed
    // around it.
    const auto document = hv::ParseXmlText(run.Out);
    // Nothing ran, so the document is the scenario as the program writes it.
    EXPECT_EQ(run.Out, hv::ToXmlText(*TGame::FromDocument(*hv::LoadXmlFile(SmallGame))->ToDocument()));
    EXPECT_EQ(document->Root()->Name(), "Game");
}

TEST_F(HvxRun, SaveWritesWhatTheProgramWritesAtThatMoment)
{
    // The first file name holds a space and is not quoted, so save has to take the rest of the
    // line as the name. A save does not stop the clock: the second file is one second further on.
    const TRun run = Play("run\nwait 1\nsave " + Path("one second.xml") + "\nwait 1\nsave " + Path("two.hvx") + "\n");
    ASSERT_EQ(run.Code, 0) << run.Err;
    EXPECT_NEAR(SecondsBetween(Start, ClockOf(Path("one second.xml"))), 1.0, 1e-3);
    EXPECT_NEAR(SecondsBetween(Start, ClockOf(Path("two.hvx"))), 2.0, 1e-3);
    // The container is no text XML.
    std::ifstream in(Path("two.hvx"), std::ios::binary);
    std::string head(4, '\0');
    in.read(head.data(), 4);
    EXPECT_NE(head, "<?xm");
}

TEST_F(HvxRun, TheEndOfTheSimulationStopsTheClockForGood)
{
    // The small station's shift, cut to five seconds.
    auto game = TGame::FromDocument(*hv::LoadXmlFile(SmallGame));
    game->StopDateTime = game->IncSecond(5);
    // Copied out because the game is freed below, before the runs that are measured against it.
    const TDateTime stop = game->StopDateTime;
    hv::SaveXmlFile(*game->ToDocument(), Path("short.xml"));
    game.reset();

    // The second script tries to run on after the end. It has to meet the same bounds as the
    // first, so the later run and wait may add nothing.
    for (const char* script : {"run\nwait 10\n", "run\nwait 10\nrun\nwait 10\n"}) {
        const TRun run = Play(script, Path("short.xml"));
        ASSERT_EQ(run.Code, 0) << run.Err;
        const double past = SecondsBetween(stop, ClockOf(Path("out.xml")));
        // The clock stops on the first tick beyond the stop time, so it ends past it by more than
        // nothing and by at most one tick of 0.1 second, plus the tolerance for the summed ticks.
        EXPECT_GT(past, 0) << script;
        EXPECT_LE(past, 0.1 + 1e-3) << script;
    }
}

// The small station with its options changed, written as text XML.
std::string EditedScenario(const std::string& path, void (*edit)(TGame&))
{
    // The edit is a plain function pointer, so only lambdas that capture nothing can be passed.
    // The game is changed as an object and written back, which keeps the rest of the scenario as
    // the program itself would save it.
    auto game = TGame::FromDocument(*hv::LoadXmlFile(SmallGame));
    edit(*game);
    hv::SaveXmlFile(*game->ToDocument(), path);
    return path;
}

TEST_F(HvxRun, TheAutoPauseStopsTheClockUntilTheScriptRunsIt)
{
    const std::string idle = EditedScenario(Path("idle.xml"), [](TGame& game) {
        game.AutoPause = true;
        game.AutoPauseInterval = 1;
    });
    // In the second script the clock stops at 60 within the first wait, the wait of 50 adds
    // nothing, and a new run gives 10 more: 70. In the third, 30 seconds run, the paused 100 do
    // not count, and 30 of the last 40 complete the minute, so a pause by the script does not
    // start the count anew.
    struct TCase {
        const char* Script;
        double Seconds;
    };
    // A minute of game time without a panel action, up to the tick that sees it.
    const TCase cases[] = {
        {"run\nwait 180\n", 60},
        {"run\nwait 100\nwait 50\nrun\nwait 10\n", 70},
        {"run\nwait 30\npause\nwait 100\nrun\nwait 40\n", 60},
    };
    for (const TCase& c : cases) {
        const TRun run = Play(c.Script, idle);
        ASSERT_EQ(run.Code, 0) << c.Script << run.Err;
        EXPECT_EQ(run.Err, "");
        const double passed = SecondsBetween(Start, ClockOf(Path("out.xml")));
        EXPECT_GE(passed, c.Seconds - 1e-3) << c.Script;
        // The upper bound leaves room for one more tick of 0.1 second, the one in which the idle
        // time is noticed.
        EXPECT_LE(passed, c.Seconds + 0.1 + 1e-3) << c.Script;
    }
    // Without the option the same idle minutes go by.
    const TRun run = Play("run\nwait 180\n");
    ASSERT_EQ(run.Code, 0) << run.Err;
    EXPECT_NEAR(SecondsBetween(Start, ClockOf(Path("out.xml"))), 180, 1e-3);
}

TEST_F(HvxRun, AScenarioOfAnotherBuildIsRefusedAndNothingIsWritten)
{
    struct TCase {
        void (*Edit)(TGame&);
        const char* Says;
    };
    // The three cases are a different number, an empty value and a value that is no build number;
    // each has its own wording, and the text in Says must appear in it.
    const TCase cases[] = {
        {[](TGame& game) { game.Build = "9999"; }, "Сборка 0164 пытается загрузить вводную к сборке 9999"},
        {[](TGame& game) { game.Build = ""; }, "Build"},
        {[](TGame& game) { game.Build = "1.0"; }, "«1.0»"},
    };
    for (const TCase& c : cases) {
        const std::string scenario = EditedScenario(Path("other build.xml"), c.Edit);
        fs::remove(Path("out.xml"));
        // The save stands first in the script, before any time passes, so a missing saved.xml
        // shows that the scenario is refused before the script's first line is carried out.
        const TRun run = Play("save " + Path("saved.xml") + "\nrun\nwait 1\n", scenario);
        EXPECT_NE(run.Code, 0) << c.Says;
        EXPECT_EQ(LineCount(run.Err), 1) << run.Err;
        // Searching backwards from position 0 can only match at the very start, so this tests the
        // prefix of the message.
        EXPECT_EQ(run.Err.rfind("hvx run: ", 0), 0u) << run.Err;
        EXPECT_NE(run.Err.find(c.Says), std::string::npos) << run.Err;
        EXPECT_NE(run.Err.find("other build.xml"), std::string::npos) << run.Err;
        EXPECT_FALSE(fs::exists(Path("out.xml")));
        EXPECT_FALSE(fs::exists(Path("saved.xml")));
        // Nor on the standard output.
        const TRun bare = RunHvx({scenario});
        EXPECT_NE(bare.Code, 0);
        EXPECT_EQ(bare.Out, "");
    }
}

TEST_F(HvxRun, AScriptMayBeginWithTheByteOrderMark)
{
    // Editors that write UTF-8 often put the mark first; only there is it no text of the script.
    struct TCase {
        std::string Script;
        int Code;
        double Seconds;
    };
    // A mark alone counts as an empty script. In the last case it stands on the second line, where
    // it becomes part of the word and makes the action unknown; Seconds is not looked at there.
    const TCase cases[] = {
        {"\xEF\xBB\xBFrun\nwait 2\n", 0, 2},
        {"\xEF\xBB\xBF# a comment first\r\nrun\r\nwait 1\r\n", 0, 1},
        {"\xEF\xBB\xBF", 0, 0},
        {"run\n\xEF\xBB\xBFwait 1\n", 1, 0},
    };
    for (const TCase& c : cases) {
        fs::remove(Path("out.xml"));
        const TRun run = Play(c.Script);
        ASSERT_EQ(run.Code, c.Code) << run.Err;
        if (c.Code == 0)
            EXPECT_NEAR(SecondsBetween(Start, ClockOf(Path("out.xml"))), c.Seconds, 1e-3) << c.Script;
        else
            EXPECT_NE(run.Err.find("script.txt:2: unknown action"), std::string::npos) << run.Err;
    }
}

TEST_F(HvxRun, ABadLineStopsTheRunWithItsNumber)
{
    struct TCase {
        const char* Script;
        const char* Where;
        const char* What;
    };
    const TCase cases[] = {
        {"run\nwiat 10\n", "script.txt:2:", "unknown action \"wiat\""},
        {"run\n\n# fine\nwait\n", "script.txt:4:", "wait SECONDS"},
        {"wait 1 2\n", "script.txt:1:", "wait SECONDS"},
        {"wait ten\n", "script.txt:1:", "ten"},
        {"wait -1\n", "script.txt:1:", "-1"},
        {"wait 1e10\n", "script.txt:1:", "1e10"},
        {"run extra\n", "script.txt:1:", "usage: run"},
        {"press 1\n", "script.txt:1:", "press C R [X]"},
        {"save\n", "script.txt:1:", "save FILE"},
        {"Run\n", "script.txt:1:", "unknown action \"Run\""},
    };
    for (const TCase& c : cases) {
        // Clears what an earlier round might have left, so the check at the end speaks of this run
        // alone. Removing a file that is not there is no error.
        fs::remove(Path("out.xml"));
        const TRun run = Play(c.Script);
        EXPECT_EQ(run.Code, 1) << c.Script;
        EXPECT_EQ(LineCount(run.Err), 1) << run.Err;
        EXPECT_NE(run.Err.find(c.Where), std::string::npos) << run.Err;
        EXPECT_NE(run.Err.find(c.What), std::string::npos) << run.Err;
        EXPECT_FALSE(fs::exists(Path("out.xml"))) << c.Script;
    }
}

TEST_F(HvxRun, AFailedSaveStopsTheRun)
{
    // The folder is not created on demand, so the save fails. The failure is reported with the
    // script line, and the final document is not written either.
    const TRun run = Play("save " + Path("no such folder/x.xml") + "\n");
    EXPECT_EQ(run.Code, 1);
    EXPECT_EQ(LineCount(run.Err), 1) << run.Err;
    EXPECT_NE(run.Err.find("script.txt:1:"), std::string::npos) << run.Err;
    EXPECT_FALSE(fs::exists(Path("out.xml")));
}

TEST_F(HvxRun, BadFilesAreRefusedWithWhatAndWhereAndNoOutput)
{
    const std::string small = hv::ReadWholeFile(SmallGame);
    std::string noDate = small;
    const size_t date = noDate.find(" StopDateTime=\"");
    ASSERT_NE(date, std::string::npos);
    // The search text is 15 characters long, so date + 15 is the first character of the value and
    // the next quote closes it. With the match at 100 and a value of one character, the quote is
    // at 116 and 116 + 1 - 100 = 17 characters go, leaving well-formed XML without the attribute.
    noDate.erase(date, noDate.find('"', date + 15) + 1 - date);
    struct TCase {
        const char* What;
        hvx::TArgs Args;
        std::string Message;
    };
    // The input files are written while this table is built, before the first run. "<Pult />" is
    // well-formed, so it gets past the parser and is refused for its root element.
    const TCase cases[] = {
        {"missing scenario", {Path("nowhere.xml")}, "nowhere.xml"},
        {"a folder", {Dir.Dir().string()}, Dir.Dir().string()},
        {"not XML", {Write("junk.xml", "this is no scenario")}, "junk.xml"},
        {"broken XML", {Write("cut.xml", small.substr(0, small.size() / 2))}, "cut.xml"},
        {"no stop date", {Write("nodate.xml", noDate)}, "StopDateTime"},
        {"another document", {Write("other.xml", "<Pult />")}, "Game"},
        {"missing script", {SmallGame, "--script", Path("none.txt")}, "none.txt"},
    };
    for (const TCase& c : cases) {
        hvx::TArgs args = c.Args;
        // Each case gets an output path, so that the missing out.xml proves a refusal and not
        // merely that no file was asked for.
        args.insert(args.end(), {"--out", Path("out.xml")});
        const TRun run = RunHvx(args);
        EXPECT_EQ(run.Code, 1) << c.What;
        EXPECT_EQ(LineCount(run.Err), 1) << c.What << ": " << run.Err;
        EXPECT_NE(run.Err.find(c.Message), std::string::npos) << c.What << ": " << run.Err;
        EXPECT_EQ(run.Out, "") << c.What;
        EXPECT_FALSE(fs::exists(Path("out.xml"))) << c.What;
    }
}

TEST_F(HvxRun, ABadCommandLineShowsTheUsage)
{
    // The cases cover a missing and a doubled scenario, an option without its value, seeds that
    // are negative, not numeric or too large, options given twice and an unknown option. None gets
    // as far as a run, hence code 2 and not 1.
    const hvx::TArgs cases[] = {
        {},
        {SmallGame, SmallGame},
        {SmallGame, "--seed"},
        {SmallGame, "--seed", "-3"},
        {SmallGame, "--seed", "x"},
        {SmallGame, "--seed", "99999999999999999999999"},
        {SmallGame, "--seed", "1", "--seed", "2"},
        {SmallGame, "--out", "a.xml", "--out", "b.xml"},
        {SmallGame, "--speed", "2"},
    };
    for (const hvx::TArgs& args : cases) {
        const TRun run = RunHvx(args);
        EXPECT_EQ(run.Code, 2);
        EXPECT_EQ(LineCount(run.Err), 1) << run.Err;
        EXPECT_NE(run.Err.find("usage: hvx run"), std::string::npos) << run.Err;
    }
}

TEST_F(HvxRun, TheToolExitsWithTheCommandsStatus)
{
    // The paths are in single quotes so that the shell keeps each one whole, and the error stream
    // goes to a file where the test can read it.
    const std::string command = std::string(HVX_EXECUTABLE) + " run '" + Path("nowhere.xml") + "' --out '" +
                                Path("out.xml") + "' 2>'" + Path("err.txt") + "'";
    const int status = std::system(command.c_str());
    // The value from system is a wait status, not an exit code; the code may be taken from it only
    // after a normal exit is confirmed.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(hv::ReadWholeFile(Path("err.txt")).find("nowhere.xml"), std::string::npos);
    EXPECT_FALSE(fs::exists(Path("out.xml")));

    // Reuses the out.xml path, so this run must come after the check that the refused one left no
    // such file.
    const std::string ok = std::string(HVX_EXECUTABLE) + " run '" + SmallGame + "' --out '" + Path("out.xml") + "'";
    EXPECT_EQ(std::system(ok.c_str()), 0);
    EXPECT_TRUE(fs::exists(Path("out.xml")));
}

}  // namespace

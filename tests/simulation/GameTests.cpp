/*
 * Tests the game object as a whole: its clock, the administrator number, the workers, the global
 * reference to the open game, and the saved document. Clock tests replace the wall clock with a
 * TManualClock, move it by hand and compare the game time before and after Tick(). Document tests
 * mostly start from BaseGameXml(), edit that text and load it, expecting either certain values or
 * an ELoadError. Games are local to their tests, because the global reference is expected to be
 * null once no game lives.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <string>

#include "GameTestSupport.h"
#include "core/Errors.h"
#include "simulation/GameUnit.h"

using namespace gametest;

namespace {

// --- the clock ---

TEST(GameClock, TicksAdvanceByTheMeasuredTimeCappedAtTwoTenths)
{
    struct TCase {
        double RealSeconds;   // wall time between the previous tick and this one
        double GameSeconds;   // what the game clock moves by
    };
    // The cases run in this order on one game. The cap holds only for forward steps: 5 seconds
    // count as 0.2, while -3 passes whole. The 0.0 after the 5.0 gives 0.0, which shows that time
    // above the cap is dropped and not made up on a later tick.
    const TCase cases[] = {
        {0.1, 0.1}, {0.1, 0.1}, {0.15, 0.15}, {0.2, 0.2}, {0.2001, 0.2}, {5.0, 0.2}, {0.0, 0.0},
        {-3.0, -3.0},   // a wall clock set back takes game time back by as much
        {0.1, 0.1},
    };
    TGame game;
    game.CurrentDateTime = Morning;
    // The clock goes in before SetRunning(true), since that call takes the moment from which the
    // first tick is measured. The game keeps a function that points to this object, so it must not
    // tick after the clock is gone.
    TManualClock clock(game);
    game.SetRunning(true);
    for (const TCase& c : cases) {
        const TDateTime before = game.CurrentDateTime;
        clock.Advance(c.RealSeconds);
        game.Tick();
        // Near 40909 two neighbouring doubles lie 2^-37 of a day apart, about 0.63 microseconds,
        // so the tolerance of one microsecond leaves room for little more than a single rounding.
        EXPECT_NEAR(SecondsBetween(before, game.CurrentDateTime), c.GameSeconds, 1e-6) << "after " << c.RealSeconds;
        // The moment moves on to the real time even when the step was capped; otherwise the next
        // tick would count the rest again.
        EXPECT_EQ(game.LastRealTime, clock.Now);
    }
}

TEST(GameClock, FirstTickCountsFromSetRunningAndStoppingClearsTheMoment)
{
    TGame game;
    game.CurrentDateTime = Morning;
    TManualClock clock(game);
    clock.Advance(30);   // time that passes while stopped is not game time
    game.SetRunning(true);
    EXPECT_EQ(game.LastRealTime, clock.Now);
    clock.Advance(0.05);
    game.Tick();
    EXPECT_NEAR(SecondsBetween(Morning, game.CurrentDateTime), 0.05, 1e-6);
    game.SetRunning(false);
    // Zero stands for no moment taken. The manual clock starts at 2, so its readings here cannot
    // be confused with it.
    EXPECT_EQ(game.LastRealTime, 0);
}

TEST(GameClock, TicksAlsoStepThePanel)
{
    TGame game;
    TManualClock clock(game);
    // The clock is not advanced in this test, so the phase can change only through the number of
    // ticks.
    game.SetRunning(true);
    // The blink phase runs 9 steps lit and 6 dark whatever the time passed.
    int changes = 0;
    bool lit = game.Pult().HasAnyFlag(pfBlinkPhase);
    // Fifteen ticks are one whole period, 9 + 6, and so hold exactly two changes wherever in the
    // period the count begins.
    for (int i = 0; i < 15; ++i) {
        game.Tick();
        if (game.Pult().HasAnyFlag(pfBlinkPhase) != lit) {
            lit = !lit;
            ++changes;
        }
    }
    EXPECT_EQ(changes, 2);
}

TEST(GameClock, IsOverOnlyStrictlyAfterTheStopMoment)
{
    TGame game;
    game.StopDateTime = Morning;
    // nextafter gives the closest double on that side, so a comparison with even a small tolerance
    // would fail one of these three checks.
    game.CurrentDateTime = std::nextafter(Morning, 0.0);
    EXPECT_FALSE(game.IsOver());
    game.CurrentDateTime = Morning;
    EXPECT_FALSE(game.IsOver());
    game.CurrentDateTime = std::nextafter(Morning, 1e9);
    EXPECT_TRUE(game.IsOver());
}

TEST(GameClock, HasStartedComparesExactly)
{
    TGame game;
    game.StartDateTime = Morning;
    // At its very first moment the game does not yet count as started; the smallest step later it
    // does.
    game.CurrentDateTime = Morning;
    EXPECT_FALSE(game.HasStarted());
    game.CurrentDateTime = std::nextafter(Morning, 1e9);
    EXPECT_TRUE(game.HasStarted());
}

TEST(GameClock, IncSecondLeavesTheClockAlone)
{
    TGame game;
    game.CurrentDateTime = Morning;
    // Zero seconds must give back the identical value, while the other two pass through fractions
    // of a day and are compared with a tolerance. The moment is returned, not stored, as the last
    // check shows.
    EXPECT_EQ(game.IncSecond(0), Morning);
    EXPECT_NEAR(SecondsBetween(Morning, game.IncSecond(-60)), -60, 1e-6);
    EXPECT_NEAR(SecondsBetween(Morning, game.IncSecond(3600)), 3600, 1e-6);
    EXPECT_EQ(game.CurrentDateTime, Morning);
}

TEST(GameClock, RandomIncSecondDrawsFromTheGamesSeededSource)
{
    struct TCase {
        int32_t MinSec, MaxSec;
        std::set<int> Expected;   // every value must turn up, nothing else may
    };
    // The upper end is left out: 5 to 8 draws 5, 6 or 7. Equal ends would leave nothing to draw
    // from, yet give that one value.
    const TCase cases[] = {
        {5, 8, {5, 6, 7}},
        {5, 5, {5}},
        {8, 5, {5, 6, 7}},   // a reversed pair draws from the lower end
        {-3, -1, {-3, -2}},
        {0, 1, {0}},
    };
    TGame game;
    game.CurrentDateTime = Morning;
    game.SeedRandom(7);
    for (const TCase& c : cases) {
        std::set<int> seen;
        // With three equally likely values, 300 draws miss one of them with a chance of about 3 *
        // (2/3)^300, which is practically nil, and the fixed seed makes the result repeatable.
        // Rounding to whole seconds removes the error of the date arithmetic before the values
        // enter the set.
        for (int i = 0; i < 300; ++i)
            seen.insert(static_cast<int>(std::lround(SecondsBetween(Morning, game.RandomIncSecond(c.MinSec, c.MaxSec)))));
        EXPECT_EQ(seen, c.Expected) << c.MinSec << ".." << c.MaxSec;
    }

    // The same seed gives the same draws.
    auto draws = [&game](uint64_t seed) {
        // Seeding at the start of each call matters: without it the second call would go on where
        // the first one stopped, and equal seeds would not give equal strings.
        game.SeedRandom(seed);
        std::string out;
        for (int i = 0; i < 20; ++i)
            out += std::to_string(std::lround(SecondsBetween(Morning, game.RandomIncSecond(0, 1000)))) + " ";
        return out;
    };
    EXPECT_EQ(draws(42), draws(42));
    EXPECT_NE(draws(42), draws(43));
}

// --- the administrator number ---

TEST(GameAdminNumber, KnownValuesOfTheCp1251Digest)
{
    // Computed independently: MD5 over the cp1251 bytes, four little-endian words summed.
    struct TCase {
        const char* Build;
        const char* Name;
        const char* Version;
        int32_t Number;
    };
    // For three empty texts the words add up, in signed 32 bits, to -192243656; the expected
    // 92243656 is the last eight digits of that without the sign.
    const TCase cases[] = {
        {"0164", "Станция Берёзовая", "1.0", 2314334},
        {"", "", "", 92243656},
        {"1", "a", "b", 74547174},
        {"0164", "Demo", "2.3", 67553465},
    };
    for (const TCase& c : cases) {
        TGame game;
        game.Build = c.Build;
        game.Name = c.Name;
        game.Version = c.Version;
        EXPECT_EQ(game.GetAdminNumber(), c.Number) << c.Build << c.Name << c.Version;
    }
}

TEST(GameAdminNumber, DependsOnBuildNameAndVersionAlone)
{
    TGame game;
    game.Build = "0164";
    game.Name = "Станция Берёзовая";
    game.Version = "1.0";
    const int32_t number = game.GetAdminNumber();
    // Time, options, colour and notes can differ between two saves of one scenario; none of them
    // may move the number.
    game.CurrentDateTime = Morning + 0.5;
    game.StartDateTime = Morning;
    game.ShowDebugInfo = true;
    game.PultColor = 0x123456;
    game.NotebookText = "заметки";
    EXPECT_EQ(game.GetAdminNumber(), number);

    // The three texts are joined with nothing between them.
    game.Build = "01";
    // Moving "64" from the build to the name leaves the joined text as it was, "0164Станция
    // Берёзовая1.0", so two different games can share a number.
    game.Name = "64Станция Берёзовая";
    EXPECT_EQ(game.GetAdminNumber(), number);
    game.Version = "1.1";
    EXPECT_NE(game.GetAdminNumber(), number);
}

TEST(GameAdminNumber, NeverMoreThanEightDigits)
{
    TGame game;
    for (int i = 0; i < 2000; ++i) {
        game.Name = "Сценарий " + std::to_string(i);
        const int32_t number = game.GetAdminNumber();
        // Worth checking beside the upper bound, because the 32-bit sum of the digest words can be
        // negative, as it is for the empty texts above.
        EXPECT_GE(number, 0);
        EXPECT_LE(number, 99999999);
    }
}

// --- workers ---

TEST(GameWorkers, NamesAndSignature)
{
    struct TCase {
        const char *Surname, *FirstName, *LastName, *Post;
        const char *Short, *Signature;
    };
    // The separators do not depend on the parts: an empty first name leaves its dot, and an empty
    // post leaves the space in front of the surname. A Cyrillic initial must come through as a
    // whole letter although it takes two bytes in UTF-8.
    const TCase cases[] = {
        {"Иванов", "Пётр", "Сергеевич", "ДСП", "Иванов П.С.", "ДСП Иванов П.С."},
        {"Smith", "John", "Paul", "Fitter", "Smith J.P.", "Fitter Smith J.P."},
        {"Иванов", "", "Сергеевич", "ДСП", "Иванов .С.", "ДСП Иванов .С."},   // the dot stays
        {"Иванов", "Пётр", "", "", "Иванов П..", " Иванов П.."},
    };
    for (const TCase& c : cases) {
        TWorker worker;
        worker.Surname = c.Surname;
        worker.FirstName = c.FirstName;
        worker.LastName = c.LastName;
        worker.Post = c.Post;
        EXPECT_EQ(worker.GetShortName(), c.Short);
        EXPECT_EQ(worker.GetSignature(), c.Signature);
        // The staff line turns the signature's order round: name first, then a tab and the post.
        EXPECT_EQ(worker.GetStaffLine(), std::string(c.Short) + "\t" + c.Post);
        EXPECT_EQ(worker.GetFullName(), std::string(c.Surname) + " " + c.FirstName + " " + c.LastName);
    }
}

TEST(GameWorkers, FindWorkerComparesExactly)
{
    TGame game;
    game.SetWorkerCount(2);
    game.GetWorker(0)->Surname = "Петров";
    game.GetWorker(0)->FirstName = "Иван";
    game.GetWorker(0)->LastName = "Ильич";
    game.GetWorker(1)->Surname = "Сидоров";
    game.GetWorker(1)->FirstName = "Иван";
    game.GetWorker(1)->LastName = "Ильич";
    // The search text must equal GetFullName() to the byte, with one space between the three
    // parts. Another letter case, a doubled space or a missing last part gives -1, so input typed
    // by a user has to be trimmed and joined before it is looked up.
    EXPECT_EQ(game.FindWorker("Петров Иван Ильич"), 0);
    EXPECT_EQ(game.FindWorker("Сидоров Иван Ильич"), 1);
    EXPECT_EQ(game.FindWorker("петров иван ильич"), -1);
    EXPECT_EQ(game.FindWorker("Петров  Иван Ильич"), -1);
    EXPECT_EQ(game.FindWorker("Петров Иван"), -1);
    EXPECT_EQ(game.FindWorker(""), -1);
}

TEST(GameWorkers, AccessorsCheckTheirIndex)
{
    TGame game;
    // Setting the count also creates the workers, so the slots can be used at once. An index
    // outside the list gives null instead of an error.
    game.SetWorkerCount(2);
    game.SetServicePointCount(1);
    EXPECT_NE(game.GetWorker(1), nullptr);
    EXPECT_EQ(game.GetWorker(-1), nullptr);
    EXPECT_EQ(game.GetWorker(2), nullptr);
    EXPECT_NE(game.GetServicePoint(0), nullptr);
    EXPECT_EQ(game.GetServicePoint(1), nullptr);
    game.SetWorker(5, std::make_unique<TWorker>());   // ignored
    game.SetWorker(0, nullptr);                       // ignored: no slot is ever empty
    EXPECT_EQ(game.GetWorkerCount(), 2);
    EXPECT_NE(game.GetWorker(0), nullptr);
    // A negative count is taken as zero and empties the list.
    game.SetWorkerCount(-1);
    EXPECT_EQ(game.GetWorkerCount(), 0);
}

// --- the global reference ---

TEST(GameGlobal, TheGameIsReachableWhileItLives)
{
    // Also fails when an earlier test in the same process has left a game alive.
    EXPECT_EQ(OpenGame(), nullptr);
    {
        TGame game;
        EXPECT_EQ(OpenGame(), &game);
        // Game() returns a reference and cannot express that no game is open, so after the block
        // only OpenGame(), Pult() and HasGame() are asked.
        EXPECT_EQ(&Game(), &game);
        EXPECT_EQ(Pult(), &game.Pult());
        EXPECT_EQ(game.GetPult(), &game.Pult());
        EXPECT_EQ(game.GetTrackLayout(), &game.TrackLayout());
        EXPECT_EQ(game.GetTimeTable(), &game.TimeTable());
    }
    EXPECT_EQ(OpenGame(), nullptr);
    EXPECT_EQ(Pult(), nullptr);
    EXPECT_FALSE(HasGame());
}

TEST(GameGlobal, ARefusedLoadLeavesTheOpenGameCurrent)
{
    // BaseGameXml() makes and destroys a game of its own, so the text is prepared before the game
    // under test exists.
    const std::string broken = RemoveAttribute(BaseGameXml(), "StopDateTime");
    TGame open;
    EXPECT_THROW(LoadGameText(broken), ELoadError);
    // The failed load must not leave the global reference, or the parts reached through the open
    // game, pointing at an object that is already gone.
    EXPECT_EQ(OpenGame(), &open);
    EXPECT_EQ(open.GetTrackLayout(), &open.TrackLayout());
    EXPECT_EQ(open.GetTimeTable(), &open.TimeTable());
    EXPECT_EQ(Pult(), &open.Pult());
}

// --- reading and writing ---

TEST(GameDocument, AttributesReadBackAsWritten)
{
    // The ampersand and angle brackets have to be escaped in an attribute. The line break in the
    // notebook text is harder: an XML parser turns a literal one inside an attribute into spaces,
    // so it must be written as character references to survive.
    const std::string name = "Станция «Берёзовая» & <тест>";
    const std::string notebook = "строка 1\r\nстрока 2";
    // Dates are written with 15 significant digits; these need no more.
    const TDateTime current = Day + 0.40625, check = 40909.123456789, stop = Morning + 0.5;
    std::string text;
    {
        TGame game;
        game.Build = "0042";   // leading zeros are text, kept
        game.Name = name;
        game.Version = "2.1";
        game.StartDateTime = Morning;
        game.CurrentDateTime = current;
        game.CheckDateTime = check;
        game.StopDateTime = stop;
        game.NotebookText = notebook;
        // The largest value of a 16-bit field; a reader with a narrower or signed type would
        // change it.
        game.AutoPauseInterval = 65535;
        game.PultColor = 0x00C0FFEE;
        // The options are all switched on because a lost one would be hard to notice otherwise:
        // ShowClock, for one, reads as false when its attribute is missing.
        game.ShowDebugInfo = game.ToggleByAdmin = game.ShowPultGrid = game.ColoredBoard = true;
        game.RandomCellColors = game.ShowJoints = game.ShowPultLabels = game.ActiveOnly = true;
        game.AutoPause = game.HourBeeps = game.AutoSaveOnExit = game.NotebookAutoOpen = true;
        game.PNGScreenshot = game.TelephoneAutoClose = game.TelephoneAutoScroll = true;
        game.ClicableSignals = game.SoundClick = game.ShowClock = true;
        text = SaveGameText(game);
    }
    // The colour is written as a dollar sign and six hexadecimal digits; the zero top byte of
    // 0x00C0FFEE does not appear.
    EXPECT_NE(text.find("PultColor=\"$C0FFEE\""), std::string::npos);
    EXPECT_NE(text.find("Build=\"0042\""), std::string::npos);

    auto loaded = LoadGameText(text);
    EXPECT_EQ(loaded->Build, "0042");
    EXPECT_EQ(loaded->Name, name);
    EXPECT_EQ(loaded->Version, "2.1");
    EXPECT_EQ(loaded->NotebookText, notebook);
    // The dates are compared without a tolerance. 40909.40625 is exact in binary, and
    // 40909.123456789 has 14 digits, so writing 15 brings back the same double.
    EXPECT_EQ(loaded->StartDateTime, Morning);
    EXPECT_EQ(loaded->CurrentDateTime, current);
    EXPECT_EQ(loaded->CheckDateTime, check);
    EXPECT_EQ(loaded->StopDateTime, stop);
    EXPECT_EQ(loaded->AutoPauseInterval, 65535);
    EXPECT_EQ(loaded->PultColor, 0x00C0FFEEu);
    const bool options[] = {loaded->ShowDebugInfo,      loaded->ToggleByAdmin,   loaded->ShowPultGrid,
                            loaded->ColoredBoard,       loaded->RandomCellColors, loaded->ShowJoints,
                            loaded->ShowPultLabels,     loaded->ActiveOnly,      loaded->AutoPause,
                            loaded->HourBeeps,          loaded->AutoSaveOnExit,  loaded->NotebookAutoOpen,
                            loaded->PNGScreenshot,      loaded->TelephoneAutoClose, loaded->TelephoneAutoScroll,
                            loaded->ClicableSignals,    loaded->SoundClick,      loaded->ShowClock};
    for (size_t i = 0; i < std::size(options); ++i)
        EXPECT_TRUE(options[i]) << "option " << i;
    // Catches a difference in attributes that are not compared one by one above.
    EXPECT_EQ(SaveGameText(*loaded), text);
}

TEST(GameDocument, LenientAttributesTakeTheirDefaults)
{
    struct TCase {
        const char* From;
        const char* To;
        uint16_t AutoPauseInterval;
        uint32_t PultColor;
        bool ShowClock;
    };
    // Unlike the dates, these attributes do not refuse the document. 65541 is 65536 + 5, so its
    // low 16 bits give 5; text that is no number gives 0. A colour may be decimal or hexadecimal
    // after a dollar sign. "TRUE" and "-1" count as true, "yes" does not, and the empty
    // replacement in the last case removes the attribute.
    const TCase cases[] = {
        {"AutoPauseInterval=\"0\"", "AutoPauseInterval=\"65541\"", 5, 0, false},   // low 16 bits
        {"AutoPauseInterval=\"0\"", "AutoPauseInterval=\"zehn\"", 0, 0, false},
        {"PultColor=\"$000000\"", "PultColor=\"255\"", 0, 255, false},
        {"PultColor=\"$000000\"", "PultColor=\"$FF00FF\"", 0, 0xFF00FF, false},
        {"PultColor=\"$000000\"", "PultColor=\"red\"", 0, 0, false},
        {"ShowClock=\"false\"", "ShowClock=\"TRUE\"", 0, 0, true},
        {"ShowClock=\"false\"", "ShowClock=\"-1\"", 0, 0, true},
        {"ShowClock=\"false\"", "ShowClock=\"yes\"", 0, 0, false},
        {"ShowClock=\"false\"", "", 0, 0, false},
    };
    // Each From text must stand in the base document exactly so, or ReplaceOnce fails the test;
    // the table therefore also fixes how these defaults are written.
    const std::string base = BaseGameXml();
    for (const TCase& c : cases) {
        auto game = LoadGameText(ReplaceOnce(base, c.From, c.To));
        EXPECT_EQ(game->AutoPauseInterval, c.AutoPauseInterval) << c.To;
        EXPECT_EQ(game->PultColor, c.PultColor) << c.To;
        EXPECT_EQ(game->ShowClock, c.ShowClock) << c.To;
    }
}

TEST(GameDocument, BrokenDocumentsAreRefusedWithWhatAndWhere)
{
    const std::string base = BaseGameXml();
    // Has to match the writer's line to the byte, with its indentation and line break. The base
    // holds fifty such lines, and changing the first one found gives 49 or 51.
    const std::string oneAbonent =
        "      <Abonent Flags=\"$00000000\" ID=\"-1\" Object1ID=\"-1\" Object2ID=\"-1\" ButtonCaption=\"\" Worker=\"0\" />\n";
    // The moment is supplied so that a case fails on its own attribute and not on a missing
    // ActualDateTime. The tag stays open: each case adds its attributes and the closing parts.
    const std::string taskHead = "<Tasks>\n<Task ActualDateTime=\"40909.3\" ";
    struct TCase {
        const char* What;
        std::string Text;
        std::string Message;   // a part of the error's text
    };
    // The cases with X and Y slip a new value in front of the old one: StopDateTime="v" becomes
    // StopDateTime="" X="v", which is still well-formed XML. Task kind 65536 shows that the kind
    // is not cut to 16 bits, where it would become 0, although AutoPauseInterval is. The
    // subscriber cases use kind 3, which is accepted, so that the refusal comes from the index; 50
    // is the first one past the end.
    const TCase cases[] = {
        {"no StartDateTime", RemoveAttribute(base, "StartDateTime"), "StartDateTime"},
        {"no CurrentDateTime", RemoveAttribute(base, "CurrentDateTime"), "CurrentDateTime"},
        {"no CheckDateTime", RemoveAttribute(base, "CheckDateTime"), "CheckDateTime"},
        {"no StopDateTime", RemoveAttribute(base, "StopDateTime"), "StopDateTime"},
        {"empty StopDateTime", ReplaceOnce(base, "StopDateTime=\"", "StopDateTime=\"\" X=\""), "StopDateTime"},
        {"date as a clock text", ReplaceOnce(base, "CurrentDateTime=\"", "CurrentDateTime=\"08:00\" Y=\""),
         "«CurrentDateTime» не является числом"},
        {"date with a comma", ReplaceOnce(base, "StartDateTime=\"", "StartDateTime=\"40909,5\" Y=\""), "StartDateTime"},
        {"no Pult", RemoveElement(base, "Pult"), "«Pult»"},
        {"no TrackLayout", RemoveElement(base, "TrackLayout"), "«TrackLayout»"},
        {"no Tasks", RemoveElement(base, "Tasks"), "«Tasks»"},
        {"no ServicePoints", RemoveElement(base, "ServicePoints"), "«ServicePoints»"},
        {"no Telephone", RemoveElement(base, "Telephone"), "«Telephone»"},
        {"no TimeTable", RemoveElement(base, "TimeTable"), "«TimeTable»"},
        {"no Workers", RemoveElement(base, "Workers"), "«Workers»"},
        {"no Abonents", RemoveElement(base, "Abonents"), "«Abonents»"},
        {"49 subscribers", ReplaceOnce(base, oneAbonent, ""), "49"},
        {"51 subscribers", ReplaceOnce(base, oneAbonent, oneAbonent + oneAbonent), "51"},
        {"task kind 17", ReplaceOnce(base, "<Tasks />", taskHead + "ID=\"17\" /></Tasks>"), "17"},
        {"task kind -1", ReplaceOnce(base, "<Tasks />", taskHead + "ID=\"-1\" /></Tasks>"), "-1"},
        {"task kind 65536", ReplaceOnce(base, "<Tasks />", taskHead + "ID=\"65536\" /></Tasks>"), "65536"},
        {"subscriber 50", ReplaceOnce(base, "<Tasks />", taskHead + "ID=\"3\" AbonentIndex=\"50\" /></Tasks>"), "50"},
        {"subscriber -1", ReplaceOnce(base, "<Tasks />", taskHead + "ID=\"3\" AbonentIndex=\"-1\" /></Tasks>"), "-1"},
        {"task without its moment", ReplaceOnce(base, "<Tasks />", "<Tasks><Task ID=\"3\" /></Tasks>"), "ActualDateTime"},
        {"worker's bad ErrorPossibility",
         ReplaceOnce(base, "<Workers />", "<Workers><Worker Surname=\"А\" ErrorPossibility=\"0.1.2\" /></Workers>"),
         "ErrorPossibility"},
        {"another root", ReplaceOnce(ReplaceOnce(base, "<Game ", "<Pult2 "), "</Game>", "</Pult2>"), "Pult2"},
    };
    for (const TCase& c : cases) {
        // Only ELoadError is expected. An exception of another type is not caught here and fails
        // the test by itself.
        try {
            LoadGameText(c.Text);
            ADD_FAILURE() << c.What << ": loaded";
        } catch (const ELoadError& e) {
            EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << c.What << ": " << e.what();
        }
        // Nothing of the refused game stays open.
        EXPECT_EQ(OpenGame(), nullptr) << c.What;
        EXPECT_EQ(Pult(), nullptr) << c.What;
    }
}

TEST(GameDocument, ListsAreReadByPositionInDocumentOrder)
{
    std::string text = BaseGameXml();
    // The middle entry is called Item on purpose: entries are taken by their place in the list and
    // not by tag name. The types 1, 2 and 3 make a skipped or swapped entry visible.
    text = ReplaceOnce(text, "<ServicePoints />",
                       "<ServicePoints>"
                       "<ServicePoint ID=\"0\" ServicePointType=\"1\"><Sections><Section ID=\"4\" /></Sections></ServicePoint>"
                       "<Item ID=\"1\" ServicePointType=\"2\"><Sections /></Item>"
                       "<ServicePoint ID=\"2\" ServicePointType=\"3\"><Sections /></ServicePoint>"
                       "</ServicePoints>");
    text = ReplaceOnce(text, "<Workers />",
                       "<Workers><Worker Surname=\"Первый\" TextColor=\"$0000FF\" ErrorPossibility=\"0.25\" />"
                       "<Worker Surname=\"Второй\" /></Workers>");
    auto game = LoadGameText(text);
    // Must stop the test on a wrong count, since GetServicePoint gives null past the end and the
    // loop dereferences it.
    ASSERT_EQ(game->GetServicePointCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(game->GetServicePoint(i)->ServicePointType, i + 1);
    EXPECT_EQ(game->GetServicePoint(0)->GetSection(0), 4);
    ASSERT_EQ(game->GetWorkerCount(), 2);
    EXPECT_EQ(game->GetWorker(0)->Surname, "Первый");
    EXPECT_EQ(game->GetWorker(0)->TextColor, 0x0000FFu);
    EXPECT_EQ(game->GetWorker(0)->ErrorPossibility, 0.25);
    EXPECT_EQ(game->GetWorker(1)->Surname, "Второй");
    // The second worker has only a surname in the file; a missing colour and a missing possibility
    // read as zero.
    EXPECT_EQ(game->GetWorker(1)->TextColor, 0u);
    EXPECT_EQ(game->GetWorker(1)->ErrorPossibility, 0);

    const std::string saved = SaveGameText(*game);
    // The writer puts out every attribute of a worker, also those the file did not have.
    EXPECT_NE(saved.find("<Worker Surname=\"Второй\" FirstName=\"\" LastName=\"\" Post=\"\" TextColor=\"$000000\" "
                         "ErrorPossibility=\"0\" />"),
              std::string::npos);
    EXPECT_EQ(saved.find("<Item"), std::string::npos);   // written under the list's own item name
}

TEST(GameDocument, AnEmptyWorkersListGivesNoWorkers)
{
    // An empty list element is a valid document, whereas a document without the Workers element is
    // refused.
    auto game = LoadGameText(BaseGameXml());
    EXPECT_EQ(game->GetWorkerCount(), 0);
    EXPECT_EQ(game->GetServicePointCount(), 0);
    EXPECT_EQ(game->Tasks().GetTaskCount(), 0);
}

TEST(GameDocument, SavingTakesTheChatOnScreen)
{
    auto game = LoadGameText(ReplaceOnce(BaseGameXml(), "ChatText=\"\"", "ChatText=\"из файла\""));
    EXPECT_EQ(game->Telephone().ChatText, "из файла");

    // Without a chat of its own the sink leaves the saved text as it was.
    TRecordingTelephone sink;
    game->SetTelephoneSink(&sink);
    // The sink answers false here, and the text read from the file must then be written again
    // unchanged.
    EXPECT_NE(SaveGameText(*game).find("ChatText=\"из файла\""), std::string::npos);

    sink.HasChat = true;
    sink.Chat = "ДСП: первая строка\r\nЭЦ: вторая";
    const std::string text = SaveGameText(*game);
    // Saving also updates the game itself: the chat taken from the sink replaces the stored
    // ChatText.
    EXPECT_EQ(game->Telephone().ChatText, sink.Chat);
    // Sink and game are both out of the way before the text is loaded, so the chat can come only
    // from the saved document.
    game->SetTelephoneSink(nullptr);
    game.reset();
    EXPECT_EQ(LoadGameText(text)->Telephone().ChatText, sink.Chat);
}

TEST(GameDocument, SavingTwiceWritesTheSameAndChangesNothing)
{
    auto game = LoadGameText(BaseGameXml());
    TManualClock clock(*game);
    // The game has to be running: when stopped, LastRealTime is 0 and a save that cleared it would
    // go unnoticed.
    game->SetRunning(true);
    clock.Advance(0.1);
    game->Tick();
    const TDateTime now = game->CurrentDateTime;
    const std::string first = SaveGameText(*game);
    // Saves the same game again without a reload, so a save that altered the state it writes shows
    // up as a difference.
    EXPECT_EQ(SaveGameText(*game), first);
    EXPECT_EQ(game->CurrentDateTime, now);
    EXPECT_EQ(game->LastRealTime, clock.Now);
}

}  // namespace

/*
 * Runs the scenario checks against small games and compares the whole report, line by line, with
 * the expected text. A recording report stands in for the window and collects lines and progress
 * calls, which the checks only append to. The games come from a base text, most of them with three
 * added sections of which the middle one fails. The last tests leave the game aside and cover the
 * report's text: splitting it into lines, encoding it and writing it to a file.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "GameTestSupport.h"
#include "ScenarioTestFixture.h"
#include "simulation/ScenarioTest.h"

using namespace gametest;

namespace {

// The report as the window would hold it, with every progress call kept.
class TRecordedReport : public hv::IScenarioTestReport {
public:
    void AddLine(const std::string& line) override { Lines.push_back(line); }
    void SetProgressMaximum(int value) override
    {
        Maximum = value;
        Maxima.push_back(value);
    }
    void SetProgressPosition(int value) override
    {
        Position = value;
        Positions.push_back(value);
    }

    std::vector<std::string> Lines;
    std::vector<int> Maxima;
    std::vector<int> Positions;
    // The start value is one the checks do not send, so a bar reset to 0 can be told from a bar
    // never touched.
    int Maximum = -100;
    int Position = -100;
};

using TLines = std::vector<std::string>;

TEST(ScenarioTest, ListsEachFailingSectionByIndexAndCountsThem)
{
    const auto game = LoadGameText(BaseGameXml());
    AddThreeSectionsSecondFailing(*game);
    TRecordedReport report;
    hv::TestSections(game->Pult(), report);
    // The failing section is named by its index, 1 for the middle of three, and the last line
    // counts failures, not sections checked.
    EXPECT_EQ(report.Lines, (TLines{"Тест секций", "Секция 1: Нет субсекций в путевой модели", "Всего сбойных записей: 1"}));
    // The bar runs over the indexes and is reset at the end.
    EXPECT_EQ(report.Maxima, (std::vector<int>{2, 0}));
    // Three sections give a maximum of 2, the last index, and one position per section before the
    // reset.
    EXPECT_EQ(report.Positions, (std::vector<int>{0, 1, 2, 0}));
}

TEST(ScenarioTest, EmptyListsPassAndTheWholeTestIsFramed)
{
    const auto game = LoadGameText(BaseGameXml());
    AddThreeSectionsSecondFailing(*game);
    TRecordedReport report;
    hv::RunAutomaticTest(*game, report);
    // A list with failures ends with their count; one without failures, such as the empty signal
    // list here, gets "Ок!" instead.
    const TLines once = {"Тест модели СЦБ", "Тест секций", "Секция 1: Нет субсекций в путевой модели",
                         "Всего сбойных записей: 1", "Тест сигналов", "Ок!", "Тест завершён"};
    EXPECT_EQ(report.Lines, once);
    EXPECT_EQ(report.Maximum, 0);
    EXPECT_EQ(report.Position, 0);

    // A second run appends the same report again.
    hv::RunAutomaticTest(*game, report);
    // The same recorder is used again without clearing, so equal halves show that a run neither
    // clears the report nor changes the result of the next run.
    TLines twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(report.Lines, twice);
}

TEST(ScenarioTest, TrackLayoutTestValidatesSubsectionsAndNodes)
{
    const auto game = LoadGameText(BaseGameXml());
    AddThreeSectionsSecondFailing(*game);   // subsections without nodes
    TRecordedReport report;
    hv::RunTrackLayoutTest(*game, report);
    // Subsections are named by their own index and not by their section's: the second one belongs
    // to section 2 but is reported as 1.
    EXPECT_EQ(report.Lines, (TLines{"Тест путевой модели", "Тест субсекций", "Субсекция 0: Запись пуста",
                                    "Субсекция 1: Запись пуста", "Всего сбойных записей: 2", "Тест узлов", "Ок!",
                                    "Тест завершён"}));
}

TEST(ScenarioTest, RefusedOnceTheGameTimeHasMovedAndAllowedForAFileSavedBeforeItsStart)
{
    const auto game = LoadGameText(BaseGameXml());
    // Saved before the clock moves; the end of the test reopens this text to get a game whose time
    // has not advanced.
    const std::string savedBeforeStart = SaveGameText(*game);
    TManualClock clock(*game);
    game->SetRunning(true);
    // One short step and one tick are enough to move the game time, and so to have both tests
    // refused.
    clock.Advance(0.1);
    game->Tick();
    game->SetRunning(false);   // paused right after the start: the time has still moved

    const TLines refused = {"Тест невозможен: симуляция уже запущена!"};
    TRecordedReport report;
    hv::RunAutomaticTest(*game, report);
    // A refusal is one line alone, without the opening and closing lines that frame a test that
    // ran.
    EXPECT_EQ(report.Lines, refused);
    EXPECT_TRUE(report.Maxima.empty()) << "no validation ran";
    report.Lines.clear();
    hv::RunTrackLayoutTest(*game, report);
    EXPECT_EQ(report.Lines, refused);

    const auto reopened = LoadGameText(savedBeforeStart);
    TRecordedReport again;
    hv::RunTrackLayoutTest(*reopened, again);
    // The reopened game was saved without the failing sections, so both lists pass.
    EXPECT_EQ(again.Lines, (TLines{"Тест путевой модели", "Тест субсекций", "Ок!", "Тест узлов", "Ок!", "Тест завершён"}));
}

TEST(ScenarioTestReport, SplitsTheWindowTextIntoLines)
{
    // A line break closes a line and does not open another: "a\n" is one line, "\n" is one empty
    // line, and an empty text has none.
    const std::pair<std::string, TLines> cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\nb", {"a", "b"}},
        {"a\n\nb\n", {"a", "", "b"}},
        {"\n", {""}},
    };
    for (const auto& [text, lines] : cases)
        EXPECT_EQ(hv::SplitReportText(text), lines) << text;
}

TEST(ScenarioTestReport, ExportIsCodePage1251WithCrLf)
{
    const TLines lines = {"Тест секций", "", "Секция 1: ID=-1", "Ок!"};
    // Code page 1251 takes one byte for each Cyrillic letter, so "Ок!" is CE EA 21. Every line
    // ends in CR LF, the last one too, and an empty line is just those two bytes.
    const std::string expected = "\xD2\xE5\xF1\xF2 \xF1\xE5\xEA\xF6\xE8\xE9\r\n"
                                 "\r\n"
                                 "\xD1\xE5\xEA\xF6\xE8\xFF 1: ID=-1\r\n"
                                 "\xCE\xEA!\r\n";
    EXPECT_EQ(hv::ReportFileBytes(lines), expected);
    EXPECT_EQ(hv::ReportFileBytes({}), "");

    // The process number in the name keeps test processes running at the same time out of each
    // other's directory.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("hv_report_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "report.txt";
    {
        std::ofstream old(file, std::ios::binary);
        // The old content is longer than the report, so writing over it without truncation would
        // leave a tail of x and fail the comparison.
        old << std::string(500, 'x');   // a longer file of that name is replaced whole
    }
    std::string error;
    ASSERT_TRUE(hv::WriteReportFile(file.string(), lines, error)) << error;
    std::ifstream in(file, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, expected);

    // The directory "missing" does not exist and is not created by the call: it returns false and
    // puts a message in error.
    EXPECT_FALSE(hv::WriteReportFile((dir / "missing" / "report.txt").string(), lines, error));
    EXPECT_FALSE(error.empty());
    std::filesystem::remove_all(dir);
}

}  // namespace

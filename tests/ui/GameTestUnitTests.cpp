/*
 * Runs the game's self-test window against small games built in memory and compares the report
 * text line by line. Each test loads a game before it creates the form, and the form is not handed
 * that game. The buttons append to one report, which can then be exported through a replaceable
 * file chooser. Closing the window frees it, unlike a form that merely hides.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "../simulation/GameTestSupport.h"
#include "../simulation/ScenarioTestFixture.h"
#include "UiTestSupport.h"
#include "ui/GameTestUnit.h"

using namespace gametest;

namespace {

// The failing section is the second of three yet is reported as 1, because the numbering starts at
// zero. The passing sections leave no line of their own.
const QString AutomaticReport = "Тест модели СЦБ\n"
                                "Тест секций\n"
                                "Секция 1: Нет субсекций в путевой модели\n"
                                "Всего сбойных записей: 1\n"
                                "Тест сигналов\n"
                                "Ок!\n"
                                "Тест завершён";

TEST(GameTestForm, ReportsTheFailingSectionAndAppendsEachRun)
{
    const auto game = LoadGameText(BaseGameXml());
    AddThreeSectionsSecondFailing(*game);
    TGameTestForm form;
    EXPECT_EQ(form.ExportButton->text(), "Эскорт...");
    form.AutomaticTestButton->click();
    EXPECT_EQ(form.ReportMemo->toPlainText(), AutomaticReport);
    EXPECT_EQ(form.TestProgressBar->value(), 0);
    form.AutomaticTestButton->click();
    EXPECT_EQ(form.ReportMemo->toPlainText(), AutomaticReport + "\n" + AutomaticReport);
    form.TrackLayoutTestButton->click();
    EXPECT_TRUE(form.ReportMemo->toPlainText().endsWith("Субсекция 1: Запись пуста\nВсего сбойных записей: 2\nТест "
                                                        "узлов\nОк!\nТест завершён"));
}

TEST(GameTestForm, RefusedOnceTheGameTimeHasMoved)
{
    const auto game = LoadGameText(BaseGameXml());
    AddThreeSectionsSecondFailing(*game);
    // Dates count in days, so 1/86400 is one second; that small a move is enough for both tests to
    // be refused.
    game->CurrentDateTime += 1.0 / 86400;
    TGameTestForm form;
    form.TrackLayoutTestButton->click();
    form.AutomaticTestButton->click();
    EXPECT_EQ(form.ReportMemo->toPlainText(),
              "Тест невозможен: симуляция уже запущена!\nТест невозможен: симуляция уже запущена!");
}

TEST(GameTestForm, ExportWritesTheReportAsShownOrNothingWhenCancelled)
{
    const auto game = LoadGameText(BaseGameXml());
    AddThreeSectionsSecondFailing(*game);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TGameTestForm form(nullptr, dir.path());
    form.AutomaticTestButton->click();
    form.ReportMemo->appendPlainText("примечание автора");   // the report can be edited before export

    const QString file = dir.filePath("report.txt");
    QString answer;
    // The chooser captures the answer by reference, so later assignments change what the next
    // export gets. The empty string it starts with stands for a cancelled dialog.
    form.ChooseExportFile = [&] { return answer; };
    form.ExportButton->click();   // cancelled
    EXPECT_FALSE(QFile::exists(file));

    answer = file;
    form.ExportButton->click();
    std::ifstream in(file.toStdString(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The export is in Windows-1251 with CRLF line ends: 15 one-byte characters plus two make the
    // 17 bytes compared. UTF-8 would need two bytes for each Cyrillic letter.
    EXPECT_EQ(bytes.substr(0, 17), "\xD2\xE5\xF1\xF2 \xEC\xEE\xE4\xE5\xEB\xE8 \xD1\xD6\xC1\r\n");   // "Тест модели СЦБ"
    EXPECT_TRUE(bytes.ends_with("\xEF\xF0\xE8\xEC\xE5\xF7\xE0\xED\xE8\xE5 \xE0\xE2\xF2\xEE\xF0\xE0\r\n"));
    // Seven report lines and the appended note give eight line ends, the last line being
    // terminated too.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 8);

    test::TBoxScript boxes;
    answer = dir.filePath("no/such/folder/report.txt");
    form.ExportButton->click();
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].Kind, hv::ui::TBoxKind::Error);
    // The box names the file, as the selector's export does, not only the system's reason.
    EXPECT_TRUE(boxes.Boxes()[0].Text.startsWith(QStringLiteral("Не удалось записать файл «%1»: ").arg(answer)))
        << boxes.Boxes()[0].Text.toStdString();
    EXPECT_TRUE(form.ReportMemo->toPlainText().startsWith(AutomaticReport)) << "the report stays";
}

TEST(GameTestForm, ClosingFreesTheWindowAndClearsItsReference)
{
    const auto game = LoadGameText(BaseGameXml());
    GameTestForm = new TGameTestForm;
    GameTestForm->show();
    GameTestForm->CloseButton->click();
    // A deferred deletion waits for an event loop, and none runs here, so the pending deletions
    // are delivered by hand before the reference is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(GameTestForm);
}

}  // namespace

/*
 * Runs the two consistency tests on the open simulation and shows their report, which can be
 * written to a text file. Each test button wraps the memo and the progress bar in a TFormReport
 * for the length of one run, and the test writes through it. The export reads the text back from
 * the memo, so the memo is the only place the report is kept.
 */
#include "GameTestUnit.h"

#include <algorithm>

#include <QFileDialog>
#include <QGridLayout>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include "MessageBoxes.h"
#include "simulation/GameUnit.h"
#include "simulation/ScenarioTest.h"

QPointer<TGameTestForm> GameTestForm;

namespace {

// The report and the bar of the window as the test writes them.
class TFormReport : public hv::IScenarioTestReport {
public:
    // Neither widget is owned here; the window keeps both alive for longer than a run.
    TFormReport(QPlainTextEdit* memo, QProgressBar* bar) : Memo(memo), Bar(bar) {}
    // Lines are appended, so the report of a second test follows that of the first until the
    // window is closed.
    void AddLine(const std::string& line) override { Memo->appendPlainText(hv::ui::ToQString(line)); }
    // A bar without a range runs as "busy" on this platform; one step shows an empty bar instead.
    void SetProgressMaximum(int value) override { Bar->setMaximum(std::max(value, 1)); }
    void SetProgressPosition(int value) override { Bar->setValue(value); }

private:
    QPlainTextEdit* Memo;
    QProgressBar* Bar;
};

}  // namespace

TGameTestForm::TGameTestForm(QWidget* parent, const QString& startDir) : TCenteredDialog(parent), FStartDir(startDir)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Тест вводной"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    auto* grid = new QGridLayout(this);

    ReportMemo = new QPlainTextEdit(this);
    ReportMemo->setFixedSize(489, 281);
    ReportMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ReportMemo->setFocusPolicy(Qt::ClickFocus);
    ReportMemo->setStyleSheet(QStringLiteral("QPlainTextEdit { background: black; color: white; }"));
    QFont font(QStringLiteral("Arial Black"));
    font.setPixelSize(13);
    font.setWeight(QFont::Black);   // where the face is missing, the fallback is as heavy
    ReportMemo->setFont(font);
    TestProgressBar = new QProgressBar(this);
    TestProgressBar->setFixedWidth(489);
    TestProgressBar->setTextVisible(false);
    TrackLayoutTestButton = new QPushButton(QStringLiteral("Путевая модель"), this);
    AutomaticTestButton = new QPushButton(QStringLiteral("СЦБ"), this);
    ExportButton = new QPushButton(QStringLiteral("Эскорт..."), this);
    CloseButton = new QPushButton(QStringLiteral("Закрыть"), this);
    CloseButton->setDefault(true);
    // In a dialog a push button is auto-default and would take Enter when focused; these three
    // leave it to CloseButton.
    for (QPushButton* b : {TrackLayoutTestButton, AutomaticTestButton, ExportButton})
        b->setAutoDefault(false);
    ResetProgress();

    auto* tests = new QVBoxLayout;
    tests->addWidget(TrackLayoutTestButton);
    tests->addWidget(AutomaticTestButton);
    tests->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(ExportButton);
    bottom->addWidget(CloseButton);
    grid->addWidget(ReportMemo, 0, 0);
    grid->addLayout(tests, 0, 1);
    grid->addWidget(TestProgressBar, 1, 0);
    grid->addLayout(bottom, 1, 1);
    // The layout must be complete by now, as the window is fixed to the size it asks for.
    hv::ui::FitToContents(this);

    connect(AutomaticTestButton, &QPushButton::clicked, this, &TGameTestForm::AutomaticTestButtonClick);
    connect(TrackLayoutTestButton, &QPushButton::clicked, this, &TGameTestForm::TrackLayoutTestButtonClick);
    connect(ExportButton, &QPushButton::clicked, this, &TGameTestForm::ExportButtonClick);
    connect(CloseButton, &QPushButton::clicked, this, &TGameTestForm::CloseButtonClick);
    // Only a default: replacing the function lets ExportButtonClick run without opening a dialog.
    ChooseExportFile = [this] { return ChooseExportFileByDialog(); };
    CloseButton->setFocus();
}

// Does nothing when no simulation is open. The report object lives on the stack, so it must not be
// kept by the test after it returns.
void TGameTestForm::AutomaticTestButtonClick()
{
    const TGame* game = OpenGame();
    if (!game)
        return;
    TFormReport report(ReportMemo, TestProgressBar);
    hv::RunAutomaticTest(*game, report);
}

void TGameTestForm::TrackLayoutTestButtonClick()
{
    const TGame* game = OpenGame();
    if (!game)
        return;
    TFormReport report(ReportMemo, TestProgressBar);
    hv::RunTrackLayoutTest(*game, report);
}

// A maximum of 0 becomes 1 in SetProgressMaximum, and position 0 of 1 then draws as an empty bar.
void TGameTestForm::ResetProgress()
{
    TFormReport(ReportMemo, TestProgressBar).SetProgressMaximum(0);
    TestProgressBar->setValue(0);
}

QString TGameTestForm::ChooseExportFileByDialog()
{
    QFileDialog dialog(this, QStringLiteral("Запись в файл"), FStartDir, QStringLiteral("Файлы txt (*.txt)"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // AnyFile accepts a name that does not exist yet, which a new report needs.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

// An empty name is a cancel and ends quietly. Otherwise the memo's present text is split into
// lines and written, including whatever was typed into it by hand; a failed write is shown with
// the file name and the reason.
void TGameTestForm::ExportButtonClick()
{
    const QString fileName = ChooseExportFile();
    if (fileName.isEmpty())
        return;
    const auto lines = hv::SplitReportText(ReportMemo->toPlainText().toStdString());
    std::string error;
    if (!hv::WriteReportFile(fileName.toStdString(), lines, error))
        hv::ui::ShowError(this, QStringLiteral("Не удалось записать файл «%1»: %2").arg(fileName, hv::ui::ToQString(error)));
}

void TGameTestForm::CloseButtonClick() { close(); }

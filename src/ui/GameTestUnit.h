#pragma once

#include <functional>

#include <QPointer>
#include <QString>

#include "FormSupport.h"

class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// The scenario author's consistency test of the open simulation, before it has run. At most one
// exists; it frees itself when closed, and the next one starts with an empty report.
class TGameTestForm : public hv::ui::TCenteredDialog {
public:
    // StartDir is the folder the export's file chooser opens in.
    explicit TGameTestForm(QWidget* parent = nullptr, const QString& startDir = QString());

    void AutomaticTestButtonClick();
    void TrackLayoutTestButtonClick();
    void ExportButtonClick();
    void CloseButtonClick();
    void ResetProgress();

    QPlainTextEdit* ReportMemo;
    QProgressBar* TestProgressBar;
    QPushButton* TrackLayoutTestButton;
    QPushButton* AutomaticTestButton;
    QPushButton* ExportButton;
    QPushButton* CloseButton;

    // Asks for the file to write the report to; an empty name means cancelled. The window's own
    // file chooser unless a test puts its answer here.
    std::function<QString()> ChooseExportFile;

private:
    QString ChooseExportFileByDialog();
    QString FStartDir;
};

extern QPointer<TGameTestForm> GameTestForm;

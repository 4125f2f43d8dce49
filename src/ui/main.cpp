// The program: the main window, opening the file named by the first argument, then the loop.

#include <exception>
#include <memory>

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QProxyStyle>
#include <QTranslator>

#include "ui/BrackingBlockCalculatorUnit.h"
#include "ui/MainUnit.h"
#include "ui/MessageBoxes.h"
#include "ui/Number8CheckUnit.h"
#include "ui/TimeCalculatorUnit.h"

namespace {

// Misuse of the board and the model's errors must not cross Qt's event loop: each is shown here
// and the program goes on.
class THolvastrinApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* e) override
    {
        try {
            return QApplication::notify(receiver, e);
        } catch (const std::exception& error) {
            hv::ui::ShowError(activeWindow(), QString::fromStdString(error.what()));
        }
        return false;
    }
};

// Hints appear at once.
class THintStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_ToolTip_WakeUpDelay)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    // Pixel art is drawn only at whole scales.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
    THolvastrinApplication app(argc, argv);
    QApplication::setStyle(new THintStyle);
    // The platform's own choosers and boxes speak Russian like the rest of the program; without
    // the translations installed they stay as Qt ships them.
    QTranslator platformTexts;
    if (platformTexts.load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&platformTexts);

    TMainForm form;
    // The program runs until its main window closes, whatever tool windows are still shown.
    QObject::connect(&form, &TMainForm::Closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    if (argc > 1) {
        form.SetFileName(QString::fromLocal8Bit(argv[1]).toStdString());
        form.LoadSimulation();
    }
    form.show();
    // The three tool windows that live for the whole run are made here, after the main window.
    const std::unique_ptr<TTimeCalculatorForm> timeCalculator(TimeCalculatorForm = new TTimeCalculatorForm);
    const std::unique_ptr<TBrackingBlockCalculatorForm> brakeCalculator(BrackingBlockCalculatorForm =
                                                                            new TBrackingBlockCalculatorForm);
    const std::unique_ptr<TNumber8CheckForm> number8Check(Number8CheckForm = new TNumber8CheckForm);
    return app.exec();
}

/*
 * Runs the main window with its tool windows and checks which of them survive the closing of a
 * simulation and which go with it. Each test builds a TProgram, drives it through menu actions and
 * scenario loading, then looks at the forms through global pointers. Boxes and beeps are caught by
 * a script object, so nothing waits for a user.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <memory>
#include <string>

#include "UiTestSupport.h"
#include "board/Sounds.h"
#include "simulation/GameUnit.h"
#include "ui/BrackingBlockCalculatorUnit.h"
#include "ui/GameTestUnit.h"
#include "ui/MainUnit.h"
#include "ui/NotebookUnit.h"
#include "ui/Number8CheckUnit.h"
#include "ui/TimeCalculatorUnit.h"

namespace {

// No output device: the window stays silent.
class TNoSoundOutput : public ISoundOutput {
public:
    bool DeviceAvailable() override { return false; }
    std::unique_ptr<ISoundChannel> CreateChannel(const QString&, bool) override { return nullptr; }
};

// The program as it starts: the main window, then the three tool windows of the whole run.
struct TProgram {
    TProgram() : Main(std::make_unique<TNoSoundOutput>())
    {
        // The members keep plain pointers for the destructor to delete, while the globals are what
        // the tests check after a simulation has closed.
        TimeCalculatorForm = Time = new TTimeCalculatorForm;
        BrackingBlockCalculatorForm = Brake = new TBrackingBlockCalculatorForm;
        Number8CheckForm = Number8 = new TNumber8CheckForm;
    }
    ~TProgram()
    {
        // The simulation closes while the tool windows still exist. Main itself is a member and is
        // destroyed only after this body has run.
        Main.CloseSimulation();
        delete Time;
        delete Brake;
        delete Number8;
    }
    void OpenDemo()
    {
        Main.SetFileName(std::string(HOLVASTRIN_SOURCE_DIR) + "/scenarios/demo.xml");
        Main.LoadSimulation();
        // A failed load reports the text of the first recorded box, if there is one. The assertion
        // leaves only this helper, not the calling test.
        ASSERT_NE(Main.Game(), nullptr) << (Boxes.Boxes().empty() ? "" : Boxes.Boxes()[0].Text.toStdString());
    }
    // Answers the next modal window by closing it, noting its caption.
    QString CloseNextModal(QAction* item)
    {
        QString caption;
        // The timer has to be set before the trigger: a modal window runs its own event loop
        // inside trigger(), and the zero timeout fires there. Closing the window lets trigger()
        // return with the caption already filled in; without a modal window it stays empty.
        QTimer::singleShot(0, [&caption] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                caption = modal->windowTitle();
                modal->close();
            }
        });
        item->trigger();
        return caption;
    }

    // Declared before Main, so it is in place before the main window is built and is destroyed
    // after it.
    test::TBoxScript Boxes;   // no box of the program may wait for a click
    TMainForm Main;
    TTimeCalculatorForm* Time;
    TBrackingBlockCalculatorForm* Brake;
    TNumber8CheckForm* Number8;
};

TEST(MainWindowTools, TheToolWindowsOutliveEverySimulationAndFollowItsClock)
{
    TProgram p;
    EXPECT_FALSE(p.Time->NowButton->isEnabled());
    p.Main.TimeCalculatorMenu->trigger();
    p.Main.BrakingBlockCalculatorMenu->trigger();
    p.Main.Number8CheckMenu->trigger();
    EXPECT_TRUE(p.Time->isVisible());
    EXPECT_TRUE(p.Brake->isVisible());
    EXPECT_TRUE(p.Number8->isVisible());

    p.OpenDemo();
    EXPECT_TRUE(p.Time->NowButton->isEnabled());
    p.Main.CloseSimulation();
    EXPECT_FALSE(p.Time->NowButton->isEnabled());
    EXPECT_TRUE(TimeCalculatorForm && BrackingBlockCalculatorForm && Number8CheckForm);
}

TEST(MainWindowTools, EachSimulationHasItsOwnNotebook)
{
    TProgram p;
    p.OpenDemo();
    // A QPointer turns null when its form is deleted, which lets the test tell a hidden notebook
    // from a freed one.
    QPointer<TNotebookForm> first = NotebookForm;
    ASSERT_TRUE(first);
    EXPECT_EQ(first->parent(), &p.Main);
    p.Main.NotebookMenu->trigger();
    EXPECT_TRUE(first->isVisible());
    first->close();
    EXPECT_TRUE(first) << "hidden, not freed";
    p.Main.NotebookMenu->trigger();
    EXPECT_TRUE(first->isVisible());
    p.Main.CloseSimulation();
    EXPECT_FALSE(first);
    EXPECT_FALSE(NotebookForm);
}

TEST(MainWindowTools, TheScenarioTestOpensOnlyBeforeTheStart)
{
    TProgram p;
    p.OpenDemo();
    p.Main.TestMenu->trigger();
    QPointer<TGameTestForm> form = GameTestForm;
    ASSERT_TRUE(form);
    p.Main.TestMenu->trigger();
    EXPECT_EQ(GameTestForm, form) << "one at a time";
    form->close();
    // The form is deleted through a posted event, and no event loop runs here, so the event is
    // delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(GameTestForm);

    // The time is counted in days, so 1.0 / 86400 is one second: enough to be past the start,
    // where the menu beeps instead of opening the form.
    p.Main.Game()->CurrentDateTime += 1.0 / 86400;
    p.Main.TestMenu->trigger();
    EXPECT_FALSE(GameTestForm);
    EXPECT_EQ(p.Boxes.Beeps(), 1);
}

TEST(MainWindowTools, OptionsAdministratorOptionsAndAboutAreModal)
{
    TProgram p;
    EXPECT_EQ(p.CloseNextModal(p.Main.AboutMenu), "О программе");
    // The About window was reached without a simulation; the two settings windows are tried with
    // one loaded.
    p.OpenDemo();
    EXPECT_EQ(p.CloseNextModal(p.Main.OptionsMenu), "Настройки");
    EXPECT_EQ(p.CloseNextModal(p.Main.AdminSettingsMenu), "Админские настройки симуляции");
}

}  // namespace

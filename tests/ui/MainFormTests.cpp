// The main window offscreen: menus and tool panel in each state, sizing, the clock, the exit
// question, the application-wide close rule, owned windows, scrolling, administrator mode.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <QAction>
#include <QContextMenuEvent>
#include <QMenuBar>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <gtest/gtest.h>

#include "MainTestSupport.h"
#include "UiTestSupport.h"
#include "board/CellGameBoard.h"
#include "board/VisInform.h"
#include "model/Clock.h"
#include "simulation/GameUnit.h"
#include "simulation/ScreenshotName.h"
#include "ui/MainUnit.h"
#include "ui/PasswordUnit.h"
#include "ui/PultView.h"

namespace {

namespace fs = std::filesystem;

// A window class of the test's own, so that no other owned window is taken for it.
class TProbeDialog : public QDialog {
public:
    using QDialog::QDialog;
};

// The main window with the application's activity in the test's hand.
class TTestMainForm : public TMainForm {
public:
    // The list goes to the test sound, and the screenshot tests read from it what was played. The
    // null default suits the forms that the exit test builds for itself, where sounds are not
    // examined.
    explicit TTestMainForm(std::shared_ptr<std::vector<int>> played = nullptr) : TMainForm(test::SilentSound(played)) {}
    bool Active = true;
    // Overriding this lets a test put the application in the background by setting a flag, without
    // depending on real window focus.
    bool ApplicationActive() const override { return Active; }
};

// Reads the bytes unchanged. A file that cannot be opened gives an empty string and no error, so a
// search in the result simply finds nothing.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Gives each test its own folder, a fresh copy of the demo scenario and a main window with no
// simulation open. Tests that need a simulation call Open() themselves, which leaves it paused.
class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name together keep tests that run at the same time in
        // separate processes out of each other's folders.
        Dir = fs::temp_directory_path() / ("holvastrin-main-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(Dir);
        Scenario = Dir / "demo.xml";
        fs::copy_file(test::DemoScenarioPath(), Scenario, fs::copy_options::overwrite_existing);
        Form = std::make_unique<TTestMainForm>(Played);
    }
    void TearDown() override
    {
        // The window goes first, so that nothing of it still uses the folder when the folder is
        // removed.
        Form.reset();
        fs::remove_all(Dir);
    }

    // A failed load is not reported to the caller here: tests must look at Game(), which is null
    // after a refusal, and at the recorded boxes.
    void Open(const fs::path& path)
    {
        Form->SetFileName(path.string());
        Form->LoadSimulation();
    }
    void Open() { Open(Scenario); }

    fs::path Dir;
    fs::path Scenario;
    std::shared_ptr<std::vector<int>> Played = std::make_shared<std::vector<int>>();
    // Records message boxes and beeps for the whole test. Some tests make a further script in an
    // inner scope, which then takes the boxes raised during its life and starts counting from
    // zero.
    test::TBoxScript Boxes;
    std::unique_ptr<TTestMainForm> Form;
};

enum class TState { None, Paused, Running, Closed };

// The rows form one sequence on the same window, not independent cases. Each row names the state
// to reach from the one before: nothing open, opened and paused, running, paused again, closed.
// Reordering them would change what the clicks do.
TEST_F(MainFormTest, MenusAndToolPanelFollowTheLifecycle)
{
    struct TExpect {
        TState State;
        bool Open;   // the items that need a simulation
        bool Running;
        const char* Caption;
    } cases[] = {
        {TState::None, false, false, "Holvastrin"},
        {TState::Paused, true, false, "Каменный Брод v. 1.0 - Holvastrin"},
        {TState::Running, true, true, "Каменный Брод v. 1.0 - Holvastrin"},
        {TState::Paused, true, false, "Каменный Брод v. 1.0 - Holvastrin"},
        {TState::Closed, false, false, "Holvastrin"},
    };
    for (const TExpect& c : cases) {
        switch (c.State) {
        case TState::None: break;
        case TState::Paused:
            // Paused is reached in two ways. With no game the scenario is opened, and a new
            // simulation starts paused; with a game running the start button is clicked a second
            // time.
            if (!Form->Game())
                Open();
            else
                Form->StartSpeedButton->click();   // "Старт" while running pauses
            break;
        case TState::Running: Form->StartSpeedButton->click(); break;
        case TState::Closed: Form->CloseSimulation(); break;
        }
        const std::string where = std::to_string(static_cast<int>(c.State));
        EXPECT_EQ(Form->Game() != nullptr, c.Open) << where;
        EXPECT_EQ(Form->windowTitle(), QString::fromUtf8(c.Caption)) << where;
        EXPECT_EQ(Form->PultBoard()->Animated(), c.Running) << where;
        for (QAction* always : {Form->OpenSimulationMenu, Form->ExitMenu, Form->ScreenshotMenu,
                                Form->TimeCalculatorMenu, Form->BrakingBlockCalculatorMenu, Form->Number8CheckMenu,
                                Form->AboutMenu})
            EXPECT_TRUE(always->isEnabled()) << where << " " << always->text().toStdString();
        for (QAction* open : {Form->SaveSimulationMenu, Form->OptionsMenu, Form->AdminModeMenu, Form->TelephoneMenu,
                              Form->NotebookMenu, Form->EntryOnDutyMenu, Form->AutomaticObjectsMenu,
                              Form->RouteTableMenu, Form->SealListMenu, Form->CommunicationsMenu->menuAction(),
                              Form->InfoMenu->menuAction()})
            EXPECT_EQ(open->isEnabled(), c.Open) << where << " " << open->text().toStdString();
        EXPECT_FALSE(Form->AdminMenu->menuAction()->isVisible()) << where;
        // isHidden() tells whether the panel itself was hidden, while isVisible() would be false
        // throughout because this test does not show the main window.
        EXPECT_EQ(!Form->ToolPanel()->isHidden(), c.Open) << where;
        EXPECT_EQ(Form->TelephoneSpeedButton->isEnabled(), c.Open) << where;
        EXPECT_TRUE(Form->TimeCalculatorSpeedButton->isEnabled()) << where;
        EXPECT_EQ(Form->StartSpeedButton->isChecked(), c.Running) << where;
        // The pause button is down whenever the clock is not running, which includes the rows with
        // no simulation at all.
        EXPECT_EQ(Form->PauseSpeedButton->isChecked(), !c.Running) << where;
    }
    EXPECT_TRUE(Boxes.Boxes().empty());
}

TEST_F(MainFormTest, MenuItemsCarryTheirCaptionsAndKeys)
{
    struct TItem {
        QAction* Action;
        const char* Caption;
        QKeySequence Key;
    } items[] = {
        {Form->OpenSimulationMenu, "Открыть симуляцию...", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {Form->SaveSimulationMenu, "Сохранить симуляцию", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {Form->ExitMenu, "Выход", {}},
        {Form->TelephoneMenu, "Селектор", QKeySequence(Qt::Key_F2)},
        {Form->NotebookMenu, "Блокнот", QKeySequence(Qt::CTRL | Qt::Key_N)},
        {Form->ScreenshotMenu, "Скриншот", QKeySequence(Qt::CTRL | Qt::Key_X)},
        {Form->TimeCalculatorMenu, "Калькулятор времени...", QKeySequence(Qt::CTRL | Qt::Key_T)},
        {Form->BrakingBlockCalculatorMenu, "Калькулятор закрепления...", QKeySequence(Qt::CTRL | Qt::Key_B)},
        {Form->Number8CheckMenu, "Проверка 8-значного номера...", QKeySequence(Qt::CTRL | Qt::Key_C)},
        {Form->AdminModeMenu, "Режим администратора...", {}},
        {Form->BreakClockMenu, "Сломать вторичные часы", {}},
    };
    for (const TItem& item : items) {
        EXPECT_EQ(item.Action->text(), QString::fromUtf8(item.Caption));
        EXPECT_EQ(item.Action->shortcut(), item.Key) << item.Caption;
    }
    const std::vector<std::pair<QToolButton*, const char*>> hints = {
        {Form->StartSpeedButton, "Старт"},
        {Form->PauseSpeedButton, "Пауза"},
        {Form->TelephoneSpeedButton, "Селектор"},
        {Form->NotebookSpeedButton, "Блокнот"},
        {Form->TimeCalculatorSpeedButton, "Калькулятор времени"},
        {Form->BrackingBlockCalculatorSpeedButton, "Калькулятор закрепления"},
        {Form->Number8CheckSpeedButton, "Проверка 8-значного номера"},
        {Form->ScreenshotSpeedButton, "Скриншот"},
    };
    // Walking the buttons in list order and demanding a growing x checks their left-to-right
    // order. Starting from -1 lets the first button stand at x = 0.
    int lastX = -1;
    for (const auto& [button, hint] : hints) {
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(hint));
        EXPECT_FALSE(button->icon().isNull()) << hint;
        EXPECT_GT(button->x(), lastX) << hint;
        lastX = button->x();
    }
    // A tool button triggers its menu's item.
    int triggered = 0;
    // The button is checked through the action's own signal, so it is the menu item that runs and
    // not a separate handler with the same effect.
    QObject::connect(Form->TimeCalculatorMenu, &QAction::triggered, [&] { ++triggered; });
    Form->TimeCalculatorSpeedButton->click();
    EXPECT_EQ(triggered, 1);
}

TEST_F(MainFormTest, OpeningSizesTheWindowToThePanelWidthOnly)
{
    Open();
    ASSERT_NE(Form->Game(), nullptr);
    const QSize board = Form->PultBoard()->size();
    // The demo panel is 72 by 28 cells of 16 pixels, which makes 1152 by 448.
    EXPECT_EQ(board, QSize(72 * 16, 28 * 16));
    const QRect screen = Form->screen()->geometry();
    // The two extra pixels let the window grow slightly past the board. A board narrower than 1022
    // pixels would leave the maximum equal to the minimum of 1024. For the demo it is 1154.
    const int greatest = std::max(board.width() + 2, 1024);
    EXPECT_EQ(Form->minimumWidth(), 1024);
    EXPECT_EQ(Form->maximumWidth(), greatest);
    // The opening width is the board's width, limited by the screen and then held between the
    // bounds. A screen 800 wide gives 1024, because the minimum wins over the screen; a screen
    // 1920 wide gives 1152.
    EXPECT_EQ(Form->width(), std::clamp(std::min(screen.width(), board.width()), 1024, greatest));
    // Equal minimum and maximum fix the height, so the user can resize the window sideways only.
    EXPECT_EQ(Form->minimumHeight(), Form->height());
    EXPECT_EQ(Form->maximumHeight(), Form->height());
    EXPECT_EQ(Form->x(), screen.left());
    EXPECT_EQ(Form->frameGeometry().top(), screen.top() + (screen.height() - Form->frameGeometry().height()) / 2);
    // The whole board height shows; the box scrolls only sideways.
    EXPECT_GE(Form->PultBox()->height(), board.height());
    EXPECT_EQ(Form->PultBox()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(Form->PultBox()->horizontalScrollBar()->singleStep(), 80);
    // The clock keeps to the right edge of the tool panel as the window widens.
    Form->show();
    for (int width : {1024, Form->maximumWidth()}) {
        Form->resize(width, Form->height());
        QCoreApplication::processEvents();
        // QRect::right() is the last pixel inside the rectangle, so one is added to get the edge.
        // The clock ends 8 pixels before the panel does. The events processed just above let the
        // resize reach the panel's layout first.
        EXPECT_EQ(Form->TimeVisInform()->geometry().right() + 1, Form->ToolPanel()->width() - 8) << width;
        EXPECT_EQ(Form->TimeVisInform()->size(), QSize(18 * 20, 27));
    }
}

// The rows run in order on one window, and Running carries over when the clock is not pressed.
// Inactivity decides the colour before the running state does: the third row is still running and
// the last is paused, yet both show 0x3F3F3F. While active, paused gives 0x3F9FEF and running
// 0x7FFF9F.
TEST_F(MainFormTest, TheClockShowsTheStateInItsColourAndAPressOnItToggles)
{
    Open();
    struct TCase {
        bool Active;
        bool PressClock;
        bool Running;
        TColor Color;
    } cases[] = {
        {true, false, false, 0x3F9FEF}, {true, true, true, 0x7FFF9F}, {false, false, true, 0x3F3F3F},
        {true, false, true, 0x7FFF9F},  {true, true, false, 0x3F9FEF}, {false, false, false, 0x3F3F3F},
    };
    for (const TCase& c : cases) {
        Form->Active = c.Active;
        if (c.PressClock)
            QTest::mouseClick(Form->TimeVisInform(), Qt::LeftButton, {}, QPoint(5, 5));
        // The state is refreshed by hand because changing the Active flag sends no event that
        // would tell the window about it.
        Form->UpdateTimeState();
        EXPECT_EQ(Form->PultBoard()->Animated(), c.Running);
        EXPECT_EQ(Form->TimeVisInform()->FontColor(), c.Color) << std::hex << c.Color;
        EXPECT_EQ(Form->StartSpeedButton->isChecked(), c.Running);
    }
    EXPECT_EQ(Form->TimeVisInform()->GetText().size() > 0, true);
}

// A save must need both a Yes and the automatic save option. The notebook text is set in every row
// as a marker, and finding it in the scenario file afterwards proves that the file was written.
TEST_F(MainFormTest, TheExitQuestionKeepsTheWindowOrSavesWhenAsked)
{
    struct TCase {
        const char* Name;
        bool AutoSave;
        bool Yes;
        bool Closed;
        bool Saved;
    } cases[] = {
        {"no", false, false, false, false},
        {"no with auto save", true, false, false, false},
        {"yes", false, true, true, false},
        {"yes with auto save", true, true, true, true},
    };
    for (const TCase& c : cases) {
        // The scenario is restored for each row, otherwise a marker saved by one row could be
        // taken for a save by a later one.
        fs::copy_file(test::DemoScenarioPath(), Scenario, fs::copy_options::overwrite_existing);
        auto form = std::make_unique<TTestMainForm>();
        test::TBoxScript boxes({c.Yes});
        form->SetFileName(Scenario.string());
        form->LoadSimulation();
        ASSERT_NE(form->Game(), nullptr) << c.Name;
        form->Game()->AutoSaveOnExit = c.AutoSave;
        form->Game()->NotebookText = "записано при выходе";
        form->show();
        int ended = 0;
        // The signal is counted to show that it comes once for an accepted close and not at all
        // for a refused one.
        QObject::connect(form.get(), &TMainForm::Closed, [&] { ++ended; });
        const bool closed = form->close();
        EXPECT_EQ(closed, c.Closed) << c.Name;
        EXPECT_EQ(ended, c.Closed ? 1 : 0) << c.Name;
        EXPECT_EQ(form->Game() == nullptr, c.Closed) << c.Name;
        ASSERT_EQ(boxes.Boxes().size(), 1u) << c.Name;
        EXPECT_EQ(boxes.Boxes()[0].Kind, hv::ui::TBoxKind::Question);
        EXPECT_EQ(boxes.Boxes()[0].Caption, QStringLiteral("Выход"));
        EXPECT_EQ(boxes.Boxes()[0].Text, QStringLiteral("Вы действительно хотите закрыть программу?"));
        EXPECT_EQ(ReadAll(Scenario).find("записано при выходе") != std::string::npos, c.Saved) << c.Name;
    }
    // Yes with an automatic save that fails (the file's folder gone, a plain file in its place):
    // the error is told and the window stays with the simulation.
    {
        fs::create_directories(Dir / "sub");
        const fs::path kept = Dir / "sub" / "kept.hvx";
        fs::copy_file(test::DemoScenarioPath(), kept, fs::copy_options::overwrite_existing);
        auto form = std::make_unique<TTestMainForm>();
        test::TBoxScript boxes({true});
        form->SetFileName(kept.string());
        form->LoadSimulation();
        ASSERT_NE(form->Game(), nullptr);
        form->Game()->AutoSaveOnExit = true;
        form->show();
        // With a plain file where the folder was, the save path can no longer be resolved,
        // whatever rights the user has. Merely removing write permission would not stop a
        // superuser.
        fs::rename(Dir / "sub", Dir / "moved");
        std::ofstream(Dir / "sub") << "a file";
        EXPECT_FALSE(form->close());
        EXPECT_NE(form->Game(), nullptr);
        // The first box is the exit question and the second the save error, so the save is tried
        // after the Yes and can still call the close off.
        ASSERT_EQ(boxes.Boxes().size(), 2u);
        EXPECT_EQ(boxes.Boxes()[1].Kind, hv::ui::TBoxKind::Error);
        fs::remove(Dir / "sub");
        fs::rename(Dir / "moved", Dir / "sub");
    }
    // Without a simulation a Yes simply closes.
    test::TBoxScript boxes({true});
    auto empty = std::make_unique<TTestMainForm>();
    empty->show();
    EXPECT_TRUE(empty->close());
}

TEST_F(MainFormTest, EscOrARightPressClosesTheActiveDialogButNotTheMainWindow)
{
    Form->show();
    Form->activateWindow();
    // The close rule looks at the active window, so the test has to wait until activation has
    // really happened; here and below, sending the key or press earlier could reach the rule with
    // another window active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    struct TCase {
        const char* Name;
        bool Esc;
    } cases[] = {{"Esc", true}, {"right press", false}};
    for (const TCase& c : cases) {
        // A plain window of our own: nothing of its own closes it on Esc.
        QPointer<QWidget> dialog = new QWidget(Form.get(), Qt::Window);
        // With this attribute a close also schedules the deletion, so the guarded pointer turning
        // null proves that the window was closed and not just hidden.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->resize(200, 100);
        dialog->show();
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == dialog.data(); })) << c.Name;
        if (c.Esc)
            QTest::keyClick(dialog.data(), Qt::Key_Escape);
        else
            QTest::mouseClick(dialog.data(), Qt::RightButton, {}, QPoint(10, 10));
        // The short wait lets closing work that was queued by the key or press run before the
        // pending deletions are delivered.
        QTest::qWait(20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dialog.isNull()) << c.Name;
    }
    // A right press that lands in the main window (the panel) leaves the dialog that was active.
    QPointer<QWidget> selector = new QWidget(Form.get(), Qt::Window);
    selector->show();
    selector->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == selector.data(); }));
    QTest::mouseClick(Form.get(), Qt::RightButton, {}, QPoint(10, 60));
    QTest::qWait(20);
    EXPECT_FALSE(selector.isNull());
    EXPECT_TRUE(selector->isVisible());
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == Form.get(); }));
    QTest::keyClick(Form.get(), Qt::Key_Escape);
    QTest::mouseClick(Form.get(), Qt::RightButton, {}, QPoint(10, 60));
    QTest::qWait(20);
    EXPECT_TRUE(Form->isVisible());
    EXPECT_TRUE(Boxes.Boxes().empty()) << "no exit question";
}

// Ownership follows the Qt parent: the two windows created with the main window as parent go with
// the simulation, while the one without a parent belongs to the test and must stay shown.
TEST_F(MainFormTest, ClosingASimulationFreesTheWindowsItOwnsAndKeepsTheApplicationsOwn)
{
    Open();
    QPointer<QWidget> owned = new QWidget(Form.get(), Qt::Window);
    QPointer<TProbeDialog> ownedDialog = new TProbeDialog(Form.get());
    auto applications = std::make_unique<QWidget>();
    owned->show();
    ownedDialog->show();
    applications->show();
    EXPECT_EQ(Form->FindChildForm<TProbeDialog>(), ownedDialog.data());
    // The lookup also matches derived classes, so asking for QDialog finds the probe dialog. That
    // makes the null result after the close a check on every kind of dialog, not only the test's
    // own.
    EXPECT_EQ(Form->FindChildForm<QDialog>() != nullptr, true);
    Form->CloseSimulation();
    // No deferred deletions are delivered before this check, so the owned windows must already be
    // destroyed when CloseSimulation() returns.
    EXPECT_TRUE(owned.isNull());
    EXPECT_TRUE(ownedDialog.isNull());
    EXPECT_FALSE(applications->isHidden());
    EXPECT_EQ(Form->FindChildForm<QDialog>(), nullptr);
    EXPECT_EQ(Form->FindChildForm<TProbeDialog>(), nullptr);
    // The window's own parts stay.
    EXPECT_NE(Form->menuBar(), nullptr);
    EXPECT_EQ(Form->FileMenu->actions().size(), 4);
}

// The guarded pointer is what remembers the window. While it is set, the factory is not called and
// the existing window is returned; once the window is destroyed it becomes null by itself, and the
// next call makes a new one. The counter tells the two cases apart.
TEST_F(MainFormTest, ASingleFormExistsOnceAndGoesWhenClosed)
{
    QPointer<QDialog> ref;
    int made = 0;
    auto make = [&] {
        ++made;
        return new QDialog(Form.get());
    };
    QDialog* first = Form->ShowSingleForm(ref, make);
    QDialog* second = Form->ShowSingleForm(ref, make);
    EXPECT_EQ(first, second);
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->parent(), Form.get());
    first->close();
    // The close only schedules the deletion, and without delivering it here the reference would
    // still be set and the third call would have nothing to create.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(ref.isNull());
    Form->ShowSingleForm(ref, make);
    EXPECT_EQ(made, 2);
}

// Each step starts where the previous one stopped, and every move is cut to the range from 0 to
// the end. If the end is 128, Right gives 80, the wheel reaches 128 instead of 160, Left returns
// to 48 and the wheel up stops at 0.
TEST_F(MainFormTest, WheelAndKeysScrollThePanelSidewaysByEighty)
{
    Open();
    Form->show();
    QScrollBar* bar = Form->PultBox()->horizontalScrollBar();
    // A longer range than one step is required, otherwise a move by 80 could not be told from a
    // jump to the end.
    ASSERT_GT(bar->maximum(), 80) << "the demo panel is wider than the window";
    const int end = bar->maximum();
    struct TStep {
        const char* Name;
        int Key;       // 0: the wheel
        int Wheel;     // the wheel's delta
        int Expected;
    } steps[] = {
        {"right", Qt::Key_Right, 0, 80},       {"wheel down", 0, -120, std::min(160, end)},
        {"left", Qt::Key_Left, 0, std::min(160, end) - 80}, {"wheel up", 0, 120, 0},
        {"left at the start", Qt::Key_Left, 0, 0}, {"end", Qt::Key_End, 0, end},
        {"right at the end", Qt::Key_Right, 0, end}, {"home", Qt::Key_Home, 0, 0},
        {"another key", Qt::Key_Up, 0, 0},
    };
    for (const TStep& s : steps) {
        if (s.Key) {
            QTest::keyClick(Form.get(), static_cast<Qt::Key>(s.Key));
        } else {
            // A delta of 120 is one notch of an ordinary wheel. The movement is vertical although
            // the panel scrolls sideways, and the event goes to the viewport because that is the
            // widget under the pointer.
            QWheelEvent wheel(QPointF(50, 100), Form->mapToGlobal(QPointF(50, 100)), {}, QPoint(0, s.Wheel),
                              Qt::NoButton, {}, Qt::NoScrollPhase, false);
            QApplication::sendEvent(Form->PultBox()->viewport(), &wheel);
        }
        EXPECT_EQ(Form->ScrollPosition(), s.Expected) << s.Name;
    }
}

// Beeps accumulate over the rows: cancelling adds none, the wrong number adds one, and the right
// number leaves the count at one. Cancelling with the right number entered must not open the mode
// either.
TEST_F(MainFormTest, OnlyTheScenariosNumberOpensTheAdministratorMode)
{
    Open();
    const int32_t number = Form->Game()->GetAdminNumber();
    ASSERT_GE(number, 0);
    struct TCase {
        const char* Name;
        bool Ok;
        int32_t Number;
        bool Admin;
        int Beeps;
    } cases[] = {
        {"cancelled", false, number, false, 0},
        {"wrong", true, (number + 1) % 100000000, false, 1},
        {"right", true, number, true, 1},
    };
    for (const TCase& c : cases) {
        // The password window is modal and holds the trigger below until it is answered. The
        // answer is therefore queued beforehand and runs inside the dialog's own event loop.
        // Capturing the row by reference works because the trigger returns before the loop moves
        // on.
        QTimer::singleShot(0, [&c] {
            auto* form = qobject_cast<TPasswordForm*>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(form->windowTitle(), QStringLiteral("Введите пароль"));
            // Centred on the screen, not on the main window.
            const QRect area = form->screen()->availableGeometry();
            // Halving an odd width or height rounds, so the two centres may differ by one pixel.
            EXPECT_LE(std::abs(form->frameGeometry().center().x() - area.center().x()), 1);
            EXPECT_LE(std::abs(form->frameGeometry().center().y() - area.center().y()), 1);
            form->PasswordVisInform->SetNumber(c.Number);
            (c.Ok ? form->OkButton : form->CancelButton)->click();
        });
        Form->AdminModeMenu->trigger();
        EXPECT_EQ(Form->AdminMode(), c.Admin) << c.Name;
        EXPECT_EQ(Boxes.Beeps(), c.Beeps) << c.Name;
    }
    EXPECT_EQ(Form->FindChildForm<TPasswordForm>(), nullptr) << "freed every time";
    // Administrator mode ends with the simulation.
    Form->CloseSimulation();
    EXPECT_FALSE(Form->AdminMode());
}

TEST_F(MainFormTest, BreakingTheClockStopsThePanelClock)
{
    Open();
    EXPECT_FALSE(Form->Game()->Pult().GetClock().HasAnyFlag(ckBroken));
    Form->BreakClockMenu->trigger();
    // The flag is read from the running model and not from the menu item, so the test shows that
    // the command reached the panel's clock.
    EXPECT_TRUE(Form->Game()->Pult().GetClock().HasAnyFlag(ckBroken));
}

TEST_F(MainFormTest, AScreenshotWithoutASimulationOnlyBeeps)
{
    Form->ScreenshotMenu->trigger();
    EXPECT_EQ(Boxes.Beeps(), 1);
    // The empty list shows that no shutter sound is played for a picture that was not taken.
    EXPECT_TRUE(Played->empty());
}

// Each unsuitable character becomes one underscore, so the length is kept: the colon and the
// backslash in C:\Windows both change, giving C__Windows. Control characters are replaced too,
// while Cyrillic letters and dots stay. A name of two dots is harmless because the date follows
// it, and an empty name leaves a leading space.
TEST(ScreenshotName, HostileScenarioNamesStayInTheCurrentFolder)
{
    // The stamp has month and day, then the time: 14 March, 20:05:09 becomes "0314 200509". The
    // year does not appear in the name.
    const TDateTime moment = hv::EncodeDateTime(2024, 3, 14, 20, 5, 9);
    struct TCase {
        const char* Name;
        bool Png;
        const char* Expected;
    } cases[] = {
        {"Каменный Брод", true, "Каменный Брод 0314 200509.png"},
        {"Каменный Брод", false, "Каменный Брод 0314 200509.bmp"},
        {"../../etc/passwd", true, ".._.._etc_passwd 0314 200509.png"},
        {"/abs/path", true, "_abs_path 0314 200509.png"},
        {"C:\\Windows\\x", true, "C__Windows_x 0314 200509.png"},
        {"a\nb\tc\x7f", true, "a_b_c_ 0314 200509.png"},
        {"<>:\"|?*", true, "_______ 0314 200509.png"},
        {"..", true, ".. 0314 200509.png"},
        {"", true, " 0314 200509.png"},
    };
    for (const TCase& c : cases) {
        const std::string name = hv::ScreenshotFileName(c.Name, moment, c.Png);
        EXPECT_EQ(name, c.Expected) << c.Name;
        // Equality with its own last component means that the name holds no separator, so it
        // cannot lead out of the folder it is written to.
        EXPECT_EQ(fs::path(name).filename().string(), name) << c.Name;
        EXPECT_FALSE(fs::path(name).has_parent_path()) << c.Name;
    }
}

// A good simulation is opened first to show that a failed load does not fall back to it: the
// window ends as if nothing had been opened, with the plain title and the panel hidden.
TEST_F(MainFormTest, AFileThatCannotBeReadLeavesNoSimulationOpen)
{
    Open();
    ASSERT_NE(Form->Game(), nullptr);
    const fs::path broken = Dir / "broken.hvx";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before it is opened for loading. The other tests that write a scenario rely on the same
    // thing.
    std::ofstream(broken) << "$BXM not really";
    Open(broken);
    EXPECT_EQ(Form->Game(), nullptr);
    ASSERT_EQ(Boxes.Boxes().size(), 1u);
    EXPECT_EQ(Boxes.Boxes()[0].Caption, QStringLiteral("Holvastrin"));
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Holvastrin"));
    EXPECT_FALSE(Form->SaveSimulationMenu->isEnabled());
    EXPECT_TRUE(Form->ToolPanel()->isHidden());
}

}  // namespace

namespace {

// The demo station with its "Build" changed, and its clock moved near its end.
std::string DemoText() { return ReadAll(test::DemoScenarioPath()); }

// Replaces the first occurrence only. If the searched text is absent the input comes back
// unchanged, so a test that uses this would then load the plain demo station and fail on its own
// expectations.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// The board's frame timer, one frame: composed and drawn, then the main tick.
void Frame(TMainForm& form)
{
    // The tick is called directly, so the number of frames is exactly what the test asks for. The
    // events it queues are then handled before the caller looks at the result.
    form.PultBoard()->TimerTick();
    QCoreApplication::processEvents();
}

TEST_F(MainFormTest, AFileOfAnotherBuildIsRefusedWithTheBuildsNamed)
{
    Open();
    const fs::path other = Dir / "other.xml";
    std::ofstream(other) << Replaced(DemoText(), "Build=\"164\"", "Build=\"9999\"");
    Open(other);
    EXPECT_EQ(Form->Game(), nullptr) << "the first simulation was closed before the load";
    ASSERT_EQ(Boxes.Boxes().size(), 1u);
    EXPECT_EQ(Boxes.Boxes()[0].Kind, hv::ui::TBoxKind::Warning);
    EXPECT_EQ(Boxes.Boxes()[0].Caption, QStringLiteral("Holvastrin"));
    // Build numbers are padded to four digits, so 164 is shown as 0164.
    EXPECT_EQ(Boxes.Boxes()[0].Text, QStringLiteral("Сборка 0164 пытается загрузить вводную к сборке 9999"));
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Holvastrin"));
    EXPECT_FALSE(Form->SaveSimulationMenu->isEnabled());
}

TEST_F(MainFormTest, TheBoardsFrameTimerRunsTheClockOnlyWhileRunning)
{
    TDateTime now = 1.0;
    // Replacing the clock source before the scenario is opened makes time stand still unless the
    // test moves it. The value counts days, and seconds are converted before they are added.
    Form->Session().SetClockSource([&] { return now; });
    Open();
    EXPECT_EQ(Form->TimeVisInform()->GetText(), "Чт 14 мар 20:00:00");
    now += hv::SecondsToDays(1);
    Frame(*Form);   // paused: the board does not run, nothing moves
    EXPECT_EQ(Form->TimeVisInform()->GetText(), "Чт 14 мар 20:00:00");
    Form->StartSpeedButton->click();
    ASSERT_TRUE(Form->PultBoard()->Animated());
    // Ten frames of 0.1 s add up to the one second that the display then shows.
    for (int i = 0; i < 10; ++i) {
        now += hv::SecondsToDays(0.1);
        Frame(*Form);
    }
    EXPECT_EQ(Form->TimeVisInform()->GetText(), "Чт 14 мар 20:00:01");
    // With ActiveOnly, an inactive application freezes the game's time.
    Form->Game()->ActiveOnly = true;
    // The board is still running here and its frames still come; it is the inactive application
    // together with ActiveOnly that keeps the 2 s of these twenty frames out of the game's time.
    Form->Active = false;
    for (int i = 0; i < 20; ++i) {
        now += hv::SecondsToDays(0.1);
        Frame(*Form);
    }
    EXPECT_EQ(Form->TimeVisInform()->GetText(), "Чт 14 мар 20:00:01");
    Form->Active = true;
    now += hv::SecondsToDays(5);
    Frame(*Form);
    // The difference is in days and is turned into seconds. One second had passed before the pause
    // in activity, and the jump of 5 s counts as 0.2 s, which gives 1.2.
    EXPECT_NEAR((Form->Game()->CurrentDateTime - Form->Game()->StartDateTime) * hv::SecondsPerDay, 1.2, 0.01)
        << "the first tick after moves on at most 0.2 s";
}

TEST_F(MainFormTest, TheEndOfTheSimulationStopsTheClockSaysSoOnceAndRefusesStart)
{
    TDateTime now = 1.0;
    Form->Session().SetClockSource([&] { return now; });
    Open();
    TGame& game = *Form->Game();
    // The remaining 0.15 s lies between the first and second frame of 0.1 s. The three frames
    // after that give a repeated end message the chance to appear, so the count of one box below
    // means something.
    game.CurrentDateTime = game.StopDateTime - hv::SecondsToDays(0.15);
    Form->StartSpeedButton->click();
    for (int i = 0; i < 5; ++i) {
        now += hv::SecondsToDays(0.1);
        Frame(*Form);
    }
    EXPECT_FALSE(Form->PultBoard()->Animated());
    EXPECT_TRUE(Form->PauseSpeedButton->isChecked());
    ASSERT_EQ(Boxes.Boxes().size(), 1u);
    EXPECT_EQ(Boxes.Boxes()[0].Kind, hv::ui::TBoxKind::Warning);
    EXPECT_EQ(Boxes.Boxes()[0].Text,
              QStringLiteral("Вы достигли окончания времени симуляции для данной вводной. Благодарим за "
                             "использование программы Holvastrin."));
    Form->StartSpeedButton->click();
    EXPECT_FALSE(Form->PultBoard()->Animated()) << "Старт refused after the end";
    // A click flips a checkable button by itself, so a refused start also has to put both buttons
    // back to the paused picture.
    EXPECT_FALSE(Form->StartSpeedButton->isChecked());
    EXPECT_TRUE(Form->PauseSpeedButton->isChecked());
    EXPECT_EQ(Boxes.Boxes().size(), 1u);
    // Saving still works after the end.
    EXPECT_TRUE(Form->SaveSimulationMenu->isEnabled());
}

TEST_F(MainFormTest, PressesOnThePanelReachTheSimulationOnlyWhileItRuns)
{
    Open();
    Form->show();
    TPult& pult = Form->Game()->Pult();
    // The middle of cell 9,9: nine cells of 16 pixels plus half a cell is 152 in both directions.
    const QPoint button(9 * 16 + 8, 9 * 16 + 8);   // the train button of Н
    QTest::mousePress(Form->PultBoard(), Qt::LeftButton, {}, button);
    // The press made while paused is dropped, not kept for later: the cell is still unset, and the
    // release that follows has nothing to undo.
    EXPECT_EQ(pult.PressedCell, NoCell) << "paused";
    QTest::mouseRelease(Form->PultBoard(), Qt::LeftButton, {}, button);
    Form->StartSpeedButton->click();
    QTest::mousePress(Form->PultBoard(), Qt::LeftButton, {}, button);
    EXPECT_EQ(pult.PressedCell, (TSmallPoint{9, 9}));
    QTest::mouseRelease(Form->PultBoard(), Qt::LeftButton, {}, button);
    EXPECT_EQ(pult.PressedCell, NoCell);
    QTest::mousePress(Form->PultBoard(), Qt::LeftButton, Qt::ShiftModifier, button);
    // The simulation is running at this point, so the Shift key is the sole reason why the same
    // press is not taken.
    EXPECT_EQ(pult.PressedCell, NoCell) << "a modifier held";
    QTest::mouseRelease(Form->PultBoard(), Qt::LeftButton, Qt::ShiftModifier, button);
}

}  // namespace

namespace {

// Runs in the folder given for the length of a test (screenshots land in the current folder).
class TCurrentFolder {
public:
    // The old folder is stored before the change and restored by the destructor, so a failed
    // assertion or a skip that leaves the test early still restores it. That happens before
    // TearDown() removes the folder, which should no longer be the current one.
    explicit TCurrentFolder(const fs::path& dir) : Old(fs::current_path()) { fs::current_path(dir); }
    ~TCurrentFolder() { fs::current_path(Old); }

private:
    fs::path Old;
};

TEST_F(MainFormTest, AScreenshotLandsInTheCurrentFolderUnderTheScenariosNameAndClicks)
{
    Open();
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    TCurrentFolder here(Dir);
    for (bool png : {true, false}) {
        Form->Game()->PNGScreenshot = png;
        // The slash would otherwise name a subfolder. The expected file has an underscore in its
        // place, so the cleaning of names is tested here through the real menu command.
        Form->Game()->Name = "Каменный/Брод";
        // Cleared for each format, so that the list checked at the end of the round holds the
        // sound of this one picture.
        Played->clear();
        Form->ScreenshotMenu->trigger();
        const fs::path expected = Dir / fs::u8path(std::string("Каменный_Брод 0314 200000.") + (png ? "png" : "bmp"));
        // A beep means that no picture could be taken. The test is then skipped, because that
        // depends on the platform the tests run on.
        if (Boxes.Beeps() > 0)
            GTEST_SKIP() << "this platform gives no picture of the screen";
        ASSERT_TRUE(fs::exists(expected)) << expected;
        const QImage shot(QString::fromStdString(expected.string()));
        // The picture covers the window with its frame and title bar, so it is compared with the
        // frame's size and not with that of the client area.
        EXPECT_EQ(shot.size(), Form->frameGeometry().size());
        EXPECT_EQ(*Played, std::vector<int>{6});
    }
}

TEST_F(MainFormTest, TheSpriteSheetIsExportedUnderTheChosenName)
{
    Open();
    const fs::path out = Dir / "sprites.bmp";
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Экспорт спрайтов"));
        dialog->selectFile(QString::fromStdString(out.string()));
        // QFileDialog declares accept() protected, while QDialog has it public. Calling it through
        // the base class still reaches the file dialog's own version, as the function is virtual.
        static_cast<QDialog*>(dialog)->accept();
    });
    Form->PultSpritesExportMinu->trigger();
    ASSERT_TRUE(fs::exists(out));
    const QImage sheet(QString::fromStdString(out.string()));
    EXPECT_EQ(sheet.width(), 256);
    // The sheet has a strip 16 pixels high for each state in the bank, so its height follows the
    // bank when states are added.
    EXPECT_EQ(sheet.height(), 16 * Form->PultView().Bank().StateCount());
    // Cancelled: nothing written.
    fs::remove(out);
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    // The file from the first export was removed above, so its absence now shows that cancelling
    // wrote nothing.
    Form->PultSpritesExportMinu->trigger();
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(MainFormTest, ASpriteSheetThatCannotBeWrittenNamesItsFileAndReasonAndLeavesNoFile)
{
    Open();
    const fs::path out = Dir / "no-such-folder" / "sprites.bmp";
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(QString::fromStdString(out.string()));
        static_cast<QDialog*>(dialog)->accept();
    });
    Form->PultSpritesExportMinu->trigger();
    ASSERT_EQ(Boxes.Boxes().size(), 1u);
    const QString text = Boxes.Boxes()[0].Text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("Не удалось записать файл «"))) << text.toStdString();
    // Only the end of the path is compared, with the closing quote and colon, so the test does not
    // depend on how the chooser writes the folders before it.
    const QString named = QStringLiteral("no-such-folder/sprites.bmp»: ");
    ASSERT_TRUE(text.contains(named)) << text.toStdString();
    EXPECT_GT(text.size(), text.indexOf(named) + named.size()) << "the system's reason follows the name";
    // The missing folder must not be created either, which also proves that no file was left in
    // it.
    EXPECT_FALSE(fs::exists(out.parent_path()));
}

}  // namespace

namespace {

// The limit is tested at its edge: 256 by 128 cells opens, and a single column more is refused.
// The larger case shows that the refusal comes as one error box and not as a failed allocation.
TEST_F(MainFormTest, APanelTooLargeForTheBoardIsRefusedWithoutTakingItsMemory)
{
    struct TCase {
        const char* Size;
        bool Opens;
    } cases[] = {{"Width=\"256\" Height=\"128\"", true}, {"Width=\"1024\" Height=\"1024\"", false},
                 {"Width=\"257\" Height=\"128\"", false}};
    for (const TCase& c : cases) {
        test::TBoxScript boxes;
        const fs::path file = Dir / "large.xml";
        std::ofstream(file) << Replaced(DemoText(), "Width=\"72\" Height=\"28\"", c.Size);
        Open(file);
        EXPECT_EQ(Form->Game() != nullptr, c.Opens) << c.Size;
        EXPECT_EQ(boxes.Boxes().size(), c.Opens ? 0u : 1u) << c.Size;
        if (!c.Opens) {
            EXPECT_EQ(boxes.Boxes()[0].Kind, hv::ui::TBoxKind::Error);
            // The bound is in pixels: 256 by 128 cells of 16 by 16 pixels each. A refused panel
            // must not have enlarged the board beyond that.
            EXPECT_LE(Form->PultBoard()->width() * Form->PultBoard()->height(), 256 * 128 * 256) << c.Size;
            EXPECT_EQ(Form->windowTitle(), QStringLiteral("Holvastrin"));
            EXPECT_TRUE(Form->ToolPanel()->isHidden());
        }
        // This also runs after a refused load, when no simulation is open, so closing has to
        // tolerate that.
        Form->CloseSimulation();
    }
}

}  // namespace

namespace {

TEST_F(MainFormTest, TheLcdFontIsTheProcesssOwnAndArialBlackHasAHeavyStandIn)
{
    EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("Liquid Crystal Display")));
    // QFontInfo tells which font is really used, while the widget's font would merely repeat the
    // family that was asked for, even if it were missing.
    EXPECT_EQ(QFontInfo(Form->TimeVisInform()->font()).family(), QStringLiteral("Liquid Crystal Display"));
    // On a machine that has the real font there is no substitution to check, so this part is
    // passed over.
    if (!QFontDatabase::families().contains(QStringLiteral("Arial Black"))) {
        EXPECT_EQ(QFontInfo(QFont(QStringLiteral("Arial Black"))).family(), QStringLiteral("DejaVu Sans"));
    }
}

// The open chooser is a window of the main window while it answers: opening a second file closes
// the first simulation (which frees the windows of the main window) with the chooser's answer in
// hand, not with the chooser still standing.
TEST_F(MainFormTest, OpeningASecondFileFromTheMenuReplacesTheFirst)
{
    Open();
    ASSERT_NE(Form->Game(), nullptr);
    const fs::path second = Dir / "second.xml";
    fs::copy_file(test::DemoScenarioPath(), second);
    // Queued before the menu is triggered, because the chooser blocks the trigger until it is
    // accepted.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(QString::fromStdString(second.string()));
        static_cast<QDialog*>(dialog)->accept();
    });
    Form->OpenSimulationMenu->trigger();
    ASSERT_NE(Form->Game(), nullptr);
    // Both files have the same content, so the file name is what shows that the second one was
    // loaded.
    EXPECT_EQ(Form->FileName(), second.string());
    EXPECT_TRUE(Form->findChildren<QFileDialog*>().isEmpty());
}

// A panel hint keeps its lines: the model breaks them with carriage returns, which a tooltip
// would run together.
TEST_F(MainFormTest, APanelHintShowsItsLines)
{
    Open();
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    Form->Game()->ShowDebugInfo = true;
    const TPultCell* button = Form->Game()->Pult().GetCell(9, 9);
    ASSERT_NE(button, nullptr);
    const QString hint = QString::fromStdString(button->GetHint());
    // Without a carriage return in the hint the comparison below would pass even if the line
    // breaks were not converted.
    ASSERT_TRUE(hint.contains(QLatin1Char('\r')));
    // The hover is reported straight to the view, so the result does not depend on the pointer's
    // real position or on the tooltip delay. The first shown line holds the cell's coordinates,
    // followed by the hint with line feeds.
    Form->PultView().CellMouseMove(9, 9, 3, 3);
    QString shown = hint;
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    EXPECT_EQ(QToolTip::text().toStdString(), (QStringLiteral("9:9\n") + shown).toStdString());
    // The tooltip belongs to the whole application and would otherwise remain for the next test.
    QToolTip::hideText();
}

// The panel's labels, joints and fixed pictures live in the board's background: a closed
// simulation must not leave its station's labels behind on the empty board.
TEST_F(MainFormTest, ClosingASimulationClearsThePanelsBackground)
{
    Open();
    const TPultLabel* label = Form->Game()->Pult().GetLabel(0);
    ASSERT_NE(label, nullptr);
    // A label's place is its cell times 16 plus an offset in pixels. A patch of 12 by 6 pixels at
    // that point is enough to catch part of the lettering.
    const QRect where(label->X * 16 + label->Dx, label->Y * 16 + label->Dy, 12, 6);
    // Composes a frame so that the background is up to date, then compares every pixel of the
    // patch with the one diagonally outside its top left corner. Any difference counts as
    // something drawn there.
    const auto uniform = [&] {
        Form->PultBoard()->ComposeFrame();
        const QImage& image = Form->PultBoard()->BackgroundBitmap();
        for (int y = where.top(); y <= where.bottom(); ++y)
            for (int x = where.left(); x <= where.right(); ++x)
                if (image.pixel(x, y) != image.pixel(where.left() - 1, where.top() - 1))
                    return false;
        return true;
    };
    // This has to fail while the label is present; otherwise the check after the close could pass
    // on a patch that had been empty from the start.
    ASSERT_FALSE(uniform()) << "the label is drawn while the simulation is open";
    Form->CloseSimulation();
    EXPECT_TRUE(uniform());
}

// A right press in a text field of a dialog closes the dialog; the field's own menu of the same
// press must not open and stay behind over the main window.
TEST_F(MainFormTest, ARightPressInADialogsTextOpensNoMenu)
{
    Form->show();
    // Hidden when closed, as the selector is.
    QPointer<QWidget> dialog = new QWidget(Form.get(), Qt::Window);
    auto* text = new QPlainTextEdit(QStringLiteral("переговоры"), dialog);
    dialog->resize(200, 100);
    text->resize(200, 100);
    dialog->show();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == dialog.data(); }));
    // The platform's order: the press, then the menu request.
    QTest::mousePress(text->viewport(), Qt::RightButton, {}, QPoint(10, 10));
    // The test library sends the press alone, so the menu request that a platform would add is
    // built by hand and sent to the same widget. The dialog is hidden and not deleted, which keeps
    // the text field valid for this event and the release.
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(10, 10), text->viewport()->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(text->viewport(), &request);
    QTest::mouseRelease(text->viewport(), Qt::RightButton, {}, QPoint(10, 10));
    QTest::qWait(20);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    // If the check above failed, an open popup would keep grabbing the input of later tests, so it
    // is closed.
    if (QWidget* menu = QApplication::activePopupWidget())
        menu->close();
    delete dialog;
}

}  // namespace

/*
 * Runs the main window: menus, tool panel, the scrolled station panel, and the opening and closing
 * of a simulation. Commands pass from menu items, buttons and mouse presses to FSession, which
 * answers through the host methods such as SimulationOpened, TimeShown and RunningChanged; these
 * bring the widgets into line. The board's timer drives the session's MainTick. StartSimulation
 * shapes the window to the station and makes its child windows, and SimulationClosing deletes them
 * before the view lets go of the game. The menus must be built before the tool panel, whose
 * buttons follow the menu actions.
 */
#include "ui/MainUnit.h"

#include <algorithm>
#include <clocale>
#include <utility>

#include <QApplication>
#include <QBitmap>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "board/BoardErrors.h"
#include "board/BoardResources.h"
#include "board/CellGameBoard.h"
#include "board/VisInform.h"
#include "core/Errors.h"
#include "model/Clock.h"
#include "simulation/GameUnit.h"
#include "simulation/ScreenshotName.h"
#include "simulation/SimulationFile.h"
#include "ui/AboutUnit.h"
#include "ui/AdminOptionsUnit.h"
#include "ui/AutomaticPropertiesUnit.h"
#include "ui/BrackingBlockCalculatorUnit.h"
#include "ui/EntryOnDutyUnit.h"
#include "ui/GameTestUnit.h"
#include "ui/MessageBoxes.h"
#include "ui/NotebookUnit.h"
#include "ui/Number8CheckUnit.h"
#include "ui/OptionsUnit.h"
#include "ui/PasswordUnit.h"
#include "ui/TimeCalculatorUnit.h"
#include "ui/PultView.h"
#include "ui/RouteTableUnit.h"
#include "ui/SealListUnit.h"
#include "ui/StaffOfficeUnit.h"
#include "ui/TelephoneUnit.h"

TMainForm* MainForm = nullptr;

namespace {

constexpr int DesignClientWidth = 832;
constexpr int DesignClientHeight = 201;
constexpr int ToolPanelHeight = 41;
constexpr int ScrollIncrement = 80;
constexpr int LeastWidth = 1024;
constexpr int ClockColumns = 18;
// The board keeps two pictures of itself and its cells' data: a panel beyond this many cells
// would take more memory than any station needs (a real panel has some 12000).
constexpr int MaxBoardCells = 32768;
// Comes to 832 - 464 - 360 = 8 pixels, the gap TToolPanel keeps to the right of the clock.
constexpr int ClockRightMargin = DesignClientWidth - 464 - 360;

// Writes a picture whole or not at all (an old file of that name stays as it was); on failure the
// error box names the file and the system's reason.
template <class TPicture>
bool WritePicture(QWidget* parent, const TPicture& picture, const QString& path, const char* format)
{
    // QSaveFile writes to a temporary file and puts it in place of the old one at commit. The
    // chain of conditions stops at the first failure, so commit is never reached with a half-saved
    // picture.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && picture.save(&file, format) && file.commit())
        return true;
    file.cancelWriting();
    hv::ui::ShowError(parent, QStringLiteral("Не удалось записать файл «%1»: %2").arg(path, file.errorString()));
    return false;
}

// The tool panel keeps the clock display at its right edge.
class TToolPanel : public QWidget {
public:
    using QWidget::QWidget;
    // Null until CreateToolPanel has made the display; resizeEvent has to allow for that.
    QWidget* Clock = nullptr;

protected:
    // In a panel 1024 wide a clock 200 wide goes to x = 1024 - 8 - 200 = 816. The clock moves only
    // here, so its size has to be settled before the panel is first laid out.
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        if (Clock)
            Clock->move(width() - ClockRightMargin - Clock->width(), (height() - Clock->height()) / 2);
    }
};

// Esc or a right press anywhere closes the active window when it is not the main window. A press
// makes the window it lands in the active one (on X the activation may come after the press), so
// a right press on the panel never closes the dialog that was active before it. The event goes
// on to its receiver; the close is posted once however many widgets see the event.
class TAppMessageFilter : public QObject {
public:
    // Being a child of the main window, the filter is freed with it. It is no widget, so
    // SimulationClosing passes over it.
    explicit TAppMessageFilter(QWidget* mainWindow) : QObject(mainWindow), Main(mainWindow) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // The right press that closes a window would also open a text field's own menu there,
        // left standing after its window has gone.
        if (e->type() == QEvent::ContextMenu && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() != Main)
            return true;
        // Stays null for events that close nothing. The isWidgetType tests matter because an
        // application-wide filter also sees the events of QWindow objects, which must not be cast
        // to QWidget.
        QWidget* active = nullptr;
        if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::RightButton &&
            watched->isWidgetType())
            active = static_cast<QWidget*>(watched)->window();
        else if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape &&
                 watched->isWidgetType()) {
            // A modal window goes first, since it is the one that can take input. The window under
            // the key press is not used here, unlike for the right press.
            active = QApplication::activeModalWidget();
            if (!active)
                active = QApplication::activeWindow();
        }
        // An ignored press travels from a child widget up through its parents, and the filter sees
        // it at each of them. The first sight sets Pending; the others find it set and post
        // nothing.
        if (active && active != Main && !Pending) {
            Pending = active;
            // The zero timer lets the event finish its way through the window before that window
            // closes. Pending is a QPointer, so a window deleted in the meantime reads as null and
            // is left alone.
            QTimer::singleShot(0, this, [this] {
                if (Pending)
                    Pending->close();
                Pending = nullptr;
            });
        }
        return QObject::eventFilter(watched, e);
    }

private:
    QWidget* Main;
    QPointer<QWidget> Pending;
};

// A tool button picture: our pixel art, white transparent, never smoothed.
QIcon ToolIcon(const char* name)
{
    const QImage image(hv::ResourcePath(QString::fromLatin1(name)));
    // A missing picture gives an empty icon; the button still works and keeps its tooltip.
    if (image.isNull())
        return {};
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setMask(QBitmap::fromImage(image.createMaskFromColor(qRgb(255, 255, 255), Qt::MaskInColor)));
    return QIcon(pixmap);
}

// The caption is UTF-8. An item without a key gets no shortcut at all.
QAction* AddItem(QMenu* menu, const char* caption, QKeySequence key = {})
{
    QAction* action = menu->addAction(QString::fromUtf8(caption));
    if (!key.isEmpty())
        action->setShortcut(key);
    return action;
}

}  // namespace

TMainForm::TMainForm(std::unique_ptr<ISoundOutput> soundOutput, QWidget* parent) : QMainWindow(parent)
{
    MainForm = this;
    FormCreate(std::move(soundOutput));
}

// The simulation is closed first, while the view, the sounds and the child windows still exist,
// because SimulationClosing uses the view. The view goes next, before the base class deletes the
// board it refers to.
TMainForm::~TMainForm()
{
    CloseSimulation();
    FPultView.reset();
    FSoundManager.reset();
    hv::UninstallLcdFont();
    // Cleared only if it still points here, so that a window made later keeps its own entry.
    if (MainForm == this)
        MainForm = nullptr;
}

// Builds everything in order of need: the sound manager before the session that receives it, the
// menus before the tool panel, and the clock display before UpdateTimeState is first called or
// connected. The tool panel and the board stay hidden until StartSimulation shows them.
void TMainForm::FormCreate(std::unique_ptr<ISoundOutput> soundOutput)
{
    // The simulation file stores reals and dates as decimal text with "."; Qt takes the user's
    // locale for the C library at start-up.
    std::setlocale(LC_NUMERIC, "C");
    FStartDir = QDir::currentPath();
    hv::InstallLcdFont();
    // Where the face is missing, windows that ask for it by name, such as the scenario test's
    // report, get the substitute.
    if (!QFontDatabase::hasFamily(QStringLiteral("Arial Black")))
        QFont::insertSubstitution(QStringLiteral("Arial Black"), QStringLiteral("DejaVu Sans"));
    FSoundManager = std::make_unique<TSoundManager>(
        std::move(soundOutput), [this](const QString& text) { hv::ui::ShowWarning(this, text); });
    FSession = std::make_unique<TSession>(static_cast<ISessionHost&>(*this));
    FSession->SetSoundManager(FSoundManager.get());

    setWindowTitle(hv::ui::ProductName);
    // The main window takes the keyboard itself so that keyPressEvent can scroll the panel; the
    // board, its scroll area and the tool buttons refuse the focus for the same reason.
    setFocusPolicy(Qt::StrongFocus);
    CreateMenus();
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    CreateToolPanel();
    CreatePultBox();
    layout->addWidget(FToolPanel);
    layout->addWidget(FPultBox);
    layout->addStretch(1);
    setCentralWidget(central);
    ConnectWindowMenus();

    // The clock's colour depends on whether the application is active, so every change of that
    // state repaints it.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this] { UpdateTimeState(); });
    qApp->installEventFilter(new TAppMessageFilter(this));

    // A fixed window until a simulation opens, centred on the screen.
    setFixedSize(DesignClientWidth, menuBar()->sizeHint().height() + DesignClientHeight);
    if (const QScreen* s = screen())
        move(s->geometry().center() - rect().center());
    UpdateTimeState();
}

// Makes the items and connects those that the main window handles itself; ConnectWindowMenus
// connects the ones that open other windows. It ends in the state of no open simulation: the items
// that need one are disabled and the administrator's menu is hidden.
void TMainForm::CreateMenus()
{
    QMenuBar* bar = menuBar();
    FileMenu = bar->addMenu(QStringLiteral("Файл"));
    OpenSimulationMenu = AddItem(FileMenu, "Открыть симуляцию...", QKeySequence(Qt::CTRL | Qt::Key_O));
    SaveSimulationMenu = AddItem(FileMenu, "Сохранить симуляцию", QKeySequence(Qt::CTRL | Qt::Key_S));
    FileMenu->addSeparator();
    ExitMenu = AddItem(FileMenu, "Выход");

    CommunicationsMenu = bar->addMenu(QStringLiteral("Связь"));
    TelephoneMenu = AddItem(CommunicationsMenu, "Селектор", QKeySequence(Qt::Key_F2));

    InfoMenu = bar->addMenu(QStringLiteral("НСИ"));
    EntryOnDutyMenu = AddItem(InfoMenu, "Приём дежурства...");
    InfoMenu->addSeparator();
    AutomaticMenu = InfoMenu->addMenu(QStringLiteral("СЦБ"));
    AutomaticObjectsMenu = AddItem(AutomaticMenu, "Объекты СЦБ...");
    RouteTableMenu = AddItem(AutomaticMenu, "Таблица маршрутов...");
    SealListMenu = AddItem(AutomaticMenu, "Ведомость пломб...");
    InfoMenu->addSeparator();
    NotebookMenu = AddItem(InfoMenu, "Блокнот", QKeySequence(Qt::CTRL | Qt::Key_N));

    ToolsMenu = bar->addMenu(QStringLiteral("Инструменты"));
    ScreenshotMenu = AddItem(ToolsMenu, "Скриншот", QKeySequence(Qt::CTRL | Qt::Key_X));
    TimeCalculatorMenu = AddItem(ToolsMenu, "Калькулятор времени...", QKeySequence(Qt::CTRL | Qt::Key_T));
    BrakingBlockCalculatorMenu =
        AddItem(ToolsMenu, "Калькулятор закрепления...", QKeySequence(Qt::CTRL | Qt::Key_B));
    Number8CheckMenu = AddItem(ToolsMenu, "Проверка 8-значного номера...", QKeySequence(Qt::CTRL | Qt::Key_C));
    ToolsMenu->addSeparator();
    OptionsMenu = AddItem(ToolsMenu, "Настройки...");
    AdminModeMenu = AddItem(ToolsMenu, "Режим администратора...");

    AdminMenu = bar->addMenu(QStringLiteral("Админка"));
    AdminSettingsMenu = AddItem(AdminMenu, "Настройки вводной...");
    TestMenu = AddItem(AdminMenu, "Тест вводной...");
    StaffOfficeMenu = AddItem(AdminMenu, "Отдел кадров...");
    PultSpritesExportMinu = AddItem(AdminMenu, "Экспорт спрайтов пульта...");
    AdminMenu->addSeparator();
    BreakClockMenu = AddItem(AdminMenu, "Сломать вторичные часы");

    HelpMenu = bar->addMenu(QStringLiteral("Справка"));
    AboutMenu = AddItem(HelpMenu, "О программе...");

    connect(OpenSimulationMenu, &QAction::triggered, this, &TMainForm::OpenSimulationMenuClick);
    connect(SaveSimulationMenu, &QAction::triggered, this, &TMainForm::SaveSimulationMenuClick);
    connect(ExitMenu, &QAction::triggered, this, &QWidget::close);
    connect(ScreenshotMenu, &QAction::triggered, this, &TMainForm::ScreenshotMenuClick);
    connect(AdminModeMenu, &QAction::triggered, this, &TMainForm::AdminModeMenuClick);
    connect(PultSpritesExportMinu, &QAction::triggered, this, &TMainForm::PultSpritesExportMinuClick);
    connect(BreakClockMenu, &QAction::triggered, this, &TMainForm::BreakClockMenuClick);

    SetOpenMenusEnabled(false);
    // This visibility is the administrator mode itself: AdminMode reads it, a right number in
    // AdminModeMenuClick turns it on and SimulationClosed turns it off.
    AdminMenu->menuAction()->setVisible(false);
}

// Each button is either the double of a menu action or one of the two clock buttons. The table
// takes the addresses of the button members, so the loop can fill them, and copies the action
// pointers, so CreateMenus must have run before.
void TMainForm::CreateToolPanel()
{
    auto* panel = new TToolPanel(this);
    FToolPanel = panel;
    panel->setFixedHeight(ToolPanelHeight);
    panel->setMinimumWidth(DesignClientWidth);
    struct TButtonPlan {
        QToolButton** Button;
        int X;
        const char* Hint;
        const char* Icon;
        QAction* Action;   // nullptr: the clock's start / pause
    };
    const TButtonPlan plans[] = {
        {&StartSpeedButton, 0, "Старт", "ICON_START", nullptr},
        {&PauseSpeedButton, 24, "Пауза", "ICON_PAUSE", nullptr},
        {&TelephoneSpeedButton, 56, "Селектор", "ICON_TELEPHONE", TelephoneMenu},
        {&NotebookSpeedButton, 88, "Блокнот", "ICON_NOTEBOOK", NotebookMenu},
        {&TimeCalculatorSpeedButton, 112, "Калькулятор времени", "ICON_TIMECALCULATOR", TimeCalculatorMenu},
        {&BrackingBlockCalculatorSpeedButton, 136, "Калькулятор закрепления", "ICON_BRAKINGCALCULATOR",
         BrakingBlockCalculatorMenu},
        {&Number8CheckSpeedButton, 160, "Проверка 8-значного номера", "ICON_NUMBER8CHECK", Number8CheckMenu},
        {&ScreenshotSpeedButton, 184, "Скриншот", "ICON_SCREENSHOT", ScreenshotMenu},
    };
    for (const TButtonPlan& plan : plans) {
        auto* button = new QToolButton(panel);
        // Buttons are 23 wide, so X = 0 and X = 24 stand a pixel apart, while 24 and 56 leave a
        // gap of 9 that separates the groups.
        button->setGeometry(plan.X, 8, 23, 22);
        button->setToolTip(QString::fromUtf8(plan.Hint));
        button->setIcon(ToolIcon(plan.Icon));
        button->setIconSize(QSize(16, 16));
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        if (QAction* action = plan.Action) {
            connect(button, &QToolButton::clicked, action, &QAction::trigger);
            // The button copies the action's enabled state whenever the action changes. The signal
            // tells only of later changes, hence the direct call after connecting for the state it
            // has now.
            auto follow = [button, action] { button->setEnabled(action->isEnabled()); };
            connect(action, &QAction::changed, button, follow);
            follow();
        } else {
            // Qt toggles a checkable button before it reports the click, so what it shows then is
            // not yet the clock's state; TimeClick puts both buttons right through
            // UpdateTimeState.
            button->setCheckable(true);
            connect(button, &QToolButton::clicked, this, &TMainForm::TimeClick);
        }
        *plan.Button = button;
    }

    FTimeVisInform = new TVisInform(panel);
    FTimeVisInform->SetColCnt(ClockColumns);
    FTimeVisInform->SetRowCnt(1);
    // A press on the clock display does the same as either of the clock buttons.
    FTimeVisInform->OnCellMouseDown = [this](TCellGameBoard*, TMouseButton, TShiftState, int32_t, int32_t, int32_t,
                                             int32_t) { TimeClick(); };
    panel->Clock = FTimeVisInform;
    FToolPanel->hide();
}

// Makes the scroll area, the board in it and the view that draws on the board. StartSimulation
// later gives the board its size and the view its game.
void TMainForm::CreatePultBox()
{
    FPultBox = new QScrollArea(this);
    FPultBox->setFrameShape(QFrame::NoFrame);
    FPultBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FPultBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    FPultBox->horizontalScrollBar()->setSingleStep(ScrollIncrement);
    FPultBox->horizontalScrollBar()->setTracking(true);
    FPultBox->setFocusPolicy(Qt::NoFocus);
    // The board keeps the size its cells give it; a resizable widget would be stretched to the
    // viewport, and StartSimulation could not measure the panel by it.
    FPultBox->setWidgetResizable(false);
    FPultBox->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Made without a parent: setWidget hands it to the scroll area, which then owns it.
    FPultBoard = new TCellGameBoard;
    FPultBoard->setFocusPolicy(Qt::NoFocus);
    FPultBox->setWidget(FPultBoard);
    // Wheel events over the board come to eventFilter here before the scroll area can act on them.
    FPultBox->viewport()->installEventFilter(this);

    TPultView::TViewHost host;
    host.IsRunning = [this] { return FPultBoard->Animated(); };
    // The model breaks a hint's lines with carriage returns; a tooltip breaks them at line feeds.
    host.ShowHint = [this](QString text) {
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        QToolTip::showText(QCursor::pos(), text, FPultBoard);
    };
    host.CancelHint = [] { QToolTip::hideText(); };
    host.SetHandCursor = [this](bool hand) {
        if (hand)
            FPultBoard->setCursor(Qt::PointingHandCursor);
        else
            FPultBoard->unsetCursor();
    };
    FPultView = std::make_unique<TPultView>(*FPultBoard, std::move(host));
    // The board's timer is the simulation's heartbeat: it goes to the session's MainTick.
    FPultBoard->OnBoardTimer = [this](TCellGameBoard*, bool) { PultBoardBoardTimer(); };
    FPultBox->setFixedHeight(160);
    FPultBox->hide();
}

namespace {
// The pointer is null when the window was never made or is already gone, and the command then does
// nothing. Showing alone would not bring an already open window to the front.
void ShowToolWindow(QWidget* window)
{
    if (!window)
        return;
    window->show();
    window->raise();
    window->activateWindow();
}
}  // namespace

// The handlers read the global form pointers when the item is chosen, not when it is connected, so
// forms may come and go with each simulation. Those that need a simulation check Game() again for
// themselves, whatever the state of the menu.
void TMainForm::ConnectWindowMenus()
{
    // The windows of the selector, the reference, option and tool units connect their items here.
    connect(NotebookMenu, &QAction::triggered, this, [] { ShowToolWindow(NotebookForm); });
    connect(TimeCalculatorMenu, &QAction::triggered, this, [] { ShowToolWindow(TimeCalculatorForm); });
    connect(BrakingBlockCalculatorMenu, &QAction::triggered, this, [] { ShowToolWindow(BrackingBlockCalculatorForm); });
    connect(Number8CheckMenu, &QAction::triggered, this, [] { ShowToolWindow(Number8CheckForm); });
    connect(OptionsMenu, &QAction::triggered, this, [this] {
        if (!Game())
            return;
        TOptionsTargets targets;
        targets.Board = FPultBoard;
        targets.ApplyPultColors = [this] { ApplyPultColors(); };
        targets.RefreshPultCells = [this] { RefreshPultCells(); };
        // The two flags are not used: an open selector is told to show its options afresh.
        targets.SyncTelephone = [](bool, bool) {
            if (TelephoneForm)
                TelephoneForm->ShowOptions();
        };
        (new TOptionsForm(this, *Game(), std::move(targets)))->exec();
    });
    connect(AdminSettingsMenu, &QAction::triggered, this, [this] {
        if (Game())
            (new TAdminOptionsForm(this, *Game()))->exec();
    });
    connect(TestMenu, &QAction::triggered, this, [this] {
        if (!Game())
            return;
        // The test is meant for a simulation that has not yet run; once started, the command only
        // beeps.
        if (Game()->HasStarted())
            hv::ui::Beep();
        else
            ShowSingleForm(GameTestForm, [this] { return new TGameTestForm(this, FStartDir); });
    });
    connect(AboutMenu, &QAction::triggered, this, [this] { (new TAboutForm(this))->exec(); });
    connect(TelephoneMenu, &QAction::triggered, this, [] {
        if (!TelephoneForm)
            return;
        TelephoneForm->show();
        TelephoneForm->raise();
        TelephoneForm->activateWindow();
    });
    connect(EntryOnDutyMenu, &QAction::triggered, this, [this] {
        if (Game())
            ShowSingleForm(EntryOnDutyForm, [this] { return new TEntryOnDutyForm(*Game(), this); });
    });
    connect(StaffOfficeMenu, &QAction::triggered, this, [this] {
        if (Game())
            ShowSingleForm(StaffOfficeForm, [this] { return new TStaffOfficeForm(*Game(), this); });
    });
    connect(AutomaticObjectsMenu, &QAction::triggered, this, [this] {
        if (Game())
            ShowSingleForm(AutomaticPropertiesForm,
                           [this] { return new TAutomaticPropertiesForm(Game()->Pult(), this); });
    });
    connect(RouteTableMenu, &QAction::triggered, this, [this] {
        if (Game())
            ShowSingleForm(RouteTableForm, [this] { return new TRouteTableForm(Game()->Pult(), this); });
    });
    connect(SealListMenu, &QAction::triggered, this, [this] {
        if (Game())
            ShowSingleForm(SealListForm, [this] { return new TSealListForm(*Game(), Game()->Pult(), this); });
    });
    // The open properties window refreshes its object at each change of the panel's blink.
    connect(this, &TMainForm::PultBlinkChanged, this, [] {
        if (AutomaticPropertiesForm)
            AutomaticPropertiesForm->RefreshObject();
    });
}

void TMainForm::CreateNotebook()
{
    // The notebook window of the opened simulation is made here by its unit.
    CreateNotebookForm(this);
}

void TMainForm::CreateTelephone()
{
    // The selector takes the saved chat and is the game's telephone until it is freed with the
    // other windows of the simulation; orders are given only while the board runs.
    new TTelephoneForm(*Game(), this, [this] { return FSession->MayGiveOrder(); }, FStartDir);
}

// Covers what needs an open simulation. The administrator's menu is left out, as it is hidden
// rather than disabled.
void TMainForm::SetOpenMenusEnabled(bool enabled)
{
    for (QAction* action : {OptionsMenu, SaveSimulationMenu, AdminModeMenu})
        action->setEnabled(enabled);
    // The items too: a disabled menu must not answer its items' keys.
    for (QMenu* menu : {InfoMenu, CommunicationsMenu, AutomaticMenu}) {
        menu->menuAction()->setEnabled(enabled);
        // The submenu's own entry in InfoMenu is skipped here because AutomaticMenu has its own
        // turn in the outer loop.
        for (QAction* action : menu->actions())
            if (!action->isSeparator() && !action->menu())
                action->setEnabled(enabled);
    }
}

bool TMainForm::AdminMode() const { return AdminMenu->menuAction()->isVisible(); }

bool TMainForm::ApplicationActive() const { return QGuiApplication::applicationState() == Qt::ApplicationActive; }

void TMainForm::RefreshPultCells() { FPultView->RefreshPultCells(); }

void TMainForm::ApplyPultColors() { FPultView->ApplyPultColors(); }

// Tells the windows that go with a simulation from the fixed parts. The menu bar and the central
// widget are no windows and stay; a popup menu counts as a window in Qt and has to be ruled out by
// type.
bool TMainForm::IsOwnedForm(const QWidget* widget)
{
    return widget->isWindow() && !qobject_cast<const QMenu*>(widget);
}

// --- the lifecycle ----------------------------------------------------------------------------

void TMainForm::OpenSimulationMenuClick()
{
    // The chooser is gone before the simulation closes: closing frees every window of the main
    // window, and the chooser is one of them while it exists.
    {
        QFileDialog dialog(this, QStringLiteral("Открыть файл симуляции"), FStartDir,
                           QStringLiteral("Файлы симуляций (*.hvx)"));
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(QStringLiteral("hvx"));
        if (!FFileName.empty())
            dialog.selectFile(QString::fromStdString(FFileName));
        // A cancelled choice returns before anything is closed: the open simulation and FFileName
        // stay as they are.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        // The name is kept after opening too, so the next chooser starts with this file selected.
        FFileName = dialog.selectedFiles().constFirst().toStdString();
    }
    CloseSimulation();
    LoadSimulation();
}

void TMainForm::LoadSimulation() { FSession->Open(FFileName); }

void TMainForm::SaveSimulationMenuClick() { FSession->Save(); }

void TMainForm::CloseSimulation() { FSession->Close(); }

void TMainForm::TimeClick()
{
    FSession->TimeClick();
    // A refused click leaves the buttons as they were before the press toggled them.
    UpdateTimeState();
}

void TMainForm::PultBoardBoardTimer() { FSession->MainTick(ApplicationActive()); }

// Sets both buttons and the clock's colour from the session, so it can be called at any time after
// the clock display is made. Exactly one of the two buttons ends up checked; without a session
// that is the pause.
void TMainForm::UpdateTimeState()
{
    const bool running = FSession && FSession->IsRunning();
    FTimeVisInform->SetFontColor(FSession ? FSession->ClockColor(ApplicationActive()) : TSession::ClockPausedColor);
    StartSpeedButton->setChecked(running);
    PauseSpeedButton->setChecked(!running);
}

// --- the session's host -----------------------------------------------------------------------

void TMainForm::ShowMessage(TMessageKind kind, const std::string& text)
{
    const hv::ui::TBoxKind box = kind == TMessageKind::Information ? hv::ui::TBoxKind::Information
                                 : kind == TMessageKind::Warning   ? hv::ui::TBoxKind::Warning
                                                                   : hv::ui::TBoxKind::Error;
    hv::ui::ShowBox(this, box, QString::fromStdString(text));
}

void TMainForm::Beep() { hv::ui::Beep(); }

void TMainForm::TimeShown(const std::string& text) { FTimeVisInform->SetText(text); }

// The board's animation and the session run together, which is why the view's IsRunning can simply
// ask the board.
void TMainForm::RunningChanged(bool running)
{
    FPultBoard->SetAnimated(running);
    UpdateTimeState();
}

void TMainForm::CellsRefreshed() { FPultView->RefreshPultCells(); }

void TMainForm::BlinkChanged() { emit PultBlinkChanged(); }

void TMainForm::SimulationOpened(TGame& game)
{
    const int cols = game.Pult().GetWidth();
    const int rows = game.Pult().GetHeight();
    // The limit itself is allowed: 256 x 128 is exactly 32768 cells and opens, while 300 x 110 =
    // 33000 is refused. The check stands before StartSimulation so that the board is never given
    // such a size.
    if (cols * rows > MaxBoardCells) {
        hv::ui::ShowError(this, QStringLiteral("Пульт вводной слишком велик: %1 x %2 клеток, окно показывает не более %3.")
                                    .arg(cols)
                                    .arg(rows)
                                    .arg(MaxBoardCells));
        FSession->Close();
        return;
    }
    StartSimulation(game);
}

// Connects the view to the game, fits the window to the board, then makes the pictures and the
// windows that live as long as the simulation. The board's border and its counts of columns and
// rows must be set before its size is read.
void TMainForm::StartSimulation(TGame& game)
{
    TPultView::TPultInput input;
    input.Press = [this](int col, int row, int x) { FSession->PressCell(col, row, x); };
    input.RightPress = [this](int col, int row) { FSession->RightPressCell(col, row); };
    input.Release = [this](int col, int row) { FSession->ReleaseCell(col, row); };
    input.Leave = [this](int col, int row) { FSession->LeaveCell(col, row); };
    // The view gets the game together with the mouse handlers, which pass each press, release and
    // leave on to the session. SimulationClosing takes both away again.
    FPultView->SetGame(&game, std::move(input));

    FPultBoard->SetBorderWidth(game.ShowPultGrid ? 1 : 0);
    FPultBoard->SetColCnt(game.Pult().GetWidth());
    FPultBoard->SetRowCnt(game.Pult().GetHeight());
    FTimeVisInform->show();
    FToolPanel->show();

    // Only the width may change: from the least width up to the whole panel; the window sits at
    // the left edge, centred from top to bottom.
    const QSize board = FPultBoard->size();
    const QRect screenRect = screen() ? screen()->geometry() : QRect(0, 0, LeastWidth, 768);
    int greatest = board.width() + 2;
    // Keeps the upper limit from falling below LeastWidth, as std::clamp needs its bounds in
    // order.
    greatest = std::max(greatest, LeastWidth);
    // A board 3000 wide on a screen of 1920 gives a window of 1920 that may grow to 3002. A board
    // of 800 gives 1024 for both.
    const int width = std::clamp(std::min(screenRect.width(), board.width()), LeastWidth, greatest);
    const bool scrolls = board.width() > width;
    // With vertical scrolling switched off, the horizontal bar needs room of its own, or it would
    // cover the lowest rows.
    const int boxHeight = board.height() + (scrolls ? FPultBox->horizontalScrollBar()->sizeHint().height() : 0);
    FPultBox->setFixedHeight(boxHeight);
    const int height = menuBar()->sizeHint().height() + ToolPanelHeight + boxHeight;
    // The limits come before the resize, because FormCreate fixed the window at its starting size.
    // Equal least and greatest heights are what leaves only the width free.
    setMinimumSize(LeastWidth, height);
    setMaximumSize(greatest, height);
    resize(width, height);
    move(screenRect.left(), screenRect.top() + (screenRect.height() - frameGeometry().height()) / 2);
    FPultBox->show();

    FPultView->ApplyPultColors();
    // These pictures belong to this station; FreeSprites drops them when it closes.
    FPultView->CreateAmmeterSprites();
    FPultView->CreateCounterSprites();
    FPultView->CreateStaffSprites();
    FPultView->CreateClockSprite();
    FPultView->CreateBannerSprites();
    FPultView->RefreshPultCells();
    FPultBoard->Redraw();

    SetOpenMenusEnabled(true);
    // The calculator outlives simulations, so its button is switched here and back in
    // SimulationClosed. The pointer may be null.
    if (TimeCalculatorForm)
        TimeCalculatorForm->NowButton->setEnabled(true);
    CreateNotebook();
    setWindowTitle(QStringLiteral("%1 v. %2 - %3")
                       .arg(QString::fromStdString(game.Name), QString::fromStdString(game.Version),
                            hv::ui::ProductName));
    CreateTelephone();
    UpdateTimeState();
}

// The game still exists here, and the order relies on it: windows such as the entry on duty hold a
// reference to it, so they are deleted first, and only then does the view drop its pointer.
void TMainForm::SimulationClosing(TGame&)
{
    FPultView->EndBannerDrag();
    FPultView->FreeSprites();
    // Every window the main window owns goes with the simulation, the last made first; the
    // three tool windows belong to the application and stay.
    const QObjectList owned = children();
    // The list is a copy, since each delete takes the widget out of children() while the loop
    // runs.
    for (auto it = owned.rbegin(); it != owned.rend(); ++it)
        if (auto* widget = qobject_cast<QWidget*>(*it); widget && IsOwnedForm(widget))
            delete widget;
    FPultView->SetGame(nullptr, {});
    // The closed station's labels, joints and fixed pictures go from the background too.
    FPultBoard->Redraw();
}

// Puts the menus, title and buttons back as they were before a simulation was opened. The
// administrator mode ends as well, so it has to be entered again for the next one.
void TMainForm::SimulationClosed()
{
    SetOpenMenusEnabled(false);
    AdminMenu->menuAction()->setVisible(false);
    FToolPanel->hide();
    if (TimeCalculatorForm)
        TimeCalculatorForm->NowButton->setEnabled(false);
    setWindowTitle(hv::ui::ProductName);
    UpdateTimeState();
}

// Closing can be stopped twice, by the answer to the question or by the session's Exit. Closed is
// emitted only once both have let it pass.
void TMainForm::closeEvent(QCloseEvent* e)
{
    if (!hv::ui::ShowBox(this, hv::ui::TBoxKind::Question,
                         QStringLiteral("Вы действительно хотите закрыть программу?"), QStringLiteral("Выход"))) {
        e->ignore();
        return;
    }
    // A failed automatic save keeps the window and the simulation: the error box told why.
    if (!FSession->Exit()) {
        e->ignore();
        return;
    }
    e->accept();
    emit Closed();
}

// --- scrolling --------------------------------------------------------------------------------

int TMainForm::ScrollPosition() const { return FPultBox->horizontalScrollBar()->value(); }

// The scroll bar holds the value within its range, so callers need no check: 80 to the left from
// position 40 asks for -40 and stops at 0.
void TMainForm::ScrollTo(int position) { FPultBox->horizontalScrollBar()->setValue(position); }

void TMainForm::ScrollBy(int delta) { ScrollTo(ScrollPosition() + delta); }

void TMainForm::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Right: ScrollBy(ScrollIncrement); break;
    case Qt::Key_Left: ScrollBy(-ScrollIncrement); break;
    case Qt::Key_Home: ScrollTo(0); break;
    case Qt::Key_End: ScrollTo(FPultBox->width()); break;
    // A key that does not scroll goes to the base class, which decides itself whether to accept
    // it; hence the return before accept.
    default: QMainWindow::keyPressEvent(e); return;
    }
    e->accept();
}

void TMainForm::wheelEvent(QWheelEvent* e)
{
    // The vertical wheel has precedence, and a sideways one is used when there is no vertical
    // turn. Only the sign counts: a turn of 120 or of 15 moves the panel by the same 80 pixels,
    // and turning down moves it right.
    const int delta = e->angleDelta().y() != 0 ? e->angleDelta().y() : e->angleDelta().x();
    if (delta != 0)
        ScrollBy(delta < 0 ? ScrollIncrement : -ScrollIncrement);
    e->accept();
}

void TMainForm::changeEvent(QEvent* e)
{
    QMainWindow::changeEvent(e);
    // A drag ends when the window loses activation, as the release of the button may then go to
    // another window. FPultView is null while the window is still being built.
    if (e->type() == QEvent::ActivationChange && !isActiveWindow() && FPultView)
        FPultView->EndBannerDrag();
}

// --- commands ---------------------------------------------------------------------------------

QString TMainForm::ScreenshotFileName() const
{
    if (!Game())
        return {};
    return QString::fromStdString(hv::ScreenshotFileName(Game()->Name, Game()->CurrentDateTime, Game()->PNGScreenshot));
}

void TMainForm::ScreenshotMenuClick()
{
    if (!Game()) {
        hv::ui::Beep();
        return;
    }
    // grabWindow counts from the corner of the screen, while the frame is given in desktop
    // coordinates. With a second screen that begins at x = 1920, a frame at 2000 is grabbed from
    // 80.
    QScreen* s = screen();
    const QRect frame = frameGeometry();
    const QPixmap shot = s ? s->grabWindow(0, frame.x() - s->geometry().x(), frame.y() - s->geometry().y(),
                                           frame.width(), frame.height())
                           : QPixmap();
    // The platform may refuse to give a picture of the screen; nothing is written then.
    if (shot.isNull()) {
        hv::ui::Beep();
        return;
    }
    const QString name = ScreenshotFileName();
    // The same setting chooses the format here and goes into the making of the name, so the two
    // agree. The sound is heard only after the file is written.
    if (!WritePicture(this, shot, name, Game()->PNGScreenshot ? "PNG" : "BMP"))
        return;
    FSoundManager->Play(Sound::Screenshot);
}

void TMainForm::PultSpritesExportMinuClick()
{
    QFileDialog dialog(this, QStringLiteral("Экспорт спрайтов"), FStartDir, QStringLiteral("Файлы bmp (*.bmp)"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("bmp"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    WritePicture(this, FPultView->SpriteSheet(), path, "BMP");
}

void TMainForm::AdminModeMenuClick()
{
    if (!Game())
        return;
    TPasswordForm form(this);
    // The dialog runs its own event loop, so the game is looked up again before its number is
    // read.
    if (form.exec() != QDialog::Accepted || !Game())
        return;
    int32_t number = -1;
    try {
        number = form.PasswordVisInform->GetNumber();
    } catch (const EBoardError&) {
        number = -1;   // an empty field is no number
    }
    // Negative numbers are ruled out, so an empty field cannot match whatever number the game
    // holds.
    if (number >= 0 && number == Game()->GetAdminNumber())
        AdminMenu->menuAction()->setVisible(true);
    else
        hv::ui::Beep();
}

void TMainForm::BreakClockMenuClick()
{
    if (Game())
        Game()->Pult().GetClock().IncludeFlags(ckBroken);
}

// Handling the wheel here and returning true keeps the scroll area from moving the panel a second
// time. Other events go on as usual.
bool TMainForm::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::Wheel && watched == FPultBox->viewport()) {
        wheelEvent(static_cast<QWheelEvent*>(e));
        return true;
    }
    return QMainWindow::eventFilter(watched, e);
}

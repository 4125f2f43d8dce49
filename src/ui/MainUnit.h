#pragma once

#include <memory>
#include <string>

#include <QMainWindow>
#include <QPointer>

#include "board/Sounds.h"
#include "simulation/SessionUnit.h"

class QAction;
class QMenu;
class QScrollArea;
class QToolButton;
class TCellGameBoard;
class TGame;
class TPultView;
class TVisInform;

// The program's one long-lived window: the panel board in its scroll box, the tool panel with the
// clock, the menus. It hosts the session, which opens, runs, saves and closes the simulation: the
// window shows what the session tells it and turns the user's acts into the session's calls; the
// board's frame timer drives the main tick. Every other window is opened from its menus and tool
// buttons.
class TMainForm : public QMainWindow, private ISessionHost {
    Q_OBJECT

public:
    // Without a sound output: Qt's audio (tests hand in a silent one).
    explicit TMainForm(std::unique_ptr<ISoundOutput> soundOutput = nullptr, QWidget* parent = nullptr);
    ~TMainForm() override;

    // The open simulation's game; nullptr while none is open.
    TGame* Game() const { return FSession->GetGame(); }
    // The lifecycle of the open simulation: start and pause, save, the order gate.
    TSession& Session() { return *FSession; }
    TCellGameBoard* PultBoard() const { return FPultBoard; }
    TVisInform* TimeVisInform() const { return FTimeVisInform; }
    TSoundManager& SoundManager() { return *FSoundManager; }
    TPultView& PultView() const { return *FPultView; }
    QWidget* ToolPanel() const { return FToolPanel; }
    QScrollArea* PultBox() const { return FPultBox; }
    // The folder the program was started in: the first folder of every file chooser.
    const QString& StartDir() const { return FStartDir; }
    // The file last opened (or refused): where saving writes.
    const std::string& FileName() const { return FSession->FileName(); }

    // The first window owned by the main window that is a T (or derives from it); nullptr when none.
    template <class T>
    T* FindChildForm() const
    {
        for (QObject* child : children())
            if (auto* widget = qobject_cast<QWidget*>(child); widget && IsOwnedForm(widget))
                if (T* form = dynamic_cast<T*>(widget))
                    return form;
        return nullptr;
    }

    // The single-instance window: made by `make` (a new window whose parent is the main window)
    // when `ref` is empty, freed when closed (which empties `ref`), then shown and brought to front.
    template <class T, class Make>
    T* ShowSingleForm(QPointer<T>& ref, Make make)
    {
        if (!ref) {
            ref = make();
            if (!ref->parent())
                ref->setParent(this, ref->windowFlags() | Qt::Window);
            ref->setAttribute(Qt::WA_DeleteOnClose);
        }
        ref->show();
        ref->raise();
        ref->activateWindow();
        return ref.data();
    }

    // The menus and their items, as the other windows find them.
    QMenu* FileMenu = nullptr;
    QAction* OpenSimulationMenu = nullptr;
    QAction* SaveSimulationMenu = nullptr;
    QAction* ExitMenu = nullptr;
    QMenu* CommunicationsMenu = nullptr;
    QAction* TelephoneMenu = nullptr;
    QMenu* InfoMenu = nullptr;
    QAction* EntryOnDutyMenu = nullptr;
    QMenu* AutomaticMenu = nullptr;
    QAction* AutomaticObjectsMenu = nullptr;
    QAction* RouteTableMenu = nullptr;
    QAction* SealListMenu = nullptr;
    QAction* NotebookMenu = nullptr;
    QMenu* ToolsMenu = nullptr;
    QAction* ScreenshotMenu = nullptr;
    QAction* TimeCalculatorMenu = nullptr;
    QAction* BrakingBlockCalculatorMenu = nullptr;
    QAction* Number8CheckMenu = nullptr;
    QAction* OptionsMenu = nullptr;
    QAction* AdminModeMenu = nullptr;
    QMenu* AdminMenu = nullptr;
    QAction* AdminSettingsMenu = nullptr;
    QAction* TestMenu = nullptr;
    QAction* StaffOfficeMenu = nullptr;
    QAction* PultSpritesExportMinu = nullptr;
    QAction* BreakClockMenu = nullptr;
    QMenu* HelpMenu = nullptr;
    QAction* AboutMenu = nullptr;

    // The tool panel's buttons, left to right; each but the first two triggers its menu's action.
    QToolButton* StartSpeedButton = nullptr;
    QToolButton* PauseSpeedButton = nullptr;
    QToolButton* TelephoneSpeedButton = nullptr;
    QToolButton* NotebookSpeedButton = nullptr;
    QToolButton* TimeCalculatorSpeedButton = nullptr;
    QToolButton* BrackingBlockCalculatorSpeedButton = nullptr;
    QToolButton* Number8CheckSpeedButton = nullptr;
    QToolButton* ScreenshotSpeedButton = nullptr;

    // Whether the administrator menu is shown (a correct number was entered this simulation).
    bool AdminMode() const;

    // The panel's view (used by the options window after it changed the options).
    void RefreshPultCells();
    void ApplyPultColors();

    // The lifecycle as the user reaches it.
    void OpenSimulationMenuClick();
    void SaveSimulationMenuClick();
    // Opens the file named by SetFileName: the build check, then the game, else a message and no
    // simulation open.
    void LoadSimulation();
    void SetFileName(const std::string& path) { FFileName = path; }
    void CloseSimulation();
    void TimeClick();
    void UpdateTimeState();
    // Whether the application counts as active (the clock colour, ActiveOnly, the auto pause's beep).
    virtual bool ApplicationActive() const;

    void ScreenshotMenuClick();
    void PultSpritesExportMinuClick();
    void AdminModeMenuClick();
    void BreakClockMenuClick();

    // The screenshot's file name, in the current folder, for the open game.
    QString ScreenshotFileName() const;
    // The scroll box's horizontal position.
    int ScrollPosition() const;

signals:
    // The panel's blink phase changed since the signalling devices window last refreshed; that
    // window refreshes its object (which clears pfBlinkChanged).
    void PultBlinkChanged();
    // The window was closed (the exit question answered Yes): the program ends.
    void Closed();

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void FormCreate(std::unique_ptr<ISoundOutput> soundOutput);
    void CreateMenus();
    void CreateToolPanel();
    void CreatePultBox();
    // The windows that belong to other units connect their menu items and tool buttons here.
    void ConnectWindowMenus();
    // The selector and the notebook of a newly opened simulation (StartSimulation's last steps).
    void CreateNotebook();
    void CreateTelephone();
    void SetOpenMenusEnabled(bool enabled);

    // The session's host: the window's side of the lifecycle.
    void ShowMessage(TMessageKind kind, const std::string& text) override;
    void Beep() override;
    void TimeShown(const std::string& text) override;
    void RunningChanged(bool running) override;
    void CellsRefreshed() override;
    void BlinkChanged() override;
    void SimulationOpened(TGame& game) override;
    void SimulationClosing(TGame& game) override;
    void SimulationClosed() override;

    void StartSimulation(TGame& game);
    void PultBoardBoardTimer();
    void ScrollBy(int delta);
    void ScrollTo(int position);

    static bool IsOwnedForm(const QWidget* widget);

    QString FStartDir;
    std::string FFileName;
    std::unique_ptr<TSoundManager> FSoundManager;
    std::unique_ptr<TSession> FSession;
    QWidget* FToolPanel = nullptr;
    TVisInform* FTimeVisInform = nullptr;
    QScrollArea* FPultBox = nullptr;
    TCellGameBoard* FPultBoard = nullptr;
    std::unique_ptr<TPultView> FPultView;
};

// The main window while it exists.
extern TMainForm* MainForm;

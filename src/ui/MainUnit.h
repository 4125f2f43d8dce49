#pragma once

#include <memory>
#include <string>

#include <QMainWindow>
#include <QPointer>

#include "board/Sounds.h"

class QAction;
class QMenu;
class QScrollArea;
class QToolButton;
class TCellGameBoard;
class TGame;
class TPultView;
class TVisInform;

// The program's one long-lived window: the panel board in its scroll box, the tool panel with the
// clock, the menus; it opens a simulation, runs it on the board's frame timer, saves and closes it.
// Every other window is opened from its menus and tool buttons.
class TMainForm : public QMainWindow {
    Q_OBJECT

public:
    // Without a sound output: Qt's audio (tests hand in a silent one).
    explicit TMainForm(std::unique_ptr<ISoundOutput> soundOutput = nullptr, QWidget* parent = nullptr);
    ~TMainForm() override;

    // The open simulation's game; nullptr while none is open.
    TGame* Game() const;
    TCellGameBoard* PultBoard() const { return FPultBoard; }
    TVisInform* TimeVisInform() const { return FTimeVisInform; }
    TSoundManager& SoundManager() { return *FSoundManager; }
    TPultView& PultView() const { return *FPultView; }
    QWidget* ToolPanel() const { return FToolPanel; }
    QScrollArea* PultBox() const { return FPultBox; }
    // The folder the program was started in: the first folder of every file chooser.
    const QString& StartDir() const { return FStartDir; }
    const std::string& FileName() const { return FFileName; }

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
    // Opens FileName(): the build check, then the game, else a message and no simulation open.
    void LoadSimulation();
    void SetFileName(const std::string& path) { FFileName = path; }
    void CloseSimulation();
    void TimeClick();
    void ShowTime();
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

    // The window's side of opening and closing a simulation.
    void StartSimulation(TGame& game);
    void FreeSimulationWindows();
    void SimulationClosed();
    void PultBoardBoardTimer();
    void ScrollBy(int delta);
    void ScrollTo(int position);

    static bool IsOwnedForm(const QWidget* widget);

    QString FStartDir;
    std::string FFileName;
    std::unique_ptr<TSoundManager> FSoundManager;
    std::unique_ptr<TGame> FGame;
    QWidget* FToolPanel = nullptr;
    TVisInform* FTimeVisInform = nullptr;
    QScrollArea* FPultBox = nullptr;
    TCellGameBoard* FPultBoard = nullptr;
    std::unique_ptr<TPultView> FPultView;
};

// The main window while it exists.
extern TMainForm* MainForm;

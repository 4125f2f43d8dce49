#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "GameUnit.h"
#include "TaskListUnit.h"
#include "core/Sinks.h"

// The kind of a message box: its icon.
enum class TMessageKind {
    Information,
    Warning,
    Error,
};

// What the session asks of whoever shows it: the main window, the scenario tool, a test. Every
// call has a default that does nothing, so a host overrides only what it shows. All calls come on
// the thread that drives the session, from inside the session's own calls.
class ISessionHost {
public:
    virtual ~ISessionHost() = default;

    // A message box with the product name as caption; the text stands as it is to be shown. It may
    // run a nested event loop: the session makes it the last thing it does in that call.
    virtual void ShowMessage(TMessageKind kind, const std::string& text) { (void)kind, (void)text; }
    // The system beep.
    virtual void Beep() {}
    // The clock display's new text (see TSession::TimeText); after a simulation opens and after
    // every main tick that moved the game on.
    virtual void TimeShown(const std::string& text) { (void)text; }
    // The simulation was started or paused (also paused by the auto pause, the end, or closing).
    // The window animates its board while running and recolours the clock (TSession::ClockColor).
    virtual void RunningChanged(bool running) { (void)running; }
    // The panel moved on in a main tick: the board's cells are to take its indications now.
    virtual void CellsRefreshed() {}
    // The panel's blink phase changed since the signalling devices window last looked
    // (pfBlinkChanged is set). That window refreshes its object, which clears the flag; without
    // that window the hook does nothing and the flag stays.
    virtual void BlinkChanged() {}
    // A game was read in whole and is now the open one, paused. The host sets itself up for it
    // (board size, sprites, cells, notebook, selector and its chat sink, caption); the game's sound
    // manager and clock source are already the session's.
    virtual void SimulationOpened(TGame& game) { (void)game; }
    // The open game is about to be freed, already paused with its sounds stopped: the host frees
    // what refers to it (sprites, the windows it owns, its chat sink).
    virtual void SimulationClosing(TGame& game) { (void)game; }
    // The game is gone; no simulation is open (menus, caption).
    virtual void SimulationClosed() {}
};

// The life of one open simulation without any window: open with the build check, start and pause,
// the main tick, save, close, and the panel's mouse input and order gate that depend on whether
// the simulation runs. The main window and `hvx run` are its hosts. At most one game is open; it
// belongs to the session.
class TSession {
public:
    // The board's frame period: the main tick comes this often while the simulation runs.
    static constexpr double TickSeconds = 0.1;
    // Sound of the hour signal, by its index in the sound manager.
    static constexpr int HourSignalSound = Sound::HourSignal;
    // Text colours of the clock display (red in the low byte).
    static constexpr uint32_t ClockInactiveColor = 0x3F3F3F;
    static constexpr uint32_t ClockRunningColor = 0x7FFF9F;
    static constexpr uint32_t ClockPausedColor = 0x3F9FEF;

    explicit TSession(ISessionHost& host);
    // Closes the open simulation (the host is told). A host that owns the session and is being
    // destroyed calls Close itself first, while it can still take the calls.
    ~TSession();
    TSession(const TSession&) = delete;
    TSession& operator=(const TSession&) = delete;

    // Handed to every game the session opens, right after it is made; null: silence. The host keeps
    // it alive while a game is open.
    void SetSoundManager(ISoundSink* sound);
    // The clock every game opened from now on follows (a test's or the scenario tool's own);
    // null: the monotonic clock.
    void SetClockSource(TClockSource clock);

    // Opens a simulation file: FileName() := path, the open simulation is closed, then the file is
    // read (the "$BXM" container with the program's key text, or text XML), its "Build" checked
    // against the program's build number, and a fresh game read from it. Only a game read in whole
    // becomes the open one (paused, SimulationOpened, then TimeShown). A file that cannot be read,
    // a "Build" that is missing or no whole number, or a document that does not load give an error
    // message; another build gives the warning "Сборка %.4d пытается загрузить вводную к сборке
    // %s"; in each case no simulation is open afterwards. True when a simulation is open.
    bool Open(const std::string& path);
    // Closes the open simulation: paused (RunningChanged(false)), every sound stopped,
    // SimulationClosing, the game freed, SimulationClosed. Does nothing when none is open.
    void Close();
    // Saves the open game over FileName(), atomically (a container for a name ending in ".hvx",
    // text XML otherwise, as the file tool writes them). A failure shows an error message and
    // leaves the old file whole; the simulation goes on either way. False when nothing was written.
    bool Save();
    // The program ends (the exit question answered yes): with the game's AutoSaveOnExit the
    // simulation is first saved as by Save, then closed. When that save fails the simulation stays
    // open and the answer is false: the program must not end and lose it. True when none is open.
    bool Exit();

    // The open game; nullptr when none is open.
    TGame* GetGame() const { return GameObject.get(); }
    bool IsOpen() const { return GameObject != nullptr; }
    // The file last opened (also when it was refused): where Save writes, the chooser's first name.
    const std::string& FileName() const { return Path; }
    // The clock runs: the window's board is animated and the main tick moves the game on.
    bool IsRunning() const { return Running; }
    // The open game has passed its stop moment; it cannot be started again.
    bool IsOver() const { return GameObject && GameObject->IsOver(); }

    // The start and pause buttons and a press on the clock: toggles running and paused. Refused
    // (nothing happens, false) when no simulation is open or it is over.
    bool TimeClick();
    // Starts a paused simulation (as TimeClick; nothing when running, over or none open).
    void Start();
    // Pauses a running simulation; nothing when paused.
    void Pause();

    // One main tick, every TickSeconds while running (nothing while paused or none open). With
    // the game's ActiveOnly and the application not active, nothing at all. Otherwise: the game's
    // tick, TimeShown, the hour signal (once per game hour at hh:59:55 with HourBeeps), the blink
    // hook while the panel has pfBlinkChanged, CellsRefreshed, the auto pause (a beep only while
    // the application is active, then paused either way), and at the end of the simulation the
    // clock stopped and then, once, the end message.
    void MainTick(bool applicationActive);

    // The clock display's text: "ddd dd mmm hh:mm:ss" of the game time, with Russian two-letter day
    // and three-letter month names (18 characters); empty when none is open.
    std::string TimeText() const;
    // The clock display's text colour: inactive grey while the application is not active, else
    // the running or the paused colour.
    uint32_t ClockColor(bool applicationActive) const;

    // The panel's mouse input, by cell column and row (x: the pixel column 0..15 in the cell).
    // The window calls these only for a plain left or right press; banners are the window's.
    // A press first ends a held press (the pointer left the held cell, or it is its release), then
    // reaches the panel only while running and on a position that holds a cell.
    void PressCell(int col, int row, int x);
    // Ends the held press when (col, row) is the held cell, paused or not.
    void ReleaseCell(int col, int row);
    // A right press: while a press is held it only moves the pointer (leaving the held cell
    // releases it); otherwise it reaches the panel only while running and on a cell.
    void RightPressCell(int col, int row);
    // The pointer left a cell: a press held on it is released there.
    void LeaveCell(int col, int row);

    // May an order be given now: only while the simulation runs (the dialogs beep otherwise).
    bool MayGiveOrder() const { return IsOpen() && Running; }
    // An order dialog's OK: while running, the order is spoken and its task added with its Data;
    // otherwise the system beep and nothing else (nullptr). Nullptr also for a kind outside the
    // catalogue. The busy state of the subscriber is not looked at.
    TTask* GiveOrder(TTaskIdent ident, const TStringList& data);

private:
    void SetRunningState(bool running);
    void HourSignal();

    ISessionHost& Host;
    ISoundSink* SoundManager = nullptr;
    TClockSource Clock;
    std::unique_ptr<TGame> GameObject;
    std::string Path;
    bool Running = false;
    bool HourSignalDone = false;
    bool EndMessageShown = false;
};

namespace hv {

// "ddd dd mmm hh:mm:ss" with Russian two-letter day names and three-letter month names.
std::string FormatClockText(TDateTime moment);

}  // namespace hv

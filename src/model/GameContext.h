#pragma once

#include <cstdint>
#include <string>

#include "core/DateTime.h"
#include "core/NewestInstance.h"
#include "core/Random.h"
#include "core/Sinks.h"

class TPult;
class TTrackLayout;
class TTimeTable;

// What the interlocking model needs of the open game: the clock, the options, the sound output,
// the seal register and the random source, and the panel, track layout and timetable made for it.
// The game of the simulation layer is one of these; a model test makes a bare one. Every model
// object reaches its own game through its panel; the newest game is also reachable through Game()
// until it is destroyed, for the windows.
class TGameContext {
public:
    TGameContext();
    virtual ~TGameContext();
    TGameContext(const TGameContext&) = delete;
    TGameContext& operator=(const TGameContext&) = delete;

    TDateTime StartDateTime = 0;
    TDateTime CurrentDateTime = 0;
    TDateTime CheckDateTime = 0;
    TDateTime StopDateTime = 0;

    // The options that travel with the scenario, in their file order.
    bool ShowDebugInfo = false;
    bool ToggleByAdmin = false;
    uint16_t AutoPauseInterval = 0;   // minutes
    bool ShowPultGrid = false;
    bool ColoredBoard = false;
    bool RandomCellColors = false;
    bool ShowJoints = false;
    bool ShowPultLabels = false;
    uint32_t PultColor = 0;
    bool ActiveOnly = false;
    bool AutoPause = false;
    bool HourBeeps = false;
    bool AutoSaveOnExit = false;
    bool NotebookAutoOpen = false;
    bool PNGScreenshot = false;
    bool TelephoneAutoClose = false;
    bool TelephoneAutoScroll = false;
    bool ClicableSignals = false;
    bool SoundClick = false;
    bool ShowClock = false;

    // CurrentDateTime plus N seconds; the clock itself is not changed. Timers store the result.
    TDateTime IncSecond(int32_t seconds) const { return hv::IncSecond(CurrentDateTime, seconds); }
    // IncSecond of MinSec + random(MaxSec - MinSec): MinSec..MaxSec-1, exactly MinSec when equal.
    TDateTime RandomIncSecond(int32_t minSec, int32_t maxSec);
    std::string GetTimeText() const { return hv::FormatHHMMSS(CurrentDateTime); }
    std::string GetShortTimeText() const { return hv::FormatHHMM(CurrentDateTime); }

    ISoundSink& Sound() const { return *SoundManager; }
    ISealRegisterListener& SealRegister() const { return *SealRegisterListener; }
    hv::IRandomSource& RandomSource() const { return *Random; }

    // The game's panel, track layout and timetable: the newest of those made for this game that
    // still live (so a fresh one read to replace the current one takes over only once it exists,
    // and one thrown away leaves the current one); nullptr while none is.
    TPult* GetPult() const { return Pults.Current(); }
    TTrackLayout* GetTrackLayout() const { return TrackLayouts.Current(); }
    TTimeTable* GetTimeTable() const { return TimeTables.Current(); }
    // Called by their constructors and destructors.
    hv::TNewestOf<TPult> Pults;
    hv::TNewestOf<TTrackLayout> TrackLayouts;
    hv::TNewestOf<TTimeTable> TimeTables;

    // The context of an object that belongs to no game: every default, silent, never current.
    static TGameContext& Detached();

    // Installed by the windows (or by tests); each falls back to a silent object when null.
    void SetSoundManager(ISoundSink* sink);
    void SetSealRegisterListener(ISealRegisterListener* listener);
    void SetRandomSource(hv::IRandomSource* source);

private:
    ISoundSink* SoundManager;
    ISealRegisterListener* SealRegisterListener;
    hv::IRandomSource* Random;
    hv::TRandomSource OwnRandom;
};

// The open game; a context with all defaults while none is open, so a reader of the clock or the
// options never needs to ask.
TGameContext& Game();
bool HasGame();

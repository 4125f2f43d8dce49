#pragma once

#include <cstdint>
#include <string>

#include "core/DateTime.h"
#include "core/Random.h"
#include "core/Sinks.h"

// What the interlocking model needs of the open game: the clock, the options, the sound output,
// the seal register and the random source. The game of the simulation layer is one of these; a
// model test makes a bare one. The newest one is reachable through Game() until it is destroyed.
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

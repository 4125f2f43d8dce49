#include "GameContext.h"

namespace {
TGameContext* CurrentGame = nullptr;
TSilentSound SilentSound;
TSilentSealRegister SilentSealRegister;
}  // namespace

TGameContext::TGameContext()
    : SoundManager(&SilentSound), SealRegisterListener(&SilentSealRegister), Random(&OwnRandom)
{
    CurrentGame = this;
}

TGameContext::~TGameContext()
{
    if (CurrentGame == this)
        CurrentGame = nullptr;
}

TDateTime TGameContext::RandomIncSecond(int32_t minSec, int32_t maxSec)
{
    // A reversed pair draws MaxSec..MinSec-1.
    const int32_t span = maxSec - minSec;
    int32_t draw = 0;
    if (span > 0)
        draw = Random->Random(span);
    else if (span < 0)
        draw = span + Random->Random(-span);
    return IncSecond(minSec + draw);
}

void TGameContext::SetSoundManager(ISoundSink* sink) { SoundManager = sink ? sink : &SilentSound; }

void TGameContext::SetSealRegisterListener(ISealRegisterListener* listener)
{
    SealRegisterListener = listener ? listener : &SilentSealRegister;
}

void TGameContext::SetRandomSource(hv::IRandomSource* source) { Random = source ? source : &OwnRandom; }

TGameContext& Game()
{
    static TGameContext* fallback = [] {
        // The fallback must not become the current game itself.
        TGameContext* const current = CurrentGame;
        static TGameContext context;
        CurrentGame = current;
        return &context;
    }();
    return CurrentGame ? *CurrentGame : *fallback;
}

bool HasGame() { return CurrentGame != nullptr; }

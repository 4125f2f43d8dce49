/*
 * Keeps each game context current for as long as it lives and gives readers one to use when no
 * game is open. The constructor enters the context in TOpenGames, the destructor takes it out, and
 * Game() falls back to Detached() when none is left. The sound, seal and random pointers start on
 * built-in objects and return to them when a setter gets null, so they are never null.
 */
#include "GameContext.h"

#include "core/NewestInstance.h"

namespace {
using TOpenGames = hv::TNewestInstance<TGameContext>;
TSilentSound SilentSound;
TSilentSealRegister SilentSealRegister;
}  // namespace

TGameContext::TGameContext()
    : SoundManager(&SilentSound), SealRegisterListener(&SilentSealRegister), Random(&OwnRandom)
{
    TOpenGames::Enter(this);
}

TGameContext::~TGameContext()
{
    TOpenGames::Leave(this);
}

TDateTime TGameContext::RandomIncSecond(int32_t minSec, int32_t maxSec)
{
    // A reversed pair draws MaxSec..MinSec-1.
    const int32_t span = maxSec - minSec;
    // Bounds 5 and 8 give a span of 3 and a result 5 to 7 seconds ahead; equal bounds leave the
    // random source untouched.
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

TGameContext& TGameContext::Detached()
{
    static TGameContext* detached = [] {
        // It must not become the current game itself.
        static TGameContext context;
        TOpenGames::Leave(&context);
        return &context;
    }();
    return *detached;
}

TGameContext& Game()
{
    TGameContext* current = TOpenGames::Current();
    return current ? *current : TGameContext::Detached();
}

bool HasGame() { return TOpenGames::Current() != nullptr; }

/*
 * Ties animations to a layer and advances them one frame per call. A sprite movement asks its
 * coordinate producer for a place, remembers it, and has its sprite producer draw there. Both
 * producers must be set by the first step, which otherwise throws.
 */
#include "Movements.h"

#include "BoardErrors.h"
#include "CellGameBoard.h"

// Registers while the derived part is not yet built, so AddMovement must not call the pure
// virtuals.
TMovement::TMovement(TCellLayer* layer) : FLayer(layer)
{
    if (FLayer)
        FLayer->AddMovement(this);
}

TMovement::~TMovement()
{
    if (FLayer)
        FLayer->RemoveMovement(this);
}

TSpriteMovement::TSpriteMovement(TCellLayer* layer, std::unique_ptr<TSpriteProducer> sprite,
                                 std::unique_ptr<TCoordProducer> coords)
    : TMovement(layer), Sprite(std::move(sprite)), Coords(std::move(coords))
{
}

TSpriteMovement::~TSpriteMovement()
{
    Coords.reset();
    Sprite.reset();
}

bool TSpriteMovement::IsEndless() const
{
    return Coords && Coords->IsEndless() && Sprite && Sprite->IsEndless() && Duration == 0;
}

bool TSpriteMovement::Step(QImage& bitmap, int64_t tick)
{
    if (!Started) {
        if (!Coords)
            throw EProducerNotAssigned::Coords();
        Started = true;
        FStartTick = tick - 1;
    }
    if (!Sprite)
        throw EProducerNotAssigned::Sprite();
    // k is 1 on the first step and grows by one with every frame drawn.
    const int64_t k = tick - FStartTick;
    // With StepPeriod 4 the place changes at k = 4, 8 and the end can come at k = 7, so a place
    // lasts four frames.
    if (k % StepPeriod == 0)
        CoordsDone = Coords->NextCoords(FX, FY);
    const bool spriteDone = Sprite->Draw(bitmap, FX, FY, k - 1 + SpriteTickOffset);
    // A movement ends only on the last step of a period.
    bool finished = (k + 1) % StepPeriod == 0 && (spriteDone || CoordsDone);
    // Without a board the interval is 0 and a positive Duration never ends the movement. At 50 ms,
    // Duration 100 ends it at k = 4, since 3 * 50 > 100.
    const int64_t interval = Layer() && Layer()->Board() ? Layer()->Board()->TimerInterval() : 0;
    if (Duration != 0 && Duration < (k - 1) * interval)
        finished = true;
    return finished;
}

TBitmapSprite::TBitmapSprite(const TBoardBitmap* image)
{
    if (image)
        FImage = *image;
}

bool TBitmapSprite::Extent(int32_t x, int32_t y, TCellRect& extent) const
{
    extent = {x, y, x + (FImage ? FImage->Width() : 0), y + (FImage ? FImage->Height() : 0)};
    return true;
}

bool TBitmapSprite::Draw(QImage& bitmap, int32_t x, int32_t y, int64_t)
{
    if (FImage)
        FImage->Draw(bitmap, x, y);
    return false;
}

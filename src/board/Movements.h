#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <QImage>

#include "BoardBitmap.h"

class TCellLayer;

// An animation riding on one layer, stepped once per frame drawn, after the layer's cells. It is
// listed on its layer from creation; the layer frees it when it finishes or when the layer goes,
// and its creator may free it at any time (it then leaves the layer's list).
class TMovement {
public:
    explicit TMovement(TCellLayer* layer);
    virtual ~TMovement();
    TMovement(const TMovement&) = delete;
    TMovement& operator=(const TMovement&) = delete;

    virtual bool IsEndless() const = 0;
    // Draws this frame's picture; true when the movement has finished.
    virtual bool Step(QImage& bitmap, int64_t tick) = 0;
    // The rectangle (right and bottom exclusive) its last step drew within; false when it cannot
    // say. A board uses it to know which cells a movement may have drawn over.
    virtual bool DrawnExtent(TCellRect& extent) const
    {
        (void)extent;
        return false;
    }

    TCellLayer* Layer() const { return FLayer; }
    // The layer lets go of a movement before freeing it itself.
    void Detach() { FLayer = nullptr; }

private:
    TCellLayer* FLayer;
};

// Says where a sprite is drawn.
class TCoordProducer {
public:
    virtual ~TCoordProducer() = default;
    virtual bool IsEndless() const = 0;
    // True when these coordinates are the producer's last.
    virtual bool NextCoords(int32_t& x, int32_t& y) = 0;
};

// Draws a sprite; `tick` counts the frames of its movement from 0.
class TSpriteProducer {
public:
    virtual ~TSpriteProducer() = default;
    virtual bool IsEndless() const { return true; }
    // True when the sprite is finished.
    virtual bool Draw(QImage& bitmap, int32_t x, int32_t y, int64_t tick) = 0;
    // The rectangle a draw at (x, y) stays within; false when the sprite cannot say.
    virtual bool Extent(int32_t x, int32_t y, TCellRect& extent) const
    {
        (void)x;
        (void)y;
        (void)extent;
        return false;
    }
};

// A coordinate producer and a sprite producer called in step with the board's tick, optionally for
// a limited time. The movement owns both producers.
class TSpriteMovement : public TMovement {
public:
    TSpriteMovement(TCellLayer* layer, std::unique_ptr<TSpriteProducer> sprite,
                    std::unique_ptr<TCoordProducer> coords);
    ~TSpriteMovement() override;

    bool IsEndless() const override;
    bool Step(QImage& bitmap, int64_t tick) override;
    bool DrawnExtent(TCellRect& extent) const override { return Started && Sprite && Sprite->Extent(FX, FY, extent); }

    // The panel's movements keep 0, 1 and 0; the step rules hold for any values.
    void SetSpriteTickOffset(int64_t value) { SpriteTickOffset = value; }
    void SetStepPeriod(int32_t value) { StepPeriod = value < 1 ? 1 : value; }
    void SetDuration(int32_t milliseconds) { Duration = milliseconds; }
    int64_t StartTick() const { return FStartTick; }
    int32_t X() const { return FX; }
    int32_t Y() const { return FY; }

private:
    std::unique_ptr<TSpriteProducer> Sprite;
    std::unique_ptr<TCoordProducer> Coords;
    bool Started = false;
    int64_t FStartTick = 0;
    int64_t SpriteTickOffset = 0;
    int32_t StepPeriod = 1;
    int32_t FX = 0;
    int32_t FY = 0;
    int32_t Duration = 0;
    bool CoordsDone = false;
};

// A sprite that draws a copy of a picture (or nothing) and never finishes.
class TBitmapSprite : public TSpriteProducer {
public:
    explicit TBitmapSprite(const TBoardBitmap* image = nullptr);
    bool Draw(QImage& bitmap, int32_t x, int32_t y, int64_t tick) override;
    // The picture's rectangle at (x, y); an empty one without a picture.
    bool Extent(int32_t x, int32_t y, TCellRect& extent) const override;
    const TBoardBitmap* Image() const { return FImage ? &*FImage : nullptr; }

protected:
    std::optional<TBoardBitmap> FImage;
};

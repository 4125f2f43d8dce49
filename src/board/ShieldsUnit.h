#pragma once

#include <array>
#include <cstdint>

#include "Movements.h"
#include "core/Raster.h"

class TAmmeter;
class TBanner;
class TECObject;
class TStaff;

// The panel's instruments that move finer than a cell: producers that read where a model object
// stands and sprites that draw its state. None of them ever finishes; the main window frees their
// movements when the simulation closes, before the model objects they read.

// The panel board's cell size in pixels.
constexpr int32_t PultCellPixels = 16;

// The ammeter needle per position 0..6: (x1, y1) to (x2, y2) from the sprite's position.
extern const std::array<std::array<int32_t, 4>, 7> AmmeterNeedleTable;

class TAmmeterCoordProducer : public TCoordProducer {
public:
    explicit TAmmeterCoordProducer(const TAmmeter* ammeter) : Ammeter(ammeter) {}
    bool IsEndless() const override { return true; }
    bool NextCoords(int32_t& x, int32_t& y) override;

private:
    const TAmmeter* Ammeter;
};

class TCounterCoordProducer : public TCoordProducer {
public:
    explicit TCounterCoordProducer(const TECObject* object) : Object(object) {}
    bool IsEndless() const override { return true; }
    bool NextCoords(int32_t& x, int32_t& y) override;

private:
    const TECObject* Object;
};

class TStaffCoordProducer : public TCoordProducer {
public:
    explicit TStaffCoordProducer(const TStaff* staff) : Staff(staff) {}
    bool IsEndless() const override { return true; }
    bool NextCoords(int32_t& x, int32_t& y) override;

private:
    const TStaff* Staff;
};

// Reads the open panel's clock; its position is in pixels.
class TClockCoordProducer : public TCoordProducer {
public:
    bool IsEndless() const override { return true; }
    bool NextCoords(int32_t& x, int32_t& y) override;
};

class TBannerCoordProducer : public TCoordProducer {
public:
    explicit TBannerCoordProducer(const TBanner* banner) : Banner(banner) {}
    bool IsEndless() const override { return true; }
    bool NextCoords(int32_t& x, int32_t& y) override;

private:
    const TBanner* Banner;
};

// The needle, a black line, at the ammeter's position; a position outside 0..6 draws none.
class TAmmeterSprite : public TBitmapSprite {
public:
    explicit TAmmeterSprite(const TAmmeter* ammeter) : Ammeter(ammeter) {}
    bool Draw(QImage& bitmap, int32_t x, int32_t y, int64_t tick) override;
    // Every position's needle.
    bool Extent(int32_t x, int32_t y, TCellRect& extent) const override;

private:
    const TAmmeter* Ammeter;
};

// Three digits of the object's press counter, from the "COUNTERDIGITS" picture; while its button
// is held the digits turn half over.
class TCounterSprite : public TBitmapSprite {
public:
    TCounterSprite(const TECObject* object, const TBoardBitmap& digits);
    bool Draw(QImage& bitmap, int32_t x, int32_t y, int64_t tick) override;
    // The three digits.
    bool Extent(int32_t x, int32_t y, TCellRect& extent) const override;

private:
    const TECObject* Object;
    // Each digit upright [d][0] and half turned towards the next [d][1].
    std::array<std::array<QImage, 2>, 10> Digits;
};

// The key staff, while it is in its apparatus.
class TStaffSprite : public TBitmapSprite {
public:
    TStaffSprite(const TStaff* staff, const TBoardBitmap& image) : TBitmapSprite(&image), Staff(staff) {}
    bool Draw(QImage& bitmap, int32_t x, int32_t y, int64_t tick) override;

private:
    const TStaff* Staff;
};

// The secondary clock's dial with its hands, while the game shows the clock and it is not being
// repaired.
class TClockSprite : public TBitmapSprite {
public:
    explicit TClockSprite(const TBoardBitmap& dial) : TBitmapSprite(&dial) {}
    bool Draw(QImage& bitmap, int32_t x, int32_t y, int64_t tick) override;
};

// A banner's plate as it was when the sprite was made, framed in white while it is dragged.
class TBannerSprite : public TBitmapSprite {
public:
    // Takes over the banner's freshly made plate.
    TBannerSprite(TRaster&& plate, const TBanner* banner);
    bool Draw(QImage& bitmap, int32_t x, int32_t y, int64_t tick) override;
    // The plate with its frame.
    bool Extent(int32_t x, int32_t y, TCellRect& extent) const override;

private:
    const TBanner* Banner;
};

namespace hv {
// A one-pixel line from (x1, y1) to (x2, y2) that leaves out its end pixel, clipped.
void DrawLine(QImage& target, int32_t x1, int32_t y1, int32_t x2, int32_t y2, TColor color);
// The same with a round pen of the given width.
void DrawThickLine(QImage& target, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, TColor color);
}  // namespace hv

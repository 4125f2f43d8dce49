/*
 * Places and draws the panel's instruments from live model state. On each step a coordinate
 * producer reads the object's position, and the matching sprite then reads its state and draws
 * there, so model changes show on the next frame without any notification. The producers and
 * sprites keep plain pointers or look the panel up again, and they own no model object. Needles
 * and hands are drawn by the line routines here, which clip each pixel to the image.
 */
#include "ShieldsUnit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "BoardBitmap.h"
#include "PixelFontUnit.h"
#include "model/Ammeter.h"
#include "model/Banner.h"
#include "model/Clock.h"
#include "model/GameContext.h"
#include "model/PultUnit.h"
#include "model/Staff.h"

const std::array<std::array<int32_t, 4>, 7> AmmeterNeedleTable = {{
    {6, 11, 13, 18},
    {8, 8, 14, 18},
    {12, 7, 15, 18},
    {16, 6, 16, 18},
    {20, 7, 17, 18},
    {24, 8, 18, 18},
    {26, 11, 19, 18},
}};

namespace hv {

namespace {

// Integer line walk in which err holds the balance between the two axes, with dy kept negative.
// From (0,0) to (3,1) err starts at 2 and the pixels are (0,0), (1,0) and (2,1). Equal end points
// plot nothing.
template <typename Plot>
void Bresenham(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Plot plot)
{
    // Every pixel from the start up to, not including, the end.
    const int32_t dx = std::abs(x2 - x1);
    const int32_t dy = -std::abs(y2 - y1);
    const int32_t sx = x1 < x2 ? 1 : -1;
    const int32_t sy = y1 < y2 ? 1 : -1;
    int32_t err = dx + dy;
    int32_t x = x1;
    int32_t y = y1;
    while (x != x2 || y != y2) {
        plot(x, y);
        // Both tests must use the value from before either update; a step that passes both moves
        // diagonally.
        const int32_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void Plot(QImage& target, int32_t x, int32_t y, uint32_t argb)
{
    if (x >= 0 && y >= 0 && x < target.width() && y < target.height())
        reinterpret_cast<uint32_t*>(target.scanLine(y))[x] = argb;
}

}  // namespace

void DrawLine(QImage& target, int32_t x1, int32_t y1, int32_t x2, int32_t y2, TColor color)
{
    // Plot writes 32-bit pixels, so the depth must be settled before the first one.
    if (target.depth() != 32)
        target.convertTo(QImage::Format_RGB32);
    const uint32_t argb = ColorToArgb(color);
    Bresenham(x1, y1, x2, y2, [&](int32_t x, int32_t y) { Plot(target, x, y, argb); });
}

void DrawThickLine(QImage& target, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, TColor color)
{
    if (target.depth() != 32)
        target.convertTo(QImage::Format_RGB32);
    const uint32_t argb = ColorToArgb(color);
    const double r = width / 2.0;
    const int32_t reach = static_cast<int32_t>(std::ceil(r));
    // Stamps a disc at each point of the thin line. Width 3 gives r = 1.5 and reach 2; offsets up
    // to a squared distance of 2.25 pass, which makes a 3 x 3 block. The disc also carries the
    // stroke past the thin line's ends.
    Bresenham(x1, y1, x2, y2, [&](int32_t x, int32_t y) {
        for (int32_t oy = -reach; oy <= reach; ++oy)
            for (int32_t ox = -reach; ox <= reach; ++ox)
                if (ox * ox + oy * oy <= r * r)
                    Plot(target, x + ox, y + oy, argb);
    });
}

}  // namespace hv

bool TAmmeterCoordProducer::NextCoords(int32_t& x, int32_t& y)
{
    // With no object x and y stay untouched, so the movement keeps its previous place. Column 3
    // gives 3 * 16 + 1 = 49.
    if (Ammeter) {
        x = Ammeter->X * PultCellPixels + 1;
        y = Ammeter->Y * PultCellPixels + 1;
    }
    return false;
}

bool TCounterCoordProducer::NextCoords(int32_t& x, int32_t& y)
{
    if (Object) {
        x = Object->CounterX * PultCellPixels + 1;
        y = Object->CounterY * PultCellPixels + 12;
    }
    return false;
}

bool TStaffCoordProducer::NextCoords(int32_t& x, int32_t& y)
{
    // A staff's panel place is held in its counter fields.
    if (Staff) {
        x = Staff->CounterX * PultCellPixels + 5;
        y = Staff->CounterY * PultCellPixels + 5;
    }
    return false;
}

bool TClockCoordProducer::NextCoords(int32_t& x, int32_t& y)
{
    if (const TPult* pult = Pult()) {
        x = pult->GetClock().X;
        y = pult->GetClock().Y;
    }
    return false;
}

bool TBannerCoordProducer::NextCoords(int32_t& x, int32_t& y)
{
    if (Banner) {
        x = Banner->X;
        y = Banner->Y;
    }
    return false;
}

bool TAmmeterSprite::Draw(QImage& bitmap, int32_t x, int32_t y, int64_t tick)
{
    TBitmapSprite::Draw(bitmap, x, y, tick);
    // The bound check protects the table lookup: 6 is the last valid position, and a larger one
    // leaves the needle out.
    if (Ammeter && Ammeter->Current < AmmeterNeedleTable.size()) {
        const auto& n = AmmeterNeedleTable[Ammeter->Current];
        hv::DrawLine(bitmap, x + n[0], y + n[1], x + n[2], y + n[3], 0x000000);
    }
    return false;
}

bool TAmmeterSprite::Extent(int32_t x, int32_t y, TCellRect& extent) const
{
    // Joins the end points of all positions with the origin, adding 1 because right and bottom are
    // exclusive. The present table gives 27 x 19. Covering every position keeps the answer valid
    // when the needle moves between frames.
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    for (const auto& n : AmmeterNeedleTable) {
        left = std::min({left, n[0], n[2]});
        top = std::min({top, n[1], n[3]});
        right = std::max({right, n[0] + 1, n[2] + 1});
        bottom = std::max({bottom, n[1] + 1, n[3] + 1});
    }
    extent = {x + left, y + top, x + right, y + bottom};
    return true;
}

bool TCounterSprite::Extent(int32_t x, int32_t y, TCellRect& extent) const
{
    // Three digits 4 wide, set 5 apart, end at 2 * 5 + 4 = 14. The inherited extent would report
    // the size of the whole digit sheet instead.
    extent = {x, y, x + 14, y + 8};
    return true;
}

TCounterSprite::TCounterSprite(const TECObject* object, const TBoardBitmap& digits)
    : TBitmapSprite(&digits), Object(object)
{
    // The sheet holds ten 4 x 8 digits side by side, upright in the top row and half turned in the
    // row below. Cutting them once here spares a copy on each draw.
    for (int d = 0; d < 10; ++d)
        for (int half = 0; half < 2; ++half)
            Digits[static_cast<size_t>(d)][static_cast<size_t>(half)] = digits.Image().copy(4 * d, 8 * half, 4, 8);
}

bool TCounterSprite::Draw(QImage& bitmap, int32_t x, int32_t y, int64_t)
{
    if (!Object)
        return false;
    // Only the last three digits show: 1234 reads 234. The remainder keeps the sign in C++, so -1
    // is lifted to 999, which keeps the digit indexes within 0 to 9.
    int32_t v = Object->Counter % 1000;
    if (v < 0)
        v += 1000;
    // Units first: a digit turns while the button is held and the digit to its right shows 9,
    // the units counting as having a 9 to their right.
    bool rightIsNine = true;
    // Runs from the rightmost place to the left, since a digit's turn depends on its right
    // neighbour. With the button held, 129 turns the 9 and the 2 while the 1 stays upright; 199
    // turns all three.
    for (int n = 2; n >= 0; --n) {
        const int d = v % 10;
        const bool rolling = Object->CounterLit && rightIsNine;
        hv::CopyImage(bitmap, Digits[static_cast<size_t>(d)][rolling ? 1 : 0], x + 5 * n, y);
        rightIsNine = d == 9;
        v /= 10;
    }
    return false;
}

bool TStaffSprite::Draw(QImage& bitmap, int32_t x, int32_t y, int64_t tick)
{
    // A staff taken out is just not drawn. The movement goes on, so the picture returns once the
    // flag clears.
    if (Staff && !Staff->HasAnyFlag(kfTakenOut))
        TBitmapSprite::Draw(bitmap, x, y, tick);
    return false;
}

bool TClockSprite::Draw(QImage& bitmap, int32_t x, int32_t y, int64_t tick)
{
    const TPult* pult = Pult();
    // The panel is looked up on every draw and may be absent, so it is tested before its clock is
    // read.
    if (!pult || !Game().ShowClock || pult->GetClock().HasAnyFlag(ckRepairing))
        return false;
    // The dial goes first, as the hands are painted over it.
    TBitmapSprite::Draw(bitmap, x, y, tick);
    const TClock& clock = pult->GetClock();
    const int32_t cx = x + 32;
    const int32_t cy = y + 32;
    // Angle 0 points up and angles grow clockwise; each hand has a short tail past the centre.
    auto hand = [&](long double angle, double tail, double length) {
        const double a = static_cast<double>(angle);
        const double s = std::sin(a);
        const double c = std::cos(a);
        hv::DrawThickLine(bitmap, cx - static_cast<int32_t>(std::nearbyint(tail * s)),
                          cy + static_cast<int32_t>(std::nearbyint(tail * c)),
                          cx + static_cast<int32_t>(std::nearbyint(length * s)),
                          cy - static_cast<int32_t>(std::nearbyint(length * c)), 3, 0x000000);
    };
    const long double pi = 3.141592653589793238462643383279502884L;
    hand(clock.Minute * pi / 30, 4, 26);
    // The hour hand moves with the minutes: 3:30 is 210 minutes, and 210 * pi / 360 is 105
    // degrees. A full turn takes 720 minutes, so 15:30 points the same way.
    hand((clock.Hour * 60 + clock.Minute) * pi / 360, 4, 18);
    return false;
}

TBannerSprite::TBannerSprite(TRaster&& plate, const TBanner* banner) : Banner(banner)
{
    // The plate is taken into a local that ends with the constructor; the sprite keeps just the
    // converted picture.
    const TRaster taken = std::move(plate);
    FImage = hv::RasterToBitmap(taken);
}

bool TBannerSprite::Extent(int32_t x, int32_t y, TCellRect& extent) const
{
    // Counts the frame whether or not the banner is grabbed, so the answer does not change when
    // dragging starts or stops. A 48 x 16 plate gives x - 1 to x + 49 and y - 1 to y + 17.
    extent = {x - 1, y - 1, x + std::max(49, (FImage ? FImage->Width() : 0) + 1),
              y + std::max(17, (FImage ? FImage->Height() : 0) + 1)};
    return true;
}

bool TBannerSprite::Draw(QImage& bitmap, int32_t x, int32_t y, int64_t tick)
{
    // Four one-pixel strips, drawn before the plate, so a plate larger than 48 x 16 would cover
    // part of them.
    if (Banner && Banner->HasAnyFlag(bfGrabbed)) {
        // The outline just outside the 48 x 16 plate.
        hv::FillRect(bitmap, x - 1, y - 1, x + 49, y, 0xFFFFFF);
        hv::FillRect(bitmap, x - 1, y + 16, x + 49, y + 17, 0xFFFFFF);
        hv::FillRect(bitmap, x - 1, y - 1, x, y + 17, 0xFFFFFF);
        hv::FillRect(bitmap, x + 48, y - 1, x + 49, y + 17, 0xFFFFFF);
    }
    TBitmapSprite::Draw(bitmap, x, y, tick);
    return false;
}

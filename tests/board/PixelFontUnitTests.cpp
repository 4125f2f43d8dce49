#include <gtest/gtest.h>

#include "BoardTestSupport.h"
#include "board/PixelFontUnit.h"

namespace {

// The board writes the six-pixel font onto its images exactly as the core draws it on a raster.
TEST(PixelFontUnit, DrawsTheSamePixelsAsTheCoreRaster)
{
    for (const char* text : {"СТ", "Ж-1", "1 2", "ПОСТ 14/2", "Путь", "ЁЩ", ""}) {
        TRaster raster(60, 10, 0x00FF00);
        hv::DrawPixelText(raster, 3, 2, text, 0x000000);
        QImage image = test::Canvas(60, 10, 0x00FF00);
        hv::DrawPixelText(image, 3, 2, text, 0x000000);
        EXPECT_EQ(image, hv::RasterToImage(raster)) << text;
    }
}

TEST(PixelFontUnit, OnlyInkPixelsChangeAndEdgesClip)
{
    QImage image = test::Canvas(8, 8, 0x123456);
    hv::DrawPixelText(image, -2, 5, "Ш", 0x0000FF);
    int ink = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const TColor c = test::At(image, x, y);
            EXPECT_TRUE(c == 0x123456u || c == 0x0000FFu);
            ink += c == 0x0000FFu ? 1 : 0;
        }
    // Of Ш ("#.#.#" four times, then "#####") only glyph columns 2 to 4 of rows 0 to 2 are inside.
    EXPECT_EQ(ink, 6);
}

TEST(PixelFontUnit, RastersKeepTheirColours)
{
    TRaster r(2, 1, 0);
    r.SetPixel(0, 0, 0x0000FF);   // red in the low byte
    r.SetPixel(1, 0, 0xFF0000);
    const QImage img = hv::RasterToImage(r);
    EXPECT_EQ(img.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(1, 0), qRgb(0, 0, 255));
    const QImage sheet = hv::PixelFontImage();
    EXPECT_EQ(sheet.size(), QSize(150, 6));
}

}  // namespace

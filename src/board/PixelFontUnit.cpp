/*
 * Turns rasters into Qt images and stamps text straight into an image's pixels. Colours go through
 * ColorToArgb before they are stored. Pixels are written as whole 32-bit values, so text converts
 * a target of another depth first.
 */
#include "PixelFontUnit.h"

#include "core/Cp1251.h"

namespace hv {

QImage RasterToImage(const TRaster& raster)
{
    QImage img(raster.Width(), raster.Height(), QImage::Format_RGB32);
    for (int y = 0; y < raster.Height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(img.scanLine(y));
        for (int x = 0; x < raster.Width(); ++x)
            row[x] = ColorToArgb(raster.Pixel(x, y) & 0xFFFFFFu);
    }
    return img;
}

TBoardBitmap RasterToBitmap(const TRaster& raster)
{
    return TBoardBitmap::FromImage(RasterToImage(raster));
}

void DrawPixelText(QImage& target, int x, int y, std::string_view utf8, TColor ink)
{
    // Text without width returns before the conversion below, which leaves the target's format
    // alone.
    if (target.isNull() || PixelTextWidth(utf8) < 1)
        return;
    if (target.depth() != 32)
        target.convertTo(QImage::Format_RGB32);
    const uint32_t argb = ColorToArgb(ink);
    int pen = x;
    for (size_t i = 0; i < utf8.size();) {
        // DecodeUtf8 has to move i forward, as the loop header does not; a missing glyph is then
        // skipped without stalling.
        const int g = PixelGlyphIndex(DecodeUtf8(utf8, i));
        if (g < 0)
            continue;
        // A glyph ends where the next one begins, so the table needs an entry after the last
        // glyph.
        const int width = PixelFontGlyphs[g + 1].Column - PixelFontGlyphs[g].Column;
        for (int gy = 0; gy < PixelFontHeight; ++gy) {
            const int ty = y + gy;
            if (ty < 0 || ty >= target.height())
                continue;
            auto* row = reinterpret_cast<uint32_t*>(target.scanLine(ty));
            for (int gx = 0; gx < width; ++gx) {
                const int tx = pen + gx;
                if (tx >= 0 && tx < target.width() && PixelGlyphInk(g, gx, gy))
                    row[tx] = argb;
            }
        }
        pen += width + 1;
    }
}

QImage PixelFontImage()
{
    return RasterToImage(PixelFontSheet());
}

}  // namespace hv

/*
 * Builds the small pictures that the board tests draw or draw onto, and reads single pixels back.
 * TColor holds red in its low byte and QImage holds ARGB, so colours pass through hv::ColorToArgb
 * on the way in and hv::ArgbToColor on the way out.
 */
#include "BoardTestSupport.h"

#include <cstring>

#include <QImage>

namespace test {

TBoardBitmap SolidFrame(int w, int h, TColor color)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(hv::ColorToArgb(color));
    return TBoardBitmap::FromImage(img);
}

TBoardBitmap PatternFrame(const std::vector<const char*>& rows)
{
    const int h = static_cast<int>(rows.size());
    // The first row sets the width, so the other rows must be at least as long. An empty list
    // gives a 0 x 0 image without touching rows[0].
    const int w = h ? static_cast<int>(std::strlen(rows[0])) : 0;
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A character without a case below, '.' among them, stays white.
            TColor c = 0xFFFFFF;
            switch (rows[y][x]) {
            case '#': c = 0x000000; break;
            case 'r': c = 0x0000FF; break;
            case 'g': c = 0x00FF00; break;
            case 'b': c = 0xFF0000; break;
            default: break;
            }
            img.setPixel(x, y, hv::ColorToArgb(c));
        }
    return TBoardBitmap::FromImage(img);
}

QImage Canvas(int w, int h, TColor color)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(hv::ColorToArgb(color));
    return img;
}

TColor At(const QImage& image, int x, int y)
{
    return hv::ArgbToColor(image.pixel(x, y));
}

}  // namespace test

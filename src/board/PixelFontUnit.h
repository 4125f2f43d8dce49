#pragma once

#include <string_view>

#include <QImage>

#include "BoardBitmap.h"
#include "BoardTypes.h"
#include "core/PixelFont.h"
#include "core/Raster.h"

// The board's side of the six-pixel font and of the model's plain rasters: the font itself lives
// in core (it draws the banners' plates without Qt); here it writes onto board images.
namespace hv {

// The raster as an RGB32 image (its colour values converted once).
QImage RasterToImage(const TRaster& raster);
// The raster as a 24-bit picture, not transparent.
TBoardBitmap RasterToBitmap(const TRaster& raster);

// Writes a UTF-8 text in the six-pixel font with its top-left at (x, y): only the ink pixels
// change; characters the font lacks take no room.
void DrawPixelText(QImage& target, int x, int y, std::string_view utf8, TColor ink = 0);

// The font sheet, 150 x 6, black ink on white.
QImage PixelFontImage();

}  // namespace hv

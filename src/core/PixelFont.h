#pragma once

#include <cstdint>
#include <string_view>

#include "Raster.h"

// The six-pixel font of panel labels and banner plates: the 32 capital Cyrillic letters without Ё,
// hyphen-minus, the ten digits, slash and space. Texts are UTF-8; any other character is passed
// over as if it were not there.
namespace hv {

constexpr int PixelFontHeight = 6;
constexpr int PixelGlyphCount = 45;

struct TPixelGlyph {
    char32_t Character;
    uint8_t Column;   // first column in the 150 x 6 font sheet
};

// The 45 glyphs and the closing entry (a space at column 152).
extern const TPixelGlyph PixelFontGlyphs[PixelGlyphCount + 1];

int PixelGlyphIndex(char32_t ch);    // -1 when not in the font
int PixelGlyphWidth(char32_t ch);    // -1 when not in the font
int32_t PixelTextWidth(std::string_view utf8);   // -1 for an empty text
bool PixelGlyphInk(int glyph, int x, int y);     // the glyph's pixel (x, y) is ink

// The font sheet as a bitmap: black ink on white, 150 x 6 (the space lies beyond it).
TRaster PixelFontSheet();

// Draws the text in `ink` with its top-left at (x, y); blank pixels leave the target unchanged.
void DrawPixelText(TRaster& target, int x, int y, std::string_view utf8, uint32_t ink = 0);

}  // namespace hv

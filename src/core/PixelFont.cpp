/*
 * Measures and draws text in a small built-in font whose glyphs are stored as strings of ink
 * marks. PixelFontGlyphs gives each character its index and, through the distance to the next
 * entry's column, its width; GlyphRows gives the ink under the same index. Text is decoded one
 * code point at a time, looked up, and then measured or drawn with a one-pixel gap between glyphs.
 * Both tables are constant, so calls do not affect each other.
 */
#include "PixelFont.h"

#include <array>

#include "Cp1251.h"

namespace hv {
namespace {

// Rows top to bottom per glyph, '#' ink; the widths follow from the sheet columns.
constexpr std::array<const char*, PixelGlyphCount> GlyphRows = {
    ".## #.# #.# ### #.# ...",                  // А
    "### #.. ### #.# ### ...",                  // Б
    "### #.# ##. #.# ### ...",                  // В
    "### #.. #.. #.. #.. ...",                  // Г
    "..## .#.# .#.# .#.# #### #..#",            // Д
    "### #.. ##. #.. ### ...",                  // Е
    "#.#.# #.#.# .###. #.#.# #.#.# .....",      // Ж
    "### ..# .#. ..# ### ...",                  // З
    "#..# #.## #### ##.# #..# ....",            // И
    ".##. #..# #.## #### ##.# ....",            // Й
    "#.# #.# ##. #.# #.# ...",                  // К
    ".## #.# #.# #.# #.# ...",                  // Л
    "#...# ##.## ##### #.#.# #...# .....",      // М
    "#.# #.# ### #.# #.# ...",                  // Н
    "### #.# #.# #.# ### ...",                  // О
    "### #.# #.# #.# #.# ...",                  // П
    "### #.# ### #.. #.. ...",                  // Р
    "### #.. #.. #.. ### ...",                  // С
    "### .#. .#. .#. .#. ...",                  // Т
    "#.# #.# ### ..# ### ...",                  // У
    "##### #.#.# #.#.# ##### ..#.. .....",      // Ф
    "#.# #.# .#. #.# #.# ...",                  // Х
    "#.#. #.#. #.#. #.#. #### ...#",            // Ц
    "#.# #.# ### ..# ..# ...",                  // Ч
    "#.#.# #.#.# #.#.# #.#.# ##### .....",      // Ш
    "#.#.# #.#.# #.#.# #.#.# ##### ....#",      // Щ
    "##.. .#.. .### .#.# .### ....",            // Ъ
    "#...# #...# ###.# #.#.# ###.# .....",      // Ы
    "#.. #.. ### #.# ### ...",                  // Ь
    "### ..# .## ..# ### ...",                  // Э
    "#.### #.#.# ###.# #.#.# #.### .....",      // Ю
    "### #.# .## #.# #.# ...",                  // Я
    ".. .. ## .. .. ..",                        // -
    ".#. ##. .#. .#. ### ...",                  // 1
    "### ..# ### #.. ### ...",                  // 2
    "### ..# ##. ..# ### ...",                  // 3
    "#.# #.# ### ..# ..# ...",                  // 4
    "### #.. ### ..# ### ...",                  // 5
    "### #.. ### #.# ### ...",                  // 6
    "### ..# .## ##. #.. ...",                  // 7
    "### #.# ### #.# ### ...",                  // 8
    "### #.# ### ..# ### ...",                  // 9
    "### #.# #.# #.# ### ...",                  // 0
    "... ..# .#. #.. ... ...",                  // /
    ".. .. .. .. .. ..",                        // space
};

}  // namespace

// The order must match GlyphRows entry for entry, and the columns must rise by each glyph's width:
// Д at 12 and Е at 16 make Д four pixels wide. The last entry is no glyph of its own; it only
// gives the space its width, 152 - 150 = 2.
const TPixelGlyph PixelFontGlyphs[PixelGlyphCount + 1] = {
    {U'А', 0},   {U'Б', 3},   {U'В', 6},   {U'Г', 9},   {U'Д', 12},  {U'Е', 16},  {U'Ж', 19},
    {U'З', 24},  {U'И', 27},  {U'Й', 31},  {U'К', 35},  {U'Л', 38},  {U'М', 41},  {U'Н', 46},
    {U'О', 49},  {U'П', 52},  {U'Р', 55},  {U'С', 58},  {U'Т', 61},  {U'У', 64},  {U'Ф', 67},
    {U'Х', 72},  {U'Ц', 75},  {U'Ч', 79},  {U'Ш', 82},  {U'Щ', 87},  {U'Ъ', 92},  {U'Ы', 96},
    {U'Ь', 101}, {U'Э', 104}, {U'Ю', 107}, {U'Я', 112}, {U'-', 115}, {U'1', 117}, {U'2', 120},
    {U'3', 123}, {U'4', 126}, {U'5', 129}, {U'6', 132}, {U'7', 135}, {U'8', 138}, {U'9', 141},
    {U'0', 144}, {U'/', 147}, {U' ', 150}, {U' ', 152},
};

int PixelGlyphIndex(char32_t ch)
{
    // Stops before the closing entry, so for any index found the entry at i + 1 exists.
    for (int i = 0; i < PixelGlyphCount; ++i)
        if (PixelFontGlyphs[i].Character == ch)
            return i;
    return -1;
}

int PixelGlyphWidth(char32_t ch)
{
    const int i = PixelGlyphIndex(ch);
    return i < 0 ? -1 : PixelFontGlyphs[i + 1].Column - PixelFontGlyphs[i].Column;
}

int32_t PixelTextWidth(std::string_view utf8)
{
    // Each glyph adds its width and one gap; an unknown character's -1 and its gap cancel.
    int32_t w = 0;
    // DecodeUtf8 moves i forward, so the loop has no step of its own. "ЧП-2" adds 4 + 4 + 3 + 4 =
    // 15, and taking off the gap after the last glyph leaves 14. A text with no known character
    // ends at -1, like an empty one.
    for (size_t i = 0; i < utf8.size();)
        w += PixelGlyphWidth(DecodeUtf8(utf8, i)) + 1;
    return w - 1;
}

bool PixelGlyphInk(int glyph, int x, int y)
{
    // The glyph index is checked before the tables are read, so the -1 of PixelGlyphIndex may be
    // passed in and simply has no ink.
    if (glyph < 0 || glyph >= PixelGlyphCount || y < 0 || y >= PixelFontHeight)
        return false;
    const int width = PixelFontGlyphs[glyph + 1].Column - PixelFontGlyphs[glyph].Column;
    if (x < 0 || x >= width)
        return false;
    // Rows are parted by one space in the string, so each takes width + 1 characters. For Д, four
    // wide, pixel (3, 2) is character 2 * 5 + 3 = 13, a "#".
    return GlyphRows[static_cast<size_t>(glyph)][static_cast<size_t>(y * (width + 1) + x)] == '#';
}

TRaster PixelFontSheet()
{
    // The width ends where the space begins, at column 150. The space has no ink, so the loop
    // below sets nothing for it.
    TRaster sheet(150, PixelFontHeight, 0xFFFFFF);
    for (int g = 0; g < PixelGlyphCount; ++g) {
        const int col = PixelFontGlyphs[g].Column;
        const int width = PixelFontGlyphs[g + 1].Column - col;
        for (int y = 0; y < PixelFontHeight; ++y)
            for (int x = 0; x < width; ++x)
                if (PixelGlyphInk(g, x, y))
                    sheet.SetPixel(col + x, y, 0);
    }
    return sheet;
}

void DrawPixelText(TRaster& target, int x, int y, std::string_view utf8, uint32_t ink)
{
    // The narrowest glyphs are two pixels wide, so this is true only when the text has no
    // character of the font.
    if (PixelTextWidth(utf8) < 1)
        return;
    int pen = x;
    for (size_t i = 0; i < utf8.size();) {
        const int g = PixelGlyphIndex(DecodeUtf8(utf8, i));
        // The decoder has already moved past the character, so skipping it cannot stall the loop,
        // and the pen stays where it is.
        if (g < 0)
            continue;
        const int width = PixelFontGlyphs[g + 1].Column - PixelFontGlyphs[g].Column;
        // SetPixel ignores points outside the raster, so text that runs over an edge is clipped,
        // and negative positions are allowed.
        for (int gy = 0; gy < PixelFontHeight; ++gy)
            for (int gx = 0; gx < width; ++gx)
                if (PixelGlyphInk(g, gx, gy))
                    target.SetPixel(pen + gx, y + gy, ink);
        // The same width plus gap that PixelTextWidth adds up; the two must change together, or
        // measured and drawn widths would differ.
        pen += width + 1;
    }
}

}  // namespace hv

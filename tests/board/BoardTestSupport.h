#pragma once

#include <cstdint>
#include <vector>

#include <QImage>

#include "board/BoardBitmap.h"
#include "board/BoardTypes.h"

// Small helpers shared by the board tests.
namespace test {

// A w x h 24-bit picture filled with one colour.
TBoardBitmap SolidFrame(int w, int h, TColor color);
// A 24-bit picture from rows of characters: '.' white, '#' black, 'r' red, 'g' green, 'b' blue.
TBoardBitmap PatternFrame(const std::vector<const char*>& rows);
// An RGB32 image filled with one colour.
QImage Canvas(int w, int h, TColor color);
TColor At(const QImage& image, int x, int y);

}  // namespace test

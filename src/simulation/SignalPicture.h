#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/Switch.h"

class TPult;
class TSignal;

// The picture of the signalling devices window: a signal drawn from its Matrix with every lens
// as it shows now, or a switch with its points where they lie. The window paints the items in
// order onto a picture of SignalPictureWidth x SignalPictureHeight; everything here is pixels of
// that picture.
namespace hv {

constexpr int SignalPictureWidth = 145;
constexpr int SignalPictureHeight = 281;

// The window's 21 pictures, "SIGNALSPRITE0" to "SIGNALSPRITE20".
constexpr int SignalSpriteCount = 21;
enum TSignalSprite : int {
    ssDarkLens = 0,
    ssGreenLens = 1,
    ssYellowLens = 2,
    ssRedLens = 3,
    ssBlueLens = 4,
    ssWhiteLens = 5,
    ssMastHeadBase = 5,    // + the head digit 1..5
    ssDwarfHeadBase = 10,  // + the head digit 0..3
    ssSingleDwarfBase = 14,
    ssDoubleDwarfBase = 15,
    ssSwitchArea = 16,
    ssSleepers = 17,
    ssPointsPlus = 18,
    ssPointsMiddle = 19,
    ssPointsMinus = 20,
};
struct TSpriteSize {
    int Width;
    int Height;
};
constexpr std::array<TSpriteSize, SignalSpriteCount> SignalSpriteSizes{{
    {11, 11}, {11, 11}, {11, 11}, {11, 11}, {11, 11}, {11, 11},
    {19, 19}, {31, 48}, {31, 65}, {41, 15}, {31, 31},
    {27, 41}, {19, 37}, {19, 52}, {27, 41}, {47, 41},
    {144, 52}, {144, 50}, {144, 86}, {144, 86}, {144, 86},
}};

// Colours are platform values (red in the low byte).
constexpr uint32_t PictureBlack = 0x000000;
constexpr uint32_t PictureWhite = 0xFFFFFF;
constexpr uint32_t PictureGrey = 0x808080;
constexpr uint32_t IndicatorLetterColor = 0xDFFFFF;

enum class TPictureItemKind : uint8_t {
    Sprite,   // picture Sprite with its top left at (X, Y), white transparent
    Box,      // (X, Y) to (Right, Bottom), the right and bottom edges left out; Fill inside,
              // the black pen round it when Outlined
    Letter,   // Text (one character) with its top at Y, centred on X, over Fill
};
enum class TLetterFont : uint8_t {
    Window,      // the name plate: the window's own font, black
    Indicator,   // the route indicator: the LCD-style font, bold, IndicatorLetterColor
};

struct TPictureItem {
    TPictureItemKind Kind = TPictureItemKind::Sprite;
    int Sprite = -1;
    int X = 0;
    int Y = 0;
    int Right = 0;
    int Bottom = 0;
    uint32_t Fill = PictureBlack;
    bool Outlined = false;
    std::string Text;
    TLetterFont Font = TLetterFont::Window;

    bool operator==(const TPictureItem&) const = default;
};
using TPictureItems = std::vector<TPictureItem>;

// Picture `sprite` with its top left at (x, y).
inline TPictureItem SpriteItem(int sprite, int x, int y)
{
    TPictureItem item;
    item.Kind = TPictureItemKind::Sprite;
    item.Sprite = sprite;
    item.X = x;
    item.Y = y;
    return item;
}

// A box from (left, top) to (right, bottom), those two edges left out.
inline TPictureItem BoxItem(int left, int top, int right, int bottom, uint32_t fill, bool outlined)
{
    TPictureItem item;
    item.Kind = TPictureItemKind::Box;
    item.X = left;
    item.Y = top;
    item.Right = right;
    item.Bottom = bottom;
    item.Fill = fill;
    item.Outlined = outlined;
    return item;
}

// How a Matrix reads: the kind ("М" a mast, "К" a dwarf), the head characters before the first
// "-" and the lamp codes after it. A Matrix that does not follow that form is drawn up to its
// first fault and no further, in drawing order (heads, name plate, lamps, route indicator).
struct TSignalMatrix {
    enum TKind : uint8_t { mkNone, mkMast, mkDwarf };
    TKind Kind = mkNone;
    std::u32string Heads;     // the head characters that can be drawn
    size_t HeadPlaces = 0;    // a dwarf's heads as the "-" places them: one centred, or two
    bool HeadsSound = false;  // no fault among the heads: the plate and the lamps follow
    std::u32string Codes;     // lamp codes that can be drawn (empty unless HeadsSound)
    bool HasIndicator = false;  // a route indicator whose window can be placed
    int IndicatorY = 0;
};
TSignalMatrix ReadSignalMatrix(std::string_view matrix);

// The signal as the lamps show it this moment.
struct TSignalLampState {
    uint32_t Flags = 0;     // the signal's Flags; the lamps are its high word
    bool BlinkLit = false;  // the panel's blink phase: blinking lamps are lit while it is set
    bool BarrierOn = false; // the signal's crossing has its barrier on
    std::string RouteLetter;  // the first character of the open route's pointer; empty for none
};
TSignalLampState SignalLampState(const TSignal& signal, const TPult& pult);

// The lens picture a lamp code shows: its lit picture, or the dark lens.
int LensSprite(char32_t code, const TSignalLampState& state);

// The static parts: the mast or the dwarf bases, the heads and the name plate. The window fills
// the picture with its button-face colour first.
TPictureItems SignalBodyItems(std::string_view matrix, std::string_view name);
// The lenses and the route indicator, drawn over the body without clearing it.
TPictureItems SignalLampItems(std::string_view matrix, const TSignalLampState& state);

// The switch: the static area above and below, then the points at their position.
TPictureItems SwitchBaseItems();
TPictureItems SwitchPositionItems(TPointsPosition position);

}  // namespace hv

#pragma once

// Plain values shared by the board, its banks and the LCD-style field; no Qt here, so the field's
// editing rules can be driven by tests without a window.

#include <cstdint>

// A colour value: red in the low byte, green, then blue.
using TColor = uint32_t;

namespace hv {

// Means "no colour" in boards, cell backgrounds and LCD-style fields.
constexpr TColor NoColor = 0x1FFFFFFF;

// The 0xAARRGGBB value an RGB32 image stores for a colour (opaque).
constexpr uint32_t ColorToArgb(TColor c)
{
    return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

constexpr TColor ArgbToColor(uint32_t argb)
{
    return ((argb >> 16) & 0xFFu) | (argb & 0xFF00u) | ((argb & 0xFFu) << 16);
}

constexpr TColor MakeColor(uint8_t r, uint8_t g, uint8_t b)
{
    return static_cast<TColor>(r) | (static_cast<TColor>(g) << 8) | (static_cast<TColor>(b) << 16);
}

}  // namespace hv

// A cell rectangle as the board hands it out: Right and Bottom lie one past the cell.
struct TCellRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
};

enum class TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };

// Held keys and buttons of a mouse or key event; ssDouble marks the press that follows a double
// click.
using TShiftState = uint16_t;
constexpr TShiftState ssShift = 1 << 0;
constexpr TShiftState ssAlt = 1 << 1;
constexpr TShiftState ssCtrl = 1 << 2;
constexpr TShiftState ssLeft = 1 << 3;
constexpr TShiftState ssRight = 1 << 4;
constexpr TShiftState ssMiddle = 1 << 5;
constexpr TShiftState ssDouble = 1 << 6;

#!/usr/bin/env python3
"""Draws the instrument and signal pictures as 24-bit BMP files, white where they are transparent:
COUNTERDIGITS (40 x 16), KEYSTAFF (7 x 71), CLOCK (64 x 64), SIGNALSPRITE0 to SIGNALSPRITE20.

Usage: make_sprites.py OUTPUT_DIR
"""

import math
import os
import sys

from artlib import BLACK, WHITE, Canvas, bmp24, mix, rgb, write_file

NEAR_WHITE = rgb(0xF6F6F2)


class Lcg:
    """A small fixed random sequence, so that ballast and grain come out the same on every build."""

    def __init__(self, seed):
        self.state = seed

    def next(self):
        self.state = (self.state * 1103515245 + 12345) & 0x7FFFFFFF
        return self.state / 0x7FFFFFFF


# --- counter digits --------------------------------------------------------------------------

DIGITS = {
    0: "### #.# #.# #.# #.# ###", 1: ".#. ##. .#. .#. .#. ###", 2: "### ..# ..# ### #.. ###",
    3: "### ..# .## ..# ..# ###", 4: "#.# #.# #.# ### ..# ..#", 5: "### #.. ### ..# ..# ###",
    6: "### #.. ### #.# #.# ###", 7: "### ..# ..# .#. .#. .#.", 8: "### #.# ### #.# #.# ###",
    9: "### #.# #.# ### ..# ###",
}
DIGIT_BACK = rgb(0x303030)
DIGIT_INK = rgb(0xC8C8C8)


def digit_cell(d):
    """A digit in its 4 x 8 window: rows top to bottom."""
    rows = [[DIGIT_BACK] * 4 for _ in range(8)]
    for r, pattern in enumerate(DIGITS[d].split()):
        for c, v in enumerate(pattern):
            if v == "#":
                rows[1 + r][c] = DIGIT_INK
    return rows


def counter_digits():
    c = Canvas(40, 16)
    for d in range(10):
        here = digit_cell(d)
        nxt = digit_cell((d + 1) % 10)
        # Half turned: the lower half of d moving up, the upper half of the next digit below it.
        rolling = here[4:] + nxt[:4]
        for y in range(8):
            for x in range(4):
                c.set(4 * d + x, y, here[y][x])
                c.set(4 * d + x, 8 + y, rolling[y][x])
    return c


# --- key staff and clock ---------------------------------------------------------------------

def key_staff():
    c = Canvas(7, 71)
    # The thin light stem.
    c.rect(3, 0, 3, 11, rgb(0xD8D8D0))
    c.set(2, 0, rgb(0xB8B8B0))
    c.set(4, 0, rgb(0xB8B8B0))
    # The ring.
    brass = rgb(0xB08A30)
    c.frame(1, 11, 5, 17, brass)
    c.rect(0, 13, 0, 15, brass)
    c.rect(6, 13, 6, 15, brass)
    c.set(2, 12, rgb(0xE0C070))
    # The long dark grooved rod.
    c.rect(1, 18, 5, 70, rgb(0x383838))
    c.rect(1, 18, 1, 70, rgb(0x585858))
    for y in range(21, 70, 4):
        c.rect(1, y, 5, y, rgb(0x181818))
    c.rect(2, 70, 4, 70, rgb(0x202020))
    return c


def clock_dial():
    c = Canvas(64, 64)
    frame = rgb(0x8A8A8A)
    # A grey square frame with rounded corners; what lies outside it stays white.
    for y in range(64):
        for x in range(64):
            dx = max(0, abs(x - 31.5) - 26)
            dy = max(0, abs(y - 31.5) - 26)
            if dx * dx + dy * dy <= 5.6 ** 2:
                c.set(x, y, frame)
    for y in range(64):
        for x in range(64):
            dx = max(0, abs(x - 31.5) - 26)
            dy = max(0, abs(y - 31.5) - 26)
            if c.get(x, y) == frame and x + y < 20 and dx * dx + dy * dy > 4.5 ** 2:
                c.set(x, y, rgb(0xB0B0B0))
    c.disc(31.5, 31.5, 28.4, rgb(0x5A5A5A))
    c.disc(31.5, 31.5, 27.4, NEAR_WHITE)
    small = {
        "0": "### #.# #.# #.# ###", "1": ".#. ##. .#. .#. ###", "2": "### ..# ### #.. ###",
        "3": "### ..# .## ..# ###", "4": "#.# #.# ### ..# ..#", "5": "### #.. ### ..# ###",
        "6": "### #.. ### #.# ###", "7": "### ..# ..# .#. .#.", "8": "### #.# ### #.# ###",
        "9": "### #.# ### ..# ###",
    }
    for m in range(60):
        a = m * math.pi / 30
        r = 25.0
        x = 32 + r * math.sin(a)
        y = 32 - r * math.cos(a)
        if m % 5 == 0:
            c.rect(int(round(x - 0.5)) - 1 + 1, int(round(y - 0.5)) - 1 + 1,
                   int(round(x - 0.5)) + 1, int(round(y - 0.5)) + 1, BLACK)
        else:
            c.set(int(round(x - 0.5)), int(round(y - 0.5)), rgb(0x404040))
    for h in range(1, 13):
        a = h * math.pi / 6
        text = str(h)
        width = 4 * len(text) - 1
        cx = 32 + 18.5 * math.sin(a)
        cy = 32 - 18.5 * math.cos(a)
        x0 = int(round(cx - width / 2))
        y0 = int(round(cy - 2.5))
        for i, ch in enumerate(text):
            for r, pattern in enumerate(small[ch].split()):
                for col, v in enumerate(pattern):
                    if v == "#":
                        c.set(x0 + 4 * i + col, y0 + r, BLACK)
    c.disc(31.5, 31.5, 1.6, rgb(0x202020))
    return c


# --- signal pictures -------------------------------------------------------------------------

def lens(colour):
    c = Canvas(11, 11)
    c.disc(5, 5, 5.3, rgb(0x181818))
    c.disc(5, 5, 4.3, colour)
    c.disc(5, 5, 2.6, mix(colour, NEAR_WHITE, 0.25))
    c.disc(3.4, 3.4, 1.2, mix(colour, NEAR_WHITE, 0.7))
    return c


def rounded_box(c, x0, y0, x1, y1, r, colour):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            dx = max(0, max(x0 + r - x, x - (x1 - r)))
            dy = max(0, max(y0 + r - y, y - (y1 - r)))
            if dx * dx + dy * dy <= r * r + 0.5:
                c.set(x, y, colour)


HEAD = rgb(0x141414)
VISOR = rgb(0x303030)
BODY_GREY = rgb(0x8C8C8C)


def lens_socket(c, cx, cy):
    """A dark socket with a visor above it, where a lens is drawn later."""
    c.disc(cx, cy, 6.6, VISOR)
    c.disc(cx, cy, 5.6, rgb(0x0A0A0A))
    for x in range(int(cx - 6), int(cx + 7)):
        c.set(x, int(cy - 7), VISOR)


def mast_head(width, height, sockets):
    c = Canvas(width, height)
    rounded_box(c, 0, 0, width - 1, height - 1, min(width, height) // 2 - 1, HEAD)
    for cx, cy in sockets:
        lens_socket(c, cx, cy)
    return c


def diamond_head(width, height, socket, body=False):
    c = Canvas(width, height)
    if body:
        c.rect(width // 2 - 6, height // 2, width // 2 + 6, height - 1, BODY_GREY)
    cx = (width - 1) / 2
    top = 0
    side = min(width, 31) / 2
    c.polygon([(cx + 0.5, top), (cx + side + 0.5, top + side), (cx + 0.5, top + 2 * side),
               (cx - side + 0.5, top + side)], HEAD)
    lens_socket(c, *socket)
    return c


def dwarf_head(height, sockets):
    c = Canvas(19, height)
    rounded_box(c, 0, 0, 18, height - 1, 8, HEAD)
    for cx, cy in sockets:
        c.disc(cx, cy, 6.2, VISOR)
        c.disc(cx, cy, 5.4, rgb(0x0A0A0A))
    return c


def dwarf_base(width):
    c = Canvas(width, 41)
    c.rect(2, 0, width - 3, 26, BODY_GREY)
    c.rect(2, 0, width - 3, 0, rgb(0xB0B0B0))
    c.rect(2, 0, 2, 26, rgb(0xB0B0B0))
    c.rect(width - 3, 0, width - 3, 26, rgb(0x5C5C5C))
    c.rect(0, 27, width - 1, 32, rgb(0x6A6A6A))
    c.rect(4, 33, width - 5, 40, rgb(0x7C7466))
    for x in range(6, width - 6, 6):
        c.rect(x, 3, x + 2, 5, rgb(0x5C5C5C))
    return c


# --- the switch seen from above ----------------------------------------------------------------
#
# One turnout, 144 x 188, with the approach at the foot and the diverging track leaving to the
# upper right; the devices window puts it together from three strips: the frog and closure rails
# at the top (picture 16, rows 0..51), the points in the middle (pictures 18..20, rows 52..137)
# and plain track at the foot (picture 17, rows 138..187). The rails are functions of the row, so
# they run on unbroken from one strip into the next.

TURNOUT_H = 188
POINTS_TOP, POINTS_BOTTOM = 52, 138
LEFT_STOCK = 44.0
RIGHT_STOCK = 92.0
TIP_Y, HEEL_Y = 130, 54
THROW = 8.0            # how far the blade tips move between the two end positions
CLOSED_CURVED_TIP = 47.0   # against the left stock rail; the straight blade closes at 89

STEEL = rgb(0x4C4C54)
STEEL_TOP = rgb(0xC4C6CE)
WOOD = rgb(0x5E4A34)
WOOD_EDGE = rgb(0x3E3022)
WOOD_TOP = rgb(0x7C664C)
PLATE = rgb(0x2C2C30)


def right_stock_x(y):
    """The right stock rail: straight through the points, bending right above them."""
    if y >= POINTS_TOP:
        return RIGHT_STOCK
    return RIGHT_STOCK + 48.0 * ((POINTS_TOP - y) / POINTS_TOP) ** 2


def curved_rail_x(y):
    """The curved blade and its closure rail, crossing the straight right rail at the frog."""
    return CLOSED_CURVED_TIP + 53.0 * ((TIP_Y - y) / TIP_Y) ** 2


def straight_rail_x(y):
    """The straight blade and its closure rail, which becomes the straight track's right rail."""
    if y <= 20:
        return RIGHT_STOCK
    return RIGHT_STOCK - 3.0 * (y - 20) / (TIP_Y - 20)


def draw_ballast(c, rnd):
    for y in range(c.h):
        for x in range(c.w):
            v = rnd.next()
            tone = 0x72 + int(v * 0x34)
            # The shoulders are the older, darker stone.
            if x < 10 or x > 134:
                tone -= 0x14
            c.set(x, y, (tone, tone - 5, tone - 13))


def draw_sleepers(c, rnd):
    for top in range(3, c.h, 15):
        if top < POINTS_TOP:
            x0, x1 = 16, 142          # long timbers under both tracks
        elif top < POINTS_BOTTOM:
            x0, x1 = 20, 128          # switch timbers carrying the rods
        else:
            x0, x1 = 24, 112
        c.rect(x0, top, x1, top + 7, WOOD)
        c.rect(x0, top, x1, top, WOOD_TOP)
        c.rect(x0, top + 7, x1, top + 7, WOOD_EDGE)
        for _ in range(6):
            gx = x0 + 2 + int(rnd.next() * (x1 - x0 - 8))
            gy = top + 2 + int(rnd.next() * 4)
            c.rect(gx, gy, gx + 4, gy, WOOD_EDGE)


def draw_rail(c, x_of_y, y0, y1, plates=True):
    """A rail from row y0 to row y1: dark steel three wide, its running top a light line."""
    for y in range(y0, y1 + 1):
        x = int(round(x_of_y(y)))
        c.rect(x - 1, y, x + 1, y, STEEL)
        c.set(x, y, STEEL_TOP)
        if plates and (y - 3) % 15 in (2, 5):
            c.set(x - 2, y, PLATE)
            c.set(x + 2, y, PLATE)


def draw_frog(c):
    """The crossing nose where the curved closure rail meets the straight right rail."""
    y = 10
    x = int(round(straight_rail_x(y)))
    c.rect(x - 4, y - 2, x + 5, y + 8, rgb(0x3A3A40))
    c.rect(x - 3, y - 1, x + 4, y + 7, rgb(0x606068))
    draw_rail(c, straight_rail_x, y - 2, y + 8, plates=False)
    draw_rail(c, curved_rail_x, y - 2, y + 8, plates=False)
    # Check rails opposite the nose, on the outer rails of both routes.
    draw_rail(c, lambda yy: LEFT_STOCK + 4, 0, 22, plates=False)
    draw_rail(c, lambda yy: right_stock_x(yy) - 4, 0, 14, plates=False)


def turnout(offset):
    """The whole turnout with the blades shifted `offset` pixels right of the minus position:
    0 at minus (the curved blade against the left stock rail), THROW at plus (the straight blade
    against the right one)."""
    rnd = Lcg(16)
    c = Canvas(144, TURNOUT_H)
    draw_ballast(c, rnd)
    draw_sleepers(c, rnd)
    # Stock rails, and the closure rails above the heels, do not move.
    draw_rail(c, lambda y: LEFT_STOCK, 0, TURNOUT_H - 1)
    draw_rail(c, right_stock_x, 0, TURNOUT_H - 1)
    draw_rail(c, curved_rail_x, 0, HEEL_Y)
    draw_rail(c, straight_rail_x, 0, HEEL_Y)
    draw_frog(c)

    # The blades turn about their heels: the tips move the whole shift, the heels not at all.
    def blade(rail, shift):
        return lambda y: rail(y) + shift * (y - HEEL_Y) / (TIP_Y - HEEL_Y)

    curved = blade(curved_rail_x, offset)
    straight = blade(straight_rail_x, offset - THROW)
    draw_rail(c, curved, HEEL_Y, TIP_Y, plates=False)
    draw_rail(c, straight, HEEL_Y, TIP_Y, plates=False)
    # The tips are planed thin: the last rows are one pixel wide.
    for tip in (curved, straight):
        x = int(round(tip(TIP_Y)))
        c.set(x - 1, TIP_Y, c.get(x - 1, TIP_Y + 1))
        c.set(x + 1, TIP_Y, c.get(x + 1, TIP_Y + 1))

    # Throw rod across to the point machine on the right, moving with the blades.
    rod_y = TIP_Y - 4
    left = int(round(curved(rod_y)))
    c.rect(left - 2, rod_y, 112, rod_y + 2, rgb(0x3A3C3A))
    c.rect(left - 2, rod_y, 112, rod_y, rgb(0x8A8C8A))
    for bx in (left, int(round(straight(rod_y)))):
        c.rect(bx - 1, rod_y - 1, bx + 1, rod_y + 3, rgb(0x202020))
    c.rect(110, rod_y - 9, 128, rod_y + 9, rgb(0x4A5A44))
    c.frame(110, rod_y - 9, 128, rod_y + 9, rgb(0x2A3226))
    c.rect(112, rod_y - 7, 126, rod_y - 6, rgb(0x6E8064))
    return c


def strip(c, y0, y1):
    out = Canvas(c.w, y1 - y0)
    for y in range(y0, y1):
        out.px[y - y0] = list(c.px[y])
    return out


def switch_pictures():
    """Pictures 16 to 20: the top and the foot of the turnout, then its points at plus, in no end
    position and at minus."""
    at = {name: turnout(offset) for name, offset in (("plus", THROW), ("middle", THROW / 2), ("minus", 0.0))}
    base = at["plus"]
    return [strip(base, 0, POINTS_TOP), strip(base, POINTS_BOTTOM, TURNOUT_H)] + [
        strip(at[name], POINTS_TOP, POINTS_BOTTOM) for name in ("plus", "middle", "minus")]


def signal_sprites():
    out = [lens(rgb(v)) for v in (0x505050, 0x10C020, 0xF0D010, 0xE01010, 0x2040F0, 0xE4E8F4)]
    out.append(mast_head(19, 19, [(9, 9)]))
    out.append(mast_head(31, 48, [(15, 15), (15, 32)]))
    out.append(mast_head(31, 65, [(15, 15), (15, 32), (15, 49)]))
    out.append(mast_head(41, 15, [(7, 7), (20, 7), (33, 7)]))
    out.append(diamond_head(31, 31, (15, 15)))
    out.append(diamond_head(27, 41, (13, 13), body=True))
    out.append(dwarf_head(37, [(9, 9), (9, 24)]))
    out.append(dwarf_head(52, [(9, 9), (9, 24), (9, 39)]))
    out.append(dwarf_base(27))
    out.append(dwarf_base(47))
    out += switch_pictures()
    sizes = [(11, 11)] * 6 + [(19, 19), (31, 48), (31, 65), (41, 15), (31, 31), (27, 41), (19, 37),
                              (19, 52), (27, 41), (47, 41), (144, 52), (144, 50), (144, 86),
                              (144, 86), (144, 86)]
    for i, (c, size) in enumerate(zip(out, sizes)):
        if (c.w, c.h) != size:
            raise SystemExit("SIGNALSPRITE%d is %dx%d" % (i, c.w, c.h))
    return out


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    write_file(os.path.join(out, "COUNTERDIGITS.bmp"), bmp24(counter_digits()))
    write_file(os.path.join(out, "KEYSTAFF.bmp"), bmp24(key_staff()))
    write_file(os.path.join(out, "CLOCK.bmp"), bmp24(clock_dial()))
    for i, c in enumerate(signal_sprites()):
        write_file(os.path.join(out, "SIGNALSPRITE%d.bmp" % i), bmp24(c))


if __name__ == "__main__":
    main()

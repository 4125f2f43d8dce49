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


def ballast(c, x0, y0, x1, y1, rnd):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            v = rnd.next()
            tone = 0x6E + int(v * 0x38)
            c.set(x, y, (tone, tone - 6, tone - 14))


def sleepers(c, x0, x1, y0, y1, rnd, step=16):
    for x in range(x0, x1, step):
        wood = rgb(0x5A4630)
        c.rect(x, y0, x + 8, y1, wood)
        c.rect(x, y0, x + 8, y0, rgb(0x7A6248))
        for y in range(y0 + 2, y1, 5):
            c.set(x + 2 + int(rnd.next() * 5), y, rgb(0x463422))


def rail(c, x0, y0, x1, y1):
    c.line(x0, y0, x1, y1, rgb(0x505058), 3)
    c.line(x0, y0 - 1, x1, y1 - 1, rgb(0xC8C8D0))


def switch_area():
    rnd = Lcg(16)
    c = Canvas(144, 52)
    ballast(c, 0, 0, 143, 51, rnd)
    sleepers(c, 4, 144, 6, 46, rnd)
    rail(c, 0, 14, 143, 14)
    rail(c, 0, 40, 143, 40)
    return c


def sleepers_and_ballast():
    rnd = Lcg(17)
    c = Canvas(144, 50)
    ballast(c, 0, 0, 143, 49, rnd)
    sleepers(c, 4, 144, 2, 44, rnd)
    rail(c, 0, 10, 143, 10)
    rail(c, 0, 36, 143, 36)
    return c


def points(position):
    """The switch blades: lying at plus (0), in no end position (1) or at minus (2)."""
    rnd = Lcg(18 + position)
    c = Canvas(144, 86)
    ballast(c, 0, 0, 143, 85, rnd)
    sleepers(c, 4, 144, 4, 82, rnd)
    # Stock rails along both sides, the diverging rail leaving to the lower right.
    rail(c, 0, 12, 143, 12)
    rail(c, 0, 72, 143, 72)
    rail(c, 60, 66, 143, 40)
    # Blades pivot at the heel on the right; their tips move across at the left.
    heel_upper, heel_lower = (128, 20), (128, 64)
    if position == 0:
        tips = (12, 22), (12, 70)
    elif position == 2:
        tips = (12, 14), (12, 62)
    else:
        tips = (12, 18), (12, 66)
    rail(c, tips[0][0], tips[0][1], *heel_upper)
    rail(c, tips[1][0], tips[1][1], *heel_lower)
    # The throw rod at the tips.
    c.rect(6, 8, 9, 78, rgb(0x3A3A40))
    c.rect(6, 8, 6, 78, rgb(0x6A6A70))
    return c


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
    out.append(switch_area())
    out.append(sleepers_and_ballast())
    out += [points(0), points(1), points(2)]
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

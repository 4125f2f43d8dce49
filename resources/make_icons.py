"""The main window's eight tool button pictures, 16 x 16 pixel art, white transparent.

usage: make_icons.py OUT_DIR [--sheet SHEET.png]

Writes ICON_START.bmp ... ICON_SCREENSHOT.bmp (24-bit) into OUT_DIR; with --sheet also a contact
sheet of all eight, enlarged four times, for people to look at.
"""

import os
import sys

from artlib import BLACK, WHITE, Canvas, bmp24, png, rgb, write_file

SIZE = 16

OUTLINE = rgb(0x202020)
DARK = rgb(0x505050)
GREY = rgb(0x909090)
LIGHT = rgb(0xC8C8C8)
PAPER = rgb(0xF4F0DC)
GREEN = rgb(0x1E9E3A)
GREEN_LIGHT = rgb(0x7EE08C)
BLUE = rgb(0x2A5FC0)
BLUE_LIGHT = rgb(0x8CB4F0)
RED = rgb(0xC8281E)
AMBER = rgb(0xE0A020)
RUST = rgb(0x9A5A2A)
RUST_LIGHT = rgb(0xD0905A)


def start():
    """A green triangle pointing right: the clock runs."""
    c = Canvas(SIZE, SIZE)
    c.polygon([(3, 1), (14, 8), (3, 15)], GREEN)
    c.line(3, 1, 3, 14, OUTLINE)
    c.line(3, 1, 13, 7, OUTLINE)
    c.line(3, 14, 13, 8, OUTLINE)
    c.line(4, 3, 4, 11, GREEN_LIGHT)
    return c


def pause():
    """Two blue bars: the clock stands."""
    c = Canvas(SIZE, SIZE)
    for x0 in (3, 9):
        c.rect(x0, 2, x0 + 3, 13, BLUE)
        c.frame(x0, 2, x0 + 3, 13, OUTLINE)
        c.line(x0 + 1, 3, x0 + 1, 11, BLUE_LIGHT)
    return c


def telephone():
    """A desk telephone: the handset on its cradle over a body with a dial."""
    c = Canvas(SIZE, SIZE)
    # handset: two ear pieces joined by a bar
    c.rect(1, 2, 14, 3, DARK)
    c.rect(1, 4, 4, 5, DARK)
    c.rect(11, 4, 14, 5, DARK)
    c.line(1, 1, 14, 1, OUTLINE)
    # body, wider at the foot
    c.polygon([(4, 6), (12, 6), (15, 15), (1, 15)], RED)
    c.line(4, 6, 11, 6, OUTLINE)
    c.line(1, 14, 14, 14, OUTLINE)
    c.line(3, 7, 1, 14, OUTLINE)
    c.line(12, 7, 14, 14, OUTLINE)
    # dial
    c.ring(8, 10.5, 3.2, 1.6, LIGHT)
    c.set(8, 10, OUTLINE)
    c.set(8, 11, OUTLINE)
    return c


def notebook():
    """A ruled page with a spiral binding on the left."""
    c = Canvas(SIZE, SIZE)
    c.rect(3, 1, 14, 15, PAPER)
    c.frame(3, 1, 14, 15, OUTLINE)
    for y in (4, 7, 10, 13):
        c.line(5, y, 12, y, BLUE_LIGHT)
    c.line(5, 2, 5, 14, rgb(0xE08080))
    for y in (3, 6, 9, 12):
        c.set(1, y, DARK)
        c.set(2, y, GREY)
        c.set(3, y, DARK)
    return c


def time_calculator():
    """A clock face with hands at ten past ten and a plus sign: reckoning with times."""
    c = Canvas(SIZE, SIZE)
    c.disc(7, 7, 6.6, OUTLINE)
    c.disc(7, 7, 5.6, PAPER)
    for x, y in ((7, 2), (12, 7), (7, 12), (2, 7)):
        c.set(x, y, DARK)
    c.line(7, 7, 7, 3, OUTLINE)
    c.line(7, 7, 10, 5, OUTLINE)
    c.set(7, 7, RED)
    # the plus in the corner
    c.rect(11, 13, 15, 13, GREEN)
    c.rect(13, 11, 13, 15, GREEN)
    return c


def braking_calculator():
    """A brake shoe wedged under a wagon wheel standing on the rail."""
    c = Canvas(SIZE, SIZE)
    c.disc(6.5, 7.5, 5.5, OUTLINE)
    c.disc(6.5, 7.5, 4.5, GREY)
    c.disc(6.5, 7.5, 1.5, DARK)
    c.line(6, 4, 6, 3, LIGHT)
    # rail
    c.rect(0, 13, 15, 14, DARK)
    c.line(0, 15, 15, 15, OUTLINE)
    # the shoe: a wedge against the wheel's foot
    c.polygon([(10, 13), (15, 13), (15, 8)], RUST)
    c.line(10, 12, 14, 8, RUST_LIGHT)
    c.line(10, 12, 15, 12, OUTLINE)
    return c


def number8_check():
    """Eight digit cells of a wagon number, the last one checked."""
    c = Canvas(SIZE, SIZE)
    c.rect(0, 3, 15, 9, BLACK)
    for i in range(8):
        x = i * 2
        # each digit a lit dot column, the check digit in amber
        colour = AMBER if i == 7 else GREEN_LIGHT
        c.line(x, 4, x, 8, colour)
    c.frame(0, 3, 15, 9, OUTLINE)
    # the tick below
    c.line(6, 12, 8, 14, GREEN)
    c.line(8, 14, 13, 10, GREEN)
    c.line(6, 13, 8, 15, GREEN)
    c.line(8, 15, 13, 11, GREEN)
    return c


def screenshot():
    """A camera with its lens and flash."""
    c = Canvas(SIZE, SIZE)
    c.rect(1, 4, 14, 13, DARK)
    c.frame(1, 4, 14, 13, OUTLINE)
    c.rect(5, 2, 10, 3, DARK)
    c.line(5, 2, 10, 2, OUTLINE)
    c.disc(7.5, 8.5, 3.5, OUTLINE)
    c.disc(7.5, 8.5, 2.5, BLUE)
    c.set(7, 7, BLUE_LIGHT)
    c.set(6, 7, BLUE_LIGHT)
    c.rect(12, 5, 13, 6, AMBER)
    return c


ICONS = [
    ("ICON_START", start),
    ("ICON_PAUSE", pause),
    ("ICON_TELEPHONE", telephone),
    ("ICON_NOTEBOOK", notebook),
    ("ICON_TIMECALCULATOR", time_calculator),
    ("ICON_BRAKINGCALCULATOR", braking_calculator),
    ("ICON_NUMBER8CHECK", number8_check),
    ("ICON_SCREENSHOT", screenshot),
]


def contact_sheet(canvases, scale=4, gap=4):
    w = len(canvases) * (SIZE * scale + gap) + gap
    h = SIZE * scale + 2 * gap
    sheet = Canvas(w, h, rgb(0xD4D0C8))
    for i, icon in enumerate(canvases):
        x0 = gap + i * (SIZE * scale + gap)
        for y in range(SIZE):
            for x in range(SIZE):
                p = icon.px[y][x]
                if p == WHITE:
                    continue
                sheet.rect(x0 + x * scale, gap + y * scale, x0 + x * scale + scale - 1,
                           gap + y * scale + scale - 1, p)
    return sheet


def main(argv):
    if len(argv) not in (2, 4) or (len(argv) == 4 and argv[2] != "--sheet"):
        sys.exit(__doc__)
    out_dir = argv[1]
    os.makedirs(out_dir, exist_ok=True)
    drawn = []
    for name, draw in ICONS:
        canvas = draw()
        drawn.append(canvas)
        write_file(os.path.join(out_dir, name + ".bmp"), bmp24(canvas))
    if len(argv) == 4:
        write_file(argv[3], png(contact_sheet(drawn)))


if __name__ == "__main__":
    main(sys.argv)

#!/usr/bin/env python3
"""Draws the panel's image bank (93 states, 560 frames of 16 x 16, white transparent) and writes it
as the bank's "Pictures" stream, plus a contact sheet of every frame.

Usage: make_bank.py PICTURES.bin CONTACT_SHEET.png

Track pieces and lamps are drawn from the pixel boxes of their states, so that pieces placed in
neighbouring cells line up; frame 0 of a lamp is unlit (black), the further frames lit, each shaded
from a darker edge to a brighter one.
"""

import math
import struct
import sys

import dotglyphs
from artlib import BLACK, WHITE, Canvas, bmp24, mix, png, rgb, write_file

SIZE = 16

RED = (rgb(0x7F0000), rgb(0xFF0000))
AMBER = (rgb(0x7F5F0F), rgb(0xFFBF1F))
GREEN = (rgb(0x007F00), rgb(0x00FF00))
BLUE = (rgb(0x0000BF), rgb(0x0000FF))

# White is the transparent colour, so nothing opaque may be pure white.
NEAR_WHITE = rgb(0xF4F4F0)
PLATE = rgb(0xB0B0B0)
PLATE_LIGHT = rgb(0xD8D8D8)
PLATE_DARK = rgb(0x787878)
SLOT = rgb(0x404040)
THIN = rgb(0x808080)
INK = rgb(0x303030)
OLIVE = rgb(0x7A7A1E)


# --- lamp and track shapes -------------------------------------------------------------------

def box_pixels(c0, c1, r0, r1):
    return {(x, y) for x in range(c0, c1 + 1) for y in range(r0, r1 + 1)}


def stroke(c0, c1, r0, r1, rising, count):
    """The `count` pixels of the box nearest to its diagonal: a stroke from one corner to the other.
    Ties are settled towards the middle of the box, so the stroke stays symmetric."""
    if rising:
        ax, ay, bx, by = c0, r1 + 1, c1 + 1, r0
    else:
        ax, ay, bx, by = c0, r0, c1 + 1, r1 + 1
    dx, dy = bx - ax, by - ay
    length = math.hypot(dx, dy)
    mx, my = (ax + bx) / 2, (ay + by) / 2
    cells = []
    for x in range(c0, c1 + 1):
        for y in range(r0, r1 + 1):
            px, py = x + 0.5, y + 0.5
            dist = abs((px - ax) * dy - (py - ay) * dx) / length
            cells.append((round(dist, 6), round(math.hypot(px - mx, py - my), 6), (x, y)))
    cells.sort()
    return {c[2] for c in cells[:count]}


def lamp_dot(c0, r0):
    """A 5 x 5 disc without its corners."""
    return box_pixels(c0, c0 + 4, r0, r0 + 4) - {(c0, r0), (c0 + 4, r0), (c0, r0 + 4), (c0 + 4, r0 + 4)}


def triangle(c0, c1, r0, r1, pointing):
    """A triangular lamp of 18 pixels: its rows (or columns) widen by two every second step."""
    widths = [2, 2, 4, 4, 6]
    pts = set()
    if pointing in ("left", "right"):
        cols = list(range(c0, c1 + 1))
        if pointing == "right":
            cols.reverse()
        height = r1 - r0 + 1
        for i, x in enumerate(cols):
            w = widths[i]
            top = r0 + (height - w) // 2
            pts |= {(x, y) for y in range(top, top + w)}
    else:
        rows = list(range(r0, r1 + 1))
        if pointing == "down":
            rows.reverse()
        width = c1 - c0 + 1
        for i, y in enumerate(rows):
            w = widths[i]
            left = c0 + (width - w) // 2
            pts |= {(x, y) for x in range(left, left + w)}
    return pts


def shaded(shape, tones):
    """Lit pixels: the edge facing the upper left bright, the edge facing the lower right dark."""
    dark, bright = tones
    body = mix(dark, bright, 0.65)
    canvas = Canvas(SIZE, SIZE)
    for x, y in shape:
        lit_side = (x - 1, y - 1) not in shape
        shade_side = (x + 1, y + 1) not in shape
        if lit_side and not shade_side:
            c = bright
        elif shade_side and not lit_side:
            c = dark
        else:
            c = body
        canvas.set(x, y, c)
    return canvas


def lamp_frames(shape, tone_list):
    black = Canvas(SIZE, SIZE)
    black.pixels(shape, BLACK)
    return [black] + [shaded(shape, t) for t in tone_list]


TRACK_TONES = [RED, AMBER, GREEN]


def track_states():
    """States 1 to 64, in order."""
    shapes = []
    # 1 to 4: straight strokes.
    shapes += [box_pixels(2, 13, 11, 12), box_pixels(3, 4, 2, 13), box_pixels(2, 13, 3, 4),
               box_pixels(11, 12, 2, 13)]
    # 5 to 12: short 45-degree strokes.
    for rising, c0, c1, r0, r1 in [(True, 5, 9, 2, 6), (False, 9, 13, 5, 9), (True, 6, 10, 9, 13),
                                   (False, 2, 6, 6, 10), (False, 6, 10, 2, 6), (True, 9, 13, 6, 10),
                                   (False, 5, 9, 9, 13), (True, 2, 6, 5, 9)]:
        shapes.append(stroke(c0, c1, r0, r1, rising, 13))
    # 13 to 28: short strokes of slope 2 (26 repeats 22).
    for rising, c0, c1, r0, r1 in [(False, 9, 11, 2, 6), (True, 9, 13, 9, 11), (False, 4, 6, 9, 13),
                                   (True, 2, 6, 4, 6), (True, 4, 6, 2, 6), (False, 9, 13, 4, 6),
                                   (True, 9, 11, 9, 13), (False, 2, 6, 9, 11), (True, 8, 10, 2, 6),
                                   (False, 2, 6, 5, 7), (False, 5, 7, 2, 6), (True, 2, 6, 8, 10),
                                   (True, 5, 7, 9, 13), (False, 2, 6, 5, 7), (False, 8, 10, 9, 13),
                                   (True, 9, 13, 5, 7)]:
        shapes.append(stroke(c0, c1, r0, r1, rising, 11))
    # 29 to 32: 45-degree strokes in the corners.
    for rising, c0, c1, r0, r1 in [(True, 9, 13, 2, 6), (False, 9, 13, 9, 13), (True, 2, 6, 9, 13),
                                   (False, 2, 6, 2, 6)]:
        shapes.append(stroke(c0, c1, r0, r1, rising, 13))
    # 33 to 40: longer strokes of slope 2 along an edge.
    for rising, c0, c1, r0, r1 in [(True, 2, 5, 4, 11), (False, 4, 11, 2, 5), (True, 10, 13, 4, 11),
                                   (False, 4, 11, 10, 13), (False, 10, 13, 4, 11), (True, 4, 11, 10, 13),
                                   (False, 2, 5, 4, 11), (True, 4, 11, 2, 5)]:
        shapes.append(stroke(c0, c1, r0, r1, rising, 18))
    states = [lamp_frames(s, TRACK_TONES) for s in shapes]
    # 41 to 44: lamp dots, with a blue frame besides.
    for c0, r0 in [(2, 2), (9, 2), (9, 9), (2, 9)]:
        states.append(lamp_frames(lamp_dot(c0, r0), TRACK_TONES + [BLUE]))
    # 45 to 48: wide lamp bars.
    for box in [(2, 13, 9, 13), (2, 6, 2, 13), (2, 13, 2, 6), (9, 13, 2, 13)]:
        states.append(lamp_frames(box_pixels(*box), TRACK_TONES))
    # 49 to 56: short dashes near the corners.
    for box in [(3, 4, 10, 13), (2, 5, 3, 4), (11, 12, 2, 5), (10, 13, 11, 12), (3, 4, 2, 5),
                (10, 13, 3, 4), (11, 12, 10, 13), (2, 5, 11, 12)]:
        states.append(lamp_frames(box_pixels(*box), TRACK_TONES))
    # 57 to 64: triangular lamps.
    for pointing, box in [("left", (2, 6, 8, 13)), ("up", (2, 7, 2, 6)), ("right", (9, 13, 2, 7)),
                          ("down", (8, 13, 9, 13)), ("right", (9, 13, 8, 13)), ("down", (2, 7, 9, 13)),
                          ("left", (2, 6, 2, 7)), ("up", (8, 13, 2, 6))]:
        states.append(lamp_frames(triangle(*box, pointing), TRACK_TONES))
    return states


# --- drawings spanning several cells ---------------------------------------------------------

def cut(wide, count):
    """The cells of a drawing `count` cells wide, left to right."""
    out = []
    for i in range(count):
        c = Canvas(SIZE, SIZE)
        for y in range(SIZE):
            for x in range(SIZE):
                c.set(x, y, wide.px[y][i * SIZE + x])
        out.append(c)
    return out


def bevel_plate(c, x0, y0, x1, y1, face=PLATE):
    c.rect(x0, y0, x1, y1, face)
    for x in range(x0, x1 + 1):
        c.set(x, y0, PLATE_LIGHT)
        c.set(x, y1, PLATE_DARK)
    for y in range(y0, y1 + 1):
        c.set(x0, y, PLATE_LIGHT)
        c.set(x1, y, PLATE_DARK)


def plate_pieces():
    """State 0: pieces of plates and instruments spanning neighbouring cells."""
    frames = []
    # A three-cell grey plate with a slotted lower part: left end, middle, right end.
    plate = Canvas(3 * SIZE, SIZE)
    bevel_plate(plate, 3, 2, 3 * SIZE - 4, 13)
    for x in range(6, 3 * SIZE - 6, 3):
        plate.rect(x, 8, x, 11, SLOT)
    frames += cut(plate, 3)
    # A two-cell plate with two horizontal slots.
    plate2 = Canvas(2 * SIZE, SIZE)
    bevel_plate(plate2, 2, 2, 2 * SIZE - 3, 13, rgb(0xA4A4A4))
    plate2.rect(5, 6, 2 * SIZE - 6, 6, SLOT)
    plate2.rect(5, 10, 2 * SIZE - 6, 10, SLOT)
    frames += cut(plate2, 2)
    # A grey diamond with a dash.
    diamond = Canvas(SIZE, SIZE)
    diamond.polygon([(8, 1), (15, 8), (8, 15), (1, 8)], PLATE)
    diamond.line(8, 1, 14, 7, PLATE_LIGHT)
    diamond.line(2, 7, 7, 2, PLATE_LIGHT)
    diamond.rect(5, 7, 10, 8, BLACK)
    frames.append(diamond)
    # A two-cell instrument dial; its scale follows the ammeter needle's tips (pivot at 17, 19).
    dial = Canvas(2 * SIZE, SIZE)
    dial.rect(1, 1, 2 * SIZE - 2, SIZE - 1, NEAR_WHITE)
    dial.frame(1, 1, 2 * SIZE - 2, SIZE - 1, INK)
    tips = [(6, 11), (8, 8), (12, 7), (16, 6), (20, 7), (24, 8), (26, 11)]
    px, py = 17, 19
    for i, (tx, ty) in enumerate(tips):
        tx, ty = tx + 1, ty + 1
        d = math.hypot(tx - px, ty - py)
        ux, uy = (tx - px) / d, (ty - py) / d
        r0 = d + 1
        r1 = d + (3 if i % 3 == 0 else 2)
        dial.line(round(px + ux * r0), round(py + uy * r0), round(px + ux * r1), round(py + uy * r1),
                  rgb(0xB00000) if i == 6 else BLACK)
    frames += cut(dial, 2)
    # A two-cell black box with a light upper edge and a dark knob in the middle: the case of the
    # instrument, placed under the dial over the needle's layer. It is as wide as the dial and
    # starts at its top row, so it takes the needle's foot (which reaches three rows below the
    # dial) and its knob sits on the needle's pivot (17, 3).
    box = Canvas(2 * SIZE, SIZE)
    box.rect(1, 0, 2 * SIZE - 2, 9, rgb(0x101010))
    box.rect(1, 0, 2 * SIZE - 2, 0, rgb(0x9A9A9A))
    box.disc(17, 3, 3, rgb(0x3A3A3A))
    box.disc(16.3, 2.2, 0.9, rgb(0x6A6A6A))
    frames += cut(box, 2)
    return frames


# --- levers, letters and buttons -------------------------------------------------------------

def lever(angle_deg, plate):
    c = Canvas(SIZE, SIZE)
    if plate:
        c.disc(7.5, 7.5, 7.3, rgb(0x7A1010))
        c.ring(7.5, 7.5, 7.3, 6.3, rgb(0x4A0808))
    pivot = (7.5, 10.5)
    a = math.radians(angle_deg)
    tip = (pivot[0] + 7 * math.sin(a), pivot[1] - 7 * math.cos(a))
    c.line(round(pivot[0]), round(pivot[1]), round(tip[0]), round(tip[1]), BLACK, 2)
    c.disc(pivot[0], pivot[1], 2.6, BLACK)
    c.disc(tip[0], tip[1], 1.6, BLACK)
    return c


def letter(ch):
    """A glyph of the dot grid drawn two pixels to a dot, centred in the cell."""
    rows = dotglyphs.glyph_rows(ch)
    used = [i for i, r in enumerate(rows) if "#" in r]
    top, bottom = (min(used), max(used)) if used else (1, 7)
    top = min(top, 1)
    bottom = max(bottom, 7)
    height = (bottom - top + 1) * 2
    y0 = (SIZE - height) // 2
    c = Canvas(SIZE, SIZE)
    for r in range(top, bottom + 1):
        for col in range(dotglyphs.COLS):
            if rows[r][col] == "#":
                c.rect(3 + col * 2, y0 + (r - top) * 2, 4 + col * 2, y0 + (r - top) * 2 + 1, BLACK)
    return c


def letters_and_marks():
    states = [[letter(ch) for ch in "АБВГДЕЖЗИЙКЛМНОП"], [letter(ch) for ch in "РСТУФХЦЧШЩЪЫЬЭЮЯ"]]
    marks = [letter(ch) for ch in "-1234567890Ё"]
    for kind in range(4):
        c = Canvas(SIZE, SIZE)
        if kind == 0:
            c.rect(0, 5, 15, 5, BLACK)
            c.rect(0, 10, 15, 10, BLACK)
        elif kind == 1:
            c.rect(5, 0, 5, 15, BLACK)
            c.rect(10, 0, 10, 15, BLACK)
        elif kind == 2:
            c.rect(0, 4, 15, 5, BLACK)
            c.rect(0, 10, 15, 11, BLACK)
        else:
            c.rect(4, 0, 5, 15, BLACK)
            c.rect(10, 0, 11, 15, BLACK)
        marks.append(c)
    states.append(marks)
    return states


def push_button(face, plate):
    """A round push button with a key stem to the right: released, pressed, short stem, sealed."""
    frames = []
    for kind in range(4):
        c = Canvas(SIZE, SIZE)
        if plate:
            bevel_plate(c, 0, 1, 15, 14)
        stem_end = 12 if kind == 2 else 15
        c.rect(10, 7, stem_end, 8, rgb(0x5C5C5C))
        c.rect(10, 7, stem_end, 7, rgb(0x8C8C8C))
        r = 3.6 if kind == 1 else 4.6
        c.disc(6, 7.5, r + 0.9, BLACK)
        c.disc(6, 7.5, r, face)
        c.disc(6 - r / 2.5, 7.5 - r / 2.5, r / 3, mix(face, NEAR_WHITE, 0.6))
        if kind == 3:
            c.line(12, 9, 12, 12, rgb(0x505050))
            c.disc(12, 13.5, 1.6, rgb(0x8A8AA0))
            c.set(11, 13, rgb(0xC0C0D0))
        frames.append(c)
    return frames


def lamp_button(face, plate):
    """A round lamp button: released, pressed (smaller), with a dark red rim."""
    frames = []
    for kind in range(3):
        c = Canvas(SIZE, SIZE)
        if plate:
            bevel_plate(c, 0, 0, 15, 15)
        r = 4.6 if kind == 1 else 5.6
        if kind == 2:
            c.disc(7.5, 7.5, 7.4, rgb(0x6E0A0A))
        c.disc(7.5, 7.5, r + 0.9, BLACK)
        c.disc(7.5, 7.5, r, face)
        c.disc(7.5, 7.5, r * 0.55, mix(face, NEAR_WHITE, 0.25))
        c.disc(7.5 - r / 2.4, 7.5 - r / 2.4, r / 3.5, mix(face, NEAR_WHITE, 0.7))
        frames.append(c)
    return frames


# --- scheme marks: thin lines, arrows, bars and signal dots ----------------------------------

# The four sides, with the track line each one lies on (the middle of that side's track stroke).
SIDES = ["bottom", "left", "top", "right"]
SIDE_LINE = {"bottom": 12, "left": 3, "top": 3, "right": 12}


def side_line(c, side, colour, a=0, b=15, dashed=False, width=1):
    pos = SIDE_LINE[side]
    for t in range(a, b + 1):
        if dashed and (t // 2) % 2:
            continue
        for w in range(width):
            off = w if side in ("bottom", "right") else -w
            if side in ("bottom", "top"):
                c.set(t, pos + off, colour)
            else:
                c.set(pos + off, t, colour)


def arrow_head(c, x, y, direction, colour, size=3, filled=False):
    dx, dy = {"right": (1, 0), "left": (-1, 0), "down": (0, 1), "up": (0, -1)}[direction]
    for i in range(1, size + 1):
        for s in ((-i, i) if not filled else range(-i, i + 1)):
            if dy == 0:
                c.set(x - dx * i, y + s, colour)
            else:
                c.set(x + s, y - dy * i, colour)


def thin_track_lines():
    frames = []
    for side in SIDES:
        c = Canvas(SIZE, SIZE)
        side_line(c, side, THIN)
        frames.append(c)
    for side in SIDES:
        c = Canvas(SIZE, SIZE)
        side_line(c, side, THIN, dashed=True)
        frames.append(c)
    for side in SIDES:
        for at_start in (True, False):
            c = Canvas(SIZE, SIZE)
            pos = SIDE_LINE[side]
            if at_start:
                side_line(c, side, THIN, 7, 15)
                stop = 7
            else:
                side_line(c, side, THIN, 0, 8)
                stop = 8
            for t in range(pos - 2, pos + 3):
                if side in ("bottom", "top"):
                    c.set(stop, t, THIN)
                else:
                    c.set(t, stop, THIN)
            frames.append(c)
    return frames


def bars_and_fans():
    frames = []
    for side in SIDES:
        c = Canvas(SIZE, SIZE)
        inner = {"bottom": 9, "left": 6, "top": 6, "right": 9}[side]
        if side in ("bottom", "top"):
            c.rect(0, inner - 1, 15, inner + 1, BLACK)
        else:
            c.rect(inner - 1, 0, inner + 1, 15, BLACK)
        side_line(c, side, THIN)
        frames.append(c)
    for bold in (False, True):
        for side in SIDES:
            c = Canvas(SIZE, SIZE)
            colour = BLACK if bold else THIN
            width = 2 if bold else 1
            if side == "bottom":
                c.line(0, 12, 15, 12, colour, width)
                c.line(0, 4, 15, 11, colour, width)
            elif side == "top":
                c.line(0, 3, 15, 3, colour, width)
                c.line(0, 11, 15, 4, colour, width)
            elif side == "left":
                c.line(3, 0, 3, 15, colour, width)
                c.line(11, 0, 4, 15, colour, width)
            else:
                c.line(12, 0, 12, 15, colour, width)
                c.line(4, 0, 11, 15, colour, width)
            frames.append(c)
    c = Canvas(SIZE, SIZE)
    c.rect(0, 6, 15, 6, THIN)
    c.rect(0, 9, 15, 9, THIN)
    frames.append(c)
    c = Canvas(SIZE, SIZE)
    c.rect(6, 0, 6, 15, THIN)
    c.rect(9, 0, 9, 15, THIN)
    frames.append(c)
    c = Canvas(SIZE, SIZE)
    c.line(0, 15, 15, 0, THIN)
    frames.append(c)
    c = Canvas(SIZE, SIZE)
    c.line(0, 0, 15, 15, THIN)
    frames.append(c)
    return frames


def arrows():
    frames = []
    places = [("top", "right"), ("top", "left"), ("bottom", "right"), ("bottom", "left"),
              ("left", "up"), ("left", "down"), ("right", "up"), ("right", "down")]
    for side, direction in places:
        c = Canvas(SIZE, SIZE)
        pos = SIDE_LINE[side]
        if side in ("top", "bottom"):
            c.rect(2, pos, 13, pos, INK)
            arrow_head(c, 13 if direction == "right" else 2, pos, direction, INK)
        else:
            c.rect(pos, 2, pos, 13, INK)
            arrow_head(c, pos, 2 if direction == "up" else 13, direction, INK)
        frames.append(c)
    for side in SIDES:
        c = Canvas(SIZE, SIZE)
        pos = SIDE_LINE[side]
        if side in ("top", "bottom"):
            c.rect(2, pos, 13, pos, INK)
            arrow_head(c, 13, pos, "right", INK)
            arrow_head(c, 2, pos, "left", INK)
        else:
            c.rect(pos, 2, pos, 13, INK)
            arrow_head(c, pos, 2, "up", INK)
            arrow_head(c, pos, 13, "down", INK)
        frames.append(c)
    for horizontal in (True, False):
        for apart in (True, False):
            c = Canvas(SIZE, SIZE)
            if horizontal:
                if apart:
                    arrow_head(c, 1, 7, "left", BLACK, 4, True)
                    arrow_head(c, 14, 7, "right", BLACK, 4, True)
                else:
                    arrow_head(c, 6, 7, "right", BLACK, 4, True)
                    arrow_head(c, 9, 7, "left", BLACK, 4, True)
            else:
                if apart:
                    arrow_head(c, 7, 1, "up", BLACK, 4, True)
                    arrow_head(c, 7, 14, "down", BLACK, 4, True)
                else:
                    arrow_head(c, 7, 6, "down", BLACK, 4, True)
                    arrow_head(c, 7, 9, "up", BLACK, 4, True)
            frames.append(c)
    return frames


def bars_with_arrows():
    frames = []
    for side in SIDES:
        pos = SIDE_LINE[side]
        horizontal = side in ("top", "bottom")
        inward = 1 if side in ("top", "left") else -1
        for kind in ("forward", "back", "at"):
            c = Canvas(SIZE, SIZE)
            if horizontal:
                c.rect(0, pos - 1, 15, pos + 1, BLACK)
                ay = pos + inward * 5
                if kind == "at":
                    c.rect(7, ay - 2, 7, ay + 2, INK)
                    arrow_head(c, 7, pos + inward * 3, "up" if inward > 0 else "down", INK)
                else:
                    c.rect(3, ay, 12, ay, INK)
                    arrow_head(c, 12 if kind == "forward" else 3, ay, "right" if kind == "forward" else "left", INK)
            else:
                c.rect(pos - 1, 0, pos + 1, 15, BLACK)
                ax = pos + inward * 5
                if kind == "at":
                    c.rect(ax - 2, 7, ax + 2, 7, INK)
                    arrow_head(c, pos + inward * 3, 7, "left" if inward > 0 else "right", INK)
                else:
                    c.rect(ax, 3, ax, 12, INK)
                    arrow_head(c, ax, 12 if kind == "forward" else 3, "down" if kind == "forward" else "up", INK)
            frames.append(c)
    for horizontal, edges in [(True, False), (False, False), (True, True), (False, True)]:
        c = Canvas(SIZE, SIZE)
        a, b = (1, 12) if edges else (4, 9)
        if horizontal:
            c.rect(0, a, 15, a + 2, BLACK)
            c.rect(0, b, 15, b + 2, BLACK)
        else:
            c.rect(a, 0, a + 2, 15, BLACK)
            c.rect(b, 0, b + 2, 15, BLACK)
        frames.append(c)
    return frames


def diagonal_marks():
    frames = []
    for rising in (True, False):
        for double in (False, True):
            for marks in ([0.25], [0.5], [0.75], [0.25, 0.75]):
                c = Canvas(SIZE, SIZE)
                if rising:
                    lines = [(0, 13, 13, 0), (2, 15, 15, 2)] if double else [(0, 15, 15, 0)]
                else:
                    lines = [(0, 2, 13, 15), (2, 0, 15, 13)] if double else [(0, 0, 15, 15)]
                for x0, y0, x1, y1 in lines:
                    c.line(x0, y0, x1, y1, THIN)
                for t in marks:
                    x = round(t * 15)
                    y = 15 - x if rising else x
                    # A short mark across the line, at right angles to it.
                    for k in range(-2, 3):
                        if rising:
                            c.set(x + k, y + k, INK)
                        else:
                            c.set(x + k, y - k, INK)
                frames.append(c)
    return frames


def signal_dot(c, cx, cy, colour=BLACK):
    """A 5 x 5 signal dot without corners, its centre at (cx, cy)."""
    c.pixels(lamp_dot(cx - 2, cy - 2), colour)


def double_dots():
    frames = []
    spots = [(7, 3), (7, 7), (7, 12), (4, 7), (11, 7)]
    for i in range(16):
        c = Canvas(SIZE, SIZE)
        horizontal = i % 2 == 0
        cx, cy = spots[(i // 2) % 5]
        if horizontal:
            a, b = (cx - 3, cy), (cx + 3, cy)
        else:
            a, b = (cx, cy - 3), (cx, cy + 3)
        a = (max(2, min(13, a[0])), max(2, min(13, a[1])))
        b = (max(2, min(13, b[0])), max(2, min(13, b[1])))
        if i >= 10:
            # On a thin mast to the edge beneath or beside them.
            if horizontal:
                c.rect(cx, b[1] + 2, cx, 15, INK)
                c.rect(cx - 2, 15, cx + 2, 15, INK)
            else:
                c.rect(b[0] + 2, cy, 15, cy, INK)
                c.rect(15, cy - 2, 15, cy + 2, INK)
        signal_dot(c, *a)
        signal_dot(c, *b)
        frames.append(c)
    return frames


def mast_dot(c, direction, place, colour=BLACK, mast=INK):
    """A signal dot on a short mast with a foot bar; the dot points in `direction`."""
    offs = [4, 7, 10, 12][place]
    if direction == "up":
        c.rect(offs, 6, offs, 13, mast)
        c.rect(offs - 2, 13, offs + 2, 13, mast)
        signal_dot(c, offs, 4, colour)
    elif direction == "down":
        c.rect(offs, 2, offs, 9, mast)
        c.rect(offs - 2, 2, offs + 2, 2, mast)
        signal_dot(c, offs, 11, colour)
    elif direction == "left":
        c.rect(6, offs, 13, offs, mast)
        c.rect(13, offs - 2, 13, offs + 2, mast)
        signal_dot(c, 4, offs, colour)
    else:
        c.rect(2, offs, 9, offs, mast)
        c.rect(2, offs - 2, 2, offs + 2, mast)
        signal_dot(c, 11, offs, colour)


def mast_dots():
    frames = []
    for direction in ("up", "right", "down", "left"):
        for place in range(4):
            c = Canvas(SIZE, SIZE)
            mast_dot(c, direction, place)
            frames.append(c)
    return frames


def corner_dots():
    frames = []
    corners = [(3, 3), (12, 3), (12, 12), (3, 12)]
    for bar in (False, True):
        for i in range(8):
            c = Canvas(SIZE, SIZE)
            cx, cy = corners[i // 2]
            sx = 1 if cx < 8 else -1
            sy = 1 if cy < 8 else -1
            if i % 2 == 0:
                c.rect(min(cx, cx + sx * 6), cy, max(cx, cx + sx * 6), cy, INK)
            else:
                c.rect(cx, min(cy, cy + sy * 6), cx, max(cy, cy + sy * 6), INK)
            if bar:
                if i % 2 == 0:
                    c.rect(0, cy + sy * 4, 15, cy + sy * 4 + sy, BLACK)
                else:
                    c.rect(cx + sx * 4, 0, cx + sx * 4 + sx, 15, BLACK)
            signal_dot(c, cx, cy)
            frames.append(c)
    return frames


def olive_discs():
    frames = []
    dirs = [(1, 0), (0, 1), (-1, 0), (0, -1)]
    diag = [(1, 1), (-1, 1), (-1, -1), (1, -1)]
    variants = [(d, 0) for d in dirs] + [(d, 1) for d in dirs] + [(d, 0) for d in diag]
    for (dx, dy), shift in variants:
        c = Canvas(SIZE, SIZE)
        cx, cy = 7.5 - dx * (1 + 2 * shift), 7.5 - dy * (1 + 2 * shift)
        c.disc(cx, cy, 3.6, OLIVE)
        # The bar across the disc, at right angles to its direction.
        px, py = -dy, dx
        n = math.hypot(px, py)
        px, py = px / n, py / n
        c.line(round(cx - px * 3.5), round(cy - py * 3.5), round(cx + px * 3.5), round(cy + py * 3.5), BLACK)
        # The short bar beside it.
        bx, by = cx + dx / math.hypot(dx, dy) * 6, cy + dy / math.hypot(dx, dy) * 6
        c.line(round(bx - px * 2), round(by - py * 2), round(bx + px * 2), round(by + py * 2), BLACK, 2)
        frames.append(c)
    for dx, dy in dirs:
        c = Canvas(SIZE, SIZE)
        if dx:
            x = 12 if dx > 0 else 3
            c.rect(x, 5, x + 1, 10, BLACK)
        else:
            y = 12 if dy > 0 else 3
            c.rect(5, y, 10, y + 1, BLACK)
        frames.append(c)
    return frames


def dots_with_dashes():
    frames = []
    for i in range(16):
        c = Canvas(SIZE, SIZE)
        direction = ("up", "right", "down", "left")[i % 4]
        place = (i // 4) % 4
        horizontal = direction in ("up", "down")
        pos = SIDE_LINE["top" if i < 8 else "bottom"] if horizontal else SIDE_LINE["left" if i < 8 else "right"]
        for t in range(0, 16):
            if (t // 3) % 2 == 0:
                if horizontal:
                    c.rect(t, pos - 1, t, pos, BLACK)
                else:
                    c.rect(pos - 1, t, pos, t, BLACK)
        mast_dot(c, direction, place % 2 + 1)
        frames.append(c)
    return frames


def bold_diagonal(c, rising, x0, x1, colour=BLACK):
    for x in range(x0, x1 + 1):
        y = 15 - x if rising else x
        c.rect(x, y - 1, x, y + 1, colour)


def bars_with_diagonals():
    frames = []
    for i in range(16):
        c = Canvas(SIZE, SIZE)
        side = SIDES[i % 4]
        rising = (i // 4) % 2 == 0
        pos = SIDE_LINE[side]
        if side in ("top", "bottom"):
            c.rect(0, pos - 1, 15, pos + 1, BLACK)
        else:
            c.rect(pos - 1, 0, pos + 1, 15, BLACK)
        if i < 8:
            bold_diagonal(c, rising, 4, 11)
        else:
            bold_diagonal(c, rising, 0, 6) if side in ("bottom", "left") else bold_diagonal(c, rising, 9, 15)
        x = 7
        y = 15 - x if rising else x
        c.line(x - 2, y - 2 if not rising else y + 2, x + 2, y + 2 if not rising else y - 2, THIN)
        c.set(8, 8, THIN)
        frames.append(c)
    return frames


def diagonals_with_marks():
    frames = []
    spans = [(0, 7), (8, 15), (0, 15), (4, 11), (0, 10), (5, 15), (3, 12)]
    for i in range(14):
        c = Canvas(SIZE, SIZE)
        rising = i % 2 == 0
        x0, x1 = spans[i // 2]
        bold_diagonal(c, rising, x0, x1)
        for x in (x0 + 1, x1 - 1):
            y = 15 - x if rising else x
            if rising:
                c.line(x - 2, y - 2, x + 2, y + 2, THIN)
            else:
                c.line(x - 2, y + 2, x + 2, y - 2, THIN)
        frames.append(c)
    return frames


def diagonals_with_double_lines():
    frames = []
    for i in range(8):
        c = Canvas(SIZE, SIZE)
        rising = i % 2 == 0
        horizontal = (i // 2) % 2 == 0
        near = i < 4
        if horizontal:
            a = 1 if near else 12
            c.rect(0, a, 15, a, THIN)
            c.rect(0, a + 2, 15, a + 2, THIN)
        else:
            a = 1 if near else 12
            c.rect(a, 0, a, 15, THIN)
            c.rect(a + 2, 0, a + 2, 15, THIN)
        bold_diagonal(c, rising, 3, 12)
        frames.append(c)
    return frames


def dots_beside_lines():
    frames = []
    for i in range(8):
        c = Canvas(SIZE, SIZE)
        direction = ("up", "right", "down", "left")[i % 4]
        near = i < 4
        if direction in ("up", "down"):
            side_line(c, "bottom" if near else "top", THIN)
            mast_dot(c, direction, 1 if near else 2)
        else:
            side_line(c, "left" if near else "right", THIN)
            mast_dot(c, direction, 1 if near else 2)
        frames.append(c)
    return frames


# --- the bank --------------------------------------------------------------------------------

FRAME_COUNTS = [10] + [4] * 40 + [5] * 4 + [4] * 20 + [3, 3] + [16] * 3 + [4] * 3 + [3] * 6 \
    + [16] * 11 + [14, 8, 8]


def build_states():
    states = [plate_pieces()]
    states += track_states()
    states.append([lever(a, False) for a in (0, 45, -45)])
    states.append([lever(a, True) for a in (0, 45, -45)])
    states += letters_and_marks()
    states += [push_button(rgb(0x202020), True), push_button(rgb(0xC8C8C8), False),
               push_button(rgb(0x2A2A2A), False)]
    for face, plate in [(rgb(0x10B010), False), (rgb(0xE8C010), False), (rgb(0xD01010), False),
                        (rgb(0xECECEC), False), (rgb(0x3A3A3A), False), (rgb(0x3A3A3A), True)]:
        states.append(lamp_button(face, plate))
    states += [thin_track_lines(), bars_and_fans(), arrows(), bars_with_arrows(), diagonal_marks(),
               double_dots(), mast_dots(), corner_dots(), olive_discs(), dots_with_dashes(),
               bars_with_diagonals(), diagonals_with_marks(), diagonals_with_double_lines(),
               dots_beside_lines()]
    counts = [len(s) for s in states]
    if counts != FRAME_COUNTS:
        raise SystemExit("frame counts differ: %r" % counts)
    return states


def pictures_stream(states):
    """ImageWidth, ImageHeight, the states; each frame a BMP file and its transparency."""
    out = bytearray(struct.pack("<iii", SIZE, SIZE, len(states)))
    for frames in states:
        out += struct.pack("<i", len(frames))
        for f in frames:
            out += bmp24(f)
            # Transparent colour white (with $02000000 added), fixed mode, transparent.
            out += struct.pack("<Iii", 0x02FFFFFF, 1, 1)
    return bytes(out)


def contact_sheet(states, scale=3):
    cell = SIZE * scale + 4
    label = 34
    sheet = Canvas(label + 16 * cell, len(states) * cell, rgb(0x5A6470))
    for s, frames in enumerate(states):
        for i, ch in enumerate(str(s).rjust(2)):
            for col, row in dotglyphs.glyph_dots(ch):
                sheet.rect(3 + i * 12 + col * 2, s * cell + 6 + row * 2,
                           4 + i * 12 + col * 2, s * cell + 7 + row * 2, NEAR_WHITE)
        for f, frame in enumerate(frames):
            x0 = label + f * cell + 2
            y0 = s * cell + 2
            for y in range(SIZE):
                for x in range(SIZE):
                    p = frame.px[y][x]
                    if p == WHITE:
                        # Transparent pixels as a light checker board.
                        p = rgb(0xE6E6E6) if ((x // 2 + y // 2) % 2) else rgb(0xFAFAFA)
                    sheet.rect(x0 + x * scale, y0 + y * scale, x0 + x * scale + scale - 1,
                               y0 + y * scale + scale - 1, p)
    return sheet


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    states = build_states()
    write_file(sys.argv[1], pictures_stream(states))
    write_file(sys.argv[2], png(contact_sheet(states)))


if __name__ == "__main__":
    main()

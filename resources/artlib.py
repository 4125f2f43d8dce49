"""Small drawing canvas and file writers for the art generators (standard library only)."""

import math
import struct
import zlib

WHITE = (255, 255, 255)
BLACK = (0, 0, 0)


def rgb(value):
    """(r, g, b) from a 0xRRGGBB number."""
    return ((value >> 16) & 255, (value >> 8) & 255, value & 255)


def mix(a, b, t):
    """The colour a fraction t of the way from a to b."""
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


class Canvas:
    """A w x h grid of (r, g, b) pixels; (0, 0) is the top left."""

    def __init__(self, w, h, fill=WHITE):
        self.w = w
        self.h = h
        self.px = [[fill] * w for _ in range(h)]

    def inside(self, x, y):
        return 0 <= x < self.w and 0 <= y < self.h

    def set(self, x, y, c):
        if self.inside(x, y):
            self.px[y][x] = c

    def get(self, x, y):
        return self.px[y][x] if self.inside(x, y) else None

    def rect(self, x0, y0, x1, y1, c):
        """Filled rectangle, both corners included."""
        for y in range(min(y0, y1), max(y0, y1) + 1):
            for x in range(min(x0, x1), max(x0, x1) + 1):
                self.set(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        """Outline of a rectangle, both corners included."""
        for x in range(x0, x1 + 1):
            self.set(x, y0, c)
            self.set(x, y1, c)
        for y in range(y0, y1 + 1):
            self.set(x0, y, c)
            self.set(x1, y, c)

    def line(self, x0, y0, x1, y1, c, width=1):
        """Bresenham line with both ends drawn; width > 1 stamps a square brush."""
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx = 1 if x0 < x1 else -1
        sy = 1 if y0 < y1 else -1
        err = dx + dy
        x, y = x0, y0
        lo = -((width - 1) // 2)
        hi = width // 2
        while True:
            for oy in range(lo, hi + 1):
                for ox in range(lo, hi + 1):
                    self.set(x + ox, y + oy, c)
            if x == x1 and y == y1:
                break
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x += sx
            if e2 <= dx:
                err += dx
                y += sy

    def disc(self, cx, cy, r, c):
        """Filled disc around a centre that may lie between pixels."""
        for y in range(int(math.floor(cy - r)) - 1, int(math.ceil(cy + r)) + 2):
            for x in range(int(math.floor(cx - r)) - 1, int(math.ceil(cx + r)) + 2):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r + 1e-9:
                    self.set(x, y, c)

    def ring(self, cx, cy, r_out, r_in, c):
        for y in range(int(math.floor(cy - r_out)) - 1, int(math.ceil(cy + r_out)) + 2):
            for x in range(int(math.floor(cx - r_out)) - 1, int(math.ceil(cx + r_out)) + 2):
                d = (x - cx) ** 2 + (y - cy) ** 2
                if r_in * r_in < d <= r_out * r_out + 1e-9:
                    self.set(x, y, c)

    def polygon(self, points, c):
        """Filled polygon by pixel centres (even-odd rule)."""
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        for y in range(int(math.floor(min(ys))), int(math.ceil(max(ys))) + 1):
            for x in range(int(math.floor(min(xs))), int(math.ceil(max(xs))) + 1):
                if point_in_polygon(x + 0.5, y + 0.5, points):
                    self.set(x, y, c)

    def pixels(self, pts, c):
        for x, y in pts:
            self.set(x, y, c)

    def blit(self, src, x0, y0, skip=None):
        for y in range(src.h):
            for x in range(src.w):
                p = src.px[y][x]
                if p != skip:
                    self.set(x0 + x, y0 + y, p)


def point_in_polygon(x, y, pts):
    inside = False
    n = len(pts)
    for i in range(n):
        x1, y1 = pts[i]
        x2, y2 = pts[(i + 1) % n]
        if (y1 > y) != (y2 > y):
            xc = x1 + (y - y1) * (x2 - x1) / (y2 - y1)
            if x < xc:
                inside = not inside
    return inside


def bmp24(canvas):
    """A complete 24-bit Windows BMP: file header, 40-byte info header, bottom-up rows padded to 4."""
    row_bytes = (canvas.w * 3 + 3) & ~3
    image_size = row_bytes * canvas.h
    offset = 14 + 40
    out = bytearray()
    out += b"BM" + struct.pack("<IHHI", offset + image_size, 0, 0, offset)
    out += struct.pack("<IiiHHIIiiII", 40, canvas.w, canvas.h, 1, 24, 0, image_size, 0, 0, 0, 0)
    for y in range(canvas.h - 1, -1, -1):
        row = bytearray()
        for r, g, b in canvas.px[y]:
            row += bytes((b, g, r))
        row += b"\0" * (row_bytes - len(row))
        out += row
    return bytes(out)


def png(canvas):
    """An RGB PNG of the canvas."""
    raw = bytearray()
    for row in canvas.px:
        raw.append(0)
        for r, g, b in row:
            raw += bytes((r, g, b))

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", canvas.w, canvas.h, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + chunk(b"IEND", b""))


def write_file(path, data):
    with open(path, "wb") as f:
        f.write(data)

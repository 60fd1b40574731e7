#!/usr/bin/env python3
"""Draws the program's small icons (tray, window, tool bar, menus, roll-up menu, list rows, style arrows).

Python standard library only: a tiny anti-aliased rasteriser (supersampled shape tests) and a PNG writer.
Every glyph is drawn in a 16-unit design square and rendered at 16 x 16 or 32 x 32 (roll-up menu) pixels,
so the two sizes match. Run from anywhere; writes into the folder of this script.

    python3 make-icons.py
"""

import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# The program's calm palette: slate ink, misty teal, paper, wood and a seal red used sparingly.
INK = (0x2E, 0x4A, 0x56)
TEAL = (0x3D, 0x7C, 0x7A)
TEAL_DARK = (0x28, 0x57, 0x56)
TEAL_LIGHT = (0x8F, 0xB9, 0xB4)
BLUE = (0x4A, 0x74, 0xA0)
BLUE_DARK = (0x2F, 0x4F, 0x74)
BLUE_LIGHT = (0xA9, 0xC3, 0xDC)
PAPER = (0xF7, 0xF3, 0xE8)
PAPER_EDGE = (0xD9, 0xD0, 0xBC)
WOOD = (0x8B, 0x6B, 0x4E)
WOOD_DARK = (0x5E, 0x47, 0x33)
WOOD_LIGHT = (0xC2, 0xA3, 0x7E)
GREEN = (0x4E, 0x8A, 0x4B)
GREEN_DARK = (0x33, 0x62, 0x31)
GOLD = (0xD2, 0xA6, 0x3E)
GOLD_DARK = (0x96, 0x6F, 0x1E)
GOLD_LIGHT = (0xF1, 0xD8, 0x8E)
RED = (0xB0, 0x46, 0x3A)
RED_DARK = (0x7E, 0x2C, 0x24)
ORANGE = (0xD0, 0x84, 0x36)
ORANGE_DARK = (0x94, 0x57, 0x1C)
GREY = (0x8C, 0x93, 0x96)
GREY_DARK = (0x5C, 0x63, 0x66)
GREY_LIGHT = (0xC9, 0xCE, 0xCF)
WHITE = (0xFF, 0xFF, 0xFF)
PLUM = (0x7A, 0x5C, 0x8E)
PLUM_DARK = (0x55, 0x3D, 0x66)


# ---------------------------------------------------------------- shapes (design units, 16 = icon side)

class Shape:
    def bbox(self):
        raise NotImplementedError

    def contains(self, x, y):
        raise NotImplementedError

    def __sub__(self, other):
        return Diff(self, other)

    def __or__(self, other):
        return Union(self, other)

    def __and__(self, other):
        return Inter(self, other)


class Rect(Shape):
    """Axis-aligned rectangle with optional rounded corners."""

    def __init__(self, x0, y0, x1, y1, r=0.0):
        self.x0, self.y0, self.x1, self.y1, self.r = x0, y0, x1, y1, r

    def bbox(self):
        return self.x0, self.y0, self.x1, self.y1

    def contains(self, x, y):
        if not (self.x0 <= x < self.x1 and self.y0 <= y < self.y1):
            return False
        r = self.r
        if r <= 0:
            return True
        cx = min(max(x, self.x0 + r), self.x1 - r)
        cy = min(max(y, self.y0 + r), self.y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


class Ellipse(Shape):
    def __init__(self, cx, cy, rx, ry=None):
        self.cx, self.cy, self.rx, self.ry = cx, cy, rx, (rx if ry is None else ry)

    def bbox(self):
        return self.cx - self.rx, self.cy - self.ry, self.cx + self.rx, self.cy + self.ry

    def contains(self, x, y):
        return ((x - self.cx) / self.rx) ** 2 + ((y - self.cy) / self.ry) ** 2 <= 1.0


class Poly(Shape):
    """Polygon, non-zero winding."""

    def __init__(self, *pts):
        self.pts = list(pts)

    def bbox(self):
        xs = [p[0] for p in self.pts]
        ys = [p[1] for p in self.pts]
        return min(xs), min(ys), max(xs), max(ys)

    def contains(self, x, y):
        wn = 0
        n = len(self.pts)
        for i in range(n):
            x0, y0 = self.pts[i]
            x1, y1 = self.pts[(i + 1) % n]
            if y0 <= y:
                if y1 > y and (x1 - x0) * (y - y0) - (x - x0) * (y1 - y0) > 0:
                    wn += 1
            elif y1 <= y and (x1 - x0) * (y - y0) - (x - x0) * (y1 - y0) < 0:
                wn -= 1
        return wn != 0


class Line(Shape):
    """A stroke between two points with round or square ends."""

    def __init__(self, x0, y0, x1, y1, w=1.0, cap="round"):
        self.x0, self.y0, self.x1, self.y1, self.w, self.cap = x0, y0, x1, y1, w, cap

    def bbox(self):
        h = self.w
        return (min(self.x0, self.x1) - h, min(self.y0, self.y1) - h,
                max(self.x0, self.x1) + h, max(self.y0, self.y1) + h)

    def contains(self, x, y):
        dx, dy = self.x1 - self.x0, self.y1 - self.y0
        ll = dx * dx + dy * dy
        t = 0.0 if ll == 0 else ((x - self.x0) * dx + (y - self.y0) * dy) / ll
        if self.cap == "butt" and (t < 0 or t > 1):
            return False
        t = min(max(t, 0.0), 1.0)
        px, py = self.x0 + t * dx, self.y0 + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= (self.w / 2) ** 2


class Arc(Shape):
    """Ring sector: radius r, stroke width w, from angle a0 to a1 (degrees, 0 = east, clockwise on screen)."""

    def __init__(self, cx, cy, r, w, a0, a1, round_caps=True):
        self.cx, self.cy, self.r, self.w, self.a0, self.a1 = cx, cy, r, w, a0, a1
        self.round_caps = round_caps

    def bbox(self):
        e = self.r + self.w
        return self.cx - e, self.cy - e, self.cx + e, self.cy + e

    def _cap(self, a):
        rad = math.radians(a)
        return self.cx + self.r * math.cos(rad), self.cy + self.r * math.sin(rad)

    def contains(self, x, y):
        d = math.hypot(x - self.cx, y - self.cy)
        if abs(d - self.r) <= self.w / 2:
            a = math.degrees(math.atan2(y - self.cy, x - self.cx)) % 360
            a0 = self.a0 % 360
            span = (self.a1 - self.a0) % 360 or 360
            if (a - a0) % 360 <= span:
                return True
        if self.round_caps:
            for a in (self.a0, self.a1):
                px, py = self._cap(a)
                if (x - px) ** 2 + (y - py) ** 2 <= (self.w / 2) ** 2:
                    return True
        return False


class Wedge(Shape):
    """Pie slice from angle a0 to a1 (degrees, clockwise on screen)."""

    def __init__(self, cx, cy, r, a0, a1):
        self.cx, self.cy, self.r, self.a0, self.a1 = cx, cy, r, a0, a1

    def bbox(self):
        return self.cx - self.r, self.cy - self.r, self.cx + self.r, self.cy + self.r

    def contains(self, x, y):
        if (x - self.cx) ** 2 + (y - self.cy) ** 2 > self.r ** 2:
            return False
        a = math.degrees(math.atan2(y - self.cy, x - self.cx)) % 360
        return (a - self.a0 % 360) % 360 <= (self.a1 - self.a0) % 360


class Gear(Shape):
    def __init__(self, cx, cy, r_out, r_in, teeth, hole):
        self.cx, self.cy, self.ro, self.ri, self.n, self.hole = cx, cy, r_out, r_in, teeth, hole

    def bbox(self):
        return self.cx - self.ro, self.cy - self.ro, self.cx + self.ro, self.cy + self.ro

    def contains(self, x, y):
        d = math.hypot(x - self.cx, y - self.cy)
        if d < self.hole:
            return False
        a = math.atan2(y - self.cy, x - self.cx) / (2 * math.pi) * self.n % 1.0
        limit = self.ro if 0.25 <= a < 0.75 else self.ri
        return d <= limit


class Diff(Shape):
    def __init__(self, a, b):
        self.a, self.b = a, b

    def bbox(self):
        return self.a.bbox()

    def contains(self, x, y):
        return self.a.contains(x, y) and not self.b.contains(x, y)


class Union(Shape):
    def __init__(self, a, b):
        self.a, self.b = a, b

    def bbox(self):
        a, b = self.a.bbox(), self.b.bbox()
        return min(a[0], b[0]), min(a[1], b[1]), max(a[2], b[2]), max(a[3], b[3])

    def contains(self, x, y):
        return self.a.contains(x, y) or self.b.contains(x, y)


class Inter(Shape):
    def __init__(self, a, b):
        self.a, self.b = a, b

    def bbox(self):
        return self.a.bbox()

    def contains(self, x, y):
        return self.a.contains(x, y) and self.b.contains(x, y)


def frame(x0, y0, x1, y1, r=0.0, w=1.0):
    """The border of a rectangle, w units wide, inside its edges."""
    return Rect(x0, y0, x1, y1, r) - Rect(x0 + w, y0 + w, x1 - w, y1 - w, max(r - w, 0))


def ring(cx, cy, r, w=1.0):
    return Ellipse(cx, cy, r) - Ellipse(cx, cy, r - w)


# ---------------------------------------------------------------- canvas

class Canvas:
    def __init__(self, px, units=16, ss=6):
        self.w = self.h = px
        self.scale = px / units
        self.ss = ss
        self.buf = [[0.0, 0.0, 0.0, 0.0] for _ in range(px * px)]  # premultiplied RGBA, 0..1

    def fill(self, shape, color, alpha=1.0):
        s, ss = self.scale, self.ss
        x0, y0, x1, y1 = shape.bbox()
        px0 = max(int(math.floor(x0 * s)) - 1, 0)
        py0 = max(int(math.floor(y0 * s)) - 1, 0)
        px1 = min(int(math.ceil(x1 * s)) + 1, self.w)
        py1 = min(int(math.ceil(y1 * s)) + 1, self.h)
        r, g, b = (c / 255.0 for c in color)
        for py in range(py0, py1):
            for px in range(px0, px1):
                hits = 0
                for j in range(ss):
                    uy = (py + (j + 0.5) / ss) / s
                    for i in range(ss):
                        if shape.contains((px + (i + 0.5) / ss) / s, uy):
                            hits += 1
                if not hits:
                    continue
                a = alpha * hits / (ss * ss)
                p = self.buf[py * self.w + px]
                p[0] = r * a + p[0] * (1 - a)
                p[1] = g * a + p[1] * (1 - a)
                p[2] = b * a + p[2] * (1 - a)
                p[3] = a + p[3] * (1 - a)

    def png(self, path):
        raw = bytearray()
        for y in range(self.h):
            raw.append(0)
            for x in range(self.w):
                r, g, b, a = self.buf[y * self.w + x]
                if a <= 0:
                    raw += b"\0\0\0\0"
                    continue
                raw += bytes((round(min(r / a, 1) * 255), round(min(g / a, 1) * 255),
                              round(min(b / a, 1) * 255), round(a * 255)))
        write_png(path, self.w, self.h, bytes(raw))


def write_png(path, w, h, raw_rgba_rows):
    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n"
    data += chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw_rgba_rows, 9))
    data += chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


# ---------------------------------------------------------------- glyph parts

def book(c, x, y, w, h, cover, dark, label=True):
    """A closed book seen from the front: spine band at the left, page block at the right and bottom."""
    c.fill(Rect(x + 1, y + 1, x + w + 1, y + h + 1, 0.5), PAPER_EDGE)  # page block behind the cover
    c.fill(Rect(x + 2, y + h - 1, x + w, y + h), PAPER)                # page edge at the bottom
    c.fill(Rect(x, y, x + w, y + h - 1, 0.5), cover)
    c.fill(frame(x, y, x + w, y + h - 1, 0.5, 1.0), dark)
    c.fill(Rect(x + 1, y + 1, x + 2, y + h - 2), dark, 0.5)            # spine band
    if label and w >= 6:
        c.fill(Rect(x + 3, y + 2, x + w - 2, y + 4), PAPER, 0.9)


def person(c, cx, top, body, dark, scale=1.0):
    s = scale
    c.fill(Rect(cx - 4.6 * s, top + 6.4 * s, cx + 4.6 * s, top + 12.6 * s, 2.8 * s)
           & Rect(cx - 5 * s, top + 6.4 * s, cx + 5 * s, top + 11.4 * s), dark)
    c.fill(Rect(cx - 3.8 * s, top + 7.2 * s, cx + 3.8 * s, top + 12.6 * s, 2.2 * s)
           & Rect(cx - 5 * s, top + 7.2 * s, cx + 5 * s, top + 10.6 * s), body)
    c.fill(Ellipse(cx, top + 3.2 * s, 3.2 * s), dark)
    c.fill(Ellipse(cx, top + 3.2 * s, 2.4 * s), body)


# Badges sit in the lower right corner, centred on a pixel centre so that their one-pixel marks stay sharp
# at 16 x 16; the disc is solid, its rim only a shade darker.
def badge_disc(c, cx, cy, r, color, dark):
    c.fill(Ellipse(cx, cy, r + 0.1), WHITE, 0.9)  # a thin light halo keeps the badge apart from the glyph
    c.fill(Ellipse(cx, cy, r - 0.4), dark)
    c.fill(Ellipse(cx, cy, r - 1.0), color)


def plus_badge(c, cx=12.5, cy=12.5, r=3.6, color=GREEN, dark=GREEN_DARK):
    badge_disc(c, cx, cy, r, color, dark)
    c.fill(Rect(cx - 2.0, cy - 0.5, cx + 2.0, cy + 0.5), WHITE)
    c.fill(Rect(cx - 0.5, cy - 2.0, cx + 0.5, cy + 2.0), WHITE)


def check_badge(c, cx=12.5, cy=12.5, r=3.6, color=GREEN, dark=GREEN_DARK):
    badge_disc(c, cx, cy, r, color, dark)
    c.fill(Line(cx - 1.8, cy - 0.1, cx - 0.5, cy + 1.2, 1.1) | Line(cx - 0.5, cy + 1.2, cx + 1.8, cy - 1.5, 1.1),
           WHITE)


def cross_badge(c, cx=12.5, cy=12.5, r=3.6):
    badge_disc(c, cx, cy, r, RED, RED_DARK)
    c.fill(Line(cx - 1.5, cy - 1.5, cx + 1.5, cy + 1.5, 1.0) | Line(cx - 1.5, cy + 1.5, cx + 1.5, cy - 1.5, 1.0),
           WHITE)


def bang_badge(c, cx=12.5, cy=12.5, r=3.6):
    badge_disc(c, cx, cy, r, RED, RED_DARK)
    c.fill(Rect(cx - 0.5, cy - 2.5, cx + 0.5, cy + 0.5), WHITE)
    c.fill(Rect(cx - 0.5, cy + 1.5, cx + 0.5, cy + 2.5), WHITE)


def star(cx, cy, r_out, r_in, points=5):
    pts = []
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = -math.pi / 2 + i * math.pi / points
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return Poly(*pts)


def arrow_right(x0, y, x1, shaft=1.6, head=2.4, head_len=2.6):
    return Poly((x0, y - shaft / 2), (x1 - head_len, y - shaft / 2), (x1 - head_len, y - head),
                (x1, y), (x1 - head_len, y + head), (x1 - head_len, y + shaft / 2), (x0, y + shaft / 2))


def arrow_left(x0, y, x1, shaft=1.6, head=2.4, head_len=2.6):
    """Points to x0."""
    return Poly((x1, y - shaft / 2), (x0 + head_len, y - shaft / 2), (x0 + head_len, y - head),
                (x0, y), (x0 + head_len, y + head), (x0 + head_len, y + shaft / 2), (x1, y + shaft / 2))


def arrow_down(x, y0, y1, shaft=1.6, head=2.4, head_len=2.6):
    return Poly((x - shaft / 2, y0), (x + shaft / 2, y0), (x + shaft / 2, y1 - head_len), (x + head, y1 - head_len),
                (x, y1), (x - head, y1 - head_len), (x - shaft / 2, y1 - head_len))


def arrow_up(x, y0, y1, shaft=1.6, head=2.4, head_len=2.6):
    """Points to y0."""
    return Poly((x - shaft / 2, y1), (x + shaft / 2, y1), (x + shaft / 2, y0 + head_len), (x + head, y0 + head_len),
                (x, y0), (x - head, y0 + head_len), (x - shaft / 2, y0 + head_len))


def outlined(c, shape, fill, dark, grow=0.75):
    """Fill a shape with a dark rim by drawing a grown copy below it (only for polygons)."""
    if isinstance(shape, Poly):
        cx = sum(p[0] for p in shape.pts) / len(shape.pts)
        cy = sum(p[1] for p in shape.pts) / len(shape.pts)
        big = []
        for x, y in shape.pts:
            d = math.hypot(x - cx, y - cy) or 1
            big.append((x + (x - cx) / d * grow, y + (y - cy) / d * grow))
        c.fill(Poly(*big), dark)
    c.fill(shape, fill)


def coin(c, cx, cy, r):
    c.fill(Ellipse(cx, cy, r), GOLD_DARK)
    c.fill(Ellipse(cx, cy, r - 0.8), GOLD)
    c.fill(ring(cx, cy, r - 1.6, 0.5), GOLD_LIGHT, 0.8)
    if c.w < 32:  # too small for a sign: a bright rim and a slot are enough
        c.fill(Rect(cx - 0.6, cy - r + 2.2, cx + 0.6, cy + r - 2.2, 0.5), GOLD_DARK)
        return
    # the yen/yuan sign
    k = r / 5.0
    c.fill(Line(cx - 1.7 * k, cy - 2.2 * k, cx, cy - 0.2 * k, 0.9 * k)
           | Line(cx + 1.7 * k, cy - 2.2 * k, cx, cy - 0.2 * k, 0.9 * k)
           | Line(cx, cy - 0.2 * k, cx, cy + 2.6 * k, 0.9 * k, "butt")
           | Rect(cx - 1.6 * k, cy + 0.2 * k, cx + 1.6 * k, cy + 0.9 * k)
           | Rect(cx - 1.6 * k, cy + 1.4 * k, cx + 1.6 * k, cy + 2.1 * k), GOLD_DARK)


def paper_sheet(c, x0, y0, x1, y1, fold=3.0):
    outline = Poly((x0, y0), (x1 - fold, y0), (x1, y0 + fold), (x1, y1), (x0, y1))
    c.fill(outline, GREY_DARK)
    inner = Poly((x0 + 0.8, y0 + 0.8), (x1 - fold - 0.3, y0 + 0.8), (x1 - 0.8, y0 + fold + 0.3),
                 (x1 - 0.8, y1 - 0.8), (x0 + 0.8, y1 - 0.8))
    c.fill(inner, WHITE)
    c.fill(Poly((x1 - fold, y0), (x1 - fold, y0 + fold), (x1, y0 + fold)), GREY_LIGHT)


def clock_face(c, cx, cy, r, rim, face=WHITE):
    c.fill(Ellipse(cx, cy, r), rim)
    c.fill(Ellipse(cx, cy, r - 1.0), face)
    c.fill(Line(cx, cy, cx, cy - r + 2.4, 1.0) | Line(cx, cy, cx + r - 3.0, cy + 0.4, 1.0), INK)


# ---------------------------------------------------------------- glyphs (one per function)

def g_app(c):
    """The shop's mark: a teal book with a white mountain on its cover (青岚: blue-green mountain mist)."""
    c.fill(Rect(2.0, 2.2, 14.6, 15.2, 1.0), PAPER_EDGE)
    c.fill(Rect(2.6, 13.6, 14.0, 14.6), PAPER)
    c.fill(Rect(1.4, 1.0, 13.6, 14.0, 1.0), TEAL_DARK)
    c.fill(Rect(2.2, 1.8, 12.8, 13.2, 0.6), TEAL)
    c.fill(Rect(2.2, 1.8, 3.8, 13.2), TEAL_DARK, 0.6)
    c.fill(Poly((4.8, 10.8), (7.6, 5.4), (9.2, 7.8), (10.2, 6.6), (12.2, 10.8)), WHITE, 0.95)
    c.fill(Rect(4.6, 11.4, 12.2, 12.0), WHITE, 0.6)


def g_new_book(c):
    book(c, 1, 1, 10, 13, TEAL, TEAL_DARK)
    plus_badge(c)


def g_new_member(c):
    person(c, 6.5, 1.0, BLUE_LIGHT, BLUE_DARK)
    plus_badge(c)


def g_password(c):
    """A key: for passwords and logging in."""
    c.fill(Ellipse(5.0, 6.0, 3.9), GOLD_DARK)
    c.fill(Ellipse(5.0, 6.0, 3.1), GOLD)
    c.fill(Ellipse(4.4, 5.4, 1.1), WHITE)
    c.fill(Line(7.4, 8.4, 13.4, 14.4, 2.6, "round"), GOLD_DARK)
    c.fill(Line(7.6, 8.6, 13.2, 14.2, 1.2, "round"), GOLD)
    c.fill(Line(10.2, 12.4, 11.6, 11.0, 1.6, "butt") | Line(12.2, 14.4, 13.8, 12.8, 1.6, "butt"), GOLD_DARK)


def g_rental(c):
    """A book between two arrows: lent out and brought back."""
    book(c, 0, 1, 8, 14, WOOD, WOOD_DARK, label=False)
    outlined(c, arrow_right(7.0, 5.0, 15.8, 1.8, 2.8, 3.0), ORANGE, ORANGE_DARK, 0.7)
    outlined(c, arrow_left(6.2, 11.6, 15.0, 1.8, 2.8, 3.0), TEAL, TEAL_DARK, 0.7)


def g_top_up(c):
    """A purse card with a coin: the member's prepaid account."""
    c.fill(Rect(0.8, 3.4, 13.6, 12.2, 1.4), PLUM_DARK)
    c.fill(Rect(1.6, 4.2, 12.8, 11.4, 0.8), PLUM)
    c.fill(Rect(1.6, 5.8, 12.8, 7.2), PLUM_DARK, 0.8)
    coin(c, 11.0, 11.0, 4.6)


def g_book_list(c):
    """A shelf of books."""
    c.fill(Rect(0.8, 13.0, 15.2, 15.0, 0.4), WOOD_DARK)
    c.fill(Rect(1.2, 13.2, 14.8, 14.0), WOOD_LIGHT)
    spines = [(1.4, 4.0, 3.6, TEAL, TEAL_DARK), (4.0, 2.0, 3.0, RED, RED_DARK), (7.4, 5.0, 3.2, BLUE, BLUE_DARK)]
    for x, top, w, col, dark in spines:
        c.fill(Rect(x, top, x + w, 13.0, 0.4), dark)
        c.fill(Rect(x + 0.7, top + 0.7, x + w - 0.7, 12.6), col)
        c.fill(Rect(x + 0.7, top + 2.0, x + w - 0.7, top + 2.7), PAPER, 0.7)
    # a leaning book
    lean = Poly((11.0, 13.0), (13.6, 13.0), (15.4, 4.6), (12.8, 4.0))
    c.fill(lean, GREEN_DARK)
    c.fill(Poly((11.9, 12.4), (13.0, 12.4), (14.5, 5.1), (13.3, 4.9)), GREEN)


def g_member_list(c):
    person(c, 10.6, 0.6, TEAL_LIGHT, TEAL_DARK, 0.85)
    person(c, 6.0, 2.8, BLUE_LIGHT, BLUE_DARK, 1.0)


def g_rental_list(c):
    """A clipboard with lines."""
    c.fill(Rect(2.0, 2.0, 14.0, 15.4, 1.0), WOOD_DARK)
    c.fill(Rect(2.8, 2.8, 13.2, 14.6, 0.6), WOOD_LIGHT)
    c.fill(Rect(3.8, 3.6, 12.2, 14.0), WHITE)
    c.fill(Rect(5.4, 0.8, 10.6, 4.0, 0.8), GREY_DARK)
    c.fill(Rect(6.2, 1.6, 9.8, 3.2, 0.4), GREY_LIGHT)
    for y in (6.0, 8.4, 10.8):
        c.fill(Rect(4.8, y, 6.0, y + 1.2), ORANGE)
        c.fill(Rect(6.8, y + 0.2, 11.4, y + 1.0), GREY_DARK)


def g_profit(c):
    """A pie chart, as the profit window shows."""
    c.fill(Ellipse(7.6, 8.4, 6.8), GREY_DARK)
    c.fill(Wedge(7.6, 8.4, 6.0, -90, 40), TEAL)
    c.fill(Wedge(7.6, 8.4, 6.0, 40, 170), BLUE_LIGHT)
    c.fill(Wedge(7.6, 8.4, 6.0, 170, 270), GOLD)
    c.fill(Wedge(9.0, 7.0, 6.2, -90, 0) - Ellipse(9.0, 7.0, 0.01), GREY_DARK)
    c.fill(Wedge(9.0, 7.0, 5.4, -88, -2), ORANGE)


def g_reminder(c):
    """A bell."""
    body = Poly((4.0, 11.6), (4.4, 6.6), (5.4, 4.2), (8.0, 3.0), (10.6, 4.2), (11.6, 6.6), (12.0, 11.6),
                (13.6, 13.0), (2.4, 13.0))
    outlined(c, body, GOLD, GOLD_DARK, 0.8)
    c.fill(Rect(2.4, 12.2, 13.6, 13.4, 0.4), GOLD_DARK)
    c.fill(Ellipse(8.0, 14.2, 1.6), GOLD_DARK)
    c.fill(Ellipse(8.0, 2.6, 1.1), GOLD_DARK)
    c.fill(Line(6.2, 5.6, 5.6, 9.6, 0.8), GOLD_LIGHT)


def g_settle(c):
    """An open ledger with a tick: settling the books of account."""
    left = Poly((0.8, 3.4), (7.6, 4.4), (7.6, 14.4), (0.8, 13.4))
    right = Poly((8.4, 4.4), (15.2, 3.4), (15.2, 13.4), (8.4, 14.4))
    c.fill(Poly((0.2, 4.0), (8.0, 5.2), (15.8, 4.0), (15.8, 14.2), (8.0, 15.4), (0.2, 14.2)), WOOD_DARK)
    c.fill(left, PAPER)
    c.fill(right, PAPER)
    for i, y in enumerate((6.6, 8.6, 10.6)):
        c.fill(Line(2.0, y - 0.15 * i + 0.1, 6.6, y + 0.5 - 0.15 * i, 0.6, "butt"), GREY, 0.9)
    c.fill(Line(9.8, 9.0, 11.4, 11.0, 1.5) | Line(11.4, 11.0, 14.2, 6.4, 1.5), GREEN_DARK)


def g_away(c):
    """A cup of tea: away from the counter for a moment."""
    c.fill(Ellipse(7.0, 14.0, 6.4, 1.3), WOOD_DARK)
    cup = Rect(2.4, 6.4, 11.6, 15.0, 3.6) & Rect(2.4, 6.4, 11.6, 13.2)
    c.fill(cup, TEAL_DARK)
    c.fill(Rect(3.2, 7.2, 10.8, 14.2, 3.0) & Rect(3.2, 7.2, 10.8, 12.6), TEAL)
    c.fill(Rect(3.2, 7.2, 10.8, 8.2), TEAL_LIGHT)
    c.fill(Arc(12.2, 9.4, 1.9, 1.1, -90, 90), TEAL_DARK)
    c.fill(Arc(5.2, 3.4, 1.4, 0.9, 90, 270, True), GREY, 0.8)
    c.fill(Arc(8.6, 3.2, 1.4, 0.9, -90, 90, True), GREY, 0.8)


def g_exit(c):
    """A power switch."""
    c.fill(Arc(8.0, 8.6, 5.4, 2.6, -55, 235), RED_DARK)
    c.fill(Arc(8.0, 8.6, 5.4, 1.2, -55, 235), RED)
    c.fill(Line(8.0, 1.6, 8.0, 8.4, 2.8), RED_DARK)
    c.fill(Line(8.0, 2.0, 8.0, 8.0, 1.4), RED)


def g_relogin(c):
    """A person with a turning arrow: log in again."""
    person(c, 6.4, 1.4, BLUE_LIGHT, BLUE_DARK, 0.95)
    c.fill(Arc(11.6, 11.2, 3.0, 1.3, 200, 110, True), TEAL_DARK)
    c.fill(Poly((8.2, 10.2), (10.6, 10.2), (9.4, 12.6)), TEAL_DARK)


def g_settings(c):
    c.fill(Gear(8.0, 8.0, 7.2, 5.6, 8, 0.0), GREY_DARK)
    c.fill(Gear(8.0, 8.0, 6.4, 4.8, 8, 0.0) - Ellipse(8.0, 8.0, 2.6), GREY_LIGHT)
    c.fill(ring(8.0, 8.0, 3.2, 0.8), GREY_DARK)


def g_backup(c):
    """A box receiving a downward arrow."""
    c.fill(Rect(1.0, 8.4, 15.0, 15.2, 1.0), WOOD_DARK)
    c.fill(Rect(1.8, 9.2, 14.2, 14.4, 0.5), WOOD_LIGHT)
    c.fill(Rect(5.4, 10.8, 10.6, 12.0, 0.4), WOOD_DARK)
    outlined(c, arrow_down(8.0, 0.8, 9.6, 2.2, 3.4, 3.2), TEAL, TEAL_DARK, 0.7)


def g_restore(c):
    """A box giving an upward arrow back."""
    c.fill(Rect(1.0, 8.4, 15.0, 15.2, 1.0), WOOD_DARK)
    c.fill(Rect(1.8, 9.2, 14.2, 14.4, 0.5), WOOD_LIGHT)
    c.fill(Rect(5.4, 10.8, 10.6, 12.0, 0.4), WOOD_DARK)
    outlined(c, arrow_up(8.0, 0.8, 9.6, 2.2, 3.4, 3.2), BLUE, BLUE_DARK, 0.7)


def g_help(c):
    c.fill(Ellipse(8.0, 8.0, 7.4), BLUE_DARK)
    c.fill(Ellipse(8.0, 8.0, 6.6), BLUE)
    c.fill(Arc(8.0, 6.2, 2.4, 1.5, 180, 60, True) | Line(9.2, 8.3, 8.0, 9.6, 1.5) | Line(8.0, 9.6, 8.0, 10.2, 1.5),
           WHITE)
    c.fill(Ellipse(8.0, 12.4, 0.95), WHITE)


def g_about(c):
    c.fill(Ellipse(8.0, 8.0, 7.4), TEAL_DARK)
    c.fill(Ellipse(8.0, 8.0, 6.6), TEAL)
    c.fill(Ellipse(8.0, 4.6, 1.05), WHITE)
    c.fill(Rect(7.1, 6.8, 8.9, 12.4, 0.4), WHITE)
    c.fill(Rect(6.2, 11.6, 9.8, 12.6, 0.3), WHITE)


def g_show(c):
    """A window: show the program again (tray menu)."""
    c.fill(Rect(1.0, 2.0, 15.0, 14.0, 1.0), BLUE_DARK)
    c.fill(Rect(1.8, 5.0, 14.2, 13.2, 0.3), WHITE)
    c.fill(Rect(1.8, 2.8, 14.2, 4.6), BLUE)
    c.fill(Rect(3.0, 6.6, 7.0, 11.8), BLUE_LIGHT)
    for y in (6.8, 8.6, 10.4):
        c.fill(Rect(8.0, y, 13.0, y + 0.9), GREY)


def g_export(c):
    """A sheet of rows and columns with an arrow leaving it: a list written out to a spreadsheet file."""
    c.fill(Rect(0.8, 1.2, 11.4, 14.8, 0.8), GREY_DARK)
    c.fill(Rect(1.6, 2.0, 10.6, 14.0, 0.4), PAPER)
    c.fill(Rect(1.6, 2.0, 10.6, 4.4), TEAL_LIGHT)
    for y in (6.6, 9.0, 11.4):
        c.fill(Rect(1.6, y, 10.6, y + 0.6), GREY_LIGHT)
    c.fill(Rect(4.8, 2.0, 5.4, 14.0), GREY_LIGHT)
    outlined(c, arrow_right(6.6, 10.2, 15.6, 2.0, 3.0, 3.2), GREEN, GREEN_DARK, 0.7)


def g_day_takings(c):
    """A till with its drawer out and coins in it: the day's cash."""
    c.fill(Rect(1.0, 2.4, 15.0, 10.0, 0.8), GREY_DARK)
    c.fill(Rect(1.8, 3.2, 14.2, 9.2, 0.4), GREY_LIGHT)
    c.fill(Rect(4.0, 4.6, 12.0, 6.6, 0.3), TEAL_DARK)
    c.fill(Rect(0.4, 10.0, 15.6, 15.0, 0.6), WOOD_DARK)
    c.fill(Rect(1.2, 10.8, 14.8, 14.2, 0.4), WOOD_LIGHT)
    for x in (4.6, 8.0, 11.4):
        c.fill(Ellipse(x, 12.5, 1.7), GOLD_DARK)
        c.fill(Ellipse(x, 12.5, 1.15), GOLD)


def g_import(c):
    """A sheet of rows and columns with an arrow coming into it: a shop's spreadsheet read into the program."""
    c.fill(Rect(4.6, 1.2, 15.2, 14.8, 0.8), GREY_DARK)
    c.fill(Rect(5.4, 2.0, 14.4, 14.0, 0.4), PAPER)
    c.fill(Rect(5.4, 2.0, 14.4, 4.4), TEAL_LIGHT)
    for y in (6.6, 9.0, 11.4):
        c.fill(Rect(5.4, y, 14.4, y + 0.6), GREY_LIGHT)
    c.fill(Rect(10.6, 2.0, 11.2, 14.0), GREY_LIGHT)
    outlined(c, arrow_right(0.4, 10.2, 9.4, 2.0, 3.0, 3.2), BLUE, BLUE_DARK, 0.7)


def g_labels(c):
    """A sticky label with barcode bars and a line of digits below them: the books' barcode labels."""
    c.fill(Rect(0.8, 2.8, 15.2, 13.2, 1.4), GREY_DARK)
    c.fill(Rect(1.6, 3.6, 14.4, 12.4, 0.9), PAPER)
    c.fill(Ellipse(3.4, 5.4, 0.8), GREY_LIGHT)  # the hole the label is hung by
    x = 3.2
    for w in (0.6, 0.4, 1.0, 0.4, 0.6, 1.0, 0.4, 0.6, 0.4, 1.0, 0.6, 0.4):
        c.fill(Rect(x, 5.0 if x > 4.4 else 6.6, x + w, 10.0), INK)
        x += w + 0.45
    c.fill(Rect(3.2, 10.8, 12.8, 11.6), GREY)


def g_cards(c):
    """A member's card: a person on the left, lines of text and a barcode strip on the right."""
    c.fill(Rect(0.4, 2.6, 15.6, 13.4, 1.4), BLUE_DARK)
    c.fill(Rect(1.2, 3.4, 14.8, 12.6, 0.9), BLUE_LIGHT)
    c.fill(Rect(1.2, 3.4, 14.8, 5.2), BLUE)
    c.fill(Rect(2.4, 6.2, 6.8, 11.6, 0.5), WHITE)
    person(c, 4.6, 5.8, BLUE_LIGHT, BLUE_DARK, 0.42)
    c.fill(Rect(8.0, 6.6, 13.6, 7.4), BLUE_DARK)
    c.fill(Rect(8.0, 8.4, 12.4, 9.0), BLUE_DARK, 0.7)
    x = 8.0
    for w in (0.4, 0.7, 0.4, 0.4, 0.8, 0.4, 0.6):
        c.fill(Rect(x, 10.0, x + w, 11.8), INK)
        x += w + 0.35


def g_stocktaking(c):
    """A clipboard with a list ticked off line by line, a scanner's red line across its foot: counting the shelves."""
    c.fill(Rect(2.0, 1.6, 14.0, 15.4, 1.0), WOOD_DARK)
    c.fill(Rect(2.8, 2.4, 13.2, 14.6, 0.6), WOOD_LIGHT)
    c.fill(Rect(3.8, 3.4, 12.2, 14.0, 0.3), PAPER)
    c.fill(Rect(5.6, 0.8, 10.4, 3.4, 0.8), GREY_DARK)  # the clip
    c.fill(Rect(6.4, 1.6, 9.6, 2.8, 0.4), GREY_LIGHT)
    for y in (5.6, 8.2):
        c.fill(Line(4.6, y, 5.6, y + 1.0, 0.8) | Line(5.6, y + 1.0, 7.0, y - 0.8, 0.8), GREEN_DARK)
        c.fill(Rect(7.8, y - 0.1, 11.4, y + 0.7), GREY)
    c.fill(Rect(7.8, 10.7, 11.4, 11.5), GREY)
    c.fill(Line(1.0, 12.4, 15.0, 12.4, 0.9), RED, 0.85)


# rows of the lists
def r_book_new(c):
    book(c, 1, 2, 10, 13, GREEN, GREEN_DARK)
    c.fill(star(12.4, 4.0, 3.8, 1.7), GOLD_DARK)
    c.fill(star(12.4, 4.1, 2.8, 1.2), GOLD_LIGHT)


def r_book_old(c):
    book(c, 2, 1, 11, 14, WOOD_LIGHT, WOOD_DARK)
    c.fill(Poly((10.4, 1.0), (13.0, 1.0), (13.0, 3.6)), WOOD_DARK, 0.8)  # a worn corner
    c.fill(Line(5.4, 7.6, 9.6, 7.6, 0.8) | Line(5.4, 9.4, 8.6, 9.4, 0.8), WOOD_DARK, 0.45)


def r_book_in(c):
    book(c, 1, 1, 10, 13, TEAL, TEAL_DARK)
    check_badge(c)


def r_book_out(c):
    book(c, 1, 1, 10, 13, BLUE, BLUE_DARK)
    outlined(c, arrow_right(7.4, 11.4, 15.6, 1.8, 3.0, 3.0), ORANGE, ORANGE_DARK, 0.7)


def r_book_lost(c):
    book(c, 1, 1, 10, 13, GREY_LIGHT, GREY_DARK)
    cross_badge(c)


def r_member(c):
    person(c, 8.0, 1.4, BLUE_LIGHT, BLUE_DARK, 1.05)


def r_rental_out(c):
    clock_face(c, 8.0, 8.0, 7.0, ORANGE_DARK)
    c.fill(ring(8.0, 8.0, 6.0, 0.7), ORANGE, 0.9)


def r_rental_unpaid(c):
    # a book brought back (arrow turning back to the left) that still owes rent
    c.fill(Arc(8.0, 8.0, 4.4, 2.4, 200, 90, False), TEAL_DARK)
    c.fill(Poly((0.6, 4.6), (7.0, 5.4), (2.6, 10.6)), TEAL_DARK)
    c.fill(Line(5.0, 12.4, 8.0, 12.4, 2.4, "butt"), TEAL_DARK)
    bang_badge(c)


def r_rental_settled(c):
    c.fill(Ellipse(8.0, 8.0, 7.2), GREEN_DARK)
    c.fill(Ellipse(8.0, 8.0, 6.3), GREEN)
    c.fill(Line(4.6, 8.2, 7.0, 10.8, 1.8) | Line(7.0, 10.8, 11.6, 5.2, 1.8), WHITE)


def g_generic_9(c):
    g_reminder(c)


TOOLBAR = {  # index in the tool bar's icon list -> glyph
    0: g_new_book, 1: g_new_member, 2: g_password, 3: g_rental, 4: g_top_up, 5: g_book_list,
    6: g_member_list, 7: g_rental_list, 8: g_profit, 9: g_reminder, 10: g_settle, 11: g_away, 12: g_exit,
}

# Menu-only icons. The menus' icons of the tool-bar functions are the tool-bar files under menu names
# (aliases in resources.qrc): new-book, new-member, rental, top-up, book-list, member-list, rental-list,
# profit, reminder, settle, away, exit, password.
MENU_ONLY = {
    "relogin": g_relogin, "settings": g_settings, "backup": g_backup, "restore": g_restore,
    "help": g_help, "about": g_about, "show": g_show, "day-takings": g_day_takings, "export": g_export,
    "import": g_import, "labels": g_labels, "cards": g_cards, "stocktaking": g_stocktaking,
}

ROLLUP = {  # (group, item) -> glyph, in the order of the roll-up menu
    (0, 0): g_rental, (0, 1): g_new_book, (0, 2): g_new_member, (0, 3): g_top_up,
    (1, 0): g_book_list, (1, 1): g_member_list, (1, 2): g_rental_list, (1, 3): g_profit, (1, 4): g_settle,
}

ROWS = [r_book_new, r_book_old, r_book_in, r_book_out, r_book_lost, r_member, r_rental_out, r_rental_unpaid,
        r_rental_settled]


def render(glyph, px, path):
    c = Canvas(px)
    glyph(c)
    c.png(os.path.join(HERE, path))


def style_arrow(direction, px, path):
    """The arrows of the style sheets' drop-down lists (9 x 9) and spin buttons (7 x 7), drawn for their size."""
    c = Canvas(px, units=px)
    h = (px + 1) / 2.0  # the triangle's height
    top = (px - h) / 2.0
    if direction == "down":
        c.fill(Poly((0.0, top), (px, top), (px / 2.0, top + h)), INK)
    else:
        c.fill(Poly((0.0, top + h), (px, top + h), (px / 2.0, top)), INK)
    c.png(os.path.join(HERE, path))


def main():
    render(g_app, 16, "tray.png")
    render(g_app, 32, "app-32.png")
    render(g_app, 48, "app-48.png")
    for i, glyph in TOOLBAR.items():
        render(glyph, 16, "toolbar/%02d.png" % i)
    for name, glyph in MENU_ONLY.items():
        render(glyph, 16, "menu/%s.png" % name)
    for (g, i), glyph in ROLLUP.items():
        render(glyph, 32, "rollup/%d-%d.png" % (g, i))
    for i, glyph in enumerate(ROWS):
        render(glyph, 16, "rows/%d.png" % i)
    style_arrow("down", 9, "styles/arrow-down.png")
    style_arrow("down", 7, "styles/arrow-down-small.png")
    style_arrow("up", 7, "styles/arrow-up-small.png")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Draws the shipped models' texture images: the pack's printed decals, the 1929 car's badge and
number plates, the ribbed chrome of the 1935 car's flexible exhaust pipes, and the images of the model
language's examples (dt/models/examples/: the tutorial table's wood and decals, a normal map of bumps). Everything is drawn here from circles, rings and strokes (the lettering from a stroke
font defined below), so the images are the project's own; the PNG files land under dt/ and are kept in
the repository beside this script. Run it again after changing a drawing: scripts/make_textures.py

Each image is an atlas of several decals; the model files name the pixel rectangles ("xywh") given in
the comments of each atlas below. Transparent pixels (alpha 0) are cut out where a decal is drawn.
Only the Python standard library is used (zlib writes the PNG).
"""
import math
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")

# ---- the stroke font: each glyph is a list of polylines on a grid 4 wide and 6 high (y grows down) ----
GLYPHS = {
    "A": [[(0, 6), (0, 2), (2, 0), (4, 2), (4, 6)], [(0, 3.5), (4, 3.5)]],
    "B": [[(0, 6), (0, 0), (3, 0), (4, 1), (4, 2), (3, 3), (0, 3)], [(3, 3), (4, 4), (4, 5), (3, 6), (0, 6)]],
    "C": [[(4, 1), (3, 0), (1, 0), (0, 1), (0, 5), (1, 6), (3, 6), (4, 5)]],
    "D": [[(0, 0), (0, 6), (2.5, 6), (4, 4.5), (4, 1.5), (2.5, 0), (0, 0)]],
    "E": [[(4, 0), (0, 0), (0, 6), (4, 6)], [(0, 3), (3, 3)]],
    "F": [[(4, 0), (0, 0), (0, 6)], [(0, 3), (3, 3)]],
    "G": [[(4, 1), (3, 0), (1, 0), (0, 1), (0, 5), (1, 6), (3, 6), (4, 5), (4, 3.5), (2.5, 3.5)]],
    "H": [[(0, 0), (0, 6)], [(4, 0), (4, 6)], [(0, 3), (4, 3)]],
    "I": [[(1, 0), (3, 0)], [(2, 0), (2, 6)], [(1, 6), (3, 6)]],
    "J": [[(4, 0), (4, 5), (3, 6), (1, 6), (0, 5)]],
    "K": [[(0, 0), (0, 6)], [(4, 0), (0, 3.5)], [(1.3, 2.7), (4, 6)]],
    "L": [[(0, 0), (0, 6), (4, 6)]],
    "M": [[(0, 6), (0, 0), (2, 3), (4, 0), (4, 6)]],
    "N": [[(0, 6), (0, 0), (4, 6), (4, 0)]],
    "O": [[(1, 0), (3, 0), (4, 1), (4, 5), (3, 6), (1, 6), (0, 5), (0, 1), (1, 0)]],
    "P": [[(0, 6), (0, 0), (3, 0), (4, 1), (4, 2), (3, 3), (0, 3)]],
    "R": [[(0, 6), (0, 0), (3, 0), (4, 1), (4, 2), (3, 3), (0, 3)], [(2, 3), (4, 6)]],
    "S": [[(4, 1), (3, 0), (1, 0), (0, 1), (0, 2), (1, 3), (3, 3), (4, 4), (4, 5), (3, 6), (1, 6), (0, 5)]],
    "T": [[(0, 0), (4, 0)], [(2, 0), (2, 6)]],
    "U": [[(0, 0), (0, 5), (1, 6), (3, 6), (4, 5), (4, 0)]],
    "V": [[(0, 0), (2, 6), (4, 0)]],
    "W": [[(0, 0), (1, 6), (2, 3), (3, 6), (4, 0)]],
    "Y": [[(0, 0), (2, 3), (4, 0)], [(2, 3), (2, 6)]],
    "0": [[(1, 0), (3, 0), (4, 1), (4, 5), (3, 6), (1, 6), (0, 5), (0, 1), (1, 0)], [(0.5, 5), (3.5, 1)]],
    "1": [[(1, 1), (2, 0), (2, 6)], [(1, 6), (3, 6)]],
    "2": [[(0, 1), (1, 0), (3, 0), (4, 1), (4, 2), (0, 6), (4, 6)]],
    "3": [[(0, 1), (1, 0), (3, 0), (4, 1), (4, 2), (3, 3), (1.5, 3)], [(3, 3), (4, 4), (4, 5), (3, 6), (1, 6), (0, 5)]],
    "4": [[(3, 6), (3, 0), (0, 4), (4, 4)]],
    "5": [[(4, 0), (0, 0), (0, 3), (3, 3), (4, 4), (4, 5), (3, 6), (1, 6), (0, 5)]],
    "6": [[(4, 1), (3, 0), (1, 0), (0, 1), (0, 5), (1, 6), (3, 6), (4, 5), (4, 4), (3, 3), (0, 3)]],
    "7": [[(0, 0), (4, 0), (1.5, 6)]],
    "8": [[(1, 3), (0, 2), (0, 1), (1, 0), (3, 0), (4, 1), (4, 2), (3, 3), (1, 3), (0, 4), (0, 5), (1, 6),
           (3, 6), (4, 5), (4, 4), (3, 3)]],
    "9": [[(4, 3), (1, 3), (0, 2), (0, 1), (1, 0), (3, 0), (4, 1), (4, 5), (3, 6), (1, 6), (0, 5)]],
    "-": [[(0.5, 3), (3.5, 3)]],
    " ": [],
}


class Canvas:
    """An RGBA picture drawn with anti-aliased shapes: each pixel takes the share of it a shape covers."""

    def __init__(self, width, height, background=(0, 0, 0, 0)):
        self.width = width
        self.height = height
        self.pixels = [list(background) for _ in range(width * height)]

    def blend(self, x, y, color, coverage):
        if coverage <= 0 or not (0 <= x < self.width and 0 <= y < self.height):
            return
        pixel = self.pixels[y * self.width + x]
        alpha = color[3] / 255 * min(coverage, 1)
        out_alpha = alpha + pixel[3] / 255 * (1 - alpha)
        for c in range(3):
            mixed = color[c] * alpha + pixel[c] * pixel[3] / 255 * (1 - alpha)
            pixel[c] = round(mixed / out_alpha) if out_alpha > 0 else 0
        pixel[3] = round(out_alpha * 255)

    def fill_by_distance(self, box, distance, color):
        """Paints every pixel of the box by its signed distance from a shape (negative inside)."""
        x0, y0, x1, y1 = (int(math.floor(box[0])) - 1, int(math.floor(box[1])) - 1,
                          int(math.ceil(box[2])) + 1, int(math.ceil(box[3])) + 1)
        for y in range(max(y0, 0), min(y1, self.height)):
            for x in range(max(x0, 0), min(x1, self.width)):
                self.blend(x, y, color, 0.5 - distance(x + 0.5, y + 0.5))

    def rectangle(self, x0, y0, x1, y1, color, radius=0):
        def distance(px, py):
            dx = max(x0 + radius - px, px - (x1 - radius), 0)
            dy = max(y0 + radius - py, py - (y1 - radius), 0)
            if dx > 0 and dy > 0:
                return math.hypot(dx, dy) - radius
            return max(x0 - px, px - x1, y0 - py, py - y1)
        self.fill_by_distance((x0, y0, x1, y1), distance, color)

    def ellipse(self, cx, cy, rx, ry, color):
        def distance(px, py):
            # distance to the ellipse, scaled near its rim: good enough for edges a pixel wide
            k = math.hypot((px - cx) / rx, (py - cy) / ry)
            return (k - 1) * min(rx, ry)
        self.fill_by_distance((cx - rx, cy - ry, cx + rx, cy + ry), distance, color)

    def ring(self, cx, cy, r_outer, r_inner, color):
        def distance(px, py):
            d = math.hypot(px - cx, py - cy)
            return max(d - r_outer, r_inner - d)
        self.fill_by_distance((cx - r_outer, cy - r_outer, cx + r_outer, cy + r_outer), distance, color)

    def stroke(self, points, width, color):
        """A polyline with round ends and joints, width pixels wide."""
        half = width / 2
        for (ax, ay), (bx, by) in zip(points, points[1:]):
            def distance(px, py, ax=ax, ay=ay, bx=bx, by=by):
                dx, dy = bx - ax, by - ay
                length2 = dx * dx + dy * dy
                t = 0 if length2 == 0 else max(0, min(1, ((px - ax) * dx + (py - ay) * dy) / length2))
                return math.hypot(px - (ax + t * dx), py - (ay + t * dy)) - half
            box = (min(ax, bx) - half, min(ay, by) - half, max(ax, bx) + half, max(ay, by) + half)
            self.fill_by_distance(box, distance, color)

    def polygon(self, points, color):
        """A convex polygon: the distance from it is the largest distance outside any of its edges."""
        cx = sum(p[0] for p in points) / len(points)
        cy = sum(p[1] for p in points) / len(points)
        edges = []
        for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
            length = math.hypot(bx - ax, by - ay)
            nx, ny = (by - ay) / length, -(bx - ax) / length
            if nx * (cx - ax) + ny * (cy - ay) > 0:  # the normal must point away from the inside
                nx, ny = -nx, -ny
            edges.append((ax, ay, nx, ny))

        def distance(px, py):
            return max(nx * (px - ax) + ny * (py - ay) for ax, ay, nx, ny in edges)
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        self.fill_by_distance((min(xs), min(ys), max(xs), max(ys)), distance, color)

    def text(self, x, y, height, string, color, weight=0.14, spacing=1.6):
        """Writes the string from its top-left corner, letters height pixels high."""
        unit = height / 6
        for char in string:
            for line in GLYPHS[char]:
                points = [(x + px * unit, y + py * unit) for px, py in line]
                self.stroke(points, height * weight, color)
            x += (4 + spacing) * unit

    def text_width(self, height, string, spacing=1.6):
        unit = height / 6
        return len(string) * (4 + spacing) * unit - spacing * unit

    def centred_text(self, cx, y, height, string, color, weight=0.14, max_width=None):
        """Writes the string centred on cx, made smaller than height when it would be wider than max_width."""
        if max_width is not None and self.text_width(height, string) > max_width:
            height *= max_width / self.text_width(height, string)
        self.text(cx - self.text_width(height, string) / 2, y, height, string, color, weight)

    def save(self, path):
        raw = b"".join(b"\x00" + bytes(channel for pixel in self.pixels[row * self.width:(row + 1) * self.width]
                                       for channel in pixel) for row in range(self.height))

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        with open(path, "wb") as png:
            png.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
                      + chunk(b"IEND", b""))
        print("wrote", os.path.relpath(path, ROOT))


CREAM = (240, 232, 210, 255)
GOLD = (214, 168, 62, 255)
DEEP_RED = (150, 20, 24, 255)
INK = (26, 24, 28, 255)
WHITE = (250, 250, 246, 255)


def kestrel_emblem(canvas, cx, cy, r):
    """The project's emblem: a gold ring around a stylised bird in flight (two swept wings and a tail),
    with a star above it."""
    canvas.ring(cx, cy, r, r * 0.86, GOLD)
    canvas.ring(cx, cy, r * 0.80, r * 0.76, GOLD)
    for side in (-1, 1):  # the wings, swept up and back from the body
        canvas.polygon([(cx + side * r * 0.64, cy - r * 0.26), (cx + side * r * 0.04, cy + r * 0.02),
                        (cx + side * r * 0.10, cy + r * 0.20)], GOLD)
    canvas.polygon([(cx - r * 0.12, cy + r * 0.02), (cx + r * 0.12, cy + r * 0.02), (cx, cy + r * 0.5)], GOLD)
    canvas.ellipse(cx, cy - r * 0.02, r * 0.09, r * 0.13, GOLD)
    star = []
    for k in range(10):
        angle = math.pi / 2 + k * math.pi / 5
        radius = r * (0.16 if k % 2 == 0 else 0.065)
        star.append((cx + radius * math.cos(angle), cy - r * 0.42 - radius * math.sin(angle)))
    for k in range(5):  # a star is not convex: five triangles from its centre
        centre = (cx, cy - r * 0.42)
        canvas.polygon([centre, star[2 * k], star[(2 * k + 1) % 10]], GOLD)
        canvas.polygon([centre, star[(2 * k + 1) % 10], star[(2 * k + 2) % 10]], GOLD)


def pack_decals():
    """dt/models/misc/999_brennick01red/decals01.png, 512 x 256:
    the emblem on a cream disc, (0, 0, 256, 256); the lettering "BRENNICK" in cream, (256, 0, 256, 96);
    "MOTOR SHOW" in gold, (256, 96, 256, 64); a gold rule with two dots, (256, 176, 256, 48)."""
    canvas = Canvas(512, 256)
    canvas.ellipse(128, 128, 122, 122, DEEP_RED)
    canvas.ring(128, 128, 122, 116, CREAM)
    kestrel_emblem(canvas, 128, 132, 100)
    canvas.centred_text(384, 24, 60, "BRENNICK", CREAM, weight=0.17, max_width=236)
    canvas.centred_text(384, 112, 36, "MOTOR SHOW", GOLD, weight=0.15, max_width=236)
    canvas.rectangle(276, 196, 492, 202, GOLD, radius=3)
    canvas.ellipse(270, 199, 7, 7, GOLD)
    canvas.ellipse(498, 199, 7, 7, GOLD)
    canvas.save(os.path.join(ROOT, "dt/models/misc/999_brennick01red/decals01.png"))


def car_plates():
    """dt/models/cars/998_1929_deusenberg_j/plates01.png, 256 x 128:
    the number plate, black with white figures, (0, 0, 256, 64); the radiator badge, a red enamel oval
    with the emblem's bird and a gold rim, (0, 64, 128, 64); a plain gold oval for the rear, (128, 64, 128, 64)."""
    canvas = Canvas(256, 128)
    canvas.rectangle(2, 2, 254, 62, INK, radius=6)
    canvas.rectangle(6, 6, 250, 58, WHITE, radius=4)
    canvas.rectangle(9, 9, 247, 55, INK, radius=3)
    canvas.centred_text(128, 14, 36, "J 2417", WHITE, weight=0.16)
    canvas.ellipse(64, 96, 60, 29, GOLD)
    canvas.ellipse(64, 96, 54, 24, DEEP_RED)
    canvas.polygon([(30, 93), (60, 99), (57, 106)], GOLD)
    canvas.polygon([(98, 93), (71, 106), (68, 99)], GOLD)
    canvas.polygon([(58, 95), (70, 95), (64, 113)], GOLD)
    canvas.ellipse(64, 94, 4, 6, GOLD)
    canvas.ellipse(192, 96, 58, 27, GOLD)
    canvas.ellipse(192, 96, 50, 21, INK)
    canvas.centred_text(192, 87, 18, "K", GOLD, weight=0.2)
    canvas.save(os.path.join(ROOT, "dt/models/cars/998_1929_deusenberg_j/plates01.png"))


def ribbed_chrome():
    """dt/models/cars/999_1935_deusenberg_ssj/flexpipe01.png, 32 x 64: the ribs of a flexible chrome pipe,
    eight across the image's height and the same all along its width, so that u (round the pipe) changes
    nothing. Each rib is a bright crest shading down into a narrow dark groove. The crests fill most of
    a rib, so that far away, where the ribs blur together, the pipe keeps the brightness of the car's
    chrome. A rib is symmetric about its groove and the image holds whole ribs: repeated mirrored, as
    textures are by default, it runs on without a seam."""
    ribs_n = 8
    canvas = Canvas(32, 64)
    rib_height = canvas.height / ribs_n
    crest = (236, 239, 245)
    groove = (58, 62, 70)
    for y in range(canvas.height):
        # distance of the row's middle from the nearest groove, 0 at a groove and 1 at a crest
        phase = ((y + 0.5) % rib_height) / rib_height
        depth = abs(phase - 0.5) * 2
        shade = min(1.0, depth / 0.6) ** 0.7
        color = tuple(round(g + (c - g) * shade) for c, g in zip(crest, groove)) + (255,)
        for x in range(canvas.width):
            canvas.pixels[y * canvas.width + x] = list(color)
    canvas.save(os.path.join(ROOT, "dt/models/cars/999_1935_deusenberg_ssj/flexpipe01.png"))


def example_table():
    """dt/models/examples/table01.png, 256 x 256, the atlas of the model language's examples:
    the wood of the tutorial table's top, grain running along u, (0, 0, 256, 128); a round tea mat, a cream
    disc with a red rim and the word TEA, transparent around it, (0, 128, 128, 128); a gold star on a
    transparent ground, (128, 128, 128, 128)."""
    canvas = Canvas(256, 256)
    light = (178, 122, 72)
    dark = (122, 76, 40)
    for y in range(128):
        for x in range(256):
            # rings of a board cut along the trunk: wavy stripes along u, a few knots of darker wood
            wave = math.sin(x / 23.0) * 3.0 + math.sin(x / 7.0 + y / 11.0) * 0.8
            grain = 0.5 + 0.5 * math.sin((y + wave) / 3.1)
            shade = grain ** 3
            color = tuple(round(lc + (dc - lc) * shade) for lc, dc in zip(light, dark)) + (255,)
            canvas.pixels[y * canvas.width + x] = list(color)
    for kx, ky in ((70, 40), (190, 92)):
        canvas.ellipse(kx, ky, 9, 5, dark + (200,))
        canvas.ring(kx, ky, 13, 10, dark + (140,))
    canvas.ellipse(64, 192, 60, 60, CREAM)
    canvas.ring(64, 192, 60, 50, DEEP_RED)
    canvas.ring(64, 192, 44, 41, DEEP_RED)
    canvas.centred_text(64, 178, 28, "TEA", DEEP_RED, weight=0.17, max_width=64)
    star = []
    for k in range(10):
        angle = math.pi / 2 + k * math.pi / 5
        radius = 56 if k % 2 == 0 else 23
        star.append((192 + radius * math.cos(angle), 194 - radius * math.sin(angle)))
    for k in range(5):  # not convex: five pairs of triangles from its centre
        canvas.polygon([(192, 194), star[2 * k], star[(2 * k + 1) % 10]], GOLD)
        canvas.polygon([(192, 194), star[(2 * k + 1) % 10], star[(2 * k + 2) % 10]], GOLD)
    canvas.save(os.path.join(ROOT, "dt/models/examples/table01.png"))


def example_bumps():
    """dt/models/examples/bumps01.png, 64 x 64: a normal map of four round bumps, each a quarter of the image:
    red holds the normal's x, green its y, blue its z (0..255 for -1..1), flat ground (128, 128, 255)."""
    canvas = Canvas(64, 64)
    for y in range(64):
        for x in range(64):
            # the bump's height is a dome of radius 12 in the middle of each 32 x 32 cell
            dx = (x % 32) + 0.5 - 16
            dy = (y % 32) + 0.5 - 16
            r2 = dx * dx + dy * dy
            nx, ny, nz = 0.0, 0.0, 1.0
            if r2 < 144:
                h = math.sqrt(144 - r2)
                nx, ny, nz = dx / 12, -dy / 12, h / 12
            length = math.sqrt(nx * nx + ny * ny + nz * nz)
            canvas.pixels[y * 64 + x] = [round((c / length * 0.5 + 0.5) * 255) for c in (nx, ny, nz)] + [255]
    canvas.save(os.path.join(ROOT, "dt/models/examples/bumps01.png"))


def floor_grid():
    """dt/models/viewer/grid01.png, 64 x 64: one cell of the viewer's floor, a dark grey ground with a lighter
    line along each edge, half the line's width on each side, so that the cells repeat into a grid. The
    tile is symmetric about its middle: repeated mirrored, as textures are by default, it runs on without
    a seam. The lines are wide (near a thirteenth of the cell) so that far cells, drawn from the smaller mipmaps,
    still show them."""
    canvas = Canvas(64, 64, background=(58, 61, 66, 255))
    line = (104, 109, 116, 255)
    half_width = 2.4
    for edge in (0, 64):
        canvas.rectangle(edge - half_width, 0, edge + half_width, 64, line)
        canvas.rectangle(0, edge - half_width, 64, edge + half_width, line)
    canvas.save(os.path.join(ROOT, "dt/models/viewer/grid01.png"))


if __name__ == "__main__":
    pack_decals()
    car_plates()
    ribbed_chrome()
    example_table()
    example_bumps()
    floor_grid()

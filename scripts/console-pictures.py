#!/usr/bin/env python3
"""Draws the operator console's pictures (our own simple shapes) as PNG files.

    scripts/console-pictures.py QPellora-GUI/pictures

Run again after changing a drawing; the PNG files are kept in the tree.
"""
import struct
import sys
import zlib


class Canvas:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.pixels = [[(0, 0, 0, 0)] * width for _ in range(height)]

    def fill(self, inside, colour):
        for y in range(self.height):
            for x in range(self.width):
                if inside(x + 0.5, y + 0.5):
                    self.pixels[y][x] = colour

    def rect(self, x0, y0, x1, y1, colour, radius=0):
        def inside(x, y):
            if not (x0 <= x < x1 and y0 <= y < y1):
                return False
            cx = min(max(x, x0 + radius), x1 - radius)
            cy = min(max(y, y0 + radius), y1 - radius)
            return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2
        self.fill(inside, colour)

    def circle(self, cx, cy, r, colour):
        self.fill(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, colour)

    def polygon(self, points, colour):
        def inside(x, y):
            hit = False
            j = len(points) - 1
            for i, (xi, yi) in enumerate(points):
                xj, yj = points[j]
                if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                    hit = not hit
                j = i
            return hit
        self.fill(inside, colour)

    def png(self):
        raw = b"".join(b"\0" + b"".join(struct.pack("BBBB", *p) for p in row) for row in self.pixels)

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
                + chunk(b"IEND", b""))


def register_icon():
    c = Canvas(64, 64)
    c.rect(20, 4, 44, 20, (250, 250, 245, 255))              # receipt strip
    for y in (8, 12, 16):
        c.rect(24, y, 40, y + 1, (150, 150, 150, 255))
    c.rect(6, 18, 58, 60, (70, 80, 95, 255), radius=5)       # body
    c.rect(11, 23, 53, 33, (30, 60, 40, 255), radius=2)      # display
    c.rect(14, 26, 38, 30, (110, 230, 130, 255))
    for row in range(3):
        for col in range(4):
            x, y = 12 + col * 11, 37 + row * 7
            c.rect(x, y, x + 8, y + 5, (215, 220, 228, 255), radius=1)
    return c


def cash_icon():
    c = Canvas(64, 64)
    c.rect(4, 14, 60, 50, (60, 140, 80, 255), radius=4)      # banknote
    c.rect(8, 18, 56, 46, (120, 190, 130, 255), radius=3)
    c.circle(32, 32, 9, (60, 140, 80, 255))
    c.circle(32, 32, 6, (200, 235, 200, 255))
    c.circle(48, 48, 12, (200, 160, 40, 255))                # coin
    c.circle(48, 48, 9, (240, 200, 70, 255))
    return c


def maker_logo():
    c = Canvas(240, 96)
    c.rect(0, 0, 240, 96, (255, 255, 255, 0))
    c.polygon([(20, 14), (92, 14), (92, 28), (44, 68), (92, 68), (92, 82), (20, 82), (20, 68), (68, 28), (20, 28)],
              (30, 80, 160, 255))                            # the letter of the maker's name
    for i, colour in enumerate([(30, 80, 160, 255), (60, 130, 200, 255), (120, 180, 230, 255)]):
        y = 20 + i * 22
        c.rect(108, y, 220 - i * 24, y + 12, colour, radius=6)
    return c


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    for name, picture in (("kkm", register_icon()), ("logo_cash", cash_icon()), ("zelmar_logo", maker_logo())):
        with open(f"{folder}/{name}.png", "wb") as out:
            out.write(picture.png())


if __name__ == "__main__":
    main()

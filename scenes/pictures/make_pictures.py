#!/usr/bin/env python3
"""Writes the example pictures of the scene-language guide and the gallery into this
directory: uncompressed Targa files, top row first, and one PNG.

  flag.tga      3 x 2 true colour: red, white, blue over blue, white, red
  palette.tga   2 x 2 palette picture of three colours: red, yellow over yellow, blue
  ridges.tga    8 x 8 grey: diagonal ridges, two pixels bright, two dark
  banner.tga    48 x 32 true colour: a flag of red, white and blue bands with a yellow sun
  beachball.tga 64 x 32 palette picture: six coloured segments between white polar caps,
                made to be wrapped round a sphere (map_type 1)
  bricks.tga    128 x 64 grey: a wall of round-edged bricks in dark mortar, for a bump map
  hills.png     128 x 128 16-bit grey: an island of rolling hills, for a height field
"""
import argparse
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def header(image_type, palette_length, width, height, pixel_bits):
    # no identification field; colour map entries of 24 bits; origin 0; top row first
    return struct.pack("<BBBHHBHHHHBB", 0, 1 if palette_length else 0, image_type, 0,
                       palette_length, 24 if palette_length else 0, 0, 0, width, height,
                       pixel_bits, 0x20)


def bgr(colours):
    return b"".join(bytes((b, g, r)) for r, g, b in colours)


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def grey16_png(width, height, samples):
    """A 16-bit grey PNG of samples 0 to 65535, rows from the top."""
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    rows = b"".join(b"\0" + struct.pack(">%dH" % width, *samples[y * width:(y + 1) * width])
                    for y in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 16, 0, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


RED, WHITE, BLUE, YELLOW = (255, 0, 0), (255, 255, 255), (0, 0, 255), (255, 220, 0)


def banner(x, y):
    if (x - 12) ** 2 + (y - 16) ** 2 <= 36:
        return YELLOW
    return (200, 30, 40) if y < 11 else WHITE if y < 21 else (30, 60, 160)


BALL = [(230, 40, 40), WHITE, (250, 200, 0), (30, 110, 220), (40, 170, 70), (250, 130, 20)]


def beachball_index(x, y):
    # palette entry 0 is the white of the caps; the segments are entries 1 to 6
    return 0 if y < 4 or y >= 28 else 1 + x * 6 // 64


def brick(x, y):
    # bricks 32 x 16 pixels, every other course shifted by half a brick; two pixels of
    # mortar between them and a rounded edge four pixels wide
    course, v = divmod(y, 16)
    u = (x + 16 * (course % 2)) % 32
    edge = min(u, 31 - u, v, 15 - v) - 1.5
    return 30 if edge < 0 else round(30 + 200 * math.sin(math.pi / 2 * min(1.0, edge / 4)))


HILLS = [(0.3, 0.3, 0.12, 0.45), (0.65, 0.35, 0.1, 0.5), (0.5, 0.7, 0.14, 0.8), (0.25, 0.7, 0.08, 0.4),
         (0.78, 0.7, 0.08, 0.45), (0.5, 0.45, 0.2, 0.3)]


def hill(x, y):
    # an island: hills given as centre, width and height, falling to 0 towards the picture's edges
    u, v = x / 127, y / 127
    shore = math.sin(math.pi * u) * math.sin(math.pi * v)
    height = sum(h * math.exp(-((u - cu) ** 2 + (v - cv) ** 2) / (w * w)) for cu, cv, w, h in HILLS)
    return round(65535 * min(1.0, shore ** 0.5 * height))


def main():
    argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter).parse_args()
    write("flag.tga", header(2, 0, 3, 2, 24) + bgr([RED, WHITE, BLUE, BLUE, WHITE, RED]))
    write("palette.tga", header(1, 3, 2, 2, 8) + bgr([RED, YELLOW, BLUE]) + bytes([0, 1, 1, 2]))
    write("ridges.tga", header(3, 0, 8, 8, 8) +
          bytes(255 if (x + y) % 4 < 2 else 0 for y in range(8) for x in range(8)))
    write("banner.tga", header(2, 0, 48, 32, 24) + bgr([banner(x, y) for y in range(32) for x in range(48)]))
    write("beachball.tga", header(1, 7, 64, 32, 8) + bgr([WHITE] + BALL) +
          bytes(beachball_index(x, y) for y in range(32) for x in range(64)))
    write("bricks.tga", header(3, 0, 128, 64, 8) + bytes(brick(x, y) for y in range(64) for x in range(128)))
    write("hills.png", grey16_png(128, 128, [hill(x, y) for y in range(128) for x in range(128)]))


if __name__ == "__main__":
    main()

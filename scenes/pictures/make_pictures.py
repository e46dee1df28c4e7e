#!/usr/bin/env python3
"""Writes the tiny example pictures of the scene-language guide into this directory:
uncompressed Targa files, top row first.

  flag.tga     3 x 2 true colour: red, white, blue over blue, white, red
  palette.tga  2 x 2 palette picture of three colours: red, yellow over yellow, blue
  ridges.tga   8 x 8 grey: diagonal ridges, two pixels bright, two dark
"""
import argparse
import os
import struct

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


RED, WHITE, BLUE, YELLOW = (255, 0, 0), (255, 255, 255), (0, 0, 255), (255, 220, 0)


def main():
    argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter).parse_args()
    write("flag.tga", header(2, 0, 3, 2, 24) + bgr([RED, WHITE, BLUE, BLUE, WHITE, RED]))
    write("palette.tga", header(1, 3, 2, 2, 8) + bgr([RED, YELLOW, BLUE]) + bytes([0, 1, 1, 2]))
    write("ridges.tga", header(3, 0, 8, 8, 8) +
          bytes(255 if (x + y) % 4 < 2 else 0 for y in range(8) for x in range(8)))


if __name__ == "__main__":
    main()

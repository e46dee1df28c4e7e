#!/usr/bin/env python3
"""Writes a SIZE x SIZE picture of each kind zorvex reads into DIR (default 4096):
picture.gif, picture.iff (24 planes), picture.tga (type 2, 24 bits), picture.dump and
picture.png (RGB, 8 bits). Python's standard library only. Every row holds the same
pattern, so that the files are written fast; the readers decode every pixel anyway."""
import argparse
import os
import struct
import sys
import zlib


def row_colours(size):
    """One row of (red, green, blue) values."""
    return [((x * 7) & 255, (x * 3) & 255, (x >> 4) & 255) for x in range(size)]


def write_gif(path, size):
    # Codes of 9 bits only: a clear code before every 254 pixel codes, so that the table
    # never reaches slot 512 and the code width never grows; pixel i has index i mod 254,
    # so every group of codes is the same, and 8 groups fill whole bytes.
    clear, end = 256, 257

    def pack(codes):
        bits = used = 0
        out = bytearray()
        for code in codes:
            bits |= code << used
            used += 9
            while used >= 8:
                out.append(bits & 255)
                bits >>= 8
                used -= 8
        if used:
            out.append(bits & 255)
        return bytes(out)

    pixels = size * size
    group = [clear] + list(range(254))
    groups = pixels // (8 * 254)
    rest = pixels - groups * 8 * 254
    tail = [code for g in range(rest // 254) for code in group] + [clear] + list(range(rest % 254)) + [end]
    data = pack(group * 8) * groups + pack(tail)
    blocks = b"".join(bytes((len(data[i:i + 255]),)) + data[i:i + 255] for i in range(0, len(data), 255))
    table = b"".join(bytes((i, 255 - i, (i * 5) & 255)) for i in range(256))
    with open(path, "wb") as f:
        f.write(b"GIF89a" + struct.pack("<HHBBB", size, size, 0xF7, 0, 0) + table)
        f.write(b"," + struct.pack("<HHHHB", 0, 0, size, size, 0) + b"\x08" + blocks + b"\x00;")


def write_iff(path, size):
    colours = row_colours(size)
    row_bytes = (size + 15) // 16 * 2
    body_row = bytearray()
    for plane in range(24):
        bits = bytearray(row_bytes)
        for x, (r, g, b) in enumerate(colours):
            if ((r << 16 | g << 8 | b) >> plane) & 1:
                bits[x // 8] |= 0x80 >> (x % 8)
        body_row += bits
    bmhd = struct.pack(">HHhhBBBBHBBhh", size, size, 0, 0, 24, 0, 0, 0, 0, 1, 1, size, size)
    body = bytes(body_row) * size
    chunks = b"ILBM" + b"BMHD" + struct.pack(">I", len(bmhd)) + bmhd + b"BODY" + struct.pack(">I", len(body))
    with open(path, "wb") as f:
        f.write(b"FORM" + struct.pack(">I", len(chunks) + len(body)) + chunks + body)


def write_targa(path, size):
    row = bytes(c for r, g, b in row_colours(size) for c in (b, g, r))
    with open(path, "wb") as f:
        f.write(struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, size, size, 24, 0x20))
        f.write(row * size)


def write_dump(path, size):
    colours = row_colours(size)
    planes = bytes(c[i] for i in range(3) for c in colours)
    with open(path, "wb") as f:
        f.write(struct.pack("<HH", size, size))
        f.write(b"".join(struct.pack("<H", line) + planes for line in range(size)))


def write_png(path, size):
    def chunk(name, data):
        return struct.pack(">I", len(data)) + name + data + struct.pack(">I", zlib.crc32(name + data))

    row = b"\x00" + bytes(c for rgb in row_colours(size) for c in rgb)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(row * size, 6)) + chunk(b"IEND", b""))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("directory", help="where the pictures are written")
    parser.add_argument("size", nargs="?", type=int, default=4096, help="pixels on a side (default 4096)")
    arguments = parser.parse_args()
    directory, size = arguments.directory, arguments.size
    os.makedirs(directory, exist_ok=True)
    write_gif(os.path.join(directory, "picture.gif"), size)
    write_iff(os.path.join(directory, "picture.iff"), size)
    write_targa(os.path.join(directory, "picture.tga"), size)
    write_dump(os.path.join(directory, "picture.dump"), size)
    write_png(os.path.join(directory, "picture.png"), size)
    return 0


if __name__ == "__main__":
    sys.exit(main())

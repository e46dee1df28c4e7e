#!/usr/bin/env python3
"""Writes the seed corpora of the picture fuzzers into tests/fixtures/fuzz/<harness>/:
small valid files of each kind and layout. The scene fuzzer's seeds are scene files; the
pictures they name (those below, and height-field pictures large enough to show a
surface) are written beside them, and scene.dict, the scene words as a libFuzzer
dictionary, beside the seed directories."""
import argparse
import os
import re
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "fixtures", "fuzz")
RESERVED_WORDS = os.path.join(HERE, "..", "..", "src", "scene", "reserved_words.cpp")


def save(harness, name, data):
    directory = os.path.join(ROOT, harness)
    os.makedirs(directory, exist_ok=True)
    with open(os.path.join(directory, name), "wb") as f:
        f.write(bytes(data))


def gif(width, height, data, flags=0, extension=b""):
    table = b"".join(bytes((10 * i, 10 * i + 1, 10 * i + 2)) for i in range(4))
    body = bytes((len(data),)) + bytes(data) + b"\0" if data else b"\0"
    return (b"GIF89a" + struct.pack("<HHBBB", width, height, 0x81, 0, 0) + table + extension + b","
            + struct.pack("<HHHHB", 0, 0, width, height, flags) + b"\x02" + body + b";")


def gif_picture(width, height, indices, bits=8):
    """A GIF of 2^bits palette entries, its LZW codes all literal: a clear code comes
    before the table would grow, so every code keeps the starting width."""
    clear = 1 << bits
    width_bits = bits + 1
    codes = []
    for i, value in enumerate(indices):
        if i % (clear - 3) == 0:
            codes.append(clear)
        codes.append(value)
    codes.append(clear + 1)
    packed, acc, count = bytearray(), 0, 0
    for code in codes:
        acc |= code << count
        count += width_bits
        while count >= 8:
            packed.append(acc & 0xFF)
            acc >>= 8
            count -= 8
    if count:
        packed.append(acc)
    blocks = b"".join(bytes((len(packed[i:i + 255]),)) + bytes(packed[i:i + 255]) for i in range(0, len(packed), 255))
    table = b"".join(bytes((i, 255 - i, i // 2)) for i in range(clear))
    return (b"GIF89a" + struct.pack("<HHBBB", width, height, 0x80 | (bits - 1), 0, 0) + table + b","
            + struct.pack("<HHHHB", 0, 0, width, height, 0) + bytes((bits,)) + blocks + b"\0;")


def chunk(name, data):
    return name + struct.pack(">I", len(data)) + data


def bmhd(width, height, planes, compression):
    return chunk(b"BMHD", struct.pack(">HHhhBBBBHBBhh", width, height, 0, 0, planes, 0, compression, 0, 0, 1, 1,
                                      width, height))


def cmap(entries):
    return chunk(b"CMAP", b"".join(bytes((i, 2 * i, 3 * i)) for i in range(entries)))


def planes(values, count):
    row_bytes = (len(values) + 15) // 16 * 2
    out = b""
    for p in range(count):
        row = bytearray(row_bytes)
        for x, v in enumerate(values):
            if v >> p & 1:
                row[x // 8] |= 0x80 >> (x % 8)
        out += bytes(row)
    return out


def ilbm(chunks):
    return chunk(b"FORM", b"ILBM" + chunks)


def targa(kind, map_length, entry_bits, pixel_bits, descriptor, width, height, rest):
    return struct.pack("<BBBHHBHHHHBB", 0, 1 if map_length else 0, kind, 0, map_length, entry_bits, 0, 0, width,
                       height, pixel_bits, descriptor) + bytes(rest)


def png(width, height, colour_type, depth, rows, palette=None, interlaced=0):
    def png_chunk(name, data):
        return struct.pack(">I", len(data)) + name + data + struct.pack(">I", zlib.crc32(name + data))
    out = b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0,
                                                                   interlaced))
    if palette:
        out += png_chunk(b"PLTE", bytes(palette))
    raw = b"".join(b"\0" + bytes(r) for r in rows)
    return out + png_chunk(b"IDAT", zlib.compress(raw)) + png_chunk(b"IEND", b"")


def save_pictures(harness, pictures):
    for name, data in pictures:
        save(harness, name, data)
        save("scene", name, data)


def hump(x, y, size):
    """A height from 0 to 255 that rises towards the middle of a size x size grid."""
    return 255 * (size - abs(2 * x - size + 1)) * (size - abs(2 * y - size + 1)) // (size * size)


def write_scene_dictionary():
    """The reserved words, the directives and png (a picture kind that is not reserved)."""
    with open(RESERVED_WORDS) as f:
        words = re.findall(r'_TOKEN, "([a-z_0-9]+)"\}', f.read())
    words += ["png", "#declare", "#include", "#version"]
    with open(os.path.join(ROOT, "scene.dict"), "w") as f:
        f.writelines('"%s"\n' % word for word in words)


def main():
    argparse.ArgumentParser(description=__doc__).parse_args()
    # The 2 x 2 stream with a code-width step and a clear code, and one with the slot
    # being filled, after a graphic control extension.
    save_pictures("gif", [("step.gif", gif(2, 2, [0x11, 0x2D, 0x05]))])
    save("gif", "kwkwk.gif", gif(4, 1, [0x8C, 0x55], extension=b"\x21\xF9\x04\x01\0\0\x03\0"))
    save("gif", "interlaced.gif", gif(2, 2, [0x11, 0x2D, 0x05], flags=0x40))

    save_pictures("iff", [("palette.iff", ilbm(bmhd(3, 2, 4, 0) + cmap(16) + chunk(b"BODY", planes([15, 0, 9], 4)
                                                                        + planes([1, 2, 4], 4)))),
                          ("deep.iff", bmhd(2, 1, 24, 0) + chunk(b"BODY", planes([0x123456, 0xFF0080], 24)))])
    save("iff", "byterun.iff", ilbm(bmhd(16, 3, 1, 1) + cmap(2) + chunk(b"BODY", bytes(
        [0xFE, 0x07, 0x01, 0x0F, 0xF0, 0x80, 0xFF, 0xAA]))))
    save("iff", "ham.iff", ilbm(bmhd(4, 2, 6, 0) + chunk(b"CAMG", struct.pack(">I", 0x800)) + cmap(16)
                                + chunk(b"BODY", planes([3, 0x25, 0x1A, 0x3F], 6) + planes([0x2F, 1, 0x10, 0x30], 6))))

    pixels24 = [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12]
    save_pictures("targa", [("type2_24.tga", targa(2, 0, 0, 24, 0x00, 2, 2, pixels24)),
                            ("type1.tga", targa(1, 4, 24, 8, 0x20, 2, 2, pixels24 + [0, 1, 2, 3]))])
    save("targa", "type2_32.tga", targa(2, 0, 0, 32, 0x20, 2, 2, pixels24 + [1, 2, 3, 4]))
    save("targa", "type2_16.tga", targa(2, 0, 0, 16, 0x20, 2, 2, [0xFF, 0xFF, 0x1F, 0, 0xE0, 3, 0, 0x7C]))
    save("targa", "type3.tga", targa(3, 0, 0, 8, 0x00, 2, 2, [10, 20, 30, 40]))
    save("targa", "type9.tga", targa(9, 4, 16, 8, 0x00, 2, 2, [0xFF, 0xFF] * 4 + [0x82, 2, 0x00, 1]))
    save("targa", "type10.tga", targa(10, 0, 0, 24, 0x00, 2, 2, [0, 7, 8, 9, 0x81, 1, 2, 3, 0, 4, 5, 6]))

    # Lines 3 and 0, then two records beyond the height: as many records as lines (a dump
    # picture is never shorter), lines 1 and 2 black.
    save_pictures("dump", [("lines.dump", struct.pack("<HH", 2, 4) + struct.pack("<H", 3) + bytes(range(6))
         + struct.pack("<H", 0) + bytes(range(10, 16))
         + struct.pack("<H", 4) + bytes(6) + struct.pack("<H", 5) + bytes(6))])

    save_pictures("png", [("palette.png", png(3, 2, 3, 2, [[0b00011000], [0b11100100]], palette=range(12))),
                          ("rgba.png", png(2, 1, 6, 8, [[1, 2, 3, 255, 4, 5, 6, 0]]))])
    save("png", "grey.png", png(2, 2, 0, 8, [[0, 100], [200, 255]]))
    save("png", "grey16.png", png(2, 2, 0, 16, [[0x12, 0x34, 0xFF, 1], [0, 0, 0x80, 0]]))
    save("png", "rgb.png", png(2, 2, 2, 8, [[1, 2, 3, 4, 5, 6], [7, 8, 9, 10, 11, 12]]))
    # Marked interlaced, with rows not in interlaced order: a damaged file to start from.
    save("png", "interlaced.png", png(3, 3, 2, 8, [list(range(9))] * 3, interlaced=1))

    # Height-field pictures of 6 x 6 pixels, a hump in the middle: 16-bit grey PNG, true
    # colour Targa (red the high byte), GIF and the pot GIF twice as wide.
    size = 6
    heights = [[hump(x, y, size) for x in range(size)] for y in range(size)]
    save("scene", "hf16.png", png(size, size, 0, 16, [[v for h in row for v in (h, 255 - h)] for row in heights]))
    save("scene", "hf.tga", targa(2, 0, 0, 24, 0x00, size, size, [v for row in heights for h in row
                                                                   for v in (0, 255 - h, h)]))
    save("scene", "hf.gif", gif_picture(size, size, [h for row in heights for h in row]))
    write_scene_dictionary()
    save("scene", "hf_pot.gif", gif_picture(2 * size, size, [v for row in heights for v in row + [255 - h for h in row]]))
    return 0


if __name__ == "__main__":
    sys.exit(main())

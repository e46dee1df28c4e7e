#!/usr/bin/env python3
"""Prints the mean absolute difference per channel (0-255) between two images.

Each image is an uncompressed Targa (type 2, 24 or 32 bits per pixel, either row order)
or a binary PPM (P6, maxval 255). The output is one line: the mean absolute difference of
red, green and blue over all pixels, then the mean of the three, then the share of
pixels whose largest channel difference is above 16, for example
"red 1.23 green 1.10 blue 0.98 mean 1.10 differing 0.8%".
Images of different sizes are an error (status 1).
"""
import argparse
import sys
from pathlib import Path


class ImageError(Exception):
    pass


def read_targa(data: bytes) -> tuple[int, int, bytes]:
    """Answers width, height and the RGB bytes of the rows from top to bottom."""
    if len(data) < 18:
        raise ImageError("Targa header cut short")
    id_length, colour_map_type, image_type = data[0], data[1], data[2]
    if image_type != 2 or colour_map_type != 0:
        raise ImageError(f"Targa type {image_type} is not uncompressed true colour")
    width = data[12] | data[13] << 8
    height = data[14] | data[15] << 8
    bits, descriptor = data[16], data[17]
    if bits not in (24, 32):
        raise ImageError(f"Targa with {bits} bits per pixel")
    size = bits // 8
    start = 18 + id_length
    pixels = data[start:start + width * height * size]
    if len(pixels) < width * height * size:
        raise ImageError("Targa pixel data cut short")
    rows = [pixels[y * width * size:(y + 1) * width * size] for y in range(height)]
    if not descriptor & 0x20:  # rows stored from the bottom up
        rows.reverse()
    rgb = bytearray()
    for row in rows:
        for x in range(0, width * size, size):
            rgb += bytes((row[x + 2], row[x + 1], row[x]))  # stored as blue, green, red
    return width, height, bytes(rgb)


def read_ppm(data: bytes) -> tuple[int, int, bytes]:
    """Answers width, height and the RGB bytes of a P6 file with maxval 255."""
    fields, position = [], 2
    while len(fields) < 3:
        while position < len(data) and data[position:position + 1].isspace():
            position += 1
        if data[position:position + 1] == b"#":
            position = data.index(b"\n", position)
            continue
        end = position
        while end < len(data) and not data[end:end + 1].isspace():
            end += 1
        if end == position:
            raise ImageError("PPM header cut short")
        fields.append(int(data[position:end]))
        position = end
    width, height, maxval = fields
    if maxval != 255:
        raise ImageError(f"PPM with maxval {maxval}")
    pixels = data[position + 1:position + 1 + width * height * 3]
    if len(pixels) < width * height * 3:
        raise ImageError("PPM pixel data cut short")
    return width, height, pixels


def read_image(path: Path) -> tuple[int, int, bytes]:
    data = path.read_bytes()
    return read_ppm(data) if data[:2] == b"P6" else read_targa(data)


def compare(first: bytes, second: bytes) -> str:
    totals = [0, 0, 0]
    differing = 0
    for i in range(0, len(first), 3):
        largest = 0
        for channel in range(3):
            difference = abs(first[i + channel] - second[i + channel])
            totals[channel] += difference
            largest = max(largest, difference)
        differing += largest > 16
    pixels = len(first) // 3
    means = [total / pixels for total in totals]
    return (f"red {means[0]:.2f} green {means[1]:.2f} blue {means[2]:.2f} "
            f"mean {sum(means) / 3:.2f} differing {100 * differing / pixels:.1f}%")


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("image_a", type=Path)
    parser.add_argument("image_b", type=Path)
    arguments = parser.parse_args()
    try:
        width_a, height_a, first = read_image(arguments.image_a)
        width_b, height_b, second = read_image(arguments.image_b)
    except (OSError, ValueError, ImageError) as error:
        print(f"cannot compare: {error}", file=sys.stderr)
        return 1
    if (width_a, height_a) != (width_b, height_b):
        print(f"cannot compare: {width_a}x{height_a} against {width_b}x{height_b}", file=sys.stderr)
        return 1
    print(compare(first, second))
    return 0


if __name__ == "__main__":
    sys.exit(main())

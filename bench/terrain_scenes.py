"""Writes the height field benchmark scenes and their pictures into a directory.

terrain.png        1024 x 1024 16-bit grey heights: rolling hills with ridges.
terrain.zorv       the terrain with smooth normals, seen from above one edge, 640 x 480.
terrain_4096.png   4096 x 4096 16-bit grey heights, for timing the build of the grid.
terrain_4096.zorv  that height field alone, smooth (parsed at +W1 +H1 -F).
"""
import argparse
import math
import struct
import sys
import zlib
from array import array
from pathlib import Path


def write_grey16_png(path: Path, size: int, row_heights) -> None:
    """A size x size 16-bit grey PNG; row_heights(p) gives picture row p (top first)."""
    compressor = zlib.compressobj(1)
    data = bytearray()
    for p in range(size):
        row = array("H", row_heights(p))
        if sys.byteorder == "little":
            row.byteswap()  # PNG samples are big-endian
        data += compressor.compress(b"\x00" + row.tobytes())
    data += compressor.flush()

    def chunk(kind: bytes, body: bytes) -> bytes:
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    header = struct.pack(">IIBBBBB", size, size, 16, 0, 0, 0, 0)
    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", bytes(data)) +
                     chunk(b"IEND", b""))


def hills(size: int):
    """Two sums of sines across and along the grid, 0 .. 32767 each."""
    across = [16383 * (1 + 0.6 * math.sin(7.3 * x / size) + 0.4 * math.sin(23.1 * x / size + 1))
              for x in range(size)]
    along = [16383 * (1 + 0.7 * math.sin(5.1 * z / size + 2) + 0.3 * math.sin(31.7 * z / size))
             for z in range(size)]
    return [int(a / 2) for a in across], [int(b / 2) for b in along]


def write_terrain_pictures(directory: Path) -> None:
    across, along = hills(1024)
    # Ridges that cross both sums make the heights depend on x and z together.
    ridge = [int(6000 * abs(math.sin(40.0 * i / 1024))) for i in range(2048)]
    write_grey16_png(directory / "terrain.png", 1024,
                     lambda p: [a + along[p] + ridge[x + p] for x, a in enumerate(across)])
    across, along = hills(4096)
    write_grey16_png(directory / "terrain_4096.png", 4096, lambda p: [a + along[p] for a in across])


def write_terrain_scenes(directory: Path) -> None:
    write_terrain_pictures(directory)
    (directory / "terrain.zorv").write_text("""\
camera { location <0, 1.2, -0.9> look_at <0, 0.3, 0.6> }
light_source { <-4, 5, -3> colour rgb <1, 1, 1> }
height_field { png "terrain.png" smooth
    translate <-0.5, 0, 0> scale <1.6, 0.5, 1.6>
    pigment { colour rgb <0.55, 0.7, 0.35> } finish { ambient 0.15 diffuse 0.85 }
}
""")
    (directory / "terrain_4096.zorv").write_text('height_field { png "terrain_4096.png" smooth }\n')


if __name__ == "__main__":
    # Run on its own, the module only answers --help.
    argparse.ArgumentParser(description=__doc__ + "\nbench/generate_scenes.py writes these scenes.",
                            formatter_class=argparse.RawDescriptionHelpFormatter).parse_args()

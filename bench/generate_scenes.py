#!/usr/bin/env python3
"""Writes the parse benchmark scenes into a directory.

spheres.zorv      200,000 sphere statements, about 10 MB of text.
identifiers.zorv  900 declared floats, then spheres that use them 100,000 times.

And the shading benchmark scenes, rendered at 640 x 480:
spheres_lit.zorv  50 spheres and a checkered plane, two lights, shadows and reflection.
spheres_area.zorv the same with the first light a 4 x 4 area light.
patterns.zorv     spheres and a floor with marble and wood pigments using turbulence.
patches.zorv      100 curved bicubic patches of type 1 (4 x 4 steps) over a plane.
patches_type0.zorv the same patches of type 0, subdivided anew for every ray.

And the peer benchmark scenes of peer_scenes.py, each as NAME.zorv and as the tachyon
scene NAME.dat, listed in peer_scenes.tsv: lattice, mirrors, torus_mesh, the same three
at 1920 x 1080, lattices of 10k, 100k and 1M spheres and tori of 200k and 2M triangles
(about 900 MB of text in all).

And the height field scenes of terrain_scenes.py: terrain.zorv and terrain_4096.zorv.
"""
import argparse
import random
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # the modules below leave no __pycache__ in bench/
from peer_scenes import write_peer_scenes
from terrain_scenes import write_terrain_scenes

SPHERES = 200_000
IDENTIFIERS = 900
IDENTIFIER_USES = 100_000  # four per sphere


# Gives every object a pigment, so that parsing is timed without a warning per object.
DEFAULT_PIGMENT = "default { pigment { colour rgb <0.8, 0.8, 0.8> } }\n"


def write_spheres(path: Path) -> None:
    rng = random.Random(1)
    with path.open("w") as out:
        out.write("background { colour blue 0.5 }\n")
        out.write(DEFAULT_PIGMENT)
        for _ in range(SPHERES):
            x, y, z = (rng.uniform(-100, 100) for _ in range(3))
            out.write(f"sphere {{ <{x:.5f}, {y:.5f}, {z + 200:.5f}>, {rng.uniform(0.1, 2):.5f} }}\n")


def write_identifiers(path: Path) -> None:
    rng = random.Random(2)
    with path.open("w") as out:
        out.write(DEFAULT_PIGMENT)
        for i in range(1, IDENTIFIERS + 1):
            out.write(f"#declare Value_{i} = {rng.uniform(1, 5):.3f}\n")
        for _ in range(IDENTIFIER_USES // 4):
            a, b, c, r = (rng.randint(1, IDENTIFIERS) for _ in range(4))
            out.write(f"sphere {{ <Value_{a}, Value_{b}, Value_{c}>, Value_{r} }}\n")


SHADED_SPHERES = 50

SCENE_HEAD = """camera { location <0, 6, -16> look_at <0, 1, 0> }
background { colour rgb <0.1, 0.15, 0.3> }
"""

FLOOR = """plane { y, 0
    texture { pigment { checker colour rgb <0.9, 0.9, 0.9> colour rgb <0.2, 0.2, 0.25> }
              finish { ambient 0.15 diffuse 0.7 reflection 0.2 } }
}
"""


def write_lit_spheres(path: Path, first_light: str) -> None:
    rng = random.Random(3)
    with path.open("w") as out:
        out.write(SCENE_HEAD)
        out.write(first_light)
        out.write("light_source { <12, 10, -6> colour rgb <0.5, 0.5, 0.45> }\n")
        out.write(FLOOR)
        for _ in range(SHADED_SPHERES):
            x, z = rng.uniform(-9, 9), rng.uniform(-4, 14)
            r = rng.uniform(0.4, 1.1)
            red, green, blue = (rng.uniform(0.2, 1) for _ in range(3))
            out.write(f"sphere {{ <{x:.3f}, {r:.3f}, {z:.3f}>, {r:.3f}\n"
                      f"    texture {{ pigment {{ colour rgb <{red:.2f}, {green:.2f}, {blue:.2f}> }}\n"
                      f"              finish {{ ambient 0.1 diffuse 0.7 phong 0.6 reflection 0.3 }} }}\n}}\n")


def write_patterns(path: Path) -> None:
    with path.open("w") as out:
        out.write(SCENE_HEAD)
        out.write("light_source { <-10, 14, -12> colour rgb <1, 1, 1> }\n")
        out.write("""plane { y, 0
    texture { pigment { wood turbulence 0.3 octaves 6
                        colour_map { [0 colour rgb <0.8, 0.5, 0.25>] [0.7 colour rgb <0.55, 0.3, 0.1>]
                                     [1 colour rgb <0.4, 0.2, 0.05>] }
                        scale 0.6 rotate <0, 30, 0> } } }
""")
        for i in range(-2, 3):
            out.write(f"""sphere {{ <{i * 3.2}, 1.4, 2>, 1.4
    texture {{ pigment {{ marble turbulence {0.4 + 0.3 * (i + 2)} octaves 6
                         colour_map {{ [0 colour rgb <0.95, 0.95, 0.9>] [0.6 colour rgb <0.7, 0.7, 0.75>]
                                      [1 colour rgb <0.2, 0.25, 0.3>] }} scale 0.8 }}
              finish {{ phong 0.5 }} }}
}}
""")


PATCH_GRID = 10  # patches along x and along z


def write_patches(path: Path, patch_type: int) -> None:
    """A 10 x 10 field of bumps, each a patch of its own with random heights inside."""
    rng = random.Random(4)
    with path.open("w") as out:
        out.write(SCENE_HEAD)
        out.write("light_source { <-10, 14, -12> colour rgb <1, 1, 1> }\n")
        out.write(FLOOR)
        for row in range(PATCH_GRID):
            for column in range(PATCH_GRID):
                x0, z0 = -10 + 2 * column, -2 + 2 * row
                red, green, blue = (rng.uniform(0.3, 1) for _ in range(3))
                points = []
                for i in range(4):
                    for j in range(4):
                        inner = 0 < i < 3 and 0 < j < 3
                        height = 0.3 + (rng.uniform(0.6, 1.8) if inner else rng.uniform(0, 0.3))
                        points.append(f"<{x0 + 0.6 * i:.2f}, {height:.3f}, {z0 + 0.6 * j:.2f}>")
                out.write(f"bicubic_patch {{ type {patch_type} flatness 0 u_steps 4 v_steps 4\n")
                for i in range(4):
                    out.write("    " + " ".join(points[4 * i:4 * i + 4]) + "\n")
                out.write(f"    texture {{ pigment {{ colour rgb <{red:.2f}, {green:.2f}, {blue:.2f}> }}\n"
                          f"              finish {{ ambient 0.1 diffuse 0.7 phong 0.5 }} }}\n}}\n")


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("directory", nargs="?", type=Path, default=Path("."),
                        help="where the scenes are written (default: the current directory)")
    directory = parser.parse_args().directory
    directory.mkdir(parents=True, exist_ok=True)
    write_spheres(directory / "spheres.zorv")
    write_identifiers(directory / "identifiers.zorv")
    write_lit_spheres(directory / "spheres_lit.zorv",
                      "light_source { <-10, 14, -12> colour rgb <1, 1, 1> }\n")
    write_lit_spheres(directory / "spheres_area.zorv",
                      "light_source { <-10, 14, -12> colour rgb <1, 1, 1>\n"
                      "    area_light <3, 0, 0>, <0, 0, 3>, 4, 4 adaptive 1 jitter }\n")
    write_patterns(directory / "patterns.zorv")
    write_patches(directory / "patches.zorv", 1)
    write_patches(directory / "patches_type0.zorv", 0)
    write_peer_scenes(directory)
    write_terrain_scenes(directory)


if __name__ == "__main__":
    main()

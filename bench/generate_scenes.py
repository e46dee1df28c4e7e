#!/usr/bin/env python3
"""Writes the parse benchmark scenes into a directory.

spheres.zorv      200,000 sphere statements, about 10 MB of text.
identifiers.zorv  900 declared floats, then spheres that use them 100,000 times.
"""
import random
import sys
from pathlib import Path

SPHERES = 200_000
IDENTIFIERS = 900
IDENTIFIER_USES = 100_000  # four per sphere


def write_spheres(path: Path) -> None:
    rng = random.Random(1)
    with path.open("w") as out:
        out.write("background { colour blue 0.5 }\n")
        for _ in range(SPHERES):
            x, y, z = (rng.uniform(-100, 100) for _ in range(3))
            out.write(f"sphere {{ <{x:.5f}, {y:.5f}, {z + 200:.5f}>, {rng.uniform(0.1, 2):.5f} }}\n")


def write_identifiers(path: Path) -> None:
    rng = random.Random(2)
    with path.open("w") as out:
        for i in range(1, IDENTIFIERS + 1):
            out.write(f"#declare Value_{i} = {rng.uniform(1, 5):.3f}\n")
        for _ in range(IDENTIFIER_USES // 4):
            a, b, c, r = (rng.randint(1, IDENTIFIERS) for _ in range(4))
            out.write(f"sphere {{ <Value_{a}, Value_{b}, Value_{c}>, Value_{r} }}\n")


def main() -> None:
    directory = Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    directory.mkdir(parents=True, exist_ok=True)
    write_spheres(directory / "spheres.zorv")
    write_identifiers(directory / "identifiers.zorv")


if __name__ == "__main__":
    main()

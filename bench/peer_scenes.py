"""The peer benchmark scenes: each is described once and written both as a Zorvex scene
(.zorv) and as a tachyon scene (.dat), so that the two renderers draw the same picture.

lattice     a 10 x 10 x 10 lattice of 1,000 small spheres over a plane.
mirrors     ten reflective spheres on a reflective plane, max_trace_level 5.
torus_mesh  a torus of 20,000 flat triangles over a plane.
NAME_1080   each of those three framed for 1920 x 1080.
lattice_10k, lattice_100k, lattice_1m   lattices of 22^3, 46^3 and 100^3 spheres filling
            the same space (smaller and closer), over the plane.
torus_200k, torus_2m   the torus of 316 x 316 and 1,000 x 1,000 quads (two triangles each).

All are 640 x 480 (but NAME_1080) with one point light, shadows, phong highlights and no
antialiasing.

How the descriptions map onto the two formats:
- Camera. Zorvex's screen is |up| high and |right| wide at the distance |direction| from
  the eye; tachyon's image plane is 1/ZOOM high at distance 1, and ASPECTRATIO divides
  its width. The tachyon camera is given as a FRUSTUM (which sets those extents
  directly) because Zorvex samples pixel x at (x - width / 2) / width of the screen and
  the bottom row at -1/2, while tachyon samples one pixel further on in both directions;
  the frustum is moved back by one pixel so that both trace the same rays.
- Trace depth. Zorvex traces levels 0 to max_trace_level; tachyon's RAYDEPTH counts the
  camera ray as the first level, so it is max_trace_level + 1.
- Finish. ambient, diffuse and phong/phong_size are the same terms in both (tachyon with
  -shade_phong and PHONG PLASTIC, a white highlight); Zorvex's reflection is tachyon's
  SPECULAR (the mirrored share). Both lights are points without attenuation.
"""
import argparse
import math
from dataclasses import dataclass, field
from pathlib import Path
from typing import Callable, Iterable

Vector = tuple[float, float, float]


@dataclass(frozen=True)
class Material:
    colour: Vector
    ambient: float = 0.1
    diffuse: float = 0.7
    phong: float = 0.0
    phong_size: float = 40.0
    reflection: float = 0.0


@dataclass(frozen=True)
class Sphere:
    centre: Vector
    radius: float
    material: Material


@dataclass(frozen=True)
class Plane:
    """The plane through `point` at right angles to the unit vector `normal`."""
    point: Vector
    normal: Vector
    material: Material


Triangle = tuple[Vector, Vector, Vector]


@dataclass
class Mesh:
    """Flat triangles sharing one material, made anew by `triangles` for each writer (a
    large mesh is never held whole)."""
    triangles: Callable[[], Iterable[Triangle]]
    material: Material


@dataclass
class Scene:
    name: str
    label: str
    location: Vector
    look_at: Vector
    direction_length: float  # the distance to the screen; the screen is 4/3 x 1
    light: Vector
    background: Vector
    max_trace_level: int = 5
    width: int = 640
    height: int = 480
    # The spheres, made anew for each writer.
    spheres: Callable[[], Iterable[Sphere]] = lambda: ()
    planes: list[Plane] = field(default_factory=list)
    meshes: list[Mesh] = field(default_factory=list)
    objects: int = 0  # the object count, for the bytes per object

    @property
    def objects_total(self) -> int:
        return self.objects + len(self.planes)

    @property
    def raydepth(self) -> int:
        return self.max_trace_level + 1


def subtract(a: Vector, b: Vector) -> Vector:
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def cross(a: Vector, b: Vector) -> Vector:
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def unit(a: Vector) -> Vector:
    length = math.sqrt(a[0] ** 2 + a[1] ** 2 + a[2] ** 2)
    return (a[0] / length, a[1] / length, a[2] / length)


def text(v: Vector) -> str:
    return f"{v[0]:.5f} {v[1]:.5f} {v[2]:.5f}"


def zorv(v: Vector) -> str:
    return f"<{v[0]:.5f}, {v[1]:.5f}, {v[2]:.5f}>"


# Zorvex ----------------------------------------------------------------------------------

def zorvex_texture(material: Material) -> str:
    finish = f"ambient {material.ambient:g} diffuse {material.diffuse:g}"
    if material.phong:
        finish += f" phong {material.phong:g} phong_size {material.phong_size:g}"
    if material.reflection:
        finish += f" reflection {material.reflection:g}"
    return (f"texture {{ pigment {{ colour rgb {zorv(material.colour)} }} "
            f"finish {{ {finish} }} }}")


def write_zorvex(scene: Scene, path: Path) -> None:
    with path.open("w") as out:
        out.write(f"// {scene.label}\n")
        # right and up give the screen of the image's shape (square pixels); look_at
        # keeps their lengths and turns them.
        out.write(f"camera {{ location {zorv(scene.location)} "
                  f"direction <0, 0, {scene.direction_length:g}> up <0, 1, 0> "
                  f"right <{scene.width}/{scene.height}, 0, 0>\n"
                  f"         look_at {zorv(scene.look_at)} }}\n")
        out.write(f"background {{ colour rgb {zorv(scene.background)} }}\n")
        out.write(f"max_trace_level {scene.max_trace_level}\n")
        out.write(f"light_source {{ {zorv(scene.light)} colour rgb <1, 1, 1> }}\n")
        for plane in scene.planes:
            distance = sum(p * n for p, n in zip(plane.point, plane.normal))
            out.write(f"plane {{ {zorv(plane.normal)}, {distance:.5f}\n"
                      f"    {zorvex_texture(plane.material)} }}\n")
        for sphere in scene.spheres():
            out.write(f"sphere {{ {zorv(sphere.centre)}, {sphere.radius:.5f} "
                      f"{zorvex_texture(sphere.material)} }}\n")
        for number, mesh in enumerate(scene.meshes):
            name = f"Mesh_Texture_{number}"
            out.write(f"#declare {name} = {zorvex_texture(mesh.material)}\n")
            for a, b, c in mesh.triangles():
                out.write(f"triangle {{ {zorv(a)}, {zorv(b)}, {zorv(c)} texture {{ {name} }} }}\n")


# tachyon ---------------------------------------------------------------------------------

def tachyon_texture(material: Material) -> str:
    return (f"AMBIENT {material.ambient:g} DIFFUSE {material.diffuse:g} "
            f"SPECULAR {material.reflection:g} OPACITY 1 "
            f"PHONG PLASTIC {material.phong:g} PHONG_SIZE {material.phong_size:g} "
            f"COLOR {text(material.colour)} TEXFUNC 0")


def tachyon_camera(scene: Scene) -> str:
    """The camera of the Zorvex look_at: the view direction and the up vector at right
    angles to it in the plane of the sky (y), with the screen as Zorvex frames it."""
    view = unit(subtract(scene.look_at, scene.location))
    up = cross(unit(cross(view, (0.0, 1.0, 0.0))), view)
    half_height = 0.5 / scene.direction_length
    half_width = half_height * scene.width / scene.height
    pixel_width = 2 * half_width / scene.width
    pixel_height = 2 * half_height / scene.height
    return (f"CAMERA\n"
            f"  ZOOM {scene.direction_length:g}\n"
            f"  ASPECTRATIO 1.0\n"
            f"  ANTIALIASING 0\n"
            f"  RAYDEPTH {scene.raydepth}\n"
            f"  CENTER {text(scene.location)}\n"
            f"  VIEWDIR {text(view)}\n"
            f"  UPDIR {text(up)}\n"
            f"  FRUSTUM {-half_width - pixel_width:.9f} {half_width - pixel_width:.9f} "
            f"{-half_height - pixel_height:.9f} {half_height - pixel_height:.9f}\n"
            f"END_CAMERA\n")


def write_tachyon(scene: Scene, path: Path) -> None:
    with path.open("w") as out:
        out.write(f"BEGIN_SCENE\nRESOLUTION {scene.width} {scene.height}\n")
        out.write(tachyon_camera(scene))
        out.write(f"BACKGROUND {text(scene.background)}\n")
        out.write(f"LIGHT CENTER {text(scene.light)} RAD 0 COLOR 1 1 1\n")
        for plane in scene.planes:
            out.write(f"PLANE CENTER {text(plane.point)} NORMAL {text(plane.normal)}\n"
                      f"  TEXTURE {tachyon_texture(plane.material)}\n")
        for sphere in scene.spheres():
            out.write(f"SPHERE CENTER {text(sphere.centre)} RAD {sphere.radius:.5f}\n"
                      f"  TEXTURE {tachyon_texture(sphere.material)}\n")
        for number, mesh in enumerate(scene.meshes):
            name = f"mesh_texture_{number}"
            out.write(f"TEXDEF {name} {tachyon_texture(mesh.material)}\n")
            for a, b, c in mesh.triangles():
                out.write(f"TRI V0 {text(a)} V1 {text(b)} V2 {text(c)} {name}\n")
        out.write("END_SCENE\n")


# The scenes ------------------------------------------------------------------------------

FLOOR = Material((0.8, 0.8, 0.8), ambient=0.1, diffuse=0.7)


def floor_plane(material: Material = FLOOR) -> Plane:
    return Plane((0.0, 0.0, 0.0), (0.0, 1.0, 0.0), material)


def lattice(side: int = 10, name: str = "lattice") -> Scene:
    """side^3 spheres filling the space of the 10 x 10 x 10 lattice of radius 0.3, one
    apart; more spheres are smaller and closer."""
    count = side ** 3
    scene = Scene(name, f"{count:,} spheres in a {side}x{side}x{side} lattice over a plane",
                  location=(9.0, 13.0, -17.0), look_at=(0.0, 4.0, 0.0), direction_length=1.0,
                  light=(-12.0, 25.0, -18.0), background=(0.1, 0.15, 0.3), objects=count)
    scene.planes.append(floor_plane())
    spacing = 10.0 / side

    def spheres() -> Iterable[Sphere]:
        for i in range(side):
            for j in range(side):
                for k in range(side):
                    colour = (0.2 + 0.8 * i / side, 0.2 + 0.8 * j / side, 0.2 + 0.8 * k / side)
                    centre = ((i + 0.5) * spacing - 5.0, (j + 0.5) * spacing, (k + 0.5) * spacing - 5.0)
                    yield Sphere(centre, 0.3 * spacing, Material(colour, phong=0.6))
    scene.spheres = spheres
    return scene


def mirrors() -> Scene:
    scene = Scene("mirrors", "10 reflective spheres on a reflective plane, max_trace_level 5",
                  location=(0.0, 4.0, -11.0), look_at=(0.0, 1.0, 1.5), direction_length=1.4,
                  light=(-8.0, 14.0, -10.0), background=(0.1, 0.15, 0.3), objects=11)
    spheres = []
    scene.planes.append(floor_plane(Material((0.5, 0.5, 0.55), diffuse=0.6, reflection=0.4)))
    for n in range(10):
        angle = 2 * math.pi * n / 10
        radius = 0.6 + 0.1 * (n % 4)
        centre = (4.0 * math.cos(angle), radius, 2.0 + 3.0 * math.sin(angle))
        colour = (0.3 + 0.7 * (n % 3 == 0), 0.3 + 0.7 * (n % 3 == 1), 0.3 + 0.7 * (n % 3 == 2))
        spheres.append(Sphere(centre, radius, Material(
            colour, diffuse=0.5, phong=0.8, phong_size=60, reflection=0.5)))
    spheres.append(Sphere((0.0, 1.5, 2.0), 1.5, Material(
        (0.9, 0.9, 0.9), diffuse=0.2, phong=0.9, phong_size=80, reflection=0.8)))
    scene.spheres = lambda: spheres
    return scene


def torus_point(major: int, minor: int, steps: int) -> Vector:
    """A point of the torus of radii 2.5 and 0.8 cut in steps x steps quads, its far side
    tilted up by 30 degrees, lifted to y = 2.2 (its lowest point stays above the floor)."""
    u = 2 * math.pi * major / steps
    v = 2 * math.pi * minor / steps
    ring = 2.5 + 0.8 * math.cos(v)
    x, y, z = ring * math.cos(u), 0.8 * math.sin(v), ring * math.sin(u)
    tilt = math.radians(-30)
    return (x, y * math.cos(tilt) - z * math.sin(tilt) + 2.2, y * math.sin(tilt) + z * math.cos(tilt))


def torus_mesh(steps: int = 100, name: str = "torus_mesh") -> Scene:
    """The torus as 2 x steps^2 flat triangles (100 steps: 20,000)."""
    count = 2 * steps * steps
    scene = Scene(name, f"a torus of {count:,} triangles over a plane",
                  location=(0.0, 6.0, -10.0), look_at=(0.0, 1.6, 0.0), direction_length=1.1,
                  light=(-8.0, 14.0, -10.0), background=(0.1, 0.15, 0.3), objects=count)
    scene.planes.append(floor_plane())

    def triangles() -> Iterable[Triangle]:
        for i in range(steps):
            for j in range(steps):
                a, b = torus_point(i, j, steps), torus_point(i + 1, j, steps)
                c, d = torus_point(i + 1, j + 1, steps), torus_point(i, j + 1, steps)
                yield a, b, c
                yield a, c, d
    scene.meshes.append(Mesh(triangles, Material((0.9, 0.55, 0.2), phong=0.6)))
    return scene


def at_1080(make: Callable[[], Scene]) -> Callable[[], Scene]:
    def scene() -> Scene:
        made = make()
        made.name += "_1080"
        made.width, made.height = 1920, 1080
        return made
    return scene


# The peer scenes, then the same at 1920 x 1080, then the larger lattices and tori.
SCENES = (lattice, mirrors, torus_mesh, at_1080(lattice), at_1080(mirrors), at_1080(torus_mesh),
          lambda: lattice(22, "lattice_10k"), lambda: lattice(46, "lattice_100k"),
          lambda: lattice(100, "lattice_1m"), lambda: torus_mesh(316, "torus_200k"),
          lambda: torus_mesh(1000, "torus_2m"))


def write_peer_scenes(directory: Path) -> None:
    """Writes NAME.zorv and NAME.dat for every scene, and peer_scenes.tsv with one line
    per scene: name, tachyon ray depth, width, height, object count, label."""
    with (directory / "peer_scenes.tsv").open("w") as table:
        for make in SCENES:
            scene = make()
            write_zorvex(scene, directory / f"{scene.name}.zorv")
            write_tachyon(scene, directory / f"{scene.name}.dat")
            table.write(f"{scene.name}\t{scene.raydepth}\t{scene.width}\t{scene.height}\t"
                        f"{scene.objects_total}\t{scene.label}\n")


if __name__ == "__main__":
    # Run on its own, the module only answers --help.
    argparse.ArgumentParser(description=__doc__ + "\nbench/generate_scenes.py writes these scenes.",
                            formatter_class=argparse.RawDescriptionHelpFormatter).parse_args()

#!/usr/bin/env python3
"""Makes the ten car models the city and the garage share, their wheel sets, an index of their
measurements, and a scene that shows them all.

    python3 tools/make_cars.py [ASSETS_FOLDER]     (default: the repository's assets/)

writes models/cars/<Car>.glb, models/wheels/<Car>/<Style>.glb, models/cars/index.json and
scenes/ModelViewer.json. Each car is described below in a few measurements (metres; positions
along the car as fractions of its length from the front bumper). The output is deterministic:
the test command runs this script into a temporary folder and compares the files byte for byte.

Every car model has the same nodes, all children of "Body" (the painted shell, material
"Paint"): Glass, Lights_Front, Lights_Rear, Door_FL, Door_FR (and Door_RL, Door_RR on four-door
cars) with their pivots at the hinge, Bonnet (pivot at its rear hinge), Boot (pivot at its
hinge: top, or bottom for the pickup's tailgate), Wheel_FL, Wheel_FR, Wheel_RL, Wheel_RR (pivot
at the wheel centre, spinning about x) and Interior. The model's origin is on the ground midway
between the axles; the car faces +z.
"""

import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import glb  # noqa: E402
from atlas import Atlas  # noqa: E402

# ---------------------------------------------------------------- the cars

COMMON = dict(wheel_width=0.21, tumble=0.16, doors=4, boot="deck", lamps="wide", stripes=None,
              spoiler=False, roof=True, roof_rails=False, bed=None, wheels="Spoke5",
              rims=(0.78, 0.79, 0.8), seats=(0.12, 0.12, 0.13), bonnet_crown=0.03)

CARS = [
    dict(name="Hatchback", kind="hatchback", paint=(0.55, 0.78, 0.18), wheels="Spoke5",
         length=3.90, width=1.72, wheelbase=2.45, front_overhang=0.78, wheel_radius=0.30,
         sill=0.19, nose=0.68, belt=0.94, roof_height=1.47, tail=0.96,
         cowl=0.29, roof_front=0.47, roof_rear=0.90, deck=0.985, boot="hatch"),
    dict(name="Sedan", kind="sedan", paint=(0.12, 0.26, 0.62), wheels="Dish",
         length=4.70, width=1.80, wheelbase=2.75, front_overhang=0.92, wheel_radius=0.32,
         sill=0.20, nose=0.70, belt=0.96, roof_height=1.45, tail=0.99,
         cowl=0.31, roof_front=0.45, roof_rear=0.70, deck=0.80, seats=(0.55, 0.48, 0.4)),
    dict(name="Coupe", kind="coupe", paint=(0.72, 0.74, 0.77), wheels="Twin10", doors=2,
         length=4.40, width=1.80, wheelbase=2.62, front_overhang=0.88, wheel_radius=0.32,
         sill=0.18, nose=0.66, belt=0.92, roof_height=1.34, tail=0.95,
         cowl=0.33, roof_front=0.49, roof_rear=0.70, deck=0.84, rims=(0.2, 0.2, 0.22),
         seats=(0.5, 0.1, 0.08)),
    dict(name="SUV", kind="suv", paint=(0.16, 0.34, 0.24), wheels="Twin10", tumble=0.1,
         length=4.60, width=1.88, wheelbase=2.75, front_overhang=0.90, wheel_radius=0.37,
         wheel_width=0.24, sill=0.36, nose=0.95, belt=1.18, roof_height=1.74, tail=1.20,
         cowl=0.28, roof_front=0.42, roof_rear=0.94, deck=0.985, boot="hatch",
         roof_rails=True, bonnet_crown=0.02),
    dict(name="Pickup", kind="pickup", paint=(0.92, 0.92, 0.9), wheels="Dish", tumble=0.1,
         length=5.30, width=1.95, wheelbase=3.30, front_overhang=0.95, wheel_radius=0.39,
         wheel_width=0.25, sill=0.40, nose=1.05, belt=1.22, roof_height=1.86, tail=1.24,
         cowl=0.24, roof_front=0.33, roof_rear=0.56, deck=0.60, boot="tailgate",
         bed=0.78, rims=(0.25, 0.25, 0.27), bonnet_crown=0.02),
    dict(name="Muscle", kind="muscle", paint=(0.74, 0.07, 0.05), wheels="Dish", doors=2,
         length=4.80, width=1.90, wheelbase=2.80, front_overhang=0.95, wheel_radius=0.34,
         wheel_width=0.25, sill=0.18, nose=0.74, belt=0.92, roof_height=1.33, tail=0.96,
         cowl=0.40, roof_front=0.53, roof_rear=0.73, deck=0.80, lamps="round",
         stripes=(0.95, 0.95, 0.93)),
    dict(name="Van", kind="van", paint=(0.56, 0.71, 0.86), wheels="Spoke5", tumble=0.06,
         length=4.95, width=1.95, wheelbase=3.05, front_overhang=0.85, wheel_radius=0.33,
         wheel_width=0.22, sill=0.28, nose=0.88, belt=1.08, roof_height=2.05, tail=1.10,
         cowl=0.16, roof_front=0.24, roof_rear=0.985, deck=0.995, boot="hatch",
         bonnet_crown=0.01),
    dict(name="Roadster", kind="roadster", paint=(0.95, 0.78, 0.2), wheels="Twin10", doors=2,
         length=4.00, width=1.76, wheelbase=2.36, front_overhang=0.78, wheel_radius=0.31,
         sill=0.17, nose=0.64, belt=0.88, roof_height=1.20, tail=0.92,
         cowl=0.40, roof_front=0.50, roof_rear=0.72, deck=0.74, roof=False, lamps="round",
         seats=(0.42, 0.22, 0.12)),
    dict(name="GT", kind="gt", paint=(0.3, 0.1, 0.42), wheels="Twin10", doors=2,
         length=4.70, width=1.95, wheelbase=2.80, front_overhang=0.90, wheel_radius=0.35,
         wheel_width=0.26, sill=0.16, nose=0.64, belt=0.88, roof_height=1.29, tail=0.92,
         cowl=0.40, roof_front=0.55, roof_rear=0.72, deck=0.90, rims=(0.2, 0.2, 0.22),
         spoiler=False, seats=(0.45, 0.3, 0.2)),
    dict(name="Supercar", kind="supercar", paint=(1.0, 0.42, 0.04), wheels="Spoke5", doors=2,
         length=4.50, width=2.00, wheelbase=2.65, front_overhang=0.95, wheel_radius=0.35,
         wheel_width=0.28, sill=0.13, nose=0.52, belt=0.82, roof_height=1.16, tail=0.95,
         cowl=0.30, roof_front=0.43, roof_rear=0.62, deck=0.72, spoiler=True,
         stripes=(0.06, 0.06, 0.07), rims=(0.12, 0.12, 0.13), bonnet_crown=0.015),
]

WHEEL_STYLES = ["Spoke5", "Twin10", "Dish"]


def describe(car):
    c = dict(COMMON)
    c.update(car)
    return c


# ---------------------------------------------------------------- materials


def grille_png():
    rows = []
    for y in range(16):
        slat = (y % 4) < 2
        rows.append([(40, 42, 46, 255) if slat else (8, 8, 10, 255)] * 32)
    return glb.png(32, 16, rows)


# The small dark and bright parts share one trim texture (an atlas of their colours and the
# grille's slats), so a car draws them in one go. Paint, glass and the lamps keep materials of
# their own: the garage repaints the first two, the lamps glow.
FOLDED = ["trim", "chrome", "grille", "plate", "interior", "seat"]
WHEEL_FOLDED = ["tyre", "rim"]


def trim_atlas(car):
    atlas = Atlas()
    atlas.colour("trim", (0.07, 0.07, 0.08))
    atlas.colour("chrome", (0.82, 0.83, 0.85))
    atlas.colour("plate", (0.93, 0.93, 0.88))
    atlas.colour("interior", (0.09, 0.09, 0.1))
    atlas.colour("seat", car["seats"])
    atlas.colour("tyre", (0.06, 0.06, 0.065))
    atlas.colour("rim", car["rims"])
    atlas.picture("grille", 32, 16, grille_rows())
    return atlas


def grille_rows():
    rows = []
    for y in range(16):
        slat = (y % 4) < 2
        rows.append([(40, 42, 46, 255) if slat else (8, 8, 10, 255)] * 32)
    return rows


def materials(model, car):
    # The folded looks are placeholders until fold_trim moves them into the atlas material.
    m = {key: key for key in FOLDED}
    m["paint"] = model.material("Paint", car["paint"], metallic=0.3, roughness=0.25)
    m["glass"] = model.material("Glass", (0.07, 0.1, 0.13, 0.55), roughness=0.05)
    m["head"] = model.material("HeadLight", (0.95, 0.95, 0.9), roughness=0.1, emissive=(0.6, 0.6, 0.55))
    m["tail"] = model.material("TailLight", (0.75, 0.04, 0.03), roughness=0.2, emissive=(0.35, 0.0, 0.0))
    if car["stripes"]:
        m["stripe"] = model.material("Stripe", car["stripes"], metallic=0.3, roughness=0.25)
    return m


def wheel_materials(model, car):
    return {key: key for key in WHEEL_FOLDED}


def fold_trim(model, car, keys):
    """Every mesh of the model with its folded looks moved into the one trim material."""
    atlas = trim_atlas(car)
    material = model.material("Trim", (1, 1, 1), roughness=0.7, texture=atlas.png())
    looks = {key: key for key in keys}
    for _, mesh in model.meshes:
        atlas.fold(mesh, looks, material)


# ---------------------------------------------------------------- geometry of one car


class Shape:
    """Where everything of one car is, from its description."""

    def __init__(self, c):
        self.c = c
        self.front = c["wheelbase"] / 2 + c["front_overhang"]
        self.rear = self.front - c["length"]
        self.axle_f = c["wheelbase"] / 2
        self.axle_r = -c["wheelbase"] / 2
        self.arch = c["wheel_radius"] + 0.05
        self.half_w = c["width"] / 2
        self.track = c["width"] - c["wheel_width"] - 0.07
        self.belt_r = c["belt"] + 0.02
        self.z_cowl = self.at(c["cowl"])
        self.z_roof_f = self.at(c["roof_front"])
        self.z_roof_r = self.at(c["roof_rear"])
        self.z_deck = self.at(c["deck"])
        self.cabin_w_bottom = self.half_w - 0.05
        self.cabin_w_top = self.half_w - c["tumble"]

    def at(self, fraction):
        return self.front - fraction * self.c["length"]

    def bonnet_curve(self, steps=6):
        c = self.c
        z0, y0 = self.front - 0.08, c["nose"]
        z1, y1 = self.z_cowl, c["belt"]
        points = []
        for i in range(steps + 1):
            t = i / steps
            y = y0 + (y1 - y0) * (t ** 0.85) + c["bonnet_crown"] * math.sin(math.pi * t)
            points.append((z0 + (z1 - z0) * t, y))
        return points

    def deck_curve(self, steps=4):
        c = self.c
        z0, y0 = self.z_deck, self.belt_r
        z1, y1 = self.rear + 0.1, c["tail"]
        return [(z0 + (z1 - z0) * i / steps, y0 + (y1 - y0) * math.sin(0.5 * math.pi * i / steps))
                for i in range(steps + 1)]

    def arch_points(self, axle):
        c = self.c
        s = (c["sill"] - c["wheel_radius"]) / self.arch
        a0 = math.degrees(math.asin(max(-1.0, min(1.0, s))))
        return glb.arc((axle, c["wheel_radius"]), self.arch, 180 - a0, a0, 12)

    def profile(self):
        """The side outline (z, y) of the lower body, round from the front bottom."""
        c = self.c
        sill, front, rear = c["sill"], self.front, self.rear
        pts = [(front - 0.07, sill + 0.03), (front, sill + 0.13), (front, c["nose"] - 0.07),
               (front - 0.03, c["nose"] - 0.02)]
        pts += self.bonnet_curve()
        if c["bed"]:
            floor = c["bed"]
            pts += [(self.z_deck, self.belt_r), (self.z_deck - 0.03, floor), (rear + 0.04, floor),
                    (rear, floor - 0.06)]
        elif c["boot"] == "hatch":
            pts += [(self.z_deck, self.belt_r), (rear + 0.02, self.belt_r - 0.04), (rear, self.belt_r - 0.12)]
        else:
            pts += self.deck_curve() + [(rear + 0.02, c["tail"] - 0.04), (rear, c["tail"] - 0.12)]
        pts += [(rear, sill + 0.14), (rear + 0.07, sill + 0.03), (rear + 0.16, sill)]
        pts += self.arch_points(self.axle_r)
        pts += self.arch_points(self.axle_f)
        pts += [(front - 0.16, sill)]
        return pts

    def tail_light_y(self):
        c = self.c
        if c["bed"]:
            return self.belt_r - 0.16
        return self.belt_r - 0.2 if c["boot"] == "hatch" else c["tail"] - 0.15

    def roof_y(self):
        return self.c["roof_height"]


def lower_body(mesh, mat, shape):
    """The profile lofted across the car, its edges drawn in a little for a rounded side."""
    c = shape.c
    prof = shape.profile()
    zc = (shape.front + shape.rear) / 2
    height = max(y for _, y in prof) - c["sill"]
    rings = []
    for x, inset in ((-1.0, 0.045), (-0.985, 0.012), (-0.94, 0.0), (0.94, 0.0), (0.985, 0.012), (1.0, 0.045)):
        sz = 1 - inset / (c["length"] / 2)
        sy = 1 - inset / height
        rings.append([(x * shape.half_w, c["sill"] + (y - c["sill"]) * sy, zc + (z - zc) * sz) for z, y in prof])
    glb.loft(mesh, mat, rings, smooth_angle=28)


def lerp_quad(q, u, v):
    bottom = glb.lerp(q[0], q[1], u)
    top = glb.lerp(q[3], q[2], u)
    return glb.lerp(bottom, top, v)


def sub_quad(q, u0, u1, v0, v1):
    return [lerp_quad(q, u0, v0), lerp_quad(q, u1, v0), lerp_quad(q, u1, v1), lerp_quad(q, u0, v1)]


def framed_face(meshes, mats, quad, outward, columns, v0, v1, glass_inset=0.012):
    """A cabin face cut into pillars and windows. `columns` are (u0, u1, owner): owner None is
    a pillar, "Solid" a closed panel, else the name of the mesh that gets the window's glass."""
    body, inside = meshes["Body"], meshes["Interior"]

    def panel(corners):
        glb.polygon(body, mats["paint"], corners, outward)
        glb.polygon(inside, mats["interior"], list(reversed(corners)), glb.mul(outward, -1))

    for u0, u1, owner in columns:
        if owner in (None, "Solid"):
            panel(sub_quad(quad, u0, u1, 0, 1))
            continue
        panel(sub_quad(quad, u0, u1, 0, v0))
        panel(sub_quad(quad, u0, u1, v1, 1))
        g = [glb.sub(p, glb.mul(outward, glass_inset)) for p in sub_quad(quad, u0, u1, v0, v1)]
        glb.double_quad(meshes[owner], mats["glass"], *g)


def side_columns(c, side):
    f, r = "Door_F" + side, "Door_R" + side
    if c["kind"] == "van":
        return [(0, 0.03, None), (0.03, 0.6, "Glass"), (0.6, 0.64, None), (0.64, 0.965, f), (0.965, 1, None)]
    if c["doors"] == 4:
        return [(0, 0.13, None), (0.13, 0.47, r), (0.47, 0.53, None), (0.53, 0.965, f), (0.965, 1, None)]
    return [(0, 0.16, None), (0.16, 0.34, "Glass"), (0.34, 0.38, None), (0.38, 0.965, f), (0.965, 1, None)]


def cabin(meshes, mats, shape):
    c = shape.c
    wb, wt, roof = shape.cabin_w_bottom, shape.cabin_w_top, shape.roof_y()
    zc, zd, zf, zr = shape.z_cowl, shape.z_deck, shape.z_roof_f, shape.z_roof_r
    belt, belt_r = c["belt"], shape.belt_r
    body = meshes["Body"]
    if not c["roof"]:
        # An open car: a framed windscreen only.
        top = belt + (roof - belt)
        quad = [(-wb, belt, zc), (wb, belt, zc), (wt, top, zf), (-wt, top, zf)]
        out = glb.normalize(glb.cross(glb.sub(quad[2], quad[0]), glb.sub(quad[1], quad[0])))
        framed_face(meshes, mats, quad, out, [(0, 0.04, None), (0.04, 0.96, "Glass"), (0.96, 1, None)], 0.05, 0.9)
        for x in (-0.35, 0.35):  # roll hoops behind the seats
            glb.bevel_box(body, mats["trim"], (x, belt + 0.16, zr + 0.05), (0.07, 0.32, 0.07), 0.02)
        return
    faces = {
        "front": ([(-wb, belt, zc), (wb, belt, zc), (wt, roof, zf), (-wt, roof, zf)],
                  [(0, 0.045, None), (0.045, 0.955, "Glass"), (0.955, 1, None)], (0.04, 0.93)),
        "rear": ([(wb, belt_r, zd), (-wb, belt_r, zd), (-wt, roof, zr), (wt, roof, zr)],
                 [(0, 0.06, None), (0.06, 0.94, "Glass"), (0.94, 1, None)], (0.06, 0.9)),
        "right": ([(wb, belt_r, zd), (wb, belt, zc), (wt, roof, zf), (wt, roof, zr)],
                  side_columns(c, "R"), (0.05, 0.88)),
        "left": ([(-wb, belt, zc), (-wb, belt_r, zd), (-wt, roof, zr), (-wt, roof, zf)],
                 [(1 - u1, 1 - u0, o) for u0, u1, o in reversed(side_columns(c, "L"))], (0.05, 0.88)),
    }
    centre = (0, (belt + roof) / 2, (zc + zd) / 2)
    for name, (quad, columns, (v0, v1)) in sorted(faces.items()):
        n = glb.normalize(glb.cross(glb.sub(quad[1], quad[0]), glb.sub(quad[3], quad[0])))
        mid = glb.mul(glb.add(quad[0], quad[2]), 0.5)
        if glb.dot(n, glb.sub(mid, centre)) < 0:
            n = glb.mul(n, -1)
        framed_face(meshes, mats, quad, n, columns, v0, v1)
    roof_quad = [(-wt, roof, zf), (wt, roof, zf), (wt, roof, zr), (-wt, roof, zr)]
    glb.polygon(body, mats["paint"], roof_quad, (0, 1, 0))
    glb.polygon(meshes["Interior"], mats["interior"], list(reversed(roof_quad)), (0, -1, 0))
    # A rounded roof edge: a thin rim round the roof line.
    glb.bevel_box(body, mats["paint"], (0, roof - 0.01, (zf + zr) / 2), (2 * wt + 0.02, 0.04, zf - zr + 0.02), 0.018)
    if c["roof_rails"]:
        for x in (-wt + 0.08, wt - 0.08):
            glb.bevel_box(body, mats["trim"], (x, roof + 0.04, (zf + zr) / 2), (0.04, 0.04, (zf - zr) * 0.85), 0.012)


def bumpers_and_trim(mesh, mats, shape):
    c = shape.c
    w = c["width"]
    sill, front, rear = c["sill"], shape.front, shape.rear
    glb.bevel_box(mesh, mats["trim"], (0, sill + 0.1, front - 0.01), (w - 0.06, 0.17, 0.16), 0.05)
    glb.bevel_box(mesh, mats["trim"], (0, sill + 0.1, rear + 0.01), (w - 0.06, 0.17, 0.16), 0.05)
    glb.box(mesh, mats["plate"], (0, sill + 0.12, front + 0.075), (0.46, 0.11, 0.015))
    glb.box(mesh, mats["plate"], (0, sill + 0.27, rear - 0.01), (0.46, 0.11, 0.015))
    grille_h = min(0.16, (c["nose"] - sill - 0.25))
    glb.box(mesh, mats["grille"], (0, c["nose"] - 0.09 - grille_h / 2, front + 0.004), (w * 0.36, grille_h, 0.03))
    glb.bevel_box(mesh, mats["chrome"], (0, c["nose"] - 0.09 - grille_h / 2, front - 0.004),
                  (w * 0.36 + 0.04, grille_h + 0.04, 0.03), 0.01)
    for x in (-0.45, 0.45):
        glb.cylinder(mesh, mats["chrome"], 0.035, 0.16, 12, "z", (x, sill + 0.07, rear - 0.04))
    for axle in (shape.axle_f, shape.axle_r):
        for side in (-1, 1):
            arch_liner(mesh, mats["trim"], shape, axle, side)
    # Side skirts in the trim colour between the arches.
    length = (shape.axle_f - shape.arch) - (shape.axle_r + shape.arch) - 0.06
    mid = (shape.axle_f + shape.axle_r) / 2
    for x in (-1, 1):
        glb.bevel_box(mesh, mats["trim"], (x * (shape.half_w - 0.02), sill + 0.04, mid), (0.05, 0.09, length), 0.02)
    if not c["bed"]:
        # A dark band joins the tail lights across the back.
        glb.box(mesh, mats["trim"], (0, shape.tail_light_y(), rear + 0.004), (w - 0.82, 0.07, 0.04))
    if c["spoiler"]:
        for x in (-0.55, 0.55):
            glb.box(mesh, mats["trim"], (x, c["tail"] + 0.08, shape.rear + 0.22), (0.04, 0.16, 0.1))
        glb.bevel_box(mesh, mats["trim"], (0, c["tail"] + 0.17, shape.rear + 0.2), (c["width"] - 0.2, 0.03, 0.3), 0.012)
    if c["bed"]:
        floor = c["bed"]
        depth = shape.z_deck - shape.rear - 0.05
        for x in (-1, 1):
            glb.bevel_box(mesh, mats["paint"], (x * (shape.half_w - 0.035), (floor + shape.belt_r) / 2, shape.rear + 0.03 + depth / 2),
                          (0.07, shape.belt_r - floor, depth), 0.02)
        glb.box(mesh, mats["trim"], (0, floor + 0.005, shape.rear + 0.03 + depth / 2), (c["width"] - 0.14, 0.01, depth))


def arch_liner(mesh, mat, shape, axle, side):
    """The dark inside of a wheel arch, a strip of tube just inside the painted arch."""
    c = shape.c
    part = mesh.part(mat)
    radius = shape.arch - 0.008
    x_out, x_in = side * (shape.half_w - 0.01), side * (shape.half_w - 0.42)
    s = (c["sill"] - c["wheel_radius"]) / radius
    a0 = math.asin(max(-1.0, min(1.0, s)))
    steps = 12
    rows = []
    for i in range(steps + 1):
        a = a0 + (math.pi - 2 * a0) * i / steps
        z, y = axle + radius * math.cos(a), c["wheel_radius"] + radius * math.sin(a)
        inward = (0, -math.sin(a), -math.cos(a))
        rows.append((part.vertex((x_out, y, z), inward), part.vertex((x_in, y, z), inward)))
    for (a, b), (d, e) in zip(rows, rows[1:]):
        part.quad(a, b, e, d)


def lights(front_mesh, rear_mesh, mats, shape):
    c = shape.c
    y = c["nose"] - 0.1
    for x in (-1, 1):
        cx = x * (shape.half_w - 0.26)
        if c["lamps"] == "round":
            glb.cylinder(front_mesh, mats["head"], 0.085, 0.06, 16, "z", (cx, y, shape.front - 0.005))
            glb.cylinder(front_mesh, mats["chrome"], 0.1, 0.04, 16, "z", (cx, y, shape.front - 0.02))
        else:
            glb.bevel_box(front_mesh, mats["head"], (cx, y, shape.front - 0.01), (0.36, 0.1, 0.06), 0.02)
        tail_y = shape.tail_light_y()
        glb.bevel_box(rear_mesh, mats["tail"], (x * (shape.half_w - 0.23), tail_y, shape.rear + 0.005), (0.38, 0.12, 0.05), 0.015)
        # The lamp wraps round the corner a little, so it shows from the side too.
        glb.bevel_box(rear_mesh, mats["tail"], (x * (shape.half_w - 0.06), tail_y, shape.rear + 0.06), (0.06, 0.1, 0.12), 0.015)


def strip_along(curve, offset, thickness):
    """A thin (z, y) outline lying on a curve: the top offset by `offset`, then the bottom."""
    top = [(z, y + offset + thickness) for z, y in curve]
    bottom = [(z, y + offset) for z, y in reversed(curve)]
    return top + bottom


def bonnet(mesh, mats, shape, pivot):
    c = shape.c
    curve = shape.bonnet_curve()[1:]
    curve[-1] = (curve[-1][0] - 0.03, curve[-1][1])
    half = shape.half_w - 0.13
    glb.extrude(mesh, mats["paint"], strip_along(curve, 0.004, 0.012), "x", -half, half)
    if c["stripes"]:
        for x in (-0.14, 0.14):
            glb.extrude(mesh, mats["stripe"], strip_along(curve, 0.014, 0.004), "x", x - 0.07, x + 0.07)
    return mesh.moved(glb.mul(pivot, -1))


def boot(mesh, mats, shape):
    """The boot lid, with the pivot to hang it on."""
    c = shape.c
    half = shape.half_w - 0.12
    if c["bed"]:
        floor = c["bed"]
        glb.bevel_box(mesh, mats["paint"], (0, (floor + shape.belt_r) / 2, shape.rear + 0.03),
                      (c["width"] - 0.14, shape.belt_r - floor, 0.05), 0.015)
        pivot = (0, floor, shape.rear + 0.03)
        return mesh.moved(glb.mul(pivot, -1)), pivot, "bottom"
    if c["boot"] == "hatch":
        top = shape.belt_r - 0.02
        bottom = c["sill"] + 0.24
        glb.bevel_box(mesh, mats["paint"], (0, (top + bottom) / 2, shape.rear + 0.004), (2 * half, top - bottom, 0.025), 0.01)
        pivot = (0, top, shape.rear)
        return mesh.moved(glb.mul(pivot, -1)), pivot, "top"
    curve = shape.deck_curve()
    curve[0] = (curve[0][0] - 0.03, curve[0][1])
    glb.extrude(mesh, mats["paint"], strip_along(curve, 0.004, 0.012), "x", -half, half)
    if c["stripes"]:
        for x in (-0.14, 0.14):
            glb.extrude(mesh, mats["stripe"], strip_along(curve, 0.014, 0.004), "x", x - 0.07, x + 0.07)
    pivot = (0, curve[0][1], curve[0][0])
    return mesh.moved(glb.mul(pivot, -1)), pivot, "top"


def door(mesh, mats, shape, side, front_door, window_mesh):
    """A door panel on the body side below its window; pivot at its front edge."""
    c = shape.c
    x = side * (shape.half_w + 0.004)
    cols = side_columns(c, "R")
    if front_door:
        u0 = [u for u in cols if u[2] == "Door_FR"][0][0]
    else:
        # A van's sliding doors sit under the front half of its long side windows.
        u0, u1 = next(((a, b) for a, b, owner in cols if owner == "Door_RR"), (0.32, 0.6))
    z_at = lambda u: shape.z_deck + (shape.z_cowl - shape.z_deck) * u  # noqa: E731
    if front_door:
        z_front = min(shape.z_cowl - 0.02, shape.axle_f - shape.arch - 0.04)
        z_rear = z_at(u0) - 0.015
    else:
        z_front = z_at(u1) + 0.015
        z_rear = max(z_at(u0) - 0.015, shape.axle_r + shape.arch + 0.04)
    y0, y1 = c["sill"] + 0.09, c["belt"] - 0.005
    centre = (x - side * 0.012, (y0 + y1) / 2, (z_front + z_rear) / 2)
    glb.bevel_box(mesh, mats["paint"], centre, (0.03, y1 - y0, z_front - z_rear), 0.012)
    glb.bevel_box(mesh, mats["paint"], (x + side * 0.006, y1 - 0.1, z_rear + 0.12), (0.02, 0.03, 0.14), 0.008)
    if front_door:
        glb.bevel_box(mesh, mats["paint"], (x + side * 0.09, y1 + 0.08, z_front - 0.12), (0.16, 0.1, 0.07), 0.025)
        glb.box(mesh, mats["glass"], (x + side * 0.09, y1 + 0.08, z_front - 0.157), (0.13, 0.075, 0.005))
    pivot = (x, (y0 + y1) / 2, z_front)
    for p in window_mesh.parts:
        q = mesh.part(p.material)
        base = len(q.positions)
        q.positions += p.positions
        q.normals += p.normals
        q.uvs += p.uvs
        q.indices += [i + base for i in p.indices]
    return mesh.moved(glb.mul(pivot, -1)), pivot


def interior(mesh, mats, shape):
    c = shape.c
    belt = c["belt"]
    wb = shape.cabin_w_bottom - 0.03
    zc, zd = shape.z_cowl, shape.z_deck
    floor = [(-wb, belt + 0.004, zc - 0.02), (wb, belt + 0.004, zc - 0.02),
             (wb, belt + 0.004, zd + 0.02), (-wb, belt + 0.004, zd + 0.02)]
    if c["bed"] is None:
        glb.polygon(mesh, mats["interior"], floor, (0, 1, 0))
    roof = shape.roof_y()
    dash_z = zc - 0.22
    glb.bevel_box(mesh, mats["interior"], (0, belt + 0.05, dash_z), (2 * wb - 0.04, 0.12, 0.3), 0.03)
    driver_x = -wb * 0.48
    front_seat_z = zc - 0.95 if c["kind"] != "van" else zc - 0.8
    wheel_xf = glb.Xf((driver_x, belt + 0.16, dash_z - 0.2), (-25, 0, 0))
    glb.lathe(mesh, mats["trim"], [(0.15, -0.015), (0.18, -0.015), (0.18, 0.015), (0.15, 0.015), (0.15, -0.015)],
              20, "z", xf=wheel_xf)
    head_room = roof - belt
    back_h = min(0.45, head_room - 0.12) if c["roof"] else 0.4
    rows = [front_seat_z] + ([front_seat_z - 0.8] if c["doors"] == 4 and c["kind"] != "van" else [])
    for i, z in enumerate(rows):
        xs = (-wb * 0.48, wb * 0.48) if i == 0 else (0,)
        for x in xs:
            width = 0.5 if i == 0 else 2 * wb - 0.1
            glb.bevel_box(mesh, mats["seat"], (x, belt + back_h / 2 - 0.1, z), (width, back_h, 0.12), 0.04)
            if i == 0:
                glb.bevel_box(mesh, mats["seat"], (x, belt + back_h - 0.02, z - 0.01), (0.26, 0.16, 0.1), 0.04)


# ---------------------------------------------------------------- the paint's picture

# A sticker is the paint material's picture. Every painted piece takes it by where its faces
# lie in the car, projected along the way each face looks (sides, top, front and back), so a
# sticker runs on across a door's or the bonnet's gap instead of each piece showing a strip of
# the picture of its own. One picture spans the car's side from sill to roof and repeats along
# it at the same scale, centred on the middle of the car: a number disc sits on the doors,
# flames lick up from the sills, racing stripes run down the middle of bonnet, roof and boot.


class StickerFrame:
    def __init__(self, shape):
        self.bottom = shape.c["sill"]
        self.metres = shape.roof_y() - self.bottom
        self.middle = (shape.front + shape.rear) / 2

    def uv(self, normal, p):
        axis = max(range(3), key=lambda i: abs(normal[i]))
        sign = 1 if normal[axis] > 0 else -1
        across = p[0] / self.metres + 0.5
        along = (p[2] - self.middle) / self.metres
        up = (p[1] - self.bottom) / self.metres
        if axis == 0:  # read from beside the car, upright
            return (0.5 - sign * along, up)
        if axis == 1:  # read from in front of the car looking down, the front at the bottom
            return (across, 0.5 - along)
        return (0.5 + sign * (across - 0.5), up)  # read from in front or behind, upright

    def lay(self, mesh, paint, offset=(0, 0, 0)):
        """The paint faces of a piece hung `offset` from the car's origin."""
        for part in mesh.parts:
            if part.material == paint:
                glb.project_uvs(part, lambda n, p: self.uv(n, glb.add(p, offset)))


# ---------------------------------------------------------------- wheels


def wheel_mesh(car, mats, style):
    """A right-hand wheel centred on its axle: tyre, rim in `style`, dark brake disc behind.
    Its tyre and rim end up in the trim texture: one draw a wheel."""
    m = glb.Mesh()
    r, w = car["wheel_radius"], car["wheel_width"]
    rr = r * 0.66  # rim radius
    h = w / 2
    glb.lathe(m, mats["tyre"], [(rr, -h + 0.02), (r - 0.05, -h), (r - 0.012, -h + 0.012), (r, -h + 0.045),
                                (r, h - 0.045), (r - 0.012, h - 0.012), (r - 0.05, h), (rr, h - 0.02)], 28)
    face = h - 0.02
    back = face - 0.09
    # The rim's lip facing out, its barrel, and a dark back wall behind the spokes.
    glb.lathe(m, mats["rim"], [(rr + 0.012, face), (rr - 0.025, face), (rr - 0.025, back)], 28)
    glb.lathe(m, mats["tyre"], [(rr - 0.025, back), (0.0, back)], 20)
    glb.lathe(m, mats["tyre"], [(rr * 0.75, back + 0.02), (rr * 0.75, back + 0.035), (0.0, back + 0.035)], 20, smooth_angle=0)
    hub_r = 0.055
    spoke_x = face - 0.018

    def spoke(angle, width, depth=0.03, inner=hub_r - 0.01, outer=rr - 0.02):
        mid = (inner + outer) / 2
        xf = glb.Xf((spoke_x, 0, 0), (angle, 0, 0))
        glb.bevel_box(m, mats["rim"], (0, mid, 0), (depth, outer - inner, width), 0.008, xf)

    if style == "Spoke5":
        for i in range(5):
            spoke(i * 72, 0.07)
    elif style == "Twin10":
        for i in range(5):
            spoke(i * 72 - 7, 0.025)
            spoke(i * 72 + 7, 0.025)
    else:  # Dish: a closed face with round vents
        glb.lathe(m, mats["rim"], [(rr - 0.02, spoke_x - 0.01), (rr - 0.02, spoke_x + 0.005), (0.0, spoke_x + 0.012)], 28)
        for i in range(8):
            a = math.radians(i * 45 + 22.5)
            centre = (spoke_x + 0.01, math.cos(a) * rr * 0.62, math.sin(a) * rr * 0.62)
            glb.cylinder(m, mats["tyre"], rr * 0.13, 0.012, 12, "x", centre)
    glb.cylinder(m, mats["rim"], hub_r, 0.05, 16, "x", (spoke_x + 0.005, 0, 0))
    glb.cylinder(m, mats["rim"], hub_r * 0.45, 0.05, 10, "x", (spoke_x + 0.015, 0, 0))
    return m


def wheel_positions(car, shape):
    out = {}
    for name, x, z in (("Wheel_FL", -1, shape.axle_f), ("Wheel_FR", 1, shape.axle_f),
                       ("Wheel_RL", -1, shape.axle_r), ("Wheel_RR", 1, shape.axle_r)):
        out[name] = (x * shape.track / 2, car["wheel_radius"], z)
    return out


def wheel_set_model(car, style):
    model = glb.Model()
    mats = wheel_materials(model, car)
    right = wheel_mesh(car, mats, style)
    model.node("Wheel_L", mesh=model.mesh("Wheel_L", right.mirrored_x()))
    model.node("Wheel_R", mesh=model.mesh("Wheel_R", right))
    fold_trim(model, car, WHEEL_FOLDED)
    return model


# ---------------------------------------------------------------- one car


def car_model(car):
    shape = Shape(car)
    model = glb.Model()
    mats = materials(model, car)
    wmats = wheel_materials(model, car)
    meshes = {name: glb.Mesh() for name in ("Body", "Glass", "Interior", "Door_FL", "Door_FR", "Door_RL", "Door_RR")}
    lower_body(meshes["Body"], mats["paint"], shape)
    cabin(meshes, mats, shape)
    bumpers_and_trim(meshes["Body"], mats, shape)
    if car["stripes"] and car["roof"]:
        wt, roof = shape.cabin_w_top, shape.roof_y()
        for x in (-0.14, 0.14):
            glb.box(meshes["Body"], mats["stripe"], (x, roof + 0.012, (shape.z_roof_f + shape.z_roof_r) / 2),
                    (0.14, 0.004, shape.z_roof_f - shape.z_roof_r - 0.02))
    sticker = StickerFrame(shape)
    sticker.lay(meshes["Body"], mats["paint"])
    body = model.node("Body", mesh=model.mesh("Body", meshes["Body"]))
    # Inside the shell's outline: the shell's shadow is theirs.
    model.node("Glass", parent=body, mesh=model.mesh("Glass", meshes["Glass"]), cast_shadows=False)
    front, rear = glb.Mesh(), glb.Mesh()
    lights(front, rear, mats, shape)
    model.node("Lights_Front", parent=body, mesh=model.mesh("Lights_Front", front), cast_shadows=False)
    model.node("Lights_Rear", parent=body, mesh=model.mesh("Lights_Rear", rear), cast_shadows=False)
    doors = {}
    names = [("Door_FL", -1, True), ("Door_FR", 1, True)]
    if car["doors"] == 4:
        names += [("Door_RL", -1, False), ("Door_RR", 1, False)]
    for name, side, is_front in names:
        mesh, pivot = door(glb.Mesh(), mats, shape, side, is_front, meshes[name])
        sticker.lay(mesh, mats["paint"], pivot)
        model.node(name, parent=body, position=pivot, mesh=model.mesh(name, mesh), cast_shadows=False)
        doors[name] = pivot
    bonnet_pivot = (0, shape.bonnet_curve()[-1][1], shape.z_cowl - 0.03)
    bonnet_mesh = bonnet(glb.Mesh(), mats, shape, bonnet_pivot)
    sticker.lay(bonnet_mesh, mats["paint"], bonnet_pivot)
    model.node("Bonnet", parent=body, position=bonnet_pivot, mesh=model.mesh("Bonnet", bonnet_mesh),
               cast_shadows=False)
    boot_mesh, boot_pivot, hinge = boot(glb.Mesh(), mats, shape)
    sticker.lay(boot_mesh, mats["paint"], boot_pivot)
    model.node("Boot", parent=body, position=boot_pivot, mesh=model.mesh("Boot", boot_mesh), cast_shadows=False)
    right = wheel_mesh(car, wmats, car["wheels"])
    left_index = model.mesh("Wheel_L", right.mirrored_x())
    right_index = model.mesh("Wheel_R", right)
    wheels = wheel_positions(car, shape)
    for name in ("Wheel_FL", "Wheel_FR", "Wheel_RL", "Wheel_RR"):
        model.node(name, parent=body, position=wheels[name], mesh=left_index if name.endswith("L") else right_index)
    interior(meshes["Interior"], mats, shape)
    model.node("Interior", parent=body, mesh=model.mesh("Interior", meshes["Interior"]), cast_shadows=False)
    fold_trim(model, car, FOLDED + WHEEL_FOLDED)
    return model, shape, doors, wheels, boot_pivot, hinge, bonnet_pivot


def rounded(v):
    if isinstance(v, (list, tuple)):
        return [rounded(x) for x in v]
    if isinstance(v, dict):
        return {k: rounded(x) for k, x in v.items()}
    if isinstance(v, float):
        r = round(v, 4)
        return 0.0 if r == 0 else r
    return v


def index_entry(car, shape, doors, wheels, boot_pivot, hinge, bonnet_pivot):
    top = car["roof_height"]
    return {
        "name": car["name"], "kind": car["kind"], "model": "cars/" + car["name"],
        "doors": sorted(doors), "doorHinges": {k: list(v) for k, v in sorted(doors.items())},
        "bonnetHinge": list(bonnet_pivot), "bootHinge": list(boot_pivot), "bootHingeEdge": hinge,
        "wheelRadius": car["wheel_radius"], "wheelWidth": car["wheel_width"],
        "wheelbase": car["wheelbase"], "track": shape.track,
        "wheels": {k: list(v) for k, v in sorted(wheels.items())},
        "bodySize": [car["width"], top - car["sill"], car["length"]],
        "bodyCenter": [0.0, (top + car["sill"]) / 2, (shape.front + shape.rear) / 2],
        "paint": list(car["paint"]),
        "wheelSet": car["wheels"],
        "wheelSets": ["wheels/%s/%s" % (car["name"], s) for s in WHEEL_STYLES],
    }


# ---------------------------------------------------------------- the viewing scene


def viewer_scene(cars):
    objects = [
        {"name": "Sun", "rotation": [45, -35, 0], "components": [{"type": "Light", "intensity": 1.1, "shadows": "Soft"}]},
        {"name": "Main Camera", "tag": "MainCamera", "position": [0, 9, 7], "rotation": [42, 180, 0],
         "components": [{"type": "Camera", "fieldOfView": 50, "farClipPlane": 300, "clearFlags": "SolidColor",
                         "backgroundColor": "#8CB4DC"}]},
        {"name": "Ground", "scale": [6, 1, 6], "components": [{"type": "MeshRenderer", "mesh": "Plane", "materials": ["Asphalt"]}]},
    ]
    for i, car in enumerate(cars):
        row, col = divmod(i, 5)
        objects.append({"name": car["name"], "position": [col * 3.2 - 6.4, 0, row * -7.0],
                        "rotation": [0, 0, 0], "model": "cars/" + car["name"]})
    return {"objects": objects}


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    mode = "wb" if isinstance(data, bytes) else "w"
    with open(path, mode) as f:
        f.write(data)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "assets")
    entries = []
    cars = [describe(c) for c in CARS]
    for car in cars:
        model, shape, doors, wheels, boot_pivot, hinge, bonnet_pivot = car_model(car)
        write(os.path.join(assets, "models", "cars", car["name"] + ".glb"), model.to_bytes())
        for style in WHEEL_STYLES:
            write(os.path.join(assets, "models", "wheels", car["name"], style + ".glb"),
                  wheel_set_model(car, style).to_bytes())
        entries.append(index_entry(car, shape, doors, wheels, boot_pivot, hinge, bonnet_pivot))
    index = {"cars": rounded(entries), "wheelStyles": WHEEL_STYLES}
    write(os.path.join(assets, "models", "cars", "index.json"), json.dumps(index, indent=1, sort_keys=True) + "\n")
    write(os.path.join(assets, "scenes", "ModelViewer.json"), json.dumps(viewer_scene(cars), indent=1, sort_keys=True) + "\n")


if __name__ == "__main__":
    main()

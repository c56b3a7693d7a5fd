#!/usr/bin/env python3
"""Makes the city's street props as models: three trees, a park bench and a street-name sign.

    python3 tools/make_props.py [ASSETS_FOLDER]     (default: the repository's assets/)

writes models/props/Tree0.glb .. Tree2.glb, Bench.glb and StreetSign.glb. Each prop is one
mesh in one material whose texture is an atlas of the prop's colours (and the sign's face), so
every copy of a prop in the town shares one mesh and one material and the renderer draws all
the copies in view with a single instanced call. The output is deterministic.

Sizes are metres, the origin on the ground at the prop's foot; a bench faces +z (its back
towards -z), a sign's face looks along -z and +z.
"""

import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import glb  # noqa: E402
from atlas import Atlas  # noqa: E402

# Each tree: trunk height and radius, and its crown's blobs as (x, y, z, radius, squash).
TREES = [
    # A round street tree.
    dict(trunk=(2.4, 0.16), blobs=[(0, 3.5, 0, 1.35, 0.9), (0.8, 3.0, 0.3, 0.9, 0.85),
                                   (-0.75, 3.1, -0.2, 0.95, 0.85), (0.1, 3.0, -0.85, 0.85, 0.85),
                                   (-0.2, 3.15, 0.8, 0.85, 0.85), (0.05, 4.35, 0.05, 0.85, 0.9)]),
    # A tall narrow one.
    dict(trunk=(3.0, 0.14), blobs=[(0, 3.3, 0, 0.95, 1.1), (0, 4.3, 0, 0.85, 1.15),
                                   (0, 5.2, 0, 0.6, 1.2), (0.45, 3.7, 0.2, 0.6, 1.0),
                                   (-0.4, 3.9, -0.25, 0.6, 1.0)]),
    # A broad low one.
    dict(trunk=(2.0, 0.2), blobs=[(0, 3.0, 0, 1.5, 0.75), (1.2, 2.8, 0.5, 1.1, 0.7),
                                  (-1.2, 2.75, -0.4, 1.1, 0.7), (0.4, 2.85, -1.2, 1.0, 0.7),
                                  (-0.5, 2.9, 1.2, 1.0, 0.7), (0.2, 3.8, 0.1, 1.0, 0.75)]),
]
LEAVES = [(0.20, 0.48, 0.18), (0.15, 0.40, 0.15), (0.28, 0.55, 0.20), (0.12, 0.34, 0.16),
          (0.33, 0.50, 0.16)]
BARK = (0.40, 0.27, 0.16)
WOOD = (0.55, 0.36, 0.20)
IRON = (0.20, 0.21, 0.23)
POST = (0.55, 0.57, 0.60)
SIGN_GREEN = (18, 92, 50, 255)


def blob(mesh, mat, centre, radius, squash, rng, steps=6, segments=10):
    """A lumpy ball of leaves: a sphere with its rings pushed in and out a little."""
    profile = []
    for i in range(steps + 1):
        t = math.pi * i / steps
        wobble = 1 + (rng.uniform(-0.08, 0.08) if 0 < i < steps else 0)
        profile.append((radius * math.sin(t) * wobble, -radius * squash * math.cos(t)))
    glb.lathe(mesh, mat, profile, segments, "y", centre, smooth_angle=70)


def tree_model(spec, seed):
    rng = random.Random(seed)
    atlas = Atlas()
    atlas.colour("bark", BARK)
    for i, c in enumerate(LEAVES):
        atlas.colour("leaf%d" % i, c)
    model = glb.Model()
    mesh = glb.Mesh()
    height, radius = spec["trunk"]
    glb.lathe(mesh, "bark", [(0, 0), (radius * 1.3, 0), (radius, 0.4), (radius * 0.7, height),
                             (0, height)], 10, "y", smooth_angle=50)
    # Two boughs up into the crown.
    for angle in (35, 215):
        a = math.radians(angle)
        xf = glb.Xf((math.cos(a) * 0.25, height * 0.8, math.sin(a) * 0.25), (0, -angle, 35))
        glb.lathe(mesh, "bark", [(radius * 0.5, 0), (radius * 0.3, 0.9), (0, 0.9)], 6, "y", xf=xf)
    for i, (x, y, z, r, squash) in enumerate(spec["blobs"]):
        blob(mesh, "leaf%d" % ((i + seed) % len(LEAVES)), (x, y, z), r, squash, rng)
    material = model.material("Tree", (1, 1, 1), roughness=0.9, texture=atlas.png())
    atlas.fold(mesh, {k: k for k in atlas.order}, material)
    model.node("Tree", mesh=model.mesh("Tree", mesh))
    return model


def bench_model():
    atlas = Atlas()
    atlas.colour("wood", WOOD)
    atlas.colour("iron", IRON)
    model = glb.Model()
    mesh = glb.Mesh()
    # Seat slats, then the back's, on two iron frames.
    for i in range(4):
        glb.bevel_box(mesh, "wood", (0, 0.45, -0.17 + i * 0.115), (1.8, 0.04, 0.09), 0.01)
    for i in range(3):
        glb.bevel_box(mesh, "wood", (0, 0.62 + i * 0.13, -0.27 - i * 0.025), (1.8, 0.09, 0.035),
                      0.01, xf=glb.Xf(rotation=(-10, 0, 0), position=(0, 0, 0)))
    for x in (-0.72, 0.72):
        glb.box(mesh, "iron", (x, 0.21, 0.15), (0.06, 0.42, 0.06))
        glb.box(mesh, "iron", (x, 0.21, -0.2), (0.06, 0.42, 0.06))
        glb.box(mesh, "iron", (x, 0.41, -0.02), (0.06, 0.05, 0.45))
        glb.box(mesh, "iron", (x, 0.68, -0.29), (0.05, 0.5, 0.05),
                xf=glb.Xf(rotation=(-10, 0, 0)))
        glb.box(mesh, "iron", (x, 0.58, 0.12), (0.05, 0.04, 0.3))
    material = model.material("Bench", (1, 1, 1), roughness=0.8, texture=atlas.png())
    atlas.fold(mesh, {k: k for k in atlas.order}, material)
    model.node("Bench", mesh=model.mesh("Bench", mesh))
    return model


def sign_face_rows(w=64, h=16):
    """A green street-name plate: white border and a row of white letter shapes."""
    rows = []
    rng = random.Random(5)
    letters = []
    x = 8
    while x < w - 10:
        width = rng.choice([3, 4, 4, 5])
        letters.append((x, x + width))
        x += width + 2
    for y in range(h):
        row = []
        for x in range(w):
            border = x in (1, w - 2) or y in (1, h - 2)
            letter = 5 <= y <= 10 and any(a <= x < b for a, b in letters) and (x + y) % 5 != 0
            row.append((240, 240, 235, 255) if border or letter else SIGN_GREEN)
        rows.append(row)
    return rows


def sign_model():
    atlas = Atlas()
    atlas.colour("post", POST)
    atlas.colour("back", (SIGN_GREEN[0] / 255, SIGN_GREEN[1] / 255, SIGN_GREEN[2] / 255))
    atlas.picture("face", 64, 16, sign_face_rows())
    model = glb.Model()
    mesh = glb.Mesh()
    glb.cylinder(mesh, "post", 0.04, 2.8, 10, "y", (0, 1.4, 0))
    glb.lathe(mesh, "post", [(0, 2.8), (0.05, 2.8), (0, 2.86)], 10, "y")
    # Two plates crossed, one along each street, each a face on both sides.
    for yaw, y in ((0, 2.62), (90, 2.3)):
        xf = glb.Xf((0, y, 0), (0, yaw, 0))
        glb.box(mesh, "back", (0, 0, 0), (1.4, 0.3, 0.03), xf=xf)
        for side in (-1, 1):
            z = side * 0.0155
            corners = [(-0.68, -0.14, z), (0.68, -0.14, z), (0.68, 0.14, z), (-0.68, 0.14, z)]
            if side > 0:
                corners = [corners[1], corners[0], corners[3], corners[2]]
            part = mesh.part("face")
            n = xf.normal((0, 0, side))
            ids = [part.vertex(xf.apply(p), n, uv) for p, uv in
                   zip(corners, [(0, 0), (1, 0), (1, 1), (0, 1)])]
            part.quad(*ids)
    material = model.material("StreetSign", (1, 1, 1), roughness=0.6, texture=atlas.png())
    atlas.fold(mesh, {k: k for k in atlas.order}, material)
    model.node("Sign", mesh=model.mesh("Sign", mesh))
    return model


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "assets")
    folder = os.path.join(assets, "models", "props")
    for i, spec in enumerate(TREES):
        tree_model(spec, i).save(os.path.join(folder, "Tree%d.glb" % i))
    bench_model().save(os.path.join(folder, "Bench.glb"))
    sign_model().save(os.path.join(folder, "StreetSign.glb"))


if __name__ == "__main__":
    main()

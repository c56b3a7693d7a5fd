#!/usr/bin/env python3
"""The trim atlas: surfaces folded into the one atlas material sample the look they had, a
picture keeps its orientation inside its cell, and surfaces of other materials stay as they
were. Exit 0 when every case holds."""
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import glb  # noqa: E402
from atlas import Atlas  # noqa: E402


def decode(png):
    """Rows of RGBA tuples of a PNG written by glb.png (8-bit RGBA, no filtering)."""
    width, height = struct.unpack(">II", png[16:24])
    pos, idat = 8, b""
    while pos < len(png):
        length, kind = struct.unpack(">I4s", png[pos:pos + 8])
        if kind == b"IDAT":
            idat += png[pos + 8:pos + 8 + length]
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 4 + 1
    return width, height, [[tuple(raw[y * stride + 1 + 4 * x:y * stride + 5 + 4 * x])
                            for x in range(width)] for y in range(height)]


def sample(picture, uv):
    """The texel under texture coordinates as the game reads them (v up from the bottom row)."""
    width, height, rows = picture
    x = min(width - 1, int(uv[0] * width))
    y = min(height - 1, int((1 - uv[1]) * height))
    return rows[y][x]


def main():
    failures = []
    atlas = Atlas()
    looks = {"trim": (0.07, 0.07, 0.08), "chrome": (0.82, 0.83, 0.85), "seat": (0.55, 0.1, 0.1)}
    for key, rgb in looks.items():
        atlas.colour(key, rgb)
    # A 16x8 picture: red top-left, green top-right, blue bottom-left, white bottom-right.
    corners = {(0, 0): (255, 0, 0, 255), (1, 0): (0, 255, 0, 255), (0, 1): (0, 0, 255, 255),
               (1, 1): (255, 255, 255, 255)}
    atlas.picture("badge", 16, 8, [[corners[(x // 8, y // 4)] for x in range(16)]
                                   for y in range(8)])
    model = glb.Model()
    paint = model.material("Paint", (0.8, 0.1, 0.1))
    mesh = glb.Mesh()
    glb.box(mesh, paint, (0, 0, 0), (1, 1, 1))
    for i, key in enumerate(looks):
        glb.bevel_box(mesh, key, (i, 1, 0), (0.5, 0.5, 0.5), 0.05)
    glb.box(mesh, "badge", (0, 2, 0), (1, 1, 0.1))
    paint_uvs = list(mesh.parts[0].uvs)
    trim = model.material("Trim", (1, 1, 1), texture=atlas.png())
    atlas.fold(mesh, {k: k for k in list(looks) + ["badge"]}, trim)
    picture = decode(atlas.png())

    if [p.material for p in mesh.parts] != [paint, trim]:
        failures.append("parts after folding: %s" % [p.material for p in mesh.parts])
    if mesh.parts[0].uvs != paint_uvs:
        failures.append("the paint's texture coordinates changed")
    folded = mesh.parts[-1]
    start = 0
    for key, rgb in looks.items():
        expected = tuple(round(c * 255) for c in rgb) + (255,)
        probe = glb.Mesh()
        glb.bevel_box(probe, key, (0, 0, 0), (0.5, 0.5, 0.5), 0.05)
        count = len(probe.parts[0].uvs)
        seen = {sample(picture, uv) for uv in folded.uvs[start:start + count]}
        if seen != {expected}:
            failures.append("%s samples %s, not %s" % (key, sorted(seen), expected))
        start += count
    # The badge's faces map the whole picture: u 0..1 left to right, v 0..1 bottom to top.
    badge = folded.uvs[start:start + 4]
    want = {(0.1, 0.1): corners[(0, 1)], (0.9, 0.9): corners[(1, 0)]}
    for (u, v), colour in want.items():
        uv = (badge[0][0] + (badge[2][0] - badge[0][0]) * u,
              badge[0][1] + (badge[2][1] - badge[0][1]) * v)
        if sample(picture, uv) != colour:
            failures.append("the badge at (%g, %g) samples %s, not %s"
                            % (u, v, sample(picture, uv), colour))
    if len(folded.positions) != len(folded.uvs) or max(folded.indices) >= len(folded.positions):
        failures.append("the folded part's indices do not match its vertices")
    for line in failures:
        print(line)
    print("atlas: %d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

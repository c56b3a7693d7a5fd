#!/usr/bin/env python3
"""Writes the ground textures in assets/textures: GroundGrass, GroundAsphalt, GroundSidewalk.

Each picture tiles seamlessly and is a near-white detail pattern: the material's "_Color"
tints it, so the colours stay where the materials set them and the pictures add the grain.
A material shows one across the world with "_TileSize" (metres per repeat, docs/rendering.md).

Deterministic: the same script writes the same bytes. Run: python3 tools/make_textures.py
[ASSETS_DIR] (the repository's assets/ by default).
"""

import math
import os
import random
import struct
import sys
import zlib

SIZE = 256
ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")


def write_png(path, width, height, rows):
    """rows: a list of bytearrays of RGB triples, top row first."""
    raw = b"".join(b"\x00" + bytes(row) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


class TiledNoise:
    """Value noise on a grid that wraps at the picture's edge, so the picture tiles."""

    def __init__(self, seed, cells):
        rng = random.Random(seed)
        self.cells = cells
        self.values = [[rng.random() for _ in range(cells)] for _ in range(cells)]

    def at(self, x, y):
        fx, fy = x * self.cells / SIZE, y * self.cells / SIZE
        x0, y0 = int(math.floor(fx)), int(math.floor(fy))
        tx, ty = fx - x0, fy - y0
        tx, ty = tx * tx * (3 - 2 * tx), ty * ty * (3 - 2 * ty)
        c = self.cells
        v = self.values
        a = v[y0 % c][x0 % c] * (1 - tx) + v[y0 % c][(x0 + 1) % c] * tx
        b = v[(y0 + 1) % c][x0 % c] * (1 - tx) + v[(y0 + 1) % c][(x0 + 1) % c] * tx
        return a * (1 - ty) + b * ty


def octaves(seed, cell_counts, weights):
    layers = [TiledNoise(seed + i, n) for i, n in enumerate(cell_counts)]
    total = sum(weights)

    def sample(x, y):
        return sum(w * layer.at(x, y) for layer, w in zip(layers, weights)) / total

    return sample


def clamp_byte(v):
    return max(0, min(255, int(round(v * 255))))


def picture(shade):
    """shade(x, y) -> (r, g, b) in 0..1 for each pixel, row 0 at the top."""
    rows = []
    for y in range(SIZE):
        row = bytearray()
        for x in range(SIZE):
            r, g, b = shade(x, y)
            row += bytes((clamp_byte(r), clamp_byte(g), clamp_byte(b)))
        rows.append(row)
    return rows


def grass():
    clumps = octaves(11, [4, 8, 16], [0.5, 0.3, 0.2])
    rng = random.Random(12)
    blades = [[rng.random() for _ in range(SIZE)] for _ in range(SIZE)]

    def shade(x, y):
        c = clumps(x, y)
        # Blades: fine grain that is lighter along short vertical streaks.
        streak = (blades[y][x] + blades[(y + 1) % SIZE][x] + blades[(y + 2) % SIZE][x]) / 3
        v = 0.72 + 0.22 * c + 0.12 * (streak - 0.5)
        # Dry patches lean yellow, lush ones green: a hint of hue on top of the tint.
        warm = (c - 0.5) * 0.16
        return v + max(warm, 0.0), v + max(-warm, 0.0) * 0.5, v - abs(warm)

    return picture(shade)


def asphalt():
    wear = octaves(21, [3, 6], [0.6, 0.4])
    rng = random.Random(22)
    grit = [[rng.random() for _ in range(SIZE)] for _ in range(SIZE)]

    def shade(x, y):
        g = grit[y][x]
        v = 0.8 + 0.14 * (wear(x, y) - 0.5)
        # Stones in the mix: a few bright and dark specks.
        if g > 0.93:
            v += 0.16
        elif g < 0.06:
            v -= 0.14
        else:
            v += 0.06 * (g - 0.5)
        return v, v, v * 1.01

    return picture(shade)


def sidewalk():
    stain = octaves(31, [4, 8], [0.6, 0.4])
    rng = random.Random(32)
    slabs = 4
    slab = SIZE // slabs
    slab_shade = [[0.9 + 0.08 * rng.random() for _ in range(slabs)] for _ in range(slabs)]
    grain = [[rng.random() for _ in range(SIZE)] for _ in range(SIZE)]

    def shade(x, y):
        sx, sy = x % slab, y % slab
        edge = min(sx, sy, slab - 1 - sx, slab - 1 - sy)
        if edge < 2:
            # The joints between slabs: dark, and a little darker in their middle.
            v = 0.52 + 0.08 * edge
        else:
            v = slab_shade[y // slab][x // slab]
            v += 0.08 * (stain(x, y) - 0.5) + 0.05 * (grain[y][x] - 0.5)
            if edge < 4:
                v -= 0.04  # worn, rounded slab edges
        return v, v, v * 0.98

    return picture(shade)


TEXTURES = {
    "GroundGrass": grass,
    "GroundAsphalt": asphalt,
    "GroundSidewalk": sidewalk,
}


def main():
    out = os.path.join(sys.argv[1] if len(sys.argv) > 1 else ASSETS, "textures")
    os.makedirs(out, exist_ok=True)
    for name, make in TEXTURES.items():
        path = os.path.join(out, name + ".png")
        write_png(path, SIZE, SIZE, make())
        print("wrote", path)
    return 0


if __name__ == "__main__":
    sys.exit(main())

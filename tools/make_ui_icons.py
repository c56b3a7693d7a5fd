#!/usr/bin/env python3
"""Writes the driving controls' pictures in assets/textures: the on-screen steering wheel
(SteeringWheel, with a mark at its top so its turn shows) and the steering buttons' arrows
(ArrowLeft, ArrowRight). White and grey on a clear background, so an image's tint colours
them. Deterministic; run: python3 tools/make_ui_icons.py [ASSETS_DIR]
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_scenes import ASSETS, write_png  # noqa: E402

SAMPLES = 3  # a side, per pixel, to smooth the edges


def coverage(shape, x, y):
    n = SAMPLES
    hits = sum(shape(x + (i + 0.5) / n, y + (j + 0.5) / n) for i in range(n) for j in range(n))
    return hits / (n * n)


def wheel_pixel(size):
    c = size / 2
    outer, inner = size * 0.48, size * 0.36
    hub = size * 0.13
    spoke = size * 0.055

    def part(px, py):
        """0 nothing, 1 rim, 2 spoke or hub, 3 the top mark."""
        dx, dy = px - c, py - c
        r = math.hypot(dx, dy)
        if inner <= r <= outer:
            # The mark: the rim's top, a tenth of the way round.
            if dy < 0 and abs(math.atan2(dx, -dy)) < math.pi * 0.1:
                return 3
            return 1
        if r < hub:
            return 2
        if r < inner:
            # Spokes to the left, the right and the bottom (y grows downwards here).
            if abs(dy) < spoke and abs(dx) > 0:
                return 2
            if dy > 0 and abs(dx) < spoke:
                return 2
        return 0

    colours = {1: (52, 58, 72), 2: (150, 158, 172), 3: (242, 165, 22)}
    rim_light = (96, 104, 122)

    def pixel(x, y):
        counts = {}
        n = SAMPLES
        for i in range(n):
            for j in range(n):
                k = part(x + (i + 0.5) / n, y + (j + 0.5) / n)
                counts[k] = counts.get(k, 0) + 1
        total = n * n
        covered = total - counts.get(0, 0)
        if covered == 0:
            return (0, 0, 0, 0)
        rgb = [0.0, 0.0, 0.0]
        for k, count in counts.items():
            if k == 0:
                continue
            colour = colours[k]
            if k == 1:
                # Light falls from above: the rim's upper half is lighter.
                t = max(0.0, (c - y) / c)
                colour = tuple(a + (b - a) * t for a, b in zip(colour, rim_light))
            for ch in range(3):
                rgb[ch] += colour[ch] * count
        return (*(round(v / covered) for v in rgb), round(255 * covered / total))

    return pixel


def arrow_pixel(size, pointing_left):
    """A bold arrow head with a short shaft, white."""
    s = size

    def inside(px, py):
        x = s - px if pointing_left else px  # drawn pointing right, mirrored for left
        y = py
        cy = s / 2
        head_start = s * 0.45
        if head_start <= x <= s * 0.85:
            half = (s * 0.85 - x) * 0.75
            return abs(y - cy) <= half
        if s * 0.15 <= x < head_start:
            return abs(y - cy) <= s * 0.11
        return False

    def pixel(x, y):
        a = coverage(inside, x, y)
        return (255, 255, 255, round(255 * a))

    return pixel


def main(root=ASSETS):
    folder = os.path.join(root, "textures")
    os.makedirs(folder, exist_ok=True)
    write_png(os.path.join(folder, "SteeringWheel.png"), 192, 192, wheel_pixel(192))
    write_png(os.path.join(folder, "ArrowLeft.png"), 96, 96, arrow_pixel(96, True))
    write_png(os.path.join(folder, "ArrowRight.png"), 96, 96, arrow_pixel(96, False))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else ASSETS)

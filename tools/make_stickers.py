#!/usr/bin/env python3
"""Writes the garage's body stickers and the painting scene's brush and palette pictures
(assets/textures/Sticker*.png, Brush*.png, Palette*.png):
    python3 tools/make_stickers.py [ASSETS_DIR]

A sticker covers each face of the car body (every face maps the whole picture), on a white
base, so the body colour the garage sets shows through the light parts.
"""
import math
import os
import sys

from make_scenes import ASSETS, write_png

SIZE = 128
FOLDER = os.path.join(ASSETS, "textures")
WHITE = (255, 255, 255, 255)


def mix(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def sticker_default(x, y):
    # A thin pin stripe along the middle.
    return (40, 40, 48, 255) if abs(y - SIZE * 0.55) < 2 else WHITE


def racing_stripes(x, y):
    c = abs(x - SIZE / 2)
    return (20, 24, 90, 255) if 8 < c < 22 else WHITE


def number_disc(x, y):
    d = math.hypot(x - SIZE / 2, y - SIZE / 2)
    if d > 44:
        return WHITE
    if d > 38:
        return (20, 20, 20, 255)
    # A seven, drawn as two bars.
    top = 36 <= y <= 46 and 44 <= x <= 84
    stem = 46 <= y <= 92 and abs((x - 80) + (y - 46) * 0.5) <= 6
    return (200, 20, 20, 255) if top or stem else WHITE


def flames(x, y):
    wave = 26 + 14 * math.sin(x / 9.0) + 8 * math.sin(x / 3.7)
    h = SIZE - y
    if h < wave - 12:
        return (230, 60, 10, 255)
    if h < wave:
        return (250, 190, 20, 255)
    return WHITE


def checker(x, y):
    return (25, 25, 25, 255) if (x // 16 + y // 16) % 2 == 0 else WHITE


def camo(x, y):
    v = math.sin(x / 11.0) + math.sin(y / 7.0 + x / 17.0) + math.sin((x + y) / 13.0)
    if v > 0.9:
        return (60, 80, 40, 255)
    if v > -0.3:
        return (120, 130, 80, 255)
    return (200, 190, 150, 255)


def zigzag(x, y):
    band = abs(((x % 32) - 16)) + y * 0.0
    return (0, 150, 200, 255) if abs(y - 64 - band) < 6 else WHITE


def dots(x, y):
    cx, cy = x % 24 - 12, y % 24 - 12
    return (220, 30, 140, 255) if cx * cx + cy * cy < 36 else WHITE


STICKERS = [("StickerDefault", sticker_default), ("Sticker0", racing_stripes),
            ("Sticker1", number_disc), ("Sticker2", flames), ("Sticker3", checker),
            ("Sticker4", camo), ("Sticker5", zigzag), ("Sticker6", dots)]


def brush_round(x, y, size=64):
    d = math.hypot(x + 0.5 - size / 2, y + 0.5 - size / 2) / (size / 2)
    a = max(0.0, min(1.0, (1 - d) * 2.5))
    return (255, 255, 255, round(255 * a))


def hue_strip(x, y, height=100):
    """The hue strip as the painter reads it: bands from the bottom up."""
    v = 20 + (height - 1 - y) + 0.5  # y is down; v counts up from the strip's bottom
    top = 120.0
    bounds = [20, top / 6 * 2, top / 6 * 3, top / 6 * 4, top / 6 * 5, top]
    lower = [20, 40, 60, 80, 100]
    for i in range(5):
        if v < bounds[i + 1]:
            t = (v - lower[i]) / 20.0
            colour = [(1 - t, 1, 0), (0, 1, t), (0, 1 - t, 1), (t, 0, 1), (1, 0, 1 - t)][i]
            return tuple(round(255 * c) for c in colour) + (255,)
    return (255, 0, 0, 255)


def shade_square(x, y, size=100):
    """The shade square for the first hue (red): grey on the left, the hue on the right,
    darker towards the bottom."""
    rr = (size - x - 0.5) / size
    hh = (size - y - 0.5) / size
    hue = (1, 0, 0)
    return tuple(round(255 * max(0.0, min(1.0, (h - (1 - hh)) + (hh - (h - (1 - hh))) * rr)))
                 for h in hue) + (255,)


# The door overlay's round buttons: an orange disc with a white mark for the piece.
def door_icon(mark):
    def pixel(x, y, size=56):
        cx, cy = x + 0.5 - size / 2, y + 0.5 - size / 2
        d = math.hypot(cx, cy)
        if d > size / 2 - 1:
            return (0, 0, 0, 0)
        if d > size / 2 - 5:
            return (255, 255, 255, 235)
        return (255, 255, 255, 255) if mark(cx, cy) else (242, 165, 22, 230)
    return pixel


ICONS = {
    # a door: a tall rectangle with a handle
    "DoorButtonDoor": lambda x, y: (abs(x) < 10 and abs(y) < 14 and not (abs(x) < 6 and
                                                                         abs(y) < 10))
    or (3 < x < 6 and -1 < y < 3),
    # the bonnet: an arrow up
    "DoorButtonHood": lambda x, y: (abs(x) < 3 and -12 < y < 12) or (y < -2 and abs(x) < 12 + y
                                                                    and y > -14),
    # the boot: an arrow down
    "DoorButtonBoot": lambda x, y: (abs(x) < 3 and -12 < y < 12) or (y > 2 and abs(x) < 12 - y
                                                                    and y < 14),
}


def main():
    os.makedirs(FOLDER, exist_ok=True)
    for name, pixel in STICKERS:
        write_png(os.path.join(FOLDER, name + ".png"), SIZE, SIZE, pixel)
    for name, mark in ICONS.items():
        write_png(os.path.join(FOLDER, name + ".png"), 56, 56, door_icon(mark))
    write_png(os.path.join(FOLDER, "BrushRound.png"), 64, 64, brush_round)
    write_png(os.path.join(FOLDER, "PaletteHue.png"), 20, 100, hue_strip)
    write_png(os.path.join(FOLDER, "PaletteShade.png"), 100, 100, shade_square)


if __name__ == "__main__":
    if len(sys.argv) > 1:
        FOLDER = os.path.join(sys.argv[1], "textures")
    main()

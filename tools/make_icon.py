#!/usr/bin/env python3
"""Writes the installed game's icon, packaging/com.citydrive.game.png (256x256, RGBA): the same
picture the window shows as its icon (platform/desktop/AppIcon.cpp), a road with a red car on
a rounded amber tile.

Deterministic. Run: python3 tools/make_icon.py
"""

import math
import os
import struct
import sys
import zlib

SIZE = 256
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "packaging",
                   "com.citydrive.game.png")


def over(top, under):
    a = top[3] + under[3] * (1 - top[3])
    if a <= 0:
        return (0.0, 0.0, 0.0, 0.0)

    def mix(t, u):
        return (t * top[3] + u * under[3] * (1 - top[3])) / a

    return (mix(top[0], under[0]), mix(top[1], under[1]), mix(top[2], under[2]), a)


def coverage(distance):
    return max(0.0, min(1.0, 0.5 - distance))


def rounded_box(x, y, cx, cy, hw, hh, r):
    qx = abs(x - cx) - hw + r
    qy = abs(y - cy) - hh + r
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - r


def paint(x, y, s):
    u, v = x / s, y / s
    out = (0.0, 0.0, 0.0, 0.0)
    tile = (0.98 - 0.10 * v, 0.66 - 0.20 * v, 0.10)
    out = over(tile + (coverage(rounded_box(x, y, s / 2, s / 2, s / 2 - 1, s / 2 - 1, s * 0.22)),), out)
    if 0.35 < v < 0.94:
        dv = (v - 0.35) / 0.59
        edge = (abs(u - 0.5) - (0.06 + 0.34 * dv)) * s
        out = over((0.13, 0.16, 0.22, coverage(edge) * out[3]), out)
        if math.fmod(dv * dv * 6.0, 1.0) < 0.5:
            line = (abs(u - 0.5) - 0.01 - 0.015 * dv) * s
            out = over((1.0, 0.92, 0.02, coverage(line) * out[3]), out)
    car = rounded_box(x, y, s * 0.5, s * 0.74, s * 0.14, s * 0.09, s * 0.05)
    out = over((0.90, 0.16, 0.14, coverage(car) * out[3]), out)
    glass = rounded_box(x, y, s * 0.5, s * 0.705, s * 0.09, s * 0.03, s * 0.02)
    out = over((0.75, 0.88, 0.98, coverage(glass) * out[3]), out)
    return out


def main():
    rows = []
    for y in range(SIZE):
        row = bytearray(b"\x00")
        for x in range(SIZE):
            c = paint(x + 0.5, y + 0.5, float(SIZE))
            row += bytes(max(0, min(255, int(round(v * 255)))) for v in c)
        rows.append(bytes(row))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "wb") as f:
        f.write(png)
    print("wrote", os.path.relpath(OUT))
    return 0


if __name__ == "__main__":
    sys.exit(main())

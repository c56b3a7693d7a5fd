#!/usr/bin/env python3
"""Checks that a screenshot of the city shows a drawn world, not a blank or one-colour frame
behind the HUD: the middle of the picture (clear of the HUD's panels) must hold many colours
and a real spread of brightness, as a street of houses, cars and sky does.

    check_city_picture.py FILE...      exit 0 when every picture passes, 1 otherwise
"""
import statistics
import struct
import sys
import zlib

# The part of a 1280x720 frame the HUD leaves free, as fractions of the picture.
REGION = (0.25, 0.1, 0.75, 0.78)
MIN_COLOURS = 60
MIN_SPREAD = 18.0


def read_png(path):
    """Width, height and rows of (r, g, b) for an 8-bit RGB or RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        chunk = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", chunk)
        elif kind == b"IDAT":
            idat += chunk
        pos += 12 + length
    width, height, depth, colour_type, _, _, interlace = header
    if depth != 8 or colour_type not in (2, 6) or interlace:
        raise ValueError("only 8-bit RGB or RGBA pictures are read")
    channels = 3 if colour_type == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        previous = line
    return width, height, [[tuple(r[x * channels:x * channels + 3]) for x in range(width)]
                           for r in rows]


def check(path):
    try:
        width, height, rows = read_png(path)
    except (OSError, ValueError, zlib.error, struct.error, TypeError) as e:
        print("%s: cannot read the picture (%s)" % (path, e), file=sys.stderr)
        return False
    x0, y0 = int(REGION[0] * width), int(REGION[1] * height)
    x1, y1 = int(REGION[2] * width), int(REGION[3] * height)
    colours, brightness = set(), []
    for y in range(y0, y1, 2):
        for x in range(x0, x1, 2):
            r, g, b = rows[y][x]
            colours.add((r >> 3, g >> 3, b >> 3))
            brightness.append((r + g + b) / 3)
    spread = statistics.pstdev(brightness) if brightness else 0.0
    if len(colours) < MIN_COLOURS or spread < MIN_SPREAD:
        print("%s: the world looks blank (%d colours, brightness spread %.1f)"
              % (path, len(colours), spread), file=sys.stderr)
        return False
    print("%s: %d colours, brightness spread %.1f in the world's part of the frame"
          % (path, len(colours), spread))
    return True


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    results = [check(path) for path in sys.argv[1:]]
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Writes the sample content of the local promotion server (tools/promo-server/content/) and the
pictures the cross-promotion scenarios serve (tests/scenarios/crosspromo/):
    python3 tools/make_promo_content.py

The server replaces "$BASE" in its JSON files with its own address when it serves them.
"""
import json
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.join(HERE, "promo-server", "content")
SCENARIOS = os.path.join(HERE, "..", "tests", "scenarios", "crosspromo")
STORE = "https://store.citydrive.example/apps/details?id="

APPS = [
    # title, package id, colour, weight
    ("Harbour Parking", "com.citydrive.harbourparking", (38, 132, 214), 3),
    ("Tow Truck City", "com.citydrive.towtruck", (232, 142, 30), 1),
    ("Rally Dust", "com.citydrive.rallydust", (196, 64, 52), 2),
    ("Night Taxi", "com.citydrive.nighttaxi", (250, 214, 40), 1),
]


def png(width, height, pixel):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width))
                    for y in range(height))
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def icon(colour, size=64):
    """A rounded tile of the app's colour with a light band, so icons tell apart at a glance."""
    def pixel(x, y):
        r = size // 6
        cx = min(max(x, r), size - 1 - r)
        cy = min(max(y, r), size - 1 - r)
        if (x - cx) ** 2 + (y - cy) ** 2 > r * r:
            return (0, 0, 0, 0)
        if size * 0.42 < y < size * 0.58:
            return (245, 245, 245, 255)
        return (*colour, 255)
    return png(size, size, pixel)


def picture(colour, width=300, height=169, stripes=False):
    def pixel(x, y):
        if stripes and (x // 20) % 2:
            return (255, 255, 255, 90)
        shade = 0.6 + 0.4 * y / height
        return (int(colour[0] * shade), int(colour[1] * shade), int(colour[2] * shade), 255)
    return png(width, height, pixel)


def header_claiming(width, height):
    """A PNG signature and header claiming a huge size, with no pixels behind it."""
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + struct.pack(">I", 13) + b"IHDR" + ihdr +
            struct.pack(">I", zlib.crc32(b"IHDR" + ihdr) & 0xFFFFFFFF))


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode())


def write_json(path, value):
    write(path, json.dumps(value, indent=1) + "\n")


def server_content():
    write_json(os.path.join(CONTENT, "apps.json"), {
        "Version": 1,
        "AppsList-Android": [{"AppTitle": t, "IconUrl": "$BASE/icons/%d.png" % i, "Id": pid}
                             for i, (t, pid, _, _) in enumerate(APPS)]})
    for i, (_, _, colour, _) in enumerate(APPS):
        write(os.path.join(CONTENT, "icons", "%d.png" % i), icon(colour))
        write(os.path.join(CONTENT, "pictures", "%d-back.png" % i), picture(colour))
        write(os.path.join(CONTENT, "pictures", "%d-front.png" % i),
              picture(colour, 300, 169, stripes=True))
    write_json(os.path.join(CONTENT, "api", "StartSession.json"), {
        "services": [{"id": "crosspromo", "url": "$BASE/crosspromo/",
                      "key": "local-crosspromo-key"}]})
    items = [{"qvAppid": "qv-%d" % i, "storeAppId": pid, "placementType": "",
              "imageUrl": "$BASE/pictures/%d-back.png" % i,
              "imageEffectUrl": "$BASE/pictures/%d-front.png" % i if i % 2 == 0 else "",
              "clickUrl": STORE + pid, "creative": "tile-%d" % i, "campaign": "winter",
              "adLabel": True, "instances": weight, "duration": 20, "adDevId": "citydrive-studio",
              "cpm": 1.5, "medium": "cp"}
             for i, (_, pid, _, weight) in enumerate(APPS)]
    items.append({"qvAppid": "qv-dynamic", "placementType": "@dynamic", "instances": 1})
    write_json(os.path.join(CONTENT, "crosspromo", "StartSession.json"),
               {"appid": "citydrive-android", "refresh": "", "order": "random", "items": items})
    dynamic = dict(items[1])
    dynamic["creative"] = "dynamic"
    write_json(os.path.join(CONTENT, "crosspromo", "DynamicAd.json"), dynamic)


def scenario_pictures():
    write(os.path.join(SCENARIOS, "icon_blue.png"), icon(APPS[0][2], 32))
    write(os.path.join(SCENARIOS, "icon_orange.png"), icon(APPS[1][2], 32))
    write(os.path.join(SCENARIOS, "huge_header.png"), header_claiming(60000, 60000))
    write(os.path.join(SCENARIOS, "not_an_image.png"), "<html><body>Moved</body></html>\n")


if __name__ == "__main__":
    server_content()
    scenario_pictures()

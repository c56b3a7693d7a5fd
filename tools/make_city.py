#!/usr/bin/env python3
"""Writes the city: the scene "Gameplay" (assets/scenes/Gameplay.json), its road graph and
sidewalk paths (assets/resources/City*.json), the ten car templates (assets/templates/Car*.json),
the city's materials, textures, animations, mixer and sounds, from the short description below.

Run it after changing the description; the output is committed and the same on every run:
    python3 tools/make_city.py
"""
import copy
import json
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import glb  # noqa: E402
import make_scenes as ui  # noqa: E402  the menu's layout helpers: one look for every screen
import make_sounds as snd  # noqa: E402
from scene_objects import obj, r3  # noqa: E402
import city_missions  # noqa: E402  the missions, laid over the town in a module of their own
import city_world  # noqa: E402  the living world's layout, in a module of its own

# ------------------------------------------------------------------ the description

CITY = {
    "seed": 1225,
    "blocks": 7,          # blocks a side: 7 x 7 blocks, 8 x 8 road lines
    "pitch": 140,         # metres from one road's centre line to the next
    "laneWidth": 3.5,     # two-way roads, one lane each way
    "sidewalk": 4,        # metres from the kerb to the building line
    "speedLimit": 50,
    "parks": [(1, 5), (3, 3), (5, 1), (6, 5), (0, 2)],  # (column, row) of blocks that are parks
    # Speed cameras on straight stretches: the road from grid node (c, r) one step east ("E")
    # or north ("N"), the asked speed and the cash it pays.
    "cameras": [
        ((0, 0, "E"), 40, 150), ((2, 1, "N"), 50, 200), ((4, 2, "E"), 60, 250),
        ((6, 3, "N"), 70, 300), ((1, 4, "E"), 80, 350), ((3, 5, "N"), 90, 400),
        ((5, 6, "E"), 100, 500), ((7, 1, "N"), 110, 600), ((2, 7, "E"), 120, 700),
        ((0, 5, "N"), 140, 1000),
    ],
    # Pickups of each kind; a share of them sit in courtyards and parks off the road.
    "pickups": {"Cash": 30, "Coin": 24, "Cup": 8, "Diamond": 8, "Gift": 10},
    "offRoadShare": 0.2,
    "trafficCars": 30,
    "pedestrians": 60,
}

# The ten cars, in the order of the gameplay controller's and the shop's lists: the car model
# (assets/models/cars, its name is the car's carName), top speed (km/h), mass (kg) and engine
# size (a share of the reference engine).
CARS = [
    ("Hatchback", 140, 1000, 0.55),
    ("Van", 150, 1700, 0.75),
    ("Sedan", 165, 1350, 0.75),
    ("Pickup", 175, 1900, 1.00),
    ("SUV", 185, 1850, 1.05),
    ("Coupe", 200, 1300, 1.00),
    ("Roadster", 215, 1150, 1.05),
    ("Muscle", 230, 1650, 1.45),
    ("GT", 245, 1500, 1.50),
    ("Supercar", 260, 1350, 1.60),
]
# The traffic's cars: everyday models.
TRAFFIC = ["Sedan", "Hatchback", "Van", "SUV", "Pickup"]

# ------------------------------------------------------------------ files

ASSETS = ui.ASSETS
SCENE = "Gameplay"
ROADS_FILE = "CityRoads"
SIDEWALKS_FILE = "CitySidewalks"
LAYER_WALL = 13


def write_json(folder, name, data, indent=None):
    path = os.path.join(ASSETS, folder, name + ".json")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=indent, separators=(",", ":") if indent is None else None)
        f.write("\n")


def material(name, color, texture=None):
    data = {"shader": "Standard", "colors": {"_Color": [round(c, 3) for c in color] + [1]}}
    if texture:
        data["textures"] = {"_MainTex": texture}
    write_json("materials", name, data)
    return name




# ------------------------------------------------------------------ the grid

N = CITY["blocks"]
P = CITY["pitch"]
HALF = N * P / 2
LANE = CITY["laneWidth"]
ROAD_HALF = LANE          # one lane each way
KERB = ROAD_HALF          # the block's slab starts at the road's edge
BUILD_LINE = KERB + CITY["sidewalk"]
SLAB = 0.15               # the blocks stand this high above the road


def line(i):
    """The centre line of the i-th road (x of a north-south road, z of an east-west one)."""
    return -HALF + i * P


def node_id(c, r):
    return "N%d_%d" % (c, r)


def road_graph():
    nodes = {node_id(c, r): [line(c), 0, line(r)] for c in range(N + 1) for r in range(N + 1)}
    roads = []
    for c in range(N + 1):
        for r in range(N + 1):
            if c < N:
                roads.append({"from": node_id(c, r), "to": node_id(c + 1, r)})
            if r < N:
                roads.append({"from": node_id(c, r), "to": node_id(c, r + 1)})
    return {"laneWidth": LANE, "speedLimit": CITY["speedLimit"], "nodes": nodes, "roads": roads}


def sidewalk_paths():
    """One loop round every block, 2 m in from the kerb: the pedestrians' paths."""
    paths = []
    inset = KERB + 2
    for c in range(N):
        for r in range(N):
            x0, x1 = line(c) + inset, line(c + 1) - inset
            z0, z1 = line(r) + inset, line(r + 1) - inset
            paths.append({"points": [[x0, SLAB, z0], [x1, SLAB, z0], [x1, SLAB, z1],
                                     [x0, SLAB, z1]], "loop": True})
    return {"paths": paths}


# ------------------------------------------------------------------ textures

STOREY = 3.2


def facade_tile(lit):
    """Four storeys of four window bays, as PNG bytes for a model's material: pale wall,
    dark glass, a few lit windows."""
    size, cell = 128, 32
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            fx, fy = x % cell, y % cell
            bay, floor = x // cell, y // cell
            if 6 <= fx <= 25 and 7 <= fy <= 24:
                glow = lit and (bay * 3 + floor * 5) % 7 in (0, 3)
                row.append((240, 220, 150, 255) if glow else (62, 82, 108, 255))
            elif fy >= 28:
                row.append((205, 205, 205, 255))
            else:
                row.append((238, 238, 238, 255))
        rows.append(row)
    return glb.png(size, size, rows)


DIGITS = {
    "0": ["111", "101", "101", "101", "111"], "1": ["010", "110", "010", "010", "111"],
    "2": ["111", "001", "111", "100", "111"], "3": ["111", "001", "111", "001", "111"],
    "4": ["101", "101", "111", "001", "001"], "5": ["111", "100", "111", "001", "111"],
    "6": ["111", "100", "111", "101", "111"], "7": ["111", "001", "010", "010", "010"],
    "8": ["111", "101", "111", "101", "111"], "9": ["111", "101", "111", "001", "111"],
    "$": ["011", "110", "010", "011", "110"], "+": ["000", "010", "111", "010", "000"],
}


def plate_texture(name, text, width=96, height=32, face=(250, 250, 250, 255),
                  ink=(20, 20, 20, 255)):
    """A rectangular plate with a line of the pixel digits above."""
    scale = 4
    text_w = len(text) * 4 * scale - scale
    left, top = (width - text_w) // 2, (height - 5 * scale) // 2
    def pixel(x, y):
        if x < 2 or y < 2 or x >= width - 2 or y >= height - 2:
            return (40, 40, 40, 255)
        gx, gy = (x - left) // scale, (y - top) // scale
        if 0 <= gy < 5 and 0 <= x - left < text_w and gx % 4 < 3:
            if DIGITS[text[gx // 4]][gy][gx % 4] == "1":
                return ink
        return face
    ui.write_png(os.path.join(ASSETS, "textures", name + ".png"), width, height, pixel)
    return name


def speed_sign_texture(speed):
    """A round speed sign: red ring, white face, the asked speed in black."""
    size = 64
    text = str(speed)
    scale = 4 if len(text) < 3 else 3
    width = len(text) * 4 * scale - scale
    left, top = (size - width) // 2, (size - 5 * scale) // 2
    def pixel(x, y):
        d = math.hypot(x + 0.5 - size / 2, y + 0.5 - size / 2)
        if d > size / 2:
            return (90, 90, 90, 255)
        if d > size / 2 - 7:
            return (210, 30, 30, 255)
        gx, gy = (x - left) // scale, (y - top) // scale
        if 0 <= gy < 5 and 0 <= x - left < width and gx % 4 < 3:
            glyph = DIGITS[text[gx // 4]]
            if glyph[gy][gx % 4] == "1":
                return (20, 20, 20, 255)
        return (250, 250, 250, 255)
    name = "SpeedSign%d" % speed
    ui.write_png(os.path.join(ASSETS, "textures", name + ".png"), size, size, pixel)
    return name


def icon_textures(size=48):
    """The five pickup kinds as HUD icons, four samples a side for smooth edges."""
    c = size / 2
    def shape_cash(x, y):
        if abs(x - c) < 21 and abs(y - c) < 13:
            if abs(x - c) < 6 and abs(y - c) < 9:
                return (235, 255, 235)
            return (40, 150, 60) if abs(x - c) > 17 or abs(y - c) > 9 else (70, 190, 90)
        return None
    def shape_coin(x, y):
        d = math.hypot(x - c, y - c)
        if d < 20:
            return (200, 140, 10) if 14 < d < 17 else (255, 205, 40)
        return None
    def shape_cup(x, y):
        if y < 26 and abs(x - c) < 15 - max(0, y - 12) * 0.35 and y > 6:
            return (250, 190, 30)
        if 26 <= y < 36 and abs(x - c) < 3:
            return (220, 160, 20)
        if 36 <= y < 42 and abs(x - c) < 11:
            return (200, 140, 15)
        if 9 < y < 20 and 15 < abs(x - c) < 20:
            return (230, 170, 25)
        return None
    def shape_gift(x, y):
        if abs(x - c) < 17 and 12 < y < 44:
            return (255, 225, 70) if abs(x - c) < 3 or abs(y - 27) < 3 else (225, 40, 60)
        if 5 < y <= 12 and 3 < abs(x - c) < 12 and abs(abs(x - c) - 7) < 4:
            return (255, 225, 70)
        return None
    def shape_diamond(x, y):
        top = 14
        if top <= y < 22 and abs(x - c) < 10 + (y - top):
            return (170, 240, 255)
        if 22 <= y < 44 and abs(x - c) < 18 - (y - 22) * 18 / 22:
            return (90, 210, 255) if (x - c) * (y - 22) >= 0 else (60, 170, 235)
        return None
    for name, shape in (("Cash", shape_cash), ("Coin", shape_coin), ("Cup", shape_cup),
                        ("Gift", shape_gift), ("Diamond", shape_diamond)):
        def pixel(x, y, shape=shape):
            hits = [shape(x + (i + 0.5) / 4, y + (j + 0.5) / 4) for i in range(4) for j in range(4)]
            inside = [h for h in hits if h]
            if not inside:
                return (0, 0, 0, 0)
            r = sum(h[0] for h in inside) // len(inside)
            g = sum(h[1] for h in inside) // len(inside)
            b = sum(h[2] for h in inside) // len(inside)
            return (r, g, b, round(255 * len(inside) / 16))
        ui.write_png(os.path.join(ASSETS, "textures", "Icon" + name + ".png"), size, size, pixel)


# ------------------------------------------------------------------ scene objects



def renderer(mesh, mat, shadows=True):
    r = {"type": "MeshRenderer", "mesh": mesh, "materials": [mat]}
    if not shadows:
        r["castShadows"] = False
    return r


def box(name, centre, size, mat, collide=False, rotation=None, shadows=True, mesh="Cube"):
    comps = [renderer(mesh, mat, shadows)]
    if collide:
        comps.insert(0, {"type": "BoxCollider"})
    return obj(name, comps, position=centre, scale=size, rotation=rotation, static=True)


def prop(name, model, rotation=None, scale=None):
    """An object showing one of the prop models."""
    o = obj(name, position=None, rotation=rotation, scale=scale, static=True)
    o["model"] = model
    return o


# ------------------------------------------------------------------ street furniture tiles

class Tiles:
    """The street's repeated small things (lamps, markings) gathered into one model for the
    whole town, so they are a draw per material rather than hundreds (the town is small enough
    that drawing what is out of view costs less than the draws a finer split takes)."""

    def __init__(self):
        self.models = {}

    def at(self, x, z):
        key = (0, 0)
        if key not in self.models:
            model = glb.Model()
            self.models[key] = (model, glb.Mesh(), {
                "pole": model.material("LampPole", (0.22, 0.24, 0.26)),
                "glow": model.material("LampGlow", (1.0, 0.93, 0.70), emissive=(1.0, 0.9, 0.6)),
                "zebra": model.material("Zebra", (1, 1, 1),
                                        texture=glb.png(64, 64, zebra_rows())),
                "line": model.material("StopLine", (0.95, 0.95, 0.95)),
            })
        return self.models[key]

    def box(self, at, kind, centre, size, yaw=0.0):
        """A box in world coordinates; `at` picks the tile."""
        _, mesh, mats = self.at(at[0], at[2])
        glb.box(mesh, mats[kind], (0, 0, 0), size, xf=glb.Xf(position=centre, rotation=(0, yaw, 0)))

    def objects(self):
        out = []
        for (i, j), (model, mesh, _) in sorted(self.models.items()):
            name = "city/Street%d_%d" % (i, j)
            model.node("Street", mesh=model.mesh("Street", mesh))
            model.save(os.path.join(ASSETS, "models", name + ".glb"))
            out.append({"name": "Street%d_%d" % (i, j), "model": name, "static": True,
                        "components": []})
        return obj("StreetFurniture", children=out)


def zebra_rows(size=64, stripes=6):
    return [[(240, 240, 240, 255) if (x * stripes / size) % 1.0 < 0.5 else (60, 62, 66, 255)
             for x in range(size)] for _ in range(size)]


# ------------------------------------------------------------------ the town

class Town:
    def __init__(self):
        self.rng = random.Random(CITY["seed"])
        self.prop_rng = random.Random(CITY["seed"] + 1)
        self.parks = set(tuple(p) for p in CITY["parks"])
        self.courtyards = []   # open spots inside blocks, reached through a gap between houses
        self.tiles = Tiles()
        # Every house of the town in one model: a draw per wall look and one for the roofs.
        self.houses = glb.Model()
        self.houses_mesh = glb.Mesh()
        self.materials()

    def materials(self):
        self.wall_colours = [(0.93, 0.87, 0.76), (0.78, 0.62, 0.50), (0.70, 0.74, 0.80),
                             (0.86, 0.80, 0.66), (0.62, 0.66, 0.60), (0.90, 0.72, 0.58),
                             (0.55, 0.58, 0.66), (0.96, 0.94, 0.90)]
        # Facades tile every 12.8 m: four storeys of four window bays.
        self.facade_tiles = {lit: facade_tile(lit) for lit in (False, True)}
        material("Roof", (0.35, 0.34, 0.33))
        material("Kerb", (0.50, 0.50, 0.49))
        material("Plaza", (0.66, 0.62, 0.56))
        material("ParkGrass", (0.30, 0.55, 0.25))
        material("LampPole", (0.22, 0.24, 0.26))
        material("LampGlow", (1.0, 0.93, 0.70))
        material("SignPost", (0.55, 0.57, 0.60))
        material("CameraBody", (0.16, 0.17, 0.19))
        material("BoundaryWall", (0.58, 0.56, 0.52))
        material("ItemCash", (0.25, 0.75, 0.30))
        material("ItemCoin", (1.0, 0.80, 0.15))
        material("ItemCup", (0.95, 0.70, 0.10))
        material("ItemDiamond", (0.40, 0.85, 1.0))
        material("ItemGift", (0.90, 0.15, 0.25))
        material("ItemRibbon", (1.0, 0.90, 0.30))

    # -------------------------------------------------- blocks

    def block_bounds(self, c, r, inset):
        return line(c) + inset, line(c + 1) - inset, line(r) + inset, line(r + 1) - inset

    def blocks(self):
        out = []
        for c in range(N):
            for r in range(N):
                out.append(self.block(c, r))
        name = "city/Houses"
        self.houses.node("Houses", mesh=self.houses.mesh("Houses", self.houses_mesh))
        self.houses.save(os.path.join(ASSETS, "models", name + ".glb"))
        out.append({"name": "Houses", "model": name, "static": True, "components": []})
        return obj("Blocks", children=out)

    def block(self, c, r):
        x0, x1, z0, z1 = self.block_bounds(c, r, KERB)
        cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
        name = "Block%d_%d" % (c, r)
        slab = obj("Pavement", [{"type": "BoxCollider"}, renderer("Cube", "Kerb", False)],
                   position=(cx, SLAB / 2, cz), scale=(x1 - x0, SLAB, z1 - z0), static=True)
        kids = [slab]
        if (c, r) in self.parks:
            kids += self.park(c, r)
        else:
            kids += self.buildings(c, r)
        return obj(name, children=kids)

    def park(self, c, r):
        x0, x1, z0, z1 = self.block_bounds(c, r, BUILD_LINE)
        cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
        kids = [box("Lawn", (cx, SLAB + 0.03, cz), (x1 - x0, 0.06, z1 - z0), "ParkGrass",
                    shadows=False),
                box("PathEW", (cx, SLAB + 0.07, cz), (x1 - x0, 0.04, 5), "Plaza", shadows=False),
                box("PathNS", (cx, SLAB + 0.07, cz), (5, 0.04, z1 - z0), "Plaza", shadows=False)]
        for i in range(14):
            x = self.rng.uniform(x0 + 6, x1 - 6)
            z = self.rng.uniform(z0 + 6, z1 - 6)
            if abs(x - cx) < 6 or abs(z - cz) < 6:
                continue
            kids.append(self.tree("Tree%d" % i, (x, SLAB, z), self.rng.uniform(0.9, 1.5)))
        for i, (dx, dz, yaw) in enumerate([(8, 4, 0), (-8, -4, 180), (4, -8, 90), (-4, 8, 270)]):
            kids.append(self.bench("Bench%d" % i, (cx + dx, SLAB, cz + dz), yaw))
        self.courtyards.append((cx + 12, SLAB, cz + 12))
        self.courtyards.append((cx - 15, SLAB, cz - 3))
        return kids

    def buildings(self, c, r):
        """A ring of houses on a 3 x 3 plan round a courtyard, with one side left open. The
        houses are drawn by the town's houses model; each keeps its own collider here."""
        x0, x1, z0, z1 = self.block_bounds(c, r, BUILD_LINE)
        centre_dist = math.hypot((c + 0.5) - N / 2, (r + 0.5) - N / 2) / (N / 2)
        tall = max(0.0, 1.0 - centre_dist)           # 1 downtown, 0 at the edge
        cell_x, cell_z = (x1 - x0) / 3, (z1 - z0) / 3
        gap = self.rng.choice([(1, 0), (1, 2), (0, 1), (2, 1)])
        model, mesh = self.houses, self.houses_mesh
        kids = []
        for i in range(3):
            for j in range(3):
                if (i, j) == (1, 1) or (i, j) == gap:
                    continue
                px0, pz0 = x0 + i * cell_x, z0 + j * cell_z
                kids.append(self.building(model, mesh, "House%d%d" % (i, j), px0, px0 + cell_x,
                                          pz0, pz0 + cell_z, tall, (i, j)))
        ccx, ccz = x0 + 1.5 * cell_x, z0 + 1.5 * cell_z
        kids.append(box("Courtyard", (ccx, SLAB + 0.02, ccz), (cell_x, 0.04, cell_z), "Plaza",
                        shadows=False))
        kids.append(self.tree("CourtyardTree", (ccx + 8, SLAB, ccz - 8), 1.2))
        kids.append(self.bench("CourtyardBench", (ccx - 6, SLAB, ccz), 90))
        self.courtyards.append((ccx, SLAB, ccz))
        return kids

    def building(self, model, mesh, name, x0, x1, z0, z1, tall, cell):
        rng = self.rng
        margin = 1.5
        # Houses stand on the building line on the street sides and leave room behind.
        i, j = cell
        w = (x1 - x0) - 2 * margin
        d = (z1 - z0) - 2 * margin
        sx = rng.uniform(0.75, 1.0) * w
        sz = rng.uniform(0.75, 1.0) * d
        cx = x0 + margin + (sx / 2 if i == 0 else (w - sx / 2 if i == 2 else w / 2))
        cz = z0 + margin + (sz / 2 if j == 0 else (d - sz / 2 if j == 2 else d / 2))
        storeys = rng.choice([3, 3, 5, 5, 8]) if tall < 0.35 else rng.choice([5, 8, 8, 12, 12, 18])
        if tall > 0.8 and rng.random() < 0.5:
            storeys = 18
        height = storeys * STOREY
        colour = rng.randrange(len(self.wall_colours))
        lit = rng.random() < 0.3
        wall = model.material("Wall%d%s" % (colour, "Lit" if lit else ""),
                              self.wall_colours[colour], texture=self.facade_tiles[lit])
        roof = model.material("Roof", (0.33, 0.32, 0.31))
        tile = 1 / (4 * STOREY)
        glb.box(mesh, wall, (cx, SLAB + height / 2, cz), (sx, height, sz), uv_scale=tile)
        glb.box(mesh, roof, (cx, SLAB + height + 0.25, cz), (sx + 0.3, 0.5, sz + 0.3))
        if storeys >= 8 and rng.random() < 0.45:
            # A setback tower on top.
            th = rng.choice([3, 5]) * STOREY
            glb.box(mesh, wall, (cx, SLAB + height + th / 2, cz), (sx * 0.6, th, sz * 0.6),
                    uv_scale=tile)
            glb.box(mesh, roof, (cx, SLAB + height + th + 0.25, cz), (sx * 0.6 + 0.3, 0.5,
                                                                     sz * 0.6 + 0.3))
        return obj(name, [{"type": "BoxCollider"}], position=(cx, SLAB + height / 2, cz),
                   scale=(sx, height, sz), static=True)

    # -------------------------------------------------- props

    def tree(self, name, base, size):
        """A tree: one of the prop models (tools/make_props.py), turned and sized at random so
        a street of them does not repeat; every copy of a model draws in one call."""
        # One draw of the town's own generator, as ever, so the rest of the town stays where
        # it is; the turn and size come from the props' own.
        variant = min(2, int(self.rng.random() * 3))
        yaw = self.prop_rng.randrange(0, 360, 15)
        s = round(size * self.prop_rng.uniform(0.85, 1.1), 3)
        return obj(name, [{"type": "CapsuleCollider", "radius": 0.25, "height": 3,
                           "center": [0, 1.5, 0]}], position=base, static=True, children=[
            prop("Tree", "props/Tree%d" % variant, rotation=(0, yaw, 0), scale=(s, s, s))])

    def bench(self, name, base, yaw):
        return obj(name, position=base, rotation=(0, yaw, 0), static=True,
                   children=[prop("Bench", "props/Bench")])

    def lamp(self, name, base, facing):
        """A street lamp: drawn with its tile, standing here as its collider."""
        x, y, z = base
        arm = self.rotate_local((0, 0, 0.6), -facing)
        head = self.rotate_local((0, 0, 1.2), -facing)
        self.tiles.box(base, "pole", (x, y + 2.8, z), (0.16, 5.6, 0.16))
        self.tiles.box(base, "pole", (x + arm[0], y + 5.55, z + arm[2]), (0.1, 0.1, 1.3), facing)
        self.tiles.box(base, "glow", (x + head[0], y + 5.45, z + head[2]), (0.5, 0.14, 0.8), facing)
        return obj(name, [{"type": "BoxCollider", "center": [0, 2.5, 0], "size": [0.25, 5, 0.25]}],
                   position=base, rotation=(0, facing, 0), static=True)

    def street_sign(self, name, base, facing):
        return obj(name, position=base, rotation=(0, facing, 0), static=True,
                   children=[prop("Sign", "props/StreetSign")])

    def props(self):
        """Lamps along every road, staggered on its two sides; trees between them on the
        avenues; a street-name sign at every junction corner facing it."""
        lamps, trees, signs = [], [], []
        side = KERB + 1.0
        for c in range(N + 1):
            for r in range(N + 1):
                for dx, dz, yaw in ((1, 0, 90), (0, 1, 0)):
                    if (dx and c == N) or (dz and r == N):
                        continue
                    x, z = line(c), line(r)
                    for k, t in enumerate((0.3, 0.7)):
                        s = 1 if (k + c + r) % 2 == 0 else -1
                        if dx:
                            p, face = (x + t * P, SLAB, z + s * side), (0 if s < 0 else 180)
                        else:
                            p, face = (x + s * side, SLAB, z + t * P), (90 if s < 0 else 270)
                        if not self.on_map(p):
                            continue
                        lamps.append(self.lamp("Lamp%d" % len(lamps), p, face))
                    if (c + r) % 2 == 0:
                        for t in (0.18, 0.5, 0.82):
                            if dx:
                                p = (x + t * P, SLAB, z - side - 0.3)
                            else:
                                p = (x - side - 0.3, SLAB, z + t * P)
                            if self.on_map(p):
                                trees.append(self.tree("StreetTree%d" % len(trees), p, 0.8))
                if 0 < c < N and 0 < r < N and (c * 3 + r) % 2 == 0:
                    p = (line(c) + side + 0.5, SLAB, line(r) + side + 0.5)
                    signs.append(self.street_sign("StreetSign%d" % len(signs), p, 225))
        return obj("Props", children=[obj("Lamps", children=lamps),
                                      obj("StreetTrees", children=trees),
                                      obj("StreetSigns", children=signs)])

    def street_furniture(self):
        self.markings()
        return self.tiles.objects()

    def on_map(self, p):
        return abs(p[0]) < HALF + 0.1 and abs(p[2]) < HALF + 0.1

    def markings(self):
        """Zebra crossings and stop lines at the junctions, drawn with the street tiles (the road
        network draws the surfaces and the centre lines)."""
        for c in range(N + 1):
            for r in range(N + 1):
                x, z = line(c), line(r)
                for dx, dz in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                    if not self.on_map((x + dx * 10, 0, z + dz * 10)):
                        continue
                    d = ROAD_HALF + 2.2
                    centre = (x + dx * d, 0.035, z + dz * d)
                    # The stripes run across the road: the texture's stripes lie along its x.
                    size = (2 * ROAD_HALF, 0.02, 2.6)
                    self.tiles.box(centre, "zebra", centre, size, 90 if dx else 0)
                    # The stop line across the lane that comes into the junction (right-hand
                    # traffic: seen from the junction, that lane is on the left).
                    s = ROAD_HALF + 3.9
                    if dx:
                        stop, size = (x + dx * s, 0.035, z + dx * (LANE / 2)), (0.4, 0.02, LANE)
                    else:
                        stop, size = (x - dz * (LANE / 2), 0.035, z + dz * s), (LANE, 0.02, 0.4)
                    self.tiles.box(stop, "line", stop, size)

    def boundary(self):
        edge = HALF + KERB + CITY["sidewalk"] + 4
        length = 2 * edge
        walls = []
        for name, pos, size in (("North", (0, 2, edge), (length, 4, 1)),
                                ("South", (0, 2, -edge), (length, 4, 1)),
                                ("East", (edge, 2, 0), (1, 4, length)),
                                ("West", (-edge, 2, 0), (1, 4, length))):
            walls.append(obj(name, [{"type": "BoxCollider"}, renderer("Cube", "BoundaryWall")],
                             position=pos, scale=size, static=True, layer=LAYER_WALL))
        return obj("Boundries", children=walls, layer=LAYER_WALL)

    # -------------------------------------------------- cameras and pickups

    @staticmethod
    def road_point(c, r, direction, t, lane_side=0.0):
        """A point t (0..1) along the road from node (c, r) east or north, moved lane_side
        metres to the right of the eastward / northward direction."""
        if direction == "E":
            return (line(c) + t * P, 0, line(r) - lane_side), 90
        return (line(c) + lane_side, 0, line(r) + t * P), 0

    def speed_cameras(self):
        cams = []
        for i, ((c, r, direction), kmh, reward) in enumerate(CITY["cameras"]):
            centre, heading = self.road_point(c, r, direction, 0.5)
            root = "/SpeedCameras/SpeedCamera%d" % i
            sign = speed_sign_texture(kmh)
            mat = material("SpeedSign%d" % kmh, (1, 1, 1), sign)
            side = KERB + 1.2
            # The camera stands on the kerb to the right of eastbound / northbound traffic.
            if direction == "E":
                post = (0, 0, -side)
            else:
                post = (side, 0, 0)
            plate = material("RewardPlate%d" % reward, (1, 1, 1),
                             plate_texture("RewardPlate%d" % reward, "%d$" % reward,
                                           face=(255, 214, 40, 255)))
            # The sign's lines as text too (the camera writes them); drawn as the sign faces
            # until text in the world can be drawn.
            texts = obj("SignText", [{"type": "Canvas", "renderMode": "WorldSpace"}], children=[
                ui.text("SpeedText", "", (0, 40), (300, 60), 40),
                ui.text("RewardText", "", (0, -20), (300, 60), 28),
            ], position=(0, 4.4, 0), scale=(0.004, 0.004, 0.004), active=False)
            cams.append(obj("SpeedCamera%d" % i, position=centre, rotation=(0, heading, 0),
                            children=[
                obj("Trigger", [{"type": "BoxCollider", "isTrigger": True, "center": [0, 1.5, 0],
                                 "size": [2 * ROAD_HALF + 1, 3, 2]},
                                {"type": "SpeedCameraTrigger", "Parent": root,
                                 "SpeedText": root + "/Post/SignText/SpeedText",
                                 "RewardText": root + "/Post/SignText/RewardText",
                                 "MaxSpeed": kmh, "reward": reward}], static=True),
                obj("Post", position=self.rotate_local(post, heading), children=[
                    box("Pole", (0, 2.2, 0), (0.16, 2.2, 0.16), "SignPost", mesh="Cylinder"),
                    box("Camera", (0, 3.3, 0.1), (0.45, 0.35, 0.7), "CameraBody"),
                    box("Lens", (0, 3.3, 0.47), (0.2, 0.2, 0.05), "LampGlow", shadows=False),
                    box("Sign", (0, 4.4, -0.05), (1.1, 1.1, 0.05), mat, shadows=False),
                    box("Reward", (0, 3.65, -0.05), (1.1, 0.37, 0.05), plate, shadows=False),
                    texts,
                ], static=True),
            ]))
        return obj("SpeedCameras", children=cams)

    @staticmethod
    def rotate_local(p, heading):
        """World offset p expressed in the frame of an object turned `heading` about Y."""
        a = math.radians(-heading)
        x, y, z = p
        return (x * math.cos(a) + z * math.sin(a), y, -x * math.sin(a) + z * math.cos(a))

    def pickup_visual(self, kind):
        if kind == "Cash":
            return [box("Bundle", (0, 0, 0), (0.9, 0.45, 0.2), "ItemCash"),
                    box("Band", (0, 0, 0), (0.2, 0.47, 0.22), "ItemRibbon")]
        if kind == "Coin":
            return [box("Disc", (0, 0, 0), (0.8, 0.08, 0.8), "ItemCoin", rotation=(90, 0, 0),
                        mesh="Cylinder")]
        if kind == "Cup":
            return [box("Bowl", (0, 0.15, 0), (0.6, 0.3, 0.6), "ItemCup", mesh="Cylinder"),
                    box("Stem", (0, -0.25, 0), (0.15, 0.2, 0.15), "ItemCup", mesh="Cylinder"),
                    box("Base", (0, -0.45, 0), (0.45, 0.08, 0.45), "ItemCup")]
        if kind == "Diamond":
            return [box("Gem", (0, 0, 0), (0.6, 0.6, 0.6), "ItemDiamond", rotation=(45, 0, 45))]
        return [box("Box", (0, 0, 0), (0.7, 0.7, 0.7), "ItemGift"),
                box("RibbonA", (0, 0, 0), (0.72, 0.72, 0.15), "ItemRibbon"),
                box("RibbonB", (0, 0, 0), (0.15, 0.72, 0.72), "ItemRibbon")]

    # A taken item's sparkle, in the colour of its kind's HUD amount.
    PICKUP_SPARKLE = {"Cash": (0.25, 0.75, 0.3), "Coin": (1.0, 0.8, 0.15), "Cup": (0.95, 0.7, 0.1),
                      "Gift": (0.9, 0.15, 0.25), "Diamond": (0.4, 0.85, 1.0)}

    def taken_effect(self, name, kind, seed):
        """Switched off under the item; the item leaves it behind as it is taken, and it shows
        one burst where the item was, then goes. The burst starts over the car's roof (the car
        is on the item as it is taken) so the chase camera sees it."""
        colour = self.PICKUP_SPARKLE[kind]
        light = tuple(round(c + (1 - c) * 0.5, 3) for c in colour)
        return obj(name + "Burst", [
            {"type": "ParticleDestroy", "lifeTime": 1.0},
            {"type": "ParticleSystem", "burstOnce": True, "burstCount": 50, "maxParticles": 50,
             "spread": 0, "burstHeight": 0.9, "startSpeed": 5, "speedJitter": 2,
             "startVelocity": [0, 1.5, 0], "gravity": 3, "lifetime": 0.9, "size": 0.22,
             "colors": [list(colour) + [1], list(light) + [1]],
             "seed": seed}], active=False)

    def pickups(self):
        kinds = [k for k, n in CITY["pickups"].items() for _ in range(n)]
        self.rng.shuffle(kinds)
        off_road = int(len(kinds) * CITY["offRoadShare"])
        spots = []
        yards = list(self.courtyards)
        self.rng.shuffle(yards)
        for p in yards[:off_road]:
            spots.append((p[0], p[1] + 1.0, p[2]))
        used = set()
        while len(spots) < len(kinds):
            c, r = self.rng.randrange(N + 1), self.rng.randrange(N + 1)
            direction = self.rng.choice("EN")
            if (direction == "E" and c == N) or (direction == "N" and r == N):
                continue
            t = self.rng.choice([0.25, 0.4, 0.6, 0.75])
            side = self.rng.choice([-LANE / 2, LANE / 2])
            key = (c, r, direction, t)
            if key in used or self.near_camera(c, r, direction, t):
                continue
            used.add(key)
            (x, _, z), _ = self.road_point(c, r, direction, t, side)
            spots.append((x, 1.0, z))
        items = []
        counts = {}
        for kind, spot in zip(kinds, spots):
            counts[kind] = counts.get(kind, 0) + 1
            name = "City%s%02d" % (kind, counts[kind])
            items.append(obj(name,
                             [{"type": "SphereCollider", "isTrigger": True, "radius": 1.3},
                              {"type": "ItemsScript"}],
                             position=spot, tag=kind, static=True, children=[
                obj("Spin", [{"type": "CoinRotation", "rotation": 2.4, "y": True}],
                    children=self.pickup_visual(kind)),
                self.taken_effect(name, kind, counts[kind])]))
        return obj("Items", children=items)

    def near_camera(self, c, r, direction, t):
        return any((cc, rr, dd) == (c, r, direction) and abs(t - 0.5) < 0.2
                   for (cc, rr, dd), _, _ in CITY["cameras"])


# ------------------------------------------------------------------ cars

def car_index():
    with open(os.path.join(ASSETS, "models", "cars", "index.json")) as f:
        return {car["name"]: car for car in json.load(f)["cars"]}


def body_box(info):
    """The body's collider: the model's box with its bottom raised to clear kerbs."""
    (cx, cy, cz), (sx, sy, sz) = info["bodyCenter"], info["bodySize"]
    lift = 0.12
    return [cx, round(cy + lift / 2, 3), cz], [sx, round(sy - lift, 3), sz]


def wheel_objects(base_wheels, info, visual_root):
    """The four wheels of a reference template at the model's wheel centres, each posing the
    model's own wheel node."""
    out = []
    by_name = {w["name"]: w for w in base_wheels}
    for ours, node in (("WheelFL", "Wheel_FL"), ("WheelFR", "Wheel_FR"),
                       ("WheelRL", "Wheel_RL"), ("WheelRR", "Wheel_RR")):
        wheel = copy.deepcopy(by_name[ours])
        wheel["position"] = r3(info["wheels"][node])
        wheel.pop("children", None)
        for c in wheel["components"]:
            if c["type"] == "VehicleWheel":
                c["radius"] = info["wheelRadius"]
                c["visual"] = visual_root + "/Body/" + node
        out.append(wheel)
    return out


def car_templates():
    """Ten cars from the reference car: each on its own model, with its body box, wheels, mass,
    engine and drag set so it tops out near its top speed, its own engine note, and the mixer
    that mutes its sounds."""
    base = json.load(open(os.path.join(ASSETS, "templates", "PlayerCar.json")))
    index = car_index()
    ref_power = 144000.0  # W, the reference engine's peak
    names = []
    for number, (name, top, mass, engine) in enumerate(CARS):
        info = index[name]
        car = {"name": name, "tag": "Player", "model": info["model"],
               "components": copy.deepcopy(base["components"])}
        v = top / 3.6
        power = ref_power * engine
        comps = {c["type"]: c for c in car["components"]}
        comps["Rigidbody"]["mass"] = mass
        comps["Rigidbody"]["centerOfMass"] = [0, round(info["wheelRadius"] + 0.12, 3), 0.05]
        comps["BoxCollider"]["center"], comps["BoxCollider"]["size"] = body_box(info)
        controller = comps["PlayerCarController"]
        controller["torqueCurveNm"] = [round(t * engine) for t in controller["torqueCurveNm"]]
        # Top speed where the engine's power meets the air's drag (a share goes to rolling).
        controller["airDrag"] = round(power * 0.8 / v ** 3, 3)
        # Geared so the top speed comes at the top of 6th, below the limiter.
        top_ratio = 6200 / 60 * 2 * math.pi * info["wheelRadius"] / v
        controller["finalDrive"] = round(top_ratio / controller["gearRatios"][-1], 3)
        controller["brakeForce"] = round(9.0 * mass)
        controller["maxReverseSpeed"] = 25
        controller["engineSound"] = "/" + name
        comps["AudioSource"]["pitch"] = round(1.25 - 0.05 * number, 2)
        car["components"].append({"type": "CarAudioMixer", "Mixer": "GameMixer"})
        wheels = [c for c in base["children"] if c["name"].startswith("Wheel")]
        car["children"] = wheel_objects(wheels, info, "/" + name)
        template = "Car%d%s" % (number, name)
        write_json("templates", template, car, indent=1)
        names.append(template)
    return names


def traffic_templates():
    """The traffic's cars: the reference traffic car on the everyday models. The model hangs
    under "Model", which the game hides on far cars."""
    base = json.load(open(os.path.join(ASSETS, "templates", "TrafficCar.json")))
    index = car_index()
    names = []
    for name in TRAFFIC:
        info = index[name]
        root = "CityTraffic" + name
        car = {"name": root, "layer": base.get("layer", 8),
               "components": copy.deepcopy(base["components"])}
        comps = {c["type"]: c for c in car["components"]}
        comps["BoxCollider"]["center"], comps["BoxCollider"]["size"] = body_box(info)
        model = next(c for c in base["children"] if c["name"] == "Model")
        wheels = [c for c in model["children"] if c["name"].startswith("Wheel")]
        car["children"] = [{"name": "Model", "model": info["model"],
                            "children": wheel_objects(wheels, info, "/%s/Model" % root)}]
        write_json("templates", root, car, indent=1)
        names.append(root)
    return names


# ------------------------------------------------------------------ the HUD

TRANSPARENT = "#00000000"
HUD = "/Gameplay"


def hud_call(op, arg=None):
    return (HUD, "GameplayUIManager." + op) + ((arg,) if arg is not None else ())


def corner(name, pos, size, anchor, children, color=TRANSPARENT, active=True):
    return ui.obj(name, [ui.rect(pos, size, anchor, pivot=anchor), {"type": "Image",
                                                                       "color": color,
                                                                       "raycastTarget": False}],
                  children, active)


def animated(node, clip, extra=()):
    node["components"] += [{"type": "Animator", "defaultState": "Play",
                            "states": [{"name": "Play", "clip": clip}]}] + list(extra)
    return node


def balances():
    rows = []
    icons = [("Cash", "#3FBF4C"), ("Coin", "#FFCC26"), ("Cup", "#F2B21A"), ("Gift", "#E6263F"),
             ("Diamond", "#66D9FF")]
    for i, (kind, colour) in enumerate(icons):
        y = -8 - i * 42
        rows.append(ui.obj(kind, [ui.rect((0, y), (200, 38), (0, 1), pivot=(0, 1))], [
            ui.image(kind + "Icon", (24, 0), (34, 34), ui.WHITE, sprite="Icon" + kind,
                     anchor=(0, 0.5)),
            ui.text(kind + "Text", "0", (120, 0), (150, 38), 26, ui.WHITE, "MiddleLeft", True),
        ]))
    return corner("Balances", (16, -16), (220, 220), (0, 1), rows, "#0000004D")


def speedometer():
    """The speed and gear as the HUD shows them; the driving package's own dashboard labels
    are kept transparent beside them (the HUD copies them every frame)."""
    S = "/Canvas/Speedometer/"
    # At the top, under the banner advertisement (75 points high): the bottom belongs to the
    # driving controls, which in a portrait window fill its whole width.
    return ui.obj("Speedometer", [ui.rect((0, -88), (240, 120), (0.5, 1), pivot=(0.5, 1)),
                                  {"type": "Image", "color": "#00000080", "raycastTarget": False},
                                  {"type": "Dashboard", "speedLabel": S + "DashSpeed",
                                   "gearLabel": S + "DashGear"}], [
        ui.text("DashSpeed", "0", (0, 0), (10, 10), 10, TRANSPARENT),
        ui.text("DashGear", "N", (0, 0), (10, 10), 10, TRANSPARENT),
        ui.text("Speed", "0", (-35, 14), (150, 70), 60, ui.WHITE, bold=True),
        ui.text("Unit", "km/h", (-35, -34), (150, 24), 18, ui.MUTED),
        ui.text("Gear", "N", (75, 14), (70, 70), 48, ui.ACCENT, bold=True),
        ui.text("GearLabel", "GEAR", (75, -34), (90, 24), 16, ui.MUTED),
        ui.slider("Heat", (0, -52), (210, 10)),
    ])


def pause_screen():
    def choice(name, label, x, y, op):
        return ui.settings_choice(name, label, (x, y), (190, 60), [hud_call(op)], 22)

    def quality(name, label, x, op):
        return ui.quality_choice(name, label, (x, 110), (190, 60), [hud_call(op)], 26)
    P = "/Canvas/PauseScreen"
    return ui.card("PauseScreen", (860, 600), [
        ui.text("Heading", "PAUSED", (0, 255), (600, 60), 46, ui.WHITE, bold=True),
        ui.text("GraphicsLabel", "GRAPHICS", (0, 165), (600, 32), 22, ui.MUTED),
        quality("Low", "LOW", -210, "Low"),
        quality("Medium", "MEDIUM", 0, "Medium"),
        quality("High", "HIGH", 210, "Ultra"),
        ui.text("ControlsLabel", "CONTROLS", (0, 50), (600, 32), 22, ui.MUTED),
        choice("Arrows", "ARROWS", -210, 0, "ArrowsControls"),
        choice("Steering", "WHEEL", 0, 0, "SteeringControls"),
        choice("Tilt", "TILT", 210, 0, "TiltControls"),
        ui.text("SoundLabel", "SOUND", (0, -65), (600, 32), 22, ui.MUTED),
        choice("SoundOn", "ON", -210, -115, "ResumeSound"),
        choice("SoundOff", "OFF", 0, -115, "PauseSound"),
        ui.button("KeysButton", "KEYS & DISPLAY", (210, -115), (190, 60),
                  [("/Canvas", "KeyBindingsScreen.Open")], font=18),
        ui.text("SettingsNotice", "", (0, -158), (800, 26), 18, ui.ACCENT),
        ui.button("ResumeButton", "RESUME", (0, -200), (300, 64), [hud_call("Resume")],
                  color=ui.ACCENT),
        ui.button("BackToGarageBtn", "MAIN MENU", (0, -268), (300, 52),
                  [hud_call("BackToMenu")], font=22),
        # Bound by the mission flow, which owns leaving a mission.
        ui.button("LeaveMissionBtn", "LEAVE MISSION", (0, -268), (300, 52), [], font=22),
    ], dim=True)


def pause_keys(pause):
    """The keys and display panel of the pause menu, in place of its card while open."""
    pause["children"].append(ui.keys_panel("/Canvas"))
    return pause


def speed_camera_hud():
    banner = "/Canvas/SpeedCamFailedAnim/"
    flash = ui.obj("flashScreen", [ui.stretch(), {"type": "Image", "color": "#FFFFFFE6",
                                                 "raycastTarget": False},
                                   {"type": "flashScript"}], active=False)
    animated(flash, "SpeedCamFlash")
    success = ui.card("SpeedCamSuccessPanel", (560, 180), [
        ui.text("Title", "SPEED CAMERA PASSED!", (0, 40), (540, 60), 34, ui.WHITE, bold=True),
        ui.text("SpeedCamRewardText", "", (0, -30), (540, 70), 54, ui.ACCENT, bold=True),
    ])
    success["components"][0] = ui.rect((0, 180), (560, 180))

    def stage(name, label, value_name, comp, clip, active):
        node = ui.obj(name, [ui.rect((0, 0), (520, 110)),
                             {"type": "Image", "color": "#B3141AE6", "raycastTarget": False}],
                      [ui.text("Label", label, (0, 28), (500, 40), 26, ui.WHITE, bold=True)] +
                      ([ui.text(value_name, "", (0, -20), (500, 56), 44, ui.WHITE, bold=True)]
                       if value_name else []), active)
        node["components"].append(comp)
        return animated(node, clip)
    failed = ui.obj("SpeedCamFailedAnim", [ui.rect((0, 160), (520, 110))], [
        stage("Warning", "TOO SLOW FOR THE CAMERA!", None,
              {"type": "SpeedCamWarning"}, "SpeedCamStageWarning", True),
        stage("CurrentSpeed", "YOUR SPEED", "SpeedCamCurrentSpeedText",
              {"type": "CurrentSpeedResult", "CurrentSpeed": banner + "CurrentSpeed",
               "RequiredSpeed": banner + "RequiredSpeed"}, "SpeedCamStageCurrent", False),
        stage("RequiredSpeed", "ASKED SPEED", "SpeedCamRequiredSpeedText",
              {"type": "RequiredSpeed", "requiredSpeed": banner + "RequiredSpeed",
               "Parent": "/Canvas/SpeedCamFailedAnim", "SpeedCamWarning": banner + "Warning"},
              "SpeedCamStageRequired", False),
    ], active=False)
    failed["children"][0]["components"].append(
        {"type": "SpeedCamFailed", "SpeedCamWarning": banner + "Warning",
         "currentSpeed": banner + "CurrentSpeed"})
    return [flash, success, failed]


def collected_anims():
    out = []
    for i, (kind, colour, amount) in enumerate([("Cash", "#3FBF4C", "+100"),
                                                ("Coin", "#FFCC26", "+5"),
                                                ("Cup", "#F2B21A", "+1"), ("Gift", "#E6263F", "+1"),
                                                ("Diamond", "#66D9FF", "+1")]):
        node = ui.obj(kind + "CollectedAnim", [ui.rect((250, -30 - i * 42), (160, 40), (0, 1),
                                                       pivot=(0, 1))], [
            ui.image("Icon", (-50, 0), (36, 36), ui.WHITE, sprite="Icon" + kind),
            ui.text("Amount", amount, (20, 0), (110, 40), 30, colour, "MiddleLeft", True),
        ], active=False)
        out.append(animated(node, "PickupCollected"))
    return out


def mission_hud():
    """The mission panels and counters; the mission flow fills and binds them."""
    def panel(name, title, detail):
        return ui.card(name, (640, 360), [
            ui.text("Title", title, (0, 120), (600, 60), 40, ui.WHITE, bold=True),
            ui.text("Detail", detail, (0, 30), (600, 80), 24, ui.MUTED),
            ui.button("StartButton", "START", (-140, -110), (240, 64), [], color=ui.ACCENT),
            ui.button("CloseButton", "NOT NOW", (140, -110), (240, 64), []),
        ], dim=True)
    counts = [ui.obj(name, [ui.rect((0, 60), (400, 200)),
                            {"type": "Text", "text": label, "fontSize": 150, "color": ui.ACCENT,
                             "alignment": "MiddleCenter", "bold": True, "raycastTarget": False}],
                     active=False)
              for name, label in (("Count_3", "3"), ("Count_2", "2"), ("Count_1", "1"),
                                  ("Count_Go", "GO!"))]
    return [
        panel("MissionStartPanel", "CHECKPOINT RUN", "Drive through every checkpoint in time."),
        panel("DestructionMissionStartPanel", "DESTRUCTION", "Knock down every pole."),
        ui.card("missionCompletePanel", (640, 360), [
            ui.text("Title", "MISSION COMPLETE!", (0, 110), (600, 60), 42, ui.WHITE, bold=True),
            ui.text("Reward", "", (0, 20), (600, 70), 48, ui.ACCENT, bold=True),
            ui.button("ContinueButton", "CONTINUE", (0, -110), (280, 64), [], color=ui.ACCENT),
        ], dim=True),
        corner("DestructionTimer", (0, -90), (220, 60), (0.5, 1),
               [ui.text("Time", "0", (0, 0), (220, 60), 40, ui.WHITE, bold=True)], "#0000004D",
               active=False),
        ui.obj("PlayerResetButton", [ui.rect((-110, -240), (120, 56), (1, 1), pivot=(1, 1)),
                                     {"type": "Image", "color": ui.BUTTON},
                                     {"type": "Button", "onClick": []}],
               [ui.text("Label", "RESET", (0, 0), (120, 56), 22, ui.WHITE, bold=True)],
               active=False),
        corner("CheckPointsCounter", (0, -20), (260, 60), (0.5, 1), [
            ui.text("CurrentCheckPoint", "0", (-60, 0), (100, 60), 40, ui.WHITE, bold=True),
            ui.text("Slash", "/", (0, 0), (40, 60), 40, ui.WHITE, bold=True),
            ui.text("TotalCheckPoints", "0", (60, 0), (100, 60), 40, ui.WHITE, bold=True),
        ], "#0000004D", active=False),
    ] + counts + [
        ui.obj("BlackoutCanvas", [ui.stretch(), {"type": "Image", "color": "#000000"}],
               active=False),
        ui.obj("DamageAnim", [ui.stretch(), {"type": "Image", "color": "#C0101040",
                                             "raycastTarget": False}], active=False),
    ]


def ads_countdown():
    return [
        # Under the speed readout at the top edge.
        corner("AdsCountdown", (0, -218), (150, 46), (0.5, 1), [
            ui.text("Label", "AD IN", (-32, 0), (80, 46), 18, ui.MUTED, bold=True),
            ui.text("Seconds", "60", (36, 0), (70, 46), 28, ui.WHITE, bold=True),
        ], "#0000004D"),
        corner("AdsWarning", (0, -272), (420, 56), (0.5, 1), [
            ui.text("Label", "AD BREAK IN A FEW SECONDS", (0, 0), (420, 56), 24, ui.WHITE,
                    bold=True),
        ], "#F2A516CC", active=False),
    ]


def hud_canvas():
    track = json.load(open(os.path.join(ASSETS, "scenes", "TestTrack.json")))
    track_canvas = next(o for o in track["objects"] if o["name"] == "Canvas")
    driving = copy.deepcopy(next(c for c in track_canvas["children"]
                                 if c["name"] == "DrivingControls"))
    custom = ui.obj("CustomUIPanel", [ui.stretch()], [
        balances(),
        ui.obj("PauseButton", [ui.rect((-20, -20), (80, 80), (1, 1), pivot=(1, 1)),
                               {"type": "Image", "color": "#1B2436CC"},
                               {"type": "Button", "onClick": [ui.binding(*hud_call("Pause"))]}],
               [ui.text("Label", "II", (0, 0), (80, 80), 36, ui.WHITE, bold=True)]),
    ])
    nitro_path = "/Canvas/MobileControls/Nitro"
    mobile = ui.obj("MobileControls", [ui.stretch()], [
        ui.obj("Nitro", [ui.rect((-95, 500), (130, 130), (1, 0)),
                         {"type": "Image", "color": "#1E6FD9"},
                         {"type": "Button", "onClick": [ui.binding(nitro_path,
                                                                   "NitroScript.StartNitroBoost")]},
                         {"type": "NitroScript", "NitroBtn": nitro_path,
                          "NitroBtnAnim": nitro_path + "/Glow", "Boost": 400}], [
            animated(ui.obj("Glow", [ui.rect((0, 0), (150, 150)),
                                     {"type": "Image", "color": "#66CCFF66",
                                      "raycastTarget": False}], active=False), "NitroGlow"),
            ui.text("Label", "NITRO", (0, 0), (130, 130), 26, ui.WHITE, bold=True),
        ]),
        ui.obj("Horn", [ui.rect((-240, 500), (110, 110), (1, 0)),
                        {"type": "Image", "color": "#1B2436CC"},
                        {"type": "Button", "onClick": [ui.binding(*hud_call("PlayCarHorn"))]}],
               [ui.text("Label", "HORN", (0, 0), (110, 110), 22, ui.WHITE, bold=True)]),
    ], active=False)
    blackout = ui.obj("LoadingblackoutCanvas", [ui.stretch(), {"type": "Image",
                                                               "color": "#101826"}],
                      [ui.text("Label", "LOADING", (0, 0), (600, 80), 56, ui.WHITE, bold=True)],
                      active=False)
    hud = ui.canvas([speedometer(), driving, custom, mobile] + ads_countdown() +
                    collected_anims() + speed_camera_hud() + mission_hud() +
                    [pause_keys(pause_screen()), blackout])
    hud["components"].append(ui.keys_component("/Canvas/PauseScreen/KeysPanel",
                                               "/Canvas/PauseScreen/Card",
                                               "/Canvas/PauseScreen/Card/SettingsNotice"))
    return hud


def hud_component():
    C = "/Canvas/"
    P = C + "PauseScreen/Card/"
    A = "/Gameplay/Audio/"
    B = C + "CustomUIPanel/Balances/"
    return {
        "type": "GameplayUIManager",
        "CashText": B + "Cash/CashText", "CoinText": B + "Coin/CoinText",
        "CupText": B + "Cup/CupText", "GiftText": B + "Gift/GiftText",
        "DiamondText": B + "Diamond/DiamondText",
        "currentSpeed": C + "Speedometer/Speed", "currentGear": C + "Speedometer/Gear",
        "carHeat": C + "Speedometer/Heat",
        "DrivingControls": C + "DrivingControls", "MobileControls": C + "MobileControls",
        "CustomUIPanel": C + "CustomUIPanel", "PauseScreen": C + "PauseScreen",
        "settings": {
            "LowText": P + "LowButton/LowText", "MediumText": P + "MediumButton/MediumText",
            "HighText": P + "HighButton/HighText",
            "Arrows": P + "ArrowsButton/Arrows", "Steering": P + "SteeringButton/Steering",
            "Tilt": P + "TiltButton/Tilt",
            "SoundOn": P + "SoundOnButton/SoundOn", "SoundOff": P + "SoundOffButton/SoundOff"},
        "BackToGarageBtn": P + "BackToGarageBtn", "LeaveMissionBtn": P + "LeaveMissionBtn",
        "LoadingblackoutCanvas": C + "LoadingblackoutCanvas",
        "SpeedCamSuccessPanel": C + "SpeedCamSuccessPanel",
        "GameplayMusic": A + "Music", "GameplayMusicClips": ["MusicDrive1", "MusicDrive2"],
        "StreetFx": A + "Street", "MenFx": ["ManShout1", "ManShout2"],
        "WomenFx": ["WomanShout1", "WomanShout2"], "CarHorn": A + "Horn",
        "MissionStartPanel": C + "MissionStartPanel",
        "DestructionMissionStartPanel": C + "DestructionMissionStartPanel",
        "missionCompletePanel": C + "missionCompletePanel",
        "DestructionTimer": C + "DestructionTimer", "PlayerResetButton": C + "PlayerResetButton",
        "CheckPointsCounter": C + "CheckPointsCounter",
        "CurrentCheckPoint": C + "CheckPointsCounter/CurrentCheckPoint",
        "TotalCheckPoints": C + "CheckPointsCounter/TotalCheckPoints",
        "Count_1": C + "Count_1", "Count_2": C + "Count_2", "Count_3": C + "Count_3",
        "Count_Go": C + "Count_Go", "BlackoutCanvas": C + "BlackoutCanvas",
        "ParkourCompleteFireWorks": "/Gameplay/ParkourCompleteFireWorks",
        "flashScreen": C + "flashScreen", "flashAudio": A + "Flash",
        "SpeedCamCurrentSpeedText": C + "SpeedCamFailedAnim/CurrentSpeed/SpeedCamCurrentSpeedText",
        "SpeedCamRequiredSpeedText":
            C + "SpeedCamFailedAnim/RequiredSpeed/SpeedCamRequiredSpeedText",
        "SpeedCamRewardText": C + "SpeedCamSuccessPanel/SpeedCamRewardText",
        "SpeedCamFailedAnim": C + "SpeedCamFailedAnim",
        "CashCollectedAnim": C + "CashCollectedAnim", "CoinCollectedAnim": C + "CoinCollectedAnim",
        "CupCollectedAnim": C + "CupCollectedAnim", "GiftCollectedAnim": C + "GiftCollectedAnim",
        "DiamondCollectedAnim": C + "DiamondCollectedAnim",
        "ItemsFx": A + "Items", "Cash": "PickupCash", "Coin": "PickupCoin", "Cup": "PickupCup",
        "Gift": "PickupGift", "Diamond": "PickupDiamond", "Checkpoint": "CountdownBeep",
        "MissionsTrigger": "CountdownGo", "ParkourFinishPoint": "CountdownGo",
        "NitroSfx": "Nitro", "BoosterSfx": "Booster",
        "NitroAudio": A + "Nitro", "BoosterAudio": A + "Booster",
        "NoGravityAudio": A + "NoGravity", "NoGravityInitiated": "Whoosh",
        "NoGravityEnded": "Whoosh", "PeopleDeathFx": A + "PeopleDeath",
        "PeopleDeathScreamFx": "ManShout2", "MenDeathScreamFx": ["ManShout1", "ManShout2"],
        "WomenDeathScreamFx": ["WomanShout1", "WomanShout2"], "DamageAnim": C + "DamageAnim",
    }


def audio_sources():
    def source(name, clip=None, loop=False, volume=1.0, group="Master/Effects"):
        s = {"type": "AudioSource", "playOnAwake": False, "loop": loop, "volume": volume,
             "outputAudioMixerGroup": "GameMixer/" + group}
        if clip:
            s["clip"] = clip
        return ui.obj(name, [s])
    return ui.obj("Audio", [], [
        source("Music", loop=True, volume=0.45, group="Master/Music"),
        source("Street", volume=0.9), source("Horn", "Horn"), source("Flash", "CameraShot"),
        source("Items"), source("Nitro"), source("Booster", volume=0.8), source("NoGravity"),
        source("PeopleDeath"),
    ])


# ------------------------------------------------------------------ animations

def animations():
    def clip(name, length, curves, events, loop=False):
        write_json("animations", name, {"length": length, "loop": loop, "curves": curves,
                                        "events": events}, indent=1)
    clip("SpeedCamFlash", 0.45, [{"property": "Image.color",
                                  "keys": [[0, 1, 1, 1, 0.9], [0.45, 1, 1, 1, 0]]}],
         [{"time": 0.45, "call": "flashScript.DisableFlash"}])
    pop = [{"property": "localScale", "keys": [[0, 0.6, 0.6, 1], [0.15, 1.1, 1.1, 1],
                                               [0.3, 1, 1, 1]]}]
    clip("SpeedCamStageWarning", 1.2, pop,
         [{"time": 1.2, "call": "SpeedCamFailed.ShowCurrentSpeedAnim"}])
    clip("SpeedCamStageCurrent", 1.5, pop,
         [{"time": 1.5, "call": "CurrentSpeedResult.ShowRequiredSpeed"}])
    clip("SpeedCamStageRequired", 1.5, pop, [{"time": 1.5, "call": "RequiredSpeed.DisableAnim"}])
    clip("PickupCollected", 1.0, [
        {"property": "localScale", "keys": [[0, 0.5, 0.5, 1], [0.2, 1.2, 1.2, 1], [0.4, 1, 1, 1]]},
        {"property": "active", "keys": [[0, 1], [0.99, 1], [1.0, 0]]}], [])
    clip("NitroGlow", 0.8, [{"property": "localScale",
                             "keys": [[0, 1, 1, 1], [0.4, 1.12, 1.12, 1], [0.8, 1, 1, 1]]}], [],
         loop=True)


def mixer():
    write_json("mixers", "GameMixer", {"groups": ["Master/Music", "Master/Effects",
                                                  "Master/Driving"]}, indent=1)


# ------------------------------------------------------------------ sounds

def sounds():
    rng = random.Random(7)
    snd.write("PickupCup", snd.bell(880, 0.25, 0.08) + snd.bell(1320, 0.4, 0.12), peak=0.7)
    snd.write("PickupGift", [a + b for a, b in zip(snd.bell(660, 0.6, 0.15), snd.bell(990, 0.6, 0.15))],
              peak=0.7)
    diamond = snd.silence(0.7)
    for i, f in enumerate((1568, 2093, 2637)):
        snd.mix_into(diamond, int(i * 0.07 * snd.RATE), snd.bell(f, 0.45, 0.1))
    snd.write("PickupDiamond", diamond, peak=0.7)
    snd.write("Nitro", nitro(rng, 3.0), peak=0.7)
    snd.write("Booster", booster(1.4), peak=0.6)
    for name, base in (("ManShout1", 140), ("ManShout2", 115), ("WomanShout1", 260),
                       ("WomanShout2", 300)):
        snd.write(name, shout(base, 0.6), peak=0.7)


def nitro(rng, seconds):
    """A hiss that swells and fades over a low rumble."""
    n = int(seconds * snd.RATE)
    hiss = snd.lowpass(snd.noise(n, rng), 3000)
    out = []
    for i in range(n):
        t = i / n
        swell = min(1.0, t * 8) * (1 - t) ** 0.8
        rumble = math.sin(snd.TAU * (55 + 30 * t) * i / snd.RATE) * 0.4
        out.append((hiss[i] + rumble) * swell)
    return out


def booster(seconds):
    n = int(seconds * snd.RATE)
    out, phase = [], 0.0
    for i in range(n):
        t = i / n
        phase += snd.TAU * (90 + 260 * t) / snd.RATE
        out.append(math.sin(phase) * (1 - t) * min(1.0, t * 20))
    return out


def shout(base, seconds):
    """A short voiced "hey!": a buzz through two formants with a falling pitch."""
    n = int(seconds * snd.RATE)
    out, phase = [], 0.0
    for i in range(n):
        t = i / n
        phase += snd.TAU * base * (1.25 - 0.35 * t) / snd.RATE
        buzz = sum(math.sin(phase * k) / k for k in range(1, 12))
        env = min(1.0, t * 25) * (1 - t) ** 1.5
        out.append(buzz * env)
    return snd.lowpass(out, 2500)


# ------------------------------------------------------------------ the scene

def spawn_point():
    (x, _, z), heading = Town.road_point(3, 3, "E", 0.3, LANE / 2)
    return (x, 0, z), heading


def scene(cars, traffic):
    town = Town()
    spawn, heading = spawn_point()
    blocks = town.blocks()          # first: the courtyards it finds hold some of the pickups
    world = [
        obj("Sun", [{"type": "Light", "intensity": 1.15, "shadows": "Soft"}],
            rotation=(48, -35, 0)),
        obj("Main Camera", [{"type": "Camera", "farClipPlane": 650, "clearFlags": "Skybox",
                             "backgroundColor": "#9DBEDD"},
                            {"type": "AudioListener"}, {"type": "DrivingCamera"},
                            {"type": "MotionBlur", "enabled": False, "amount": 0.7}],
            position=(spawn[0] - 8, 3, spawn[2]), tag="MainCamera"),
        obj("Ground", [{"type": "PlaneCollider"}, renderer("Plane", "Grass", False)],
            scale=(150, 1, 150), static=True),
        obj("Roads", [{"type": "RoadNetwork", "roads": ROADS_FILE, "turnRadius": 7,
                       "surfaceMaterial": "Asphalt", "markingMaterial": "LaneMarking"}]),
        blocks,
        town.props(),
        town.boundary(),
        town.street_furniture(),
        obj("MissionTriggers"),
        town.speed_cameras(),
        town.pickups(),
        obj("TrafficHandler"),
        obj("Traffic", [{"type": "TrafficSpawner",
                         "carTemplates": traffic,
                         "carCount": CITY["trafficCars"], "spawnRadius": 320,
                         "despawnRadius": 380, "minSpawnDistance": 30, "seed": 7}]),
        obj("Pedestrians", [{"type": "PedestrianPopulation", "paths": SIDEWALKS_FILE,
                             "templates": ["PedestrianMan", "PedestrianWoman"],
                             "count": CITY["pedestrians"], "seed": 11}]),
        obj("PlayerSpawn", position=spawn, rotation=(0, heading, 0)),
    ]
    gameplay = obj("Gameplay", [
        {"type": "GameplayHandler", "Cars": cars, "instantiatePoint": "/PlayerSpawn",
         "TrafficHandler": "/TrafficHandler", "TrafficSpawner": "/Traffic",
         "Pedestrians": "/Pedestrians", "missionTriggersParent": "/MissionTriggers",
         "speedCamerasParent": "/SpeedCameras", "itemsParent": "/Items",
         "MotionBlur": "/Main Camera"},
        hud_component(),
        {"type": "TimeManager", "adsUI": "/Canvas/AdsWarning",
         "secondBox": "/Canvas/AdsCountdown/Seconds"},
    ], children=[audio_sources(), obj("ParkourCompleteFireWorks", active=False)])
    objects = world + [gameplay, hud_canvas(), ui.event_system()]
    city_missions.add(objects, sys.modules[__name__])
    city_world.furnish(objects)
    for o in objects:
        ui.fix_slider_paths(o)
    write_json("scenes", SCENE, {"objects": objects})


def main():
    write_json("resources", ROADS_FILE, road_graph())
    write_json("resources", SIDEWALKS_FILE, sidewalk_paths())
    mixer()
    icon_textures()
    animations()
    sounds()
    cars = car_templates()
    city_world.fit_cars(cars)
    traffic = traffic_templates()
    scene(cars, traffic)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the garage scene "Garage_SingleCar", its ten display cars (assets/templates/Garage*),
their materials, and the brush-painting scene "scene":
    python3 tools/make_garage.py [ASSETS_DIR]
(ASSETS_DIR, the folder written into, defaults to the repository's assets/.)

The shop lists the city's ten cars (tools/make_city.py) in the city's order, since the gameplay
controller creates the stored index from its own list, and with the same names, so every
per-car stored entry is shared between the two scenes.
"""
import json
import math
import os
import struct
import sys

from make_scenes import (ACCENT, ASSETS, BUTTON, MUTED, PANEL, WHITE, binding, button, canvas,
                         event_system, image, loading_panel, obj, rect, slider, stretch, text,
                         write)

import make_scenes
from make_city import CARS as CITY_CARS


def car_models():
    with open(os.path.join(ASSETS, "models", "cars", "index.json")) as f:
        return {car["name"]: car for car in json.load(f)["cars"]}


def shop_cars():
    """The city's cars (name, top speed, mass, engine share) with the body sizes and paint of
    their models: name, paint, top speed (km/h), mass (kg), engine share, length, width and
    height (m)."""
    models = car_models()
    cars = []
    for name, top, mass, engine in CITY_CARS:
        width, height, length = models[name]["bodySize"]
        cars.append((name, tuple(models[name]["paint"]), top, mass, engine, length, width,
                     height + 0.2))
    return cars


CARS = shop_cars()
PRICES = [0, 5000, 9000, 14000, 20000, 26000, 33000, 41000, 50000, 60000]
STICKERS = ["StickerDefault"] + ["Sticker%d" % i for i in range(7)]
STICKER_KEYS = ["Sticker_Default"] + ["Sticker%d" % i for i in range(7)]
UPGRADES = ["Engine", "Turbo", "Break", "Suspension", "Wheels", "Nitro"]
COLOURS = [("Black", "#000000"), ("Green", "#196500"), ("Orange", "#984000"),
           ("White", "#9A9A9A"), ("Yellow", "#848704"), ("Blue", "#0365B2"), ("Red", "#840404")]
TINTS = [("Black", "#000000"), ("Green", "#39A218"), ("Orange", "#D96D1E"), ("White", "#ECECEC"),
         ("Yellow", "#C6CA07"), ("Blue", "#0781E0"), ("Red", "#A21818")]
WALL_LAYER = 9
G = "/Garage"  # the garage controller and the shop


def write_json(folder, name, data):
    path = os.path.join(ASSETS, folder, name + ".json")
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def material(name, colour, shader="Standard", gloss=None, texture=None):
    m = {"shader": shader, "colors": {"_Color": [round(c, 3) for c in colour]}}
    if gloss is not None:
        m["floats"] = {"_Glossiness": gloss}
    if texture:
        m["textures"] = {"_MainTex": texture}
    write_json("materials", name, m)
    return name


def thing(name, components=(), children=(), position=None, rotation=None, scale=None,
          active=True, layer=None, static=False):
    o = obj(name, components, children, active)
    if position is not None:
        o["position"] = [round(v, 3) for v in position]
    if rotation is not None:
        o["rotation"] = [round(v, 3) for v in rotation]
    if scale is not None:
        o["scale"] = [round(v, 3) for v in scale]
    if layer is not None:
        o["layer"] = layer
    if static:
        o["static"] = True
    return o


def renderer(mesh, mat, shadows=True):
    return {"type": "MeshRenderer", "mesh": mesh, "materials": [mat], "castShadows": shadows}


def look(frm, at):
    """Euler angles (degrees) of a view from `frm` towards `at`: Y up, Z forward."""
    dx, dy, dz = (a - b for a, b in zip(at, frm))
    yaw = math.degrees(math.atan2(dx, dz))
    pitch = math.degrees(math.atan2(-dy, math.hypot(dx, dz)))
    return (pitch, yaw, 0)


# ------------------------------------------------------------------ the display cars

DOOR_KINDS = {"Door_FL": "FrontLeft", "Door_FR": "FrontRight", "Door_RL": "RareLeft",
              "Door_RR": "RareRight", "Bonnet": "Bonut", "Boot": "Trunk"}
WHEELS = ["Wheel_FL", "Wheel_FR", "Wheel_RL", "Wheel_RR"]
# The model's own materials the garage gives its display cars copies of, so renderers that
# carry the per-car paint or glass keep the rest of their look.
SHARED_PARTS = ["Trim", "Plate", "Grille", "Chrome"]


def model_file(name):
    """The glTF document and binary chunk of a model file in the assets folder."""
    with open(os.path.join(ASSETS, "models", name + ".glb"), "rb") as f:
        data = f.read()
    length = struct.unpack_from("<I", data, 12)[0]
    return json.loads(data[20:20 + length]), data[20 + length + 8:]


def node_materials(model):
    """Each mesh node's name and the material names of its primitives, in order."""
    doc, _ = model_file(model)
    names = [m["name"] for m in doc["materials"]]
    return {n["name"]: [names[p["material"]] for p in doc["meshes"][n["mesh"]]["primitives"]]
            for n in doc["nodes"] if "mesh" in n}


def model_material(name, source, texture=None):
    """An asset material with a model material's look (as the model loader reads it)."""
    pbr = source.get("pbrMetallicRoughness", {})
    shader = "Transparent" if source.get("alphaMode") == "BLEND" else "Standard"
    m = {"shader": shader,
         "colors": {"_Color": [round(c, 3) for c in pbr.get("baseColorFactor", (1, 1, 1, 1))]},
         "floats": {"_Metallic": pbr.get("metallicFactor", 1.0),
                    "_Glossiness": round(1 - pbr.get("roughnessFactor", 1.0), 3)}}
    if texture:
        m["textures"] = {"_MainTex": texture}
    write_json("materials", name, m)
    return name


def shared_part_materials(model):
    """The garage's copies of the model's trim, plate, grille and chrome (the same on every
    car), the grille's picture taken out of the model file."""
    doc, chunk = model_file(model)
    by_name = {m["name"]: m for m in doc["materials"]}
    out = {}
    for part in SHARED_PARTS:
        if part not in by_name:  # folded into the model's trim texture
            continue
        texture = None
        tex = by_name[part].get("pbrMetallicRoughness", {}).get("baseColorTexture")
        if tex is not None:
            view = doc["bufferViews"][doc["images"][doc["textures"][tex["index"]]["source"]]
                                      ["bufferView"]]
            offset = view.get("byteOffset", 0)
            texture = "Garage" + part
            with open(os.path.join(ASSETS, "textures", texture + ".png"), "wb") as f:
                f.write(chunk[offset:offset + view["byteLength"]])
        out[part] = model_material("Garage" + part, by_name[part], texture)
    return out


def open_angle(piece, info):
    """How far each piece swings: doors outwards about Y (left -X, right +X), the bonnet lifts
    its front, a boot lid its rear edge, a tailgate (hinged at its bottom) drops backwards."""
    if piece == "Bonnet":
        return -50
    if piece == "Boot":
        return -85 if info["bootHingeEdge"] == "bottom" else 55
    return 70 if piece.endswith("L") else -70


def wheel_sets(info, wheel):
    """The car's wheel sets at one wheel of the model, each the side's node of its model."""
    side_off = "Wheel_R" if wheel.endswith("L") else "Wheel_L"
    sets = [dict(thing("Set%d" % i, active=(i == 0)), model=model,
                 overrides={side_off: {"active": False}})
            for i, model in enumerate(info["wheelSets"])]
    return thing(wheel, children=sets, position=info["wheels"][wheel])


def anchors(info):
    """Where the door buttons float: beside each door's middle, over the bonnet and boot."""
    cz, sz = info["bodyCenter"][2], info["bodySize"][2]
    hinges = info["doorHinges"]
    front, rear = cz + sz / 2, cz - sz / 2
    door_l = 1.0 if "Door_RL" not in hinges else hinges["Door_FL"][2] - hinges["Door_RL"][2]
    out = [("Bonut_Pos", (0, info["bonnetHinge"][1] + 0.1, (info["bonnetHinge"][2] + front) / 2)),
           ("Trunk_Pos", (0, info["bootHinge"][1] + 0.1, (info["bootHinge"][2] + rear) / 2))]
    for anchor, door in (("Front_LeftDoor_Pos", "Door_FL"), ("FrontRightDoor_Pos", "Door_FR"),
                         ("RareLeftDoor_Pos", "Door_RL"), ("RareRightDoor_Pos", "Door_RR")):
        if door in hinges:
            x, y, z = hinges[door]
            out.append((anchor, (x + math.copysign(0.1, x), y + 0.15, z - door_l / 2)))
    return out


def upgrade_prices(index):
    base = 400 + 250 * index
    return {u + "Price": [base * k // 10000 * 100 for k in (100, 220, 400)] for u in UPGRADES}


def car_template(index, spec, info, parts):
    """The display car: the city's model of the car, its paint and glass renderers given the
    car's own materials, the door components on the model's hinged pieces and the wheel sets
    at the model's wheels (whose own wheels are hidden)."""
    name, paint_rgb = spec[0], spec[1]
    root = "/" + name
    paint = material("GaragePaint" + name, paint_rgb, gloss=0.75)
    own = {m["name"]: m for m in model_file(info["model"])[0]["materials"]}
    glass = model_material("GarageGlass" + name, own["Glass"])
    ours = dict(parts, Paint=paint, Glass=glass)
    nodes = node_materials(info["model"])
    dressed = [mats for node, mats in nodes.items() if "Paint" in mats or "Glass" in mats]
    for part in sorted({m for mats in dressed for m in mats}):
        if part not in ours:  # a car's own extra, such as its stripes
            ours[part] = model_material("Garage" + part + name, own[part])
    overrides = {}
    for node, mats in nodes.items():
        path = "Body" if node == "Body" else "Body/" + node
        if node in WHEELS:
            overrides[path] = {"set": {"MeshRenderer.enabled": False}}
        elif "Paint" in mats or "Glass" in mats:
            overrides[path] = {"set": {"MeshRenderer.materials": [ours[m] for m in mats]}}
        if node in DOOR_KINDS:
            overrides[path]["components"] = [{"type": "OpenableDoor_" + DOOR_KINDS[node],
                                              "doorOpenAngle": open_angle(node, info)}]
    places = anchors(info)
    children = [wheel_sets(info, w) for w in WHEELS]
    children.append(thing("Anchors", children=[thing(a, position=p) for a, p in places]))
    wheels = {w: [root + "/" + w + "/Set%d" % i for i in range(len(info["wheelSets"]))]
              for w in WHEELS}
    stickers = {"Default": STICKERS[0]}
    stickers.update({"Sticker%d" % i: STICKERS[i + 1] for i in range(7)})
    components = [
        dict({"type": "GarageCar"}, **{a: root + "/Anchors/" + a for a, _ in places}),
        dict({"type": "ColorChanger", "carName": name, "BodyMat": paint, "GlassMat": glass},
             **stickers),
        dict({"type": "Upgrades", "carName": name}, **upgrade_prices(index)),
        {"type": "Wheels_Customization", "carName": name, "FrontLeft": wheels["Wheel_FL"],
         "FrontRight": wheels["Wheel_FR"], "RareLeft": wheels["Wheel_RL"],
         "RareRight": wheels["Wheel_RR"]},
    ]
    car = thing(name, components, children)
    car["model"] = info["model"]
    car["overrides"] = overrides
    template = "Garage%d%s" % (index, name)
    write_json("templates", template, car)
    return template


def bars(spec):
    _name, _paint, top, mass, engine, length, width, height = spec
    speed = top / 280
    accel = min(1.0, engine * 1000 / mass * 0.9)
    handle = max(0.2, min(1.0, 1.6 - height * 0.6 - length * 0.05))
    grip = max(0.2, min(1.0, width / 2.1 * (1.3 - height * 0.3)))
    return [round(v, 2) for v in (speed, accel, handle, grip)]


# ------------------------------------------------------------------ the showroom

def showroom():
    floor = material("GarageFloor", (0.22, 0.23, 0.26), gloss=0.6)
    wall = material("GarageWall", (0.55, 0.57, 0.62))
    stripe = material("GarageStripe", (0.95, 0.65, 0.09), shader="Unlit")
    turntable = material("GarageTurntable", (0.12, 0.13, 0.15), gloss=0.9)
    ring = material("GarageRing", (0.85, 0.87, 0.95), shader="Unlit")
    half = 9
    walls = []
    for name, pos, scale in (("WallNorth", (0, 3, half), (2 * half, 6, 0.3)),
                             ("WallSouth", (0, 3, -half), (2 * half, 6, 0.3)),
                             ("WallEast", (half, 3, 0), (0.3, 6, 2 * half)),
                             ("WallWest", (-half, 3, 0), (0.3, 6, 2 * half))):
        walls.append(thing(name, [renderer("Cube", wall, False), {"type": "BoxCollider"}],
                           position=pos, scale=scale, layer=WALL_LAYER, static=True))
        walls.append(thing(name + "Stripe", [renderer("Cube", stripe, False)],
                           position=(pos[0] * 0.98, 1.2, pos[2] * 0.98),
                           scale=(scale[0] if scale[0] > 1 else 0.05, 0.12,
                                  scale[2] if scale[2] > 1 else 0.05)))
    lamps = [thing("Lamp%d" % i, [renderer("Cube", ring, False)], position=(x, 5.9, z),
                   scale=(3, 0.05, 0.3)) for i, (x, z) in enumerate(((-3, -3), (3, -3), (-3, 3),
                                                                       (3, 3)))]
    # The scene file names a component's own "type" field through "component".
    lights = [thing("KeyLight", [{"component": "Light", "type": "Directional", "intensity": 1.0,
                                  "shadows": "Soft", "color": "#FFF6E8"}], rotation=(58, 30, 0)),
              thing("FillLight", [{"component": "Light", "type": "Point", "intensity": 1.4,
                                   "range": 14, "color": "#CFE0FF"}], position=(-4, 4.5, -4)),
              thing("RimLight", [{"component": "Light", "type": "Point", "intensity": 1.2,
                                  "range": 14, "color": "#FFE2C0"}], position=(4, 4.5, 4))]
    return thing("Showroom", children=[
        thing("Floor", [renderer("Plane", floor, False), {"type": "BoxCollider"}],
              scale=(2 * half / 10, 1, 2 * half / 10), static=True),
        thing("Turntable", [renderer("Cylinder", turntable, False)], position=(0, 0.03, 0),
              scale=(6.2, 0.03, 6.2)),
        thing("TurntableRing", [renderer("Cylinder", ring, False)], position=(0, 0.02, 0),
              scale=(6.5, 0.02, 6.5)),
    ] + walls + lamps + lights)


VIEWPOINTS = [("Overview", (4.8, 2.3, -5.6), (0, 0.7, 0)),
              ("Rims", (2.4, 0.7, -2.9), (0.8, 0.35, -1.3)),
              ("Paint", (-4.6, 2.2, 3.2), (0, 0.8, 0)),
              ("Windows", (2.2, 1.7, -3.6), (0, 1.1, -0.2)),
              ("Vinyls", (-5.6, 1.3, -0.4), (0, 0.8, 0))]


def cameras():
    views = [thing(n, position=p, rotation=look(p, at)) for n, p, at in VIEWPOINTS]
    orbit_pos = (0, 2.2, -7)
    cams = [
        thing("OrbitTarget", position=(0, 0.8, 0)),
        thing("OrbitCam", [{"type": "Camera", "fieldOfView": 50, "clearFlags": "SolidColor",
                            "backgroundColor": "#1A1D24", "farClipPlane": 200},
                           {"type": "AudioListener"},
                           {"type": "DragMouseOrbitAutomated", "target": "/OrbitTarget",
                            "Layermask": 1 << WALL_LAYER}],
              position=orbit_pos, rotation=(12, 35, 0)),
        thing("AnimCam", [{"type": "Camera", "fieldOfView": 50, "clearFlags": "SolidColor",
                           "backgroundColor": "#1A1D24", "farClipPlane": 200},
                          {"type": "OcrevaCameraLerping", "lerpTime": 2.5, "QuatLerpTime": 2.5,
                           "CameraPositions": ["/Viewpoints/" + n for n, _, _ in VIEWPOINTS]},
                          {"type": "keys"}],
              position=VIEWPOINTS[0][1], rotation=look(VIEWPOINTS[0][1], VIEWPOINTS[0][2]),
              active=False),
        thing("Viewpoints", children=views),
    ]
    for c in cams[1:3]:
        c["tag"] = "MainCamera"
    return cams


# ------------------------------------------------------------------ the screens

def call(op, arg=None):
    return (G, "Garage." + op) + ((arg,) if arg is not None else ())


def shop(op):
    return (G, "VehicleSelection." + op)


def back_button(name, calls):
    return button(name, "BACK", (-560, -310), (140, 56), calls, font=24)


def performance_bars():
    rows = []
    for i, label in enumerate(("SPEED", "ACCELERATION", "HANDLING", "GRIP")):
        y = 60 - i * 42
        rows.append(text(label.title() + "Label", label, (-75, y), (160, 30), 18, MUTED,
                         align="MiddleLeft", bold=True))
        rows.append(slider(("Speed", "Acceleration", "Handle", "Grip")[i] + "Bar", (75, y),
                           (170, 14)))
    return image("Performance", (-430, -200), (360, 200), PANEL, children=rows)


def vehicle_selection_panel():
    P = "/Canvas/VehicleSelectionPanel/MainSelectionPanel/"
    main = obj("MainSelectionPanel", [stretch()], [
        image("TitleBar", (0, 300), (560, 130), PANEL, children=[
            text("NameText", "", (0, 30), (540, 56), 44, WHITE, bold=True),
            text("StatusText", "", (0, -14), (540, 32), 24, MUTED),
            text("PriceText", "", (0, -46), (540, 32), 26, ACCENT, bold=True),
        ]),
        image("Balances", (520, 300), (220, 100), PANEL, children=[
            text("EarningText", "", (0, 22), (200, 40), 28, "#7CE38B", bold=True),
            text("DiamondsText", "", (0, -22), (200, 40), 24, "#66D9FF"),
        ]),
        button("LeftBtn", "<", (-560, 20), (80, 110), [shop("LeftBtnFun")], font=54),
        button("RightBtn", ">", (560, 20), (80, 110), [shop("RightBtnFun")], font=54),
        performance_bars(),
        button("CustomizationBtn", "CUSTOMIZE", (-20, -300), (210, 60),
               [call("Customization_Parent_Btn")]),
        button("UpgradesBtn", "UPGRADES", (210, -300), (210, 60), [call("Upgrades_Parent_Btn")]),
        button("selectbtn", "SELECT", (450, -300), (220, 66), [shop("SelectBtn")],
               color="#2E8B47", font=30),
        button("buyBtn", "BUY", (450, -300), (220, 66), [shop("BuyBtn")], color=ACCENT, font=30),
        button("FreeCashButton", "FREE CASH", (-540, 300), (170, 50), [shop("FreeCashVideo")],
               font=20, color="#3E4E70"),
        back_button("BackButton", [shop("BackToMain")]),
    ])
    return obj("VehicleSelectionPanel", [stretch()], [main]), P


def warning_panel():
    return obj("WarningPanel", [stretch(), {"type": "Image", "color": "#05080FB3"}], [
        image("Card", (0, 0), (560, 260), PANEL, children=[
            text("Heading", "NOT ENOUGH CASH", (0, 70), (520, 50), 34, ACCENT, bold=True),
            text("Body", "Drive in the city to earn more, then come back.", (0, 10), (520, 40),
                 22, MUTED),
            button("OkButton", "OK", (0, -75), (180, 60), [shop("WarningPanelOKBtn")]),
        ])], active=False)


def sticker_tiles(calls_for, y, prefix):
    tiles = []
    for i, (picture, key) in enumerate(zip(STICKERS, STICKER_KEYS)):
        x = -330 + 94 * i
        tiles.append(button(prefix + key, "", (x, y), (84, 84), calls_for(i, key),
                            color="#FFFFFF", sprite=picture, children=[]))
    return tiles


def customization_panel():
    C = "/Canvas/CustomizationPanel_Parent/"
    menu = obj("CustomizationPanel_Main", [stretch()], [
        text("Title", "CUSTOMIZE", (0, 310), (600, 60), 40, WHITE, bold=True),
        button("RimsButton", "RIMS", (470, 150), (240, 64), [call("Customization_Rim")]),
        button("PaintButton", "PAINT", (470, 70), (240, 64), [call("Customization_Paint")]),
        button("WindowsButton", "WINDOWS", (470, -10), (240, 64), [call("Customization_Window")]),
        button("VinylsButton", "VINYLS", (470, -90), (240, 64), [call("Customization_Vinyls")]),
        back_button("BackButton", [call("Customization_Parent_BackBtn")]),
    ])
    rims = obj("CustomizationPanel_Rim", [stretch()], [
        text("Title", "RIMS", (0, 310), (600, 60), 40, WHITE, bold=True),
        button("PreviousButton", "<", (-120, -300), (90, 70), [call("PreviousWheels")], font=44),
        button("SaveButton", "SAVE", (0, -300), (140, 70), [call("SaveSelectedWheels")],
               color="#2E8B47"),
        button("NextButton", ">", (120, -300), (90, 70), [call("NextWheels")], font=44),
        back_button("BackButton", [call("Customization_Rim_Back")]),
    ], active=False)
    paint_panel = obj("PaintPanel", [stretch()], [
        button("Swatch" + n, "", (-300 + 100 * i, -290), (80, 80), [call("Apply" + n)], color=c,
               children=[]) for i, (n, c) in enumerate(COLOURS)])
    stickers_panel = obj("StickersPanel", [stretch()], sticker_tiles(
        lambda i, key: [call("ApplySticker_Default" if i == 0 else "ApplySticker_%d" % (i - 1))],
        -290, "Sticker"), active=False)
    paint = obj("CustomizationPanel_Paint", [stretch()], [
        text("Title", "PAINT", (0, 310), (600, 60), 40, WHITE, bold=True),
        button("PaintBtn", "COLOURS", (-110, 240), (200, 56), [call("PaintBtnFunct")],
               color="#FFEB04", children=[text("Label", "COLOURS", (0, 0), (200, 56), 24,
                                                "#1B2436", bold=True)]),
        button("StickersBtn", "STICKERS", (110, 240), (200, 56), [call("StickersBtnFunct")],
               color="#FFFFFF", children=[text("Label", "STICKERS", (0, 0), (200, 56), 24,
                                                "#1B2436", bold=True)]),
        paint_panel, stickers_panel,
        back_button("BackButton", [call("Customization_Paint_Back")]),
    ], active=False)
    window = obj("CustomizationPanel_Window", [stretch()], [
        text("Title", "WINDOW TINT", (0, 310), (600, 60), 40, WHITE, bold=True),
    ] + [button("Tint" + n, "", (-300 + 100 * i, -290), (80, 80), [call("Apply%s_Window" % n)],
                color=c, children=[]) for i, (n, c) in enumerate(TINTS)] + [
        back_button("BackButton", [call("Customization_Window_Back")]),
    ], active=False)
    vinyls = obj("CustomizationPanel_Vinyls", [stretch()], [
        text("Title", "VINYLS", (0, 310), (600, 60), 40, WHITE, bold=True),
        text("Hint", "Pick a vinyl, then watch a video to put it on", (0, 250), (700, 36), 22,
             MUTED),
    ] + sticker_tiles(lambda i, key: [call("SelectTheSticker", key)], -230, "Vinyl") + [
        button("WatchButton", "WATCH VIDEO", (0, -320), (260, 56), [call("PlayRewardedVideo")],
               color=ACCENT),
        back_button("BackButton", [call("Customization_Vinyls_Back")]),
    ], active=False)
    return obj("CustomizationPanel_Parent", [stretch()], [menu, rims, paint, window, vinyls],
               active=False), C


def upgrades_panel():
    U = "/Canvas/UpgradesPanel/"
    rows = []
    for i, u in enumerate(UPGRADES):
        y = 200 - i * 80
        label = "BRAKES" if u == "Break" else u.upper()
        # On the right half of the screen, so the car stays in view on the left.
        rows.append(image(u + "Row", (300, y), (620, 68), PANEL, children=[
            text("Name", label, (-195, 0), (200, 50), 26, WHITE, align="MiddleLeft", bold=True),
            obj(u + "Extras", [rect((-20, 0), (120, 40))], [
                image("Pip%d" % k, (-40 + 40 * k, 0), (30, 12), ACCENT) for k in range(3)]),
            text(u + "Price", "", (105, 0), (130, 50), 26, "#7CE38B", bold=True),
            button(u + "Button", "BUY", (235, 0), (120, 52), [call("ApplyUpgrades", i)],
                   color="#2E8B47"),
        ]))
    return obj("UpgradesPanel", [stretch()], [
        text("Title", "UPGRADES", (300, 310), (600, 60), 40, WHITE, bold=True),
    ] + rows + [back_button("BackButton", [call("Upgrades_Parent_Back")])], active=False), U


def door_buttons():
    kinds = [("Bonut3DButton", "BonutFunction", "HOOD"),
             ("FrontLeftDoor3DButton", "DoorFunction", "DOOR"),
             ("FrontRightDoor3DButton", "DoorFunction", "DOOR"),
             ("RareLeftDoor3DButton", "DoorFunction", "DOOR"),
             ("RareRightDoor3DButton", "DoorFunction", "DOOR"),
             ("Trunk3DButton", "TrunkFunction", "BOOT")]
    out = []
    for kind, op, label in kinds:
        name = kind.replace("3DButton", "Button")
        path = "/Buttons3DCanvas/" + name
        b = button(name, label, (0, 0), (56, 56), [(path, kind + "." + op)], color="#FFFFFF",
                   sprite="DoorButton" + label.title(), children=[])
        b["components"].append({"type": kind})
        out.append(b)
    c = canvas(out, sort=-1)
    c["name"] = "Buttons3DCanvas"
    return c


def sounds():
    return thing("Sounds", children=[
        thing("Click", [{"type": "AudioSource", "clip": "Click", "playOnAwake": False}]),
        thing("Select", [{"type": "AudioSource", "clip": "Click", "playOnAwake": False,
                          "pitch": 1.2}]),
        thing("Back", [{"type": "AudioSource", "clip": "Click", "playOnAwake": False,
                        "pitch": 0.8}]),
        thing("Upgrade", [{"type": "AudioSource", "playOnAwake": False}]),
        thing("Doors", [{"type": "AudioSource", "playOnAwake": False}]),
    ])


def garage_scene():
    material("GarageTyre", (0.06, 0.06, 0.07))
    models = car_models()
    parts = shared_part_materials(models[CARS[0][0]]["model"])
    templates = [car_template(i, spec, models[spec[0]], parts) for i, spec in enumerate(CARS)]
    shop_panel, P = vehicle_selection_panel()
    custom, C = customization_panel()
    ups, U = upgrades_panel()
    ui = canvas([shop_panel, custom, ups, warning_panel(), loading_panel()])
    values = [bars(spec) for spec in CARS]
    S = "/Sounds/"
    M = "/Canvas/VehicleSelectionPanel/MainSelectionPanel/"
    garage = {"type": "Garage",
              "VehicleSelectionPanel": "/Canvas/VehicleSelectionPanel",
              "CustomizationPanel_Parent": C[:-1],
              "UpgradesPanel": U[:-1],
              "CustomizationPanel_Main": C + "CustomizationPanel_Main",
              "CustomizationPanel_Rim": C + "CustomizationPanel_Rim",
              "CustomizationPanel_Paint": C + "CustomizationPanel_Paint",
              "CustomizationPanel_Window": C + "CustomizationPanel_Window",
              "CustomizationPanel_Vinyls": C + "CustomizationPanel_Vinyls",
              "PaintPanel": C + "CustomizationPanel_Paint/PaintPanel",
              "StickersPanel": C + "CustomizationPanel_Paint/StickersPanel",
              "PaintBtn": C + "CustomizationPanel_Paint/PaintBtn",
              "StickersBtn": C + "CustomizationPanel_Paint/StickersBtn",
              "CustomizationBtn": M + "CustomizationBtn", "UpgradesBtn": M + "UpgradesBtn",
              "OrbitCam": "/OrbitCam", "AnimCam": "/AnimCam",
              "Buttons3DCanvas": "/Buttons3DCanvas",
              "UpgradesAudioSource": S + "Upgrade", "UpgradeSuccess": "PickupCash",
              "SFX_Audio": S + "Doors",
              "DoorOpen": "Whoosh", "DoorClose": "Click", "BonutOpen": "Whoosh",
              "BonutClose": "Click", "TrunkOpen": "Whoosh", "TrunkClose": "Click"}
    for i, u in enumerate(UPGRADES):
        row = U + u + "Row/"
        garage[u + "Price"] = row + u + "Price"
        garage[u + "Button"] = row + u + "Button"
        garage[u + "Extras"] = row + u + "Extras"
    shop_component = {
        "type": "VehicleSelection", "BtnClick": S + "Click", "SelectBtnClick": S + "Select",
        "BackBtnClick": S + "Back", "MainSelectionPanel": M[:-1],
        "WarningPanel": "/Canvas/WarningPanel", "SpawnPoint": "/SpawnPoint",
        "Cars": templates, "Price": PRICES, "Name": [spec[0] for spec in CARS],
        "Speed": M + "Performance/SpeedBar", "Acceleration": M + "Performance/AccelerationBar",
        "Handle": M + "Performance/HandleBar", "Grip": M + "Performance/GripBar",
        "SpeedValue": [v[0] for v in values], "AccelerationValue": [v[1] for v in values],
        "HandleValue": [v[2] for v in values], "GripValue": [v[3] for v in values],
        "PriceText": M + "TitleBar/PriceText", "NameText": M + "TitleBar/NameText",
        "StatusText": M + "TitleBar/StatusText", "EarningText": M + "Balances/EarningText",
        "DiamondsText": M + "Balances/DiamondsText", "LeftBtn": M + "LeftBtn",
        "RightBtn": M + "RightBtn", "selectbtn": M + "selectbtn", "buyBtn": M + "buyBtn",
        "carindex": 0}
    write("Garage_SingleCar", [
        showroom(),
        thing("SpawnPoint", position=(0, 0.06, 0), rotation=(0, 180, 0)),
    ] + cameras() + [
        ui, door_buttons(), sounds(),
        obj("Garage", [garage, shop_component,
                       {"type": "LoadingManager", "LoadingPanel": "/Canvas/LoadingPanel",
                        "sliderBar": "/Canvas/LoadingPanel/LoadingBar"}]),
        event_system(),
    ])


# ------------------------------------------------------------------ the painting scene

PAINT_CAR = "Hatchback"
PAINTED_NODES = ["Body", "Door_FL", "Door_FR", "Door_RL", "Door_RR", "Bonnet", "Boot"]
CANVAS_SIZE = 1024


def paint_triangles(car_name):
    """The painted panels of a city car (its body, doors, bonnet and boot, closed), in the car's
    space: a list of triangles, each three (position, normal) pairs."""
    import make_cars
    car = make_cars.describe(next(c for c in make_cars.CARS if c["name"] == car_name))
    model = make_cars.car_model(car)[0]
    paint = [i for i, m in enumerate(model.materials) if m["name"] == "Paint"]
    nodes = {n["name"]: n for n in model.nodes}
    triangles = []
    for node_name in PAINTED_NODES:
        node = nodes.get(node_name)
        if node is None or node["mesh"] is None:
            continue
        offset = node["position"]  # every painted piece hangs straight below Body
        for part in model.meshes[node["mesh"]][1].parts:
            if part.material not in paint:
                continue
            for t in range(0, len(part.indices), 3):
                corners = []
                for k in part.indices[t:t + 3]:
                    pos = tuple(a + b for a, b in zip(part.positions[k], offset))
                    corners.append((pos, part.normals[k]))
                triangles.append(corners)
    return triangles


def face_normal(tri):
    (a, _), (b, _), (c, _) = tri
    e1 = [b[i] - a[i] for i in range(3)]
    e2 = [c[i] - a[i] for i in range(3)]
    n = [e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
         e1[0] * e2[1] - e1[1] * e2[0]]
    size = math.sqrt(sum(v * v for v in n)) or 1
    return [v / size for v in n]


def shelf_pack(sizes, scale, pad):
    """Places rectangles (scaled) left to right in rows of a unit square, tallest first; the
    corners, or None when they do not fit."""
    order = sorted(range(len(sizes)), key=lambda i: -sizes[i][1])
    places, x, y, row = [None] * len(sizes), pad, pad, 0
    for i in order:
        w, h = sizes[i][0] * scale, sizes[i][1] * scale
        if x + w + pad > 1:
            x, y, row = pad, y + row + pad, 0
        if x + w + pad > 1 or y + h + pad > 1:
            return None
        places[i] = (x, y)
        x, row = x + w + pad, max(row, h)
    return places


def paint_car_mesh(car_name):
    """The car's painted panels with texture coordinates of their own: each panel, by the axis
    it faces and whether it faces out of the car or into it (a door's inside), is projected
    flat and given its own patch of one texture, so a stamp paints where it lands and nowhere
    else."""
    triangles = paint_triangles(car_name)
    points = [p for tri in triangles for p, _ in tri]
    centre = [(min(p[i] for p in points) + max(p[i] for p in points)) / 2 for i in range(3)]
    charts = {}
    for tri in triangles:
        n = face_normal(tri)
        axis = max(range(3), key=lambda i: abs(n[i]))
        sign = 1 if n[axis] > 0 else -1
        middle = sum(p[axis] for p, _ in tri) / 3
        outer = (middle - centre[axis]) * sign >= 0
        charts.setdefault((axis, sign, outer), []).append(tri)
    keys = sorted(charts)
    frames = []
    for axis, sign, outer in keys:
        u_axis, v_axis = [a for a in range(3) if a != axis]
        pts = [p for tri in charts[(axis, sign, outer)] for p, _ in tri]
        lo = (min(p[u_axis] for p in pts), min(p[v_axis] for p in pts))
        hi = (max(p[u_axis] for p in pts), max(p[v_axis] for p in pts))
        frames.append((u_axis, v_axis, lo, (hi[0] - lo[0], hi[1] - lo[1])))
    pad = 4.0 / CANVAS_SIZE
    lo_s, hi_s = 0.01, 10.0
    for _ in range(40):  # the largest scale (texels a metre) at which every patch fits
        mid = (lo_s + hi_s) / 2
        if shelf_pack([f[3] for f in frames], mid, pad):
            lo_s = mid
        else:
            hi_s = mid
    places = shelf_pack([f[3] for f in frames], lo_s, pad)
    verts, normals, uvs, tris = [], [], [], []
    for key, (u_axis, v_axis, lo, _size), (px, py) in zip(keys, frames, places):
        for tri in charts[key]:
            for pos, nrm in tri:
                tris.append(len(verts) // 3)
                verts += pos
                normals += nrm
                uvs += [px + (pos[u_axis] - lo[0]) * lo_s, py + (pos[v_axis] - lo[1]) * lo_s]
    name = "Paint" + car_name
    write_json("meshes", name, {"vertices": [round(v, 5) for v in verts],
                                "normals": [round(v, 4) for v in normals],
                                "triangles": tris,
                                "uv": [round(v, 5) for v in uvs]})
    return name


def paint_canvas():
    """The painted car's own picture: plain white, large enough for crisp strokes."""
    folder = os.path.join(ASSETS, "textures")
    os.makedirs(folder, exist_ok=True)
    make_scenes.write_png(os.path.join(folder, "PaintCanvas.png"), CANVAS_SIZE, CANVAS_SIZE,
                          lambda x, y: (255, 255, 255, 255))
    return "PaintCanvas"


def side_mark(info):
    """The middle of the front right door's panel, below its window."""
    width, _height, _length = info["bodySize"]
    hinge = info["doorHinges"]["Door_FR"]
    return (width / 2, hinge[1] + 0.05, hinge[2] - 0.45)


def bonnet_mark(info):
    hinge = info["bonnetHinge"]
    front = info["bodyCenter"][2] + info["bodySize"][2] / 2
    return (0, hinge[1] - 0.02, (hinge[2] + front) / 2)


def paint_model_overrides(model):
    """The model's own painted renderers switched off: the painted copy takes their place."""
    overrides = {}
    for node, mats in node_materials(model).items():
        if node in PAINTED_NODES and "Paint" in mats:
            path = "Body" if node == "Body" else "Body/" + node
            overrides[path] = {"set": {"MeshRenderer#%d.enabled" % mats.index("Paint"): False}}
    return overrides


def paint_scene():
    os.makedirs(os.path.join(ASSETS, "meshes"), exist_ok=True)
    info = car_models()[PAINT_CAR]
    mesh = paint_car_mesh(PAINT_CAR)
    body = material("PaintCarBody", (1, 1, 1), gloss=0.55, texture=paint_canvas())
    brush_mat = material("BrushPreview", (1, 0, 0, 1), shader="Unlit", texture="BrushRound")
    width, height, length = info["bodySize"]
    # The city's car, its glass, lights, trim and wheels as they are; its painted panels are
    # the painted copy's, which lies exactly over them.
    model = thing("PaintModel")
    model["model"] = info["model"]
    model["overrides"] = paint_model_overrides(info["model"])
    target = thing("PaintCar", [renderer(mesh, body), {"type": "BoxCollider"}])
    cam_pos = (3.9, 2.5, 4.3)
    camera = thing("PaintCamera", [
        {"type": "Camera", "fieldOfView": 50, "clearFlags": "SolidColor",
         "backgroundColor": "#20242C", "nearClipPlane": 0.3},
        {"type": "AudioListener"},
        {"type": "BrushPaint", "brush": ["BrushRound"], "Brush": "/Brush", "Obj": "/PaintCar",
         "BrushSize": 1}], position=cam_pos, rotation=look(cam_pos, (0, 0.7, 0)))
    camera["tag"] = "MainCamera"
    brush = thing("Brush", [{"type": "Projector", "orthographic": True, "orthographicSize": 0.2,
                             "material": brush_mat, "farClipPlane": 30}],
                  position=cam_pos)
    palette = canvas([
        obj("Shade", [rect((20, -20), (100, 100), (0, 1), pivot=(0, 1)),
                      {"type": "RawImage", "texture": "PaletteShade", "raycastTarget": False}]),
        obj("Hue", [rect((132, -20), (20, 100), (0, 1), pivot=(0, 1)),
                    {"type": "RawImage", "texture": "PaletteHue", "raycastTarget": False}]),
        # The colour the next stroke paints.
        obj("Swatch", [rect((20, -128), (132, 16), (0, 1), pivot=(0, 1)),
                       {"type": "Image", "color": "#FF0000", "raycastTarget": False}]),
        obj("Palette", [{"type": "BrushPalette", "painter": "/PaintCamera",
                         "shade": "/Canvas/Shade", "swatch": "/Canvas/Swatch"}]),
        text("Help", "Drag on the car to paint. E erase, F every frame, R random turn.",
             (0, -330), (900, 30), 18, MUTED),
        button("QuitButton", "QUIT", (560, 320), (130, 48), [("/Exit", "Exit.ExitGame")],
               font=20),
        button("RoadButton", "ROAD", (420, 320), (130, 48), [("/Exit", "Exit.RetryGame")],
               font=20),
        button("ClearButton", "NEW", (280, 320), (130, 48), [("/Exit", "Exit.Garage")],
               font=20),
    ])
    palette["components"][0]["uiScaleMode"] = "ConstantPixelSize"
    floor = material("GarageFloor", (0.22, 0.23, 0.26), gloss=0.6)
    write("scene", [
        thing("Floor", [renderer("Plane", floor, False)], scale=(2, 1, 2)),
        thing("KeyLight", [{"component": "Light", "type": "Directional", "intensity": 1.1,
                            "shadows": "Soft"}], rotation=(50, 40, 0)),
        model, target, camera, brush, palette,
        # Where a player (or a script) aims to paint the car's right side, and its bonnet.
        thing("SideMark", position=side_mark(info)),
        thing("BonnetMark", position=bonnet_mark(info)),
        obj("Exit", [{"type": "Exit"}]), event_system(),
    ])


if __name__ == "__main__":
    ASSETS = sys.argv[1] if len(sys.argv) > 1 else ASSETS
    make_scenes.OUT = ASSETS
    garage_scene()
    paint_scene()

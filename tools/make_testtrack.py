#!/usr/bin/env python3
"""Writes the test ground "TestTrack" (assets/scenes/TestTrack.json), where the driving
scenarios run, with its road graph and sidewalk paths (assets/resources/TestTrack*.json).

A rectangle of road 200 m by 120 m with a cross street, sidewalks round it, a stack of crates,
two ramps, a wall and a trigger gate on open grass; traffic and pedestrians on the roads and
sidewalks; the player's car at its spawn point with the dashboard and the touch controls.

The output is committed and the same on every run:
    python3 tools/make_testtrack.py [ASSETS_DIR]
ASSETS_DIR (default: the repository's assets/) is the folder the files are written into.
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_scenes as ui  # noqa: E402  the layout helpers every screen shares

ASSETS = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets"))

ROADS_FILE = "TestTrackRoads"
SIDEWALKS_FILE = "TestTrackSidewalks"
HALF_X, HALF_Z = 100, 60  # the road rectangle's half sizes, metres
KERB = 5.5  # from a road's centre line to the middle of its sidewalk
SPAWN = {"position": [-60, 0, -100], "rotation": [0, 90, 0]}

# ------------------------------------------------------------------ roads and sidewalks


def road_graph():
    """The rectangle A-E-B-C-F-D and the cross street E-F, slower than the rest."""
    nodes = {"A": [-HALF_X, 0, -HALF_Z], "E": [0, 0, -HALF_Z], "B": [HALF_X, 0, -HALF_Z],
             "C": [HALF_X, 0, HALF_Z], "F": [0, 0, HALF_Z], "D": [-HALF_X, 0, HALF_Z]}
    ring = ["A", "E", "B", "C", "F", "D", "A"]
    roads = [{"from": a, "to": b} for a, b in zip(ring, ring[1:])]
    roads.append({"from": "E", "to": "F", "speedLimit": 30})
    return {"laneWidth": 3.5, "speedLimit": 40, "nodes": nodes, "roads": roads}


def loop(x0, z0, x1, z1):
    return {"points": [[x0, 0, z0], [x1, 0, z0], [x1, 0, z1], [x0, 0, z1]], "loop": True}


def sidewalk_paths():
    """The outer kerb round the whole rectangle, the inner kerbs of its two halves, and two
    crossings over the grass that walkers turn back at."""
    outer = HALF_X + KERB, HALF_Z + KERB
    inner_x, inner_z = HALF_X - KERB, HALF_Z - KERB
    return {"paths": [
        loop(-outer[0], -outer[1], outer[0], outer[1]),
        loop(-inner_x, -inner_z, -KERB, inner_z),
        loop(KERB, -inner_z, inner_x, inner_z),
        {"points": [[-90, 0, 30], [-20, 0, 30]]},
        {"points": [[20, 0, 40], [80, 0, 40]]},
    ]}


# ------------------------------------------------------------------ the world


def renderer(shape, material):
    return {"type": "MeshRenderer", "mesh": shape, "materials": [material]}


def sidewalks():
    """Slabs along the outer kerb of the rectangle."""
    long_side = round(2 * (HALF_X + KERB) + 2)  # past the corners, which the sides leave out
    short_side = round(2 * (HALF_Z + KERB) - 2)
    slabs = [("South", [0, 0.03, -(HALF_Z + KERB)], [long_side, 0.06, 2]),
             ("North", [0, 0.03, HALF_Z + KERB], [long_side, 0.06, 2]),
             ("East", [HALF_X + KERB, 0.03, 0], [2, 0.06, short_side]),
             ("West", [-(HALF_X + KERB), 0.03, 0], [2, 0.06, short_side])]
    return {"name": "Sidewalks", "children": [
        {"name": name, "position": position, "scale": scale,
         "components": [renderer("Cube", "Sidewalk")]} for name, position, scale in slabs]}


def crates():
    """A stack of 3 x 3 x 2 loose crates, 5 cm apart, to drive through."""
    out = []
    for i in range(18):
        layer, row, column = i // 9, (i % 9) // 3, i % 3
        out.append({"name": "Crate%d" % i,
                    "position": [round(-62.0 + 1.05 * column, 2), 0.5 + layer,
                                 round(-35.0 + 1.05 * row, 2)],
                    "components": [{"type": "Rigidbody", "mass": 40},
                                   {"type": "BoxCollider", "size": [1, 1, 1]},
                                   renderer("Cube", "Crate")]})
    return out


def solid(name, position, scale, material, rotation=None):
    o = {"name": name, "position": position}
    if rotation:
        o["rotation"] = rotation
    o["scale"] = scale
    o["components"] = [{"type": "BoxCollider"}, renderer("Cube", material)]
    return o


def gate():
    """A trigger volume across the start straight, marked by two posts and a beam."""
    def marker(name, position, scale):
        return {"name": name, "position": position, "scale": scale,
                "components": [renderer("Cube", "GateMarker")]}
    return {"name": "Gate", "position": [0, 1.5, -100],
            "components": [{"type": "BoxCollider", "isTrigger": True, "size": [10, 3, 2]}],
            "children": [marker("PostLeft", [-5, 0.5, 0], [0.3, 4, 0.3]),
                         marker("PostRight", [5, 0.5, 0], [0.3, 4, 0.3]),
                         marker("Beam", [0, 2.5, 0], [10.3, 0.3, 0.3])]}


def obstacles():
    return {"name": "Obstacles", "children": crates() + [
        solid("RampLow", [40, 0.62, -20], [6, 0.4, 10], "Ramp", [-8, 0, 0]),
        solid("RampHigh", [60, 1.0, -20], [6, 0.4, 10], "Ramp", [-14, 0, 0]),
        solid("Wall", [-100, 1.5, -130], [12, 3, 1], "Concrete"),
        gate(),
    ]}


# ------------------------------------------------------------------ the driving screen

TOUCH = "#FFFFFF55"


def label(name, value, pos, size, font):
    return ui.text(name, value, pos, size, font, bold=True)


def touch_button(name, action, caption, pos, size, corner, font=28, icon=None):
    """A pedal or steering button; `icon` (a texture from tools/make_ui_icons.py) in place of
    the caption."""
    face = ([ui.image("Icon", (0, 0), (size[1] * 0.55, size[1] * 0.55), "#FFFFFFF2", sprite=icon)]
            if icon else [label("Label", caption, (0, 0), size, font)])
    if icon:
        face[0]["components"][1]["raycastTarget"] = False
    return {"name": name, "components": [
        ui.rect(pos, size, anchor=corner), {"type": "Image", "color": TOUCH},
        {"type": "TouchDriveButton", "action": action}],
        "children": face}


def pedals():
    """Gas, brake and handbrake at the bottom right, the same in every control mode."""
    return [touch_button("Gas", "Throttle", "GAS", (-110, 150), (150, 190), (1, 0)),
            touch_button("Brake", "Brake", "BRAKE", (-280, 120), (150, 130), (1, 0), 26),
            touch_button("Handbrake", "Handbrake", "HANDBRAKE", (-110, 330), (150, 90), (1, 0),
                         20)]


def dashboard():
    # At the top edge: the bottom belongs to the driving controls.
    return {"name": "Dashboard", "components": [
        ui.rect((0, -16), (260, 110), anchor=(0.5, 1), pivot=(0.5, 1)),
        {"type": "Image", "color": "#00000088"},
        {"type": "Dashboard", "speedLabel": "/Canvas/Dashboard/Speed",
         "gearLabel": "/Canvas/Dashboard/Gear"}],
        "children": [label("Speed", "0", (-40, 10), (160, 70), 56),
                     label("Unit", "km/h", (-40, -38), (160, 24), 18),
                     label("Gear", "N", (80, 0), (70, 70), 48)]}


def driving_controls():
    """The three mobile control modes; the panel shows the one the player chose."""
    root = "/Canvas/DrivingControls/"
    buttons = {"name": "Buttons", "children": [
        touch_button("Left", "SteerLeft", "LEFT", (110, 120), (150, 150), (0, 0),
                     icon="ArrowLeft"),
        touch_button("Right", "SteerRight", "RIGHT", (280, 120), (150, 150), (0, 0),
                     icon="ArrowRight")] + pedals()}
    wheel = {"name": "Wheel", "active": False, "children": [
        {"name": "SteeringWheel", "components": [
            # The wheel's picture turns with it (the control sets its rotation).
            ui.rect((190, 190), (280, 280), anchor=(0, 0)),
            {"type": "Image", "color": "#FFFFFFE6", "sprite": "SteeringWheel",
             "preserveAspect": True},
            {"type": "SteeringWheelControl", "maxAngle": 200}]}] + pedals()}
    tilt = {"name": "Tilt", "active": False, "children": pedals()}
    return {"name": "DrivingControls", "components": [
        ui.rect((0, 0), (0, 0), anchor=(0, 0), anchor_max=(1, 1), pivot=(0, 0)),
        {"type": "DrivingControlsPanel", "buttonsGroup": root + "Buttons",
         "wheelGroup": root + "Wheel", "tiltGroup": root + "Tilt"}],
        "children": [buttons, wheel, tilt]}


def test_track():
    canvas = {"name": "Canvas", "components": ui.canvas([])["components"],
              "children": [dashboard(), driving_controls()]}
    return {"objects": [
        {"name": "Sun", "rotation": [50, -30, 0],
         "components": [{"type": "Light", "intensity": 1.1, "shadows": "Soft"}]},
        {"name": "Main Camera", "tag": "MainCamera", "position": [-67, 2.4, -100],
         "components": [{"type": "Camera", "farClipPlane": 800, "clearFlags": "Skybox",
                         "backgroundColor": "#8CB4DC"},
                        {"type": "AudioListener"}, {"type": "DrivingCamera"}]},
        {"name": "Ground", "components": [{"type": "PlaneCollider"}, renderer("Plane", "Grass")],
         "scale": [60, 1, 60]},
        {"name": "Roads", "components": [
            {"type": "RoadNetwork", "roads": ROADS_FILE, "turnRadius": 7,
             "surfaceMaterial": "Asphalt", "markingMaterial": "LaneMarking"}]},
        sidewalks(),
        obstacles(),
        {"name": "Traffic", "components": [
            {"type": "TrafficSpawner",
             "carTemplates": ["TrafficCarBlue", "TrafficCarYellow", "TrafficCarWhite"],
             "carCount": 10, "spawnRadius": 240, "despawnRadius": 280, "minSpawnDistance": 25,
             "seed": 7}]},
        {"name": "Pedestrians", "components": [
            {"type": "PedestrianPopulation", "paths": SIDEWALKS_FILE,
             "templates": ["PedestrianMan", "PedestrianWoman"], "count": 16, "seed": 11}]},
        {"name": "PlayerSpawn", **SPAWN},
        {"template": "PlayerCar", "name": "PlayerCar", **SPAWN},
        canvas,
        ui.event_system(),
    ]}


def write_json(root, folder, name, data):
    os.makedirs(os.path.join(root, folder), exist_ok=True)
    with open(os.path.join(root, folder, name + ".json"), "w") as f:
        json.dump(data, f, indent=1)


def main(root=ASSETS):
    write_json(root, "resources", ROADS_FILE, road_graph())
    write_json(root, "resources", SIDEWALKS_FILE, sidewalk_paths())
    write_json(root, "scenes", "TestTrack", test_track())


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else ASSETS)

#!/usr/bin/env python3
"""Writes the endless run: the scene "Game" (assets/scenes/Game.json) with its first road
piece, the runner and the camera that follows it, and the road's templates: figure spawn maps
(RoadFigureMap0..3), obstacle spawn maps (RoadObstacleMap0..1), the figure (RoadFigure) and the
obstacle (RoadObstacle).

The runner is the vehicle of the character-and-vehicle demo: its driver sits in it, so the
follow camera tracks the vehicle; the vehicle's paraglider rises at speed, and the arrow keys
(the virtual axes) steer it a little.

It also writes "WorldTestGround", a bare ground where the world's scenarios find the props
with their plain settings (tests/scenarios/world/).

Run it after changing the layout; the output is committed and the same on every run:
    python3 tools/make_endless.py
"""
import json
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_pedestrians as people  # noqa: E402  the figures wear the city's people's shape
from scene_objects import obj  # noqa: E402

ASSETS = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "assets")
PIECE = 80          # metres of road per piece, along +X
ROAD_WIDTH = 12
FIGURE_MAPS = 4


def write(folder, name, data, indent=1):
    with open(os.path.join(ASSETS, folder, name + ".json"), "w") as f:
        json.dump(data, f, indent=indent)
        f.write("\n")


def material(name, color):
    write("materials", name, {"shader": "Standard", "colors": {"_Color": list(color) + [1]}},
          indent=None)
    return name




def mesh(name, position, size, mat, shape="Cube", rotation=None):
    return obj(name, [{"type": "MeshRenderer", "mesh": shape, "materials": [mat]}],
               position=position, scale=size, rotation=rotation)


def templates(rng):
    # Figure maps: more people on later pieces; points as direct children only.
    for m in range(FIGURE_MAPS):
        points = []
        for k in range(3 + 2 * m):
            x = rng.uniform(8, PIECE - 4)
            z = rng.choice([-1, 1]) * rng.uniform(1.5, ROAD_WIDTH / 2 - 0.8)
            points.append(obj("Spawn%d" % k, position=(x, 0, z)))
        write("templates", "RoadFigureMap%d" % m, obj("RoadFigureMap%d" % m, children=points))
    for m in range(2):
        points = [obj("Spawn%d" % k, position=(16 + 20 * k, 0.4, 2.5 - 2.5 * (k % 3)))
                  for k in range(3 + m)]
        write("templates", "RoadObstacleMap%d" % m, obj("RoadObstacleMap%d" % m,
                                                        children=points))
    figure = people.figure({"legs": "Trousers", "shirt": "ShirtRoad", "skin": "Skin"})
    write("templates", "RoadFigure", obj("RoadFigure", children=[figure]))
    # Laid on its side by the road's (90, 0, 0) turn: a log across the lane.
    write("templates", "RoadObstacle", obj("RoadObstacle", children=[
        mesh("Log", (0, 0, 0), (0.8, 1.6, 0.8), "RoadLog", "Cylinder")]))


def first_piece():
    """The piece placed in the scene: its own copy makes every later one."""
    stripes = [mesh("Stripe%d" % i, (5 + 10 * i, 0.03, 0), (5, 0.02, 0.25), "RoadStripe")
               for i in range(PIECE // 10)]
    return obj("Road", [{
        "type": "Road", "bornPoint": "/Road/BornPoint", "car": "/Runner",
        "zombieTemplate": "RoadFigure", "obstacleTemplate": "RoadObstacle",
        "ZombieSpawnMap": ["RoadFigureMap%d" % m for m in range(FIGURE_MAPS)],
        "ObstaclesSpawnMap": ["RoadObstacleMap0", "RoadObstacleMap1"]}], children=[
        mesh("Asphalt", (PIECE / 2, 0, 0), (PIECE, 0.04, ROAD_WIDTH), "Asphalt"),
        mesh("VergeN", (PIECE / 2, -0.01, ROAD_WIDTH / 2 + 15), (PIECE, 0.02, 30), "Grass"),
        mesh("VergeS", (PIECE / 2, -0.01, -ROAD_WIDTH / 2 - 15), (PIECE, 0.02, 30), "Grass"),
        mesh("Lamp", (PIECE / 2, 3, ROAD_WIDTH / 2 + 1), (0.2, 6, 0.2), "LampPole", "Cylinder"),
        obj("BornPoint", position=(PIECE, 0, 0)),
    ] + stripes)


def runner():
    wing_open = {"property": "localScale", "keys": [[0, 0.3, 0.3, 0.3], [0.8, 1, 1, 1]]}
    wing_folded = {"property": "localScale", "keys": [[0, 0.3, 0.3, 0.3]]}
    write("animations", "ParagliderRise", {"length": 0.8, "loop": False,
                                           "curves": [wing_open], "events": []})
    write("animations", "ParagliderFolded", {"length": 0.1, "loop": True,
                                             "curves": [wing_folded], "events": []})
    wing = obj("Paraglider", [
        {"type": "Animator", "defaultState": "Folded",
         "states": [{"name": "Folded", "clip": "ParagliderFolded"},
                    {"name": "Rise", "clip": "ParagliderRise"}],
         "transitions": [{"from": "Folded", "to": "Rise", "parameter": "Rise", "value": True},
                         {"from": "Rise", "to": "Folded", "parameter": "Rise", "value": False}]}],
        position=(0, 3.2, -0.6), children=[
        mesh("Canopy", (0, 0, 0), (5, 0.25, 1.6), "Canopy"),
        mesh("LineL", (-1.6, -1, 0), (0.05, 2, 0.05), "LampPole"),
        mesh("LineR", (1.6, -1, 0), (0.05, 2, 0.05), "LampPole")])
    # Faces +X, along the road.
    return obj("Runner", [
        {"type": "Runner", "speed": 0.01, "acceleration": 1},
        {"type": "ArcadeVehicle", "maxSpeed": 8, "turnRate": 8},
        {"type": "CarControl"},
        {"type": "Paraglider", "paraglider": "/Runner/Paraglider"},
    ], position=(2, 0.2, -2), rotation=(0, 90, 0), children=[
        mesh("Body", (0, 0.55, 0), (1.8, 0.7, 4.0), "RunnerPaint"),
        mesh("Cabin", (0, 1.15, -0.3), (1.5, 0.55, 2.0), "RunnerGlass"),
        wing,
    ])


def scene():
    return {"objects": [
        obj("Sun", [{"type": "Light", "intensity": 1.1, "shadows": "Soft"}],
            rotation=(50, -30, 0)),
        obj("Main Camera", [{"type": "Camera", "farClipPlane": 400, "clearFlags": "Skybox",
                             "backgroundColor": "#9DBEDD"},
                            {"type": "AudioListener"},
                            {"type": "FollowCamera", "target": "/Runner", "offset": [0, 6.5, -12],
                             "smoothing": 25}],
            position=(-8, 4, -2), tag="MainCamera"),
        obj("Ground", [{"type": "PlaneCollider"}], scale=(1000, 1, 1000)),
        first_piece(),
        runner(),
        # The driver sits in the runner; its seated pose may not move it.
        obj("Driver", [{"type": "WalkingCharacter", "startInVehicle": "/Runner"},
                       {"type": "Animator", "defaultState": "Seated",
                        "states": [{"name": "Seated"}]},
                       {"type": "RootMotionOff"},
                       {"type": "PlayerTracker", "camTarget": "/Main Camera",
                        "playerController": "/Driver"}], position=(2, 0.2, -2)),
        # A trophy on the start line that the right mouse button turns, as in a showcase.
        obj("Trophy", [{"type": "Rotate", "speed": 2, "camera": "/TrophyLens"}],
            position=(6, 0.5, 8), children=[
            mesh("Cup", (0, 0.8, 0), (0.9, 1.2, 0.9), "RunnerPaint", "Cylinder"),
            mesh("Base", (0, 0.1, 0), (1.4, 0.2, 1.4), "LampPole")]),
        obj("TrophyLens", position=(6, 2, 4)),
    ]}


def test_ground():
    """The props with their plain settings, and the inputs they must survive."""
    write("templates", "RoadEmptyMap", obj("RoadEmptyMap"))
    return {"objects": [
        obj("Main Camera", [{"type": "Camera", "farClipPlane": 200}], tag="MainCamera"),
        obj("OscillatorPlain", [{"type": "Oscillate"}]),
        obj("OscillatorStill", [{"type": "Oscillate", "TimeToMoveBetweenPoints": 0}],
            position=(5, 1, 5)),
        obj("WallStill", [{"type": "MovingWall", "PointA": "/WallStill/A",
                           "PointB": "/WallStill/B", "MoveSpeed": 0, "DelayAfterLoop": 1}],
            position=(-5, 1, 5), children=[obj("A", position=(0, 0, 0)),
                                           obj("B", position=(4, 0, 0))]),
        obj("HammerPlain", [{"type": "Hammer", "angle": 90, "speed": 1.5}], position=(10, 5, 0),
            children=[obj("Head", position=(0, -4, 0))]),
        obj("Fading", [{"type": "AutoDestroy"}]),
        # A one-shot effect as the game leaves them: its burst plays, then the object goes.
        obj("Sparks", [{"type": "ParticleDestroy", "lifeTime": 1},
                       {"type": "ParticleSystem", "burstOnce": True, "burstCount": 30,
                        "spread": 0, "burstHeight": 1, "startSpeed": 3, "speedJitter": 1,
                        "gravity": 6, "lifetime": 0.8, "size": 0.2,
                        "colors": [[1, 0.8, 0.3, 1]], "seed": 5}]),
        obj("RoadWithoutEnd", [{"type": "Road", "ZombieSpawnMap": ["RoadFigureMap0"],
                                "zombieTemplate": "RoadFigure"}], position=(0, 0, 40)),
        obj("RoadEmpty", [{"type": "Road", "bornPoint": "/RoadEmpty/End",
                           "ZombieSpawnMap": ["RoadEmptyMap"], "zombieTemplate": "RoadFigure"}],
            position=(0, 0, 60), children=[obj("End", position=(80, 0, 0))]),
        obj("VehicleScan", [{"type": "TrafficHandler", "HandleVehicles": True, "Radius": 50,
                             "VehiclesLayer": 256}]),
        # On the traffic's layer in view: a kerb stone without the hiding rule, and a van
        # hidden before the first frame.
        {"name": "KerbStone", "layer": 8, "position": [0, 0, 20],
         "components": [{"type": "BoxCollider"}]},
        {"name": "Van", "layer": 8, "position": [3, 0, 20],
         "components": [{"type": "BoxCollider"},
                        {"type": "HideVehicle", "myRoot": "/Van/Body", "isHidden": True}],
         "children": [obj("Body", active=False)]},
        {"name": "VanWithoutBody", "layer": 8, "position": [-3, 0, 20],
         "components": [{"type": "BoxCollider"}, {"type": "HideVehicle"}]},
    ]}


def main():
    rng = random.Random(1861)
    material("ShirtRoad", (0.35, 0.45, 0.25))
    material("RoadLog", (0.45, 0.30, 0.16))
    material("RoadStripe", (0.95, 0.95, 0.9))
    material("RunnerPaint", (0.9, 0.35, 0.08))
    material("RunnerGlass", (0.2, 0.28, 0.35))
    material("Canopy", (0.95, 0.2, 0.45))
    templates(rng)
    write("scenes", "Game", scene(), indent=None)
    write("scenes", "WorldTestGround", test_ground(), indent=None)


if __name__ == "__main__":
    if len(sys.argv) > 1:
        ASSETS = sys.argv[1]
    main()

"""The living city's layout, called by tools/make_city.py: what the world's components need on
the cars and in the scene "Gameplay": the pedestrians' rules and the damage flash, traffic that
hides far away, and in the open city moving walls, zero-gravity zones, oscillators, pendulum
hammers, knock-down poles, windmills and turning signs, exhaust flashes and the start-up light
on every car.

make_city.py calls fit_cars() on its car templates and furnish() on its scene objects.
"""
import json
import math
import os

import make_sounds as snd
from scene_objects import obj, r3

ASSETS = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "assets")
LAYER_TRAFFIC = 8
TRAFFIC_TEMPLATES = ["TrafficCarBlue", "TrafficCarYellow", "TrafficCarWhite"]

# The city's grid, as make_city.py lays it: road centre lines every 140 m from -490.
PITCH = 140
HALF = 490
LANE = 3.5


def line(i):
    return -HALF + i * PITCH


# The obstacle avenue: the east-west road on line 4, from line 3 to line 4 (x -70 .. 70), one
# block north of where the player starts, and the north-south road on line 5 (z -70 .. 70).
AVENUE_Z = line(4)
SIDE_ROAD_X = line(5)


def write_json(folder, name, data, indent=None):
    path = os.path.join(ASSETS, folder, name + ".json")
    with open(path, "w") as f:
        json.dump(data, f, indent=indent)
        if indent:
            f.write("\n")


def material(name, color, alpha=1.0, shader="Standard", emission=0):
    data = {"shader": shader, "colors": {"_Color": [round(c, 3) for c in color] + [alpha]}}
    if emission:
        data["floats"] = {"_Emission": emission}
    write_json("materials", name, data)
    return name


def sparks(name, colours, count, speed, lifetime, size, **settings):
    """A particle emitter (platform/render/ParticleSystem.h): one burst of `count` particles
    from the object's own point, unless `settings` say otherwise."""
    system = {"type": "ParticleSystem", "burstCount": count, "spread": 0, "burstHeight": 0,
              "startSpeed": speed, "speedJitter": speed * 0.6, "lifetime": lifetime,
              "size": size, "colors": [list(c) + [1] for c in colours], "burstOnce": True}
    system.update(settings)
    return obj(name, [system])


FLAME_COLOURS = [(1.0, 0.55, 0.12), (1.0, 0.78, 0.25), (1.0, 0.35, 0.08)]
SPARK_COLOURS = [(1.0, 0.85, 0.45), (1.0, 0.65, 0.2), (1.0, 1.0, 0.85)]
FIELD_COLOURS = [(0.35, 0.85, 1.0), (0.6, 0.95, 1.0), (0.75, 0.6, 1.0)]






def mesh(name, position, size, mat, shape="Cube", rotation=None, shadows=True):
    r = {"type": "MeshRenderer", "mesh": shape, "materials": [mat]}
    if not shadows:
        r["castShadows"] = False
    return obj(name, [r], position=position, scale=size, rotation=rotation)


def materials():
    material("WallStripes", (0.95, 0.55, 0.10))
    material("HammerHead", (0.55, 0.10, 0.10))
    material("HammerChain", (0.25, 0.25, 0.28))
    material("Gantry", (0.32, 0.34, 0.38))
    material("OscillatorBlock", (0.15, 0.45, 0.85))
    # The zone's posts glow; its field adds light, so it reads as a volume from outside and in.
    material("ZeroGravityFrame", (0.35, 0.85, 1.0), emission=1.2)
    material("ZeroGravityField", (0.3, 0.8, 1.0), 0.2, shader="Unlit/Additive", emission=0.6)
    material("PoleStripes", (0.95, 0.95, 0.95))
    material("WindmillTower", (0.92, 0.90, 0.86))
    material("WindmillBlade", (0.80, 0.22, 0.16))
    material("SignFace", (0.95, 0.80, 0.15))
    material("ExhaustFlash", (1.0, 0.55, 0.12), emission=1.5)


def sounds():
    snd.write("KnockDown", snd.kick(), peak=0.8)
    snd.write("Thud", snd.lowpass(snd.kick() + snd.kick(), 0.3), peak=0.6)


# ------------------------------------------------------------------ cars

def fit_cars(names):
    """Every player car: the game's car component with its kill sounds, an exhaust flash at the
    tail that the gear changes show, and a start-up light switched off a second after the car
    appears."""
    for name in names:
        path = os.path.join(ASSETS, "templates", name + ".json")
        car = json.load(open(path))
        root = "/" + car["name"]
        box = next(c for c in car["components"] if c["type"] == "BoxCollider")
        tail = box.get("center", [0, 0, 0])[2] - box["size"][2] / 2
        car["components"] += [
            {"type": "CarController", "explo": "KnockDown", "bum": "Thud"},
            {"type": "ExhaustEffect", "Exhaust": root + "/ExhaustFlash"},
            {"type": "LightScriptForCar", "customlight": root + "/StartupLight"},
            # Sparks where a knock hard enough for the HUD's damage flash meets the car.
            {"type": "ParticleSystem", "burstOnEnable": False, "burstOnce": True,
             "burstOnHit": True, "hitSpeed": 7, "burstCount": 50, "spread": 0, "burstHeight": 0,
             "startSpeed": 4, "speedJitter": 3, "startVelocity": [0, 2, 0], "gravity": 9.8,
             "lifetime": 0.6, "size": 0.18, "colors": [list(c) + [1] for c in SPARK_COLOURS],
             "seed": 7},
        ]
        car["children"] += [
            obj("ExhaustFlash", position=(0.45, 0.35, tail - 0.15), children=[
                mesh("Flame", (0, 0, -0.12), (0.22, 0.22, 0.4), "ExhaustFlash", "Sphere",
                     shadows=False),
                obj("Glow", [{"component": "Light", "type": "Point", "color": "#FF8C1F",
                              "intensity": 2.5, "range": 4}]),
                # Flames thrown backwards out of the pipe, moving with the car.
                sparks("Flames", FLAME_COLOURS, 30, 0.8, 0.45, 0.22, followEmitter=True,
                       startVelocity=[0, 0.3, -4], gravity=-1, seed=3),
            ]),
            obj("StartupLight", [{"component": "Light", "type": "Point", "color": "#FFF2CC",
                                  "intensity": 3, "range": 12}], position=(0, 2.5, 0)),
        ]
        write_json("templates", name, car, indent=1)


def fit_traffic(objects):
    """Each of the spawner's traffic cars hides its model when far from the player; its body
    and box collider stay outside, so the scene's scan can still find it and show it again."""
    spawner = next(c for c in find(objects, "Traffic")["components"]
                   if c["type"] == "TrafficSpawner")
    for name in spawner["carTemplates"]:
        path = os.path.join(ASSETS, "templates", name + ".json")
        car = json.load(open(path))
        car["components"] = [c for c in car["components"] if c["type"] != "HideVehicle"]
        car["components"].append({"type": "HideVehicle", "clearDistance": 150,
                                  "myRoot": "/%s/Model" % car["name"]})
        write_json("templates", name, car, indent=1)


# ------------------------------------------------------------------ the HUD

def damage_flash(objects):
    """The HUD's red flash on a hard knock: an animator whose "GotHit" plays the flash clip,
    which ends by calling DamageUIAnimator.StopAnim."""
    write_json("animations", "DamageFlash", {
        "length": 0.6, "loop": False,
        "curves": [{"property": "Image.color",
                    "keys": [[0, 0.75, 0.06, 0.06, 0.0], [0.08, 0.75, 0.06, 0.06, 0.55],
                             [0.6, 0.75, 0.06, 0.06, 0.0]]}],
        "events": [{"time": 0.6, "call": "DamageUIAnimator.StopAnim"}]}, indent=1)
    write_json("animations", "DamageIdle", {
        "length": 0.1, "loop": True,
        "curves": [{"property": "Image.color", "keys": [[0, 0.75, 0.06, 0.06, 0.0]]}],
        "events": []}, indent=1)
    node = find(objects, "Canvas/DamageAnim")
    node.pop("active", None)
    node["components"] = [c for c in node["components"]
                          if c["type"] not in ("Animator", "DamageUIAnimator")]
    node["components"] += [
        {"type": "Animator", "defaultState": "Idle",
         "states": [{"name": "Idle", "clip": "DamageIdle"}, {"name": "Hit", "clip": "DamageFlash"}],
         "transitions": [
             {"from": "Idle", "to": "Hit", "parameter": "GotHit", "value": True},
             {"from": "Hit", "to": "Idle", "parameter": "GotHit", "value": False}]},
        {"type": "DamageUIAnimator"},
    ]


def find(objects, path):
    names = path.split("/")
    nodes = objects
    node = None
    for name in names:
        node = next(o for o in nodes if o["name"] == name)
        nodes = node.get("children", [])
    return node


# ------------------------------------------------------------------ the open city

def moving_wall(name, a, b, size, seconds, rest):
    return obj(name, children=[
        obj("PointA", position=a), obj("PointB", position=b),
        obj("Wall", [{"type": "Rigidbody", "isKinematic": True, "useGravity": False},
                     {"type": "BoxCollider"},
                     {"type": "MeshRenderer", "mesh": "Cube", "materials": ["WallStripes"]},
                     {"type": "MovingWall", "PointA": "/WorldObstacles/%s/PointA" % name,
                      "PointB": "/WorldObstacles/%s/PointB" % name, "MoveSpeed": seconds,
                      "DelayAfterLoop": rest}], position=a, scale=size),
    ])


def oscillator(name, start, end, seconds, kind):
    return obj(name, [{"type": "Rigidbody", "isKinematic": True, "useGravity": False},
                      {"type": "BoxCollider"},
                      {"type": "MeshRenderer", "mesh": "Cube", "materials": ["OscillatorBlock"]},
                      {"type": "Oscillate", "StartPosition": r3(start), "EndPosition": r3(end),
                       "TimeToMoveBetweenPoints": seconds, "MovementType": kind}],
               position=start, scale=(2.2, 1.6, 2.2))


def hammer(name, x, delay):
    """A pendulum hung from a gantry over the avenue, swinging across it."""
    top = 8.5
    return obj(name, position=(x, 0, AVENUE_Z), children=[
        mesh("PostN", (0, top / 2, LANE * 2 + 1), (0.5, top, 0.5), "Gantry"),
        mesh("PostS", (0, top / 2, -LANE * 2 - 1), (0.5, top, 0.5), "Gantry"),
        mesh("Beam", (0, top, 0), (0.5, 0.5, LANE * 4 + 2.5), "Gantry"),
        obj("Pivot", [{"type": "Hammer", "angle": 70, "speed": 1.5, "startDelay": delay}],
            position=(0, top, 0), children=[
            mesh("Chain", (0, -3, 0), (0.15, 6, 0.15), "HammerChain", "Cylinder"),
            obj("Head", [{"type": "Rigidbody", "isKinematic": True, "useGravity": False},
                         {"type": "BoxCollider"},
                         {"type": "MeshRenderer", "mesh": "Cylinder", "materials": ["HammerHead"]}],
                position=(0, -6.6, 0), rotation=(90, 0, 0), scale=(1.6, 1.2, 1.6)),
        ]),
    ])


def zero_gravity_zone(name, centre, size, forward, upward):
    sx, sy, sz = size
    frame = []
    for i, (dx, dz) in enumerate(((1, 1), (1, -1), (-1, 1), (-1, -1))):
        frame.append(mesh("Post%d" % i, (dx * sx / 2, sy / 2, dz * sz / 2), (0.25, sy, 0.25),
                          "ZeroGravityFrame", shadows=False))
    for i, dz in enumerate((1, -1)):
        frame.append(mesh("Top%d" % i, (0, sy, dz * sz / 2), (sx, 0.2, 0.2),
                          "ZeroGravityFrame", shadows=False))
    for i, dx in enumerate((1, -1)):
        frame.append(mesh("Side%d" % i, (dx * sx / 2, sy, 0), (0.2, 0.2, sz),
                          "ZeroGravityFrame", shadows=False))
    frame.append(mesh("Field", (0, sy / 2, 0), size, "ZeroGravityField", shadows=False))
    # Motes drifting up through the field, never quite falling.
    frame.append(sparks("Motes", FIELD_COLOURS, 10, 0.35, 3, 0.3, burstOnce=False,
                        burstInterval=0.25, spread=min(sx, sz) / 2 - 1, burstHeight=sy * 0.3,
                        gravity=-0.4, seed=len(name)))
    return obj(name, [{"type": "BoxCollider", "isTrigger": True, "center": [0, sy / 2, 0],
                       "size": r3(size)},
                      {"type": "NoGravityZone", "zeroGravityForwardForce": forward,
                       "zeroGravityUpwardForce": upward}], frame, position=centre)


def poles(name, x, z0, count):
    """Knock-down poles: the player car hitting one sounds it and it is gone 6 s later."""
    kids = []
    for i in range(count):
        path = "/WorldObstacles/%s/Pole%d" % (name, i)
        kids.append(obj("Pole%d" % i, [{"type": "Rigidbody", "mass": 25},
                                       {"type": "BoxCollider", "center": [0, 1, 0],
                                        "size": [0.3, 2, 0.3]},
                                       {"type": "AudioSource", "clip": "PoleHit",
                                        "playOnAwake": False,
                                        "outputAudioMixerGroup": "GameMixer/Master/Effects"},
                                       {"type": "DestructiblePole", "aud": path, "rb": path}],
                        position=(x, 0, z0 + i * 1.4), children=[
            mesh("Stripes", (0, 1, 0), (0.3, 1, 0.3), "PoleStripes", "Cylinder")]))
        kids[-1]["components"].append(pole_chips(i))
    return obj(name, children=kids)


def pole_chips(seed):
    """Splinters off a pole the moment something runs into it."""
    return {"type": "ParticleSystem", "burstOnEnable": False, "burstOnce": True,
            "burstOnHit": True, "hitSpeed": 2, "burstCount": 24, "spread": 0, "burstHeight": 0,
            "startSpeed": 3, "speedJitter": 2, "startVelocity": [0, 3, 0], "gravity": 9.8,
            "lifetime": 0.8, "size": 0.16, "colors": [[1, 1, 1, 1], [0.95, 0.3, 0.2, 1]],
            "seed": 11 + seed}


def windmill(name, position, yaw):
    return obj(name, position=position, rotation=(0, yaw, 0), children=[
        mesh("Tower", (0, 5, 0), (1.2, 5, 1.2), "WindmillTower", "Cylinder"),
        # The rotor's up axis points along the wind, so turning about it spins the blades.
        obj("Rotor", [{"type": "wind_rot"}], position=(0, 10, 0.8), rotation=(90, 0, 0),
            children=[mesh("Blade%d" % i, (0, 0, 0), (0.5, 0.1, 8), "WindmillBlade",
                           rotation=(0, i * 60, 0)) for i in range(3)]),
    ])


def signs():
    return obj("TurningSigns", children=[
        # A board that always faces the camera, one that faces the camera's way, and one that
        # looks where the player car is heading.
        obj("WelcomeBoard", [{"type": "lookAt", "player": "/Main Camera"}],
            position=(-20, 4, AVENUE_Z + 10), children=[
                mesh("Face", (0, 0, 0), (4, 2, 0.1), "SignFace", shadows=False)]),
        obj("ObstacleBoard", [{"type": "LookAt", "target": "/Main Camera"}],
            position=(20, 4, AVENUE_Z - 10), children=[
                mesh("Face", (0, 0, 0), (4, 2, 0.1), "SignFace", shadows=False)]),
        obj("HeadingArrow", [{"type": "ImageLookAt"}], position=(0, 6, 0), children=[
            mesh("Shaft", (0, 0, 0), (0.3, 0.3, 2.4), "SignFace", shadows=False),
            mesh("Tip", (0, 0, 1.4), (0.9, 0.3, 0.9), "SignFace", rotation=(0, 45, 0),
                 shadows=False)]),
    ])


def obstacles():
    az = AVENUE_Z
    lane_n, lane_s = az + LANE / 2, az - LANE / 2
    return obj("WorldObstacles", children=[
        # A wall stepping between the two lanes, and one rising out of the road.
        moving_wall("MovingWallLanes", (-45, 1.25, lane_s), (-45, 1.25, lane_n), (0.8, 2.5, 3.3),
                    2, 1),
        moving_wall("MovingWallRising", (-30, -1.4, az), (-30, 1.2, az), (0.8, 2.4, 7), 1.5, 2),
        oscillator("OscillatorAcross", (-12, 0.8, az - 5), (-12, 0.8, az + 5), 1.6, "Sawtooth"),
        oscillator("OscillatorSwing", (-2, 0.8, az - 5), (-2, 0.8, az + 5), 2.2, "Sine"),
        hammer("HammerA", 14, 0), hammer("HammerB", 24, 0.7), hammer("HammerC", 34, 1.4),
        zero_gravity_zone("ZeroGravityAvenue", (55, 0, az), (16, 8, 7.5), 6, 3),
        zero_gravity_zone("ZeroGravitySideRoad", (SIDE_ROAD_X, 0, 0), (7.5, 8, 18), 4, 4),
        poles("KnockDownPoles", SIDE_ROAD_X - 2.8, 30, 5),
        windmill("WindmillPark", (-30, 0.15, -30), 40),
        windmill("WindmillParkEast", (30, 0.15, 30), 220),
        signs(),
    ])


# ------------------------------------------------------------------ the scene

def furnish(objects):
    materials()
    sounds()
    fit_traffic(objects)
    damage_flash(objects)
    handler = find(objects, "TrafficHandler")
    # One scan round the middle of the city reaches every street.
    handler["components"] = [{"type": "TrafficHandler", "HandleVehicles": True, "Radius": 720,
                              "VehiclesLayer": 1 << LAYER_TRAFFIC}]
    find(objects, "Pedestrians")["components"].append({"type": "IgnoreBoundries_forPedestrians"})
    find(objects, "Traffic")["components"].append({"type": "IgnoreBoundries_forTrafficVehicles"})
    zero = find(objects, "Gameplay/Audio/NoGravity")["components"][0]
    zero.update({"clip": "Whoosh", "loop": True})
    objects.insert(len(objects) - 3, obstacles())

#!/usr/bin/env python3
"""Writes the templates the scenes instantiate (assets/templates/*.json) and the materials they
and the test ground paint with (assets/materials/*.json), from the description below.

The output is committed and the same on every run:
    python3 tools/make_templates.py [ASSETS_DIR]
ASSETS_DIR (default: the repository's assets/) is the folder the files are written into.
"""
import json
import os
import sys

ASSETS = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets"))

# name: RGBA, each 0..1
MATERIALS = {
    "Asphalt": [0.22, 0.22, 0.24, 1],
    "CarLight": [1.0, 0.95, 0.75, 1],
    "CarPaintBlue": [0.12, 0.3, 0.75, 1],
    "CarPaintRed": [0.78, 0.1, 0.08, 1],
    "CarPaintWhite": [0.9, 0.9, 0.88, 1],
    "CarPaintYellow": [0.95, 0.75, 0.1, 1],
    "CarWindow": [0.12, 0.16, 0.2, 1],
    "Concrete": [0.55, 0.55, 0.55, 1],
    "Crate": [0.6, 0.42, 0.22, 1],
    "GateMarker": [0.2, 0.8, 0.3, 0.5],
    "Grass": [0.28, 0.5, 0.22, 1],
    "LaneMarking": [0.95, 0.95, 0.9, 1],
    "Ramp": [0.85, 0.55, 0.15, 1],
    "ShirtGreen": [0.2, 0.55, 0.3, 1],
    "ShirtPurple": [0.5, 0.25, 0.6, 1],
    "Sidewalk": [0.62, 0.6, 0.56, 1],
    "Skin": [0.87, 0.68, 0.55, 1],
    "Trousers": [0.18, 0.2, 0.3, 1],
    "Tyre": [0.08, 0.08, 0.08, 1],
}

# The traffic's colours: a template each, the one traffic car repainted.
TRAFFIC_PAINTS = ["Blue", "White", "Yellow"]

# ------------------------------------------------------------------ the cars

# Both kinds of car share one body: a box of a chassis, a cabin, a roof and four wheels.
CAR_BODY = {"type": "Rigidbody", "mass": 1200, "centerOfMass": [0, 0.45, 0.05],
            "angularDrag": 0.1}
CAR_COLLIDER = {"type": "BoxCollider", "center": [0, 0.78, 0], "size": [1.8, 0.86, 4.2]}

PLAYER_DRIVE = {
    "torqueCurveRpm": [1000, 2000, 3000, 4000, 5000, 6000, 7000],
    "torqueCurveNm": [170, 220, 260, 280, 275, 255, 215],
    "idleRpm": 900, "maxRpm": 7000, "gearRatios": [3.4, 2.1, 1.45, 1.1, 0.88, 0.74],
    "reverseRatio": 3.2, "finalDrive": 3.9, "shiftUpRpm": 6000, "shiftDownRpm": 2800,
    "shiftTime": 0.25, "brakeForce": 9500, "handbrakeForce": 7000, "maxSteerAngle": 32,
    "highSpeedSteerAngle": 7, "steerEaseSpeed": 160, "steerRate": 140, "airDrag": 0.42,
    "rollingResistance": 0.12, "heatRate": 0.06, "coolRate": 0.08,
}

# The traffic drives gentler cars: less torque, five gears, front-wheel drive.
TRAFFIC_DRIVE = {
    "torqueCurveRpm": [1000, 2500, 4000, 5500, 6500],
    "torqueCurveNm": [140, 180, 200, 190, 160],
    "idleRpm": 800, "maxRpm": 6500, "gearRatios": [3.5, 2.2, 1.5, 1.1, 0.9],
    "reverseRatio": 3.3, "finalDrive": 4.1, "shiftUpRpm": 5200, "shiftDownRpm": 2300,
    "shiftTime": 0.3, "brakeForce": 11000, "handbrakeForce": 6000, "maxSteerAngle": 35,
    "highSpeedSteerAngle": 10, "steerEaseSpeed": 120, "steerRate": 120, "airDrag": 0.45,
}

WHEEL = {"radius": 0.34, "suspensionRestLength": 0.25, "suspensionStiffness": 35,
         "suspensionDamping": 4.5, "suspensionCompression": 3.0, "maxSuspensionTravel": 0.35,
         "frictionSlip": 2.2, "rollInfluence": 0.1}

# name, position, front (steers), left
WHEELS = [("WheelFL", [-0.82, 0.34, 1.35], True), ("WheelFR", [0.82, 0.34, 1.35], True),
          ("WheelRL", [-0.82, 0.34, -1.3], False), ("WheelRR", [0.82, 0.34, -1.3], False)]


def mesh(name, position, scale, shape, material):
    return {"name": name, "position": position, "scale": scale,
            "components": [{"type": "MeshRenderer", "mesh": shape, "materials": [material]}]}


def wheel(name, position, front, rear_drive, model_path):
    driven = not front if rear_drive else front
    component = {"type": "VehicleWheel", **WHEEL, "steers": front, "driven": driven,
                 "handbrake": not front, "visual": model_path + "/" + name + "/Hub"}
    tyre = mesh("Tyre", [0, 0, 0], [0.68, 0.12, 0.68], "Cylinder", "Tyre")
    tyre["rotation"] = [0, 0, 90]  # the cylinder stands on its end; the tyre rolls on its side
    return {"name": name, "position": position, "components": [component],
            "children": [{"name": "Hub", "children": [tyre]}]}


def car_parts(paint, rear_drive, model_path):
    """The visible car and its wheels; the wheels' visuals are named by their scene path."""
    return [
        mesh("Body", [0, 0.62, 0], [1.8, 0.5, 4.2], "Cube", paint),
        mesh("Cabin", [0, 1.08, -0.3], [1.6, 0.46, 2.1], "Cube", "CarWindow"),
        mesh("Roof", [0, 1.33, -0.35], [1.5, 0.06, 1.8], "Cube", paint),
        mesh("HeadlightL", [-0.6, 0.7, 2.1], [0.35, 0.14, 0.04], "Cube", "CarLight"),
        mesh("HeadlightR", [0.6, 0.7, 2.1], [0.35, 0.14, 0.04], "Cube", "CarLight"),
    ] + [wheel(name, position, front, rear_drive, model_path)
         for name, position, front in WHEELS]


def player_car():
    """The player's car: rear-wheel drive, the handbrake on the rear wheels, an engine sound."""
    name = "PlayerCar"
    controller = {"type": "PlayerCarController", **PLAYER_DRIVE, "engineSound": "/" + name}
    engine = {"type": "AudioSource", "loop": True, "playOnAwake": False, "volume": 0.6,
              "spatialBlend": 1, "clip": "EngineHum"}
    return {"name": name, "tag": "Player",
            "components": [dict(CAR_BODY), dict(CAR_COLLIDER), controller, engine],
            "children": car_parts("CarPaintRed", True, "/" + name)}


def traffic_car():
    """The traffic's car, on the traffic's layer; its parts sit under "Model". Painted blue:
    the colour variants below repaint it."""
    name = "TrafficCar"
    return {"name": name, "layer": 8,
            "components": [dict(CAR_BODY), dict(CAR_COLLIDER),
                           {"type": "TrafficCar", **TRAFFIC_DRIVE}],
            "children": [{"name": "Model",
                          "children": car_parts("CarPaintBlue", False, "/" + name + "/Model")}]}


def traffic_variant(colour):
    """The traffic car in one colour: the same template with its painted parts repainted."""
    paint = {"set": {"MeshRenderer.materials": ["CarPaint" + colour]}}
    return {"template": "TrafficCar", "name": "TrafficCar" + colour,
            "overrides": {"Model/Body": paint, "Model/Roof": paint}}


# ------------------------------------------------------------------ the pedestrians

# The pedestrians (articulated figures) and their ragdolls: tools/make_pedestrians.py.


# ------------------------------------------------------------------ writing

def write_template(root, template):
    folder = os.path.join(root, "templates")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, template["name"] + ".json"), "w") as f:
        json.dump(template, f, indent=1)


# Ground materials tile a texture across the world, one copy every so many metres.
GROUND_TEXTURES = {"Asphalt": ("GroundAsphalt", 4), "Grass": ("GroundGrass", 6),
                   "Sidewalk": ("GroundSidewalk", 2)}


def write_material(root, name, color):
    folder = os.path.join(root, "materials")
    os.makedirs(folder, exist_ok=True)
    material = {"shader": "Standard", "colors": {"_Color": color}}
    if name in GROUND_TEXTURES:
        texture, tile = GROUND_TEXTURES[name]
        material["textures"] = {"_MainTex": texture}
        material["floats"] = {"_TileSize": tile}
    with open(os.path.join(folder, name + ".json"), "w") as f:
        f.write(json.dumps(material) + "\n")


def main(root=ASSETS):
    for name, color in MATERIALS.items():
        write_material(root, name, color)
    write_template(root, player_car())
    write_template(root, traffic_car())
    for colour in TRAFFIC_PAINTS:
        write_template(root, traffic_variant(colour))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else ASSETS)

"""The main menu's backdrop: a street corner of the city at golden hour with two of the cars
parked on it, seen by a camera that circles them slowly behind the menu's buttons.

Used by tools/make_scenes.py; it only names models and materials the city's scripts make.
"""
from scene_objects import obj

# The camera hangs off a pivot that turns a twentieth of a degree a frame (a full turn in
# about two minutes at 60 frames a second): slow enough not to pull the eye from the menu.
PIVOT = (0.0, 0.0, 0.0)
PITCH = 140                 # the city's road spacing
KERB = 3.5                  # a road's half width
JUNCTION = (-70.0, -70.0)   # the city's junction of its fourth roads each way
CAMERA = (0.0, 2.6, -11.0)
CAMERA_PITCH = 7


def thing(name, components=(), children=(), model=None, **keys):
    o = obj(name, components, children, **keys)
    if model:
        o["model"] = model
    return o


def plane(name, material, position, scale):
    return thing(name, [{"type": "MeshRenderer", "mesh": "Plane", "materials": [material],
                         "castShadows": False}], position=position, scale=scale, static=True)


def backdrop():
    """The objects of the backdrop, in drawing order of importance: light, camera, ground,
    road, houses and the cars."""
    sun = thing("MenuSun", [{"component": "Light", "type": "Directional", "intensity": 1.2,
                             "shadows": "Soft", "color": "#FFE9CF"}], rotation=(42, -120, 0))
    camera = thing("MenuCamera", [{"type": "Camera", "fieldOfView": 48, "clearFlags": "Skybox",
                                   "backgroundColor": "#9DBEDD", "farClipPlane": 400}],
                   position=CAMERA, rotation=(CAMERA_PITCH, 0, 0))
    pivot = thing("MenuCameraPivot", [{"type": "wind_rot"}], children=[camera],
                  position=PIVOT, rotation=(0, 215, 0))
    ground = [
        plane("MenuGrass", "Grass", (0, -0.02, 0), (40, 1, 40)),
        plane("MenuRoadNS", "Asphalt", (0, 0, 0), (0.7, 1, 40)),
        plane("MenuRoadEW", "Asphalt", (0, 0.004, 0), (40, 1, 0.7)),
        plane("MenuLineNS", "LaneMarking", (0, 0.01, 30), (0.015, 1, 2.2)),
        plane("MenuLineNS2", "LaneMarking", (0, 0.01, -30), (0.015, 1, 2.2)),
        plane("MenuLineEW", "LaneMarking", (30, 0.01, 0), (2.2, 1, 0.015)),
        plane("MenuLineEW2", "LaneMarking", (-30, 0.01, 0), (2.2, 1, 0.015)),
    ]
    # The four blocks round the city's central junction, with their pavements, moved so that the
    # junction sits at the origin (a block's model is in the city's own coordinates).
    shift = (-JUNCTION[0], 0, -JUNCTION[1])
    houses = []
    for block in ("2_2", "3_2", "2_3", "3_3"):
        c, r = (int(v) for v in block.split("_"))
        x0, z0 = JUNCTION[0] + (c - 3) * PITCH + KERB, JUNCTION[1] + (r - 3) * PITCH + KERB
        size = PITCH - 2 * KERB
        houses.append(thing("MenuPavement" + block,
                            [{"type": "MeshRenderer", "mesh": "Cube", "materials": ["Kerb"],
                              "castShadows": False}],
                            position=(x0 + size / 2 + shift[0], 0.075, z0 + size / 2 + shift[2]),
                            scale=(size, 0.15, size), static=True))
    # The town's houses are one model in the city's coordinates: the streets beyond the four
    # blocks show their houses too, fading into the haze.
    houses.append(thing("MenuHouses", position=shift, static=True, model="city/Houses"))
    cars = [thing("MenuCarFront", position=(1.6, 0, 0.8), rotation=(0, 20, 0),
                  model="cars/Supercar"),
            thing("MenuCarBack", position=(-1.9, 0, 5.5), rotation=(0, 180, 0),
                  model="cars/Coupe")]
    return [sun, pivot] + ground + houses + cars

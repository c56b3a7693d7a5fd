"""The missions laid over the city (called by make_city.py while it writes "Gameplay"): the
checkpoint runs with their start points, gates and start positions; the stunt courses offered
by the destruction start points, with ramps, jumps, narrow passes, respawn points, reset zones
and a finish with fireworks; knock-down poles along a few streets; the direction arrow; and the
mission parts of the HUD (the start and result panels' buttons, the countdown displays that
hide themselves, the cover that fades in and out).

The description is the three lists below; mission roots and courses go into the scene in the
order of their lists, which are the mission indices the start points carry.
"""
import math
import os

# ------------------------------------------------------------------ the description

# A road point: (column, row, "E" or "N", t along the road from that grid node, travel) where
# travel +1 drives east / north and -1 west / south, in the right-hand lane.
CHECKPOINT_MISSIONS = [
    # The first one is short: three gates round two corners near the spawn.
    {"name": "MissionDowntown", "start": (4, 3, "E", 0.45, 1), "from": (4, 3, "E", 0.75, 1),
     "checkpoints": [(5, 3, "N", 0.5, 1), (5, 4, "E", 0.5, 1), (6, 4, "N", 0.5, 1)]},
    {"name": "MissionNorthWest", "start": (2, 4, "N", 0.45, 1), "from": (2, 4, "N", 0.75, 1),
     "checkpoints": [(2, 5, "N", 0.5, 1), (1, 6, "E", 0.5, -1), (1, 6, "N", 0.5, 1),
                     (0, 7, "E", 0.5, -1), (0, 6, "N", 0.5, -1)]},
    {"name": "MissionSouthEast", "start": (4, 1, "E", 0.45, 1), "from": (4, 1, "E", 0.75, 1),
     "checkpoints": [(5, 1, "E", 0.5, 1), (6, 1, "E", 0.5, 1), (7, 0, "N", 0.5, -1),
                     (6, 0, "E", 0.5, -1), (5, 0, "E", 0.5, -1), (4, 0, "E", 0.5, -1),
                     (4, 0, "N", 0.5, 1)]},
]

# Stunt courses on decks above two parks: each piece is (kind, length, width, rise) laid one
# after the other from the course's start along its heading; "gap" is a jump over open air.
# Checkpoints stand at the start of the pieces marked with a trailing "cp".
COURSES = [
    {"name": "CourseCentralPark", "startPoint": (3, 3, "N", 0.5, 1), "park": (3, 3),
     "heading": 90, "deck": 10,
     "pieces": [("deck", 16, 10, 0), ("ramp", 12, 8, 2.5), ("gap", 9, 0, 0),
                ("deck", 20, 10, 0, "cp"), ("narrow", 22, 3.2, 0), ("deck", 14, 10, 0, "cp"),
                ("ramp", 10, 8, 2), ("gap", 7, 0, 0), ("deck", 16, 10, 0, "finish")]},
    {"name": "CourseWestPark", "startPoint": (1, 5, "E", 0.5, 1), "park": (1, 5),
     "heading": 0, "deck": 10,
     "pieces": [("deck", 14, 10, 0), ("narrow", 14, 3.5, 0), ("deck", 12, 10, 0, "cp"),
                ("ramp", 10, 8, 2.5), ("gap", 8, 0, 0), ("deck", 16, 10, 0, "cp"),
                ("narrow", 14, 3.0, 0), ("deck", 12, 10, 0, "cp"), ("ramp", 10, 8, 2),
                ("gap", 6, 0, 0), ("deck", 14, 10, 0, "finish")]},
]

# Knock-down poles on the kerb side of the right-hand lane: road, first t, count, spacing (m).
POLE_ROWS = [((4, 4, "E"), 0.3, 6, 8), ((2, 2, "N"), 0.35, 5, 8), ((5, 2, "N"), 0.3, 6, 7),
             ((1, 3, "E"), 0.4, 5, 8)]

CHECKPOINT_COLOUR = (1.0, 0.78, 0.10)
COURSE_GATE_COLOUR = (0.15, 0.85, 1.0)
START_COLOUR = (1.0, 0.80, 0.15)
COURSE_START_COLOUR = (1.0, 0.32, 0.12)
POLE_CHIP_COLOURS = [[1, 1, 1, 1], [1, 0.75, 0.2, 1]]
FIREWORK_COLOURS = [[1, 0.3, 0.25, 1], [1, 0.85, 0.3, 1], [0.35, 0.9, 1, 1], [0.6, 1, 0.4, 1],
                    [1, 0.45, 1, 1]]

# ------------------------------------------------------------------ the hook

C = None   # the city module (make_city), for its helpers and its grid


def add(objects, city):
    """Adds the missions to the scene's top-level `objects` and patches the HUD."""
    global C
    C = city
    assets()
    by_name = {o["name"]: o for o in objects}
    triggers = by_name["MissionTriggers"]
    missions = [checkpoint_mission(i, m) for i, m in enumerate(CHECKPOINT_MISSIONS)]
    courses = [course(i, m) for i, m in enumerate(COURSES)]
    triggers["children"] = ([start_point(i, m) for i, m in enumerate(CHECKPOINT_MISSIONS)] +
                            [course_start_point(i, m) for i, m in enumerate(COURSES)])
    registry = C.obj("Missions", [{
        "type": "MissionsParent",
        "Missions": ["/Missions/" + m["name"] for m in CHECKPOINT_MISSIONS],
        "Destruction": ["/Missions/" + m["name"] for m in COURSES]}],
        children=missions + courses)
    objects.insert(objects.index(triggers) + 1, registry)
    objects.insert(objects.index(registry) + 1, poles())
    by_name["Main Camera"].setdefault("children", []).append(arrow())
    gameplay = by_name["Gameplay"]
    fireworks = next(c for c in gameplay["children"] if c["name"] == "ParkourCompleteFireWorks")
    fireworks["children"] = [firework(i, m) for i, m in enumerate(COURSES)]
    hud(by_name["Canvas"])


# ------------------------------------------------------------------ assets

def write_material(name, colour, emission=None, shader="Standard", alpha=1.0):
    data = {"shader": shader, "colors": {"_Color": [round(c, 3) for c in colour] + [alpha]}}
    if emission:
        data["colors"]["_EmissionColor"] = [round(c, 3) for c in emission] + [1]
    C.write_json("materials", name, data)
    return name


def torus_mesh(name, major, minor, around=40, tube=10):
    """A ring in the XY plane round the Z axis (a gate the car drives through along Z)."""
    vertices, normals, triangles = [], [], []
    for i in range(around):
        a = 2 * math.pi * i / around
        ca, sa = math.cos(a), math.sin(a)
        for j in range(tube):
            b = 2 * math.pi * j / tube
            cb, sb = math.cos(b), math.sin(b)
            vertices += [(major + minor * cb) * ca, (major + minor * cb) * sa, minor * sb]
            normals += [cb * ca, cb * sa, sb]
    for i in range(around):
        for j in range(tube):
            a, b = i * tube + j, ((i + 1) % around) * tube + j
            c, d = i * tube + (j + 1) % tube, ((i + 1) % around) * tube + (j + 1) % tube
            triangles += [a, c, b, b, c, d]
    C.write_json("meshes", name, {"vertices": [round(v, 4) for v in vertices],
                                  "normals": [round(v, 4) for v in normals],
                                  "triangles": triangles})


def arrow_mesh(name):
    """A solid arrow along +Z, 2.4 m long: a square shaft and a four-sided pointed head, so it
    reads as an arrow from above and from the side alike."""
    vertices, normals, triangles = [], [], []

    def face(points, centre):
        def normal(pts):
            a, b, c = pts[0], pts[1], pts[2]
            u = [b[i] - a[i] for i in range(3)]
            v = [c[i] - a[i] for i in range(3)]
            return [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                    u[0] * v[1] - u[1] * v[0]]
        middle = [sum(p[i] for p in points) / len(points) for i in range(3)]
        if sum(n * (m - c) for n, m, c in zip(normal(points), middle, centre)) < 0:
            points = points[::-1]     # wound to face outwards
        a, b, c = points[0], points[1], points[2]
        u = [b[i] - a[i] for i in range(3)]
        v = [c[i] - a[i] for i in range(3)]
        n = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]]
        length = math.sqrt(sum(x * x for x in n)) or 1
        base = len(vertices) // 3
        for p in points:
            vertices.extend(p)
            normals.extend(x / length for x in n)
        for k in range(1, len(points) - 1):
            triangles.extend([base, base + k, base + k + 1])
    w, z0, z1 = 0.22, -1.2, 0.1
    shaft, tip = (0, 0, (z0 + z1) / 2), (0, 0, 0.4)
    corners = [(-w, -w), (-w, w), (w, w), (w, -w)]      # clockwise seen from behind (-Z)
    for k in range(4):
        (x0, y0), (x1, y1) = corners[k], corners[(k + 1) % 4]
        face([(x0, y0, z0), (x0, y0, z1), (x1, y1, z1), (x1, y1, z0)], shaft)
    face([(x, y, z0) for x, y in corners], shaft)
    h = 0.6
    head = [(-h, -h), (-h, h), (h, h), (h, -h)]
    for k in range(4):
        (x0, y0), (x1, y1) = head[k], head[(k + 1) % 4]
        face([(x0, y0, z1), (0, 0, 1.2), (x1, y1, z1)], tip)
    face([(x, y, z1) for x, y in head], tip)
    C.write_json("meshes", name, {"vertices": [round(v, 4) for v in vertices],
                                  "normals": [round(v, 4) for v in normals],
                                  "triangles": triangles})


def animations():
    def clip(name, length, curves, events=(), loop=False):
        C.write_json("animations", name, {"length": length, "loop": loop, "curves": curves,
                                          "events": list(events)}, indent=1)
    # Each countdown display pops in and takes itself away before the next one shows.
    clip("CountdownShow", 1.2, [
        {"property": "localScale", "keys": [[0, 1.8, 1.8, 1], [0.2, 1, 1, 1], [0.9, 1, 1, 1],
                                            [1.2, 0.6, 0.6, 1]]},
        {"property": "active", "keys": [[0, 1], [1.19, 1], [1.2, 0]]}])
    # The cover: black by the time the car is moved (1 s after the start), then it clears.
    clip("MissionCover", 1.9, [
        {"property": "Image.color", "keys": [[0, 0, 0, 0, 0], [0.35, 0, 0, 0, 1],
                                             [1.3, 0, 0, 0, 1], [1.9, 0, 0, 0, 0]]}],
         [{"time": 0.4, "call": "BlackoutCanvas.DisableMissionStartPanel"},
          {"time": 1.9, "call": "BlackoutCanvas.DisableCanvas"}])
    # Gates and start markers breathe, so they catch the eye from down the street.
    clip("GatePulse", 1.6, [{"property": "localScale", "keys": [[0, 1, 1, 1], [0.8, 1.07, 1.07, 1.07],
                                                                 [1.6, 1, 1, 1]]}], loop=True)


def sounds():
    snd = C.snd
    clang = snd.silence(0.8)
    for f, gain in ((520, 1.0), (1310, 0.5), (2230, 0.3)):
        snd.mix_into(clang, 0, snd.bell(f, 0.8, 0.12), gain)
    snd.write("PoleHit", clang, peak=0.7)


def checks_texture(name, size=64, squares=8):
    def pixel(x, y):
        dark = (x * squares // size + y * squares // size) % 2
        return (20, 20, 20, 255) if dark else (245, 245, 245, 255)
    C.ui.write_png(os.path.join(C.ASSETS, "textures", name + ".png"), size, size, pixel)
    return name


def assets():
    write_material("CheckpointGate", CHECKPOINT_COLOUR, emission=(0.8, 0.55, 0.05))
    write_material("CourseGate", COURSE_GATE_COLOUR, emission=(0.05, 0.55, 0.75))
    write_material("StartMarker", START_COLOUR, emission=(0.85, 0.6, 0.05))
    write_material("CourseStartMarker", COURSE_START_COLOUR, emission=(0.8, 0.2, 0.05))
    write_material("StartBeam", START_COLOUR, shader="Unlit/Transparent", alpha=0.28)
    write_material("CourseStartBeam", COURSE_START_COLOUR, shader="Unlit/Transparent", alpha=0.28)
    write_material("MissionArrow", (0.2, 1.0, 0.35), emission=(0.1, 0.7, 0.2))
    write_material("CourseDeck", (0.36, 0.38, 0.42))
    write_material("CourseRamp", (0.95, 0.55, 0.10))
    write_material("CourseNarrow", (0.85, 0.20, 0.18))
    write_material("CourseEdge", (1.0, 1.0, 1.0))
    write_material("Pole", (0.95, 0.45, 0.08))
    C.material("FinishBanner", (1, 1, 1), checks_texture("FinishChecks"))
    torus_mesh("CheckpointRing", 3.3, 0.28)
    torus_mesh("StartRing", 2.6, 0.18)
    arrow_mesh("MissionArrow")
    animations()
    sounds()


# ------------------------------------------------------------------ road points

def road_spot(point, lane=True):
    """World position and heading of a road point, in its lane or on the road's middle."""
    c, r, direction, t, travel = point
    side = C.LANE / 2 * travel if lane else 0
    (x, _, z), heading = C.Town.road_point(c, r, direction, t, side)
    return (x, 0, z), (heading + (0 if travel > 0 else 180)) % 360


# ------------------------------------------------------------------ checkpoint missions

def gate(name, position, heading, material, components, trigger_size, active=True, pulse=True):
    ring = C.obj("Ring", [{"type": "MeshRenderer", "mesh": "CheckpointRing",
                           "materials": [material]}], position=(0, 3.6, 0))
    if pulse:
        ring["components"].append({"type": "Animator", "defaultState": "Pulse",
                                   "states": [{"name": "Pulse", "clip": "GatePulse"}]})
    return C.obj(name, [{"type": "BoxCollider", "isTrigger": True,
                         "center": [0, trigger_size[1] / 2, 0],
                         "size": list(trigger_size)}] + components,
                 children=[ring], position=position, rotation=(0, heading, 0), active=active)


def checkpoint_mission(index, m):
    root = "/Missions/" + m["name"]
    start, heading = road_spot(m["from"])
    gates = []
    for k, point in enumerate(m["checkpoints"]):
        pos, h = road_spot(point, lane=False)
        gates.append(gate("Checkpoint%d" % k, pos, h, "CheckpointGate",
                          [{"type": "CheckpointTrigger",
                            "SpriteAnimator": "%s/Checkpoint%d/Ring" % (root, k)}],
                          (7, 5, 2), active=False))
    return C.obj(m["name"], [{"type": "CheckPointMissionScript",
                              "MissionStartPlayerTransform": root + "/StartPosition",
                              "Checkpoints": ["%s/Checkpoint%d" % (root, k)
                                              for k in range(len(gates))]}],
                 children=[C.obj("StartPosition", position=start, rotation=(0, heading, 0))] +
                 gates, active=False)


def marker(name, position, heading, ring_material, beam_material, components):
    return C.obj(name, [{"type": "BoxCollider", "isTrigger": True, "center": [0, 1.5, 0],
                         "size": [6, 3, 6]}] + components,
                 position=position, rotation=(0, heading, 0), children=[
        C.obj("Ring", [{"type": "MeshRenderer", "mesh": "StartRing", "materials": [ring_material],
                        "castShadows": False},
                       {"type": "Animator", "defaultState": "Pulse",
                        "states": [{"name": "Pulse", "clip": "GatePulse"}]}],
              position=(0, 0.12, 0), rotation=(90, 0, 0)),
        C.obj("Beam", [{"type": "MeshRenderer", "mesh": "Cylinder", "materials": [beam_material],
                        "castShadows": False, "receiveShadows": False}],
              position=(0, 6, 0), scale=(4.6, 6, 4.6)),
    ])


def start_point(index, m):
    pos, heading = road_spot(m["start"])
    return marker("MissionStart%d" % index, pos, heading, "StartMarker", "StartBeam",
                  [{"type": "MissionStartTrigger", "MissionIndex": index}])


# ------------------------------------------------------------------ courses

def course_frame(m):
    """The course's origin (the park's centre edge it starts from) and its axes in XZ."""
    c, r = m["park"]
    x0, x1 = C.line(c) + C.KERB, C.line(c + 1) - C.KERB
    z0, z1 = C.line(r) + C.KERB, C.line(r + 1) - C.KERB
    cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
    length = sum(p[1] for p in m["pieces"])
    h = math.radians(m["heading"])
    fx, fz = math.sin(h), math.cos(h)
    origin = (cx - fx * length / 2, cz - fz * length / 2)
    return origin, (fx, fz), length, (x1 - x0, z1 - z0), (cx, cz)


def course(index, m):
    root = "/Missions/" + m["name"]
    (ox, oz), (fx, fz), length, block, centre = course_frame(m)
    top = m["deck"]
    heading = m["heading"]

    def at(s, y):
        return (ox + fx * s, y, oz + fz * s)

    kids, respawns, s, level = [], [], 0.0, top
    finish = None
    for k, piece in enumerate(m["pieces"]):
        kind, size, width, rise = piece[:4]
        mark = piece[4] if len(piece) > 4 else None
        name = "%s%d" % (kind.capitalize(), k)
        if kind == "deck" or kind == "narrow":
            level = top
            mat = "CourseNarrow" if kind == "narrow" else "CourseDeck"
            kids.append(slab(name, at(s + size / 2, top - 0.5), (width, 1, size), heading, mat))
        elif kind == "ramp":
            angle = math.degrees(math.atan2(rise, size))
            mid = at(s + size / 2, top + rise / 2 - 0.5 * math.cos(math.radians(angle)))
            kids.append(slab(name, mid, (width, 1, math.hypot(size, rise)), heading, "CourseRamp",
                             pitch=-angle))
        if mark == "cp":
            cp = len(respawns)
            kids.append(gate("Checkpoint%d" % cp, at(s + 1, top), heading, "CourseGate",
                             [{"type": "ParkourCheckpoint_Trigger"}], (width, 4, 2)))
            respawns.append(C.obj("Respawn%d" % cp, position=at(s + 6, top),
                                  rotation=(0, heading, 0)))
        if mark == "finish":
            finish = at(s + size / 2, top)
            kids.append(finish_gate(root, finish, heading, width))
        s += size
    # Whatever falls or misses a jump lands in here, under the whole course.
    kids.append(C.obj("ResetZone", [{"type": "BoxCollider", "isTrigger": True},
                                    {"type": "ParKour_ResetTrigger"}],
                      position=(centre[0], (top - 1.5) / 2, centre[1]),
                      scale=(block[0], top - 1.5, block[1])))
    start = C.obj("StartPosition", position=at(4, top), rotation=(0, heading, 0))
    return C.obj(m["name"], [
        {"type": "DestructionMissionScript"},
        {"type": "ParkourMissionScript", "MissionStartPlayerTransform": root + "/StartPosition",
         "Checkpoints": ["%s/Respawn%d" % (root, k) for k in range(len(respawns))],
         "currentCheckpoint": -1}],
        children=[start] + respawns + kids, active=False)


def slab(name, centre, size, heading, material, pitch=0.0):
    """A piece of deck: `size` is (across, thickness, along) the course's heading."""
    return C.obj(name, [{"type": "BoxCollider"},
                        {"type": "MeshRenderer", "mesh": "Cube", "materials": [material]}],
                 position=centre, rotation=(pitch, heading, 0), scale=size, static=True)


def finish_gate(root, centre, heading, width):
    x, y, z = centre
    post = width / 2 + 0.4
    return C.obj("Finish", [{"type": "BoxCollider", "isTrigger": True, "center": [0, 2, 0],
                             "size": [width, 4, 3]},
                            {"type": "ParkourFinishPoint", "FinishPointCollider": root + "/Finish"}],
                 position=centre, rotation=(0, heading, 0), children=[
        C.box("PostL", (-post, 2.5, 0), (0.5, 5, 0.5), "CourseEdge"),
        C.box("PostR", (post, 2.5, 0), (0.5, 5, 0.5), "CourseEdge"),
        C.box("Banner", (0, 5.3, 0), (2 * post + 0.5, 1.1, 0.2), "FinishBanner"),
    ])


def course_start_point(index, m):
    pos, heading = road_spot(m["startPoint"])
    return marker("CourseStart%d" % index, pos, heading, "CourseStartMarker", "CourseStartBeam",
                  [{"type": "DestructionStartTrigger", "missionIndex": index}])


# Shells burst round the finish, this far from it: inside the circle of the cinematic camera's
# view, in front of the houses round the park, so it always has some of them in view.
FIREWORK_RING = 16


def firework(index, m):
    """One show per course: a shell ahead of the finish (its own system) and three more round
    it, each on its own rhythm."""
    (ox, oz), (fx, fz), length, _, _ = course_frame(m)
    x, z = ox + fx * (length - 8), oz + fz * (length - 8)
    sides = [(fx, fz), (fz, -fx), (-fx, -fz), (-fz, fx)]   # ahead, right, behind, left
    shells = [firework_shell(0.7, 40 + index)]
    others = []
    for k, (dx, dz) in enumerate(sides[1:], start=1):
        # Their first shells follow the first one's, one by one.
        shell = dict(firework_shell(0.3 + 0.25 * k, 40 + index + 10 * k), burstOnEnable=False)
        others.append(C.obj("Shell%d" % k, [shell],
                            position=(dx * FIREWORK_RING - fx * FIREWORK_RING, 0,
                                      dz * FIREWORK_RING - fz * FIREWORK_RING)))
    return C.obj("Fireworks%d" % index, shells, children=others,
                 position=(x + fx * FIREWORK_RING, m["deck"], z + fz * FIREWORK_RING))


def firework_shell(interval, seed):
    return {"type": "ParticleSystem", "burstInterval": interval, "burstCount": 110, "spread": 4,
            "burstHeight": 3.5, "startSpeed": 4.5, "speedJitter": 1.5, "gravity": 2.5,
            "lifetime": 1.7, "size": 0.9, "colors": FIREWORK_COLOURS, "seed": seed}


# ------------------------------------------------------------------ poles and arrow

def poles():
    out = []
    for (c, r, direction), t0, count, spacing in POLE_ROWS:
        for k in range(count):
            t = t0 + k * spacing / C.P
            (x, _, z), heading = C.Town.road_point(c, r, direction, t, C.ROAD_HALF - 0.45)
            name = "Pole%d" % len(out)
            path = "/Poles/" + name
            out.append(C.obj(name, [
                {"type": "CapsuleCollider", "radius": 0.14, "height": 2.6},
                {"type": "Rigidbody", "mass": 12, "angularDrag": 0.5},
                {"type": "AudioSource", "clip": "PoleHit", "playOnAwake": False,
                 "outputAudioMixerGroup": "GameMixer/Master/Effects"},
                {"type": "DestructiblePole", "aud": path, "rb": path},
                pole_chips(len(out))],
                position=(x, 1.3, z), children=[
                C.box("Post", (0, 0, 0), (0.26, 1.3, 0.26), "Pole", mesh="Cylinder"),
            ]))
            out[-1]["children"][0].pop("static", None)
    return C.obj("Poles", children=out)


def pole_chips(seed):
    """Splinters off a pole the moment the car runs into it (platform/render/ParticleSystem.h)."""
    return {"type": "ParticleSystem", "burstOnEnable": False, "burstOnce": True,
            "burstOnHit": True, "hitSpeed": 2, "burstCount": 24, "spread": 0, "burstHeight": 0,
            "startSpeed": 3, "speedJitter": 2, "startVelocity": [0, 3, 0], "gravity": 9.8,
            "lifetime": 0.8, "size": 0.16, "colors": POLE_CHIP_COLOURS, "seed": 60 + seed}


def arrow():
    """Floats ahead of the driving camera, over the car, pointing at the next gate."""
    return C.obj("Arrow", [{"type": "ArrowScript"}], position=(0, 0.45, 6.5), children=[
        C.obj("Shape", [{"type": "MeshRenderer", "mesh": "MissionArrow",
                         "materials": ["MissionArrow"], "castShadows": False}],
              scale=(0.7, 0.7, 0.7)),
    ])


# ------------------------------------------------------------------ the HUD

def find(node, path):
    for name in path.split("/"):
        node = next(c for c in node.get("children", []) if c["name"] == name)
    return node


def bind(button, call):
    comp = next(c for c in button["components"] if c["type"] == "Button")
    comp["onClick"] = [C.ui.binding(C.HUD, "GameplayUIManager." + call)]


def set_text(node, value):
    next(c for c in node["components"] if c["type"] == "Text")["text"] = value


def start_panel(canvas, name, title, detail, call):
    panel = find(canvas, name)
    # Not a modal: the player may drive on out of the start point, which closes it.
    shade = next(c for c in panel["components"] if c["type"] == "Image")
    shade.update({"color": "#00000000", "raycastTarget": False})
    card = find(panel, "Card")
    card["children"] = [c for c in card["children"] if c["name"] != "CloseButton"]
    set_text(find(card, "Title"), title)
    set_text(find(card, "Detail"), detail)
    button = find(card, "StartButton")
    button["components"][0]["anchoredPosition"] = [0, -110]
    bind(button, call)


def hud(canvas):
    start_panel(canvas, "MissionStartPanel", "CHECKPOINT RUN",
                "Drive through every gate. The green arrow points the way.", "StartMission")
    start_panel(canvas, "DestructionMissionStartPanel", "STUNT COURSE",
                "Ramps, jumps and narrow passes up to the finish.\n"
                "A fall puts you back at the last gate.", "StartDestructionMission")
    done = find(canvas, "missionCompletePanel/Card")
    set_text(find(done, "Reward"), "+1000")
    bind(find(done, "ContinueButton"), "MissionCompleteContinue")
    bind(find(canvas, "PauseScreen/Card/LeaveMissionBtn"), "LeaveMission")
    reset = find(canvas, "PlayerResetButton")
    bind(reset, "ResetPlayerPosition")
    # Under the pause button, clear of the horn and nitro buttons.
    reset["components"][0].update({"anchoredPosition": [-20, -116]})
    # Under the advertisement countdown rather than on it.
    find(canvas, "CheckPointsCounter")["components"][0]["anchoredPosition"] = [0, -76]
    # The displays come in the order Count_1, Count_2, Count_3, Count_Go: 3, 2, 1, GO!
    for name, label in (("Count_1", "3"), ("Count_2", "2"), ("Count_3", "1"), ("Count_Go", "GO!")):
        node = find(canvas, name)
        set_text(node, label)
        node["components"].append({"type": "Animator", "defaultState": "Show",
                                   "states": [{"name": "Show", "clip": "CountdownShow"}]})
    cover = find(canvas, "BlackoutCanvas")
    # The pause menu stays in reach behind it: a mission may be left in its first second.
    next(c for c in cover["components"] if c["type"] == "Image")["raycastTarget"] = False
    cover["components"] += [{"type": "BlackoutCanvas"},
                            {"type": "Animator", "defaultState": "Cover",
                             "states": [{"name": "Cover", "clip": "MissionCover"}]}]

#!/usr/bin/env python3
"""Writes the people of the city: the two walking pedestrians (assets/templates/PedestrianMan,
PedestrianWoman) as articulated figures (hips, torso, head, upper and lower arms and legs, each
part a node whose origin is its joint), and their ragdolls (PedestrianManRagdoll,
PedestrianWomanRagdoll): the same parts as bodies joined by cone and hinge joints, and a puff
of dust and sparks that goes off as a ragdoll appears.

Run it after changing the figure; the output is committed and the same on every run:
    python3 tools/make_pedestrians.py
"""
import json
import os
import sys

ASSETS = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "assets")
LAYER_PEDESTRIANS = 12

# Each part: name, parent, joint position (relative to the parent's joint; the hips' from the
# feet), mesh, mesh centre and size (relative to the joint), mass (kg), material key, and the
# joint to its parent: ("cone", axis, swing, twist) or ("hinge", axis, low, high).
PARTS = [
    ("Hips", None, (0, 0.95, 0), "Cube", (0, 0, 0), (0.34, 0.2, 0.22), 12, "legs", None),
    ("Torso", "Hips", (0, 0.1, 0), "Cube", (0, 0.25, 0), (0.42, 0.5, 0.24), 20, "shirt",
     ("cone", (0, 1, 0), 25, 15)),
    ("Head", "Torso", (0, 0.5, 0), "Sphere", (0, 0.14, 0), (0.24, 0.27, 0.25), 5, "skin",
     ("cone", (0, 1, 0), 35, 30)),
    ("UpperArmL", "Torso", (-0.27, 0.45, 0), "Cube", (0, -0.15, 0), (0.11, 0.3, 0.11), 2.5,
     "shirt", ("cone", (0, -1, 0), 70, 30)),
    ("LowerArmL", "UpperArmL", (0, -0.3, 0), "Cube", (0, -0.14, 0), (0.1, 0.28, 0.1), 1.5,
     "skin", ("hinge", (1, 0, 0), -130, 5)),
    ("UpperArmR", "Torso", (0.27, 0.45, 0), "Cube", (0, -0.15, 0), (0.11, 0.3, 0.11), 2.5,
     "shirt", ("cone", (0, -1, 0), 70, 30)),
    ("LowerArmR", "UpperArmR", (0, -0.3, 0), "Cube", (0, -0.14, 0), (0.1, 0.28, 0.1), 1.5,
     "skin", ("hinge", (1, 0, 0), -130, 5)),
    ("UpperLegL", "Hips", (-0.1, -0.05, 0), "Cube", (0, -0.22, 0), (0.15, 0.44, 0.15), 8,
     "legs", ("cone", (0, -1, 0), 45, 15)),
    ("LowerLegL", "UpperLegL", (0, -0.44, 0), "Cube", (0, -0.22, 0), (0.13, 0.44, 0.13), 4,
     "legs", ("hinge", (1, 0, 0), -5, 120)),
    ("UpperLegR", "Hips", (0.1, -0.05, 0), "Cube", (0, -0.22, 0), (0.15, 0.44, 0.15), 8,
     "legs", ("cone", (0, -1, 0), 45, 15)),
    ("LowerLegR", "UpperLegR", (0, -0.44, 0), "Cube", (0, -0.22, 0), (0.13, 0.44, 0.13), 4,
     "legs", ("hinge", (1, 0, 0), -5, 120)),
]


def leg_length():
    """Hip joint to sole: the walk measures its stride with it."""
    shin = next(p for p in PARTS if p[0] == "LowerLegL")
    thigh = -shin[2][1]
    return thigh - (shin[4][1] - shin[5][1] / 2)


PEOPLE = [
    # template, shout component, converter flag, materials
    ("PedestrianMan", "MalePadestrian", "Male",
     {"legs": "Trousers", "shirt": "ShirtGreen", "skin": "Skin"}),
    ("PedestrianWoman", "FemalePadestrian", "Female",
     {"legs": "Trousers", "shirt": "ShirtPurple", "skin": "Skin"}),
]


def write(name, data):
    with open(os.path.join(ASSETS, "templates", name + ".json"), "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def world_joint(name):
    """The part's joint in the figure's own space (feet at the origin)."""
    part = next(p for p in PARTS if p[0] == name)
    x, y, z = part[2]
    if part[1] is None:
        return (x, y, z)
    px, py, pz = world_joint(part[1])
    return (px + x, py + y, pz + z)


def mesh(part, mats):
    _, _, _, shape, centre, size, _, mat, _ = part
    return {"name": "Mesh", "position": list(centre), "scale": list(size),
            "components": [{"type": "MeshRenderer", "mesh": shape, "materials": [mats[mat]]}]}


def figure(mats):
    """The walking figure: the parts nested at their joints."""
    nodes = {}
    root = None
    for part in PARTS:
        node = {"name": part[0], "position": list(part[2]), "components": [],
                "children": [mesh(part, mats)]}
        nodes[part[0]] = node
        if part[1] is None:
            root = node
        else:
            nodes[part[1]]["children"].append(node)
    return {"name": "Model", "components": [], "children": [root]}


def pedestrian(name, shout, flag, mats):
    return {
        "name": name, "layer": LAYER_PEDESTRIANS,
        "components": [
            {"type": "CapsuleCollider", "isTrigger": True, "center": [0, 0.9, 0],
             "radius": 0.35, "height": 1.8},
            {"type": "Pedestrian", "walkSpeed": 1.3, "turnSpeed": 240},
            {"type": "WalkCycle", "legLength": round(leg_length(), 3)},
            {"type": "RagdollConverter", flag: True, "Pedestrian": "/" + name,
             "Ragdoll": name + "Ragdoll"},
        ],
        "children": [
            figure(mats),
            {"name": "Awareness", "layer": LAYER_PEDESTRIANS, "components": [
                {"type": "SphereCollider", "isTrigger": True, "center": [0, 0.9, 0],
                 "radius": 6},
                {"type": shout}]},
        ],
    }


def ragdoll(name, mats):
    """Every part a body of its own, side by side under the root, at its joint."""
    root = name + "Ragdoll"
    parts = []
    for part in PARTS:
        pname, parent, _, shape, centre, size, mass, _, joint = part
        comps = [{"type": "Rigidbody", "mass": mass, "angularDrag": 0.6, "drag": 0.05},
                 {"type": "BoxCollider", "center": list(centre), "size": list(size)}]
        if joint:
            kind, axis, a, b = joint
            j = {"type": "RagdollJoint", "connectedBody": "/%s/%s" % (root, parent),
                 "axis": list(axis)}
            if kind == "hinge":
                j.update({"hinge": True, "lowLimit": a, "highLimit": b})
            else:
                j.update({"swingLimit": a, "twistLimit": b})
            comps.append(j)
        children = [mesh(part, mats)] + ([hit_puff()] if pname == "Torso" else [])
        parts.append({"name": pname, "layer": LAYER_PEDESTRIANS,
                      "position": [round(v, 3) for v in world_joint(pname)],
                      "components": comps, "children": children})
    return {"name": root, "layer": LAYER_PEDESTRIANS,
            "components": [{"type": "Ragdoll", "lifeTime": 20}], "children": parts}


def hit_puff():
    """The knock as the ragdoll appears in the pedestrian's place: one burst of dust and sparks
    at the chest, where the car's nose met the figure, left in the air where it went off (the
    root's children are the body parts alone)."""
    return {"name": "HitPuff", "position": [0, 0.2, 0], "components": [
        {"type": "ParticleSystem", "burstOnce": True, "burstCount": 36, "maxParticles": 36,
         "spread": 0, "burstHeight": 0, "startSpeed": 3.5, "speedJitter": 2, "gravity": 5,
         "lifetime": 0.7, "size": 0.16,
         "colors": [[1.0, 0.88, 0.6, 1], [0.95, 0.93, 0.85, 1]], "seed": 3}]}


def main():
    for name, shout, flag, mats in PEOPLE:
        write(name, pedestrian(name, shout, flag, mats))
        write(name + "Ragdoll", ragdoll(name, mats))


if __name__ == "__main__":
    if len(sys.argv) > 1:
        ASSETS = sys.argv[1]
    main()

"""The scene-object builder the world generators share: one place for the keys of an object
and the rounding of its vectors, so the city, its world layer and the endless road write
objects the same way."""


def r3(v):
    return [round(float(x), 3) for x in v]


def obj(name, components=(), children=(), position=None, rotation=None, scale=None,
        active=True, static=False, tag=None, layer=None):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if layer is not None:
        o["layer"] = layer
    if position is not None:
        o["position"] = r3(position)
    if rotation is not None:
        o["rotation"] = r3(rotation)
    if scale is not None:
        o["scale"] = r3(scale)
    if static:
        o["static"] = True
    if not active:
        o["active"] = False
    o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o

"""Writes glTF 2.0 binary models (.glb) for the game's asset scripts (standard library only).

Every model in assets/models comes from a script in tools/ that uses this module, and the
test command checks that running the scripts reproduces the committed files byte for byte, so
the output is deterministic: no time stamps, sorted JSON keys, float32 geometry, and JSON
numbers rounded to 6 decimals.

Axes are the game's: x right, y up, z forward, metres; rotations are Euler angles in degrees
applied as the game applies them (z, then x, then y). The file itself is standard glTF
(right-handed): the writer mirrors x, which the game's loader mirrors back, so a model made in
Blender and one made here load the same way.

    import glb

    model = glb.Model()
    paint = model.material("Paint", (0.75, 0.1, 0.1), roughness=0.3)
    glass = model.material("Glass", (0.1, 0.15, 0.2, 0.5))        # alpha < 1: see-through
    sign = model.material("Sign", (1, 1, 1), texture=glb.png(w, h, rgba_rows))

    body = glb.Mesh()
    glb.bevel_box(body, paint, centre=(0, 0.6, 0), size=(1.8, 0.6, 4.2), bevel=0.08)
    glb.box(body, glass, centre=(0, 1.1, 0.4), size=(1.5, 0.4, 0.05), xf=glb.Xf(rotation=(30, 0, 0)))
    root = model.node("Body", mesh=model.mesh("Body", body), position=(0, 0, 0))
    model.node("Wheel_FL", parent=root, position=(-0.8, 0.32, 1.3), mesh=...)
    model.save("assets/models/cars/Example.glb")

Model: material(name, colour, metallic=0, roughness=0.6, emissive=None, texture=None,
double_sided=False) -> index (one per name); mesh(name, Mesh) -> index (a Mesh with parts in
several materials becomes one glTF mesh of several primitives); node(name, parent=None,
position, rotation, scale, mesh=None) -> index; to_bytes(); save(path).

Mesh: part(material) gives the Part collecting that material's triangles; Part.vertex(p, n,
uv) and Part.triangle(a, b, c) (wound to face along the vertex normals), Part.quad(a, b, c, d).

Shapes (each adds to a Mesh in one material; xf=Xf(position, rotation, scale) places it):
  box(mesh, mat, centre, size, uv_scale=None)       flat six-sided box
  bevel_box(mesh, mat, centre, size, bevel)         box with chamfered edges
  polygon(mesh, mat, points, normal)                flat polygon (any simple outline)
  double_quad(mesh, mat, a, b, c, d)                a thin panel seen from both sides
  loft(mesh, mat, rings, caps=(True, True), smooth_angle=0, uv_scale=None)
                                                    skin through loops of equal length, in
                                                    order; loops may be concave
  extrude(mesh, mat, outline, axis, start, end)     2D outline swept along an axis
  lathe(mesh, mat, profile, segments, axis="x")     (radius, along-axis) profile turned round
                                                    the axis; the profile runs so that the
                                                    outside lies to the right of the direction
                                                    of travel in (radius, along) coordinates
  cylinder(mesh, mat, radius, length, segments, axis="x")
  prism(mesh, mat, footprint, y0, y1, uv_scale=None) a building block from an (x, z) footprint
Texture coordinates: each face of a box maps the whole picture; uv_scale=S on box, loft,
extrude and prism instead repeats it every 1/S metres (facade tiles), as polygon does.
project_uvs(part, uv_at) lays texture coordinates over a part afterwards, per face, from
uv_at(face_normal, position) (one picture across several pieces).
Helpers: png(width, height, rows) encodes RGBA rows (top row first) as PNG bytes;
Xf.apply(point) and Xf.turn(vector); arc(centre, radius, a0, a1, steps) for 2D outlines.
"""

import json
import math
import struct
import zlib

# ---------------------------------------------------------------- small vector helpers


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def mul(a, s):
    return (a[0] * s, a[1] * s, a[2] * s)


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def length(a):
    return math.sqrt(dot(a, a))


def normalize(a):
    n = length(a)
    return (0.0, 0.0, 0.0) if n < 1e-12 else (a[0] / n, a[1] / n, a[2] / n)


def lerp(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


def euler_matrix(deg):
    """The game's Euler rotation (z first, then x, then y) as a 3x3 row-major matrix."""
    x, y, z = (math.radians(v) for v in deg)
    cx, sx, cy, sy, cz, sz = math.cos(x), math.sin(x), math.cos(y), math.sin(y), math.cos(z), math.sin(z)
    rx = ((1, 0, 0), (0, cx, -sx), (0, sx, cx))
    ry = ((cy, 0, sy), (0, 1, 0), (-sy, 0, cy))
    rz = ((cz, -sz, 0), (sz, cz, 0), (0, 0, 1))

    def mm(a, b):
        return tuple(tuple(sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)) for i in range(3))

    return mm(ry, mm(rx, rz))


def euler_quaternion(deg):
    """(x, y, z, w) of the game's Euler rotation."""
    m = euler_matrix(deg)
    trace = m[0][0] + m[1][1] + m[2][2]
    if trace > 0:
        s = math.sqrt(trace + 1.0) * 2
        q = ((m[2][1] - m[1][2]) / s, (m[0][2] - m[2][0]) / s, (m[1][0] - m[0][1]) / s, 0.25 * s)
    elif m[0][0] > m[1][1] and m[0][0] > m[2][2]:
        s = math.sqrt(1.0 + m[0][0] - m[1][1] - m[2][2]) * 2
        q = (0.25 * s, (m[0][1] + m[1][0]) / s, (m[0][2] + m[2][0]) / s, (m[2][1] - m[1][2]) / s)
    elif m[1][1] > m[2][2]:
        s = math.sqrt(1.0 + m[1][1] - m[0][0] - m[2][2]) * 2
        q = ((m[0][1] + m[1][0]) / s, 0.25 * s, (m[1][2] + m[2][1]) / s, (m[0][2] - m[2][0]) / s)
    else:
        s = math.sqrt(1.0 + m[2][2] - m[0][0] - m[1][1]) * 2
        q = ((m[0][2] + m[2][0]) / s, (m[1][2] + m[2][1]) / s, 0.25 * s, (m[1][0] - m[0][1]) / s)
    return q


class Xf:
    """A placement: scale, then rotate (game Euler degrees), then move."""

    def __init__(self, position=(0, 0, 0), rotation=(0, 0, 0), scale=(1, 1, 1)):
        self.position = tuple(position)
        self.matrix = euler_matrix(rotation)
        self.scale = tuple(scale)

    def turn(self, v):
        m = self.matrix
        return tuple(m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2] for i in range(3))

    def apply(self, p):
        s = (p[0] * self.scale[0], p[1] * self.scale[1], p[2] * self.scale[2])
        return add(self.turn(s), self.position)

    def normal(self, n):
        s = (n[0] / self.scale[0], n[1] / self.scale[1], n[2] / self.scale[2])
        return normalize(self.turn(s))


IDENTITY = Xf()

# ---------------------------------------------------------------- geometry collection


class Part:
    """The triangles of one material inside a Mesh."""

    def __init__(self, material):
        self.material = material
        self.positions = []
        self.normals = []
        self.uvs = []
        self.indices = []

    def vertex(self, p, n, uv=(0.0, 0.0)):
        self.positions.append(tuple(float(v) for v in p))
        self.normals.append(normalize(n))
        self.uvs.append((float(uv[0]), float(uv[1])))
        return len(self.positions) - 1

    def triangle(self, a, b, c):
        """Adds a triangle wound to face along its vertices' normals; slivers are dropped."""
        p = self.positions
        face = cross(sub(p[b], p[a]), sub(p[c], p[a]))
        if length(face) < 1e-10:
            return
        expected = add(add(self.normals[a], self.normals[b]), self.normals[c])
        if dot(face, expected) < 0:
            b, c = c, b
        self.indices.extend((a, b, c))

    def quad(self, a, b, c, d):
        self.triangle(a, b, c)
        self.triangle(a, c, d)


class Mesh:
    """Geometry in one or more materials; becomes one glTF mesh, a primitive per material."""

    def __init__(self):
        self.parts = []

    def part(self, material):
        for p in self.parts:
            if p.material == material:
                return p
        p = Part(material)
        self.parts.append(p)
        return p

    def empty(self):
        return all(not p.indices for p in self.parts)

    def moved(self, offset):
        """A copy with every vertex moved by `offset` (geometry made in car space, then
        hung on a pivot)."""
        out = Mesh()
        for p in self.parts:
            q = out.part(p.material)
            q.positions = [add(v, offset) for v in p.positions]
            q.normals = list(p.normals)
            q.uvs = list(p.uvs)
            q.indices = list(p.indices)
        return out

    def mirrored_x(self):
        """A copy mirrored left to right (a left wheel from a right one)."""
        out = Mesh()
        for p in self.parts:
            q = out.part(p.material)
            q.positions = [(-v[0], v[1], v[2]) for v in p.positions]
            q.normals = [(-n[0], n[1], n[2]) for n in p.normals]
            q.uvs = list(p.uvs)
            for i in range(0, len(p.indices), 3):
                q.indices.extend((p.indices[i], p.indices[i + 2], p.indices[i + 1]))
        return out


# ---------------------------------------------------------------- texture coordinates


def project_uvs(part, uv_at):
    """Gives every triangle of the part texture coordinates uv_at(face_normal, position) for
    each of its corners, so a picture can be laid over many pieces by where they are instead
    of by how each was built. A vertex that faces of different directions share, and that they
    would place differently, is split in two."""
    positions, normals, uvs, indices = [], [], [], []
    made = {}
    for t in range(0, len(part.indices), 3):
        corners = part.indices[t:t + 3]
        a, b, c = (part.positions[k] for k in corners)
        face = normalize(cross(sub(b, a), sub(c, a)))
        for k in corners:
            uv = tuple(float(v) for v in uv_at(face, part.positions[k]))
            key = (k, round(uv[0], 6), round(uv[1], 6))
            if key not in made:
                made[key] = len(positions)
                positions.append(part.positions[k])
                normals.append(part.normals[k])
                uvs.append(uv)
            indices.append(made[key])
    part.positions, part.normals, part.uvs, part.indices = positions, normals, uvs, indices


# ---------------------------------------------------------------- shapes


def _face(part, corners, normal, xf, uvs=None):
    n = xf.normal(normal)
    uvs = uvs or [(0, 0), (1, 0), (1, 1), (0, 1)]
    ids = [part.vertex(xf.apply(c), n, uv) for c, uv in zip(corners, uvs)]
    part.quad(*ids)


def box(mesh, mat, centre=(0, 0, 0), size=(1, 1, 1), xf=IDENTITY, uv_scale=None):
    """Each face maps the whole texture, or with `uv_scale` repeats it every 1/uv_scale metres
    (a facade texture of one storey and bay, tiled up a tower)."""
    part = mesh.part(mat)
    hx, hy, hz = size[0] / 2, size[1] / 2, size[2] / 2
    cx, cy, cz = centre
    for axis in range(3):
        for sign in (-1, 1):
            n = [0, 0, 0]
            n[axis] = sign
            u = [0, 0, 0]
            v = [0, 0, 0]
            u[(axis + 1) % 3] = 1
            v[(axis + 2) % 3] = 1
            h = (hx, hy, hz)
            c = [cx, cy, cz]
            c[axis] += sign * h[axis]
            du = mul(u, h[(axis + 1) % 3])
            dv = mul(v, h[(axis + 2) % 3])
            corners = [sub(sub(c, du), dv), sub(add(c, du), dv), add(add(c, du), dv), add(sub(c, du), dv)]
            uvs = None
            if uv_scale:
                su, sv = 2 * h[(axis + 1) % 3] * uv_scale, 2 * h[(axis + 2) % 3] * uv_scale
                uvs = [(0, 0), (su, 0), (su, sv), (0, sv)]
            _face(part, corners, tuple(n), xf, uvs)


def bevel_box(mesh, mat, centre=(0, 0, 0), size=(1, 1, 1), bevel=0.05, xf=IDENTITY):
    """A box whose edges are cut at 45 degrees by `bevel` metres."""
    hx, hy, hz = size[0] / 2, size[1] / 2, size[2] / 2
    b = min(bevel, hx * 0.9, hy * 0.9, hz * 0.9)
    outline = [(hx - b, -hy), (hx, -hy + b), (hx, hy - b), (hx - b, hy),
               (-hx + b, hy), (-hx, hy - b), (-hx, -hy + b), (-hx + b, -hy)]
    rings = []
    for z, inset in ((-hz, b), (-hz + b, 0), (hz - b, 0), (hz, b)):
        ring = []
        for x, y in outline:
            sx = (hx - inset) / hx if hx > 0 else 1
            sy = (hy - inset) / hy if hy > 0 else 1
            ring.append(xf.apply((centre[0] + x * sx, centre[1] + y * sy, centre[2] + z)))
        rings.append(ring)
    loft(mesh, mat, rings)


def double_quad(mesh, mat, a, b, c, d):
    """A panel of no thickness seen from both sides (glass)."""
    part = mesh.part(mat)
    n = normalize(cross(sub(b, a), sub(c, a)))
    for normal in (n, mul(n, -1)):
        ids = [part.vertex(p, normal, uv) for p, uv in zip((a, b, c, d), ((0, 0), (1, 0), (1, 1), (0, 1)))]
        part.quad(*ids)


def _newell(points):
    n = [0.0, 0.0, 0.0]
    for i, p in enumerate(points):
        q = points[(i + 1) % len(points)]
        n[0] += (p[1] - q[1]) * (p[2] + q[2])
        n[1] += (p[2] - q[2]) * (p[0] + q[0])
        n[2] += (p[0] - q[0]) * (p[1] + q[1])
    return tuple(n)


def _triangulate(points, normal):
    """Ear clipping of a simple polygon in 3D lying across `normal`: index triples."""
    n = normalize(normal)
    helper = (1, 0, 0) if abs(n[0]) < 0.9 else (0, 1, 0)
    u = normalize(cross(helper, n))
    v = cross(n, u)
    pts = [(dot(p, u), dot(p, v)) for p in points]
    area = sum(pts[i][0] * pts[(i + 1) % len(pts)][1] - pts[(i + 1) % len(pts)][0] * pts[i][1] for i in range(len(pts)))
    order = list(range(len(pts)))
    if area < 0:
        order.reverse()

    def convex(a, b, c):
        return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]) > 1e-12

    def inside(p, a, b, c):
        d1 = (b[0] - a[0]) * (p[1] - a[1]) - (b[1] - a[1]) * (p[0] - a[0])
        d2 = (c[0] - b[0]) * (p[1] - b[1]) - (c[1] - b[1]) * (p[0] - b[0])
        d3 = (a[0] - c[0]) * (p[1] - c[1]) - (a[1] - c[1]) * (p[0] - c[0])
        return d1 >= -1e-12 and d2 >= -1e-12 and d3 >= -1e-12

    triangles = []
    guard = 0
    while len(order) > 3 and guard < 10000:
        guard += 1
        for k in range(len(order)):
            i0, i1, i2 = order[k - 1], order[k], order[(k + 1) % len(order)]
            a, b, c = pts[i0], pts[i1], pts[i2]
            if not convex(a, b, c):
                continue
            if any(inside(pts[j], a, b, c) for j in order if j not in (i0, i1, i2)):
                continue
            triangles.append((i0, i1, i2))
            del order[k]
            break
        else:
            break  # not simple: fan what is left
    for k in range(1, len(order) - 1):
        triangles.append((order[0], order[k], order[k + 1]))
    return triangles


def polygon(mesh, mat, points, normal=None, uv_scale=1.0):
    """A flat polygon facing `normal` (from its winding when not given)."""
    part = mesh.part(mat)
    normal = normalize(normal or _newell(points))
    helper = (1, 0, 0) if abs(normal[0]) < 0.9 else (0, 1, 0)
    u = normalize(cross(helper, normal))
    v = cross(normal, u)
    ids = [part.vertex(p, normal, (dot(p, u) * uv_scale, dot(p, v) * uv_scale)) for p in points]
    for a, b, c in _triangulate(points, normal):
        part.triangle(ids[a], ids[b], ids[c])


def loft(mesh, mat, rings, caps=(True, True), smooth_angle=0.0, uv_scale=None):
    """Skins loops of points (each the same length, in the same order) taken in sequence.
    Faces point away from the solid whichever way the loops wind. Faces meeting at less
    than `smooth_angle` degrees share their normals. Texture coordinates run 0..1 round the
    loops and along the loft, or with `uv_scale` in metres (times the scale) along both."""
    part = mesh.part(mat)
    count = len(rings[0])

    def uv(s, e):
        if not uv_scale:
            return (e / count, s / max(1, len(rings) - 1))
        ring = rings[s]
        around = sum(length(sub(ring[(k + 1) % count], ring[k])) for k in range(e))
        along = sum(length(sub(rings[k + 1][e % count], rings[k][e % count])) for k in range(s))
        return (around * uv_scale, along * uv_scale)

    centres = [mul(tuple(sum(p[i] for p in r) for i in range(3)), 1.0 / count) for r in rings]
    faces = []  # [segment][edge] -> (normal, corners)
    for s in range(len(rings) - 1):
        direction = sub(centres[s + 1], centres[s])
        if length(direction) < 1e-9:
            direction = _newell(rings[s])
        sign = 1 if dot(_newell(rings[s]), direction) >= 0 else -1
        row = []
        for e in range(count):
            a, b = rings[s][e], rings[s][(e + 1) % count]
            c, d = rings[s + 1][(e + 1) % count], rings[s + 1][e]
            n = cross(sub(c, a), sub(d, b))
            outward = mul(cross(sub(b, a), direction), sign)
            if dot(n, outward) < 0:
                n = mul(n, -1)
            row.append((normalize(n), (a, b, c, d)))
        faces.append(row)
    limit = math.cos(math.radians(smooth_angle)) if smooth_angle > 0 else 2.0
    for s, row in enumerate(faces):
        for e, (n, corners) in enumerate(row):
            ids = []
            # Corner k of face (s, e) is ring point (s + ds, e + de).
            for (ds, de), p in zip(((0, 0), (0, 1), (1, 1), (1, 0)), corners):
                total = n
                for fs in (s + ds - 1, s + ds):
                    for fe in ((e + de - 1) % count, (e + de) % count):
                        if (fs, fe) == (s, e) or not 0 <= fs < len(faces):
                            continue
                        m = faces[fs][fe][0]
                        if dot(m, n) > limit:
                            total = add(total, m)
                ids.append(part.vertex(p, total, uv(s + ds, e + de)))
            part.quad(*ids)
    cap_scale = uv_scale or 1.0
    if caps[0]:
        polygon(mesh, mat, rings[0], normalize(sub(centres[0], centres[1])), cap_scale)
    if caps[1]:
        polygon(mesh, mat, rings[-1], normalize(sub(centres[-1], centres[-2])), cap_scale)


def extrude(mesh, mat, outline, axis="x", start=0.0, end=1.0, xf=IDENTITY, uv_scale=None):
    """A 2D outline swept along an axis. For axis "x" the outline is (z, y) points, for
    "y" (x, z), for "z" (x, y)."""
    def place(p, t):
        if axis == "x":
            return xf.apply((t, p[1], p[0]))
        if axis == "y":
            return xf.apply((p[0], t, p[1]))
        return xf.apply((p[0], p[1], t))
    loft(mesh, mat, [[place(p, start) for p in outline], [place(p, end) for p in outline]], uv_scale=uv_scale)


def prism(mesh, mat, footprint, y0, y1, xf=IDENTITY, uv_scale=None):
    """A block standing on an (x, z) footprint from height y0 to y1; with `uv_scale` its
    walls repeat a texture every 1/uv_scale metres round and up."""
    extrude(mesh, mat, footprint, "y", y0, y1, xf, uv_scale)


def lathe(mesh, mat, profile, segments=24, axis="x", centre=(0, 0, 0), smooth_angle=40.0, xf=IDENTITY):
    """Turns a (radius, along) profile round an axis through `centre`."""
    part = mesh.part(mat)
    along = {"x": (1, 0, 0), "y": (0, 1, 0), "z": (0, 0, 1)}[axis]
    radial_u = {"x": (0, 1, 0), "y": (0, 0, 1), "z": (1, 0, 0)}[axis]
    radial_v = cross(along, radial_u)
    seg_normals = []
    for k in range(len(profile) - 1):
        dr = profile[k + 1][0] - profile[k][0]
        da = profile[k + 1][1] - profile[k][1]
        seg_normals.append(normalize((da, 0, -dr)))  # (radial, unused, along)
    limit = math.cos(math.radians(smooth_angle))

    def normal_2d(k, at_start):
        n = seg_normals[k]
        other = k - 1 if at_start else k + 1
        if 0 <= other < len(seg_normals) and dot(n, seg_normals[other]) > limit:
            n = normalize(add(n, seg_normals[other]))
        return n

    for k in range(len(profile) - 1):
        for i in range(segments):
            ids = []
            for (pk, at_start), j in (((k, True), i), ((k, True), i + 1), ((k + 1, False), i + 1), ((k + 1, False), i)):
                angle = 2 * math.pi * j / segments
                r, a = profile[pk]
                radial = add(mul(radial_u, math.cos(angle)), mul(radial_v, math.sin(angle)))
                p = add(add(centre, mul(radial, r)), mul(along, a))
                n2 = normal_2d(k, at_start)
                n = add(mul(radial, n2[0]), mul(along, n2[2]))
                ids.append(part.vertex(xf.apply(p), xf.normal(n), (j / segments, pk / (len(profile) - 1))))
            part.quad(*ids)


def cylinder(mesh, mat, radius, length_, segments=24, axis="x", centre=(0, 0, 0), xf=IDENTITY):
    h = length_ / 2
    lathe(mesh, mat, [(0, -h), (radius, -h), (radius, h), (0, h)], segments, axis, centre, 30.0, xf)


def arc(centre, radius, a0, a1, steps):
    """Points on a circle in 2D from angle a0 to a1 (degrees), both ends included."""
    return [(centre[0] + radius * math.cos(math.radians(a0 + (a1 - a0) * i / steps)),
             centre[1] + radius * math.sin(math.radians(a0 + (a1 - a0) * i / steps))) for i in range(steps + 1)]


# ---------------------------------------------------------------- pictures


def png(width, height, rows):
    """RGBA rows (top row first, each a list of (r, g, b, a) bytes) as PNG bytes."""
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


# ---------------------------------------------------------------- the file


def _r(v):
    v = round(float(v), 6)
    return 0.0 if v == 0 else v


class Model:
    def __init__(self):
        self.materials = []
        self.material_index = {}
        self.meshes = []
        self.nodes = []
        self.roots = []

    def material(self, name, colour, metallic=0.0, roughness=0.6, emissive=None, texture=None, double_sided=False):
        if name in self.material_index:
            return self.material_index[name]
        colour = tuple(colour) + ((1.0,) if len(colour) == 3 else ())
        self.materials.append({"name": name, "colour": colour, "metallic": metallic, "roughness": roughness,
                               "emissive": emissive, "texture": texture, "double_sided": double_sided})
        self.material_index[name] = len(self.materials) - 1
        return self.material_index[name]

    def mesh(self, name, mesh):
        self.meshes.append((name, mesh))
        return len(self.meshes) - 1

    def node(self, name, parent=None, position=(0, 0, 0), rotation=(0, 0, 0), scale=(1, 1, 1), mesh=None,
             cast_shadows=True):
        """`cast_shadows` False: the node's surfaces stay out of the sun's shadow (parts that lie
        inside a shape that casts it already)."""
        self.nodes.append({"name": name, "position": position, "rotation": rotation, "scale": scale,
                           "mesh": mesh, "children": [], "cast_shadows": cast_shadows})
        index = len(self.nodes) - 1
        if parent is None:
            self.roots.append(index)
        else:
            self.nodes[parent]["children"].append(index)
        return index

    def to_bytes(self):
        binary = bytearray()
        views, accessors = [], []

        def view(data):
            while len(binary) % 4:
                binary.append(0)
            views.append({"buffer": 0, "byteOffset": len(binary), "byteLength": len(data)})
            binary.extend(data)
            return len(views) - 1

        def accessor(values, kind, component, count, bounds=False):
            packed = struct.pack("<%d%s" % (len(values), "f" if component == 5126 else "I"), *values)
            a = {"bufferView": view(packed), "componentType": component, "count": count, "type": kind}
            if bounds:
                width = 3
                a["min"] = [_r(min(values[i::width])) for i in range(width)]
                a["max"] = [_r(max(values[i::width])) for i in range(width)]
            accessors.append(a)
            return len(accessors) - 1

        images, textures = [], []
        texture_of = {}  # picture bytes -> texture index: one copy of a picture many materials use
        materials = []
        for m in self.materials:
            r, g, b, a = m["colour"]
            pbr = {"baseColorFactor": [_r(r), _r(g), _r(b), _r(a)], "metallicFactor": _r(m["metallic"]),
                   "roughnessFactor": _r(m["roughness"])}
            out = {"name": m["name"], "pbrMetallicRoughness": pbr}
            if m["texture"] is not None:
                if m["texture"] not in texture_of:
                    images.append({"bufferView": view(m["texture"]), "mimeType": "image/png"})
                    textures.append({"source": len(images) - 1})
                    texture_of[m["texture"]] = len(textures) - 1
                pbr["baseColorTexture"] = {"index": texture_of[m["texture"]]}
            if m["emissive"] is not None:
                out["emissiveFactor"] = [_r(v) for v in m["emissive"]]
            if a < 1:
                out["alphaMode"] = "BLEND"
            if m["double_sided"]:
                out["doubleSided"] = True
            materials.append(out)

        meshes = []
        for name, mesh in self.meshes:
            primitives = []
            for part in mesh.parts:
                if not part.indices:
                    continue
                # glTF is the game's space mirrored in x: mirror, and turn the faces round.
                pos = [c for p in part.positions for c in (-p[0], p[1], p[2])]
                nrm = [c for n in part.normals for c in (-n[0], n[1], n[2])]
                uvs = [c for t in part.uvs for c in (t[0], 1.0 - t[1])]
                idx = []
                for i in range(0, len(part.indices), 3):
                    idx.extend((part.indices[i], part.indices[i + 2], part.indices[i + 1]))
                count = len(part.positions)
                primitives.append({
                    "attributes": {"POSITION": accessor(pos, "VEC3", 5126, count, True),
                                   "NORMAL": accessor(nrm, "VEC3", 5126, count),
                                   "TEXCOORD_0": accessor(uvs, "VEC2", 5126, count)},
                    "indices": accessor(idx, "SCALAR", 5125, len(idx)),
                    "material": part.material, "mode": 4})
            meshes.append({"name": name, "primitives": primitives})

        nodes = []
        for n in self.nodes:
            out = {"name": n["name"]}
            x, y, z = n["position"]
            if (x, y, z) != (0, 0, 0):
                out["translation"] = [_r(-x), _r(y), _r(z)]
            if tuple(n["rotation"]) != (0, 0, 0):
                qx, qy, qz, qw = euler_quaternion(n["rotation"])
                out["rotation"] = [_r(qx), _r(-qy), _r(-qz), _r(qw)]
            if tuple(n["scale"]) != (1, 1, 1):
                out["scale"] = [_r(v) for v in n["scale"]]
            if n["mesh"] is not None:
                out["mesh"] = n["mesh"]
            if n["children"]:
                out["children"] = list(n["children"])
            if not n["cast_shadows"]:
                out["extras"] = {"castShadows": False}
            nodes.append(out)

        doc = {"asset": {"generator": "City Drive tools/glb.py", "version": "2.0"},
               "scene": 0, "scenes": [{"nodes": list(self.roots)}], "nodes": nodes}
        for key, value in (("meshes", meshes), ("materials", materials), ("accessors", accessors),
                           ("bufferViews", views), ("images", images), ("textures", textures)):
            if value:
                doc[key] = value
        while len(binary) % 4:
            binary.append(0)
        if binary:
            doc["buffers"] = [{"byteLength": len(binary)}]
        text = json.dumps(doc, sort_keys=True, separators=(",", ":")).encode("utf-8")
        while len(text) % 4:
            text += b" "
        chunks = struct.pack("<II", len(text), 0x4E4F534A) + text
        if binary:
            chunks += struct.pack("<II", len(binary), 0x004E4942) + bytes(binary)
        return struct.pack("<III", 0x46546C67, 2, 12 + len(chunks)) + chunks

    def save(self, path):
        import os
        os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
        with open(path, "wb") as f:
            f.write(self.to_bytes())

#!/usr/bin/env python3
"""A sticker (the paint material's picture) lies over the car models' painted pieces as one
picture: a closed door's outer face takes its texture coordinates from where it sits on the
car's side, the way the body round it does, so the picture runs on across the door's gap; the
bonnet and boot lids take the top view's the way the roof and wings do (an upright hatch the
rear view's); so each piece shows the picture at the body's scale, not squeezed into a strip.
Exit 0 when every case holds."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import glb  # noqa: E402
import make_cars  # noqa: E402


def paint_faces(model, node_name):
    """(face normal, [(car-space position, uv)] * 3) of the node's paint triangles."""
    paint = model.material_index["Paint"]
    node = next(n for n in model.nodes if n["name"] == node_name)
    if node["mesh"] is None:
        return []
    offset = node["position"]  # every painted piece hangs straight below Body, unturned
    faces = []
    for part in model.meshes[node["mesh"]][1].parts:
        if part.material != paint:
            continue
        for t in range(0, len(part.indices), 3):
            ids = part.indices[t:t + 3]
            pts = [glb.add(part.positions[k], offset) for k in ids]
            normal = glb.normalize(glb.cross(glb.sub(pts[1], pts[0]), glb.sub(pts[2], pts[0])))
            faces.append((normal, [(p, part.uvs[k]) for p, k in zip(pts, ids)]))
    return faces


def facing(faces, axis, sign, limit=0.9):
    return [corners for n, corners in faces if n[axis] * sign > limit]


def affine_fit(samples, axes):
    """The plane map (a, b) -> uv through three well-spread samples, as a function."""
    pts = sorted(samples, key=lambda s: (s[0][axes[0]], s[0][axes[1]]))
    p0 = pts[0]
    p1 = max(pts, key=lambda s: abs(s[0][axes[0]] - p0[0][axes[0]]) + abs(s[0][axes[1]] - p0[0][axes[1]]))

    def area(s):
        a0, b0 = p1[0][axes[0]] - p0[0][axes[0]], p1[0][axes[1]] - p0[0][axes[1]]
        a1, b1 = s[0][axes[0]] - p0[0][axes[0]], s[0][axes[1]] - p0[0][axes[1]]
        return abs(a0 * b1 - a1 * b0)

    p2 = max(pts, key=area)
    (x0, y0), (x1, y1), (x2, y2) = [(s[0][axes[0]], s[0][axes[1]]) for s in (p0, p1, p2)]
    det = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0)
    if abs(det) < 1e-6:
        return None

    def at(p):
        a, b = p[axes[0]], p[axes[1]]
        s = ((a - x0) * (y2 - y0) - (x2 - x0) * (b - y0)) / det
        t = ((x1 - x0) * (b - y0) - (a - x0) * (y1 - y0)) / det
        return tuple(p0[1][i] + s * (p1[1][i] - p0[1][i]) + t * (p2[1][i] - p0[1][i]) for i in range(2))

    return at


def span(samples):
    us = [uv[0] for _, uv in samples]
    vs = [uv[1] for _, uv in samples]
    return max(us) - min(us), max(vs) - min(vs)


def check_piece(failures, car, model, piece, axis, sign, axes, min_span):
    """The piece's faces looking along (axis, sign) follow the body's map there, and cover at
    least `min_span` of the picture both ways (a map that is not flattened to a point or line)."""
    body = [s for corners in facing(paint_faces(model, "Body"), axis, sign) for s in corners]
    lid = [s for corners in facing(paint_faces(model, piece), axis, sign) for s in corners]
    if not lid:
        failures.append("%s %s: no paint faces looking along axis %d" % (car, piece, axis))
        return
    fit = affine_fit(body, axes)
    if fit is None:
        failures.append("%s: the body's faces along axis %d lie on a line" % (car, axis))
        return
    for p, uv in body + lid:
        want = fit(p)
        if abs(want[0] - uv[0]) > 1e-3 or abs(want[1] - uv[1]) > 1e-3:
            failures.append("%s %s: at %s the picture is at %s, the body's map puts it at %s"
                            % (car, piece, tuple(round(v, 3) for v in p),
                               tuple(round(v, 3) for v in uv), tuple(round(v, 3) for v in want)))
            return
    du, dv = span(lid)
    if du < min_span or dv < min_span:
        failures.append("%s %s: shows only %.2f x %.2f of the picture" % (car, piece, du, dv))


def main():
    failures = []
    for description in make_cars.CARS:
        car = make_cars.describe(description)
        model = make_cars.car_model(car)[0]
        name = car["name"]
        doors = ["Door_FL", "Door_FR"] + (["Door_RL", "Door_RR"] if car["doors"] == 4 else [])
        for door in doors:
            sign = -1 if door.endswith("L") else 1
            check_piece(failures, name, model, door, 0, sign, (2, 1), 0.1)
        check_piece(failures, name, model, "Bonnet", 1, 1, (0, 2), 0.1)
        if car["boot"] == "deck":
            check_piece(failures, name, model, "Boot", 1, 1, (0, 2), 0.1)
        else:  # a hatch or tailgate stands upright at the back
            check_piece(failures, name, model, "Boot", 2, -1, (0, 1), 0.1)
    for line in failures:
        print("FAIL " + line)
    print("%s" % ("ok" if not failures else "%d failures" % len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

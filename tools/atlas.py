"""One texture holding many small looks (flat colours and little pictures), so the many small
surfaces of a model share one material and draw together instead of one draw each.

    atlas = Atlas()
    atlas.colour("trim", (0.07, 0.07, 0.08))
    atlas.picture("grille", 32, 16, rows)
    material = model.material("Trim", (1, 1, 1), texture=atlas.png())
    atlas.fold(mesh, {trim_material: "trim", grille_material: "grille"}, material)

A flat colour is a cell every vertex of its surfaces points at the middle of; a picture keeps
its own 0..1 coordinates squeezed into its cell (half a texel inside, so filtering does not
reach the neighbours). Colours are 8x8 texels, the size the smallest mipmap levels still keep
apart.
"""

import glb

CELL = 8
WIDTH = 128


class Atlas:
    def __init__(self):
        self.entries = {}   # key -> (x, y, w, h) in texels
        self.pixels = {}    # key -> rows
        self.order = []
        self.x = 0
        self.y = 0
        self.row_height = 0

    def _place(self, key, w, h, rows):
        if key in self.entries:
            return
        if self.x + w > WIDTH:
            self.x, self.y, self.row_height = 0, self.y + self.row_height, 0
        self.entries[key] = (self.x, self.y, w, h)
        self.pixels[key] = rows
        self.order.append(key)
        self.x += w
        self.row_height = max(self.row_height, h)

    def colour(self, key, rgb):
        px = tuple(max(0, min(255, round(c * 255))) for c in rgb[:3]) + (255,)
        self._place(key, CELL, CELL, [[px] * CELL for _ in range(CELL)])

    def picture(self, key, w, h, rows):
        self._place(key, w, h, rows)

    def height(self):
        h = self.y + self.row_height
        p = 1
        while p < h:
            p *= 2
        return p

    def png(self):
        height = self.height()
        rows = [[(0, 0, 0, 255)] * WIDTH for _ in range(height)]
        for key in self.order:
            x0, y0, w, h = self.entries[key]
            for j, row in enumerate(self.pixels[key]):
                rows[y0 + j][x0:x0 + w] = row
        return glb.png(WIDTH, height, rows)

    def uv(self, key, u=0.5, v=0.5):
        """Texture coordinates (v up, as the mesh helpers make them) inside the key's cell."""
        x0, y0, w, h = self.entries[key]
        height = self.height()
        u = min(max(u, 0.0), 1.0)
        v = min(max(v, 0.0), 1.0)
        px = x0 + 0.5 + u * (w - 1)
        # Picture rows run down from the top; the meshes' v runs up.
        py = y0 + 0.5 + (1 - v) * (h - 1)
        return (px / WIDTH, 1 - py / height)

    def fold(self, mesh, looks, material):
        """Moves the mesh's parts of the materials in `looks` (material -> key) into the one
        part of `material`, their texture coordinates pointing into their cells."""
        target = mesh.part(material)
        keep = []
        for part in mesh.parts:
            if part is target:
                keep.append(part)
                continue
            key = looks.get(part.material)
            if key is None:
                keep.append(part)
                continue
            picture = self.entries[key][2] > CELL or self.entries[key][3] > CELL
            base = len(target.positions)
            target.positions += part.positions
            target.normals += part.normals
            target.uvs += [self.uv(key, *uv) if picture else self.uv(key) for uv in part.uvs]
            target.indices += [i + base for i in part.indices]
        mesh.parts = [p for p in keep if p is not target or p.indices]
        return mesh

/*
 * Makes meshes in two ways: by generating the built-in shapes, or by reading flat number lists
 * from JSON. LoadAsset tries the shape names first and only then a file. The shape functions add
 * vertices and faces through Builder, which settles the winding from the normals, so they needn't
 * care about corner direction. File data passes Validate before anything indexes with it, then
 * missing normals are computed. Both ways end by storing the bounds, which don't follow later
 * edits to the vertices.
 */
#include "platform/render/Mesh.h"

#include "platform/runtime/JsonFile.h"
#include <algorithm>
#include <cmath>

namespace cd {
namespace {

constexpr int kRoundSegments = 24;
// Must be even, so that one ring (8 of 0..16) falls exactly on the equator, where a capsule is
// split.
constexpr int kSphereRings = 16;

// Holds only a reference, so the mesh must outlive it. Vertex adds to three arrays in step, which
// keeps one index valid for position, normal and uv alike.
struct Builder {
    Mesh& mesh;

    int Vertex(Vector3 p, Vector3 n, Vector2 t) {
        mesh.vertices.push_back(p);
        mesh.normals.push_back(n);
        mesh.uv.push_back(t);
        return static_cast<int>(mesh.vertices.size()) - 1;
    }
    // Winds the triangle so that it faces along its vertices' normals.
    void Triangle(int a, int b, int c) {
        const auto& v = mesh.vertices;
        Vector3 face = Vector3::Cross(v[b] - v[a], v[c] - v[a]);
        Vector3 expected = mesh.normals[a] + mesh.normals[b] + mesh.normals[c];
        // For a (0,0,0), b (1,0,0), c (0,1,0) the cross product is (0,0,1). With all three normals
        // at (0,0,-1) the dot product is -3, so the triangle is stored as a, c, b. The three
        // vertices must have been added with their final normals before this runs.
        if (Vector3::Dot(face, expected) < 0) {
            std::swap(b, c);
        }
        mesh.triangles.insert(mesh.triangles.end(), {a, b, c});
    }
    // The corners must follow one another round the edge, in either direction, because the split
    // runs along the diagonal a to c.
    void Quad(int a, int b, int c, int d) {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }
    // A flat square face: centre, normal and the two half-edge vectors.
    void Face(Vector3 centre, Vector3 normal, Vector3 u, Vector3 v) {
        int a = Vertex(centre - u - v, normal, {0, 0});
        int b = Vertex(centre + u - v, normal, {1, 0});
        int c = Vertex(centre + u + v, normal, {1, 1});
        int d = Vertex(centre - u + v, normal, {0, 1});
        Quad(a, b, c, d);
    }
};

Vector3 OnCircle(float angle, float radius, float y) {
    return {std::cos(angle) * radius, y, std::sin(angle) * radius};
}

// Each face gets its own four vertices, 24 in all, since a corner shared between faces could carry
// only one normal. Taking the next two axes in turn gives, for i = 1, the normal up with forward
// and right as half-edges.
void BuildCube(Builder& b) {
    const Vector3 axes[3] = {Vector3::right(), Vector3::up(), Vector3::forward()};
    for (int i = 0; i < 3; ++i) {
        Vector3 n = axes[i];
        Vector3 u = axes[(i + 1) % 3] * 0.5f;
        Vector3 v = axes[(i + 2) % 3] * 0.5f;
        b.Face(n * 0.5f, n, u, v);
        b.Face(n * -0.5f, -n, u, v);
    }
}

void BuildGrid(Builder& b, int cells, float size, Vector3 normal, Vector3 u, Vector3 v) {
    // Indices count from here, so the grid could also be added to a mesh that already has
    // vertices.
    int first = static_cast<int>(b.mesh.vertices.size());
    for (int j = 0; j <= cells; ++j) {
        for (int i = 0; i <= cells; ++i) {
            float s = static_cast<float>(i) / cells, t = static_cast<float>(j) / cells;
            b.Vertex(u * ((s - 0.5f) * size) + v * ((t - 0.5f) * size), normal, {s, t});
        }
    }
    for (int j = 0; j < cells; ++j) {
        for (int i = 0; i < cells; ++i) {
            // A row holds cells + 1 vertices, so the vertex one row on is a + cells + 1. With 10
            // cells, first = 0, j = 1 and i = 2, the quad is 13, 14, 25, 24.
            int a = first + j * (cells + 1) + i;
            b.Quad(a, a + 1, a + cells + 2, a + cells + 1);
        }
    }
}

// A sphere of radius 0.5 whose two halves sit `halfGap` above and below the centre: a capsule,
// or a sphere with no gap.
void BuildRoundBody(Builder& b, float halfGap) {
    const float radius = 0.5f;
    struct Ring {
        float polar;
        float yOffset;
    };
    std::vector<Ring> rings;
    for (int ring = 0; ring <= kSphereRings; ++ring) {
        bool upper = 2 * ring < kSphereRings;
        rings.push_back({Mathf::PI * ring / kSphereRings, upper ? halfGap : -halfGap});
        // With a gap the equator comes twice, once for each half, and the straight side
        // spans between the two.
        if (halfGap > 0 && 2 * ring == kSphereRings) {
            // The ring just pushed took the lower offset, as `upper` is false at the equator. It's
            // moved to the upper half and a second one added below, giving a capsule 18 rings
            // against the sphere's 17.
            rings.back().yOffset = halfGap;
            rings.push_back({Mathf::PI * ring / kSphereRings, -halfGap});
        }
    }
    std::vector<std::vector<int>> rows;
    for (size_t r = 0; r < rings.size(); ++r) {
        std::vector<int> row;
        // One vertex more than there are segments: the last lies on the first but has u = 1, so
        // the final segment's texture runs from 23/24 to 1 instead of back to 0.
        for (int seg = 0; seg <= kRoundSegments; ++seg) {
            float around = 2 * Mathf::PI * seg / kRoundSegments;
            Vector3 n = OnCircle(around, std::sin(rings[r].polar), std::cos(rings[r].polar));
            Vector3 p = n * radius + Vector3(0, rings[r].yOffset, 0);
            // v follows the row number, not the height. On a capsule the straight side lies
            // between rows 8 and 9 of 0..17, so it covers only 9/17 down to 8/17 of the texture.
            float v = 1 - static_cast<float>(r) / static_cast<float>(rings.size() - 1);
            row.push_back(b.Vertex(p, n, {static_cast<float>(seg) / kRoundSegments, v}));
        }
        rows.push_back(std::move(row));
    }
    for (size_t r = 0; r + 1 < rows.size(); ++r) {
        for (int seg = 0; seg < kRoundSegments; ++seg) {
            int a = rows[r][seg], b2 = rows[r][seg + 1];
            int c = rows[r + 1][seg + 1], d = rows[r + 1][seg];
            // At either pole a quad would add a triangle with two corners on the same point, so
            // each segment there gets a single triangle.
            if (r == 0) {
                b.Triangle(a, c, d); // the top row is all one point
            } else if (r + 2 == rows.size()) {
                b.Triangle(a, b2, d); // and so is the bottom row
            } else {
                b.Quad(a, b2, c, d);
            }
        }
    }
}

void BuildCylinder(Builder& b) {
    const float radius = 0.5f;
    for (int seg = 0; seg < kRoundSegments; ++seg) {
        float a0 = 2 * Mathf::PI * seg / kRoundSegments;
        float a1 = 2 * Mathf::PI * (seg + 1) / kRoundSegments;
        float u0 = static_cast<float>(seg) / kRoundSegments;
        float u1 = static_cast<float>(seg + 1) / kRoundSegments;
        // The normals use radius 1 and height 0, so they are unit length and point straight out.
        // Neighbouring segments have their own vertices but equal normals along the common edge,
        // which makes the side shade as round.
        int bl = b.Vertex(OnCircle(a0, radius, -1), OnCircle(a0, 1, 0), {u0, 0});
        int br = b.Vertex(OnCircle(a1, radius, -1), OnCircle(a1, 1, 0), {u1, 0});
        int tr = b.Vertex(OnCircle(a1, radius, 1), OnCircle(a1, 1, 0), {u1, 1});
        int tl = b.Vertex(OnCircle(a0, radius, 1), OnCircle(a0, 1, 0), {u0, 1});
        b.Quad(bl, br, tr, tl);
    }
    // The caps need vertices of their own, because their normals point along Y while those of the
    // side point outwards.
    for (float y : {1.0f, -1.0f}) {
        Vector3 n(0, y, 0);
        int centre = b.Vertex({0, y, 0}, n, {0.5f, 0.5f});
        for (int seg = 0; seg < kRoundSegments; ++seg) {
            float a0 = 2 * Mathf::PI * seg / kRoundSegments;
            float a1 = 2 * Mathf::PI * (seg + 1) / kRoundSegments;
            int p0 = b.Vertex(OnCircle(a0, radius, y), n,
                              {0.5f + std::cos(a0) * 0.5f, 0.5f + std::sin(a0) * 0.5f});
            int p1 = b.Vertex(OnCircle(a1, radius, y), n,
                              {0.5f + std::cos(a1) * 0.5f, 0.5f + std::sin(a1) * 0.5f});
            b.Triangle(centre, p0, p1);
        }
    }
}

// A missing key succeeds and leaves `out` empty. With a group of 3, a list of 6 numbers passes and
// one of 7 fails. After a failed conversion `out` is only partly filled, and FromJson discards it.
bool ReadFloats(const Json& doc, const char* key, size_t group, std::vector<float>& out,
                JsonFileContext& ctx) {
    const Json* list = JsonMember(doc, key);
    if (!list) {
        return true;
    }
    JsonField field(ctx, key);
    if (!list->is_array() || list->size() % group != 0) {
        ctx.Fail("not a flat list of numbers in groups of " + std::to_string(group));
        return false;
    }
    out.resize(list->size());
    for (size_t i = 0; i < out.size() && !ctx.failed(); ++i) {
        detail::JsonToFloat(out[i], (*list)[i], ctx);
    }
    return !ctx.failed();
}

// Only the form of the list is checked here; its length and the range of its indices are left to
// Validate, which knows the vertex count.
bool ReadTriangles(const Json& doc, std::vector<int>& out, JsonFileContext& ctx) {
    const Json* list = JsonMember(doc, "triangles");
    if (!list) {
        return true;
    }
    JsonField field(ctx, "triangles");
    if (!list->is_array()) {
        ctx.Fail("not a list of vertex indices");
        return false;
    }
    out.resize(list->size());
    for (size_t i = 0; i < out.size() && !ctx.failed(); ++i) {
        detail::JsonToInt(out[i], (*list)[i], ctx);
    }
    return !ctx.failed();
}

} // namespace

std::optional<PrimitiveType> Mesh::PrimitiveNamed(std::string_view name) {
    static const std::pair<const char*, PrimitiveType> names[] = {
        {"Sphere", PrimitiveType::Sphere},     {"Capsule", PrimitiveType::Capsule},
        {"Cylinder", PrimitiveType::Cylinder}, {"Cube", PrimitiveType::Cube},
        {"Plane", PrimitiveType::Plane},       {"Quad", PrimitiveType::Quad}};
    for (const auto& [n, type] : names) {
        // The match is exact, including case: "Cube" is a built-in shape, while "cube" is looked
        // for as a file.
        if (name == n) {
            return type;
        }
    }
    return std::nullopt;
}

std::shared_ptr<Mesh> Mesh::CreatePrimitive(PrimitiveType type) {
    auto mesh = std::make_shared<Mesh>();
    Builder b{*mesh};
    switch (type) {
    case PrimitiveType::Cube:
        BuildCube(b);
        break;
    case PrimitiveType::Sphere:
        BuildRoundBody(b, 0);
        break;
    case PrimitiveType::Capsule:
        BuildRoundBody(b, 0.5f);
        break;
    case PrimitiveType::Cylinder:
        BuildCylinder(b);
        break;
    case PrimitiveType::Plane:
        BuildGrid(b, 10, 10, Vector3::up(), Vector3::right(), Vector3::forward());
        break;
    case PrimitiveType::Quad:
        BuildGrid(b, 1, 1, -Vector3::forward(), Vector3::right(), Vector3::up());
        break;
    }
    // Builder doesn't touch the bounds, so they must be computed once all the vertices are in.
    mesh->RecalculateBounds();
    return mesh;
}

std::shared_ptr<Mesh> Mesh::FromJson(std::string_view text, const std::string& source,
                                     std::string& error) {
    JsonFileContext ctx(source);
    Json doc;
    if (!ctx.ParseObject(text, doc)) {
        error = ctx.error();
        return nullptr;
    }
    std::vector<float> positions, normals, uvs;
    auto mesh = std::make_shared<Mesh>();
    if (!ReadFloats(doc, "vertices", 3, positions, ctx) ||
        !ReadFloats(doc, "normals", 3, normals, ctx) || !ReadFloats(doc, "uv", 2, uvs, ctx) ||
        !ReadTriangles(doc, mesh->triangles, ctx)) {
        error = ctx.error();
        return nullptr;
    }
    // Written as i + 2 < size because size - 2 would wrap round to a huge unsigned number for an
    // empty list.
    for (size_t i = 0; i + 2 < positions.size(); i += 3) {
        mesh->vertices.emplace_back(positions[i], positions[i + 1], positions[i + 2]);
    }
    for (size_t i = 0; i + 2 < normals.size(); i += 3) {
        mesh->normals.emplace_back(normals[i], normals[i + 1], normals[i + 2]);
    }
    for (size_t i = 0; i + 1 < uvs.size(); i += 2) {
        mesh->uv.emplace_back(uvs[i], uvs[i + 1]);
    }
    // This has to come before RecalculateNormals, which uses the triangle indices without checking
    // them.
    if (std::string problem = mesh->Validate(); !problem.empty()) {
        error = source + ": " + problem;
        return nullptr;
    }
    if (mesh->normals.empty()) {
        mesh->RecalculateNormals();
    }
    mesh->RecalculateBounds();
    return mesh;
}

std::shared_ptr<Mesh> Mesh::LoadAsset(const std::filesystem::path& root, const std::string& name,
                                      std::string& error) {
    if (auto primitive = PrimitiveNamed(name)) {
        return CreatePrimitive(*primitive);
    }
    std::filesystem::path file = root / kKind / (name + ".json");
    auto text = AssetDatabase::ReadText(file);
    if (!text) {
        error = "no mesh file " + file.string() + " and no built-in shape of that name";
        return nullptr;
    }
    return FromJson(*text, file.string(), error);
}

std::string Mesh::Validate() const {
    if (triangles.size() % 3 != 0) {
        return "the triangle list's length is not a multiple of 3";
    }
    for (int index : triangles) {
        // With 4 vertices the valid indices are 0 to 3. The size is cast to int so that the
        // comparison stays signed.
        if (index < 0 || index >= static_cast<int>(vertices.size())) {
            return "a triangle index is not a vertex (" + std::to_string(index) + ")";
        }
    }
    // Empty normals or uv mean that the file gave none, which is allowed; otherwise there must be
    // one for each vertex.
    if (!normals.empty() && normals.size() != vertices.size()) {
        return "there are " + std::to_string(normals.size()) + " normals for " +
               std::to_string(vertices.size()) + " vertices";
    }
    if (!uv.empty() && uv.size() != vertices.size()) {
        return "there are " + std::to_string(uv.size()) + " uv pairs for " +
               std::to_string(vertices.size()) + " vertices";
    }
    return {};
}

void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        bounds_ = Bounds{};
        return;
    }
    // Starting from the first vertex keeps the origin out of the box: a mesh lying between y = 5
    // and y = 7 would otherwise reach down to 0.
    bounds_ = Bounds::FromMinMax(vertices.front(), vertices.front());
    for (const Vector3& v : vertices) {
        bounds_.Encapsulate(v);
    }
}

void Mesh::RecalculateNormals() {
    // Old normals are discarded. Faces are smoothed together only where they use the same index,
    // so vertices that merely share a position keep a hard edge.
    normals.assign(vertices.size(), Vector3::zero());
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        int a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
        // Unnormalised, the cross product weighs each face by its area.
        Vector3 face = Vector3::Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        normals[a] += face;
        normals[b] += face;
        normals[c] += face;
    }
    for (Vector3& n : normals) {
        // The sum is zero for a vertex that no triangle uses or whose faces cancel out; it has no
        // direction to normalise, so it gets up.
        n = n.SqrMagnitude() > 0 ? n.Normalized() : Vector3::up();
    }
}

} // namespace cd

/*
 * Checks the built-in shapes and the meshes read from JSON for size, winding and normals. The
 * winding of a triangle decides which way it faces, so the tests compare the cross product of its
 * edges with the stored normals. Refused meshes must come back null with a message naming the file
 * or the rule that was broken.
 */
#include <gtest/gtest.h>

#include "platform/render/Mesh.h"

namespace cd::test {
namespace {

struct ShapeCase {
    PrimitiveType type;
    const char* name;
    Vector3 size;
    bool closed; // every face points away from the centre
};

class Primitives : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(Primitives, HaveTheirSizeAndFacesThatPointOutwards) {
    auto mesh = Mesh::CreatePrimitive(GetParam().type);
    EXPECT_EQ(mesh->Validate(), "");
    Vector3 size = mesh->bounds().size();
    EXPECT_NEAR(size.x, GetParam().size.x, 1e-4);
    EXPECT_NEAR(size.y, GetParam().size.y, 1e-4);
    EXPECT_NEAR(size.z, GetParam().size.z, 1e-4);
    const auto& v = mesh->vertices;
    const auto& n = mesh->normals;
    for (size_t i = 0; i < mesh->triangles.size(); i += 3) {
        int a = mesh->triangles[i], b = mesh->triangles[i + 1], c = mesh->triangles[i + 2];
        // The direction follows the order of the corners and the length is twice the triangle's
        // area.
        Vector3 face = Vector3::Cross(v[b] - v[a], v[c] - v[a]);
        // A triangle with no area, such as one squeezed to a line, has no direction to check.
        if (face.SqrMagnitude() < 1e-12f) {
            continue;
        }
        // The three normals are added because on a curved surface each corner has its own.
        ASSERT_GT(Vector3::Dot(face, n[a] + n[b] + n[c]), 0) << "triangle " << i / 3;
        if (GetParam().closed) {
            Vector3 centre = (v[a] + v[b] + v[c]) / 3.0f;
            // The shapes are centred on the origin, so a triangle's middle also gives its outward
            // direction. A plane or quad passes through the origin, where this product would be 0,
            // so those are left out.
            ASSERT_GT(Vector3::Dot(face, centre), 0) << "triangle " << i / 3 << " faces inwards";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Mesh, Primitives,
    ::testing::Values(ShapeCase{PrimitiveType::Cube, "Cube", {1, 1, 1}, true},
                      ShapeCase{PrimitiveType::Sphere, "Sphere", {1, 1, 1}, true},
                      ShapeCase{PrimitiveType::Capsule, "Capsule", {1, 2, 1}, true},
                      ShapeCase{PrimitiveType::Cylinder, "Cylinder", {1, 2, 1}, true},
                      ShapeCase{PrimitiveType::Plane, "Plane", {10, 0, 10}, false},
                      ShapeCase{PrimitiveType::Quad, "Quad", {1, 1, 0}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Mesh, PlaneFacesUpAndQuadFacesTheDefaultCamera) {
    // The first normal stands for the whole shape, since both are flat.
    EXPECT_EQ(Mesh::CreatePrimitive(PrimitiveType::Plane)->normals[0], Vector3::up());
    EXPECT_EQ(Mesh::CreatePrimitive(PrimitiveType::Quad)->normals[0], -Vector3::forward());
}

TEST(Mesh, JsonMeshesGetNormalsFromTheirWindingAndBadOnesAreRefused) {
    std::string error;
    // One triangle, clockwise seen from -Z: it faces -Z.
    auto mesh = Mesh::FromJson(R"({"vertices": [0,0,0, 0,1,0, 1,1,0], "triangles": [0,1,2]})",
                               "ramp.json", error);
    ASSERT_NE(mesh, nullptr) << error;
    // The edges are (0, 1, 0) and (1, 1, 0), and their cross product is (0, 0, -1).
    EXPECT_EQ(mesh->normals[0], -Vector3::forward());

    // With one vertex only index 0 is valid, so the message names 1, the first index that is not.
    EXPECT_EQ(Mesh::FromJson(R"({"vertices": [0,0,0], "triangles": [0,1,2]})", "bad.json", error),
              nullptr);
    EXPECT_NE(error.find("bad.json: a triangle index is not a vertex (1)"), std::string::npos)
        << error;
    // Two numbers cannot make up one vertex.
    EXPECT_EQ(Mesh::FromJson(R"({"vertices": [0,0]})", "short.json", error), nullptr);
    EXPECT_NE(error.find("groups of 3"), std::string::npos) << error;
}

} // namespace
} // namespace cd::test

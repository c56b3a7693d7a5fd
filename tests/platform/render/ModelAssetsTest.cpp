/*
 * Loads the real car models from the asset folder and compares them with models/cars/index.json,
 * entry by entry. One test checks node names and positions, one the winding of the triangles, and
 * one that the ModelViewer scene contains the cars. The fixture points the global AssetDatabase at
 * that folder for each test and puts the earlier root back afterwards, so other tests keep their
 * own assets.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>

#include "platform/render/MeshRenderer.h"
#include "platform/render/Model.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/Runtime.h"

namespace cd::test {
namespace {

namespace fs = std::filesystem;

// The committed car models against their index: the templates place wheels, colliders and
// door swings from the index, so the two must agree.
class CarModels : public ::testing::Test {
protected:
    void SetUp() override {
        // The old root has to be read before it is replaced. Clearing then drops anything cached
        // under it, so that a model of the same name cannot be served from there.
        previousRoot = AssetDatabase::Root();
        AssetDatabase::SetRoot(CD_DEFAULT_ASSETS_DIR);
        AssetDatabase::Clear();
        std::ifstream in(fs::path(CD_DEFAULT_ASSETS_DIR) / "models/cars/index.json");
        // If the index is missing or malformed, parse throws and the test fails here rather than
        // running over no cars.
        index = Json::parse(in);
    }
    void TearDown() override {
        // Emptied again, so that no car loaded here is left for tests that use the previous root.
        AssetDatabase::Clear();
        AssetDatabase::SetRoot(previousRoot);
    }
    fs::path previousRoot;
    Json index;
};

// Needs an array of at least three numbers.
Vector3 ToVector(const Json& j) {
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

TEST_F(CarModels, EveryCarHasTheSharedNodesWhereItsIndexSays) {
    ASSERT_EQ(index["cars"].size(), 10u);
    // A set drops repeats: ten entries and ten distinct names together mean that no car is listed
    // twice.
    std::set<std::string> names;
    for (const Json& car : index["cars"]) {
        std::string name = car["name"];
        SCOPED_TRACE(name);
        names.insert(name);
        std::string error;
        auto model = AssetDatabase::Load<Model>(car["model"].get<std::string>(), error);
        ASSERT_NE(model, nullptr) << error;
        const Model::Node* body = model->FindNode("Body");
        ASSERT_NE(body, nullptr);
        // A negative index means that the node has no mesh, so this is checked before the index is
        // used.
        ASSERT_GE(body->mesh, 0);
        // The paint has to be the first part of the body, since only the front one is looked at.
        EXPECT_EQ(model->meshes[body->mesh].front().material->name, "Paint");
        std::vector<std::string> nodes = {"Glass",    "Lights_Front", "Lights_Rear", "Bonnet",
                                          "Boot",     "Interior",     "Wheel_FL",    "Wheel_FR",
                                          "Wheel_RL", "Wheel_RR"};
        // The doors differ from car to car, so they come from the index; the names above are
        // required of all the cars.
        for (const Json& door : car["doors"]) {
            nodes.push_back(door.get<std::string>());
        }
        for (const std::string& node : nodes) {
            EXPECT_NE(model->FindNode("Body/" + node), nullptr) << node;
        }
        // Works both ways: a four-door car must have the rear door and a two-door car must not.
        EXPECT_EQ(model->FindNode("Body/Door_RL") != nullptr, car["doors"].size() == 4);
        const Model::Node* glass = model->FindNode("Body/Glass");
        ASSERT_TRUE(glass && glass->mesh >= 0);
        EXPECT_EQ(model->meshes[glass->mesh].front().material->name, "Glass");
        for (auto& [wheel, position] : car["wheels"].items()) {
            const Model::Node* node = model->FindNode("Body/" + wheel);
            ASSERT_NE(node, nullptr);
            // Node positions are relative to Body, so the index must give them in the same space.
            // The tolerance is a millimetre.
            EXPECT_LT(Vector3::Distance(node->position, ToVector(position)), 1e-3f) << wheel;
            // The tyre reaches the ground under the wheel centre.
            const Bounds& tyre = model->meshes[node->mesh].front().mesh->bounds();
            // Extents are half the size, so the vertical one of a wheel is its radius.
            EXPECT_NEAR(tyre.extents.y, car["wheelRadius"].get<float>(), 1e-3f) << wheel;
        }
        for (auto& [door, hinge] : car["doorHinges"].items()) {
            // A door turns about its node's origin, so that origin has to lie on the hinge.
            EXPECT_LT(Vector3::Distance(model->FindNode("Body/" + door)->position, ToVector(hinge)),
                      1e-3f)
                << door;
        }
        // Left wheels sit on the left (-x), front wheels ahead of the rear ones.
        EXPECT_LT(model->FindNode("Body/Wheel_FL")->position.x, 0);
        EXPECT_GT(model->FindNode("Body/Wheel_FL")->position.z,
                  model->FindNode("Body/Wheel_RL")->position.z);
        // A wheel set is a model of its own, with one left and one right wheel at the top level.
        for (const Json& set : car["wheelSets"]) {
            auto wheels = AssetDatabase::Load<Model>(set.get<std::string>(), error);
            ASSERT_NE(wheels, nullptr) << error;
            EXPECT_NE(wheels->FindNode("Wheel_L"), nullptr);
            EXPECT_NE(wheels->FindNode("Wheel_R"), nullptr);
        }
    }
    EXPECT_EQ(names.size(), 10u);
}

// The renderer culls back faces: a triangle wound against its normals is a hole in the car.
TEST_F(CarModels, EveryTriangleFacesAlongItsNormals) {
    for (const Json& car : index["cars"]) {
        std::string error;
        auto model = AssetDatabase::Load<Model>(car["model"].get<std::string>(), error);
        ASSERT_NE(model, nullptr) << error;
        for (const auto& parts : model->meshes) {
            for (const Model::Part& part : parts) {
                const Mesh& m = *part.mesh;
                // Triangles are counted rather than asserted one by one, so a bad part gives one
                // line with its total. One with no area also counts, because its product is 0.
                size_t against = 0;
                for (size_t i = 0; i < m.triangles.size(); i += 3) {
                    const Vector3& a = m.vertices[m.triangles[i]];
                    const Vector3& b = m.vertices[m.triangles[i + 1]];
                    const Vector3& c = m.vertices[m.triangles[i + 2]];
                    Vector3 n = m.normals[m.triangles[i]] + m.normals[m.triangles[i + 1]] +
                                m.normals[m.triangles[i + 2]];
                    if (Vector3::Dot(Vector3::Cross(b - a, c - a), n) <= 0) {
                        ++against;
                    }
                }
                EXPECT_EQ(against, 0u) << car["name"] << " " << part.material->name;
            }
        }
    }
}

TEST_F(CarModels, TheViewerSceneBuildsEveryCar) {
    Runtime rt;
    ASSERT_TRUE(rt.LoadSceneNow("ModelViewer"));
    for (const Json& car : index["cars"]) {
        std::string root = "/" + car["name"].get<std::string>();
        // One wheel found deep in the tree shows that the car was built with its hierarchy, and
        // its renderers show that the surfaces came too.
        GameObject* wheel = rt.FindByPath(root + "/Body/Wheel_RR");
        ASSERT_NE(wheel, nullptr) << root;
        EXPECT_FALSE(wheel->GetComponents<MeshRenderer>().empty());
    }
}

} // namespace
} // namespace cd::test

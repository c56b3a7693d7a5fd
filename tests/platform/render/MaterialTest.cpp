/*
 * Checks who sees a change to a material and how materials are read from JSON. A shared material
 * is one object behind several renderers, while asking a renderer for material() gives it a copy
 * of its own. The file cases go through Material::FromJson, which returns either a material or
 * null with an error text.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/runtime/Runtime.h"

namespace cd::test {
namespace {

TEST(Material, AChangeToASharedMaterialShowsOnEveryRendererUsingIt) {
    Runtime runtime;
    auto body = Material::Create("SharedBody");
    auto* car = runtime.CreateObject("Car")->AddComponent<MeshRenderer>();
    auto* showroomCar = runtime.CreateObject("ShowroomCar")->AddComponent<MeshRenderer>();
    car->set_sharedMaterial(body);
    showroomCar->set_sharedMaterial(body);

    const Color red = Color::FromBytes(132, 4, 4);
    body->SetColor("_Color", red);
    // The change was made by property name on the material itself, so reading it back through both
    // renderers shows that neither took a copy.
    EXPECT_EQ(car->sharedMaterial()->color(), red);
    EXPECT_EQ(showroomCar->sharedMaterial()->color(), red);
}

TEST(Material, ARenderersOwnMaterialIsACopyMadeOnce) {
    Runtime runtime;
    auto glass = Material::Create("Glass");
    auto* window = runtime.CreateObject("Window")->AddComponent<MeshRenderer>();
    window->set_sharedMaterial(glass);

    // The first call makes the copy and puts it on this renderer; later calls return the same one.
    // Painting it black must leave the original white.
    std::shared_ptr<Material> own = window->material();
    EXPECT_NE(own, glass);
    EXPECT_EQ(window->material(), own) << "asked again, the same copy";
    own->SetColor("_Color", Color::black());
    EXPECT_EQ(glass->color(), Color::white());
    EXPECT_EQ(own->name, "Glass (Instance)");
}

struct MaterialFileCase {
    const char* name;
    const char* json;
    // Only a part of the message has to match.
    const char* expectedError; // empty: loads
};

class MaterialFiles : public ::testing::TestWithParam<MaterialFileCase> {};

TEST_P(MaterialFiles, ReadPropertiesByNameAndRefuseWhatTheyCannotRead) {
    std::string error;
    auto m = Material::FromJson(GetParam().json, "car.json", error);
    // Tests the first character, so an empty string means that the file should load.
    if (*GetParam().expectedError) {
        EXPECT_EQ(m, nullptr);
        EXPECT_NE(error.find(GetParam().expectedError), std::string::npos) << error;
        return;
    }
    ASSERT_NE(m, nullptr) << error;
    EXPECT_EQ(m->shader, "Unlit");
    EXPECT_EQ(m->GetColor("_Color"), Color(0.5f, 0.25f, 0, 0.3f));
    EXPECT_EQ(m->GetColor("_EmissionColor"), Color(1, 1, 1, 1)) << "alpha defaults to 1";
    EXPECT_FLOAT_EQ(m->GetFloat("_Glossiness"), 0.8f);
    // A property the file does not mention must be reported as absent, not as present with a
    // default.
    EXPECT_FALSE(m->HasProperty("_BumpMap"));
}

// The bad files fail at different stages: a key that is not known, a colour with two numbers where
// three or four are needed, and text that ends before its object does.
INSTANTIATE_TEST_SUITE_P(
    Material, MaterialFiles,
    ::testing::Values(
        MaterialFileCase{"Complete",
                         R"({"shader": "Unlit", "colors": {"_Color": [0.5, 0.25, 0, 0.3],
                             "_EmissionColor": [1, 1, 1]}, "floats": {"_Glossiness": 0.8}})",
                         ""},
        MaterialFileCase{"UnknownKey", R"({"colour": {}})", "car.json: unknown key \"colour\""},
        MaterialFileCase{"ShortColour", R"({"colors": {"_Color": [1, 0]}})", "colors._Color"},
        MaterialFileCase{"NotJson", "{", "not a JSON object"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace cd::test

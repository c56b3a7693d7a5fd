/*
 * Assembles small glTF binaries in memory and checks what the loader makes of them: models, scene
 * objects, or refusals with a useful message. Glb collects JSON and raw data and turns them into
 * file bytes, and HingedCar fills one with a good model. Edited, WithBinLength and WithJson
 * produce broken ones. The fixture gives each test a temporary asset folder with an empty cache,
 * so a file has to be written before it is loaded. The later tests feed in damaged files, random
 * mutants and scenes that name bad models.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "platform/render/MeshRenderer.h"
#include "platform/render/Model.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "tests/TempDir.h"

namespace cd::test {
namespace {

namespace fs = std::filesystem;

// 2 x 2 RGBA: top row red, green; bottom row blue, white.
const uint8_t kPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44,
    0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x72,
    0xb6, 0x0d, 0x24, 0x00, 0x00, 0x00, 0x12, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0xf8,
    0xcf, 0xc0, 0xf0, 0x1f, 0x0c, 0x81, 0x34, 0x18, 0x00, 0x00, 0x49, 0xc8, 0x09, 0xf7, 0x03,
    0xd9, 0x64, 0xf1, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// A glTF binary assembled in the test, so each broken variant is one edit of a good file.
struct Glb {
    // Holds the JSON except for "buffers", which Bytes adds once the size of the binary data is
    // final.
    Json doc = Json::object();
    std::vector<uint8_t> bin;

    // Appends the data as a new buffer view and returns its index, which accessors and images use
    // to refer to it. The bytes are copied as they lie in memory, so the host has to be
    // little-endian like glTF.
    int View(const void* data, size_t size) {
        // Starts each view on a multiple of 4, as its float data needs. The good car's data ends
        // at byte 215, after its 75-byte picture, so a view added later starts at 216.
        while (bin.size() % 4) {
            bin.push_back(0);
        }
        size_t offset = bin.size();
        bin.resize(offset + size);
        std::memcpy(bin.data() + offset, data, size);
        // The first push turns the missing key into an array.
        doc["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", size}});
        return static_cast<int>(doc["bufferViews"].size()) - 1;
    }
    // The count is in elements, not floats: 12 floats with 3 components make 4 positions. 5126 is
    // glTF's code for a 32-bit float.
    int Accessor(const std::vector<float>& values, const char* type, int components) {
        int view = View(values.data(), values.size() * 4);
        doc["accessors"].push_back({{"bufferView", view},
                                    {"componentType", 5126},
                                    {"count", values.size() / components},
                                    {"type", type}});
        return static_cast<int>(doc["accessors"].size()) - 1;
    }
    // 5123 is glTF's code for an unsigned 16-bit number, hence two bytes for each value.
    int Indices(const std::vector<uint16_t>& values) {
        int view = View(values.data(), values.size() * 2);
        doc["accessors"].push_back({{"bufferView", view},
                                    {"componentType", 5123},
                                    {"count", values.size()},
                                    {"type", "SCALAR"}});
        return static_cast<int>(doc["accessors"].size()) - 1;
    }
    // Works on copies, so a Glb can be turned into bytes repeatedly and still be edited
    // afterwards.
    std::vector<uint8_t> Bytes() const {
        Json d = doc;
        d["buffers"] = Json::array({{{"byteLength", bin.size()}}});
        std::string json = d.dump();
        // Chunks must be a multiple of 4 bytes long. Spaces keep the JSON readable, while the
        // binary chunk is filled up with zeros. The buffer's own byteLength stays without that
        // filling.
        while (json.size() % 4) {
            json += ' ';
        }
        std::vector<uint8_t> padded = bin;
        while (padded.size() % 4) {
            padded.push_back(0);
        }
        std::vector<uint8_t> out;
        // Writes the low byte first, so 2 becomes 02 00 00 00 on any host.
        auto u32 = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i) {
                out.push_back(static_cast<uint8_t>(v >> (8 * i)));
            }
        };
        u32(0x46546C67);
        u32(2);
        // The total covers the 12-byte file header and, for each of the two chunks, an 8-byte
        // header and its padded contents.
        u32(static_cast<uint32_t>(12 + 8 + json.size() + 8 + padded.size()));
        u32(static_cast<uint32_t>(json.size()));
        u32(0x4E4F534A);
        out.insert(out.end(), json.begin(), json.end());
        u32(static_cast<uint32_t>(padded.size()));
        u32(0x004E4942);
        out.insert(out.end(), padded.begin(), padded.end());
        return out;
    }
};

// In glTF's own right-handed axes: a body with a wheel on its left front (+X in glTF) and a
// front door hinged there, opened 30 degrees, with a handle half a metre behind the hinge.
// The body shows a painted quad and a textured quad (two primitives, two materials); the door
// a textured quad whose picture is a file beside the model.
Glb HingedCar() {
    Glb g;
    g.doc["asset"] = {{"version", "2.0"}};
    std::vector<float> quad = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    std::vector<float> normals = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    std::vector<float> uv = {0, 0, 1, 0, 1, 1, 0, 1};
    // The order of these calls fixes the numbers: views and accessors 0 to 3 are positions,
    // normals, texture coordinates and indices. The broken-file cases pick them by number, so
    // anything new belongs at the end.
    int pos = g.Accessor(quad, "VEC3", 3);
    int nrm = g.Accessor(normals, "VEC3", 3);
    int tex = g.Accessor(uv, "VEC2", 2);
    // Two triangles, counter-clockwise seen from +Z, which is the front in glTF and agrees with
    // the normals above.
    int idx = g.Indices({0, 1, 2, 0, 2, 3});
    Json attributes = {{"POSITION", pos}, {"NORMAL", nrm}, {"TEXCOORD_0", tex}};
    g.doc["meshes"] = Json::array(
        {{{"name", "Body"},
          {"primitives",
           Json::array({{{"attributes", attributes}, {"indices", idx}, {"material", 0}},
                        {{"attributes", attributes}, {"indices", idx}, {"material", 1}}})}},
         {{"name", "Door"},
          {"primitives",
           Json::array({{{"attributes", attributes}, {"indices", idx}, {"material", 2}}})}}});
    // Each material takes another path through the loader: a plain colour, a picture inside the
    // file, and a blended two-sided one whose picture is a separate file.
    g.doc["materials"] = Json::array(
        {{{"name", "Paint"}, {"pbrMetallicRoughness", {{"baseColorFactor", {0.8, 0.1, 0.1, 1}}}}},
         {{"name", "Badge"}, {"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}},
         {{"name", "Glass"},
          {"alphaMode", "BLEND"},
          {"doubleSided", true},
          {"pbrMetallicRoughness",
           {{"baseColorFactor", {0.2, 0.3, 0.4, 0.5}}, {"baseColorTexture", {{"index", 1}}}}}}});
    // Becomes view 4, which the picture cases among the broken files change.
    int picture = g.View(kPng, sizeof(kPng));
    g.doc["images"] = Json::array(
        {{{"bufferView", picture}, {"mimeType", "image/png"}}, {{"uri", "tex/Door.png"}}});
    g.doc["textures"] = Json::array({{{"source", 0}}, {{"source", 1}}});
    // A quaternion holds half the angle, so 15 degrees here opens the door by 30.
    const float s15 = std::sin(15.0f * 3.14159265f / 180),
                c15 = std::cos(15.0f * 3.14159265f / 180);
    // Children are given by position in this list: 0 is the body, 1 the wheel, 2 the door and 3
    // the handle under the door. Later edits use the same numbers.
    g.doc["nodes"] = Json::array(
        {{{"name", "Body"}, {"mesh", 0}, {"translation", {0, 0.5, 0}}, {"children", {1, 2}}},
         {{"name", "Wheel_FL"}, {"translation", {0.8, -0.2, 1.3}}},
         {{"name", "Door_FL"},
          {"mesh", 1},
          {"translation", {0.9, 0.1, 0.6}},
          {"rotation", {0, s15, 0, c15}},
          {"children", {3}}},
         {{"name", "Handle"}, {"translation", {0, 0, -0.5}}}});
    g.doc["scenes"] = Json::array({{{"nodes", {0}}}});
    g.doc["scene"] = 0;
    return g;
}

class ModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = folder.path();
        // The folders are made first because the two write helpers do not create them.
        fs::create_directories(root / "models/cars/tex");
        fs::create_directories(root / "scenes");
        // The door's picture lies where the good model's relative path expects it, so only tests
        // that change that path find it missing.
        Write("models/cars/tex/Door.png", std::vector<uint8_t>(kPng, kPng + sizeof(kPng)));
        previousRoot = AssetDatabase::Root();
        AssetDatabase::SetRoot(root);
        AssetDatabase::Clear();
    }
    void TearDown() override {
        AssetDatabase::Clear();
        AssetDatabase::SetRoot(previousRoot);
    }
    void Write(const std::string& relative, const std::vector<uint8_t>& bytes) {
        // The stream is a temporary, closed when the statement ends, so the file is complete
        // before the next line loads it.
        std::ofstream(root / relative, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    void WriteText(const std::string& relative, const std::string& text) {
        std::ofstream(root / relative) << text;
    }

    TempDir folder{"cd-model"};
    fs::path root, previousRoot;
    LogRecorder log;
};

void ExpectNear(const Vector3& actual, const Vector3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4) << "x";
    EXPECT_NEAR(actual.y, expected.y, 1e-4) << "y";
    EXPECT_NEAR(actual.z, expected.z, 1e-4) << "z";
}

TEST_F(ModelTest, AHierarchyBecomesChildObjectsWithTheirPivotsInTheGamesAxes) {
    Write("models/cars/Hinged.glb", HingedCar().Bytes());
    // The scene gives the car a child of its own, which has to exist beside the nodes that come
    // from the model.
    WriteText("scenes/Show.json", R"({"objects": [
        {"name": "Car", "position": [10, 0, 0], "model": "cars/Hinged",
         "children": [{"name": "Driver"}]}]})");
    Runtime rt;
    ASSERT_TRUE(rt.LoadSceneNow("Show"));
    GameObject* wheel = rt.FindByPath("/Car/Body/Wheel_FL");
    GameObject* door = rt.FindByPath("/Car/Body/Door_FL");
    // The handle is the node that shows the door's rotation was mirrored too. With only the
    // positions mirrored, it would end up at x = 10 - 0.9 - 0.25 = 8.85 instead of 9.35.
    GameObject* handle = rt.FindByPath("/Car/Body/Door_FL/Handle");
    ASSERT_TRUE(wheel && door && handle);
    ASSERT_NE(rt.FindByPath("/Car/Driver"), nullptr);
    // glTF's +X (the car's left, facing +Z) is the game's -X.
    ExpectNear(wheel->transform().localPosition(), {-0.8f, -0.2f, 1.3f});
    // The world position adds the car at x = 10 and the body at y = 0.5: 10 - 0.8 = 9.2 and 0.5 -
    // 0.2 = 0.3.
    ExpectNear(wheel->transform().position(), {9.2f, 0.3f, 1.3f});
    ExpectNear(door->transform().position(), {9.1f, 0.6f, 0.6f});
    // In glTF the handle sits at (0.9 - 0.5 sin 30, 0.6, 0.6 - 0.5 cos 30); mirrored, plus the car.
    ExpectNear(handle->transform().position(), {10 - 0.65f, 0.6f, 0.6f - 0.4330127f});
    // The wheel's node has no mesh, so it becomes an object with a transform but nothing to draw.
    EXPECT_TRUE(wheel->GetComponents<MeshRenderer>().empty());
}

TEST_F(ModelTest, MeshesKeepTheirMaterialsUvsAndTexturesAndFaceTheirNormals) {
    std::string error;
    auto model = AssetDatabase::Load<Model>("cars/Hinged", error);
    // The file does not exist yet. The same name has to load once it does, so a failure must not
    // be remembered in the cache.
    ASSERT_EQ(model, nullptr);
    Write("models/cars/Hinged.glb", HingedCar().Bytes());
    model = AssetDatabase::Load<Model>("cars/Hinged", error);
    ASSERT_NE(model, nullptr) << error;
    ASSERT_EQ(model->meshes.size(), 2u);
    // Meshes keep the file's order and their parts follow the order of its primitives, so part 0
    // is the paint and part 1 the badge.
    const auto& body = model->meshes[0];
    ASSERT_EQ(body.size(), 2u);
    EXPECT_EQ(body[0].material->name, "Paint");
    EXPECT_NEAR(body[0].material->color().r, 0.8f, 1e-6);
    EXPECT_EQ(body[0].material->shader, "Standard");
    auto badge = body[1].material->mainTexture();
    ASSERT_NE(badge, nullptr);
    ASSERT_EQ(badge->width(), 2);
    // Rows run bottom up in the game: pixel (0, 0) is the picture's lower-left, blue.
    EXPECT_EQ(badge->GetPixel(0, 0).b, 1.0f);
    EXPECT_EQ(badge->GetPixel(0, 1).r, 1.0f);
    auto glass = model->meshes[1][0].material;
    // The shader follows from the BLEND mode, and the alpha of 0.5 from the base colour's fourth
    // number.
    EXPECT_EQ(glass->shader, "Transparent");
    EXPECT_NEAR(glass->color().a, 0.5f, 1e-6);
    ASSERT_NE(glass->mainTexture(), nullptr);
    EXPECT_EQ(glass->mainTexture()->height(), 2);
    // Two-sided: the pane's triangles again, facing the other way.
    const Mesh& pane = *model->meshes[1][0].mesh;
    // The quad's two triangles take 6 indices, doubled for the back to 12. Index 6 is thus the
    // first corner of the back, with its normal turned to -Z.
    ASSERT_EQ(pane.triangles.size(), 12u);
    ExpectNear(pane.normals[pane.triangles[6]], {0, 0, -1});

    const Mesh& mesh = *body[0].mesh;
    ASSERT_EQ(mesh.vertices.size(), 4u);
    // The corner at x = 1 moves to x = -1, while normals along Z are unchanged by the mirroring.
    ExpectNear(mesh.vertices[1], {-1, 0, 0});
    ExpectNear(mesh.normals[1], {0, 0, 1});
    EXPECT_NEAR(mesh.uv[2].y, 0.0f, 1e-6); // glTF v = 1 is the picture's bottom: ours 0
    EXPECT_NEAR(mesh.uv[0].y, 1.0f, 1e-6);
    // Mirroring one axis turns each triangle's winding round, so the loader has to reorder the
    // corners as well. The pane is included to check its added back faces in the same way.
    for (const Mesh* m : {&mesh, &pane}) {
        for (size_t i = 0; i < m->triangles.size(); i += 3) {
            const auto& v = m->vertices;
            int a = m->triangles[i], b = m->triangles[i + 1], c = m->triangles[i + 2];
            EXPECT_GT(Vector3::Dot(Vector3::Cross(v[b] - v[a], v[c] - v[a]), m->normals[a]), 0);
        }
    }
}

TEST_F(ModelTest, InstancesShareTheModelsMeshesAndMaterials) {
    Write("models/cars/Hinged.glb", HingedCar().Bytes());
    WriteText("scenes/Two.json", R"({"objects": [
        {"name": "A", "model": "cars/Hinged"}, {"name": "B", "model": "cars/Hinged"}]})");
    Runtime rt;
    ASSERT_TRUE(rt.LoadSceneNow("Two"));
    auto a = rt.FindByPath("/A/Body")->GetComponents<MeshRenderer>();
    auto b = rt.FindByPath("/B/Body")->GetComponents<MeshRenderer>();
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), 2u);
    // Comparing the handles rather than the contents shows that the second instance did not get
    // copies.
    EXPECT_EQ(a[1]->mesh, b[1]->mesh);
    EXPECT_EQ(a[0]->sharedMaterials, b[0]->sharedMaterials);
    // Within one instance the two parts keep different materials, so the equality above is not
    // just one material used everywhere.
    EXPECT_NE(a[0]->sharedMaterials[0], a[1]->sharedMaterials[0]);
}

// A node's extras can keep its surfaces out of the sun's shadow; anything else there (another
// key, a value that is not a yes or no) leaves the default, casting.
TEST_F(ModelTest, NodeExtrasDecideWhetherItsRenderersCastShadows) {
    struct Case {
        const char* what;
        Json extras;
        bool casts;
    };
    const Case cases[] = {
        {"no extras", nullptr, true},
        {"castShadows false", {{"castShadows", false}}, false},
        {"castShadows true", {{"castShadows", true}}, true},
        {"castShadows not a bool", {{"castShadows", "no"}}, true},
        {"other keys only", {{"note", 1}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Glb g = HingedCar();
        // A null here means that the node gets no extras key at all, which is not the same as one
        // holding null.
        if (!c.extras.is_null()) {
            // Node 2 is the front door. The body's renderers are checked further down, since a
            // setting on a child must not reach its parent.
            g.doc["nodes"][2]["extras"] = c.extras;
        }
        Write("models/cars/Shadowed.glb", g.Bytes());
        // The cases all write to the same file name, so without this the first model would be
        // served again from the cache.
        AssetDatabase::Clear();
        WriteText("scenes/Shadow.json",
                  R"({"objects": [{"name": "Car", "model": "cars/Shadowed"}]})");
        Runtime rt;
        ASSERT_TRUE(rt.LoadSceneNow("Shadow"));
        auto door = rt.FindByPath("/Car/Body/Door_FL")->GetComponents<MeshRenderer>();
        ASSERT_EQ(door.size(), 1u);
        EXPECT_EQ(door[0]->castShadows, c.casts);
        for (MeshRenderer* body : rt.FindByPath("/Car/Body")->GetComponents<MeshRenderer>()) {
            EXPECT_TRUE(body->castShadows);
        }
    }
}

using Edit = std::function<void(Glb&)>;
// The bytes come from a function, so a file is only built when its case runs. The error must
// contain the mention, which ties a refusal to its cause.
struct BadCase {
    const char* what;
    std::function<std::vector<uint8_t>()> bytes;
    const char* mention;
};

// The edit comes before the bytes are made, so the chunk lengths still fit and only the edited
// content is wrong.
std::vector<uint8_t> Edited(const Edit& edit) {
    Glb g = HingedCar();
    edit(g);
    return g.Bytes();
}

// Changes the length stored in the binary chunk's header and nothing else. The JSON length is at
// byte 12 and its text starts at 20, so the next chunk's header is at 20 + jsonLength. With 8
// extra, the chunk claims to end 8 bytes past the end of the file.
std::vector<uint8_t> WithBinLength(int extra) {
    auto bytes = HingedCar().Bytes();
    uint32_t jsonLength;
    std::memcpy(&jsonLength, bytes.data() + 12, 4);
    uint32_t binLength;
    std::memcpy(&binLength, bytes.data() + 20 + jsonLength, 4);
    binLength += static_cast<uint32_t>(extra);
    std::memcpy(bytes.data() + 20 + jsonLength, &binLength, 4);
    return bytes;
}

// Wraps raw text, which allows input that a Json object could not hold, such as an unclosed array.
// The 20 bytes in front are the file header and one chunk header; there is no binary chunk.
std::vector<uint8_t> WithJson(const std::string& json) {
    std::string text = json;
    while (text.size() % 4) {
        text += ' ';
    }
    std::vector<uint8_t> out(20);
    uint32_t header[5] = {0x46546C67, 2, static_cast<uint32_t>(20 + text.size()),
                          static_cast<uint32_t>(text.size()), 0x4E4F534A};
    std::memcpy(out.data(), header, 20);
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

TEST_F(ModelTest, BrokenFilesAreRefusedNamingTheFile) {
    const BadCase cases[] = {
        {"empty file", [] { return std::vector<uint8_t>{}; }, "not a glTF binary"},
        {"a text file", [] { return std::vector<uint8_t>(40, 'x'); }, "not a glTF binary"},
        {"truncated",
         [] {
             auto b = HingedCar().Bytes();
             // The header still states the full length, so it disagrees with what is left.
             b.resize(b.size() / 2);
             return b;
         },
         "truncated"},
        {"binary chunk longer than the file", [] { return WithBinLength(8); }, "past the end"},
        {"version 1",
         [] {
             auto b = HingedCar().Bytes();
             // Byte 4 is the low byte of the version, turning 2 into 1.
             b[4] = 1;
             return b;
         },
         "version 1"},
        {"unreadable JSON", [] { return WithJson("{\"asset\": [1, 2"); }, "JSON cannot be read"},
        {"a number too large",
         [] {
             return WithJson(
                 R"({"asset":{"version":"2.0"},"nodes":[{"translation":[1e999,0,0]}]})");
         },
         "JSON cannot be read"},
        {"JSON nested very deep",
         [] { return WithJson(std::string(100000, '[') + std::string(100000, ']')); },
         "nested deeper"},
        {"no asset", [] { return WithJson(R"({"nodes": []})"); }, "\"asset\""},
        {"index out of range",
         [] {
             return Edited([](Glb& g) {
                 // The quad has four vertices, so 3 is the highest valid index. The list is added
                 // as a new accessor, the last one, and the door is pointed at it while the body
                 // keeps the good list.
                 g.Indices({0, 1, 99});
                 g.doc["meshes"][1]["primitives"][0]["indices"] = g.doc["accessors"].size() - 1;
             });
         },
         "index 99 is out of range"},
        {"accessor past its view",
         [] { return Edited([](Glb& g) { g.doc["accessors"][0]["count"] = 400; }); },
         "reads past the end"},
        {"buffer view past its buffer",
         [] { return Edited([](Glb& g) { g.doc["bufferViews"][0]["byteLength"] = 1 << 20; }); },
         "buffer view 0 lies outside"},
        {"embedded picture past its buffer",
         [] { return Edited([](Glb& g) { g.doc["bufferViews"][4]["byteOffset"] = 1 << 20; }); },
         "buffer view 4 lies outside"},
        {"empty picture",
         [] { return Edited([](Glb& g) { g.doc["bufferViews"][4]["byteLength"] = 0; }); },
         "buffer view is empty"},
        {"undecodable picture",
         [] {
             return Edited([](Glb& g) {
                 const char junk[] = "not a picture at all";
                 g.doc["images"][0]["bufferView"] = g.View(junk, sizeof junk);
             });
         },
         "cannot be decoded"},
        {"missing child node",
         [] { return Edited([](Glb& g) {
                  g.doc["nodes"][0]["children"] = {1, 42};
              }); },
         "missing child node 42"},
        {"scene names a missing node",
         [] { return Edited([](Glb& g) { g.doc["scenes"][0]["nodes"] = {7}; }); },
         "missing node 7"},
        {"node cycle", [] { return Edited([](Glb& g) { g.doc["nodes"][3]["children"] = {0}; }); },
         "has a parent"},
        {"node with two parents",
         [] { return Edited([](Glb& g) {
                  // The wheel is already a child of the body.
                  g.doc["nodes"][2]["children"] = {3, 1};
              }); },
         "two parents"},
        {"missing mesh", [] { return Edited([](Glb& g) { g.doc["nodes"][1]["mesh"] = 5; }); },
         "missing mesh 5"},
        {"missing material",
         [] { return Edited([](Glb& g) { g.doc["meshes"][0]["primitives"][0]["material"] = 9; }); },
         "material 9 does not exist"},
        {"texture file up and out",
         [] { return Edited([](Glb& g) { g.doc["images"][1]["uri"] = "../../../secret.png"; }); },
         "leaves the model's folder"},
        {"texture file by absolute path",
         [] { return Edited([](Glb& g) { g.doc["images"][1]["uri"] = "/etc/hostname"; }); },
         "not a relative path"},
        {"escaped way up",
         [] { return Edited([](Glb& g) { g.doc["images"][1]["uri"] = "%2e%2e/x.png"; }); },
         "leaves the model's folder"},
        {"buffer file up and out",
         [] {
             return WithJson(R"({"asset":{"version":"2.0"},
                 "buffers":[{"byteLength":4,"uri":"../../outside.bin"}]})");
         },
         "leaves the model's folder"},
        {"an extension the game cannot read",
         [] {
             return Edited([](Glb& g) {
                 g.doc["extensionsUsed"] = {"KHR_draco_mesh_compression"};
                 // An extension listed as required is one without which the file cannot be read
                 // properly, so the loader has to refuse the file rather than skip the extension.
                 g.doc["extensionsRequired"] = {"KHR_draco_mesh_compression"};
             });
         },
         "KHR_draco_mesh_compression"},
        {"missing texture file",
         [] { return Edited([](Glb& g) { g.doc["images"][1]["uri"] = "tex/Nope.png"; }); },
         "is missing"},
    };
    // A file outside assets/ that a path escaping the model's folder would reach.
    std::ofstream(root.parent_path() / "outside.bin") << "abcd";
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case overwrites the same file, so the cache is emptied before the load.
        AssetDatabase::Clear();
        Write("models/cars/Bad.glb", c.bytes());
        std::string error;
        EXPECT_EQ(AssetDatabase::Load<Model>("cars/Bad", error), nullptr);
        EXPECT_NE(error.find("Bad.glb"), std::string::npos) << error;
        EXPECT_NE(error.find(c.mention), std::string::npos) << error;
    }
    std::error_code ec;
    // Taking an error code keeps a failed removal from throwing.
    fs::remove(root.parent_path() / "outside.bin", ec);
}

// Mutants of the good file (values swapped for wrong or extreme ones, keys dropped): each one
// loads or is refused naming the file; under the sanitizers, none reads out of bounds.
TEST_F(ModelTest, MutatedFilesLoadOrAreRefusedNeverCrash) {
    const Glb good = HingedCar();
    // Flattening gives one path for each value at the end of a branch. No such path is the start
    // of another, so an edit never removes the parent that a later edit needs.
    const Json leaves = good.doc.flatten();
    std::vector<std::string> paths;
    for (auto it = leaves.begin(); it != leaves.end(); ++it) {
        paths.push_back(it.key());
    }
    const Json values[] = {-1,
                           0,
                           1,
                           3,
                           255,
                           65535,
                           2147483647,
                           4294967296LL,
                           -1099511627776LL,
                           0.5,
                           "x",
                           nullptr,
                           Json::array(),
                           Json::object(),
                           true,
                           1e300};
    // The seed is fixed and the generator's sequence is set by the C++ standard, so a failing
    // mutant comes back on the next run.
    std::mt19937 random(20261225);
    int refused = 0;
    for (int i = 0; i < 400; ++i) {
        Glb mutant = good;
        // Mutants take one, two and three edits in turn.
        for (int edits = 1 + i % 3; edits > 0; --edits) {
            Json::json_pointer at(paths[random() % paths.size()]);
            Json& parent = mutant.doc[at.parent_pointer()];
            // About one draw in four drops the key. Array elements are not dropped, since that
            // would shift the ones behind them; they go on to the branch below.
            if (random() % 4 == 0 && parent.is_object()) {
                parent.erase(at.back());
            } else if (mutant.doc.contains(at)) {
                // Reached only if the value is still there, so one dropped by an earlier edit is
                // not put back.
                mutant.doc[at] = values[random() % std::size(values)];
            }
        }
        std::string error;
        // Goes past the asset database, so no file or cache is involved. The two folders are where
        // the model would lie and the root it belongs to.
        auto model =
            Model::FromGlb(mutant.Bytes(), "Mutant.glb", root / "models/cars", root, error);
        if (!model) {
            ++refused;
            // Searching backwards from position 0 can match only at the start, so the message has
            // to begin with the name.
            EXPECT_EQ(error.rfind("Mutant.glb: ", 0), 0u) << error;
        }
    }
    // Shows that the edits do damage; a loader that accepted everything would otherwise pass.
    EXPECT_GT(refused, 100);
}

TEST_F(ModelTest, ASceneNamingABadModelIsRefusedAndTheSceneStays) {
    WriteText("scenes/Good.json", R"({"objects": [{"name": "Stay"}]})");
    // Three ways to name a bad model: a file that does not exist, a value that is not text, and a
    // path that climbs out of the models folder.
    WriteText("scenes/Missing.json", R"({"objects": [{"name": "Car", "model": "cars/Nope"}]})");
    WriteText("scenes/NotAName.json", R"({"objects": [{"name": "Car", "model": 5}]})");
    WriteText("scenes/Escape.json", R"({"objects": [{"name": "Car", "model": "../scenes/Good"}]})");
    Runtime rt;
    ASSERT_TRUE(rt.LoadSceneNow("Good"));
    for (const char* scene : {"Missing", "NotAName", "Escape"}) {
        SCOPED_TRACE(scene);
        // Emptied for each scene, so an error from the previous one cannot satisfy the checks.
        log.Clear();
        EXPECT_FALSE(rt.LoadSceneNow(scene));
        // The object from the first scene is still there, so the new scene must be refused before
        // the running one is taken down.
        EXPECT_NE(rt.FindByPath("/Stay"), nullptr);
        // Only used to explain a failure; the checks search the whole log.
        std::string last = log.Lines().empty() ? "" : log.Lines().back().text;
        EXPECT_TRUE(log.Contains(LogLevel::Error, std::string(scene) + ".json")) << last;
        EXPECT_TRUE(log.Contains("model")) << last;
    }
}

} // namespace
} // namespace cd::test

/*
 * Exercises scene loading, template copies and background scene switches through a real Runtime.
 * Tests write small JSON files under a temporary root that AssetDatabase is pointed at, load them
 * by name and then look the objects up by path; one test builds its objects in code instead.
 * Recorder components carry the references whose targets are compared, and the LogRecorder shows
 * what a refused load reported. The fixture must set the root before a load and put the old one
 * back afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/Image.h"
#include "tests/TempDir.h"
#include "tests/platform/runtime/TestComponents.h"

namespace cd::test {
namespace {

namespace fs = std::filesystem;

// An asset folder of its own for each test, with the scene and template files it writes.
class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = folder.path();
        fs::create_directories(root / "scenes");
        fs::create_directories(root / "templates");
        // Read before SetRoot replaces it, or TearDown would have nothing to go back to.
        previousRoot = AssetDatabase::Root();
        AssetDatabase::SetRoot(root);
        // The journal is one static vector for the whole process, so entries of earlier tests
        // would still be in it.
        Journal().clear();
    }
    // The root is static state that outlives the fixture; left as it is, the next test in the
    // process would start on this test's folder.
    void TearDown() override { AssetDatabase::SetRoot(previousRoot); }
    // `relative` must lie in a folder that SetUp made, as a file stream creates no directories.
    // The temporary stream closes at the end of the statement, so the text is in the file before a
    // load reads it.
    void Write(const std::string& relative, const std::string& text) {
        std::ofstream(root / relative) << text;
    }

    // Destroyed after TearDown has run, when the asset root no longer points into it.
    TempDir folder{"cd-scene"};
    fs::path root, previousRoot;
    LogRecorder log;
};

// Holder stands before Target, so its paths name objects that come later in the file; they can
// only be resolved once those exist. Target needs its own Recorder because `buddy` refers to a
// component, not to an object.
const char* kTwoObjects = R"({"objects": [
  {"name": "Holder", "components": [
     {"type": "Recorder", "number": 7, "other": "/Target/Leaf", "buddy": "/Target",
      "list": ["/Target", "/Target/Leaf"]}]},
  {"name": "Target", "position": [1, 2, 3], "components": [{"type": "Recorder"}],
   "children": [{"name": "Leaf", "active": false}]}
]})";

TEST_F(SceneTest, LoadsObjectsFieldsAndReferencesByPath) {
    Write("scenes/Two.json", kTwoObjects);
    Runtime rt;
    ASSERT_TRUE(rt.LoadSceneNow("Two"));
    auto* holder = rt.FindByPath("/Holder")->GetComponent<Recorder>();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->number, 7);
    EXPECT_EQ(holder->other.get(), rt.FindByPath("/Target/Leaf"));
    // The file gives an object's path, but the field is a Ref<Recorder>, so it must end up at the
    // Recorder on that object.
    EXPECT_EQ(holder->buddy.get(), rt.FindByPath("/Target")->GetComponent<Recorder>());
    ASSERT_EQ(holder->list.size(), 2u);
    EXPECT_EQ(holder->list[1].get(), rt.FindByPath("/Target/Leaf"));
    EXPECT_FALSE(rt.FindByPath("/Target/Leaf")->activeInHierarchy());
    EXPECT_EQ(rt.FindByPath("/Target")->transform().position(), Vector3(1, 2, 3));
    EXPECT_EQ(rt.ActiveSceneName(), "Two");
}

// Image has a field called `type`, so the key "component" names the class here and "type" is left
// for the field.
TEST_F(SceneTest, AComponentWithAFieldNamedTypeNamesItselfWithComponent) {
    Write("scenes/Typed.json", R"({"objects": [{"name": "A", "components": [
        {"component": "Image", "type": "Filled", "fillAmount": 0.25}]}]})");
    Runtime rt;
    ASSERT_TRUE(rt.LoadSceneNow("Typed"));
    auto* image = rt.FindByPath("/A")->GetComponent<Image>();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->type, ImageType::Filled);
    EXPECT_FLOAT_EQ(image->fillAmount, 0.25f);
}

TEST_F(SceneTest, BadFilesAreRefusedNamingFileAndPathAndTheSceneStays) {
    Write("scenes/Good.json", kTwoObjects);
    // `mention` is the text the log must hold besides the file's name, such as "/A Recorder.nope":
    // object path, component, then field.
    struct Case {
        const char* file;
        const char* text;
        const char* mention;
    } cases[] = {
        {"UnknownType", R"({"objects":[{"name":"A","components":[{"type":"Nope"}]}]})", "Nope"},
        {"UnknownField",
         R"({"objects":[{"name":"A","components":[{"type":"Recorder","nope":1}]}]})",
         "/A Recorder.nope"},
        {"BadPath",
         R"({"objects":[{"name":"A","components":[{"type":"Recorder","other":"/Missing"}]}]})",
         "/Missing"},
        {"WrongValue",
         R"({"objects":[{"name":"A","components":[{"type":"Recorder","number":"x"}]}]})",
         "expected an integer"},
        {"NanPosition", R"({"objects":[{"name":"A","position":[0, "nan", 0]}]})", "/A"},
        {"NotJson", R"({"objects": [)", "NotJson.json"},
    };
    Runtime rt;
    // One runtime serves all the cases, so a refusal that damaged the Good scene would also show
    // in the cases after it.
    ASSERT_TRUE(rt.LoadSceneNow("Good"));
    for (const Case& c : cases) {
        Write(std::string("scenes/") + c.file + ".json", c.text);
        // Without this, a message from an earlier case could satisfy the checks of this one.
        log.Clear();
        EXPECT_FALSE(rt.LoadSceneNow(c.file)) << c.file;
        EXPECT_TRUE(log.Contains(LogLevel::Error, std::string(c.file) + ".json")) << c.file;
        EXPECT_TRUE(log.Contains(c.mention))
            << c.file << ": " << (log.Lines().empty() ? "" : log.Lines().back().text);
        EXPECT_EQ(rt.ActiveSceneName(), "Good");
        EXPECT_NE(rt.FindByPath("/Holder"), nullptr);
    }
}

TEST_F(SceneTest, MissingSceneLogsAnErrorNamingItAndKeepsTheCurrentScene) {
    Write("scenes/Good.json", kTwoObjects);
    Runtime rt;
    ASSERT_TRUE(rt.LoadSceneNow("Good"));
    EXPECT_FALSE(rt.LoadScene("Gameplay"));
    // A frame passes so that a scene switch put off until later would have its chance to happen;
    // Good must still be the active scene afterwards.
    rt.Frame(1.0 / 60);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Gameplay"));
    EXPECT_EQ(rt.ActiveSceneName(), "Good");
}

TEST_F(SceneTest, InstantiateRemapsReferencesInsideTheCopyOnly) {
    Runtime rt;
    GameObject* outside = rt.CreateObject("Outside");
    GameObject* root = rt.CreateObject("Car");
    GameObject* wheel = rt.CreateObject("Wheel", &root->transform());
    auto* rec = root->AddComponent<Recorder>();
    auto* wheelRec = wheel->AddComponent<Recorder>();
    rec->other = wheel;
    rec->buddy = wheelRec;
    // One reference out of the copied tree and one to its root: in the copy the first must stay as
    // it is and the second must move to the new root.
    rec->list = {Ref<GameObject>(outside), Ref<GameObject>(root)};
    rec->number = 5;

    GameObject* copy = rt.Instantiate(root, Vector3(10, 0, 0), Quaternion::identity());
    auto* copyRec = copy->GetComponent<Recorder>();
    GameObject* copyWheel = copy->transform().Find("Wheel")->gameObject();
    EXPECT_EQ(copy->name(), "Car(Clone)");
    EXPECT_EQ(copyRec->other.get(), copyWheel);
    EXPECT_EQ(copyRec->buddy.get(), copyWheel->GetComponent<Recorder>());
    EXPECT_EQ(copyRec->list[0].get(), outside);
    EXPECT_EQ(copyRec->list[1].get(), copy);
    EXPECT_EQ(copyRec->number, 5);
    // The wheel was never moved away from its parent, so it stands exactly where the copy is put.
    EXPECT_EQ(copyWheel->transform().position(), Vector3(10, 0, 0));
    EXPECT_EQ(rec->other.get(), wheel); // the original is untouched
}

// The template's path starts with its own name, /Pickup/Glow, while the scene renames the object
// to Cash1. The reference must still land on /Cash1/Glow, so it is resolved within the template
// and not by the final name.
TEST_F(SceneTest, TemplatesAreCopiedWithTheirOwnPaths) {
    Write("templates/Pickup.json", R"({"name": "Pickup", "components": [
        {"type": "Recorder", "other": "/Pickup/Glow"}], "children": [{"name": "Glow"}]})");
    Write("scenes/WithTemplate.json", R"({"objects": [
        {"template": "Pickup", "name": "Cash1", "position": [5, 0, 0]}]})");
    Runtime rt;
    ASSERT_TRUE(rt.LoadSceneNow("WithTemplate"));
    GameObject* cash = rt.FindByPath("/Cash1");
    ASSERT_NE(cash, nullptr);
    EXPECT_EQ(cash->GetComponent<Recorder>()->other.get(), rt.FindByPath("/Cash1/Glow"));

    auto prefab = AssetDatabase::Load<Prefab>("Pickup");
    ASSERT_NE(prefab, nullptr);
    GameObject* a = rt.Instantiate(*prefab, Vector3(0, 0, 1), Quaternion::identity());
    GameObject* b = rt.Instantiate(*prefab, Vector3(0, 0, 2), Quaternion::identity());
    // Glow is looked up from each copy's own transform, which tells a reference into the other
    // copy from one into its own.
    EXPECT_EQ(a->GetComponent<Recorder>()->other.get(), a->transform().Find("Glow")->gameObject());
    EXPECT_EQ(b->GetComponent<Recorder>()->other.get(), b->transform().Find("Glow")->gameObject());
}

TEST_F(SceneTest, BackgroundLoadReportsProgressAndSwitchesOnce) {
    Write("scenes/Good.json", kTwoObjects);
    Write("scenes/Next.json", R"({"objects": [{"name": "Arrived"}]})");
    Runtime rt;
    ASSERT_TRUE(rt.LoadSceneNow("Good"));
    DontDestroyOnLoad(rt.CreateObject("Survivor"));
    int loaded = 0;
    // Added after Good has loaded, so only the switch to Next is counted.
    rt.AddSceneLoadedListener([&](const std::string& name) {
        EXPECT_EQ(name, "Next");
        ++loaded;
    });
    auto load = rt.LoadSceneAsync("Next");
    float last = 0;
    int frames = 0;
    // The limit of 10 frames makes a load that never finishes fail the isDone check below instead
    // of hanging the test.
    while (!load->isDone && frames < 10) {
        rt.Frame(1.0 / 60);
        ++frames;
        EXPECT_GE(load->progress, last);
        // Progress may not pass 0.9 until the load is done, and by the check above it never falls
        // from one frame to the next.
        EXPECT_TRUE(load->isDone || load->progress <= 0.9f);
        last = load->progress;
    }
    EXPECT_TRUE(load->isDone);
    EXPECT_EQ(loaded, 1);
    EXPECT_NE(rt.FindByPath("/Arrived"), nullptr);
    // Holder goes with the old scene, while Survivor outlasts the switch because of
    // DontDestroyOnLoad.
    EXPECT_EQ(rt.FindByPath("/Holder"), nullptr);
    EXPECT_NE(rt.FindByPath("/Survivor"), nullptr);
}

} // namespace
} // namespace cd::test

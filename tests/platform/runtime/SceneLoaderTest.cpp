/*
 * Writes small JSON scenes and templates into a temporary folder, makes it the asset root, and
 * loads them through a Runtime to see what gets built or refused. Good scenes are judged by the
 * objects found by path and the values on their components. Bad ones are judged by the log, and by
 * the earlier scene still standing. The tests go from refusals, at once and in the background, to
 * overrides on template and model children, and on to struct fields with their references,
 * operations and copies.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/runtime/Binding.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/SceneBuilder.h"
#include "platform/ui/Button.h"
#include "tests/TempDir.h"
#include "tests/platform/runtime/TestComponents.h"

namespace cd::test {
namespace {

namespace fs = std::filesystem;

// Gives each test its own asset root holding the Car template, plus a recorder for the messages
// the loader logs.
class SceneLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = folder.path();
        fs::create_directories(root / "scenes");
        fs::create_directories(root / "templates");
        // The asset root is shared by the whole process, so the old one is kept before it is
        // replaced and put back in TearDown; otherwise later tests would look for assets in a
        // deleted folder.
        previousRoot = AssetDatabase::Root();
        AssetDatabase::SetRoot(root);
        Write("templates/Car.json", kCar);
    }
    void TearDown() override { AssetDatabase::SetRoot(previousRoot); }
    void Write(const std::string& relative, const std::string& text) {
        // The temporary stream closes with this statement, so a load on the next line sees the
        // full text. The folder has to exist already, as ofstream creates none.
        std::ofstream(root / relative) << text;
    }

    // A template with a child hierarchy, two components of one type on a child, and a
    // required reference it leaves to its instances.
    static constexpr const char* kCar = R"({"name": "Car", "components": [{"type": "Recorder"}],
      "children": [{"name": "Body", "children": [
        {"name": "Shell", "components": [{"type": "Recorder", "number": 1},
                                         {"type": "Recorder", "number": 2}]},
        {"name": "Lamp", "components": [{"type": "Wired", "target": "/Car/Body"}]}]}]})";

    // Declared ahead of the paths taken from it. The folder lasts until the fixture is destroyed,
    // which comes after TearDown has moved the asset root away from it.
    TempDir folder{"cd-loader"};
    fs::path root, previousRoot;
    LogRecorder log;
};

// Repeats open and close the same number of times around inner, so the result is balanced whenever
// the pair is: Nested("[", 2, "x", "]") is "[[x]]", and a depth of 0 gives inner alone.
std::string Nested(const std::string& open, int depth, const std::string& inner,
                   const std::string& close) {
    std::string text;
    for (int i = 0; i < depth; ++i) {
        text += open;
    }
    text += inner;
    for (int i = 0; i < depth; ++i) {
        text += close;
    }
    return text;
}

// Puts depth objects named N inside one another with an L at the bottom, depth + 1 objects in a
// chain. A level costs two JSON levels, its object and its "children" list, so the text nests 2 *
// depth + 3 deep: 5 for a depth of 1. That is how 30000 meets the parser's limit of 200, while
// kMaxObjectDepth has to stay under it to reach the loader's own message, "objects nested".
std::string DeepChildren(int depth) {
    return R"({"objects":[)" +
           Nested(R"({"name":"N","children":[)", depth, R"({"name":"L"})", "]}") + "]}";
}

TEST_F(SceneLoaderTest, BadFilesAreRefusedWithFilePathAndFieldAndTheSceneStays) {
    Write("scenes/Good.json", R"({"objects": [{"name": "Kept"}]})");
    // Its child is an instance of the same template, so expanding it would go on without end
    // unless the loader notices the cycle.
    Write("templates/Loop.json", R"({"name": "Loop", "children": [{"template": "Loop"}]})");
    // A row's file name is also the scene name passed to the load. The texts fail at different
    // stages: some are not readable JSON, some hold a value of the wrong type, and others are well
    // formed but name an object, component or field that does not exist.
    struct Case {
        const char* file;
        std::string text;
        const char* mention;
    } cases[] = {
        {"TooLarge", R"({"objects":[{"name":"A","position":[1e999,0,0]}]})", "too large"},
        {"TooLargeForFloat",
         R"({"objects":[{"name":"A","components":[{"type":"Wired","target":"/A","level":1e300}]}]})",
         "/A Wired.level: expected a number"},
        {"TooLargeForInt",
         R"({"objects":[{"name":"A","components":[{"type":"Recorder","number":99999999999}]}]})",
         "/A Recorder.number: expected an integer"},
        {"NumericName", R"({"objects":[{"name":5}]})", "expected a string"},
        {"NumericTag", R"({"objects":[{"name":"A","tag":[]}]})", "/A: expected a string"},
        {"NumericStateName",
         R"({"objects":[{"name":"A","components":[{"type":"Animator","states":[{"name":3}]}]}]})",
         "/A Animator.states: expected a string"},
        {"TransitionValue", R"({"objects":[{"name":"A","components":[{"type":"Animator",
            "transitions":[{"from":"a","to":"b","value":"yes"}]}]}]})",
         "/A Animator.transitions: expected true or false"},
        {"BindingArgument", R"({"objects":[{"name":"A","components":[{"type":"Recorder"},
            {"type":"Button","onClick":[{"target":"/A","call":"Recorder.Add","arg":[1]}]}]}]})",
         "/A Button.onClick: expected an argument"},
        {"DeepArrayForObject", R"({"objects":[)" + Nested("[", 60000, "", "]") + "]}",
         "nested more than 200 deep"},
        {"DeepChildren", DeepChildren(30000), "nested more than 200 deep"},
        {"ChildrenPastTheLimit", DeepChildren(SceneBuilder::kMaxObjectDepth), "objects nested"},
        {"TemplateInItself", R"({"objects":[{"template":"Loop"}]})", "contains itself"},
        {"ComponentsNotAListOnInstance",
         R"({"objects":[{"template":"Car","components":{"type":"Recorder"}}]})",
         "/Car: \"components\" is a list"},
        {"ComponentsNotAList", R"({"objects":[{"name":"A","components":{"type":"Recorder"}}]})",
         "/A: \"components\" is a list"},
        {"MissingRequired", R"({"objects":[{"name":"A","components":[{"type":"Wired"}]}]})",
         "/A Wired.target: required"},
        {"RequiredLeftEmpty",
         R"({"objects":[{"name":"A","components":[{"type":"Wired","target":""}]}]})",
         "/A Wired.target: required"},
        {"OverrideMissingPath",
         R"({"objects":[{"template":"Car","overrides":{"Body/Nope":{"active":false}}}]})",
         "/Car: \"overrides\": no object \"Body/Nope\""},
        {"OverrideUnknownField",
         R"({"objects":[{"template":"Car","overrides":{"Body/Shell":{"set":{"Recorder.nope":1}}}}]})",
         "/Car/Body/Shell Recorder.nope: unknown field"},
        {"OverrideMissingComponent",
         R"({"objects":[{"template":"Car","overrides":{"Body/Shell":{"set":{"Recorder#2.number":1}}}}]})",
         "/Car/Body/Shell Recorder#2.number: the object has no such component"},
        {"OverrideUnknownType",
         R"({"objects":[{"template":"Car","overrides":{"":{"set":{"Nope.x":1}}}}]})",
         "/Car Nope.x: unknown component type"},
        {"OverrideBadKey",
         R"({"objects":[{"template":"Car","overrides":{"Body":{"components":[]}}}]})",
         "/Car/Body: unknown override key \"components\""},
        {"OverrideBadSetKey",
         R"({"objects":[{"template":"Car","overrides":{"Body":{"set":{"Recorder":1}}}}]})",
         "a \"set\" key is"},
        {"OverrideWrongValue",
         R"({"objects":[{"template":"Car","overrides":{"Body/Shell":{"set":{"Recorder#1.number":"x"}}}}]})",
         "/Car/Body/Shell Recorder#1.number: expected an integer"},
        {"StructNotAnObject", R"({"objects":[{"name":"A","components":[{"type":"Wired",
            "target":"/A","gauge":5}]}]})",
         "/A Wired.gauge: expected an object of fields"},
        {"StructUnknownMember", R"({"objects":[{"name":"A","components":[{"type":"Wired",
            "target":"/A","gauge":{"count":1,"nope":2}}]}]})",
         "/A Wired.gauge.nope: unknown field"},
        {"StructBadReference", R"({"objects":[{"name":"A","components":[{"type":"Wired",
            "target":"/A","gauge":{"needle":"/Missing"}}]}]})",
         "/A Wired.gauge.needle: reference \"/Missing\""},
        {"NotAScene", R"([1, 2])", "a scene file is"},
        // The parser quotes what it last read: a long run of brackets before a bad byte.
        {"LongUnreadableValue",
         R"({"objects":[{"name":"A","overrides":)" + std::string(30000, '[') + "\x1d]}]}",
         "parse error"},
    };
    Runtime rt;
    // The scene that has to survive the refusals below. Without it, the two checks closing the
    // loop would have nothing to find.
    ASSERT_TRUE(rt.LoadSceneNow("Good"));
    for (const Case& c : cases) {
        Write(std::string("scenes/") + c.file + ".json", c.text);
        // Drops the messages of the row before, so that a match has to come from this load.
        log.Clear();
        EXPECT_FALSE(rt.LoadSceneNow(c.file)) << c.file;
        // The last line is shown when a check fails and is the one measured for length, while the
        // two Contains checks look through everything logged for this row.
        const std::string last = log.Lines().empty() ? "" : log.Lines().back().text;
        // The file name and the mention are looked up separately, so they may stand in different
        // messages.
        EXPECT_TRUE(log.Contains(LogLevel::Error, std::string(c.file) + ".json")) << last;
        EXPECT_TRUE(log.Contains(c.mention)) << c.file << ": " << last.substr(0, 300);
        // Some rows hold tens of thousands of brackets; a message quoting such a value whole would
        // go far past this limit.
        EXPECT_LT(last.size(), 600u) << c.file << ": a message stays short";
        EXPECT_EQ(rt.ActiveSceneName(), "Good");
        // The name alone could stay while the objects were torn down, so an object of the old
        // scene is looked up too.
        EXPECT_NE(rt.FindByPath("/Kept"), nullptr);
    }
}

TEST_F(SceneLoaderTest, BackgroundLoadOfABadFileFailsAndKeepsTheScene) {
    Write("scenes/Good.json", R"({"objects": [{"name": "Kept"}]})");
    // The two bad scenes break at different points: the number in Huge is out of range for a
    // double, while Typed is valid JSON with a number where a name belongs. Both have to end in
    // the same failed state.
    Write("scenes/Huge.json", R"({"objects":[{"name":"A","position":[1e999,0,0]}]})");
    Write("scenes/Typed.json", R"({"objects":[{"name":5}]})");
    Runtime rt;
    ASSERT_TRUE(rt.LoadSceneNow("Good"));
    for (const char* name : {"Huge", "Typed"}) {
        log.Clear();
        auto load = rt.LoadSceneAsync(name);
        // A background load reports its failure while frames are stepped, not from the call that
        // starts it. The cap of six frames ends the loop for a load that does not fail, and the
        // check below then reports it.
        for (int frame = 0; frame < 6 && !load->failed; ++frame) {
            rt.Frame(1.0 / 60);
        }
        EXPECT_TRUE(load->failed) << name;
        EXPECT_TRUE(log.Contains(LogLevel::Error, std::string(name) + ".json")) << name;
        EXPECT_EQ(rt.ActiveSceneName(), "Good");
        EXPECT_NE(rt.FindByPath("/Kept"), nullptr);
    }
}

TEST_F(SceneLoaderTest, InstanceOverridesSetFieldsOfTheTemplatesChildrenByPath) {
    // Override keys are paths from the instance's root, with "" for the root itself, while
    // references inside "set" are full scene paths that use the instance's own name, such as
    // "/Blue/Body/Shell". A component is picked by type and a zero-based index: "Recorder#1" is
    // the second Recorder on the object, and plain "Recorder" the first.
    Write("scenes/Street.json", R"({"objects": [
      {"name": "Post"},
      {"template": "Car", "name": "Blue", "overrides": {
        "Body/Shell": {"active": false, "position": [1, 2, 3], "scale": [2, 2, 2], "tag": "Paint",
                       "layer": 8, "set": {"Recorder.number": 10, "Recorder#1.number": 20,
                                           "Recorder#1.other": "/Post", "Recorder.enabled": false}},
        "Body/Lamp": {"set": {"Wired.target": "/Blue/Body/Shell", "Wired.gauge.count": 4}},
        "": {"set": {"Recorder.number": 7}}}},
      {"template": "Car", "name": "Plain"}]})");
    Runtime rt;
    ASSERT_TRUE(rt.LoadSceneNow("Street")) << (log.Lines().empty() ? "" : log.Lines().back().text);
    // The lookup has to find an inactive object, since the override switches Shell off.
    GameObject* shell = rt.FindByPath("/Blue/Body/Shell");
    ASSERT_NE(shell, nullptr);
    auto recorders = shell->GetComponents<Recorder>();
    ASSERT_EQ(recorders.size(), 2u);
    // The template gave these two 1 and 2, so 10 and 20 show that each key reached its own
    // component.
    EXPECT_EQ(recorders[0]->number, 10);
    EXPECT_EQ(recorders[1]->number, 20);
    EXPECT_FALSE(recorders[0]->enabled());
    // A reference set by an override resolves against the whole scene, here to an object outside
    // the instance.
    EXPECT_EQ(recorders[1]->other.get(), rt.FindByPath("/Post"));
    EXPECT_FALSE(shell->activeSelf());
    EXPECT_EQ(shell->transform().localPosition(), Vector3(1, 2, 3));
    EXPECT_EQ(shell->transform().localScale(), Vector3(2, 2, 2));
    EXPECT_EQ(shell->tag(), "Paint");
    EXPECT_EQ(shell->layer(), 8);
    auto* lamp = rt.FindByPath("/Blue/Body/Lamp")->GetComponent<Wired>();
    // The template pointed this at the Body; the override replaces that with the Shell of the same
    // instance.
    EXPECT_EQ(lamp->target.get(), shell);
    EXPECT_EQ(lamp->gauge.count, 4);
    EXPECT_EQ(rt.FindByPath("/Blue")->GetComponent<Recorder>()->number, 7);

    // The other instance keeps the template's values, with its own paths.
    GameObject* plainShell = rt.FindByPath("/Plain/Body/Shell");
    // Both instances come from one template, so a change written into the template itself rather
    // than into Blue would show up here.
    EXPECT_TRUE(plainShell->activeSelf());
    EXPECT_EQ(plainShell->GetComponents<Recorder>()[1]->number, 2);
    // The template says "/Car/Body", yet no object in this scene is called Car: paths inside a
    // template follow the name its instance was given.
    EXPECT_EQ(rt.FindByPath("/Plain/Body/Lamp")->GetComponent<Wired>()->target.get(),
              rt.FindByPath("/Plain/Body"));
}

TEST_F(SceneLoaderTest, OverridesReachTheNodesOfAModelAndTheFilesOwnChildren) {
    // Links the real models and textures into the temporary root, so the hatchback loads from the
    // project's assets while the scenes stay local to the test. The model needs a Body/Door_FL
    // node for this to work.
    fs::create_directory_symlink(fs::path(CD_DEFAULT_ASSETS_DIR) / "models", root / "models");
    fs::create_directory_symlink(fs::path(CD_DEFAULT_ASSETS_DIR) / "textures", root / "textures");
    // The overrides name a node that comes from the model and a child listed in the scene file, so
    // they can be applied only once both sets of children exist.
    Write("scenes/Garage.json", R"({"objects": [
      {"name": "Car", "model": "cars/Hatchback", "children": [{"name": "Extra"}],
       "overrides": {"Body/Door_FL": {"active": false, "rotation": [0, 30, 0]},
                     "Extra": {"tag": "Added"}}}]})");
    Write("scenes/NoNode.json", R"({"objects": [
      {"name": "Car", "model": "cars/Hatchback", "overrides": {"Body/Door_XX": {"active": false}}}]})");
    Runtime rt;
    ASSERT_TRUE(rt.LoadSceneNow("Garage")) << (log.Lines().empty() ? "" : log.Lines().back().text);
    GameObject* door = rt.FindByPath("/Car/Body/Door_FL");
    ASSERT_NE(door, nullptr);
    EXPECT_FALSE(door->activeSelf());
    // The override gives degrees; the angle is read back with a small tolerance for float
    // rounding.
    EXPECT_NEAR(door->transform().localEulerAngles().y, 30, 1e-3);
    EXPECT_EQ(rt.FindByPath("/Car/Extra")->tag(), "Added");
    // A path matching no node of the model refuses the whole load instead of skipping that
    // override.
    EXPECT_FALSE(rt.LoadSceneNow("NoNode"));
    EXPECT_TRUE(log.Contains("/Car: \"overrides\": no object \"Body/Door_XX\""));
}

TEST_F(SceneLoaderTest, AValueSetTwiceInOneFileKeepsTheLastWithItsReferences) {
    // The object's own component waits for references in a list; the override replaces the
    // list before they resolve, so only the override's references may land.
    Write("scenes/Twice.json", R"({"objects": [
      {"name": "A", "components": [{"type": "Recorder", "list": ["/B", "/B", "/B"]}],
       "overrides": {"": {"set": {"Recorder.list": ["/C"]}}}},
      {"name": "B"}, {"name": "C"}]})");
    Runtime rt;
    ASSERT_TRUE(rt.LoadSceneNow("Twice"));
    auto* rec = rt.FindByPath("/A")->GetComponent<Recorder>();
    // The component listed three entries and the override one. A leftover reference would show as
    // a longer list or as B in the first slot.
    ASSERT_EQ(rec->list.size(), 1u);
    EXPECT_EQ(rec->list[0].get(), rt.FindByPath("/C"));
}

TEST_F(SceneLoaderTest, AStructFieldLoadsCopiesAndOffersItsOperationsByPath) {
    // Dial carries a struct field holding both a reference and a number. Panel's button has two
    // bindings to Dial: one goes through the struct by a dotted name, the other calls the
    // component itself with an argument.
    Write("scenes/Gauges.json", R"({"objects": [
      {"name": "Dial", "components": [{"type": "Wired", "target": "/Dial/Needle",
        "gauge": {"needle": "/Dial/Needle", "count": 2}}],
       "children": [{"name": "Needle"}]},
      {"name": "Panel", "components": [{"type": "Button", "onClick": [
        {"target": "/Dial", "call": "Wired.gauge.Bump"}, {"target": "/Dial", "call": "Wired.Raise", "arg": 3}]}]}]})");
    Runtime rt;
    ASSERT_TRUE(rt.LoadSceneNow("Gauges")) << (log.Lines().empty() ? "" : log.Lines().back().text);
    GameObject* dial = rt.FindByPath("/Dial");
    auto* wired = dial->GetComponent<Wired>();
    EXPECT_EQ(wired->gauge.needle.get(), rt.FindByPath("/Dial/Needle"));
    EXPECT_EQ(wired->gauge.count, 2);

    // The operation is found on the component's type under the dotted name, and is then called
    // with the component rather than with the struct inside it. One Bump takes the count from the
    // loaded 2 to 3.
    const OpInfo* bump = Wired::StaticType().FindOp("gauge.Bump");
    ASSERT_NE(bump, nullptr);
    bump->call(wired, OpArg{});
    EXPECT_EQ(wired->gauge.count, 3);
    // One click runs both bindings: the Bump brings the count to 4, and Raise leaves the level at
    // its argument, 3.
    rt.FindByPath("/Panel")->GetComponent<Button>()->onClick.Invoke();
    EXPECT_EQ(wired->gauge.count, 4);
    EXPECT_FLOAT_EQ(wired->level, 3);

    // A copy's struct points into the copy.
    GameObject* copy = rt.Instantiate(dial, Vector3(1, 0, 0), Quaternion::identity());
    auto* copied = copy->GetComponent<Wired>();
    EXPECT_EQ(copied->gauge.count, 4);
    // The original needle refers to a child of Dial. In the copy it has to refer to the copy's own
    // child, looked up here from the copy's transform so that Dial's Needle cannot be found by
    // mistake.
    EXPECT_EQ(copied->gauge.needle.get(), copy->transform().Find("Needle")->gameObject());
}

} // namespace
} // namespace cd::test

/*
 * Drives the whole car in a running scene and checks it from the player's side: gears and
 * dashboard, each kind of input, cars made from bad data, and repeatability. Most tests build a
 * TestTrack, let it settle, feed input through Input or InputFeed, run some frames and read the
 * car's state or its last input. The bad-data tests write their own small scenes into a temporary
 * asset root instead. Input stays held until it is changed, so a test sets it once and then only
 * runs time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/driving/ControlMode.h"
#include "platform/driving/Dashboard.h"
#include "platform/input/InputFeed.h"
#include "platform/pedestrians/Pedestrian.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Log.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "tests/platform/driving/TestTrack.h"

namespace cd::test {
namespace {

namespace fs = std::filesystem;

// Works the reading out from the body itself, so the label is checked against physics and not
// against the dashboard's own sum. Only speed along the car's nose counts, sideways sliding does
// not, and reversing reads positive. The factor 3.6 turns m/s into km/h: 10 m/s reads 36.
float DashboardReading(const RaycastCar& car) {
    const Rigidbody& body = *car.body();
    return std::fabs(Vector3::Dot(body.velocity(), car.transform().forward())) * 3.6f;
}

Vector2 CentreOf(Runtime& runtime, const std::string& path) {
    GameObject* widget = runtime.FindByPath(path);
    // ASSERT cannot be used in a function that returns a value. A missing widget is therefore
    // reported here and the zero vector returned, so the test goes on without following a null
    // pointer.
    EXPECT_NE(widget, nullptr) << path;
    return widget ? RectTransform::ScreenRectOf(*widget).center() : Vector2{};
}

TEST(PlayerCar, AcceleratesFromRestThroughTheGearsWithTheDashboardOnItsVelocity) {
    TestTrack track;
    ASSERT_TRUE(track.loaded());
    // Gives the car a second to settle on its wheels before gears and speed are recorded.
    track.Run(1);
    PlayerCarController* car = track.car();
    Dashboard* dashboard = Dashboard::Current();
    ASSERT_TRUE(car && dashboard);

    // Starts with the gear at rest, which has to be neutral for the list expected below.
    std::vector<int> gears{car->currentGear};
    int shifts = 0, mismatches = 0;
    bool wasChanging = false;
    Input::SetVirtualAxis("Vertical", 1);
    // 35 s, one frame at a time: a label that lags for a single frame, or a short gear change,
    // would be missed with longer runs.
    for (int frame = 0; frame < 35 * 60; ++frame) {
        track.Run(1.0 / 60);
        const std::string speed = std::to_string(std::lround(DashboardReading(*car)));
        if (dashboard->speedLabel->text != speed ||
            dashboard->gearLabel->text != Gearbox::Label(car->currentGear)) {
            ++mismatches;
        }
        // Only changes are stored, so a box that dropped back a gear on the way would add extra
        // entries and fail the comparison below.
        if (car->currentGear != gears.back()) {
            gears.push_back(car->currentGear);
        }
        // Adds 1 only on the frame where the flag turns on, so a shift lasting many frames counts
        // once.
        shifts += car->changingGear && !wasChanging;
        wasChanging = car->changingGear;
    }
    EXPECT_EQ(mismatches, 0);
    // Six changes of gear but five shifts: going from neutral into first does not raise the flag,
    // the five changes from first to sixth do.
    EXPECT_EQ(gears, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(shifts, 5); // each change up shows the gear-change flag
    EXPECT_GT(DashboardReading(*car), 200);

    // Engine heat rises under load and falls once the load is gone.
    const float hot = car->engineHeat;
    // Without a real rise first, the check for half the heat below would say little.
    EXPECT_GT(hot, 0.3f);
    Input::SetVirtualAxis("Vertical", 0);
    track.Run(20);
    EXPECT_LT(car->engineHeat, hot * 0.5f);
}

// Every way the player can drive reaches the car, and none does while control is forbidden.
TEST(PlayerCar, ForbiddingControlStopsEveryInput) {
    // One way of driving the car: press starts an input and leaves it held, with no matching
    // release.
    struct Source {
        const char* name;
        std::function<void(Runtime&)> press;
    } sources[] = {
        {"throttle axis", [](Runtime&) { Input::SetVirtualAxis("Vertical", 1); }},
        {"steering axis", [](Runtime&) { Input::SetVirtualAxis("Horizontal", -1); }},
        {"keyboard", [](Runtime&) { InputFeed::KeyDown("w"); }},
        {"handbrake key", [](Runtime&) { InputFeed::KeyDown("space"); }},
        {"gamepad stick", [](Runtime&) { InputFeed::Axis("Horizontal", 0.8f); }},
        {"on-screen gas pedal",
         [](Runtime& rt) {
             // The finger goes down and no Ended follows, so the pedal stays pressed through the
             // later runs.
             InputFeed::Touch(3, TouchPhase::Began,
                              CentreOf(rt, "/Canvas/DrivingControls/Buttons/Gas"));
         }},
    };
    // Each source gets a track of its own, so one input cannot pass for another.
    for (const Source& source : sources) {
        TestTrack track;
        ASSERT_TRUE(track.loaded());
        track.Run(0.5);
        PlayerCarController* car = track.car();
        // Pressed only once. That the car hears it again after AllowControl shows that forbidding
        // control masks the input without dropping it.
        source.press(track.runtime());
        track.Run(0.3);
        EXPECT_FALSE(car->lastInput().IsIdle()) << source.name << " does not reach the car";
        car->ForbidControl();
        track.Run(0.1);
        EXPECT_TRUE(car->lastInput().IsIdle()) << source.name << " drives a forbidden car";
        car->AllowControl();
        track.Run(0.1);
        EXPECT_FALSE(car->lastInput().IsIdle()) << source.name << " after control is allowed";
    }
}

TEST(PlayerCar, OnScreenControlsDriveTheCarInEveryMode) {
    // act performs the gesture after the scene has settled, and expected judges the input the car
    // read a few frames later.
    struct Case {
        const char* name;
        MobileControlMode mode;
        std::function<void(Runtime&)> act;
        std::function<bool(const DriveInput&)> expected;
    } cases[] = {
        {"arrow left", MobileControlMode::TouchButtons,
         [](Runtime& rt) {
             InputFeed::Touch(1, TouchPhase::Began,
                              CentreOf(rt, "/Canvas/DrivingControls/Buttons/Left"));
         },
         [](const DriveInput& in) { return in.steer == -1; }},
        {"gas and right arrow together", MobileControlMode::TouchButtons,
         [](Runtime& rt) {
             InputFeed::Touch(1, TouchPhase::Began,
                              CentreOf(rt, "/Canvas/DrivingControls/Buttons/Right"));
             // A second finger id keeps this a separate touch; with the same id it would not be a
             // press of two buttons at once.
             InputFeed::Touch(2, TouchPhase::Began,
                              CentreOf(rt, "/Canvas/DrivingControls/Buttons/Gas"));
         },
         [](const DriveInput& in) { return in.steer == 1 && in.throttle == 1; }},
        {"brake pedal", MobileControlMode::TouchButtons,
         [](Runtime& rt) {
             InputFeed::Touch(1, TouchPhase::Began,
                              CentreOf(rt, "/Canvas/DrivingControls/Buttons/Brake"));
         },
         [](const DriveInput& in) { return in.brake == 1; }},
        {"wheel turned a quarter clockwise", MobileControlMode::SteeringWheel,
         [](Runtime& rt) {
             // The finger goes from straight above the centre to its right, a quarter turn
             // clockwise. The expected steer is 90 / 200 = 0.45, so the wheel's position on the
             // screen does not matter.
             const Vector2 c = CentreOf(rt, "/Canvas/DrivingControls/Wheel/SteeringWheel");
             InputFeed::Touch(1, TouchPhase::Began, c + Vector2(0, 100));
             // One frame between the two touches lets the wheel take the first as the start of the
             // drag, from which the turn is measured.
             rt.Frame(1.0 / 60);
             InputFeed::Touch(1, TouchPhase::Moved, c + Vector2(100, 0));
         },
         [](const DriveInput& in) { return std::fabs(in.steer - 90.0f / 200) < 0.02f; }},
        {"wheel mode gas", MobileControlMode::SteeringWheel,
         [](Runtime& rt) {
             InputFeed::Touch(1, TouchPhase::Began,
                              CentreOf(rt, "/Canvas/DrivingControls/Wheel/Gas"));
         },
         [](const DriveInput& in) { return in.throttle == 1; }},
        {"device tilted left", MobileControlMode::Tilt,
         [](Runtime&) {
             // The expected steer is the sideways part over 0.45, so -0.3 gives about -0.67, to
             // the left.
             InputFeed::Acceleration({-0.3f, 0, -0.95f});
         },
         [](const DriveInput& in) { return std::fabs(in.steer + 0.3f / 0.45f) < 0.01f; }},
    };
    for (const Case& c : cases) {
        ControlMode::Set(c.mode);
        TestTrack track;
        ASSERT_TRUE(track.loaded());
        ControlMode::Set(c.mode); // the new run resets the mode to its default
        track.Run(0.2);
        c.act(track.runtime());
        track.Run(0.1);
        // Copied before the controls are hidden, so the message below reports the input that was
        // judged.
        const DriveInput in = track.car()->lastInput();
        EXPECT_TRUE(c.expected(in)) << c.name << ": steer " << in.steer << " throttle "
                                    << in.throttle << " brake " << in.brake;
        // Hidden controls take their input with them.
        track.runtime().FindByPath("/Canvas/DrivingControls")->SetActive(false);
        // The fingers are still down and the device is still tilted, so the idle input can only
        // come from the hidden controls.
        track.Run(0.1);
        EXPECT_TRUE(track.car()->lastInput().IsIdle()) << c.name << " with the controls hidden";
    }
}

// Cars made from bad data are refused with a message naming the object, and neither drive
// nor fall through the ground.
class BadCarData : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep test programs running side by side out of each
        // other's folder.
        root = fs::temp_directory_path() /
               ("cd-badcar-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(root / "scenes");
        // The asset root is shared by the process, so it is put back before the folder is deleted.
        previous = AssetDatabase::Root();
        AssetDatabase::SetRoot(root);
    }
    void TearDown() override {
        AssetDatabase::SetRoot(previous);
        fs::remove_all(root);
    }
    fs::path root, previous;
};

// JSON for one wheel that both steers and drives. The height is fixed at 0.34, so a case can vary
// the radius without moving the wheel.
std::string Wheel(const char* name, float x, float z, float radius) {
    return std::string(R"({"name": ")") + name + R"(", "position": [)" + std::to_string(x) +
           ", 0.34, " + std::to_string(z) +
           R"(], "components": [{"type": "VehicleWheel", "steers": true, "driven": true,
           "radius": )" +
           std::to_string(radius) + "}]}";
}

// Puts a scene together from pieces of JSON text. collider is a whole array. controllerFields is
// added right after the type, so it must be empty or begin with a comma. wheels is a
// comma-separated list and may be empty. The car starts at height 0.5 over a flat ground.
std::string CarScene(const std::string& collider, const std::string& controllerFields,
                     const std::string& wheels) {
    return R"({"objects": [
      {"name": "Ground", "components": [{"type": "PlaneCollider"}]},
      {"name": "Car", "tag": "Player", "position": [0, 0.5, 0], "components": [
         {"type": "Rigidbody", "mass": 1200},
         {"type": "BoxCollider", "center": [0, 0.78, 0], "size": )" +
           collider + R"(},
         {"type": "PlayerCarController")" +
           controllerFields + R"(}],
       "children": [)" +
           wheels + "]}]}";
}

TEST_F(BadCarData, IsRefusedWithAMessageAndStaysAboveTheGround) {
    const std::string four =
        Wheel("FL", -0.8f, 1.3f, 0.34f) + "," + Wheel("FR", 0.8f, 1.3f, 0.34f) + "," +
        Wheel("RL", -0.8f, -1.3f, 0.34f) + "," + Wheel("RR", 0.8f, -1.3f, 0.34f);
    // Only the front left wheel is wrong here; the others are sound, so the error must name
    // /Car/FL and not just the car.
    const std::string flatTyre = Wheel("FL", -0.8f, 1.3f, 0) + "," +
                                 Wheel("FR", 0.8f, 1.3f, 0.34f) + "," +
                                 Wheel("RL", -0.8f, -1.3f, 0.34f);
    struct Case {
        const char* name;
        std::string scene;
        // Each text must turn up in an error message, which ties the complaint to both the object
        // and the faulty field.
        std::vector<std::string> logged; // empty: the car is fine and drives
    } cases[] = {
        {"no wheels", CarScene("[1.8, 0.8, 4]", "", ""), {"/Car", "wheels"}},
        {"a wheel of no size", CarScene("[1.8, 0.8, 4]", "", flatTyre), {"/Car/FL", "radius"}},
        {"a gearbox without gears",
         CarScene("[1.8, 0.8, 4]", R"(, "gearRatios": [])", four),
         {"/Car", "gearRatios"}},
        {"a torque curve with a point missing",
         CarScene("[1.8, 0.8, 4]", R"(, "torqueCurveNm": [100, 200])", four),
         {"/Car", "torqueCurve"}},
        {"a body of no size", CarScene("[0, 0.8, 4]", "", four), {"/Car"}},
        {"nothing wrong", CarScene("[1.8, 0.8, 4]", "", four), {}},
    };
    for (const Case& c : cases) {
        // The position in the array gives each case a scene name of its own: Bad0, Bad1 and so on.
        const std::string name = "Bad" + std::to_string(&c - cases);
        std::ofstream(root / "scenes" / (name + ".json")) << c.scene;
        // Created before the scene loads, because bad data may be reported during loading as well
        // as in the frames after it.
        LogRecorder log;
        Runtime runtime;
        ASSERT_TRUE(runtime.LoadSceneNow(name)) << c.name;
        // Two seconds, long enough for a car without support to fall from 0.5 and go through the
        // ground.
        for (int i = 0; i < 120; ++i) {
            runtime.Frame(1.0 / 60);
        }
        GameObject* car = runtime.FindByPath("/Car");
        const float y = car->transform().position().y;
        // Bounds the height on both sides: a refused car must neither sink nor be thrown upwards
        // from its start at 0.5.
        EXPECT_GT(y, -0.2f) << c.name << ": the car sank";
        EXPECT_LT(y, 0.6f) << c.name;
        for (const std::string& text : c.logged) {
            EXPECT_TRUE(log.Contains(LogLevel::Error, text))
                << c.name << ": no error with " << text;
        }
        // The sound car is the control case. Without it, a car that was refused whatever its data
        // would pass the rows above.
        if (c.logged.empty()) {
            EXPECT_FALSE(log.Contains(LogLevel::Error, "")) << c.name;
        }
    }
}

// The same drive through the test ground, traffic and pedestrians included, twice: every body
// ends in the same place to the last bit.
TEST(PlayerCar, SameDriveTwiceEndsInTheSamePlaceBitForBit) {
    // The track is local to the lambda, so the first run is gone before the second begins, and
    // both start from a newly loaded scene.
    auto drive = [] {
        TestTrack track;
        // The lambda returns a vector, which rules out ASSERT here.
        EXPECT_TRUE(track.loaded());
        track.Run(0.5);
        // The drive takes 10.5 s in all: settling, 4 s straight ahead, 3 s in a turn under
        // throttle, then 3 s of braking with the handbrake on. It brings suspension, tyres,
        // steering and contacts into play.
        Input::SetVirtualAxis("Vertical", 1);
        track.Run(4);
        Input::SetVirtualAxis("Horizontal", 0.7f);
        track.Run(3);
        Input::SetVirtualAxis("Vertical", -1);
        InputFeed::KeyDown("space");
        track.Run(3);
        std::vector<float> poses;
        // Poses are stored in the order objects are visited and compared by position, so that
        // order has to repeat as well.
        track.runtime().ForEachObject([&](GameObject* object) {
            if (object->GetComponent<Rigidbody>() || object->GetComponent<Pedestrian>()) {
                const Vector3 p = object->transform().position();
                const Quaternion q = object->transform().rotation();
                // Seven numbers an object: three for position and four for rotation.
                poses.insert(poses.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
            }
        });
        return poses;
    };
    const std::vector<float> first = drive();
    const std::vector<float> second = drive();
    // Must stop the test on a mismatch, since memcmp below would otherwise read past the end of
    // the shorter list.
    ASSERT_EQ(first.size(), second.size());
    // Asks for more than 40 bodies, so that two nearly empty scenes cannot pass as equal.
    EXPECT_GT(first.size(), 7u * 40); // the car, crates, traffic and pedestrians
    // Compares the bytes themselves, with no tolerance: even a change in the last bit, or 0
    // against -0, counts as a difference.
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
}

} // namespace
} // namespace cd::test

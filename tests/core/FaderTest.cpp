/*
 * Steps fades frame by frame and checks their course: the cover grows to full, the fade acts once
 * by switching the garage camera or loading a scene, then the cover clears and the fader is gone.
 * Initiate starts the fades and holds the areWeFading flag that turns away a second request.
 * StepUntil moves the runtime on until a condition holds, and an empty Faders() list marks the end
 * of a fade. The last test checks the text of the loading percentage.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "core/Fader.h"
#include "core/Initiate.h"
#include "core/Splash.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "tests/TempDir.h"

namespace cd {
namespace {

constexpr double kFrame = 1.0 / 60;

std::vector<Fader*> Faders() {
    return FindObjectsOfType<Fader>(true);
}

// Steps frames until `done` or `limit` frames; returns the frames stepped, -1 on the limit.
int StepUntil(Runtime& rt, const std::function<bool()>& done, int limit = 600) {
    // The condition is tested after a frame, so at least one frame runs even if it already holds,
    // and a returned count is 1 or more.
    for (int i = 1; i <= limit; ++i) {
        rt.Frame(kFrame);
        if (done()) {
            return i;
        }
    }
    return -1;
}

using OrbitCam = Fader::OrbitCam;

// A garage's camera switch: records every switch a fade makes, while it lives.
class GarageCameras {
public:
    GarageCameras()
        : handle_(Fader::AddCameraSwitch([this](OrbitCam o) { switched.push_back(o); })) {}
    // The registered callback holds this object's address, so it must be withdrawn before the
    // object goes; copying is ruled out for the same reason.
    ~GarageCameras() { Fader::RemoveCameraSwitch(handle_); }
    GarageCameras(const GarageCameras&) = delete;
    GarageCameras& operator=(const GarageCameras&) = delete;

    // Declared before the handle, so the list already exists when the constructor registers the
    // callback that fills it.
    std::vector<OrbitCam> switched;

private:
    int handle_;
};

// At speed 3 the cover takes 1/3 s, or 20 frames, and clearing takes as long again, 2/3 s in
// total. The margins of two and three frames leave room for the frames in which the fade turns
// round and removes itself.
TEST(Fader, GarageFadeCoversInAThirdOfASecondSwitchesOnceAndIsGone) {
    Runtime rt;
    LogRecorder log;
    GarageCameras garage;
    Initiate::StartFadeDelay_EnableOrbitCam(Color::black(), 3);
    ASSERT_EQ(Faders().size(), 1u);
    Fader* fader = Faders()[0];
    EXPECT_TRUE(Initiate::areWeFading);
    // The exact comparison relies on the fader stopping at 1 and not stepping past it.
    int toCover = StepUntil(rt, [&] { return fader->alpha == 1.0f; });
    EXPECT_NEAR(toCover * kFrame, 1.0 / 3, 2 * kFrame);
    EXPECT_FALSE(Initiate::areWeFading); // cleared at full cover for the garage fades
    EXPECT_EQ(garage.switched, std::vector{OrbitCam::Enable});
    int toGone = StepUntil(rt, [&] { return Faders().empty(); });
    EXPECT_NEAR((toCover + toGone) * kFrame, 2.0 / 3, 3 * kFrame);
    EXPECT_EQ(garage.switched, std::vector{OrbitCam::Enable});
    EXPECT_TRUE(log.Contains("Your scene has been loaded , and fading in has just ended"));
}

TEST(Fader, SecondRequestRefusedWhileCoveringAcceptedWhileUncovering) {
    Runtime rt;
    LogRecorder log;
    Initiate::StartFadeDelay_EnableAnimCam(Color::black(), 3);
    rt.Frame(kFrame);
    Initiate::StartFadeDelay_EnableOrbitCam(Color::black(), 3);
    EXPECT_EQ(log.Count("Already Fading"), 1u);
    EXPECT_EQ(Faders().size(), 1u);
    Fader* first = Faders()[0];
    // isFadeIn means that the scene is coming back into view. For a garage fade areWeFading is
    // already cleared by then, so the next request is accepted and two faders exist side by side.
    StepUntil(rt, [&] { return first->isFadeIn; });
    Initiate::StartFadeDelay_EnableOrbitCam(Color::black(), 3);
    EXPECT_EQ(log.Count("Already Fading"), 1u);
    EXPECT_EQ(Faders().size(), 2u);
}

TEST(Fader, ALongFrameCoversAtOnceAndActsOnce) {
    Runtime rt;
    GarageCameras garage;
    Initiate::StartFadeDelay_EnableAnimCam(Color::black(), 3);
    Fader* fader = Faders()[0];
    // Half a second at speed 3 is a step of 1.5, past full cover in one frame. The switch must
    // still happen, and the long frames that follow must not repeat it.
    rt.Frame(0.5);
    EXPECT_EQ(garage.switched, std::vector{OrbitCam::Disable});
    EXPECT_TRUE(fader->isFadeIn);
    rt.Frame(0.5);
    rt.Frame(0.5);
    EXPECT_EQ(garage.switched, std::vector{OrbitCam::Disable});
    EXPECT_TRUE(Faders().empty());
}

// A garage replaced by the next one's (a scene reloaded) hands the switch over; with none
// left, the fade says so and still uncovers.
TEST(Fader, TheLatestGarageStillRegisteredSwitchesItsCamera) {
    Runtime rt;
    LogRecorder log;
    GarageCameras first;
    // Registered after the first, so it receives the switch until it is destroyed below; after
    // that the first one, still registered, takes over.
    auto second = std::make_unique<GarageCameras>();
    auto fadeToOrbit = [&rt] {
        Initiate::StartFadeDelay_EnableOrbitCam(Color::black(), 3);
        EXPECT_GT(StepUntil(rt, [] { return Faders().empty(); }), 0);
    };
    fadeToOrbit();
    EXPECT_EQ(second->switched, std::vector{OrbitCam::Enable});
    EXPECT_TRUE(first.switched.empty());
    second.reset();
    fadeToOrbit();
    EXPECT_EQ(first.switched, std::vector{OrbitCam::Enable});
    EXPECT_FALSE(log.Contains("No garage to switch its camera"));
}

// The warning stands in for the switch, and the fade must still run to its end and clear the flag,
// or the screen would stay covered and later fades would be refused.
TEST(Fader, WithoutAGarageTheFadeWarnsAndUncovers) {
    Runtime rt;
    LogRecorder log;
    Initiate::StartFadeDelay_EnableAnimCam(Color::black(), 3);
    EXPECT_GT(StepUntil(rt, [] { return Faders().empty(); }), 0);
    EXPECT_TRUE(
        log.Contains(LogLevel::Warning, "No garage to switch its camera (DisableOrbitCam)"));
    EXPECT_FALSE(Initiate::areWeFading);
}

TEST(Fader, StandsStillAtTimeScaleZero) {
    Runtime rt;
    Initiate::StartFadeDelay_EnableAnimCam(Color::black(), 3);
    Fader* fader = Faders()[0];
    // Two frames bring the cover partway, so a change in either direction would show.
    rt.Frame(kFrame);
    rt.Frame(kFrame);
    float before = fader->alpha;
    rt.clock().timeScale = 0;
    // A condition that never holds makes this run its full 60 frames. That is one second, longer
    // than the whole fade would take at normal speed.
    StepUntil(
        rt, [] { return false; }, 60);
    EXPECT_EQ(fader->alpha, before);
}

// Supplies two tiny scenes under a temporary asset root. TearDown restores the earlier root before
// the members, and with them the folder, are destroyed.
class SceneFadeTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = folder.path();
        std::filesystem::create_directories(root / "scenes");
        std::ofstream(root / "scenes" / "From.json") << R"({"objects": [{"name": "Old"}]})";
        std::ofstream(root / "scenes" / "To.json") << R"({"objects": [{"name": "New"}]})";
        previous = AssetDatabase::Root();
        AssetDatabase::SetRoot(root);
    }
    void TearDown() override { AssetDatabase::SetRoot(previous); }
    test::TempDir folder{"cd-fader"};
    std::filesystem::path root, previous;
};

TEST_F(SceneFadeTest, CoversLoadsTheSceneAndUncoversOnlyAfterItLoaded) {
    Runtime rt;
    ASSERT_TRUE(rt.LoadSceneNow("From"));
    Initiate::Fade("To", Color::white(), 2);
    Fader* fader = Faders()[0];
    EXPECT_EQ(fader->bg->color, Color::white());
    bool uncoveredEarly = false;
    // The condition doubles as a probe on every frame: it remembers whether the cover ever began
    // to clear while "To" was not yet the active scene.
    StepUntil(rt, [&] {
        uncoveredEarly = uncoveredEarly || (fader->isFadeIn && rt.ActiveSceneName() != "To");
        return fader->alpha == 1.0f;
    });
    EXPECT_FALSE(uncoveredEarly);
    // The load happens at the end of the frame that reached full cover; the new scene's
    // notification turns the fade around while the cover is still complete.
    EXPECT_EQ(rt.ActiveSceneName(), "To");
    EXPECT_TRUE(fader->isFadeIn);
    EXPECT_EQ(fader->myCanvas->alpha, 1.0f);
    EXPECT_TRUE(Initiate::areWeFading); // a scene fade stays "fading" to its very end
    EXPECT_EQ(Faders().size(), 1u);     // the fader survived the change
    rt.Frame(kFrame);
    EXPECT_LT(fader->alpha, 1.0f);
    StepUntil(rt, [] { return Faders().empty(); });
    EXPECT_FALSE(Initiate::areWeFading);
}

// No new scene arrives to turn this fade around, so the failed load itself has to; otherwise the
// cover would stay and areWeFading would block later fades.
TEST_F(SceneFadeTest, AFadeToAMissingSceneUncoversInsteadOfStayingBlack) {
    Runtime rt;
    LogRecorder log;
    ASSERT_TRUE(rt.LoadSceneNow("From"));
    Initiate::Fade("Nowhere", Color::black(), 4);
    EXPECT_GT(StepUntil(rt, [] { return Faders().empty(); }), 0);
    EXPECT_FALSE(Initiate::areWeFading);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Nowhere"));
    EXPECT_EQ(rt.ActiveSceneName(), "From");
}

// A progress of 0.9 counts as fully loaded: 0.45 / 0.9 gives 50% and 0.18 / 0.9 gives 20%. A
// progress of 1.0 would come to 111% and is held at 100%.
TEST(LoadProgress, FractionAndPercentText) {
    struct Case {
        float progress;
        const char* text;
    } cases[] = {{0, "0%"}, {0.45f, "50%"}, {0.18f, "20%"}, {0.9f, "100%"}, {1.0f, "100%"}};
    for (const Case& c : cases) {
        EXPECT_EQ(PercentText(LoadFraction(c.progress)), c.text) << c.progress;
    }
}

} // namespace
} // namespace cd

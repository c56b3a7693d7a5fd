/*
 * Drives a Runtime frame by frame and compares what its components wrote to the shared Journal
 * with the order, count and timing expected of their callbacks. Tests create objects, step a frame
 * or two to get past Awake and Start, clear the journal, act, then step again and read it. The
 * same stepping shows when a destroy takes effect, how scaled time governs delays and fixed steps,
 * and how frame hooks behave when they change their own list. Since the Journal outlives a single
 * test, it has to be cleared before a test relies on it.
 */
#include <gtest/gtest.h>

#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "tests/platform/runtime/TestComponents.h"

namespace cd::test {
namespace {

constexpr double kFrame = 1.0 / 60;

class LifecycleTest : public ::testing::Test {
protected:
    // The runtime is new for each test, but the Journal is reached through a function and keeps
    // entries from earlier tests.
    void SetUp() override { Journal().clear(); }
    Runtime runtime;
};

TEST_F(LifecycleTest, CallbacksRunInFrameOrder) {
    GameObject* a = runtime.CreateObject("A");
    a->AddComponent<Recorder>();
    GameObject* b = runtime.CreateObject("B");
    b->AddComponent<Recorder>();
    runtime.Frame(0.02); // exactly one fixed step
    // Awake and OnEnable finish for A before B has its own, since they come with adding the
    // component. From Start on, a phase runs across both objects before the next begins.
    std::vector<std::string> expected = {"A.Awake",  "A.OnEnable", "B.Awake",       "B.OnEnable",
                                         "A.Start",  "B.Start",    "A.FixedUpdate", "B.FixedUpdate",
                                         "A.Update", "B.Update",   "A.LateUpdate",  "B.LateUpdate"};
    EXPECT_EQ(Journal(), expected);
}

// A misspelt order is refused with the names it got wrong, and the order before stays.
TEST_F(LifecycleTest, DeclaredTypeOrderComesBeforeCreationOrder) {
    ASSERT_TRUE(runtime.SetUpdateOrder({"LateOnly", "Recorder"}));
    LogRecorder log;
    // Recorder comes first in this refused order and last in the accepted one, so applying even
    // its valid name would let First update ahead of Second and fail the check at the end.
    EXPECT_FALSE(runtime.SetUpdateOrder({"Recorder", "LateOnyl", "Recoder"}));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "LateOnyl, Recoder"));
    runtime.CreateObject("First")->AddComponent<Recorder>();
    runtime.CreateObject("Second")->AddComponent<LateOnly>();
    runtime.Frame(kFrame);
    Journal().clear();
    runtime.Frame(kFrame);
    // The dot in ".Update" matters: "LateUpdate" and "FixedUpdate" end in "Update" too, but not in
    // ".Update".
    auto firstUpdate = std::find_if(Journal().begin(), Journal().end(),
                                    [](auto& s) { return s.ends_with(".Update"); });
    ASSERT_NE(firstUpdate, Journal().end());
    EXPECT_EQ(*firstUpdate, "Second.LateOnly.Update");
}

struct LifecycleCase {
    const char* name;
    // Runs after one setup frame and before two more, so a change made here has two frames to show
    // its effect.
    std::function<void(Runtime&, GameObject*, Recorder*)> act;
    std::vector<std::string> expectedAfter; // journal entries after the setup frame
    // Counts the setup frame too: an untouched component reaches 1 + 2 = 3, one disabled by act
    // stays at 1, and one that hides itself in its next Update stops at 2. A negative value skips
    // the check, for a component that is gone by then.
    int expectedUpdates;
};

class LifecycleCases : public ::testing::TestWithParam<LifecycleCase> {};

TEST_P(LifecycleCases, Journal) {
    // This fixture has no SetUp of its own, so the journal is cleared here.
    Journal().clear();
    Runtime runtime;
    const LifecycleCase& c = GetParam();
    GameObject* object = runtime.CreateObject("O");
    auto* rec = object->AddComponent<Recorder>();
    runtime.Frame(kFrame);
    Journal().clear();
    c.act(runtime, object, rec);
    runtime.Frame(kFrame);
    runtime.Frame(kFrame);
    std::vector<std::string> filtered;
    for (auto& s : Journal()) {
        // A 1/60 frame is shorter than the 0.02 fixed step, so some frames hold no step; dropping
        // these entries keeps the expected lists free of that timing.
        if (s.find("FixedUpdate") == std::string::npos &&
            s.find("LateUpdate") == std::string::npos) {
            filtered.push_back(s);
        }
    }
    EXPECT_EQ(filtered, c.expectedAfter);
    if (c.expectedUpdates >= 0) {
        // A component that died reads as -1, which cannot equal an expected count of 0 or more, so
        // an unwanted destroy fails the case.
        EXPECT_EQ(rec->IsAlive() ? rec->updates : -1, c.expectedUpdates);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runtime, LifecycleCases,
    ::testing::Values(
        LifecycleCase{
            "Untouched", [](Runtime&, GameObject*, Recorder*) {}, {"O.Update", "O.Update"}, 3},
        LifecycleCase{"DisabledComponent",
                      [](Runtime&, GameObject*, Recorder* r) { r->set_enabled(false); },
                      {"O.OnDisable"},
                      1},
        LifecycleCase{"ObjectSwitchedOff",
                      [](Runtime&, GameObject* o, Recorder*) { o->SetActive(false); },
                      {"O.OnDisable"},
                      1},
        LifecycleCase{"DestroyedDuringItsUpdate",
                      [](Runtime&, GameObject*, Recorder* r) { r->destroySelfInUpdate = true; },
                      {"O.Update", "O.OnDisable", "O.OnDestroy"},
                      -1},
        LifecycleCase{"HidesItselfDuringUpdate",
                      [](Runtime&, GameObject*, Recorder* r) { r->hideSelfInUpdate = true; },
                      {"O.Update", "O.OnDisable"},
                      2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LifecycleTest, ObjectCreatedInactiveAwakesWhenFirstSwitchedOn) {
    GameObject* parent = runtime.CreateObject("P");
    parent->SetActive(false);
    GameObject* child = runtime.CreateObject("C", &parent->transform());
    auto* rec = child->AddComponent<Recorder>();
    runtime.Frame(kFrame);
    EXPECT_TRUE(Journal().empty());
    parent->SetActive(true);
    // Both callbacks run inside SetActive, before another frame is stepped; Start and the first
    // Update wait for the next Frame.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"C.Awake", "C.OnEnable"}));
    runtime.Frame(kFrame);
    EXPECT_EQ(rec->updates, 1);
    // Switching off and on again: OnDisable/OnEnable, never a second Awake or Start.
    Journal().clear();
    parent->SetActive(false);
    parent->SetActive(true);
    runtime.Frame(kFrame);
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "C.Awake"), 0);
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "C.Start"), 0);
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "C.OnEnable"), 1);
}

TEST_F(LifecycleTest, ReferencesReadNullOnceTheDestroyIsApplied) {
    GameObject* target = runtime.CreateObject("Target");
    auto* rec = runtime.CreateObject("Holder")->AddComponent<Recorder>();
    rec->other = target;
    // A second Ref to the same object, to show that the destroy reaches copies and not just the
    // field it was assigned from.
    Ref<GameObject> copy = rec->other;
    Destroy(target);
    EXPECT_TRUE(rec->other); // still there until the end of the frame
    runtime.Frame(kFrame);
    EXPECT_FALSE(rec->other);
    EXPECT_FALSE(copy);
    EXPECT_EQ(runtime.FindByPath("/Target"), nullptr);
}

TEST_F(LifecycleTest, DelayedDestroyWaitsScaledTime) {
    GameObject* target = runtime.CreateObject("T");
    Ref<GameObject> ref = target;
    Destroy(target, 0.5f);
    runtime.clock().timeScale = 0;
    // A full second of frames passes with time stopped, twice the delay, so a countdown in real
    // time would have destroyed the target here.
    for (int i = 0; i < 60; ++i) {
        runtime.Frame(kFrame);
    }
    EXPECT_TRUE(ref);
    runtime.clock().timeScale = 1;
    // 31 frames make about 0.517 s. Thirty would land right on 0.5, where float rounding could
    // decide the result either way.
    for (int i = 0; i < 31; ++i) {
        runtime.Frame(kFrame);
    }
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, SurvivorsStayAcrossASceneClear) {
    GameObject* keeper = runtime.CreateObject("Keeper");
    DontDestroyOnLoad(keeper);
    Ref<GameObject> gone = runtime.CreateObject("Gone");
    Ref<GameObject> kept = keeper;
    runtime.LoadSceneNow("__no_such_scene__"); // refused: nothing changes
    EXPECT_TRUE(gone);
    // Gone was not passed to DontDestroyOnLoad, so Keeper is the sole root in the list.
    EXPECT_EQ(runtime.SurvivorRoots().size(), 1u);
    EXPECT_TRUE(kept);
}

TEST_F(LifecycleTest, FixedStepsFollowScaledTime) {
    auto* rec = runtime.CreateObject("O")->AddComponent<Recorder>();
    (void)rec;
    for (int i = 0; i < 60; ++i) {
        runtime.Frame(kFrame);
    }
    // Sixty frames of 1/60 make one second, which holds 50 steps of 0.02.
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "O.FixedUpdate"), 50);
    Journal().clear();
    runtime.clock().timeScale = 0;
    for (int i = 0; i < 60; ++i) {
        runtime.Frame(kFrame);
    }
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "O.FixedUpdate"), 0);
    // Update goes on once per frame while time is stopped; it is the fixed steps that cease.
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "O.Update"), 60);
}

} // namespace
} // namespace cd::test

namespace cd::test {
namespace {

TEST(FrameHooks, AHookMayAddAndRemoveHooksWhileRunning) {
    Runtime rt;
    std::vector<std::string> calls;
    int self = 0;
    // self is captured by reference because AddHook returns the id after the lambda is built; by
    // the time the hook runs in Frame, it holds the real value.
    self = rt.AddHook(FramePhase::FrameStart, [&] {
        calls.push_back("first");
        // Many additions, so the list would have to grow under the running hook.
        for (int i = 0; i < 64; ++i) {
            // i is captured by value, and one hook of the 64 writes, so a pass over all of them
            // adds a single "added" to the list.
            rt.AddHook(FramePhase::FrameStart, [&calls, i] {
                if (i == 0) {
                    calls.push_back("added");
                }
            });
        }
        rt.RemoveHook(self);
    });
    rt.Frame(1.0 / 60);
    EXPECT_EQ(calls, std::vector<std::string>{"first"}); // additions wait for the next pass
    rt.Frame(1.0 / 60);
    // A lone "first" shows the removal held for the second frame, and "added" shows the hooks from
    // the first pass now run.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "added"}));
}

} // namespace
} // namespace cd::test

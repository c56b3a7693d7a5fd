/*
 * Checks when coroutines started on a component resume, in what order, and when they end. Each
 * test starts sequences on a Recorder and steps the Runtime by hand in frames of 1/60 s, so waits
 * can be counted in whole frames. A sequence runs to its first wait inside StartCoroutine, which
 * is why the counts begin before the first frame.
 */
#include <gtest/gtest.h>

#include "platform/runtime/Runtime.h"
#include "tests/platform/runtime/TestComponents.h"

namespace cd::test {
namespace {

constexpr double kFrame = 1.0 / 60;

// `log` is used by reference after each wait, so the vector must outlive the sequence.
Task<> Steps(std::vector<std::string>& log, double scaled, double real) {
    log.push_back("begin");
    co_await WaitForSeconds{scaled};
    log.push_back("scaled");
    co_await WaitForSecondsRealtime{real};
    log.push_back("real");
    co_await NextFrame{};
    log.push_back("next");
}

Task<int> Twice(int v) {
    co_await NextFrame{};
    co_return v * 2;
}

// Twice(3) gives 6 and Twice(6) gives 12, with one frame of waiting in each, so `out` is set in
// the second frame.
Task<> Nested(int& out) {
    int a = co_await Twice(3);
    int b = co_await Twice(a);
    out = b;
}

Task<> CountFrames(int& frames) {
    for (;;) {
        ++frames;
        co_await NextFrame{};
    }
}

// Returns how many frames it ran, or -1 once `limit` is used up. The condition is tested after
// each frame, so one that already holds still takes a frame and gives 1.
int FramesUntil(Runtime& rt, const std::function<bool()>& done, int limit = 1000) {
    for (int i = 1; i <= limit; ++i) {
        rt.Frame(kFrame);
        if (done()) {
            return i;
        }
    }
    return -1;
}

TEST(Sequence, ScaledWaitsStandStillAtTimeScaleZeroRealWaitsGoOn) {
    Runtime rt;
    auto* owner = rt.CreateObject("O")->AddComponent<Recorder>();
    std::vector<std::string> log;
    owner->StartCoroutine(Steps(log, 1.0, 1.0));
    EXPECT_EQ(log, std::vector<std::string>{"begin"}); // ran at once to its first wait
    rt.clock().timeScale = 0;
    // Two seconds of frames, twice the scaled wait, yet none of it may count.
    for (int i = 0; i < 120; ++i) {
        rt.Frame(kFrame);
    }
    EXPECT_EQ(log.size(), 1u);
    rt.clock().timeScale = 1;
    // The full 60 frames are still needed.
    EXPECT_EQ(FramesUntil(rt, [&] { return log.size() == 2; }), 60);
    // The real-time wait goes on at time scale 0.
    rt.clock().timeScale = 0;
    EXPECT_EQ(FramesUntil(rt, [&] { return log.size() == 3; }), 60);
    EXPECT_EQ(FramesUntil(rt, [&] { return log.size() == 4; }), 1);
}

TEST(Sequence, NestedSequencesReturnTheirResult) {
    Runtime rt;
    auto* owner = rt.CreateObject("O")->AddComponent<Recorder>();
    int out = 0;
    owner->StartCoroutine(Nested(out));
    EXPECT_EQ(FramesUntil(rt, [&] { return out != 0; }), 2);
    EXPECT_EQ(out, 12);
    EXPECT_EQ(rt.scheduler().Count(), 0u);
}

TEST(Sequence, EndsWhenItsObjectIsSwitchedOffOrDestroyed) {
    Runtime rt;
    GameObject* a = rt.CreateObject("A");
    GameObject* b = rt.CreateObject("B");
    int framesA = 0, framesB = 0;
    a->AddComponent<Recorder>()->StartCoroutine(CountFrames(framesA));
    b->AddComponent<Recorder>()->StartCoroutine(CountFrames(framesB));
    rt.Frame(kFrame);
    a->SetActive(false);
    Destroy(b);
    for (int i = 0; i < 10; ++i) {
        rt.Frame(kFrame);
    }
    // One count at the start and one in the first frame.
    EXPECT_EQ(framesA, 2);
    EXPECT_EQ(framesB, 3); // resumed in the frame of the destroy, before it is applied
    a->SetActive(true);
    rt.Frame(kFrame);
    EXPECT_EQ(framesA, 2); // switched back on, the sequence does not come back
    EXPECT_EQ(rt.scheduler().Count(), 0u);
}

TEST(Sequence, ResumeInTheOrderStarted) {
    Runtime rt;
    auto* owner = rt.CreateObject("O")->AddComponent<Recorder>();
    std::vector<int> order;
    // The captured reference lives in the lambda object and not in the coroutine, so `waiter` must
    // stay in scope until the last sequence has resumed.
    auto waiter = [&order](int id) -> Task<> {
        co_await WaitForSeconds{0.5};
        order.push_back(id);
    };
    // Equal waits fall due in the same frame, leaving only the starting order to tell them apart.
    for (int id = 0; id < 5; ++id) {
        owner->StartCoroutine(waiter(id));
    }
    FramesUntil(rt, [&] { return order.size() == 5; });
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(Sequence, WaitUntilIsTestedOncePerFrame) {
    Runtime rt;
    auto* owner = rt.CreateObject("O")->AddComponent<Recorder>();
    int tests = 0;
    bool flag = false, done = false;
    auto seq = [&]() -> Task<> {
        co_await WaitUntil{[&] {
            ++tests;
            return flag;
        }};
        done = true;
    };
    owner->StartCoroutine(seq());
    for (int i = 0; i < 5; ++i) {
        rt.Frame(kFrame);
    }
    // Six tests so far: one at the start and five in the frames.
    flag = true;
    rt.Frame(kFrame);
    EXPECT_TRUE(done);
    EXPECT_EQ(tests, 7); // once when started, then once a frame
}

} // namespace
} // namespace cd::test

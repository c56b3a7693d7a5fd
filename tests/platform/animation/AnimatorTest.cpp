/*
 * Runs small animation clips, written as JSON text, on a two-object rig and watches what they do
 * to transforms, component fields and methods. A test parses its clips, hands states and
 * transitions to the rig, then advances the runtime frame by frame. Recorder components catch
 * curve values and event calls, and a state behaviour logs the order of entering and leaving
 * states. The last test needs no rig, since it only looks at parsing.
 */
#include <gtest/gtest.h>

#include "platform/animation/Animator.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "tests/platform/runtime/TestComponents.h"

namespace cd {
namespace {

constexpr double kFrame = 1.0 / 60;

// Logs entering as "+Name" and leaving as "-Name", so one list shows both the states visited and
// the order of the calls.
class StateLog : public StateBehaviour {
    CD_COMPONENT(StateLog, StateBehaviour)
public:
    std::vector<std::string> events;
    void OnStateEnter(Animator&, const std::string& s) override { events.push_back("+" + s); }
    void OnStateExit(Animator&, const std::string& s) override { events.push_back("-" + s); }
};
CD_REGISTER(StateLog)

std::shared_ptr<AnimationClip> Clip(const std::string& json) {
    std::string error;
    auto clip = AnimationClip::FromJsonText(json, error);
    EXPECT_NE(clip, nullptr) << error;
    return clip;
}

// The runtime is declared first because the initialisers after it create their objects in it, and
// members are initialised in order of declaration.
struct Rig {
    Runtime rt;
    GameObject* object = rt.CreateObject("Hud");
    GameObject* icon = rt.CreateObject("Icon", &object->transform());
    test::Recorder* recorder = object->AddComponent<test::Recorder>();
    test::Recorder* iconRecorder = icon->AddComponent<test::Recorder>();
    StateLog* log = object->AddComponent<StateLog>();
    Animator* animator = nullptr;

    // The object is switched off while the animator is filled in, so that it becomes active with
    // its states and default state already set. The list must not be empty, as its first state
    // becomes the default.
    void Make(std::vector<AnimatorState> states, std::vector<AnimatorTransition> transitions) {
        object->SetActive(false);
        animator = object->AddComponent<Animator>();
        animator->states = std::move(states);
        animator->transitions = std::move(transitions);
        animator->defaultState = animator->states.front().name;
        object->SetActive(true);
    }
    void Run(double seconds) {
        // Adding 0.5 rounds to the nearest whole frame: 0.5 s gives 30 frames even if the division
        // lands just below 30.
        for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5); ++i) {
            rt.Frame(kFrame);
        }
    }
};

TEST(Animator, PlaysKeysAndFiresEventsThenFollowsABoolTransition) {
    Rig rig;
    auto pulse = Clip(R"({"length": 1, "loop": false,
        "curves": [{"path": "Icon", "property": "localScale", "keys": [[0, 1,1,1], [1, 3,3,3]]},
                   {"path": "Icon", "property": "Recorder.number", "keys": [[0, 0], [1, 10]]}],
        "events": [{"time": 0.5, "call": "Recorder.Add", "arg": 100}]})");
    rig.Make({{"Idle", nullptr, 1}, {"Hit", pulse, 1}},
             {{"Idle", "Hit", "GotHit", true, false}, {"Hit", "Idle", "GotHit", false, false}});
    EXPECT_EQ(rig.animator->CurrentState(), "Idle");
    rig.animator->SetBool("GotHit", true);
    EXPECT_EQ(rig.animator->CurrentState(), "Hit");
    rig.Run(0.5);
    // Halfway between the keys 1 and 3 the scale is 2. The tolerance allows for a frame or so of
    // difference.
    EXPECT_NEAR(rig.icon->transform().localScale().x, 2.0f, 0.05f);
    // The event reaches the Recorder on the animator's own object, while the curve with path
    // "Icon" writes to the child's Recorder. That is why the two numbers differ.
    EXPECT_EQ(rig.recorder->number, 100); // the event ran once its time passed
    rig.Run(1.0);
    EXPECT_FLOAT_EQ(rig.icon->transform().localScale().x, 3.0f); // held at the end
    EXPECT_EQ(rig.iconRecorder->number, 10);
    EXPECT_EQ(rig.recorder->number, 100);
    rig.animator->SetBool("GotHit", false);
    EXPECT_EQ(rig.animator->CurrentState(), "Idle");
    EXPECT_EQ(rig.log->events,
              (std::vector<std::string>{"+Idle", "-Idle", "+Hit", "-Hit", "+Idle"}));
}

TEST(Animator, LoopingClipFiresItsEventEveryPassAndAtEndTransitionsWait) {
    Rig rig;
    auto loop = Clip(R"({"length": 0.5, "loop": true,
        "events": [{"time": 0.25, "call": "Recorder.Bump"}]})");
    auto once = Clip(R"({"length": 0.5})");
    rig.Make({{"Once", once, 1}, {"Loop", loop, 1}}, {{"Once", "Loop", "", true, true}});
    rig.Run(0.4);
    EXPECT_EQ(rig.animator->CurrentState(), "Once");
    rig.Run(0.2);
    EXPECT_EQ(rig.animator->CurrentState(), "Loop");
    // "Loop" began about 0.1 s before this run, so its clock ends near 2.1 s. The event falls at
    // 0.25, 0.75, 1.25 and 1.75 s, which makes four; the next would come at 2.25 s.
    rig.Run(2.0);
    EXPECT_EQ(rig.recorder->number, 4);
}

TEST(Animator, StandsStillAtTimeScaleZeroUnlessUnscaled) {
    Rig rig;
    auto grow = Clip(R"({"length": 1,
        "curves": [{"property": "localScale", "keys": [[0, 0,0,0], [1, 1,1,1]]}]})");
    rig.Make({{"Grow", grow, 1}}, {});
    rig.rt.clock().timeScale = 0;
    rig.Run(0.5);
    // Zero is the value of the first key: the clip is applied but does not advance.
    EXPECT_FLOAT_EQ(rig.object->transform().localScale().x, 0.0f);
    rig.animator->updateMode = AnimatorUpdateMode::UnscaledTime;
    rig.Run(0.5);
    EXPECT_NEAR(rig.object->transform().localScale().x, 0.5f, 0.05f);
}

TEST(Animator, BadClipsAreRefusedWithAReason) {
    // In order: a length of zero, a curve without keys, key times that run backwards, an event
    // call without a component name before a dot, and text that is not JSON.
    for (const char* bad : {R"({"length": 0})", R"({"curves": [{"property": "x"}]})",
                            R"({"curves": [{"property": "x", "keys": [[1, 0], [0, 1]]}]})",
                            R"({"events": [{"time": 1, "call": "NoDot"}]})", "{oops"}) {
        std::string error;
        EXPECT_EQ(AnimationClip::FromJsonText(bad, error), nullptr) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

} // namespace
} // namespace cd

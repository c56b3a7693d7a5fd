#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/animation/AnimationClip.h"
#include "platform/runtime/Component.h"

namespace cd {

struct AnimatorState {
    std::string name;
    std::shared_ptr<AnimationClip> clip;
    float speed = 1;
};

// Moves from one state to another (or from any state, "from": "Any") when a boolean parameter
// has the given value, and, with `atEnd`, only once the current clip has played to its end.
struct AnimatorTransition {
    std::string from;
    std::string to;
    std::string parameter;
    bool value = true;
    bool atEnd = false;
};

enum class AnimatorUpdateMode { Normal, UnscaledTime };
CD_ENUM_NAMES(AnimatorUpdateMode, "Normal", "UnscaledTime")

// Plays the clips of its states on its object and the objects below, fires their events, and
// follows its transitions as its boolean parameters change. Components on the same object that
// derive from StateBehaviour hear of every state entered and left.
class Animator : public Component {
    CD_COMPONENT(Animator, Component)
public:
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    std::string defaultState;
    bool applyRootMotion = false;
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
    float speed = 1;

    static void Reflect(Reflector<Animator>& r);
    void OnEnable() override;
    void Update() override;

    void SetBool(const std::string& parameter, bool value);
    bool GetBool(const std::string& parameter) const;
    void Play(const std::string& state);
    const std::string& CurrentState() const { return current_; }
    bool IsInState(const std::string& state) const { return current_ == state; }
    // Seconds into the current state's clip.
    float StateTime() const { return time_; }
    // Advances the animation by `seconds` at once (also how Update moves it).
    void Advance(float seconds);

private:
    const AnimatorState* FindState(const std::string& name) const;
    void Enter(const std::string& state);
    void ApplyCurves(const AnimationClip& clip, float time);
    void FireEvents(const AnimationClip& clip, float from, float to);
    void FollowTransitions(bool clipEnded);

    std::map<std::string, bool> parameters_;
    std::string current_;
    float time_ = 0;
};

// Told when its object's animator enters or leaves a state.
class StateBehaviour : public Component {
    CD_COMPONENT(StateBehaviour, Component)
public:
    virtual void OnStateEnter(Animator& /*animator*/, const std::string& /*state*/) {}
    virtual void OnStateExit(Animator& /*animator*/, const std::string& /*state*/) {}
};

template <> struct ValueTraits<AnimatorState> {
    static constexpr bool kReference = false;
    static std::string Name() { return "AnimatorState"; }
    static void FromJson(AnimatorState& d, const Json& j, LoadContext& c);
    static std::string ToText(const AnimatorState& s) { return s.name; }
    static bool FromText(AnimatorState&, std::string_view, std::string& e) {
        e = "states are set in scene data";
        return false;
    }
    static void Copy(AnimatorState& dst, const AnimatorState& src, const CloneMap&) { dst = src; }
};

template <> struct ValueTraits<AnimatorTransition> {
    static constexpr bool kReference = false;
    static std::string Name() { return "AnimatorTransition"; }
    static void FromJson(AnimatorTransition& d, const Json& j, LoadContext& c);
    static std::string ToText(const AnimatorTransition& t) { return t.from + "->" + t.to; }
    static bool FromText(AnimatorTransition&, std::string_view, std::string& e) {
        e = "transitions are set in scene data";
        return false;
    }
    static void Copy(AnimatorTransition& dst, const AnimatorTransition& src, const CloneMap&) {
        dst = src;
    }
};

} // namespace cd

/*
 * Plays one named state at a time on a game object. Update scales the frame time and hands it to
 * Advance, which moves the clip time, fires the events passed, writes the curves to their targets
 * and then looks for a transition. OnEnable, Play and the transitions all change state through
 * Enter, which tells the StateBehaviour components and applies the new clip's first pose.
 */
#include "platform/animation/Animator.h"

#include <cmath>

#include "platform/runtime/Json.h"

#include "platform/runtime/CommitScope.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"

namespace cd {

void Animator::Reflect(Reflector<Animator>& r) {
    CD_FIELDS(r, states, transitions, defaultState, applyRootMotion, updateMode, speed);
    r.Field("currentState", &Animator::current_);
    CD_OPS(r, Play);
}

void Animator::OnEnable() {
    // Switched on, an animator starts again from its default state.
    if (!defaultState.empty()) {
        Enter(defaultState);
    }
}

void Animator::Update() {
    float dt = updateMode == AnimatorUpdateMode::UnscaledTime ? Time::unscaledDeltaTime()
                                                              : Time::deltaTime();
    Advance(dt * speed);
}

// The animator's speed is already in seconds, and the state's speed is multiplied in here: a 0.1 s
// frame at speed 2 in a state of speed 0.5 advances the clip by 0.1 s.
void Animator::Advance(float seconds) {
    const AnimatorState* state = FindState(current_);
    bool ended = false;
    if (state && state->clip) {
        const AnimationClip& clip = *state->clip;
        float before = time_;
        time_ += seconds * state->speed;
        if (clip.loop) {
            // Events fire for every pass over them, also across the wrap.
            while (time_ >= clip.length) {
                FireEvents(clip, before, clip.length);
                time_ -= clip.length;
                // FireEvents leaves out its lower bound, so starting slightly below 0 lets an
                // event at time 0 fire after a wrap.
                before = -1e-6f;
            }
            FireEvents(clip, before, time_);
        } else {
            // Once the end is reached, before and clamped are equal and no event fires again.
            // ended stays true on later calls, so an atEnd transition can still be taken when its
            // parameter changes afterwards.
            float clamped = std::min(time_, clip.length);
            FireEvents(clip, before, clamped);
            ended = time_ >= clip.length;
            time_ = clamped;
        }
        // An event just fired may have destroyed this animator or switched it off, and then the
        // curves must not be written.
        if (IsAlive() && isActiveAndEnabled()) {
            ApplyCurves(clip, time_);
        }
    } else {
        // A state without a clip has nothing to wait for, so its atEnd transitions may be taken at
        // the next Advance.
        ended = true;
    }
    FollowTransitions(ended);
}

// Transitions are checked at once rather than at the next Update. Passing false makes those with
// atEnd wait for Advance, which knows whether the clip has ended.
void Animator::SetBool(const std::string& parameter, bool value) {
    parameters_[parameter] = value;
    FollowTransitions(false);
}

// A parameter never set reads as false, so a transition that wants false is satisfied by it.
bool Animator::GetBool(const std::string& parameter) const {
    auto it = parameters_.find(parameter);
    return it != parameters_.end() && it->second;
}

// Naming the current state is allowed and restarts it from time 0, with its exit and enter calls.
void Animator::Play(const std::string& state) {
    if (!FindState(state)) {
        Log::Warning("Animator on " + gameObject()->Path() + " has no state " + state);
        return;
    }
    Enter(state);
}

const AnimatorState* Animator::FindState(const std::string& name) const {
    for (const AnimatorState& s : states) {
        if (s.name == name) {
            return &s;
        }
    }
    return nullptr;
}

// During OnStateExit current_ still names the old state, and during OnStateEnter it names the new
// one with the time at 0. The first state entered has no predecessor, so no exit is reported. The
// pose at time 0 is applied right away instead of waiting for the next Update.
void Animator::Enter(const std::string& state) {
    std::string previous = current_;
    if (!previous.empty()) {
        for (StateBehaviour* b : gameObject()->GetComponents<StateBehaviour>()) {
            CommitScope scope;
            b->OnStateExit(*this, previous);
        }
    }
    current_ = state;
    time_ = 0;
    for (StateBehaviour* b : gameObject()->GetComponents<StateBehaviour>()) {
        CommitScope scope;
        b->OnStateEnter(*this, state);
    }
    if (const AnimatorState* s = FindState(state); s && s->clip) {
        ApplyCurves(*s->clip, 0);
    }
}

void Animator::FollowTransitions(bool clipEnded) {
    // At most one step per call, so two transitions that undo each other cannot spin.
    for (const AnimatorTransition& t : transitions) {
        // List order decides when several transitions fit. The test on t.to keeps an "Any"
        // transition from entering its own target again on each call while its parameter still
        // holds.
        bool fromHere = t.from == current_ || t.from == "Any";
        if (!fromHere || t.to == current_ || (t.atEnd && !clipEnded)) {
            continue;
        }
        if (!t.parameter.empty() && GetBool(t.parameter) != t.value) {
            continue;
        }
        // With neither a parameter nor atEnd there is no condition to meet, and such a transition
        // is never taken.
        if (t.parameter.empty() && !t.atEnd) {
            continue;
        }
        Enter(t.to);
        return;
    }
}

namespace {

GameObject* CurveTarget(GameObject* self, const std::string& path) {
    if (path.empty()) {
        return self;
    }
    Transform* t = self->transform().Find(path);
    return t ? t->gameObject() : nullptr;
}

// "Image.color" is looked up as field "color" of the target's Image component. An unknown type,
// component or field is passed over silently, as are values too few for the field's type.
void SetField(GameObject* target, const std::string& property, const std::vector<float>& v) {
    size_t dot = property.find('.');
    const TypeInfo* type = TypeRegistry::Find(property.substr(0, dot));
    Component* c = type ? target->GetComponent(*type) : nullptr;
    const FieldInfo* field = c ? type->FindField(property.substr(dot + 1)) : nullptr;
    if (!field) {
        return;
    }
    void* address = field->address(c);
    // The address is untyped, so this name alone selects the cast, and each branch must match the
    // field's real type. Values are written straight to memory without a setter; an int is
    // rounded, so 2.6 becomes 3.
    const std::string kind = field->type->Name();
    if (kind == "float" && v.size() >= 1) {
        *static_cast<float*>(address) = v[0];
    } else if (kind == "int" && v.size() >= 1) {
        *static_cast<int*>(address) = static_cast<int>(std::lround(v[0]));
    } else if (kind == "bool" && v.size() >= 1) {
        *static_cast<bool*>(address) = v[0] >= 0.5f;
    } else if (kind == "Vector2" && v.size() >= 2) {
        *static_cast<Vector2*>(address) = Vector2(v[0], v[1]);
    } else if (kind == "Vector3" && v.size() >= 3) {
        *static_cast<Vector3*>(address) = Vector3(v[0], v[1], v[2]);
    } else if (kind == "Color" && v.size() >= 4) {
        *static_cast<Color*>(address) = Color(v[0], v[1], v[2], v[3]);
    }
}

} // namespace

void Animator::ApplyCurves(const AnimationClip& clip, float time) {
    for (const AnimationCurve& curve : clip.curves) {
        GameObject* target = CurveTarget(gameObject(), curve.path);
        std::vector<float> v = curve.Sample(time);
        // A path that finds no object, or a curve without keys, skips that curve and leaves the
        // others working.
        if (!target || v.empty()) {
            continue;
        }
        Transform& t = target->transform();
        if (curve.property == "active") {
            target->SetActive(v[0] >= 0.5f);
        } else if (curve.property == "localPosition" && v.size() >= 3) {
            t.set_localPosition({v[0], v[1], v[2]});
        } else if (curve.property == "localScale" && v.size() >= 3) {
            t.set_localScale({v[0], v[1], v[2]});
        } else if (curve.property == "localEulerAngles" && v.size() >= 3) {
            t.set_localEulerAngles({v[0], v[1], v[2]});
        } else {
            SetField(target, curve.property, v);
        }
    }
}

void Animator::FireEvents(const AnimationClip& clip, float from, float to) {
    for (const AnimationEventKey& e : clip.events) {
        // The lower bound is excluded and the upper included, so steps that follow on from each
        // other fire an event once: one at 0.3 belongs to the step from 0 to 0.3, not to the one
        // from 0.3 to 0.6.
        if (e.time > from && e.time <= to) {
            const TypeInfo* type = TypeRegistry::Find(e.component);
            Component* c = type ? gameObject()->GetComponent(*type) : nullptr;
            const OpInfo* op = type ? type->FindOp(e.operation) : nullptr;
            if (!c || !op) {
                Log::Error("An animation event calls " + e.component + "." + e.operation +
                           ", which " + gameObject()->Path() + " does not have");
                continue;
            }
            CommitScope scope;
            op->call(c, e.arg);
        }
    }
}

// Only the name is required. A speed or clip left out keeps the value d already has.
void ValueTraits<AnimatorState>::FromJson(AnimatorState& d, const Json& j, LoadContext& c) {
    const Json* name = JsonMember(j, "name");
    if (!name) {
        c.Fail("a state is {\"name\": NAME, \"clip\": ANIMATION, \"speed\": S}");
        return;
    }
    detail::JsonToString(d.name, *name, c);
    if (const Json* speed = JsonMember(j, "speed")) {
        detail::JsonToFloat(d.speed, *speed, c);
    }
    if (const Json* clip = JsonMember(j, "clip")) {
        ValueTraits<std::shared_ptr<AnimationClip>>::FromJson(d.clip, *clip, c);
    }
}

// Both ends are required, but the names are not compared with the animator's states here. Fields
// left out keep their present values.
void ValueTraits<AnimatorTransition>::FromJson(AnimatorTransition& d, const Json& j,
                                               LoadContext& c) {
    const Json* from = JsonMember(j, "from");
    const Json* to = JsonMember(j, "to");
    if (!from || !to) {
        c.Fail("a transition is {\"from\", \"to\", \"parameter\", \"value\", \"atEnd\"}");
        return;
    }
    detail::JsonToString(d.from, *from, c);
    detail::JsonToString(d.to, *to, c);
    if (const Json* parameter = JsonMember(j, "parameter")) {
        detail::JsonToString(d.parameter, *parameter, c);
    }
    if (const Json* value = JsonMember(j, "value")) {
        detail::JsonToBool(d.value, *value, c);
    }
    if (const Json* atEnd = JsonMember(j, "atEnd")) {
        detail::JsonToBool(d.atEnd, *atEnd, c);
    }
}

CD_REGISTER(Animator)
CD_REGISTER(StateBehaviour)

} // namespace cd

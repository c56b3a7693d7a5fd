/*
 * Registers the script checks on sound, component counts, field values, rotation and animator
 * flags, each as a static object built at start-up. A handler first tests its arguments and
 * answers a malformed line with a usage message, which the runner counts as an unreadable script
 * and not as a failed check. It then looks up what the line names, passes a lookup error back as
 * it stands, and compares one reading of the present state, returning an empty string on a match.
 * None of them steps a frame, so a script must step the game before it checks something that later
 * frames bring about.
 */
#include <cmath>
#include <cstdlib>

#include "app/ScenarioRunner.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/runtime/Runtime.h"

namespace cd {
namespace {

using Line = ScenarioRunner::Line;
using scenario::NeedArgs;
using scenario::ParseBool;
using scenario::ParseDouble;
using scenario::ParseInt;

// The component of type T the target names, or the first one on the object it names.
template <class T>
T* TargetComponent(ScenarioRunner& r, const std::string& target, std::string& error) {
    auto found = r.Resolve(target, error);
    if (!found) {
        return nullptr;
    }
    // A named component of another type is not an error: the search falls through to the object
    // that carries it, so naming one component still finds the T beside it. The target's object
    // must therefore be set for component targets as well.
    if (found->component) {
        if (auto* c = dynamic_cast<T*>(found->component)) {
            return c;
        }
    }
    if (T* c = found->object->GetComponent<T>()) {
        return c;
    }
    // Overwrites what Resolve may have left in error. Callers look at error only after a null
    // result.
    error = found->object->Path() + " has no " + T::StaticType().name;
    return nullptr;
}

std::string YesNo(bool b) {
    return b ? "true" : "false";
}

// ---------------------------------------------------------------- sound

ScenarioCommand expectPlays("expect-plays", [](ScenarioRunner& r, const Line& l) -> std::string {
    int n = 0;
    // The size test comes first so that args[1] exists when ParseInt reads it. A negative N could
    // never match a count, so it is refused as a usage mistake.
    if (l.args.size() != 2 || !ParseInt(l.args[1], n) || n < 0) {
        return "usage: expect-plays TARGET N";
    }
    std::string error;
    AudioSource* source = TargetComponent<AudioSource>(r, l.args[0], error);
    if (!source) {
        return error;
    }
    const int actual = source->soundsStarted();
    // The count must match exactly: with N = 2, a source that has started 3 sounds fails. The clip
    // name is added only when the count is not zero, since before the first sound there is no last
    // clip to name.
    return actual == n ? ""
                       : "it has started " + std::to_string(actual) + " sounds" +
                             (actual ? ", the last \"" + source->lastClipStarted() + "\"" : "");
});

ScenarioCommand expectClip("expect-clip", [](ScenarioRunner& r, const Line& l) -> std::string {
    if (auto e = NeedArgs(l, 2, "expect-clip TARGET \"NAME\""); !e.empty()) {
        return e;
    }
    std::string error;
    AudioSource* source = TargetComponent<AudioSource>(r, l.args[0], error);
    if (!source) {
        return error;
    }
    // Answered separately, so that a silent source is not reported as having started a clip with
    // an empty name.
    if (source->soundsStarted() == 0) {
        return "it has started no sound";
    }
    const std::string& actual = source->lastClipStarted();
    return actual == l.args[1] ? "" : "the last clip it started is \"" + actual + "\"";
});

ScenarioCommand expectPlaying("expect-playing",
                              [](ScenarioRunner& r, const Line& l) -> std::string {
                                  bool expected = false;
                                  if (l.args.size() != 2 || !ParseBool(l.args[1], expected)) {
                                      return "usage: expect-playing TARGET true|false";
                                  }
                                  std::string error;
                                  AudioSource* source =
                                      TargetComponent<AudioSource>(r, l.args[0], error);
                                  if (!source) {
                                      return error;
                                  }
                                  // This reads the state at this moment, unlike expect-plays,
                                  // which counts starts: a sound that has already ended still
                                  // counts there but not here.
                                  const bool actual = source->isPlaying();
                                  return actual == expected ? "" : "isPlaying is " + YesNo(actual);
                              });

// ---------------------------------------------------------------- the scene's contents

ScenarioCommand expectCount("expect-count", [](ScenarioRunner&, const Line& l) -> std::string {
    int lo = 0, hi = 0;
    if ((l.args.size() != 2 && l.args.size() != 3) || !ParseInt(l.args[1], lo) ||
        (l.args.size() == 3 && !ParseInt(l.args[2], hi))) {
        return "usage: expect-count TYPE MIN [MAX]";
    }
    // Without MAX the count is exact: "3" gives lo = hi = 3, while "3 5" accepts 3, 4 or 5.
    if (l.args.size() == 2) {
        hi = lo;
    }
    const TypeInfo* type = TypeRegistry::Find(l.args[0]);
    if (!type) {
        return "no component type " + l.args[0];
    }
    int actual = 0;
    // Whether a component counts depends on its object being active together with its parents; the
    // component's own enabled flag is not tested here. Several components on one object count one
    // by one.
    for (Component* c : Runtime::Current().FindComponents(*type, true)) {
        actual += c->gameObject()->activeInHierarchy() ? 1 : 0;
    }
    return actual >= lo && actual <= hi
               ? ""
               : "the active objects carry " + std::to_string(actual) + " " + l.args[0];
});

ScenarioCommand
    expectBetween("expect-between", [](ScenarioRunner& r, const Line& l) -> std::string {
        double lo = 0, hi = 0;
        if (l.args.size() != 3 || !ParseDouble(l.args[1], lo) || !ParseDouble(l.args[2], hi)) {
            return "usage: expect-between TARGET.field MIN MAX";
        }
        std::string error;
        auto value = r.FindField(l.args[0], error);
        if (!value) {
            return error;
        }
        // Comparing through the printed text lets one check serve any field whose text reads as a
        // number, without a case for each value type.
        const std::string text = ScenarioRunner::ValueText(*value);
        char* end = nullptr;
        const double actual = std::strtod(text.c_str(), &end);
        // strtod must consume the whole text: for "12 px" it stops at the space and the value is
        // refused. Empty text needs its own test, because there end already points at the
        // terminator.
        if (text.empty() || *end != '\0') {
            return "the value \"" + text + "\" is not a number";
        }
        // Both ends are inclusive, with a margin of 1e-6 for rounding: MIN 2 and MAX 2 accept
        // 2.0000005 but not 2.00001.
        return actual >= lo - 1e-6 && actual <= hi + 1e-6 ? "" : "actual value " + text;
    });

ScenarioCommand expectLen("expect-len", [](ScenarioRunner& r, const Line& l) -> std::string {
    int n = 0;
    if (l.args.size() != 2 || !ParseInt(l.args[1], n) || n < 0) {
        return "usage: expect-len TARGET.field N";
    }
    std::string error;
    auto value = r.FindField(l.args[0], error);
    if (!value) {
        return error;
    }
    // enabledOf has to be tested first, because a component's ".enabled" comes with a null type
    // that the second test would dereference.
    if (value->enabledOf || !value->type->ElementType()) {
        return l.args[0] + " is not a list";
    }
    const size_t actual = value->type->Size(value->ptr);
    return actual == static_cast<size_t>(n) ? "" : "the list holds " + std::to_string(actual);
});

// Degrees apart on the circle: 359 and 1 are 2 apart.
float AngleApart(float a, float b) {
    // fmod drops whole turns before the shorter way round is chosen. For 350 and -20 the
    // difference is 370, which becomes 10; for 170 and -170 it is 340, which the next line turns
    // into 20.
    float d = std::fmod(std::fabs(a - b), 360.0f);
    return d > 180 ? 360 - d : d;
}

ScenarioCommand
    expectRotation("expect-rotation", [](ScenarioRunner& r, const Line& l) -> std::string {
        double v[4] = {0, 0, 0, 0};
        if (l.args.size() != 5) {
            return "usage: expect-rotation TARGET X Y Z TOLERANCE";
        }
        // v[0] to v[2] take X, Y and Z, and v[3] the tolerance in degrees; args[0] is the target,
        // hence the offset of one.
        for (int i = 0; i < 4; ++i) {
            if (!ParseDouble(l.args[i + 1], v[i])) {
                return "usage: expect-rotation TARGET X Y Z TOLERANCE";
            }
        }
        std::string error;
        GameObject* object = r.FindObject(l.args[0], error);
        if (!object) {
            return error;
        }
        const Vector3 e = object->transform().eulerAngles();
        // (x, y, z) and (180 - x, y + 180, z + 180) are the same rotation.
        const Vector3 other{180 - e.x, e.y + 180, e.z + 180};
        // The axes must all match within one of the two forms, never mixed between them. A
        // rotation read as (100, 0, 0) also passes when the script expects (80, 180, 180).
        for (const Vector3& a : {e, other}) {
            if (AngleApart(a.x, float(v[0])) <= v[3] && AngleApart(a.y, float(v[1])) <= v[3] &&
                AngleApart(a.z, float(v[2])) <= v[3]) {
                return "";
            }
        }
        return "its world rotation is " + ToString(e);
    });

ScenarioCommand expectAnim("expect-anim", [](ScenarioRunner& r, const Line& l) -> std::string {
    bool expected = false;
    if (l.args.size() != 3 || !ParseBool(l.args[2], expected)) {
        return "usage: expect-anim TARGET PARAM true|false";
    }
    std::string error;
    Animator* animator = TargetComponent<Animator>(r, l.args[0], error);
    if (!animator) {
        return error;
    }
    const bool actual = animator->GetBool(l.args[1]);
    return actual == expected ? "" : l.args[1] + " is " + YesNo(actual);
});

} // namespace
} // namespace cd

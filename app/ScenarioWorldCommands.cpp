/*
 * Scenario commands that place an object in the world or check the world's state: ragdolls, tilt,
 * the player car's body, animator parameters, layers and object counts. Each is a namespace-scope
 * ScenarioCommand pairing a script name with a lambda that takes the parsed line. The lambda
 * checks its arguments, looks up what it needs and returns an empty string on success or a message
 * saying what is wrong. The move command writes to the scene, while the expect commands compare
 * live state with the line's values.
 */
#include <algorithm>
#include <cmath>

#include "app/ScenarioRunner.h"
#include "gameplay/GameplayHandler.h"
#include "platform/animation/Animator.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Ragdoll.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Runtime.h"

namespace cd {
namespace {

using Line = ScenarioRunner::Line;

std::string OnOff(bool value) {
    return value ? "true" : "false";
}

// The caller must have checked the argument count, since index is used as it comes. The message
// gives the real state: expecting true when actual is false returns "it is false".
std::string ExpectFlag(const Line& l, size_t index, bool actual) {
    bool expected = false;
    if (!scenario::ParseBool(l.args[index], expected)) {
        return "expected true or false, not " + l.args[index];
    }
    return actual == expected ? "" : "it is " + OnOff(actual);
}

// The handler, its car or the car's body may each be missing. A null result comes with error
// filled in; on success error is left as it was.
Rigidbody* PlayerBody(std::string& error) {
    GameplayHandler* handler = GameplayHandler::instance.get();
    Rigidbody* body =
        handler && handler->playerCar ? handler->playerCar->GetComponent<Rigidbody>() : nullptr;
    if (!body) {
        error = "no player car with a body";
    }
    return body;
}

// A ragdoll whose object is being destroyed is left out, so it neither counts nor has to lie
// still. The pointers are borrowed from the scene, for use within the one command.
std::vector<Ragdoll*> LiveRagdolls() {
    std::vector<Ragdoll*> live;
    for (Ragdoll* r : FindObjectsOfType<Ragdoll>()) {
        if (!r->gameObject()->IsDestroying()) {
            live.push_back(r);
        }
    }
    return live;
}

// How many ragdolls lie about.
ScenarioCommand expectRagdolls("expect-ragdolls", [](ScenarioRunner&, const Line& l) {
    if (auto e = scenario::NeedArgs(l, 1, "expect-ragdolls N"); !e.empty()) {
        return e;
    }
    int expected = 0;
    if (!scenario::ParseInt(l.args[0], expected)) {
        return "expected a whole number, not " + l.args[0];
    }
    int live = int(LiveRagdolls().size());
    return live == expected ? std::string() : "there are " + std::to_string(live);
});

// Every ragdoll at rest and lying on the ground: no part higher than the given height.
ScenarioCommand expectSettled("expect-ragdolls-lying", [](ScenarioRunner&, const Line& l) {
    if (auto e = scenario::NeedArgs(l, 1, "expect-ragdolls-lying MAX_HEIGHT"); !e.empty()) {
        return e;
    }
    double most = 0;
    if (!scenario::ParseDouble(l.args[0], most)) {
        return "expected a height in metres, not " + l.args[0];
    }
    // With no ragdolls the loop never runs and the command passes, so a script that needs some
    // must also use expect-ragdolls.
    for (Ragdoll* ragdoll : LiveRagdolls()) {
        if (!ragdoll->IsSettled()) {
            std::string fastest;
            // This one is a speed and hides the height limit of the same name until the block
            // ends.
            float most = 0;
            for (Rigidbody* body : ragdoll->gameObject()->GetComponentsInChildren<Rigidbody>()) {
                if (body->velocity().Magnitude() > most) {
                    most = body->velocity().Magnitude();
                    fastest = body->gameObject()->name();
                }
            }
            return ragdoll->gameObject()->Path() + " is still moving: " + fastest + " at " +
                   std::to_string(most) + " m/s";
        }
        for (Rigidbody* body : ragdoll->gameObject()->GetComponentsInChildren<Rigidbody>()) {
            float y = body->transform().position().y;
            // The height is that of the body's own origin, not its topmost point, and a part
            // exactly at the limit passes.
            if (y > most) {
                return body->gameObject()->Path() + " is " + std::to_string(y) + " m up";
            }
        }
    }
    return std::string();
});

// Puts any object at a point, with a heading about Y; a body there is left at rest.
ScenarioCommand move("move", [](ScenarioRunner& runner, const Line& l) -> std::string {
    if (l.args.size() != 4 && l.args.size() != 5) {
        return "usage: move TARGET X Y Z [HEADING]";
    }
    std::string error;
    GameObject* object = runner.FindObject(l.args[0], error);
    if (!object) {
        return error;
    }
    // X, Y, Z and heading in turn, so args[4] lands in v[3]. All are parsed before the object is
    // touched, so a bad number leaves it where it was.
    double v[4] = {0, 0, 0, 0};
    for (size_t i = 1; i < l.args.size(); ++i) {
        if (!scenario::ParseDouble(l.args[i], v[i - 1])) {
            return "expected a number, not " + l.args[i];
        }
    }
    Transform& t = object->transform();
    t.set_position(Vector3{float(v[0]), float(v[1]), float(v[2])});
    // Without a heading the object keeps its rotation; with one, any pitch or roll is cleared too.
    if (l.args.size() == 5) {
        t.set_rotation(Quaternion::Euler(0, float(v[3]), 0));
    }
    // Speed from before the move would carry the body on from its new place. Kinematic bodies are
    // passed over.
    if (auto* body = object->GetComponent<Rigidbody>(); body && !body->isKinematic) {
        body->set_velocity(Vector3{});
        body->set_angularVelocity(Vector3{});
    }
    return "";
});

// Whether the object stands: its up axis within 30 degrees of the world's.
ScenarioCommand expectUpright("expect-upright", [](ScenarioRunner& runner, const Line& l) {
    if (auto e = scenario::NeedArgs(l, 2, "expect-upright TARGET true|false"); !e.empty()) {
        return e;
    }
    std::string error;
    GameObject* object = runner.FindObject(l.args[0], error);
    if (!object) {
        return error;
    }
    const float cosine = Vector3::Dot(object->transform().up().Normalized(), Vector3::up());
    // Rounding can push the cosine just past 1, where acos gives NaN, and a NaN tilt would fail
    // the test below for an upright object. An object on its side has a cosine of 0 and a tilt of
    // 90.
    const float tilt = std::acos(std::clamp(cosine, -1.0f, 1.0f)) * Mathf::Rad2Deg;
    std::string verdict = ExpectFlag(l, 1, tilt <= 30);
    return verdict.empty() ? verdict : verdict + " (tilted " + std::to_string(tilt) + " degrees)";
});

// The player car's gravity and whether its turning is locked.
ScenarioCommand expectCarFloat("expect-car-floating", [](ScenarioRunner&, const Line& l) {
    if (auto e = scenario::NeedArgs(l, 1, "expect-car-floating true|false"); !e.empty()) {
        return e;
    }
    std::string error;
    Rigidbody* body = PlayerBody(error);
    if (!body) {
        return error;
    }
    // Gravity and constraints have to agree. Gravity off with no constraints is neither state, so
    // it gets its own message whichever flag the script expects.
    bool floating = !body->useGravity && body->constraints == RigidbodyConstraints::FreezeRotation;
    bool free = body->useGravity && body->constraints == RigidbodyConstraints::None;
    if (!floating && !free) {
        return std::string("the car is half floating: gravity ") + OnOff(body->useGravity) +
               ", constraints " + ValueTraits<RigidbodyConstraints>::ToText(body->constraints);
    }
    return ExpectFlag(l, 0, floating);
});

// A boolean parameter of an animator.
ScenarioCommand expectAnimatorBool(
    "expect-animator-bool", [](ScenarioRunner& runner, const Line& l) -> std::string {
        if (auto e = scenario::NeedArgs(l, 3, "expect-animator-bool TARGET PARAMETER true|false");
            !e.empty()) {
            return e;
        }
        std::string error;
        GameObject* object = runner.FindObject(l.args[0], error);
        if (!object) {
            return error;
        }
        auto* animator = object->GetComponent<Animator>();
        if (!animator) {
            return l.args[0] + " has no animator";
        }
        return ExpectFlag(l, 2, animator->GetBool(l.args[1]));
    });

// Whether two layers pass through each other.
ScenarioCommand expectLayersIgnored("expect-layers-ignored", [](ScenarioRunner&, const Line& l) {
    if (auto e = scenario::NeedArgs(l, 3, "expect-layers-ignored A B true|false"); !e.empty()) {
        return e;
    }
    int a = 0, b = 0;
    if (!scenario::ParseInt(l.args[0], a) || !scenario::ParseInt(l.args[1], b)) {
        return std::string("expected two layer numbers");
    }
    return ExpectFlag(l, 2, Physics::GetIgnoreLayerCollision(a, b));
});

// At most N objects in the scene (every object of every hierarchy).
ScenarioCommand expectObjectsAtMost("expect-objects-at-most", [](ScenarioRunner&, const Line& l) {
    if (auto e = scenario::NeedArgs(l, 1, "expect-objects-at-most N"); !e.empty()) {
        return e;
    }
    int most = 0;
    if (!scenario::ParseInt(l.args[0], most)) {
        return "expected a whole number, not " + l.args[0];
    }
    int count = 0;
    // Objects being destroyed add nothing, as with the ragdolls.
    Runtime::Current().ForEachObject([&](GameObject* o) { count += o->IsDestroying() ? 0 : 1; });
    return count <= most ? std::string() : "there are " + std::to_string(count);
});

} // namespace
} // namespace cd

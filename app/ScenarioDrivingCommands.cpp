#include <cmath>
#include <cstdlib>

#include "app/ScenarioRunner.h"
#include "platform/driving/ControlMode.h"
#include "platform/driving/Dashboard.h"
#include "platform/driving/DrivingCamera.h"
#include "platform/driving/RaycastCar.h"
#include "platform/input/Input.h"
#include "platform/input/InputFeed.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/Text.h"

namespace cd {

// Listens on the player car for the moment it meets a given object: the commands below add it
// for one wait and take it away again. Triggers and hits reach every component of the car's
// body object, so the car's side sees both.
class ScenarioContactProbe : public Component {
    CD_COMPONENT(ScenarioContactProbe, Component)
public:
    GameObject* watched = nullptr; // the object (or hierarchy) the car should meet
    bool entered = false;
    bool left = false;
    bool touched = false;

    void OnTriggerEnter(Collider* other) override {
        if (Watches(other)) {
            entered = touched = true;
        }
    }
    void OnTriggerExit(Collider* other) override {
        if (Watches(other)) {
            left = true;
        }
    }
    void OnCollisionEnter(const Collision& hit) override {
        if (Watches(hit.collider) || (hit.gameObject && Within(hit.gameObject))) {
            touched = true;
        }
    }

private:
    bool Within(const GameObject* object) const {
        return watched && object &&
               (object == watched || object->transform().IsChildOf(&watched->transform()));
    }
    bool Watches(const Collider* other) const { return other && Within(other->gameObject()); }
};
CD_REGISTER(ScenarioContactProbe)

namespace {

using Line = ScenarioRunner::Line;
using scenario::NeedArgs;
using scenario::ParseDouble;

constexpr float kMsToKmh = 3.6f;
constexpr double kEnterLimit = 2; // seconds of game time
constexpr double kCrashLimit = 5;
constexpr float kOutsideMargin = 0.5f; // metres between the car and a volume it has left

RaycastCar* PlayerCar(std::string& error) {
    for (GameObject* object : Runtime::Current().FindGameObjectsWithTag("Player")) {
        if (auto* car = object->GetComponentInParent<RaycastCar>()) {
            return car;
        }
    }
    error = "no active car tagged \"Player\" in the scene";
    return nullptr;
}

Vector3 FlatForward(const Transform& t) {
    Vector3 f = t.forward();
    f.y = 0;
    return f.SqrMagnitude() > 1e-6f ? f.Normalized() : Vector3::forward();
}

// The box around the car's solid colliders, where it stands now.
Bounds CarBounds(const RaycastCar& car) {
    Bounds box{car.transform().position(), Vector3::zero()};
    bool first = true;
    for (Collider* c : car.gameObject()->GetComponentsInChildren<Collider>()) {
        if (c->isTrigger) {
            continue;
        }
        const Bounds b = c->bounds();
        if (first) {
            box = b;
            first = false;
        } else {
            box.Encapsulate(b.min());
            box.Encapsulate(b.max());
        }
    }
    return box;
}

Collider* TriggerOf(GameObject* object) {
    for (Collider* c : object->GetComponentsInChildren<Collider>()) {
        if (c->isTrigger) {
            return c;
        }
    }
    return nullptr;
}

// Moves the car by `shift`; its heading, speed and anything it is holding stay.
void Shift(RaycastCar& car, const Vector3& shift) {
    car.transform().set_position(car.transform().position() + shift);
}

// Waits with a probe on the car for `done` to hold of it, then takes the probe away.
bool WaitForContact(ScenarioRunner& r, RaycastCar& car, GameObject* watched, double seconds,
                    bool ScenarioContactProbe::*flag) {
    auto* probe = car.gameObject()->AddComponent<ScenarioContactProbe>();
    probe->watched = watched;
    Ref<ScenarioContactProbe> alive(probe);
    const bool met = r.StepUntil([&] { return alive.get() && alive.get()->*flag; }, seconds);
    if (ScenarioContactProbe* p = alive.get()) {
        Destroy(p);
    }
    return met;
}

std::string Seconds(double s) {
    return detail::FloatText(s) + " s of game time";
}

// ---------------------------------------------------------------- driving the player car

ScenarioCommand speedCommand("speed", [](ScenarioRunner&, const Line& l) -> std::string {
    double kmh = 0;
    if (l.args.size() != 1 || !ParseDouble(l.args[0], kmh) || kmh < 0) {
        return "usage: speed KMH";
    }
    std::string error;
    RaycastCar* car = PlayerCar(error);
    if (!car) {
        return error;
    }
    car->HoldSpeed(static_cast<float>(kmh));
    if (Rigidbody* body = car->body()) {
        const float vertical = body->velocity().y;
        body->set_velocity(FlatForward(car->transform()) * static_cast<float>(kmh / kMsToKmh) +
                           Vector3(0, vertical, 0));
    }
    return "";
});

ScenarioCommand placeCommand("place", [](ScenarioRunner& r, const Line& l) -> std::string {
    const char* usage = "usage: place TARGET | place X Y Z [HEADING]";
    Vector3 position;
    Quaternion rotation;
    if (l.args.size() == 1) {
        std::string error;
        GameObject* target = r.FindObject(l.args[0], error);
        if (!target) {
            return error;
        }
        position = target->transform().position();
        rotation = target->transform().rotation();
    } else if (l.args.size() == 3 || l.args.size() == 4) {
        double v[4] = {0, 0, 0, 0};
        for (size_t i = 0; i < l.args.size(); ++i) {
            if (!ParseDouble(l.args[i], v[i])) {
                return usage;
            }
        }
        position = {float(v[0]), float(v[1]), float(v[2])};
        rotation = Quaternion::Euler(0, float(v[3]), 0);
    } else {
        return usage;
    }
    std::string error;
    RaycastCar* car = PlayerCar(error);
    if (!car) {
        return error;
    }
    car->transform().SetPositionAndRotation(position, rotation);
    car->StopDead();
    return "";
});

std::string MoveIntoTrigger(ScenarioRunner& r, const Line& l, bool entering) {
    if (auto e = NeedArgs(l, 1, entering ? "enter TARGET" : "leave TARGET"); !e.empty()) {
        return e;
    }
    std::string error;
    GameObject* target = r.FindObject(l.args[0], error);
    RaycastCar* car = target ? PlayerCar(error) : nullptr;
    if (!car) {
        return error;
    }
    Collider* trigger = TriggerOf(target);
    if (!trigger || !trigger->isActiveAndEnabled()) {
        return l.args[0] + " has no trigger volume switched on";
    }
    const Bounds volume = trigger->bounds();
    const Bounds carBox = CarBounds(*car);
    Vector3 shift = volume.center - carBox.center;
    // Up and down only when the car would miss the volume: it stays on the ground it is on.
    const bool levelOverlaps = carBox.min().y <= volume.max().y && carBox.max().y >= volume.min().y;
    if (levelOverlaps) {
        shift.y = 0;
    }
    if (!entering) {
        const Vector3 ahead = FlatForward(car->transform());
        float along = 1e9f;
        if (std::fabs(ahead.x) > 1e-3f) {
            along = std::min(along, (volume.extents.x + carBox.extents.x) / std::fabs(ahead.x));
        }
        if (std::fabs(ahead.z) > 1e-3f) {
            along = std::min(along, (volume.extents.z + carBox.extents.z) / std::fabs(ahead.z));
        }
        shift += ahead * (along + kOutsideMargin);
    }
    Shift(*car, shift);
    auto flag = entering ? &ScenarioContactProbe::entered : &ScenarioContactProbe::left;
    if (!WaitForContact(r, *car, trigger->gameObject(), kEnterLimit, flag)) {
        return std::string("the car was moved ") + (entering ? "into " : "out of ") +
               trigger->gameObject()->Path() + " but no " + (entering ? "enter" : "leave") +
               " came within " + Seconds(kEnterLimit);
    }
    return "";
}

ScenarioCommand enterCommand("enter", [](ScenarioRunner& r, const Line& l) {
    return MoveIntoTrigger(r, l, true);
});

ScenarioCommand leaveCommand("leave", [](ScenarioRunner& r, const Line& l) {
    return MoveIntoTrigger(r, l, false);
});

ScenarioCommand crashCommand("crash", [](ScenarioRunner& r, const Line& l) -> std::string {
    double mps = 0;
    if (l.args.size() != 2 || !ParseDouble(l.args[1], mps) || mps <= 0) {
        return "usage: crash TARGET MPS";
    }
    std::string error;
    GameObject* target = r.FindObject(l.args[0], error);
    RaycastCar* car = target ? PlayerCar(error) : nullptr;
    if (!car) {
        return error;
    }
    Vector3 aim = target->transform().position();
    if (Collider* c = target->GetComponentInChildren<Collider>()) {
        aim = c->bounds().center;
    }
    Vector3 towards = aim - car->transform().position();
    towards.y = 0;
    if (towards.SqrMagnitude() < 1e-4f) {
        return "the car is already at " + l.args[0];
    }
    car->transform().set_rotation(Quaternion::LookRotation(towards.Normalized()));
    car->HoldSpeed(static_cast<float>(mps) * kMsToKmh);
    if (Rigidbody* body = car->body()) {
        body->set_angularVelocity(Vector3::zero());
        body->set_velocity(towards.Normalized() * static_cast<float>(mps));
    }
    const bool met = WaitForContact(r, *car, target, kCrashLimit, &ScenarioContactProbe::touched);
    car->ReleaseSpeed(); // from the touch on, the hit plays out as physics has it
    return met ? "" : "the car did not touch " + l.args[0] + " within " + Seconds(kCrashLimit);
});

ScenarioCommand inputCommand("input", [](ScenarioRunner&, const Line& l) -> std::string {
    double value = 0;
    if (l.args.size() != 2 || (l.args[0] != "Horizontal" && l.args[0] != "Vertical") ||
        !ParseDouble(l.args[1], value)) {
        return "usage: input Horizontal|Vertical VALUE";
    }
    Input::SetVirtualAxis(l.args[0], static_cast<float>(value));
    std::string ignored;
    if (RaycastCar* car = PlayerCar(ignored)) {
        car->ReleaseSpeed();
    }
    return "";
});

ScenarioCommand keyCommand("key", [](ScenarioRunner&, const Line& l) -> std::string {
    if (l.args.size() != 2 || (l.args[1] != "down" && l.args[1] != "up")) {
        return "usage: key NAME down|up";
    }
    if (l.args[1] == "down") {
        InputFeed::KeyDown(l.args[0]);
    } else {
        InputFeed::KeyUp(l.args[0]);
    }
    return "";
});

// ---------------------------------------------------------------- expectations

ScenarioCommand expectNear("expect-near", [](ScenarioRunner& r, const Line& l) -> std::string {
    double v[4] = {0, 0, 0, 0};
    if (l.args.size() != 5 || !ParseDouble(l.args[1], v[0]) || !ParseDouble(l.args[2], v[1]) ||
        !ParseDouble(l.args[3], v[2]) || !ParseDouble(l.args[4], v[3])) {
        return "usage: expect-near TARGET X Y Z TOLERANCE";
    }
    std::string error;
    GameObject* object = r.FindObject(l.args[0], error);
    if (!object) {
        return error;
    }
    const Vector3 at = object->transform().position();
    const float off = Vector3::Distance(at, {float(v[0]), float(v[1]), float(v[2])});
    if (off <= v[3]) {
        return "";
    }
    return "it is at " + ToString(at) + ", " + detail::FloatText(off) + " m away";
});

ScenarioCommand expectSpeed("expect-speed", [](ScenarioRunner&, const Line& l) -> std::string {
    double lo = 0, hi = 0;
    if (l.args.size() != 2 || !ParseDouble(l.args[0], lo) || !ParseDouble(l.args[1], hi)) {
        return "usage: expect-speed MIN MAX";
    }
    Dashboard* dashboard = Dashboard::Current();
    Text* label = dashboard ? dashboard->speedLabel.get() : nullptr;
    if (!label) {
        return "no Dashboard with a speed label in the scene";
    }
    char* end = nullptr;
    const long kmh = std::strtol(label->text.c_str(), &end, 10);
    if (label->text.empty() || *end != '\0') {
        return "the dashboard reads \"" + label->text + "\", not a whole number";
    }
    return kmh >= lo && kmh <= hi ? "" : "the dashboard reads " + label->text + " km/h";
});

ScenarioCommand expectCamera("expect-camera", [](ScenarioRunner&, const Line& l) -> std::string {
    if (l.args.size() != 1 ||
        (l.args[0] != "chase" && l.args[0] != "fixed" && l.args[0] != "cinematic")) {
        return "usage: expect-camera chase|fixed|cinematic";
    }
    DrivingCamera* camera = DrivingCamera::Current();
    if (!camera) {
        return "no DrivingCamera switched on in the scene";
    }
    const char* names[] = {"chase", "fixed", "cinematic"};
    const std::string actual = names[static_cast<int>(camera->mode)];
    return actual == l.args[0] ? "" : "the driving camera is in " + actual + " mode";
});

ScenarioCommand expectControlMode("expect-control-mode",
                                  [](ScenarioRunner&, const Line& l) -> std::string {
                                      if (l.args.size() != 1) {
                                          return "usage: expect-control-mode buttons|wheel|tilt";
                                      }
                                      std::string actual =
                                          ControlMode::ShortName(ControlMode::Get());
                                      return actual == l.args[0] ? "" : "actual mode " + actual;
                                  });

} // namespace
} // namespace cd

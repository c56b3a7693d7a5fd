/*
 * Scenario commands that drive the player car or another body through the scene and check the
 * result. Those that need a contact (enter, leave, crash) resolve their target and mover first,
 * then move the body or set it going, and step frames in WaitForContact until a temporary
 * ScenarioContactProbe on the mover raises the chosen flag or time runs out. The others act at
 * once or read the current state without stepping. Handlers return an empty string on success and
 * otherwise the text to report, with helpers passing lookup failures back through an error string.
 */
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>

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
    // The object (or hierarchy) the car should meet; it may be destroyed while the probe still
    // hears about contacts (a knocked-over pedestrian becomes a ragdoll).
    Ref<GameObject> watched;
    // The callbacks raise these flags and nothing lowers them, so a brief contact between two
    // polls is not lost. Each wait adds a fresh probe that starts with all three down.
    bool entered = false;
    bool left = false;
    bool touched = false;

    void OnTriggerEnter(Collider* other) override {
        if (Watches(other)) {
            // A trigger counts as a touch too, so a crash can be met by a body that has only
            // trigger colliders.
            entered = touched = true;
        }
    }
    void OnTriggerExit(Collider* other) override {
        if (Watches(other)) {
            left = true;
        }
    }
    void OnCollisionEnter(const Collision& hit) override {
        // The hit's own object is tested as well, for a hit whose collider is null or lies outside
        // the watched hierarchy.
        if (Watches(hit.collider) || (hit.gameObject && Within(hit.gameObject))) {
            touched = true;
        }
    }

private:
    bool Within(const GameObject* object) const {
        // Once the watched object is gone the reference gives null and nothing matches any more.
        GameObject* target = watched.get();
        return target && object &&
               (object == target || object->transform().IsChildOf(&target->transform()));
    }
    bool Watches(const Collider* other) const { return other && Within(other->gameObject()); }
};
CD_REGISTER(ScenarioContactProbe)

namespace {

using Line = ScenarioRunner::Line;
using scenario::NeedArgs;
using scenario::ParseDouble;

// One metre per second is 3.6 km/h, so 10 m/s is 36 km/h. Multiply to get km/h, divide to get m/s.
constexpr float kMsToKmh = 3.6f;
constexpr double kEnterLimit = 2; // seconds of game time
constexpr double kCrashLimit = 5;
constexpr double kLongestWait = 120;   // however slow a crash is asked for
constexpr float kOutsideMargin = 0.5f; // metres between the car and a volume it has left

// The tag may sit on a child of the car, so the search goes up from each tagged object to its
// RaycastCar. The first one found wins, and `error` is written only when there is none.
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
    // An object pointing almost straight up or down has no usable level direction; the world's
    // forward stands in so that callers still get a unit vector. The limit is on the squared
    // length, so it means a length of 0.001.
    return f.SqrMagnitude() > 1e-6f ? f.Normalized() : Vector3::forward();
}

// The box around an object's solid colliders, where it stands now; a body with only trigger
// colliders (a pedestrian) is the box of those on its own object.
Bounds BodyBounds(GameObject* root) {
    // An object without colliders keeps this box of no size at its position.
    Bounds box{root->transform().position(), Vector3::zero()};
    bool first = true;
    auto add = [&](Collider* c) {
        const Bounds b = c->bounds();
        if (first) {
            // The first collider replaces the starting box instead of growing it; otherwise the
            // object's origin would be included even when it lies outside the colliders.
            box = b;
            first = false;
        } else {
            box.Encapsulate(b.min());
            box.Encapsulate(b.max());
        }
    };
    for (Collider* c : root->GetComponentsInChildren<Collider>()) {
        if (!c->isTrigger) {
            add(c);
        }
    }
    // `first` is still set only if no solid collider was found. Triggers on children are left out,
    // since they can be much larger than the body.
    if (first) {
        for (Collider* c : root->GetComponents<Collider>()) {
            add(c);
        }
    }
    return box;
}

// Returns the first trigger in the hierarchy without asking whether it is switched on;
// MoveIntoTrigger makes that check.
Collider* TriggerOf(GameObject* object) {
    for (Collider* c : object->GetComponentsInChildren<Collider>()) {
        if (c->isTrigger) {
            return c;
        }
    }
    return nullptr;
}

// What a command moves: the player car, or another body named by "by OBJECT".
struct Mover {
    GameObject* root = nullptr;
    // Null for a body without a RaycastCar, such as a pedestrian.
    RaycastCar* car = nullptr; // the player car, or a traffic car
    std::string name;
    // True only when the line named no mover. crash uses it to decide whether the course must be
    // held each frame.
    bool player = false;
};

// The player car, or the object after "by" when the line ends "by OBJECT"; `args` is how many
// arguments come before it.
std::optional<Mover> FindMover(ScenarioRunner& r, const Line& l, size_t args, std::string& error) {
    // For "enter GATE", `args` is 1 and the size matches, so the player car is used. "enter GATE
    // by VAN" has size 3, with "by" at index 1 and the object at index 2.
    if (l.args.size() == args) {
        RaycastCar* car = PlayerCar(error);
        if (!car) {
            return std::nullopt;
        }
        return Mover{car->gameObject(), car, "the car", true};
    }
    if (l.args.size() != args + 2 || l.args[args] != "by") {
        // `error` stays empty here, which tells the caller that the line is malformed and to show
        // its usage; a failed lookup fills it instead.
        return std::nullopt;
    }
    GameObject* object = r.FindObject(l.args[args + 1], error);
    if (!object) {
        return std::nullopt;
    }
    return Mover{object, object->GetComponent<RaycastCar>(), object->Path(), false};
}

// A body without physics of its own (a pedestrian) is put in place by its own components each
// step; they pause while a command waits for it where the command moved it.
class HeldStill {
public:
    explicit HeldStill(const Mover& mover) {
        // Cars and bodies with a Rigidbody are left running, as physics moves them.
        if (mover.car || mover.root->GetComponent<Rigidbody>()) {
            return;
        }
        for (const auto& c : mover.root->Components()) {
            // Colliders stay on because the contact being waited for depends on them. Components
            // already off are not recorded, so the destructor does not switch them on.
            if (c->enabled() && !dynamic_cast<Collider*>(c.get())) {
                c->set_enabled(false);
                paused_.emplace_back(c.get());
            }
        }
    }
    ~HeldStill() {
        for (Ref<Component>& c : paused_) {
            // A component may be destroyed during the wait; its reference then gives null and is
            // passed over.
            if (Component* alive = c.get()) {
                alive->set_enabled(true);
            }
        }
    }
    // A copy would switch the components back on when it ended, while the first holder still
    // needed them paused.
    HeldStill(const HeldStill&) = delete;
    HeldStill& operator=(const HeldStill&) = delete;

private:
    std::vector<Ref<Component>> paused_;
};

// Waits with a probe on the mover for `flag` to be raised, then takes the probe away.
bool WaitForContact(ScenarioRunner& r, GameObject* mover, GameObject* watched, double seconds,
                    bool ScenarioContactProbe::*flag,
                    const std::function<void()>& eachFrame = nullptr) {
    auto* probe = mover->AddComponent<ScenarioContactProbe>();
    probe->watched = watched;
    // The mover, and the probe with it, can be destroyed while frames are stepped, so the raw
    // pointer is not used after this point. If that happens the condition below stays false.
    Ref<ScenarioContactProbe> alive(probe);
    const bool met = r.StepUntil(
        [&] {
            // The flag is read before eachFrame runs, so the poll that sees the contact does not
            // push the old course over what the hit did to the body.
            if (alive.get() && alive.get()->*flag) {
                return true;
            }
            if (eachFrame) {
                eachFrame();
            }
            return false;
        },
        seconds);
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
    // HoldSpeed keeps the speed from here on, and the velocity set below brings the body to it at
    // once instead of letting it build up. For 72 km/h the body gets 72 / 3.6 = 20 m/s along its
    // level heading.
    car->HoldSpeed(static_cast<float>(kmh));
    if (Rigidbody* body = car->body()) {
        // The vertical part is kept, so a car that is falling or on a bump carries on as it was.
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
        // With three numbers the fourth stays 0, which is the heading used when none is given.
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
    // The car is looked up after the arguments are resolved, so a bad target or number leaves it
    // where it was.
    RaycastCar* car = PlayerCar(error);
    if (!car) {
        return error;
    }
    car->transform().SetPositionAndRotation(position, rotation);
    // The car must not carry its old motion on from the new place.
    car->StopDead();
    return "";
});

std::string MoveIntoTrigger(ScenarioRunner& r, const Line& l, bool entering) {
    const char* usage =
        entering ? "usage: enter TARGET [by OBJECT]" : "usage: leave TARGET [by OBJECT]";
    if (l.args.empty()) {
        return usage;
    }
    std::string error;
    GameObject* target = r.FindObject(l.args[0], error);
    if (!target) {
        return error;
    }
    // One argument, the target, comes before an optional "by OBJECT".
    auto mover = FindMover(r, l, 1, error);
    if (!mover) {
        return error.empty() ? usage : error;
    }
    Collider* trigger = TriggerOf(target);
    // A volume that is switched off would never report the contact, so this is said at once
    // instead of after a full wait.
    if (!trigger || !trigger->isActiveAndEnabled()) {
        return l.args[0] + " has no trigger volume switched on";
    }
    const Bounds volume = trigger->bounds();
    const Bounds box = BodyBounds(mover->root);
    // Centres of the collider boxes are matched, not object origins, which may lie well away from
    // the shapes.
    Vector3 shift = volume.center - box.center;
    // Up and down only when the body would miss the volume: it stays on the ground it is on.
    const bool levelOverlaps = box.min().y <= volume.max().y && box.max().y >= volume.min().y;
    if (levelOverlaps) {
        shift.y = 0;
    }
    // Leaving starts from the same centred position and then slides forward along the body's
    // heading until the two boxes no longer overlap.
    if (!entering) {
        const Vector3 ahead = FlatForward(mover->root->transform());
        // The boxes part as soon as they are clear on one axis, so the shorter distance is enough.
        // With half sizes adding up to 4 on both axes and heading (0.6, 0, 0.8), x needs 6.67 and
        // z needs 5; 5 plus the margin of 0.5 is 5.5, which moves the body 4.4 along z, past the 4
        // needed.
        float along = 1e9f;
        // A component near zero would give a huge distance or a division by zero. The heading has
        // length 1, so at least one of the two axes passes its test and replaces the starting 1e9.
        if (std::fabs(ahead.x) > 1e-3f) {
            along = std::min(along, (volume.extents.x + box.extents.x) / std::fabs(ahead.x));
        }
        if (std::fabs(ahead.z) > 1e-3f) {
            along = std::min(along, (volume.extents.z + box.extents.z) / std::fabs(ahead.z));
        }
        shift += ahead * (along + kOutsideMargin);
    }
    // Its heading, speed and anything it is holding stay.
    mover->root->transform().set_position(mover->root->transform().position() + shift);
    // A pointer to member lets the same wait serve both directions.
    auto flag = entering ? &ScenarioContactProbe::entered : &ScenarioContactProbe::left;
    // The lambda limits the life of `held`: the paused components are back on before the result is
    // looked at.
    const bool met = [&] {
        // Created before WaitForContact adds the probe, so the probe is not among the paused
        // components.
        HeldStill held(*mover);
        // The object holding the trigger is watched rather than the target, so a contact with
        // another part of the target does not count.
        return WaitForContact(r, mover->root, trigger->gameObject(), kEnterLimit, flag);
    }();
    if (!met) {
        return mover->name + " was moved " + (entering ? "into " : "out of ") +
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

// Turns the mover towards the target, gives it the asked speed and waits for the touch. The speed
// is in metres per second here, unlike in the speed command.
ScenarioCommand crashCommand("crash", [](ScenarioRunner& r, const Line& l) -> std::string {
    const char* usage = "usage: crash TARGET MPS [by OBJECT]";
    double mps = 0;
    if (l.args.size() < 2 || !ParseDouble(l.args[1], mps) || mps <= 0) {
        return usage;
    }
    std::string error;
    GameObject* target = r.FindObject(l.args[0], error);
    if (!target) {
        return error;
    }
    auto mover = FindMover(r, l, 2, error);
    if (!mover) {
        return error.empty() ? usage : error;
    }
    Rigidbody* body = mover->car ? mover->car->body() : mover->root->GetComponent<Rigidbody>();
    // The player car may go on without a body because HoldSpeed below still drives it; any other
    // mover would have nothing that sets it in motion.
    if (!body && !mover->player) {
        return mover->name + " has no Rigidbody to drive";
    }
    // The centre of the first collider is a better aim than the origin, which can lie at a corner
    // or outside the shape. The origin is used when there is no collider.
    Vector3 aim = target->transform().position();
    if (Collider* c = target->GetComponentInChildren<Collider>()) {
        aim = c->bounds().center;
    }
    Vector3 towards = aim - mover->root->transform().position();
    towards.y = 0;
    // Less than 0.01 m apart on the level (the limit is squared) leaves no direction to normalize.
    if (towards.SqrMagnitude() < 1e-4f) {
        return mover->name + " is already at " + l.args[0];
    }
    const Vector3 heading = towards.Normalized();
    const Vector3 velocity = heading * static_cast<float>(mps);
    mover->root->transform().set_rotation(Quaternion::LookRotation(heading));
    if (body) {
        // Leftover spin would turn the body off its course.
        body->set_angularVelocity(Vector3::zero());
        body->set_velocity(velocity);
    }
    if (mover->car) {
        // HoldSpeed takes km/h, so 10 m/s is passed as 36.
        mover->car->HoldSpeed(static_cast<float>(mps) * kMsToKmh);
    }
    // Left empty for the player car, and WaitForContact then skips the call on each frame.
    std::function<void()> hold;
    if (!mover->player) {
        // Another driver (the traffic's) would brake or steer away: hold its course to the touch.
        // (A body the traffic takes away meanwhile is simply no longer held.)
        hold = [alive = Ref<Rigidbody>(body), heading, velocity] {
            if (Rigidbody* b = alive.get()) {
                b->transform().set_rotation(Quaternion::LookRotation(heading));
                b->set_angularVelocity(Vector3::zero());
                // Only the level part is forced; the body's own vertical speed is kept so that it
                // still falls and follows the ground.
                b->set_velocity(velocity + Vector3(0, b->velocity().y, 0));
            }
        };
    }
    // Time to cover the distance, and the usual margin for the hit itself.
    const double limit =
        std::min(std::max(kCrashLimit, std::sqrt(towards.SqrMagnitude()) / mps + 2), kLongestWait);
    const bool met =
        WaitForContact(r, mover->root, target, limit, &ScenarioContactProbe::touched, hold);
    if (mover->car) {
        mover->car->ReleaseSpeed(); // from the touch on, the hit plays out as physics has it
    }
    return met ? ""
               : mover->name + " did not touch " + l.args[0] + " within " + Seconds(limit) +
                     "; it is at " + ToString(mover->root->transform().position());
});

ScenarioCommand inputCommand("input", [](ScenarioRunner&, const Line& l) -> std::string {
    double value = 0;
    if (l.args.size() != 2 || (l.args[0] != "Horizontal" && l.args[0] != "Vertical") ||
        !ParseDouble(l.args[1], value)) {
        return "usage: input Horizontal|Vertical VALUE";
    }
    Input::SetVirtualAxis(l.args[0], static_cast<float>(value));
    // Having no player car is no failure here: the axis is set all the same.
    std::string ignored;
    if (RaycastCar* car = PlayerCar(ignored)) {
        // A speed held by an earlier command is let go, so that the axis decides how the car
        // moves.
        car->ReleaseSpeed();
    }
    return "";
});

ScenarioCommand keyCommand("key", [](ScenarioRunner&, const Line& l) -> std::string {
    if (l.args.size() != 2 || (l.args[1] != "down" && l.args[1] != "up")) {
        return "usage: key NAME down|up";
    }
    // The key stays down over the following lines until a matching "up". No frame is stepped here.
    if (l.args[1] == "down") {
        InputFeed::KeyDown(l.args[0]);
    } else {
        InputFeed::KeyUp(l.args[0]);
    }
    return "";
});

// ---------------------------------------------------------------- expectations

ScenarioCommand expectNear("expect-near", [](ScenarioRunner& r, const Line& l) -> std::string {
    const char* usage = "usage: expect-near TARGET X Y Z TOLERANCE | expect-near TARGET OTHER "
                        "TOLERANCE";
    double v[4] = {0, 0, 0, 0};
    // Five arguments end in X Y Z TOLERANCE and three end in the tolerance alone. The value chosen
    // for other counts is not used, as the next check returns.
    const size_t numbers = l.args.size() == 5 ? 4 : 1;
    if (l.args.size() != 5 && l.args.size() != 3) {
        return usage;
    }
    for (size_t i = 0; i < numbers; ++i) {
        // The numbers are read from the end of the line: with three arguments the index is 3 - 1 +
        // 0 = 2, and with five it runs from 1 to 4. The tolerance is therefore the last value
        // filled in `v`.
        if (!ParseDouble(l.args[l.args.size() - numbers + i], v[i])) {
            return usage;
        }
    }
    const double tolerance = v[numbers - 1];
    std::string error;
    GameObject* object = r.FindObject(l.args[0], error);
    if (!object) {
        return error;
    }
    Vector3 point{float(v[0]), float(v[1]), float(v[2])};
    // In this form v[0] holds the tolerance, so the point built above has no meaning until it is
    // replaced here.
    if (numbers == 1) {
        GameObject* other = r.FindObject(l.args[1], error);
        if (!other) {
            return error;
        }
        point = other->transform().position();
    }
    const Vector3 at = object->transform().position();
    const float off = Vector3::Distance(at, point);
    if (off <= tolerance) {
        return "";
    }
    return "it is at " + ToString(at) + ", " + detail::FloatText(off) + " m from " +
           ToString(point);
});

ScenarioCommand expectSpeed("expect-speed", [](ScenarioRunner&, const Line& l) -> std::string {
    double lo = 0, hi = 0;
    if (l.args.size() != 2 || !ParseDouble(l.args[0], lo) || !ParseDouble(l.args[1], hi)) {
        return "usage: expect-speed MIN MAX";
    }
    // The check reads the label the player sees, not the car's own speed, so it also depends on
    // the dashboard having been updated.
    Dashboard* dashboard = Dashboard::Current();
    Text* label = dashboard ? dashboard->speedLabel.get() : nullptr;
    if (!label) {
        return "no Dashboard with a speed label in the scene";
    }
    char* end = nullptr;
    const long kmh = std::strtol(label->text.c_str(), &end, 10);
    // Parsing must reach the end of the text, so "54" passes and "54 km/h" is refused. Empty text
    // needs its own test because strtol stops at its terminator, just as after a full number.
    if (label->text.empty() || *end != '\0') {
        return "the dashboard reads \"" + label->text + "\", not a whole number";
    }
    // Both limits are included.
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
    // The order must match the camera's mode enum, whose value is the index.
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
                                      // An unknown word is not refused as such; it fails with the
                                      // actual mode in the message.
                                      return actual == l.args[0] ? "" : "actual mode " + actual;
                                  });

} // namespace
} // namespace cd

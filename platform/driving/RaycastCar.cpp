/*
 * Turns one DriveInput per physics step into steering, engine force and brakes for a car's wheels,
 * and poses its tyres each frame. Awake checks the car's data, then either parks the car or
 * records its wheels in the order that later steps index them by. FixedUpdate measures the speed,
 * tracks the body, reads the input, then runs gearbox, engine, steering, wheel forces and
 * resistance. Each stage reads members the earlier ones set, so their order matters.
 */
#include "platform/driving/RaycastCar.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSource.h"
#include "platform/driving/VehicleWheel.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Time.h"

namespace cd {

CD_REGISTER(RaycastCar)

namespace {

constexpr float kMsToKmh = 3.6f;
constexpr int kFewestWheels = 3; // fewer cannot stand
// A car left standing with no pedal is held by its brakes at this share of their force, so it
// does not creep down a slope or roll after a push.
constexpr float kParkingBrake = 0.5f;
// A held handbrake lets the rear tyres slide this much earlier: the car can be thrown round.
constexpr float kHandbrakeGrip = 0.6f;

} // namespace

void RaycastCar::Reflect(Reflector<RaycastCar>& r) {
    CD_FIELDS(r, torqueCurveRpm, torqueCurveNm, idleRpm, maxRpm, heatRate, coolRate, gearRatios,
              reverseRatio, maxReverseSpeed, finalDrive, shiftUpRpm, shiftDownRpm, shiftTime,
              brakeForce, handbrakeForce, maxSteerAngle, highSpeedSteerAngle, steerEaseSpeed,
              steerRate, airDrag, rollingResistance, engineSound, currentGear, changingGear,
              engineRpm, engineHeat);
    CD_OPS(r, StopDead, ReleaseSpeed);
}

EngineSetup RaycastCar::Engine() const {
    return {torqueCurveRpm, torqueCurveNm, maxRpm, heatRate, coolRate};
}

// The values are matched by position to GearboxSetup's members. The ratios are a view into
// gearRatios, so the result must not be kept while that list changes.
GearboxSetup RaycastCar::Gears() const {
    return {gearRatios,   reverseRatio, finalDrive, shiftUpRpm,
            shiftDownRpm, shiftTime,    idleRpm,    maxRpm};
}

float RaycastCar::ForwardSpeed() const {
    const Rigidbody* rb = body();
    return rb ? Vector3::Dot(rb->velocity(), transform().forward()) : 0;
}

float RaycastCar::SpeedKmh() const {
    return std::fabs(ForwardSpeed()) * kMsToKmh;
}

Rigidbody* RaycastCar::body() const {
    return body_.get();
}

// Stored in m/s: 90 km/h becomes 25. Holding 0 is not the same as holding nothing, hence the
// optional.
void RaycastCar::HoldSpeed(float kmh) {
    heldSpeed_ = kmh / kMsToKmh;
}

// Clears the hold as well, or the next step would set the car moving again. The public currentGear
// and engineRpm keep their old values until the next driven step.
void RaycastCar::StopDead() {
    heldSpeed_.reset();
    gearbox_.Reset();
    steerAngle_ = 0;
    forwardSpeed_ = 0;
    if (Rigidbody* rb = body()) {
        rb->set_velocity(Vector3::zero());
        rb->set_angularVelocity(Vector3::zero());
    }
}

// ------------------------------------------------------------------ creation

void RaycastCar::Awake() {
    // Fetched first, because Validate and Refuse both reach the body through body_.
    body_ = GetComponent<Rigidbody>();
    std::vector<VehicleWheel*> wheels = gameObject()->GetComponentsInChildren<VehicleWheel>(true);
    if (std::string reason = Validate(wheels); !reason.empty()) {
        Refuse(reason);
        return;
    }
    Mount(wheels);
}

// Returns the first problem found, or an empty string when the car can be mounted.
std::string RaycastCar::Validate(const std::vector<VehicleWheel*>& wheels) const {
    if (!body()) {
        return "the car has no Rigidbody";
    }
    // Written as a negated comparison so that a NaN mass fails too; infinity needs the second
    // test.
    if (!(body()->mass > 0) || !std::isfinite(body()->mass)) {
        return "the car's mass must be positive";
    }
    if (!transform().position().IsFinite()) {
        return "the car's position is not a number";
    }
    if (static_cast<int>(wheels.size()) < kFewestWheels) {
        return "the car has " + std::to_string(wheels.size()) + " wheels (VehicleWheel), needs " +
               std::to_string(kFewestWheels) + " or more";
    }
    bool driven = false, steers = false;
    for (VehicleWheel* wheel : wheels) {
        if (std::string e = wheel->Validate(); !e.empty()) {
            return "wheel " + wheel->gameObject()->Path() + ": " + e;
        }
        driven = driven || wheel->driven;
        steers = steers || wheel->steers;
    }
    // Mount and Drive divide by the number of driven wheels, so a car without one must stop here.
    if (!driven || !steers) {
        return "no wheel is driven or none steers";
    }
    if (std::string e = Engine().Validate(); !e.empty()) {
        return e;
    }
    if (std::string e = Gears().Validate(); !e.empty()) {
        return e;
    }
    return "";
}

// Refused cars stay where they were put: kinematic, so they neither fall nor drive.
void RaycastCar::Refuse(const std::string& reason) {
    refused_ = true;
    Log::Error(Type().name + " on " + gameObject()->Path() + " (scene " +
               Runtime::Current().ActiveSceneName() + "): " + reason + "; the car stays parked");
    // The body can be null here, since a missing Rigidbody is itself a reason to refuse.
    if (Rigidbody* rb = body()) {
        rb->isKinematic = true;
    }
    set_enabled(false);
}

// Stores each wheel's centre in the car's own axes by undoing the car's position and rotation.
// Scale is not divided out, so the offsets stay in world lengths. mounts_ and visuals_ grow
// together: one index means the same wheel in both and in the Bullet vehicle.
void RaycastCar::Mount(const std::vector<VehicleWheel*>& wheels) {
    const Vector3 origin = transform().position();
    const Quaternion inverse = Quaternion::Inverse(transform().rotation());
    float radii = 0;
    float front = -1e9f, rear = 1e9f;
    for (VehicleWheel* wheel : wheels) {
        mounts_.push_back({wheel, inverse * (wheel->transform().position() - origin)});
        front = std::max(front, mounts_.back().centre.z);
        rear = std::min(rear, mounts_.back().centre.z);
        visuals_.push_back(wheel->visual);
        if (wheel->driven) {
            ++drivenWheels_;
            radii += wheel->radius;
        }
        handbrakeWheels_ += wheel->handbrake ? 1 : 0;
    }
    // The driven wheels count as one average size: radii of 0.30 and 0.34 give 0.32.
    driveRadius_ = radii / static_cast<float>(drivenWheels_);
    // Wheels at z 1.3 and -1.3 give 2.6. The floor keeps the wheelbase above zero when the wheels
    // sit in one line.
    wheelbase_ = std::max(front - rear, 0.5f);
}

void RaycastCar::Start() {
    AudioSource* sound = engineSound.get();
    if (!refused_ && sound && sound->clip && !sound->isPlaying()) {
        sound->Play();
    }
}

// Only the Bullet vehicle goes; the mounts stay, so Track can build it again on the next step
// after enabling.
void RaycastCar::OnDisable() {
    vehicle_.Release();
}

// ------------------------------------------------------------------ each step

void RaycastCar::FixedUpdate() {
    Rigidbody* rb = body();
    if (refused_ || !rb) {
        return;
    }
    forwardSpeed_ = Vector3::Dot(rb->velocity(), transform().forward());
    // Has to come before Steer and Drive, whose setters need the vehicle that Track builds.
    const RaycastVehicle::State state = vehicle_.Track(*rb, mounts_);
    if (state == RaycastVehicle::State::NoBody) {
        Refuse("the car's body has no working solid collider to carry");
        return;
    }
    if (state == RaycastVehicle::State::Held) {
        // A held car reports no input, and its gearbox and engine stand still until it drives
        // again.
        input_ = {};
        return;
    }
    const float dt = Time::fixedDeltaTime();
    DriveInput in = ReadInput();
    if (heldSpeed_) {
        // A hold replaces the pedals but leaves the steering. The full throttle is there for the
        // gearbox and the engine's revs and heat; Drive applies no engine force during a hold.
        in.throttle = *heldSpeed_ > 0 ? 1.0f : 0.0f;
        in.brake = 0;
        in.handbrake = false;
    }
    input_ = in;
    // The gearbox goes first because engine speed and wheel force both depend on the gear it
    // leaves engaged.
    gearbox_.Step(Gears(), forwardSpeed_, driveRadius_, in.throttle, in.brake, dt);
    currentGear = gearbox_.gear();
    changingGear = gearbox_.changingGear();
    UpdateEngine(in, dt);
    Steer(in.steer, dt);
    Drive(in, dt);
    // Air drag and rolling resistance would pull the car below a held speed, so only one of the
    // two runs.
    if (heldSpeed_) {
        KeepHeldSpeed();
    } else {
        Resist();
    }
}

// With the defaults, 80 km/h is half of steerEaseSpeed, so the limit is halfway from 32 to 7
// degrees: 19.5. A steerEaseSpeed of zero or less gives the high-speed angle at any speed. The
// speed is the one from the last physics step.
float RaycastCar::SteerLimit() const {
    const float kmh = std::fabs(forwardSpeed_) * kMsToKmh;
    const float ease = steerEaseSpeed > 0 ? Mathf::Clamp01(kmh / steerEaseSpeed) : 1;
    return Mathf::Lerp(maxSteerAngle, highSpeedSteerAngle, ease);
}

void RaycastCar::Steer(float steer, float deltaTime) {
    // At 140 degrees a second, a step of 0.02 s turns the wheels by at most 2.8 degrees, however
    // fast the input jumps.
    steerAngle_ = Mathf::MoveTowards(steerAngle_, steer * SteerLimit(), steerRate * deltaTime);
    for (size_t i = 0; i < mounts_.size(); ++i) {
        vehicle_.SetSteering(static_cast<int>(i), mounts_[i].wheel->steers ? steerAngle_ : 0);
    }
}

// In reverse the brake pedal drives and the throttle brakes: one stick, both directions.
void RaycastCar::Drive(const DriveInput& in, float deltaTime) {
    const bool reverse = gearbox_.gear() == Gearbox::kReverse;
    const float pedal = reverse ? in.brake : in.throttle;
    const float opposing = reverse ? in.throttle : in.brake;
    const bool standing = std::fabs(forwardSpeed_) < Gearbox::kStandstill;
    const bool held = heldSpeed_.has_value();

    // Like a real car's reverse gear: backing up tops out at a walking-to-jogging pace.
    const bool reverseLimited = reverse && -forwardSpeed_ * 3.6f >= maxReverseSpeed;
    float wheelForce = 0;
    if (!held && !reverseLimited) {
        // Torque times ratio over radius is the force at the road: 200 Nm at a ratio of 10 on 0.4
        // m wheels makes 5000 N, or 2500 N for each of two driven wheels. The ratio is negative in
        // reverse, which turns the push round, and 0 during a shift, which removes it.
        const float torque = Engine().TorqueAt(engineRpm) * pedal;
        wheelForce = torque * gearbox_.DriveRatio(Gears()) / driveRadius_ /
                     static_cast<float>(drivenWheels_);
    }
    float brake = held ? 0 : opposing * brakeForce;
    // Applies when the car stands and either a speed of 0 is held or the driving pedal is up. With
    // the default 9000 N that is at least 4500 N; max lets a harder press on the opposing pedal
    // win.
    if (standing && (held ? *heldSpeed_ == 0 : pedal == 0)) {
        brake = std::max(brake, brakeForce * kParkingBrake);
    }
    // The foot brake is shared by all wheels, driven or not: 9000 N over four is 2250 N each.
    const float perWheel = brake / static_cast<float>(mounts_.size());
    for (size_t i = 0; i < mounts_.size(); ++i) {
        const VehicleWheel& wheel = *mounts_[i].wheel;
        const int index = static_cast<int>(i);
        const bool handbraking = in.handbrake && wheel.handbrake;
        float wheelBrake = perWheel;
        if (handbraking) {
            // Added to the foot brake: 7000 N over two handbrake wheels puts 3500 N more on each.
            // The divisor is the count taken in Mount, so it relies on the wheels' handbrake flags
            // staying as they were.
            wheelBrake += handbrakeForce / static_cast<float>(handbrakeWheels_);
        }
        vehicle_.SetEngineForce(index, wheel.driven ? wheelForce : 0);
        vehicle_.SetBrake(index, wheelBrake, deltaTime);
        // Written every step, so full grip returns on the first step after the handbrake is
        // released.
        vehicle_.SetFrictionSlip(index, wheel.frictionSlip * (handbraking ? kHandbrakeGrip : 1));
    }
}

void RaycastCar::Resist() {
    Rigidbody& rb = *body();
    const Vector3 v = rb.velocity();
    const float speed = v.Magnitude();
    // Rolling resistance has a constant size, so near standstill it could push the car back and
    // forth around zero.
    if (speed < Gearbox::kStandstill) {
        return;
    }
    // Multiplying the velocity by its own length makes drag grow with the square of speed: 0.42 at
    // 30 m/s gives 378 N. It opposes sideways sliding too, while rolling resistance acts along the
    // heading only.
    rb.AddForce(v * (-airDrag * speed));
    const Vector3 heading = transform().forward() * (forwardSpeed_ > 0 ? 1.0f : -1.0f);
    rb.AddForce(heading * -rollingResistance, ForceMode::Acceleration);
}

// The held speed is given along the heading, level; what gravity does to it stays.
void RaycastCar::KeepHeldSpeed() {
    Rigidbody& rb = *body();
    Vector3 heading = transform().forward();
    heading.y = 0;
    // Dropping y shortens the vector: a car pitched 30 degrees would hold only 87% of its speed
    // without this.
    heading = heading.Normalized();
    const float vertical = rb.velocity().y;
    rb.set_velocity(heading * *heldSpeed_ + Vector3(0, vertical, 0));
    forwardSpeed_ = *heldSpeed_;
}

// Runs after the gearbox step and before Drive, which looks up torque at the engineRpm set here.
// With a gear engaged the road speed dictates the revs.
void RaycastCar::UpdateEngine(const DriveInput& in, float deltaTime) {
    const bool engaged = gearbox_.DriveRatio(Gears()) != 0;
    const float pedal = gearbox_.gear() == Gearbox::kReverse ? in.brake : in.throttle;
    if (engaged) {
        engineRpm = gearbox_.EngineRpm(Gears(), forwardSpeed_, driveRadius_);
    } else {
        // Free of the wheels the engine revs with the pedal and falls back to idle.
        const float free = Mathf::Lerp(idleRpm, maxRpm * 0.6f, pedal);
        // With the defaults, half a pedal aims at 2550 rpm, and the revs move towards it by at
        // most 280 in a step of 0.02 s.
        engineRpm = Mathf::MoveTowards(engineRpm, free, maxRpm * 2 * deltaTime);
    }
    // Load is pedal times the share of full revs: full pedal at 3500 of 7000 rpm counts as 0.5.
    engineHeat = Engine().NextHeat(engineHeat, pedal * engineRpm / maxRpm, deltaTime);
}

// ------------------------------------------------------------------ each frame

void RaycastCar::LateUpdate() {
    if (refused_) {
        return;
    }
    PlaceWheelVisuals();
    if (AudioSource* sound = engineSound.get()) {
        // Pitch runs from about 0.78 at 900 of 7000 rpm up to 2 at full revs.
        sound->pitch = 0.6f + 1.4f * engineRpm / maxRpm;
    }
}

// Tyres are posed only where someone can see them: a street full of traffic behind the
// camera costs nothing.
bool RaycastCar::InView() const {
    const Camera* camera = Camera::main();
    if (!camera) {
        return false;
    }
    const Vector3 p = camera->WorldToViewportPoint(transform().position());
    constexpr float kMargin = 0.25f; // a car whose centre is just off screen still shows
    // The centre may lie slightly behind the camera while the car's nose is still in the picture.
    return p.z > -3 && p.z < camera->farClipPlane && p.x > -kMargin && p.x < 1 + kMargin &&
           p.y > -kMargin && p.y < 1 + kMargin;
}

// A tyre hangs under the car's model: its local pose comes straight from the parent's world
// pose, which the frame has already worked out, instead of a walk up the whole chain. (A car's
// parts are not sheared, so this is the same pose.)
void RaycastCar::PlaceVisual(Transform& visual, const Vector3& position,
                             const Quaternion& rotation) {
    const Transform* parent = visual.parent();
    const Vector3 scale = parent ? parent->lossyScale() : Vector3::one();
    // A zero scale cannot be divided out below, so such a tyre takes its world pose directly.
    if (!parent || scale.x == 0 || scale.y == 0 || scale.z == 0) {
        visual.SetPositionAndRotation(position, rotation);
        return;
    }
    const Quaternion undo = Quaternion::Inverse(parent->rotation());
    const Vector3 local = undo * (position - parent->position());
    // Rotation is undone before scale, the reverse of how a parent applies them. Under a parent
    // scaled by 2, an offset of 1 becomes 0.5.
    visual.set_localPosition({local.x / scale.x, local.y / scale.y, local.z / scale.z});
    visual.set_localRotation(undo * rotation);
}

void RaycastCar::PlaceWheelVisuals() {
    // The count is 0 while no vehicle is built, and WheelPose needs one. Tyres that are skipped
    // keep their last pose.
    if (vehicle_.wheelCount() != static_cast<int>(visuals_.size()) || !InView()) {
        return;
    }
    for (size_t i = 0; i < visuals_.size(); ++i) {
        GameObject* visual = visuals_[i].get();
        if (visual && visual->activeInHierarchy()) {
            Vector3 position;
            Quaternion rotation;
            vehicle_.WheelPose(static_cast<int>(i), position, rotation);
            PlaceVisual(visual->transform(), position, rotation);
        }
    }
}

} // namespace cd

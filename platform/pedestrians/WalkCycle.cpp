#include "platform/pedestrians/WalkCycle.h"

#include <cmath>

#include "platform/render/Camera.h"
#include "platform/runtime/Time.h"

namespace cd {

CD_REGISTER(WalkCycle)

namespace {

// Slower than this over the ground counts as standing.
constexpr float kStandingSpeed = 0.05f; // m/s
// Faster than this between two steps is a placement, not a stride.
constexpr float kFastestStride = 12; // m/s
constexpr float kGaitRate = 4;       // full stride to standing in a quarter of a second
constexpr float kShortestStride = 0.9f;
// Longer strides would sink the hips too far: a runner takes quicker steps instead.
constexpr float kLongestStride = 1.8f;
constexpr float kLiftWalk = 0.09f; // metres the swinging foot rises, walking
constexpr float kLiftRun = 0.25f;  // and running
constexpr float kArmShare = 0.8f;  // of the opposite leg's swing
constexpr float kElbowWalk = 15;
constexpr float kElbowRun = 85;
constexpr float kLeanWalk = 3;
constexpr float kLeanRun = 14;
constexpr float kFlinch = 10;      // degrees the body leans back from a fright
constexpr float kGuardRaise = 62;  // the upper arms forward
constexpr float kGuardSpread = 15; // and out
constexpr float kGuardElbow = 115; // the forearms up
constexpr float kStartleIn = 8;    // per second
constexpr float kStartleOut = 3;
// Farther from the camera than this a figure is a few pixels tall: its stride goes on being
// counted but its limbs are left as they are until it comes closer.
constexpr float kPosedWithin = 90; // metres

const Vector3 kAcross(1, 0, 0); // the figure's right: legs and arms swing about it
const Vector3 kUp(0, 1, 0);
const Vector3 kAhead(0, 0, 1);

GameObject* FindBelow(const Transform& from, const std::string& name) {
    for (Transform* child : from.children()) {
        if (child->gameObject()->name() == name) {
            return child->gameObject();
        }
        if (GameObject* found = FindBelow(*child, name)) {
            return found;
        }
    }
    return nullptr;
}

// Forward swing in degrees: negative turns about the figure's right carry a hanging limb
// ahead of it.
Quaternion Swing(float forwardDegrees) {
    const float half = -0.5f * forwardDegrees * Mathf::Deg2Rad;
    return {std::sin(half), 0, 0, std::cos(half)};
}

float Ease(float t) {
    return (1 - std::cos(Mathf::PI * t)) * 0.5f;
}

} // namespace

void WalkCycle::Reflect(Reflector<WalkCycle>& r) {
    CD_FIELDS(r, legLength, strideBase, stridePerSpeed, runSpeed, phase, groundSpeed, gait, alarm);
    CD_OPS(r, Startle);
}

void WalkCycle::Limb::Turn(const Quaternion& by) const {
    if (GameObject* o = node.get()) {
        o->transform().set_localRotation(restIsIdentity ? by : rest * by);
    }
}

void WalkCycle::Awake() {
    FindLimbs();
}

void WalkCycle::FindLimbs() {
    auto find = [this](Limb& limb, const char* name) {
        GameObject* o = FindBelow(transform(), name);
        limb.node = o;
        if (o) {
            limb.rest = o->transform().localRotation();
            limb.restIsIdentity = Quaternion::Angle(limb.rest, Quaternion::identity()) < 1e-3f;
            limb.restPosition = o->transform().localPosition();
        }
    };
    find(hips_, "Hips");
    find(torso_, "Torso");
    find(head_, "Head");
    const char* sides[2] = {"L", "R"};
    for (int s = 0; s < 2; ++s) {
        find(upperArm_[s], (std::string("UpperArm") + sides[s]).c_str());
        find(lowerArm_[s], (std::string("LowerArm") + sides[s]).c_str());
        find(upperLeg_[s], (std::string("UpperLeg") + sides[s]).c_str());
        find(lowerLeg_[s], (std::string("LowerLeg") + sides[s]).c_str());
    }
    if (lowerLeg_[0].node) {
        thighLength_ = lowerLeg_[0].restPosition.Magnitude();
    }
    thighLength_ = Mathf::Clamp(thighLength_, 0.2f * legLength, 0.8f * legLength);
}

void WalkCycle::Startle(float seconds) {
    alarm = std::max(alarm, seconds);
}

void WalkCycle::FixedUpdate() {
    const float dt = Time::fixedDeltaTime();
    if (dt <= 0 || !HasFigure()) {
        return;
    }
    Vector3 at = transform().position();
    Vector3 moved = at - last_;
    moved.y = 0;
    float distance = tracking_ ? moved.Magnitude() : 0;
    last_ = at;
    tracking_ = true;
    if (distance > kFastestStride * dt) {
        distance = 0;
    }
    groundSpeed = distance / dt;
    const bool walking = groundSpeed > kStandingSpeed;
    gait = Mathf::MoveTowards(gait, walking ? 1.0f : 0.0f, kGaitRate * dt);
    if (walking) {
        stride_ = Mathf::Clamp(strideBase + stridePerSpeed * groundSpeed, kShortestStride,
                               kLongestStride);
        phase = Mathf::Repeat(phase + distance / stride_, 1);
    }
    alarm = std::max(0.0f, alarm - dt);
    startle_ = Mathf::MoveTowards(startle_, alarm > 0 ? 1.0f : 0.0f,
                                  (alarm > 0 ? kStartleIn : kStartleOut) * dt);
    const bool still = gait == 0 && startle_ == 0;
    if ((still && atRest_) || !InView(at)) {
        return;
    }
    Pose();
    atRest_ = still;
}

bool WalkCycle::InView(const Vector3& at) const {
    const Camera* camera = Camera::main();
    return !camera ||
           (camera->transform().position() - at).SqrMagnitude() < kPosedWithin * kPosedWithin;
}

void WalkCycle::Pose() {
    const float run = gait * Mathf::Clamp01((groundSpeed - 0.6f * runSpeed) / (0.4f * runSpeed));
    PoseLegs(run);
    if (GameObject* hips = hips_.node.get()) {
        hips->transform().set_localPosition(hips_.restPosition - kUp * hipDrop_);
    }
    // The shoulders turn against the hips, the body leans into a run and back from a fright.
    const float twist = 4 * gait * std::sin(2 * Mathf::PI * phase);
    const float lean = Mathf::Lerp(kLeanWalk * gait, kLeanRun, run) - kFlinch * startle_;
    torso_.Turn(Quaternion::AngleAxis(lean, kAcross) * Quaternion::AngleAxis(twist, kUp));
    head_.Turn(Quaternion::AngleAxis(-0.6f * lean, kAcross));
    PoseArms(run);
}

// Each foot is planted for half the cycle, carried back under the hips at the pace of the
// ground, then lifted and swung ahead. The planted leg is straight, so the hips ride on it:
// lowered by how far it leans, they keep its sole on the ground; the swinging leg bends its
// knee to reach a point over the ground.
void WalkCycle::PoseLegs(float run) {
    const float reach = gait * stride_ / 4; // sole ahead of the hip at touch-down
    float ahead[2], lift[2];
    float height = legLength;
    for (int side = 0; side < 2; ++side) {
        const float p = Mathf::Repeat(phase + (side == 0 ? 0.0f : 0.5f), 1);
        if (p < 0.5f) {
            ahead[side] = reach * (1 - 4 * p);
            lift[side] = 0;
            const float across = Mathf::Clamp(ahead[side] / legLength, -0.95f, 0.95f);
            height = legLength * std::sqrt(1 - across * across);
        } else {
            const float q = (p - 0.5f) * 2;
            ahead[side] = -reach + 2 * reach * Ease(q);
            lift[side] = gait * Mathf::Lerp(kLiftWalk, kLiftRun, run) * std::sin(Mathf::PI * q);
        }
    }
    hipDrop_ = legLength - height;
    for (int side = 0; side < 2; ++side) {
        float thigh = 0, knee = 0;
        Reach(ahead[side], height - lift[side], thigh, knee);
        thighSwing_[side] = thigh;
        upperLeg_[side].Turn(Swing(thigh));
        lowerLeg_[side].Turn(Swing(-knee));
    }
}

// The thigh's forward swing and the knee's bend (degrees) that put the sole `ahead` of the hip
// and `below` it, the knee bending backwards as knees do.
void WalkCycle::Reach(float ahead, float below, float& thigh, float& knee) const {
    const float upper = thighLength_;
    const float lower = legLength - thighLength_;
    const float most = (upper + lower) * (1 - 1e-6f); // straight, short of a NaN
    float distance = std::sqrt(ahead * ahead + below * below);
    distance = Mathf::Clamp(distance, std::abs(upper - lower) + 1e-3f, most);
    const float toSole = std::atan2(ahead, below);
    const float atHip = std::acos(
        Mathf::Clamp((upper * upper + distance * distance - lower * lower) / (2 * upper * distance),
                     -1.0f, 1.0f));
    const float atKnee = std::acos(Mathf::Clamp(
        (upper * upper + lower * lower - distance * distance) / (2 * upper * lower), -1.0f, 1.0f));
    thigh = (toSole + atHip) * Mathf::Rad2Deg;
    knee = (Mathf::PI - atKnee) * Mathf::Rad2Deg;
}

void WalkCycle::PoseArms(float run) {
    for (int side = 0; side < 2; ++side) {
        const float swing = -kArmShare * thighSwing_[side];
        const float elbow = Mathf::Lerp(kElbowWalk * gait + 5, kElbowRun, run);
        const float outward = side == 0 ? -1.0f : 1.0f;
        const Quaternion walkArm = Swing(swing);
        if (startle_ > 0) {
            // Hands up before the face, elbows bent: a flinch the ragdoll's joints allow, so a
            // figure hit while startled falls from it as it is.
            const Quaternion guard =
                Quaternion::AngleAxis(outward * kGuardSpread, kAhead) * Swing(kGuardRaise);
            upperArm_[side].Turn(Quaternion::Slerp(walkArm, guard, startle_));
            lowerArm_[side].Turn(Quaternion::Slerp(Swing(elbow), Swing(kGuardElbow), startle_));
        } else {
            upperArm_[side].Turn(walkArm);
            lowerArm_[side].Turn(Swing(elbow));
        }
    }
}

} // namespace cd

/*
 * Moves a figure along a polyline in fixed steps: the distance walked advances, the path turns it
 * into a point and a direction, and the figure is put there while its rotation closes in on that
 * direction at a limited rate. The path comes from WalkPath or, if none is set when Awake runs,
 * from the waypoints. At an end of an open path the distance stands still until the turn round is
 * done.
 */
#include "platform/pedestrians/Pedestrian.h"

#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Time.h"

namespace cd {

CD_REGISTER(Pedestrian)

namespace {
constexpr float kFacedDegrees = 1;
} // namespace

void Pedestrian::Reflect(Reflector<Pedestrian>& r) {
    CD_FIELDS(r, walkSpeed, turnSpeed, waypoints, loop, along, forward, turning);
}

void Pedestrian::Awake() {
    gameObject()->set_layer(kLayer);
    body_ = GetComponent<Rigidbody>();
    if (path_.points.empty() && waypoints.size() >= 2) {
        path_.points = waypoints;
        path_.loop = loop;
        path_.Measure();
        length_ = path_.Length();
    }
}

void Pedestrian::WalkPath(const SidewalkPath& path, float startAlong, bool startForward) {
    path_ = path;
    path_.Measure();
    length_ = path_.Length();
    along = startAlong;
    forward = startForward;
    turning = false;
    Vector3 direction;
    const Vector3 at = path_.PointAt(along, &direction);
    const Quaternion facing = Facing(forward ? direction : -direction);
    // Placed outright: the first step must not sweep it across the map.
    transform().SetPositionAndRotation(at, facing);
}

Quaternion Pedestrian::Facing(const Vector3& direction) const {
    Vector3 flat(direction.x, 0, direction.z);
    return flat.SqrMagnitude() > 1e-6f ? Quaternion::LookRotation(flat) : transform().rotation();
}

const Quaternion& Pedestrian::FacingAlong(const Vector3& direction) {
    // A zero direction is not answered from the cache, because Facing then returns the current
    // rotation, which can differ at each call.
    if (direction != facedDirection_ || facedDirection_ == Vector3::zero()) {
        facedDirection_ = direction;
        facing_ = Facing(direction);
    }
    return facing_;
}

void Pedestrian::Place(const Vector3& position, const Quaternion& rotation) {
    Rigidbody* body = body_.get();
    if (body && body->isKinematic && body->isActiveAndEnabled()) {
        body->MovePosition(position);
        body->MoveRotation(rotation);
    } else {
        transform().SetPositionAndRotation(position, rotation);
    }
}

void Pedestrian::FixedUpdate() {
    if (path_.points.size() < 2) {
        return;
    }
    const float dt = Time::fixedDeltaTime();
    if (!turning) {
        along += (forward ? walkSpeed : -walkSpeed) * dt;
        // On a 10 m path, 10.02 is clamped to 10 and the next move leads back from there.
        if (!path_.loop && (along >= length_ || along <= 0)) {
            along = Mathf::Clamp(along, 0.0f, length_);
            forward = !forward;
            turning = true;
        }
    }
    Vector3 direction;
    const Vector3 position = path_.PointAt(along, &direction);
    const Quaternion wanted = FacingAlong(forward ? direction : -direction);
    const Quaternion now = transform().rotation();
    const float angle = now == wanted ? 0.0f : Quaternion::Angle(now, wanted);
    const float step = turnSpeed * dt;
    // At 240 degrees a second and a 0.02 s step, the turn is at most 4.8 degrees: 90 degrees away,
    // Slerp gets 4.8 / 90. The division is reached only with an angle above zero.
    const Quaternion facing = angle <= step ? wanted : Quaternion::Slerp(now, wanted, step / angle);
    if (turning && angle <= std::max(step, kFacedDegrees)) {
        turning = false;
    }
    Place(position, facing);
}

} // namespace cd

/*
 * Places a camera behind a target by the target's heading alone, so its pitch and roll do not
 * swing the view. LateUpdate() eases towards that place and Snap() goes there directly; both do
 * nothing without a target.
 */
#include "platform/demo/FollowCamera.h"

#include <algorithm>

#include "platform/runtime/Time.h"

namespace cd {

CD_REGISTER(FollowCamera)

namespace {

Vector3 PlaceBehind(const Transform& target, const Vector3& offset) {
    Vector3 flatForward = target.forward();
    flatForward.y = 0;
    // A target pointing straight up or down leaves no horizontal direction to normalise, so world
    // forward stands in.
    if (flatForward.SqrMagnitude() < 1e-6f) {
        flatForward = Vector3::forward();
    }
    Quaternion heading = Quaternion::LookRotation(flatForward.Normalized());
    return target.position() + heading * offset;
}

} // namespace

void FollowCamera::Reflect(Reflector<FollowCamera>& r) {
    r.Field("target", &FollowCamera::target)
        .Field("offset", &FollowCamera::offset)
        .Field("smoothing", &FollowCamera::smoothing)
        .Field("lookHeight", &FollowCamera::lookHeight)
        .Op("Snap", &FollowCamera::Snap);
}

void FollowCamera::LateUpdate() {
    if (!target) {
        return;
    }
    // The clamp stops a long frame from overshooting: 6 per second over 0.25 s gives 1.5, cut to
    // 1.
    float t = std::clamp(smoothing * Time::deltaTime(), 0.0f, 1.0f);
    Vector3 wanted = PlaceBehind(target->transform(), offset);
    transform().set_position(Vector3::Lerp(transform().position(), wanted, t));
    transform().LookAt(target->transform().position() + Vector3::up() * lookHeight);
}

void FollowCamera::Snap() {
    if (!target) {
        return;
    }
    transform().set_position(PlaceBehind(target->transform(), offset));
    transform().LookAt(target->transform().position() + Vector3::up() * lookHeight);
}

} // namespace cd

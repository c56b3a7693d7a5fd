/*
 * Moves the hammer in two stages, driven by two flags. Begin works out both extremes from the
 * starting rotation and sets work after the delay; SwingIn then turns towards qEnd until it is
 * reached and sets working, and from there on Swing sets the rotation from a sine.
 */
#include "world/Hammer.h"

#include <cmath>

#include "platform/runtime/Time.h"

namespace cd {
namespace {

constexpr float kPi = 3.14159265358979f;

// Corrects by one turn at most: 200 becomes -160.
float Wrap180(float degrees) {
    if (degrees > 180) {
        return degrees - 360;
    }
    if (degrees < -180) {
        return degrees + 360;
    }
    return degrees;
}

Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
    float angle = Quaternion::Angle(from, to);
    // The second test also keeps the division below away from an angle near zero.
    if (angle <= maxDegrees || angle < 1e-4f) {
        return to;
    }
    return Quaternion::Slerp(from, to, maxDegrees / angle);
}

// The plain blend of the two, normalised; no shortest-way flip, so the swing always passes
// through the rest pose between the extremes.
Quaternion BlendNormalised(const Quaternion& a, const Quaternion& b, float t) {
    Quaternion q;
    q.x = a.x + (b.x - a.x) * t;
    q.y = a.y + (b.y - a.y) * t;
    q.z = a.z + (b.z - a.z) * t;
    q.w = a.w + (b.w - a.w) * t;
    return q.Normalized();
}

} // namespace

void Hammer::Reflect(Reflector<Hammer>& r) {
    r.Field("angle", &Hammer::angle)
        .Field("speed", &Hammer::speed)
        .Field("startDelay", &Hammer::startDelay)
        .Field("startTime", &Hammer::startTime)
        .Field("work", &Hammer::work)
        .Field("working", &Hammer::working)
        .Op("resetTimer", &Hammer::resetTimer);
}

void Hammer::Start() {
    StartCoroutine(Begin());
}

Task<> Hammer::Begin() {
    // Read before the wait, so the extremes belong to the rotation at the start.
    Vector3 e = transform().rotation().EulerAngles();
    qStart = Quaternion::Euler(Wrap180(e.x + angle), e.y, e.z);
    qEnd = Quaternion::Euler(Wrap180(e.x - angle), e.y, e.z);
    co_await WaitForSeconds{startDelay};
    work = true;
}

void Hammer::FixedUpdate() {
    if (working) {
        Swing();
    } else if (work) {
        SwingIn();
    }
}

void Hammer::SwingIn() {
    // Here speed is in degrees per physics step, while Swing uses it as radians per second.
    Quaternion now = RotateTowards(transform().rotation(), qEnd, speed);
    transform().set_rotation(now);
    if (Vector3::Distance(now.EulerAngles(), qEnd.EulerAngles()) < 0.1f) {
        working = true;
    }
}

void Hammer::Swing() {
    startTime += Time::fixedDeltaTime();
    // The quarter-turn offset starts t near 1, at qEnd, where SwingIn stopped, so there is no
    // jump. With speed 1.5 the other extreme comes about 2.1 s later.
    float t = (std::sin(startTime * speed + kPi / 2) + 1) / 2;
    transform().set_rotation(BlendNormalised(qStart, qEnd, t));
}

CD_REGISTER(Hammer)

} // namespace cd

/*
 * Start stores the game time, and Update turns the time elapsed since then into a place through
 * PositionAt. That folds the time into an outward or a return leg and interpolates, with
 * SlerpPoints for Sine and a straight Lerp otherwise. The place depends on time alone, so frame
 * rate adds no drift.
 */
#include "world/Oscillate.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/Time.h"

namespace cd {

Vector3 SlerpPoints(const Vector3& a, const Vector3& b, float t) {
    float la = a.Magnitude();
    float lb = b.Magnitude();
    // A vector of almost no length has no direction, and dividing by its length would break the
    // result, so a straight line is used.
    if (la < 1e-6f || lb < 1e-6f) {
        return Vector3::Lerp(a, b, t);
    }
    Vector3 da = a / la;
    Vector3 db = b / lb;
    // Rounding can push the dot product just past 1, where acos returns NaN.
    float cosAngle = std::clamp(Vector3::Dot(da, db), -1.0f, 1.0f);
    float angle = std::acos(cosAngle);
    Vector3 direction;
    // Nearly equal directions make the sine close to zero, and the general formula divides by it.
    if (angle < 1e-4f) {
        direction = Vector3::Lerp(da, db, t).Normalized();
    } else if (angle > 3.14159f) {
        // Opposite directions: any plane will do; turn through one perpendicular to a.
        Vector3 side = std::fabs(da.x) < 0.9f ? Vector3::right() : Vector3::up();
        // The side vector must not be parallel to da or the cross product vanishes: da = (1, 0, 0)
        // therefore takes up, not right.
        Vector3 axis = Vector3::Cross(da, side).Normalized();
        direction = Quaternion::AngleAxis(180 * t, axis) * da;
    } else {
        float s = std::sin(angle);
        // For directions 90 degrees apart and t = 0.5, both weights are sin 45 / sin 90, about
        // 0.707, which gives a unit vector midway.
        direction = da * (std::sin((1 - t) * angle) / s) + db * (std::sin(t * angle) / s);
    }
    return direction * (la + (lb - la) * t);
}

void Oscillate::Reflect(Reflector<Oscillate>& r) {
    r.Field("StartPosition", &Oscillate::StartPosition)
        .Field("EndPosition", &Oscillate::EndPosition)
        .Field("TimeToMoveBetweenPoints", &Oscillate::TimeToMoveBetweenPoints)
        .Field("MovementType", &Oscillate::MovementType)
        .Field("startTime", &Oscillate::startTime);
}

void Oscillate::Start() {
    startTime = Time::time();
}

void Oscillate::Update() {
    // A leg of no length has no phase: the object stays where it stands.
    if (!(TimeToMoveBetweenPoints > 0)) {
        return;
    }
    transform().set_position(PositionAt(Time::time() - startTime));
}

Vector3 Oscillate::PositionAt(float elapsed) const {
    const float leg = TimeToMoveBetweenPoints;
    // With a leg of 2 s, 5 s elapsed gives a = 1, halfway out; 7 s gives a = 3, halfway back.
    float a = std::fmod(elapsed, 2 * leg);
    // fmod keeps the sign of its first argument, so a negative time is shifted into the cycle.
    if (a < 0) {
        a += 2 * leg;
    }
    const bool out = a <= leg;
    const Vector3& from = out ? StartPosition : EndPosition;
    const Vector3& to = out ? EndPosition : StartPosition;
    float t = (out ? a : a - leg) / leg;
    return MovementType == MovementTypes::Sine ? SlerpPoints(from, to, t)
                                               : Vector3::Lerp(from, to, t);
}

CD_REGISTER(Oscillate)

} // namespace cd

/*
 * Computes the rotations, interpolations and angle conversions behind the math types. GLM does
 * only the slerp, the inverse and the matrix conversion, and two small helpers reorder the
 * components on the way in and out. Euler and EulerAngles share the order q = qy * qx * qz, so a
 * change to one needs the same change in the other. Normalizing a near-zero vector or quaternion
 * gives a fixed fallback instead of a division by zero.
 */
#include "platform/runtime/Math.h"

#include <algorithm>
#include <cstdio>

#define GLM_FORCE_SILENT_WARNINGS
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace cd {
namespace {

// GLM's four-float constructor takes w first, while Quaternion stores it last.
glm::quat ToGlm(const Quaternion& q) {
    return glm::quat(q.w, q.x, q.y, q.z);
}
Quaternion FromGlm(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}

// fmod keeps the sign of its input, so -90 stays -90 and is then lifted to 270.
float Wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) {
        r += 360.0f;
    }
    // Values within rounding of 360 read as 0, as a player-facing angle would.
    if (r >= 359.9995f) {
        r = 0;
    }
    return r;
}

// A look along the ground, the commonest kind (walkers, cars, signs), is a turn about the
// vertical alone: half the angle from +Z to the unit direction, without building a matrix.
Quaternion FlatLook(const Vector3& f) {
    // 1 + z, worked out without the cancellation near straight back: (1 + z)(1 - z) = x * x.
    const float w = f.z >= 0 ? 1 + f.z : f.x * f.x / (1 - f.z);
    // The pair (f.x, w) points along half the angle. For f = (1, 0, 0), w is 1 and length2 is 2,
    // giving (0, 0.707, 0, 0.707): a quarter turn.
    const float length2 = f.x * f.x + w * w;
    if (length2 < 1e-30f) {
        return {0, 1, 0, 0}; // straight back
    }
    const float n = 1 / std::sqrt(length2);
    return {0, f.x * n, 0, w * n};
}

} // namespace

Vector3 Vector3::Normalized() const {
    float m = Magnitude();
    return m > 1e-5f ? *this / m : Vector3::zero();
}

Vector3 Vector3::Lerp(const Vector3& a, const Vector3& b, float t) {
    t = Mathf::Clamp01(t);
    return a + (b - a) * t;
}

Vector3 Vector3::MoveTowards(const Vector3& current, const Vector3& target, float maxDelta) {
    Vector3 delta = target - current;
    float dist = delta.Magnitude();
    // The second test also keeps the division below away from a zero distance. From 0 to 10 with
    // maxDelta 3 the result is 3.
    if (dist <= maxDelta || dist < 1e-6f) {
        return target;
    }
    return current + delta / dist * maxDelta;
}

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
    // Applied Z first, then X, then Y: q = qy * qx * qz.
    Quaternion qx = AngleAxis(xDeg, Vector3::right());
    Quaternion qy = AngleAxis(yDeg, Vector3::up());
    Quaternion qz = AngleAxis(zDeg, Vector3::forward());
    return qy * qx * qz;
}

Quaternion Quaternion::AngleAxis(float deg, const Vector3& axis) {
    Vector3 n = axis.Normalized();
    float half = deg * Mathf::Deg2Rad * 0.5f;
    float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& up) {
    Vector3 f = forward.Normalized();
    if (f.SqrMagnitude() < 1e-10f) {
        return identity();
    }
    // Taken only for exactly the default up and a level direction, where the general path would
    // give the same turn about Y.
    if (up == Vector3::up() && std::fabs(f.y) < 1e-6f) {
        return FlatLook(f);
    }
    // Up cross forward gives right in these axes: (0, 1, 0) x (0, 0, 1) = (1, 0, 0). It vanishes
    // when the two are parallel.
    Vector3 r = Vector3::Cross(up, f).Normalized();
    if (r.SqrMagnitude() < 1e-10f) {
        // Looking straight up or down: pick any right vector.
        r = Vector3::Cross(Vector3::forward(), f).Normalized();
        if (r.SqrMagnitude() < 1e-10f) {
            r = Vector3::right();
        }
    }
    // f and r are perpendicular unit vectors, so u needs no normalizing.
    Vector3 u = Vector3::Cross(f, r);
    // Columns are the rotated basis vectors right, up, forward.
    glm::mat3 m(glm::vec3(r.x, r.y, r.z), glm::vec3(u.x, u.y, u.z), glm::vec3(f.x, f.y, f.z));
    return FromGlm(glm::normalize(glm::quat_cast(m)));
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return FromGlm(glm::slerp(ToGlm(a), ToGlm(b), Mathf::Clamp01(t)));
}

Quaternion Quaternion::Inverse(const Quaternion& q) {
    return FromGlm(glm::inverse(ToGlm(q)));
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
    // q and -q are the same rotation, hence the absolute value; the min below stops rounding above
    // 1 from making acos return NaN.
    float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    return 2.0f * std::acos(std::min(d, 1.0f)) * Mathf::Rad2Deg;
}

Vector3 Quaternion::EulerAngles() const {
    // Inverse of Euler(): q = qy * qx * qz.
    Quaternion q = Normalized();
    float sinX = 2.0f * (q.w * q.x - q.y * q.z);
    sinX = Mathf::Clamp(sinX, -1.0f, 1.0f);
    float ex, ey, ez;
    // At a pitch of 90 degrees yaw and roll turn about the same axis and cannot be told apart.
    // Roll is set to 0 and yaw takes both: y - z at +90, y + z at -90.
    if (std::fabs(sinX) > 0.99999f) {
        ex = std::copysign(90.0f, sinX);
        ey = std::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1 - 2 * (q.y * q.y + q.z * q.z)) *
             Mathf::Rad2Deg;
        ez = 0;
    } else {
        ex = std::asin(sinX) * Mathf::Rad2Deg;
        ey = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1 - 2 * (q.x * q.x + q.y * q.y)) *
             Mathf::Rad2Deg;
        ez = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1 - 2 * (q.x * q.x + q.z * q.z)) *
             Mathf::Rad2Deg;
    }
    return {Wrap360(ex), Wrap360(ey), Wrap360(ez)};
}

Quaternion Quaternion::Normalized() const {
    float m = std::sqrt(x * x + y * y + z * z + w * w);
    if (m < 1e-8f) {
        return identity();
    }
    return {x / m, y / m, z / m, w / m};
}

Color Color::Lerp(const Color& a, const Color& b, float t) {
    t = Mathf::Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

namespace Mathf {
float Clamp(float v, float lo, float hi) {
    // When lo exceeds hi, lo wins.
    return std::max(lo, std::min(hi, v));
}
float Clamp01(float v) {
    return Clamp(v, 0.0f, 1.0f);
}
int Clamp(int v, int lo, int hi) {
    return std::max(lo, std::min(hi, v));
}
float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) {
        return target;
    }
    // copysign drops the sign of maxDelta, so a negative one still steps toward the target, unlike
    // in Vector3::MoveTowards.
    return current + std::copysign(maxDelta, target - current);
}
float Repeat(float t, float length) {
    // floor makes negative input wrap upward: Repeat(-30, 360) is -30 + 360 = 330. The clamp
    // removes rounding outside the range; length must not be zero.
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}
float PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    // A triangle wave: with length 3, t = 4 gives 3 - |4 - 3| = 2, on the way back down.
    return length - std::fabs(t - length);
}
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime) {
    // Critically damped spring, as a chase camera expects.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float maxChange = maxSpeed * smoothTime;
    // Limiting the distance limits the speed; current - change below is then a nearer target.
    change = Clamp(change, -maxChange, maxChange);
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * exp;
    float output = (current - change) + (change + temp) * exp;
    // True once the output has reached or passed the target; it then rests there with velocity 0.
    if ((target - current > 0.0f) == (output > target)) {
        output = target;
        velocity = (output - target) / std::max(deltaTime, 1e-6f);
    }
    return output;
}
float DeltaAngle(float current, float target) {
    // From 350 to 10 this gives 20; from 10 to 350 it gives 340, which becomes -20.
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f) {
        delta -= 360.0f;
    }
    return delta;
}
int RoundToInt(float v) {
    return static_cast<int>(std::lround(v));
}
bool Approximately(float a, float b) {
    // The tolerance is absolute for values up to 1 and relative above: at 10000 it is 0.01.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f);
}
} // namespace Mathf

std::string ToString(const Vector3& v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%g %g %g", v.x, v.y, v.z);
    return buf;
}

std::string ToString(const Color& c) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%d %d %d %d", Mathf::RoundToInt(c.r * 255),
                  Mathf::RoundToInt(c.g * 255), Mathf::RoundToInt(c.b * 255),
                  Mathf::RoundToInt(c.a * 255));
    return buf;
}

} // namespace cd

/*
 * Defines the vector, quaternion and colour values used for poses and tints, and declares the
 * scalar helpers that go with them. The types are plain values: operators return new ones, and
 * short arithmetic is inline, much of it constexpr. Rotations combine with the quaternion product
 * and are applied to points with the quaternion-vector product, both of which expect unit
 * quaternions. Equality is exact on the components; where rounding matters, callers compare with a
 * distance, an angle or Mathf::Approximately.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

namespace cd {

// World conventions: Y up, Z forward, X right (left-handed); angles in degrees; metres.
struct Vector3 {
    float x = 0, y = 0, z = 0;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 up() { return {0, 1, 0}; }
    static constexpr Vector3 forward() { return {0, 0, 1}; }
    static constexpr Vector3 right() { return {1, 0, 0}; }

    constexpr Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(const Vector3& o) { return *this = *this + o; }
    Vector3& operator-=(const Vector3& o) { return *this = *this - o; }
    Vector3& operator*=(float s) { return *this = *this * s; }
    // Exact comparison, so a vector that went through a calculation may differ from the constant
    // it should equal; a NaN component makes it unequal even to itself.
    constexpr bool operator==(const Vector3&) const = default;

    float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    // Saves the square root when only comparing: within 5 metres means below 25.
    constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
    // Returns the zero vector when the length is 1e-5 or less, so callers can test for a missing
    // direction.
    Vector3 Normalized() const;

    static constexpr float Dot(const Vector3& a, const Vector3& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z;
    }
    // Order matters: right x up is forward, and up x right is the opposite.
    static constexpr Vector3 Cross(const Vector3& a, const Vector3& b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(const Vector3& a, const Vector3& b) { return (a - b).Magnitude(); }
    static Vector3 Lerp(const Vector3& a, const Vector3& b, float t);
    static constexpr Vector3 Scale(const Vector3& a, const Vector3& b) {
        return {a.x * b.x, a.y * b.y, a.z * b.z};
    }
    // Does not pass the target for a maxDelta of zero or more.
    static Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta);
    // False as soon as one component is NaN or infinite.
    bool IsFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
};

inline constexpr Vector3 operator*(float s, const Vector3& v) {
    return v * s;
}

struct Vector2 {
    float x = 0, y = 0;
    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vector2 operator+(const Vector2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(const Vector2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vector2&) const = default;
};

// A rotation held as a unit quaternion. Nothing enforces the unit length, so long chains of
// products drift and need Normalized.
struct Quaternion {
    // Stored as x, y, z, w; identity by default.
    float x = 0, y = 0, z = 0, w = 1;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quaternion identity() { return {}; }
    // Rotation by z degrees about Z, then x about X, then y about Y.
    static Quaternion Euler(float xDeg, float yDeg, float zDeg);
    static Quaternion Euler(const Vector3& deg) { return Euler(deg.x, deg.y, deg.z); }
    // The axis need not be of unit length but must not be zero. 90 degrees about Y gives (0,
    // 0.707, 0, 0.707).
    static Quaternion AngleAxis(float deg, const Vector3& axis);
    // Turns +Z toward forward; a zero forward gives the identity.
    static Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3::up());
    // t is limited to 0..1, so the result does not run past either end.
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion Inverse(const Quaternion& q);
    // The angle between two rotations in degrees, 0 to 180.
    static float Angle(const Quaternion& a, const Quaternion& b);

    // Euler angles in degrees, each in 0..360.
    Vector3 EulerAngles() const;
    Quaternion Normalized() const;

    // Inline: world poses compose these thousands of times a frame.
    Quaternion operator*(const Quaternion& o) const {
        // The product a * b applies b first, then a, so a child's world rotation is the parent's
        // times its own local one. Swapping the operands gives another rotation.
        return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
                w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
    }
    Vector3 operator*(const Vector3& v) const {
        // v' = v + 2w(u x v) + 2u x (u x v)
        Vector3 u{x, y, z};
        // Costs two cross products and no matrix. For 90 degrees about Y and v = (0, 0, 1), t is
        // (1.414, 0, 0), and the sum below is (1, 0, 0): forward becomes right.
        Vector3 t = Vector3::Cross(u, v) * 2.0f;
        return v + t * w + Vector3::Cross(u, t);
    }
    // q and -q turn things alike but compare unequal here; Angle gives 0 for them.
    constexpr bool operator==(const Quaternion&) const = default;
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    // Maps 0..255 to 0..1 without clamping: 128 gives about 0.502, and 510 gives 2.
    static constexpr Color FromBytes(int r, int g, int b, int a = 255) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
    static Color Lerp(const Color& a, const Color& b, float t);
    constexpr bool operator==(const Color&) const = default;
};

namespace Mathf {
inline constexpr float PI = 3.14159265358979f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
float Clamp(float v, float lo, float hi);
float Clamp01(float v);
int Clamp(int v, int lo, int hi);
float Lerp(float a, float b, float t);
float MoveTowards(float current, float target, float maxDelta);
float Repeat(float t, float length);
float PingPong(float t, float length);
// velocity is the caller's state: keep one variable per smoothed value and pass it back on the
// next call, since it carries the motion from frame to frame.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime);
// The shorter way round, above -180 and up to 180.
float DeltaAngle(float current, float target);
// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
int RoundToInt(float v);
bool Approximately(float a, float b);
} // namespace Mathf

std::string ToString(const Vector3& v);
std::string ToString(const Color& c);

} // namespace cd

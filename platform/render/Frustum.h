#pragma once

#include <array>

#include "platform/physics/Bounds.h"
#include "platform/runtime/Math.h"

namespace cd {

// A plane whose normal points to its inside: Dot(normal, p) + distance >= 0 holds inside.
struct Plane {
    Vector3 normal{0, 1, 0};
    float distance = 0;

    // Through three points, facing towards `inside`.
    static Plane Through(const Vector3& a, const Vector3& b, const Vector3& c,
                         const Vector3& inside);
    float SignedDistance(const Vector3& p) const { return Vector3::Dot(normal, p) + distance; }
};

// The six planes bounding what a camera sees: left, right, bottom, top, near, far.
struct Frustum {
    std::array<Plane, 6> planes;

    // From the eight corners: the near plane's four, then the far plane's, each in the order
    // lower-left, lower-right, upper-right, upper-left.
    static Frustum FromCorners(const std::array<Vector3, 8>& corners);
    // True when the box is at least partly inside. Boxes near a corner of the frustum may be
    // reported inside although they miss it, as with any plane test; never the other way.
    bool Intersects(const Bounds& box) const;
};

} // namespace cd

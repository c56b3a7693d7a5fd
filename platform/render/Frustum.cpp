#include "platform/render/Frustum.h"

namespace cd {

Plane Plane::Through(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& inside) {
    Vector3 n = Vector3::Cross(b - a, c - a).Normalized();
    Plane p{n, -Vector3::Dot(n, a)};
    if (p.SignedDistance(inside) < 0) {
        p = Plane{-n, Vector3::Dot(n, a)};
    }
    return p;
}

Frustum Frustum::FromCorners(const std::array<Vector3, 8>& c) {
    Vector3 centre = Vector3::zero();
    for (const Vector3& p : c) {
        centre += p;
    }
    centre = centre / 8.0f;
    // Near corners 0..3, far corners 4..7, both lower-left, lower-right, upper-right, upper-left.
    return Frustum{{
        Plane::Through(c[0], c[3], c[4], centre), // left
        Plane::Through(c[1], c[2], c[5], centre), // right
        Plane::Through(c[0], c[1], c[4], centre), // bottom
        Plane::Through(c[3], c[2], c[7], centre), // top
        Plane::Through(c[0], c[1], c[2], centre), // near
        Plane::Through(c[4], c[5], c[6], centre), // far
    }};
}

bool Frustum::Intersects(const Bounds& box) const {
    for (const Plane& plane : planes) {
        // The corner furthest along the normal: if even it is outside, the whole box is.
        Vector3 far = box.center;
        far.x += plane.normal.x >= 0 ? box.extents.x : -box.extents.x;
        far.y += plane.normal.y >= 0 ? box.extents.y : -box.extents.y;
        far.z += plane.normal.z >= 0 ? box.extents.z : -box.extents.z;
        if (plane.SignedDistance(far) < 0) {
            return false;
        }
    }
    return true;
}

} // namespace cd

/*
 * Stores a box as its center and half sizes and derives the corners when a test needs them.
 * Touching counts in both tests: a point on a face is contained, and boxes sharing a face
 * intersect.
 */
#pragma once

#include <algorithm>

#include "platform/runtime/Math.h"

namespace cd {

// An axis-aligned box in world space: a collider's bounds, a camera's frustum test.
struct Bounds {
    Vector3 center;
    Vector3 extents; // half the size on each axis

    // Corners at 2 and 6 on an axis give center 4 and extent 2. A min above max would make the
    // extent negative.
    static Bounds FromMinMax(const Vector3& min, const Vector3& max) {
        return {(min + max) * 0.5f, (max - min) * 0.5f};
    }

    Vector3 size() const { return extents * 2.0f; }
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }

    bool Contains(const Vector3& p) const {
        Vector3 lo = min(), hi = max();
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z &&
               p.z <= hi.z;
    }
    bool Intersects(const Bounds& o) const {
        Vector3 lo = min(), hi = max(), olo = o.min(), ohi = o.max();
        return lo.x <= ohi.x && hi.x >= olo.x && lo.y <= ohi.y && hi.y >= olo.y && lo.z <= ohi.z &&
               hi.z >= olo.z;
    }
    // Grows only the sides the point lies beyond.
    void Encapsulate(const Vector3& p) {
        Vector3 lo = min(), hi = max();
        *this = FromMinMax({std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)},
                           {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)});
    }
};

} // namespace cd

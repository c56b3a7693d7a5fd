/*
 * Answers whether two posed shapes overlap by sending each pair to the cheapest test that fits its
 * types. The specific sphere and box tests are tried first, because both types are also convex and
 * would otherwise fall into the general distance test. Mixed pairs are swapped so that each helper
 * receives its arguments in one fixed order. Shapes that exactly touch count as overlapping
 * throughout, and no state is kept between calls.
 */
#include "platform/physics/TriggerOverlap.h"

#include <cmath>

#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

namespace cd {
namespace {

// Compares squares to avoid a square root: radii 1 and 0.5 at distance 1.5 give 2.25 <= 2.25, a
// touch.
bool SphereSphere(const btSphereShape& a, const btTransform& ta, const btSphereShape& b,
                  const btTransform& tb) {
    const btScalar reach = a.getRadius() + b.getRadius();
    return ta.getOrigin().distance2(tb.getOrigin()) <= reach * reach;
}

// Works in the box's own frame, where clamping the sphere's centre to the half extents gives the
// nearest point of the box. With half extents of 1 and the centre at (2, 0, 0), that point is (1,
// 0, 0), so a radius of 1 touches. A centre inside the box is its own nearest point and always
// hits.
bool SphereBox(const btSphereShape& s, const btTransform& ts, const btBoxShape& box,
               const btTransform& tb) {
    const btVector3 centre = tb.invXform(ts.getOrigin());
    const btVector3 half = box.getHalfExtentsWithMargin();
    btVector3 closest = centre;
    for (int i = 0; i < 3; ++i) {
        closest[i] = btClamped(centre[i], -half[i], half[i]);
    }
    return centre.distance2(closest) <= s.getRadius() * s.getRadius();
}

// Separating axes of two oriented boxes: their six face normals and nine edge crossings.
bool BoxBox(const btBoxShape& a, const btTransform& ta, const btBoxShape& b,
            const btTransform& tb) {
    const btVector3 ha = a.getHalfExtentsWithMargin(), hb = b.getHalfExtentsWithMargin();
    const btMatrix3x3 r = ta.getBasis().transposeTimes(tb.getBasis()); // b's axes in a's frame
    // Everything below is in a's frame, so a's axes are plain X, Y and Z.
    const btVector3 t = ta.getBasis().transpose() * (tb.getOrigin() - ta.getOrigin());
    btScalar ar[3][3];
    // The small bias keeps near-parallel edges from producing a false separating axis.
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            ar[i][j] = std::fabs(r[i][j]) + btScalar(1e-6);
        }
    }
    // Face normals of a: the centre distance along the axis against the reach of both boxes.
    // Aligned boxes with half extents of 1 and centres 2.5 apart on X fail here, as 2.5 exceeds
    // about 2.
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(t[i]) > ha[i] + hb[0] * ar[i][0] + hb[1] * ar[i][1] + hb[2] * ar[i][2]) {
            return false;
        }
    }
    // Face normals of b, with the centre offset projected onto each.
    for (int j = 0; j < 3; ++j) {
        const btScalar along = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::fabs(along) > ha[0] * ar[0][j] + ha[1] * ar[1][j] + ha[2] * ar[2][j] + hb[j]) {
            return false;
        }
    }
    // Axis i of a crossed with axis j of b. An edge has no extent along an axis perpendicular to
    // it, so only the other two half extents of each box count. Parallel edges give a zero axis,
    // where the bias keeps the right side above zero.
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const btScalar ra = ha[i1] * ar[i2][j] + ha[i2] * ar[i1][j];
            const btScalar rb = hb[j1] * ar[i][j2] + hb[j2] * ar[i][j1];
            const btScalar along = t[i2] * r[i1][j] - t[i1] * r[i2][j];
            if (std::fabs(along) > ra + rb) {
                return false;
            }
        }
    }
    return true;
}

// GJK measures the shapes without their margins; they touch when that gap is within both.
bool ConvexConvex(const btConvexShape& a, const btTransform& ta, const btConvexShape& b,
                  const btTransform& tb) {
    btGjkEpaSolver2::sResults results;
    // Only a starting direction for the search.
    const btVector3 guess = tb.getOrigin() - ta.getOrigin();
    if (!btGjkEpaSolver2::Distance(&a, ta, &b, tb, guess, results)) {
        return true; // the cores already overlap
    }
    // Bullet reports a sphere's radius as its margin and treats its core as a point, so spheres
    // need no special handling here.
    return results.distance <= a.getMargin() + b.getMargin();
}

// Tests the convex shape's lowest point along the plane normal, margin included. Everything behind
// the plane is solid, so a shape entirely below it overlaps. For a plane at height 2, a ball of
// radius 0.5 centred at 2.5 has its lowest point at 2 and touches.
bool ConvexPlane(const btConvexShape& c, const btTransform& tc, const btStaticPlaneShape& plane,
                 const btTransform& tp) {
    const btVector3 normal = tp.getBasis() * plane.getPlaneNormal();
    const btScalar offset = normal.dot(tp.getOrigin()) + plane.getPlaneConstant();
    // The direction is turned into the shape's local space, where the transposed rotation serves
    // as the inverse, and the point found is brought back to world space.
    const btVector3 deepest = tc(c.localGetSupportingVertex(tc.getBasis().transpose() * -normal));
    return normal.dot(deepest) <= offset;
}

// Receives the mesh triangles near the convex shape and remembers whether one of them was hit.
struct TriangleProbe : btTriangleCallback {
    const btConvexShape* convex;
    btTransform convexInMesh; // the convex shape's pose in the mesh's space
    bool hit = false;
    void processTriangle(btVector3* corners, int, int) override {
        // The callback cannot stop the traversal, so after a hit the remaining triangles are
        // skipped cheaply.
        if (hit) {
            return;
        }
        btTriangleShape triangle(corners[0], corners[1], corners[2]);
        // A new triangle shape starts with Bullet's default margin, which would thicken the mesh
        // surface and report hits too early.
        triangle.setMargin(0);
        hit = ConvexConvex(*convex, convexInMesh, triangle, btTransform::getIdentity());
    }
};

// A mesh is tested as a surface, so a shape wholly inside a closed mesh and touching no triangle
// does not overlap it.
bool ConvexConcave(const btConvexShape& c, const btTransform& tc, const btConcaveShape& mesh,
                   const btTransform& tm) {
    // Bullet classes its endless plane as concave, so it arrives here and is split off before any
    // triangles are requested.
    if (mesh.getShapeType() == STATIC_PLANE_PROXYTYPE) {
        return ConvexPlane(c, tc, static_cast<const btStaticPlaneShape&>(mesh), tm);
    }
    TriangleProbe probe;
    probe.convex = &c;
    probe.convexInMesh = tm.inverse() * tc;
    btVector3 min, max;
    // The query box must be in the mesh's space, because triangles are looked up and delivered
    // there.
    c.getAabb(probe.convexInMesh, min, max);
    mesh.processAllTriangles(&probe, min, max);
    return probe.hit;
}

} // namespace

bool ShapesOverlap(const btCollisionShape& a, const btTransform& ta, const btCollisionShape& b,
                   const btTransform& tb) {
    const int sa = a.getShapeType(), sb = b.getShapeType();
    if (sa == SPHERE_SHAPE_PROXYTYPE && sb == SPHERE_SHAPE_PROXYTYPE) {
        return SphereSphere(static_cast<const btSphereShape&>(a), ta,
                            static_cast<const btSphereShape&>(b), tb);
    }
    if (sa == SPHERE_SHAPE_PROXYTYPE && sb == BOX_SHAPE_PROXYTYPE) {
        return SphereBox(static_cast<const btSphereShape&>(a), ta,
                         static_cast<const btBoxShape&>(b), tb);
    }
    if (sa == BOX_SHAPE_PROXYTYPE && sb == SPHERE_SHAPE_PROXYTYPE) {
        return SphereBox(static_cast<const btSphereShape&>(b), tb,
                         static_cast<const btBoxShape&>(a), ta);
    }
    if (sa == BOX_SHAPE_PROXYTYPE && sb == BOX_SHAPE_PROXYTYPE) {
        return BoxBox(static_cast<const btBoxShape&>(a), ta, static_cast<const btBoxShape&>(b), tb);
    }
    if (a.isConvex() && b.isConvex()) {
        return ConvexConvex(static_cast<const btConvexShape&>(a), ta,
                            static_cast<const btConvexShape&>(b), tb);
    }
    if (a.isConvex() && b.isConcave()) {
        return ConvexConcave(static_cast<const btConvexShape&>(a), ta,
                             static_cast<const btConcaveShape&>(b), tb);
    }
    if (a.isConcave() && b.isConvex()) {
        return ConvexConcave(static_cast<const btConvexShape&>(b), tb,
                             static_cast<const btConcaveShape&>(a), ta);
    }
    return false; // two concave shapes: neither can be a trigger
}

} // namespace cd

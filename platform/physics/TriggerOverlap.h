#pragma once

#include "platform/physics/BulletCommon.h"

namespace cd {

// Whether two shapes overlap, as a trigger needs to know: a yes or no, without the contact
// points and penetration depths Bullet's narrowphase would compute. Spheres and boxes have
// exact closed forms; other convex pairs use GJK distance; planes and triangle meshes are
// tested against the convex side's support point or triangles.
bool ShapesOverlap(const btCollisionShape& a, const btTransform& ta, const btCollisionShape& b,
                   const btTransform& tb);

} // namespace cd

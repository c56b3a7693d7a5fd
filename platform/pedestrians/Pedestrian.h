#pragma once

#include <vector>

#include "platform/pedestrians/SidewalkPaths.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Ref.h"

namespace cd {

class Rigidbody;

// A person walking a sidewalk path: along it at `walkSpeed`, round the corners, and at the end
// of an open path turning on the spot to walk back. Pedestrians are on layer 12; their trigger
// volumes (the body on the person's own object, a wider zone on a child) are where the game's
// pedestrian rules sit. A person carries no Rigidbody, so each volume's enter and leave reach
// only the components of its own object; one with a kinematic Rigidbody is moved through it.
class Pedestrian : public Component {
    CD_COMPONENT(Pedestrian, Component)
public:
    static constexpr int kLayer = 12;

    static void Reflect(Reflector<Pedestrian>& r);

    float walkSpeed = 1.3f; // m/s
    float turnSpeed = 240;  // degrees a second
    // The path when no population hands one over: world points, walked from the first.
    std::vector<Vector3> waypoints;
    bool loop = false;

    // ---- state
    float along = 0;      // metres from the path's first point
    bool forward = true;  // walking towards the path's end
    bool turning = false; // turning round at an end

    void WalkPath(const SidewalkPath& path, float startAlong, bool startForward);

    void Awake() override;
    void FixedUpdate() override;

private:
    void Place(const Vector3& position, const Quaternion& rotation);
    Quaternion Facing(const Vector3& direction) const;
    const Quaternion& FacingAlong(const Vector3& direction);

    SidewalkPath path_;
    // The facing for the last direction asked: it stays the same along a whole piece of path.
    Vector3 facedDirection_;
    Quaternion facing_;
    float length_ = 0;
    Ref<Rigidbody> body_;
};

} // namespace cd

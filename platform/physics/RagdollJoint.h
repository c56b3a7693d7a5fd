#pragma once

#include <memory>

#include "platform/runtime/Component.h"
#include "platform/runtime/Ref.h"

class btTypedConstraint;

namespace cd {

class Rigidbody;

// Joins the body on this object to `connectedBody` at `anchor` (a point in this object's own
// space): a ball joint whose swing about `axis` is held within a cone and whose twist about it
// is limited (shoulders, hips, neck), or, with `hinge`, a single-axis joint turning about
// `axis` between `lowLimit` and `highLimit` degrees (elbows, knees). The two bodies stop
// colliding with each other. The joint is made at the first physics step both bodies are in
// the world, in the pose they have then.
class RagdollJoint : public Component {
    CD_COMPONENT(RagdollJoint, Component)
public:
    static void Reflect(Reflector<RagdollJoint>& r);
    ~RagdollJoint() override;

    Ref<Rigidbody> connectedBody;
    Vector3 anchor;
    Vector3 axis{1, 0, 0};
    bool hinge = false;
    float swingLimit = 40; // degrees, cone joints
    float twistLimit = 20; // degrees, cone joints
    float lowLimit = -5;   // degrees, hinges
    float highLimit = 120; // degrees, hinges

    bool IsJoined() const;

    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;

private:
    void Join();
    void Release();

    std::unique_ptr<btTypedConstraint> constraint_;
};

} // namespace cd

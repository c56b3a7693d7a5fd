#pragma once

#include "platform/runtime/Component.h"
#include "platform/runtime/Ref.h"

namespace cd {

// The legs and arms of a jointed figure, moved by how far its object goes over the ground: a
// stride whose planted foot stays where it was put down, so a person walks rather than
// slides, at whatever pace the figure is moved; the legs close and the arms hang when it
// stands. A startled figure flinches, hands up before its face, for a moment. It turns the limb
// nodes found below its object by name (Hips, Torso, Head, UpperArmL/R, LowerArmL/R, UpperLegL/R,
// LowerLegL/R), each node's origin at its joint and the figure standing upright at rest.
class WalkCycle : public Component {
    CD_COMPONENT(WalkCycle, Component)
public:
    static void Reflect(Reflector<WalkCycle>& r);

    // Hip joint to sole, metres: what the stride is measured with.
    float legLength = 0.88f;
    // A full cycle (a step with each foot) covers strideBase + stridePerSpeed × speed metres.
    float strideBase = 0.8f;
    float stridePerSpeed = 0.45f;
    // From this pace on (m/s) the figure runs: higher knees, bent arms, leaning in.
    float runSpeed = 3;

    // ---- state
    float phase = 0;       // 0..1: the left foot comes down at 0, the right at 0.5
    float groundSpeed = 0; // m/s over the last physics step
    float gait = 0;        // 0 standing still .. 1 in full stride
    float alarm = 0;       // seconds the startled pose has left

    // Hands up and a lean back for `seconds`, whatever the legs are doing.
    void Startle(float seconds = 1.5f);
    // The forward swing of a thigh now, in degrees (0 hanging, positive ahead of the hips).
    float ThighSwing(bool left) const { return thighSwing_[left ? 0 : 1]; }
    // Metres the current cycle covers: two steps.
    float StrideLength() const { return stride_; }
    bool HasFigure() const { return hips_.node != nullptr; }

    void Awake() override;
    void FixedUpdate() override;

private:
    struct Limb {
        Ref<GameObject> node;
        Quaternion rest;
        Vector3 restPosition;
        bool restIsIdentity = true;
        void Turn(const Quaternion& by) const;
    };
    void FindLimbs();
    void Pose();
    bool InView(const Vector3& at) const;
    void PoseLegs(float run);
    void Reach(float ahead, float below, float& thigh, float& knee) const;
    void PoseArms(float run);

    Limb hips_, torso_, head_;
    Limb upperArm_[2], lowerArm_[2], upperLeg_[2], lowerLeg_[2];
    float thighSwing_[2] = {0, 0};
    float hipDrop_ = 0;
    float thighLength_ = 0.44f; // hip to knee
    float stride_ = 1.3f;       // metres of the current cycle
    float startle_ = 0;         // 0..1 how far into the startled pose
    Vector3 last_;
    bool tracking_ = false;
    bool atRest_ = false; // standing, limbs already put back
};

} // namespace cd

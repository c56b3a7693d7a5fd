#pragma once

#include <cstdint>

#include "platform/runtime/Component.h"

namespace cd {

// The shop's orbit camera: circles its target by itself, turns and tilts with drags, zooms
// with the scroll wheel, and keeps in front of anything that would hide the target.
class DragMouseOrbitAutomated : public Component {
    CD_COMPONENT(DragMouseOrbitAutomated, Component)
public:
    Ref<GameObject> target;
    float distance = 7;
    float dragSpeed = 5;
    float AudtoRotateSpeed = 20;
    float yMinLimit = 1;
    float yMaxLimit = 20;
    float distanceMin = 5;
    float distanceMax = 10;
    float smoothTime = 10;
    int Layermask = 0;
    bool isAuomated = true;
    float rotationYAxis = 0;
    float rotationXAxis = 0;
    float velocityX = 0;
    float velocityY = 0;
    bool ClockwiseRotation = true;
    bool dragging = false;

    static void Reflect(Reflector<DragMouseOrbitAutomated>& r);
    void Start() override;
    void FixedUpdate() override;
    // Keeps what a frame without a physics step saw (a press, a release, pointer movement) for
    // the next step, so a quick tap or a drag's start is never lost between steps.
    void Update() override;
    void LateUpdate() override;

    static float ClampAngle(float angle, float min, float max);

private:
    void ReadPointer();

    uint64_t lastStepFrame_ = 0;
    // Whether a widget was selected as this frame began, before the event system took the
    // frame's press: what a step of this frame would have seen.
    bool selectedAtFrameStart_ = false;
    bool pendingPress_ = false;
    bool pendingRelease_ = false;
    float pendingX_ = 0;
    float pendingY_ = 0;
};

} // namespace cd

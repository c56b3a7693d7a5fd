/*
 * Orbits a camera around a target, by dragging or by a slow automatic turn, with velocities that
 * fade out. The motion runs in FixedUpdate, while mouse input changes per frame, so Update banks
 * the input of frames that had no physics step and ReadPointer takes it over at the next one.
 * lastStepFrame_ decides which of the two reads a frame's input, so it is counted once. LateUpdate
 * records whether a widget is selected for the following frame's Update.
 */
#include "garage/DragMouseOrbitAutomated.h"

#include <algorithm>

#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Time.h"
#include "platform/ui/EventSystem.h"

namespace cd {
namespace {

// The camera stops this far in front of whatever hides the target, so its near plane does
// not cut into it.
constexpr float kClearance = 0.2f;

// False as well when there is no event system, so dragging works in a scene without widgets.
bool WidgetSelected() {
    EventSystem* events = EventSystem::current();
    return events && events->currentSelectedGameObject();
}

} // namespace

void DragMouseOrbitAutomated::Reflect(Reflector<DragMouseOrbitAutomated>& r) {
    r.Field("target", &DragMouseOrbitAutomated::target)
        .Field("distance", &DragMouseOrbitAutomated::distance)
        .Field("dragSpeed", &DragMouseOrbitAutomated::dragSpeed)
        .Field("AudtoRotateSpeed", &DragMouseOrbitAutomated::AudtoRotateSpeed)
        .Field("yMinLimit", &DragMouseOrbitAutomated::yMinLimit)
        .Field("yMaxLimit", &DragMouseOrbitAutomated::yMaxLimit)
        .Field("distanceMin", &DragMouseOrbitAutomated::distanceMin)
        .Field("distanceMax", &DragMouseOrbitAutomated::distanceMax)
        .Field("smoothTime", &DragMouseOrbitAutomated::smoothTime)
        .Field("Layermask", &DragMouseOrbitAutomated::Layermask)
        .Field("isAuomated", &DragMouseOrbitAutomated::isAuomated)
        .Field("rotationYAxis", &DragMouseOrbitAutomated::rotationYAxis)
        .Field("rotationXAxis", &DragMouseOrbitAutomated::rotationXAxis)
        .Field("velocityX", &DragMouseOrbitAutomated::velocityX)
        .Field("velocityY", &DragMouseOrbitAutomated::velocityY)
        .Field("ClockwiseRotation", &DragMouseOrbitAutomated::ClockwiseRotation)
        .Field("dragging", &DragMouseOrbitAutomated::dragging);
}

void DragMouseOrbitAutomated::Start() {
    // Takes over the placed view, so the orbit continues from it; the first step then limits the
    // pitch.
    Vector3 euler = transform().eulerAngles();
    rotationYAxis = euler.y;
    rotationXAxis = euler.x;
    if (Rigidbody* body = GetComponent<Rigidbody>()) {
        // Added to the existing constraints, so physics cannot turn the camera against the
        // rotation set here.
        body->constraints = body->constraints | RigidbodyConstraints::FreezeRotation;
    }
}

// Wraps by one turn at most before limiting: with limits -20 and 80, 370 becomes 10, and -400
// becomes -40 and then -20.
float DragMouseOrbitAutomated::ClampAngle(float angle, float min, float max) {
    if (angle < -360) {
        angle += 360;
    }
    if (angle > 360) {
        angle -= 360;
    }
    return Mathf::Clamp(angle, min, max);
}

void DragMouseOrbitAutomated::Update() {
    // A step has already read this frame's input; banking it too would count it twice.
    if (lastStepFrame_ == Time::frameCount()) {
        return;
    }
    bool free = !selectedAtFrameStart_;
    pendingPress_ = pendingPress_ || (free && Input::GetMouseButtonDown(0));
    pendingRelease_ = pendingRelease_ || (free && Input::GetMouseButtonUp(0));
    pendingX_ += Input::GetAxis("Mouse X");
    pendingY_ += Input::GetAxis("Mouse Y");
}

void DragMouseOrbitAutomated::LateUpdate() {
    // Update therefore judges a press by the selection from before it, not by one the press itself
    // may have changed.
    selectedAtFrameStart_ = WidgetSelected();
}

void DragMouseOrbitAutomated::ReadPointer() {
    // Only the first step in a frame reads the mouse directly. If 0.2 was banked and this frame
    // moves 0.3, the first step gets 0.5 and a second step gets 0.
    bool firstStepOfFrame = lastStepFrame_ != Time::frameCount();
    lastStepFrame_ = Time::frameCount();
    bool selected = WidgetSelected();
    bool pressed = pendingPress_ || (firstStepOfFrame && Input::GetMouseButtonDown(0) && !selected);
    bool released =
        pendingRelease_ || (firstStepOfFrame && Input::GetMouseButtonUp(0) && !selected);
    float moveX = pendingX_ + (firstStepOfFrame ? Input::GetAxis("Mouse X") : 0);
    float moveY = pendingY_ + (firstStepOfFrame ? Input::GetAxis("Mouse Y") : 0);
    pendingPress_ = pendingRelease_ = false;
    pendingX_ = pendingY_ = 0;

    // The step that takes a press only starts the drag; its movement is discarded.
    if (pressed) {
        dragging = true;
    } else if (released) {
        dragging = false;
    } else if (Input::GetMouseButton(0) && dragging && !selected) {
        velocityX += dragSpeed * moveX * distance * 0.02f;
        // Remembers the last drag direction, which the automatic turn then follows.
        ClockwiseRotation = velocityX > 0;
        velocityY += dragSpeed * moveY * 0.02f;
    }
}

void DragMouseOrbitAutomated::FixedUpdate() {
    if (!target) {
        return;
    }
    ReadPointer();
    if (isAuomated && !dragging) {
        // This push and the fade below settle at a steady turn. With speed 100 and distance 5 it
        // adds 0.05 per step; a fade of 0.04 then gives 0.05 / 0.04 = 1.25 degrees per step.
        float a = AudtoRotateSpeed * 0.005f * distance * 0.02f;
        velocityX += ClockwiseRotation ? a : -a;
    }
    // Velocities are degrees per physics step, not per second.
    rotationYAxis += velocityX;
    rotationXAxis = ClampAngle(rotationXAxis - velocityY, yMinLimit, yMaxLimit);
    Quaternion rotation = Quaternion::Euler(rotationXAxis, rotationYAxis, 0);
    distance =
        Mathf::Clamp(distance - 5 * Input::GetAxis("Mouse ScrollWheel"), distanceMin, distanceMax);
    // Cast towards where the camera is going, and stop in front of what hides the target
    // there, so the camera rests in one place instead of jumping through the obstacle.
    Vector3 centre = target->transform().position();
    Vector3 wanted = centre + rotation * Vector3{0, 0, -distance};
    float shown = distance;
    RaycastHit hit;
    if (Layermask != 0 && Physics::Linecast(centre, wanted, hit, Layermask)) {
        // Only shown is shortened, so the chosen distance returns once the view is clear. A hit at
        // 3 gives 2.8, and one at 0.1 gives 0 rather than a camera beyond the target.
        shown = std::max(0.0f, hit.distance - kClearance);
    }
    transform().SetPositionAndRotation(centre + rotation * Vector3{0, 0, -shown}, rotation);
    // Limited to 1, so a large smoothTime stops the motion at once instead of reversing it.
    float fade = Mathf::Clamp01(Time::fixedDeltaTime() * smoothTime);
    velocityX = Mathf::Lerp(velocityX, 0, fade);
    velocityY = Mathf::Lerp(velocityY, 0, fade);
}

CD_REGISTER(DragMouseOrbitAutomated)

} // namespace cd

/*
 * Turns a touch or a pointer press on the control into a wheel angle in degrees, which Steer()
 * gives as a share of full lock. Update first settles whether a finger holds the wheel, then moves
 * the angle towards zero if nothing does, and last writes it to the transform. Finger and pointer
 * share last_, so Grab must set that point before TurnTo measures from it.
 */
#include "platform/driving/SteeringWheelControl.h"

#include <cmath>

#include "platform/input/Input.h"
#include "platform/runtime/Time.h"
#include "platform/ui/RectTransform.h"

namespace cd {

CD_REGISTER(SteeringWheelControl)

namespace {

// The signed angle from a to b about the screen's normal, clockwise positive (screen y is up).
float ClockwiseDegrees(Vector2 a, Vector2 b) {
    const float cross = a.x * b.y - a.y * b.x;
    const float dot = a.x * b.x + a.y * b.y;
    // From up (0, 1) to right (1, 0) the cross is -1 and the dot 0, so atan2 gives -90 degrees and
    // the result is 90, clockwise.
    return -std::atan2(cross, dot) * Mathf::Rad2Deg;
}

} // namespace

void SteeringWheelControl::Reflect(Reflector<SteeringWheelControl>& r) {
    CD_FIELDS(r, maxAngle, returnSpeed, wheelAngle);
}

float SteeringWheelControl::Steer() const {
    return maxAngle > 0 ? Mathf::Clamp(wheelAngle / maxAngle, -1.0f, 1.0f) : 0;
}

Vector2 SteeringWheelControl::Centre() const {
    return RectTransform::ScreenRectOf(*gameObject()).center();
}

void SteeringWheelControl::Grab(Vector2 point) {
    last_ = point;
}

void SteeringWheelControl::TurnTo(Vector2 point) {
    const Vector2 centre = Centre();
    const float turn = ClockwiseDegrees(last_ - centre, point - centre);
    // Summing small turns from point to point lets the wheel go beyond half a turn, where a single
    // angle from the grab would jump at 180 degrees.
    wheelAngle = Mathf::Clamp(wheelAngle + turn, -maxAngle, maxAngle);
    last_ = point;
}

void SteeringWheelControl::FollowFinger() {
    const Rect rect = RectTransform::ScreenRectOf(*gameObject());
    if (finger_) {
        for (const Touch& touch : Input::touches()) {
            if (touch.fingerId != *finger_) {
                continue;
            }
            if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) {
                break;
            }
            TurnTo(touch.position);
            return;
        }
        // Reached when the finger has lifted or is missing from the list; the loop below may then
        // take a new touch in the same frame.
        finger_.reset();
    }
    for (const Touch& touch : Input::touches()) {
        if (touch.phase == TouchPhase::Began && rect.Contains(touch.position)) {
            finger_ = touch.fingerId;
            pointerHolds_ = false; // the same finger may also have arrived as the pointer
            Grab(touch.position);
            return;
        }
    }
}

void SteeringWheelControl::Update() {
    if (!IsInteractable()) {
        finger_.reset();
        pointerHolds_ = false;
    } else {
        FollowFinger();
    }
    if (!finger_ && !pointerHolds_) {
        wheelAngle = Mathf::MoveTowards(wheelAngle, 0, returnSpeed * Time::unscaledDeltaTime());
    }
    transform().set_localEulerAngles({0, 0, -wheelAngle});
}

// The pointer path serves a mouse; a finger is followed through the touch list instead.
void SteeringWheelControl::OnPointerDown(Vector2 point) {
    Selectable::OnPointerDown(point);
    // A finger that already holds the wheel keeps it, so a touch that also arrives as the pointer
    // does not turn it twice.
    if (!finger_) {
        pointerHolds_ = true;
        Grab(point);
    }
}

void SteeringWheelControl::OnDrag(Vector2 point) {
    if (pointerHolds_) {
        TurnTo(point);
    }
}

void SteeringWheelControl::OnPointerUp(Vector2 point, bool releasedOver) {
    Selectable::OnPointerUp(point, releasedOver);
    pointerHolds_ = false;
}

void SteeringWheelControl::OnDisable() {
    Selectable::OnDisable();
    finger_.reset();
    pointerHolds_ = false;
    wheelAngle = 0;
}

} // namespace cd

#pragma once

#include <optional>

#include "platform/ui/Selectable.h"

namespace cd {

// The on-screen steering wheel: a finger (or the pointer) that takes hold of it turns it about
// its centre; let go, it turns back to straight ahead. Full lock is `maxAngle` degrees of wheel.
class SteeringWheelControl : public Selectable {
    CD_COMPONENT(SteeringWheelControl, Selectable)
public:
    static void Reflect(Reflector<SteeringWheelControl>& r);

    float maxAngle = 200;    // degrees of wheel for full steering
    float returnSpeed = 500; // degrees a second back to the centre once let go
    float wheelAngle = 0;    // degrees, positive clockwise (steering right)

    // -1 full left .. 1 full right.
    float Steer() const;

    void Update() override;
    void OnPointerDown(Vector2 point) override;
    void OnDrag(Vector2 point) override;
    void OnPointerUp(Vector2 point, bool releasedOver) override;

protected:
    void OnDisable() override;

private:
    Vector2 Centre() const;
    void Grab(Vector2 point);
    void TurnTo(Vector2 point);
    void FollowFinger();

    std::optional<int> finger_; // the touch holding the wheel
    bool pointerHolds_ = false;
    Vector2 last_;
};

} // namespace cd

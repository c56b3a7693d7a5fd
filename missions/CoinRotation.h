#pragma once

#include "platform/runtime/Component.h"

namespace cd {

// Spins its object by `rotation` degrees every physics step about one world axis: the first
// of x, y, z that is set.
class CoinRotation : public Component {
    CD_COMPONENT(CoinRotation, Component)
public:
    float rotation = 0;
    bool x = false;
    bool y = false;
    bool z = false;

    static void Reflect(Reflector<CoinRotation>& r);
    void FixedUpdate() override;

private:
    void Spin(const Vector3& axis);

    // The turn of one step, kept: a city's worth of pickups spin every step by the same angle.
    Quaternion step_;
    Quaternion stepParent_;
    Vector3 stepAxis_;
    float stepDegrees_ = 0;
};

} // namespace cd

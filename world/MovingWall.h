#pragma once

#include "platform/runtime/Component.h"

namespace cd {

// A wall that shuttles from PointA to PointB and back, a run taking MoveSpeed seconds, on the
// clock of the whole game, and rests DelayAfterLoop seconds each time it is back at A. A wall
// with a kinematic body pushes what it meets.
class MovingWall : public Component {
    CD_COMPONENT(MovingWall, Component)
public:
    Ref<GameObject> PointA, PointB;
    float MoveSpeed = 0;
    float DelayAfterLoop = 0;
    Vector3 Pos_1, Pos_2;
    bool CanMove = false;
    float time = 0;

    static void Reflect(Reflector<MovingWall>& r);
    void Start() override;
    void FixedUpdate() override;

private:
    Task<> Delay();
};

} // namespace cd

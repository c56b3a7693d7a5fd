/*
 * Start reads the two end points once, so moving the markers later has no effect. FixedUpdate then
 * derives the wall's place from the game clock, and CanMove gates it: it is cleared on reaching A
 * and set again by the Delay coroutine.
 */
#include "world/MovingWall.h"

#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Time.h"

namespace cd {

void MovingWall::Reflect(Reflector<MovingWall>& r) {
    r.Field("PointA", &MovingWall::PointA)
        .Field("PointB", &MovingWall::PointB)
        .Field("MoveSpeed", &MovingWall::MoveSpeed)
        .Field("DelayAfterLoop", &MovingWall::DelayAfterLoop)
        .Field("Pos_1", &MovingWall::Pos_1)
        .Field("Pos_2", &MovingWall::Pos_2)
        .Field("CanMove", &MovingWall::CanMove)
        .Field("time", &MovingWall::time);
}

void MovingWall::Start() {
    if (PointA) {
        Pos_1 = PointA->transform().position();
    }
    if (PointB) {
        Pos_2 = PointB->transform().position();
    }
    CanMove = true;
}

void MovingWall::FixedUpdate() {
    // A run of no length has no phase: the wall stays where it stands.
    if (!CanMove || !(MoveSpeed > 0)) {
        return;
    }
    // With MoveSpeed 4 and a game time of 6 s this gives 1.5, which PingPong folds to 0.5: halfway
    // back from B to A.
    time = Time::time() / MoveSpeed;
    Vector3 place = Vector3::Lerp(Pos_1, Pos_2, Mathf::PingPong(time, 1));
    // MovePosition lets the physics engine see a kinematic body travel and push others; setting
    // the transform would merely teleport it.
    if (auto* body = GetComponent<Rigidbody>(); body && body->isKinematic) {
        body->MovePosition(place);
    } else {
        transform().set_position(place);
    }
    if (Vector3::Distance(place, Pos_1) <= 0.00001f) {
        CanMove = false;
        StartCoroutine(Delay());
    }
}

// FixedUpdate returns early while CanMove is false, so it cannot start a second rest during this
// one.
Task<> MovingWall::Delay() {
    co_await WaitForSeconds{DelayAfterLoop};
    CanMove = true;
}

CD_REGISTER(MovingWall)

} // namespace cd

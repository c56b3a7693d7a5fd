/*
 * Registers a car model's six body points and, on waking, makes that car the shared instance,
 * replacing whichever car held the place before it.
 */
#include "garage/GarageCar.h"

namespace cd {

void GarageCar::Reflect(Reflector<GarageCar>& r) {
    r.Field("Bonut_Pos", &GarageCar::Bonut_Pos)
        .Field("FrontRightDoor_Pos", &GarageCar::FrontRightDoor_Pos)
        .Field("Front_LeftDoor_Pos", &GarageCar::Front_LeftDoor_Pos)
        .Field("RareRightDoor_Pos", &GarageCar::RareRightDoor_Pos)
        .Field("RareLeftDoor_Pos", &GarageCar::RareLeftDoor_Pos)
        .Field("Trunk_Pos", &GarageCar::Trunk_Pos);
}

void GarageCar::Awake() {
    instance = this;
}

CD_REGISTER(GarageCar)

} // namespace cd

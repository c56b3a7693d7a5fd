/*
 * Sums up the frame times and destroys the object in the first Update where the sum exceeds
 * Time_To_Destroy; an equal sum leaves it alive.
 */
#include "world/AutoDestroy.h"

#include "platform/runtime/Runtime.h"
#include "platform/runtime/Time.h"

namespace cd {

void AutoDestroy::Reflect(Reflector<AutoDestroy>& r) {
    r.Field("Time_To_Destroy", &AutoDestroy::Time_To_Destroy).Field("time", &AutoDestroy::time);
}

void AutoDestroy::Update() {
    time += Time::deltaTime();
    if (Time_To_Destroy < time) {
        Destroy(gameObject());
    }
}

CD_REGISTER(AutoDestroy)

} // namespace cd

/*
 * Adds up frame times in t and destroys the object once the sum exceeds lifeTime; with lifeTime 0,
 * the first frame of nonzero length is enough.
 */
#include "world/ParticleDestroy.h"

#include "platform/runtime/Runtime.h"
#include "platform/runtime/Time.h"

namespace cd {

void ParticleDestroy::Reflect(Reflector<ParticleDestroy>& r) {
    r.Field("lifeTime", &ParticleDestroy::lifeTime).Field("t", &ParticleDestroy::t);
}

void ParticleDestroy::Update() {
    t += Time::deltaTime();
    if (lifeTime < t) {
        Destroy(gameObject());
    }
}

CD_REGISTER(ParticleDestroy)

} // namespace cd

#include "world/Runner.h"

#include "platform/runtime/Time.h"

namespace cd {

void Runner::Reflect(Reflector<Runner>& r) {
    r.Field("speed", &Runner::speed).Field("acceleration", &Runner::acceleration);
}

void Runner::Update() {
    if (speed < 1) {
        speed += acceleration * Time::deltaTime();
    }
    // Along its own forward axis: a runner turned to face along the road runs along it.
    transform().Translate(Vector3::forward() * speed, Space::Self);
}

CD_REGISTER(Runner)

} // namespace cd

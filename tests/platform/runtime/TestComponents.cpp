/*
 * Holds the journal shared by the test components, lists the fields and operations they expose by
 * name, and registers the component types.
 */
#include "tests/platform/runtime/TestComponents.h"

#include "platform/runtime/Runtime.h"

namespace cd::test {

std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

void Recorder::Reflect(Reflector<Recorder>& r) {
    CD_FIELDS(r, other, buddy, list, number);
    CD_OPS(r, Bump, Add);
}

void Gauge::Reflect(Reflector<Gauge>& r) {
    CD_FIELDS(r, needle, count);
    CD_OP(r, Bump);
}

void Wired::Reflect(Reflector<Wired>& r) {
    CD_REQUIRED_FIELDS(r, target);
    CD_FIELDS(r, level, gauge);
    CD_OPS(r, Raise);
}

// Counts and notes the call before acting on itself, so the update that destroys or hides the
// object is still recorded.
void Recorder::Update() {
    ++updates;
    Note("Update");
    if (destroySelfInUpdate) {
        Destroy(gameObject());
    }
    if (hideSelfInUpdate) {
        gameObject()->SetActive(false);
    }
}

CD_REGISTER(Recorder)
CD_REGISTER(LateOnly)
CD_REGISTER(Wired)

} // namespace cd::test

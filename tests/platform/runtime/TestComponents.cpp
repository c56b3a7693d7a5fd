#include "tests/platform/runtime/TestComponents.h"

#include "platform/runtime/Runtime.h"

namespace cd::test {

std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

void Recorder::Reflect(Reflector<Recorder>& r) {
    r.Field("other", &Recorder::other)
        .Field("buddy", &Recorder::buddy)
        .Field("list", &Recorder::list)
        .Field("number", &Recorder::number)
        .Op("Bump", &Recorder::Bump)
        .Op("Add", &Recorder::Add);
}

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

} // namespace cd::test

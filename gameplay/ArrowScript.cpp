/*
 * Hands its object to GameplayHandler as Arrow and then hides it, so something else must activate
 * it before it is seen.
 */
#include "gameplay/ArrowScript.h"

#include "gameplay/GameplayHandler.h"
#include "platform/runtime/Runtime.h"

namespace cd {
namespace {

StaticReset resetInstance([] { ArrowScript::instance.Reset(); });

} // namespace

void ArrowScript::Reflect(Reflector<ArrowScript>& r) {
    r.Field("target", &ArrowScript::target);
}

void ArrowScript::Start() {
    instance = this;
    if (GameplayHandler::instance) {
        GameplayHandler::instance->Arrow = gameObject();
    }
    gameObject()->SetActive(false);
}

void ArrowScript::Update() {
    // Without a target the arrow keeps its last rotation.
    if (target) {
        transform().LookAt(target->transform().position());
    }
}

CD_REGISTER(ArrowScript)

} // namespace cd

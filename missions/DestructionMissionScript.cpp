/*
 * Makes the root that woke last the shared instance, and registers a reset that clears this static
 * reference.
 */
#include "missions/DestructionMissionScript.h"

#include "platform/runtime/Runtime.h"

namespace cd {
namespace {

StaticReset resetInstance([] { DestructionMissionScript::instance.Reset(); });

} // namespace

void DestructionMissionScript::Reflect(Reflector<DestructionMissionScript>&) {}

void DestructionMissionScript::Awake() {
    instance = this;
}

CD_REGISTER(DestructionMissionScript)

} // namespace cd

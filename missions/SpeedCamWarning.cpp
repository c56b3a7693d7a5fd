/*
 * Registers a component type that has no fields or ops to reflect.
 */
#include "missions/SpeedCamWarning.h"

namespace cd {

void SpeedCamWarning::Reflect(Reflector<SpeedCamWarning>&) {}

CD_REGISTER(SpeedCamWarning)

} // namespace cd

/*
 * Marks its object at Start to survive scene loads.
 */
#include "menu/DontDestroy.h"

#include "platform/runtime/Runtime.h"

namespace cd {

void DontDestroy::Start() {
    DontDestroyOnLoad(gameObject());
}

CD_REGISTER(DontDestroy)

} // namespace cd

/*
 * Sends the OcrevaCameraLerping on the same object to index 2 when Space goes down, if there is
 * one.
 */
#include "garage/spacebar.h"

#include "garage/OcrevaCameraLerping.h"
#include "platform/input/Input.h"

namespace cd {

void spacebar::Update() {
    if (!Input::GetKeyDown("space")) {
        return;
    }
    if (OcrevaCameraLerping* camera = GetComponent<OcrevaCameraLerping>()) {
        camera->CameraLerp(2);
    }
}

CD_REGISTER(spacebar)

} // namespace cd

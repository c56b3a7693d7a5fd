/*
 * Polls the keyboard each frame and passes new presses to the OcrevaCameraLerping on the same
 * object; without one it does nothing.
 */
#include "garage/keys.h"

#include <string>

#include "garage/OcrevaCameraLerping.h"
#include "platform/input/Input.h"
#include "platform/runtime/Log.h"

namespace cd {

void keys::Update() {
    OcrevaCameraLerping* camera = GetComponent<OcrevaCameraLerping>();
    if (!camera) {
        return;
    }
    if (Input::GetKeyDown("d")) {
        camera->CameraLerpNext();
    }
    // A separate test, so D and A pressed in one frame both act, next first.
    if (Input::GetKeyDown("a")) {
        camera->CameraLerpPrev();
    }
    if (Input::GetKeyDown("space")) {
        Log::Info(std::to_string(camera->GetCurrentIndex()));
    }
}

CD_REGISTER(keys)

} // namespace cd

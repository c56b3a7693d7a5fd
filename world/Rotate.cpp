/*
 * Each FixedUpdate handles the wheel, then the drag, then eases the rotation towards its target.
 * xEuler and yEuler hold the angles settled by earlier drags, differenceX and differenceZ the
 * latest drag, and smoothY and smoothZ the eased values that are shown.
 */
#include "world/Rotate.h"

#include <algorithm>

#include "platform/input/Input.h"
#include "platform/runtime/Time.h"

namespace cd {

void Rotate::Reflect(Reflector<Rotate>& r) {
    r.Field("speed", &Rotate::speed)
        .Field("camera", &Rotate::camera)
        .Field("i", &Rotate::i)
        .Field("xEuler", &Rotate::xEuler)
        .Field("yEuler", &Rotate::yEuler)
        .Field("differenceX", &Rotate::differenceX)
        .Field("differenceZ", &Rotate::differenceZ)
        .Field("smoothY", &Rotate::smoothY)
        .Field("smoothZ", &Rotate::smoothZ)
        .Field("previous", &Rotate::previous);
}

void Rotate::Start() {
    Vector3 e = transform().eulerAngles();
    yEuler = e.y;
    xEuler = e.x;
    i = 0;
}

// i counts the steps taken inwards and stays within 0 to 8: the last step in is allowed at 7. Each
// step is a quarter of a unit.
void Rotate::Zoom() {
    float wheel = Input::GetAxis("Mouse ScrollWheel");
    if (!camera) {
        return;
    }
    Transform& cam = camera->transform();
    if (wheel < 0 && i > 0) {
        cam.set_position(cam.position() + transform().right() / 4);
        --i;
    } else if (wheel > 0 && i <= 7) {
        cam.set_position(cam.position() - transform().right() / 4);
        ++i;
    }
}

void Rotate::FixedUpdate() {
    Zoom();
    // A new press folds the last drag into the settled angles. With yEuler 30 and differenceX 12
    // the target was 42; now yEuler is 42 and the difference restarts from zero below, so nothing
    // jumps.
    if (Input::GetMouseButtonDown(1)) {
        previous = Input::mousePosition();
        xEuler -= differenceZ;
        yEuler += differenceX;
    }
    if (Input::GetMouseButton(1)) {
        Vector3 mouse = Input::mousePosition();
        // Five pixels of mouse travel make one degree, so a 50-pixel drag turns the object by 10.
        differenceX = (mouse.x - previous.x) / 5;
        differenceZ = (mouse.y - previous.y) / 5;
    }
    // The share of the remaining angle covered per step; the limit of 1 prevents overshooting at
    // high speeds.
    float t = std::clamp(Time::fixedDeltaTime() * speed, 0.0f, 1.0f);
    smoothY += (yEuler + differenceX - smoothY) * t;
    smoothZ += (xEuler - differenceZ - smoothZ) * t;
    transform().set_rotation(Quaternion::Euler(0, smoothY, std::clamp(smoothZ, -10.0f, 40.0f)));
}

CD_REGISTER(Rotate)

} // namespace cd

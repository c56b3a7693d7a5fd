#pragma once

#include "platform/runtime/Component.h"

namespace cd {

// A showcase orbit: the right mouse button drags the object round (yaw, and pitch held within
// -10..40 degrees), eased; the scroll wheel steps `camera` in and out along the object's right
// axis, at most 8 steps.
class Rotate : public Component {
    CD_COMPONENT(Rotate, Component)
public:
    float speed = 1;
    Ref<GameObject> camera;
    int i = 0;
    float xEuler = 0, yEuler = 0, differenceX = 0, differenceZ = 0, smoothY = 0, smoothZ = 0;
    Vector3 previous;

    static void Reflect(Reflector<Rotate>& r);
    void Start() override;
    void FixedUpdate() override;

private:
    void Zoom();
};

} // namespace cd

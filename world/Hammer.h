#pragma once

#include "platform/runtime/Component.h"

namespace cd {

// A pendulum hammer: after startDelay seconds it swings in to one extreme, angle degrees about
// its X axis, then swings between the two extremes with an angular frequency of speed.
class Hammer : public Component {
    CD_COMPONENT(Hammer, Component)
public:
    float angle = 90;
    float speed = 1.5f;
    float startDelay = 0;
    Quaternion qStart, qEnd;
    float startTime = 0;
    bool work = false;
    bool working = false;

    static void Reflect(Reflector<Hammer>& r);
    void Start() override;
    void FixedUpdate() override;

    void resetTimer() { startTime = 0; }

private:
    Task<> Begin();
    void SwingIn();
    void Swing();
};

} // namespace cd

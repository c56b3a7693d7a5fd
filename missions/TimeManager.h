#pragma once

#include "platform/runtime/Component.h"

namespace cd {

// The countdown to the next advertisement break during free driving: the text shows the
// steps left, the warning shows in the last five, and at the end a video advertisement is
// asked for and the countdown starts again with a longer period. It stands still without
// network access, during a mission and while game time stands still.
class TimeManager : public Component {
    CD_COMPONENT(TimeManager, Component)
public:
    Ref<GameObject> adsUI;
    Ref<GameObject> secondBox;
    int minuteCount = 1;
    int secondCount = 60;
    float milliCount = 10;
    bool timer = true;

    static void Reflect(Reflector<TimeManager>& r);
    void OnEnable() override;
    void Update() override;

private:
    Task<> Reset();
};

} // namespace cd

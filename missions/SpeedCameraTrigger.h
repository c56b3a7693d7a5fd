#pragma once

#include "platform/runtime/Component.h"
#include "platform/ui/Text.h"

namespace cd {

// A speed camera by the road: its sign shows the asked speed and the reward; the player car
// passing at or above the asked speed is paid once, then the camera is gone for the visit.
// A pass from 40 km/h up but too slow flashes and shows the failure banner.
class SpeedCameraTrigger : public Component {
    CD_COMPONENT(SpeedCameraTrigger, Component)
public:
    static constexpr int kLowestJudgedSpeed = 40;

    Ref<GameObject> Parent;
    Ref<Text> SpeedText;
    Ref<Text> RewardText;
    int reward = 0;
    int MaxSpeed = 0;
    int speed = 0;

    static void Reflect(Reflector<SpeedCameraTrigger>& r);
    void Awake() override;
    void OnTriggerEnter(Collider* other) override;

private:
    void Flash();
    void Pay();
    void ShowFailure();
};

} // namespace cd

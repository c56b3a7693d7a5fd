#pragma once

#include <string>
#include <vector>

#include "platform/runtime/Component.h"

namespace cd {

// A car's interchangeable wheel sets, switched by visibility: browsed with next and previous,
// kept with save.
class Wheels_Customization : public Component {
    CD_COMPONENT(Wheels_Customization, Component)
public:
    // The car created last, which is the shown car.
    static inline Ref<Wheels_Customization> instance;

    std::string carName;
    std::vector<Ref<GameObject>> FrontLeft, FrontRight, RareLeft, RareRight;
    int currentWheelsIndex = 0;
    int tempWheelsIndex = 0;

    static void Reflect(Reflector<Wheels_Customization>& r);
    void Awake() override;

    void CheckWheels();
    void SwaitchWeels_Next();
    void SwitchWeels_Previous();
    void SaveSelectedWheels();

    int SetCount() const { return static_cast<int>(FrontLeft.size()); }

private:
    void ShowSet(int set);
};

} // namespace cd

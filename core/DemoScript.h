#pragma once

#include <string>

#include "platform/runtime/Component.h"

namespace cd {

// A button that fades to a scene.
class DemoScript : public Component {
    CD_COMPONENT(DemoScript, Component)
public:
    std::string scene;
    Color loadToColor = Color::white();

    static void Reflect(Reflector<DemoScript>& r);
    void GoFade();
};

} // namespace cd

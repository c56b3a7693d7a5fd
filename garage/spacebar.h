#pragma once

#include "platform/runtime/Component.h"

namespace cd {

// Keyboard shortcut for the travelling camera beside it: Space travels to the paint viewpoint.
class spacebar : public Component {
    CD_COMPONENT(spacebar, Component)
public:
    void Update() override;
};

} // namespace cd

#pragma once

#include "platform/runtime/Component.h"

namespace cd {

// Keyboard travel for the travelling camera beside it: D next, A previous, Space logs where it is.
class keys : public Component {
    CD_COMPONENT(keys, Component)
public:
    void Update() override;
};

} // namespace cd

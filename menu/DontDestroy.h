#pragma once

#include "platform/runtime/Component.h"

namespace cd {

// Keeps its object through scene changes.
class DontDestroy : public Component {
    CD_COMPONENT(DontDestroy, Component)
public:
    void Start() override;
};

} // namespace cd

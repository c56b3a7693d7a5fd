#pragma once

#include "platform/runtime/Component.h"

namespace cd {

// Quality switches only: no labels, nothing stored.
class Test : public Component {
    CD_COMPONENT(Test, Component)
public:
    static void Reflect(Reflector<Test>& r);
    void Low();
    void Medium();
    void High();
    void Ultra();
};

} // namespace cd

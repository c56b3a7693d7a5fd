#pragma once

#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"

namespace cd {

// Marks a graphic as the one that shows whether a settings choice is chosen. The settings
// colour it (their own yellow for chosen, white for not); the painter reads that to draw every
// choice the same way, with a look that does not rest on telling colours apart.
class ChoiceMark : public Component {
    CD_COMPONENT(ChoiceMark, Component)
public:
    static void Reflect(Reflector<ChoiceMark>& r);

    // Whether a marking colour says "chosen": the settings' yellow does, white does not.
    static bool IsChosenColor(const Color& tint) { return tint.b < 0.5f; }
    // Whether the graphic on this object is marked chosen now.
    bool chosen() const;
};

} // namespace cd

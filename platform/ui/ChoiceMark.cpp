/*
 * Reads the chosen state back from the colour of the object's graphic; without a graphic the
 * answer is false.
 */
#include "platform/ui/ChoiceMark.h"

#include "platform/runtime/GameObject.h"
#include "platform/ui/Graphic.h"

namespace cd {

CD_REGISTER(ChoiceMark)

void ChoiceMark::Reflect(Reflector<ChoiceMark>&) {}

bool ChoiceMark::chosen() const {
    auto* graphic = GetComponent<Graphic>();
    return graphic && IsChosenColor(graphic->color);
}

} // namespace cd

/*
 * Registers the Text component and lists its fields for reflection.
 */
#include "platform/ui/Text.h"

namespace cd {

CD_REGISTER(Text)

void Text::Reflect(Reflector<Text>& r) {
    CD_FIELDS(r, text, fontSize, alignment, bold);
}

} // namespace cd

#include "platform/ui/Text.h"

namespace cd {

CD_REGISTER(Text)

void Text::Reflect(Reflector<Text>& r) {
    r.Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Field("alignment", &Text::alignment)
        .Field("bold", &Text::bold);
}

} // namespace cd

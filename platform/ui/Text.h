/*
 * Declares the label component as plain data on top of Graphic, with one enumeration for where the
 * text sits in its rectangle.
 */
#pragma once

#include <string>

#include "platform/ui/Graphic.h"

namespace cd {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
// Names stand in enumerator order, so a new anchor needs its name at the same position.
CD_ENUM_NAMES(TextAnchor, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
              "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight")

// A text label, drawn in the game's font inside its rectangle.
class Text : public Graphic {
    CD_COMPONENT(Text, Graphic)
public:
    std::string text;
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool bold = false;

    static void Reflect(Reflector<Text>& r);
};

} // namespace cd

#pragma once

#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/Ref.h"
#include "platform/ui/Rect.h"

namespace cd {

class Canvas;
class Selectable;

// Base of the drawn widgets. `color` is the widget's own tint, as scene data and the game set
// it. A button's state colours (highlighted, pressed, disabled) do not overwrite it: they
// multiply it when the widget is drawn, so a label marked yellow stays yellow in `color`.
class Graphic : public Component {
    CD_COMPONENT(Graphic, Component)
public:
    Color color = Color::white();
    // Whether the pointer can hit this widget; a hit widget takes the click from everything
    // below it, button or not.
    bool raycastTarget = true;

    static void Reflect(Reflector<Graphic>& r);

    // The colour to draw with: the tint, the state colour of the selectable that targets this
    // graphic, and the opacity of the groups above.
    Color DisplayedColor() const;
    Rect GetScreenRect() const;
    // The root canvas the widget is drawn on; null when it is not under a canvas.
    Canvas* canvas() const;

    // Set by a selectable that uses this graphic for its state colours.
    void SetTintSource(Selectable* source);

private:
    Ref<Selectable> tintSource_;
};

} // namespace cd

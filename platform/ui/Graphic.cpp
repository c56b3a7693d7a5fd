/*
 * Answers where a graphic is drawn, on which canvas and in what colour, looking through its object
 * and ancestors at each call. The colour is a product of the widget's own tint, its selectable's
 * state tint and the group opacity.
 */
#include "platform/ui/Graphic.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

namespace cd {

CD_REGISTER(Graphic)

void Graphic::Reflect(Reflector<Graphic>& r) {
    CD_FIELDS(r, color, raycastTarget);
}

Color Graphic::DisplayedColor() const {
    Color tint = Color::white();
    Selectable* source = tintSource_.get();
    // A source that was set explicitly wins over a selectable on the same object.
    if (!source) {
        source = GetComponent<Selectable>();
    }
    // A selectable that targets another graphic leaves this one's tint white, which changes
    // nothing in the product.
    if (source && source->graphic() == this) {
        tint = source->CurrentTint();
    }
    float groupAlpha = CanvasGroup::StateOf(*gameObject()).alpha;
    // Groups affect only the alpha: 0.8 under a white tint and a group opacity of 0.5 gives 0.4.
    return Color(color.r * tint.r, color.g * tint.g, color.b * tint.b,
                 color.a * tint.a * groupAlpha);
}

Rect Graphic::GetScreenRect() const {
    return RectTransform::ScreenRectOf(*gameObject());
}

Canvas* Graphic::canvas() const {
    Canvas* found = nullptr;
    for (Transform* t = &transform(); t; t = t->parent()) {
        if (Canvas* c = t->gameObject()->GetComponent<Canvas>()) {
            found = c;
        }
    }
    return found;
}

void Graphic::SetTintSource(Selectable* source) {
    tintSource_.Reset(source);
}

} // namespace cd

/*
 * Tracks hover, press and selection for a widget, turns them into one tint, and finds the
 * neighbour that a directional move leads to. The pointer callbacks set the hover and press flags,
 * while selection belongs to the current EventSystem and is looked up when needed. OnEnable makes
 * the widget its graphic's tint source, so an override has to call it as well.
 */
#include "platform/ui/Selectable.h"

#include "platform/runtime/Runtime.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"

namespace cd {
namespace {

Vector2 DirectionVector(MoveDirection direction) {
    switch (direction) {
    case MoveDirection::Left:
        return {-1, 0};
    case MoveDirection::Right:
        return {1, 0};
    case MoveDirection::Up:
        return {0, 1};
    case MoveDirection::Down:
        return {0, -1};
    }
    return {};
}

bool AllowsDirection(NavigationMode mode, MoveDirection direction) {
    bool horizontal = direction == MoveDirection::Left || direction == MoveDirection::Right;
    switch (mode) {
    case NavigationMode::None:
        return false;
    case NavigationMode::Horizontal:
        return horizontal;
    case NavigationMode::Vertical:
        return !horizontal;
    case NavigationMode::Automatic:
        return true;
    }
    return false;
}

// Scales alpha along with the colour channels, so a multiplier below 1 also makes the tint more
// transparent.
Color Times(const Color& c, float s) {
    return Color(c.r * s, c.g * s, c.b * s, c.a * s);
}

} // namespace

CD_REGISTER(Selectable)

void Selectable::Reflect(Reflector<Selectable>& r) {
    CD_FIELDS(r, interactable, targetGraphic, transition, normalColor, highlightedColor,
              pressedColor, selectedColor, disabledColor, colorMultiplier, navigation);
}

Graphic* Selectable::graphic() const {
    Graphic* target = targetGraphic.get();
    return target ? target : GetComponent<Graphic>();
}

void Selectable::OnEnable() {
    if (Graphic* target = graphic()) {
        target->SetTintSource(this);
    }
}

// Clears the pointer flags so that a widget disabled while pressed or hovered does not come back
// in that state. The selection is dropped only when this object holds it, which leaves another
// widget's selection alone.
void Selectable::OnDisable() {
    hovered_ = false;
    pressed_ = false;
    EventSystem* events = EventSystem::current();
    if (events && events->currentSelectedGameObject() == gameObject()) {
        events->SetSelectedGameObject(nullptr);
    }
}

void Selectable::SetTargetGraphic(Graphic* graphic) {
    targetGraphic.Reset(graphic);
    // An inactive or disabled widget registers later, in OnEnable.
    if (graphic && isActiveAndEnabled()) {
        graphic->SetTintSource(this);
    }
}

bool Selectable::IsInteractable() const {
    return interactable && isActiveAndEnabled() && CanvasGroup::StateOf(*gameObject()).interactable;
}

bool Selectable::IsSelected() const {
    EventSystem* events = EventSystem::current();
    return events && events->currentSelectedGameObject() == gameObject();
}

Color Selectable::CurrentTint() const {
    if (transition == Transition::None) {
        return Color::white();
    }
    const Color* state = &normalColor;
    // The order sets the precedence: a widget that is pressed, selected and hovered at once shows
    // pressedColor, and one that is not interactable shows disabledColor whatever its flags say.
    if (!IsInteractable()) {
        state = &disabledColor;
    } else if (pressed_) {
        state = &pressedColor;
    } else if (IsSelected()) {
        state = &selectedColor;
    } else if (hovered_) {
        state = &highlightedColor;
    }
    return Times(*state, colorMultiplier);
}

void Selectable::Select() {
    if (EventSystem* events = EventSystem::current()) {
        events->SetSelectedGameObject(gameObject());
    }
}

std::vector<Selectable*> Selectable::AllUsable() {
    std::vector<Selectable*> out;
    for (Selectable* s : FindObjectsOfType<Selectable>()) {
        if (s->IsInteractable()) {
            out.push_back(s);
        }
    }
    return out;
}

Selectable* Selectable::FindSelectable(MoveDirection direction) const {
    if (!AllowsDirection(navigation, direction)) {
        return nullptr;
    }
    Vector2 dir = DirectionVector(direction);
    Vector2 from = RectTransform::ScreenRectOf(*gameObject()).center();
    Selectable* best = nullptr;
    float bestScore = 0;
    for (Selectable* other : AllUsable()) {
        // Only None keeps a candidate out. Its other modes limit moves away from it, so an Up move
        // may still land on a Horizontal widget.
        if (other == this || other->navigation == NavigationMode::None) {
            continue;
        }
        Vector2 to = RectTransform::ScreenRectOf(*other->gameObject()).center() - from;
        float along = dir.x * to.x + dir.y * to.y;
        float distanceSquared = to.x * to.x + to.y * to.y;
        // Drops widgets behind or exactly sideways, and those with the same centre, which would
        // divide by zero below.
        if (along <= 0 || distanceSquared <= 0) {
            continue;
        }
        // Favours near widgets straight ahead: the cosine to the direction over the distance.
        float score = along / distanceSquared;
        // Moving right, offsets (100, 0) and (50, 50) score 100 / 10000 and 50 / 5000, both 0.01.
        // The strict comparison then keeps the one that comes first in AllUsable.
        if (score > bestScore) {
            bestScore = score;
            best = other;
        }
    }
    return best;
}

} // namespace cd

#pragma once

#include <vector>

#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/Ref.h"
#include "platform/ui/Graphic.h"

namespace cd {

enum class Transition { None, ColorTint };
CD_ENUM_NAMES(Transition, "None", "ColorTint")

enum class NavigationMode { None, Horizontal, Vertical, Automatic };
CD_ENUM_NAMES(NavigationMode, "None", "Horizontal", "Vertical", "Automatic")

enum class MoveDirection { Left, Up, Right, Down };
CD_ENUM_NAMES(MoveDirection, "Left", "Up", "Right", "Down")

// Base of the widgets the player operates: buttons, toggles, sliders. It follows the pointer
// and the selection, and shows its state (normal, highlighted, pressed, selected, disabled)
// by tinting its target graphic, which defaults to the graphic on its own object.
//
// A selectable is usable when it is interactable, active and enabled, and every canvas group
// above it is interactable.
class Selectable : public Component {
    CD_COMPONENT(Selectable, Component)
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;
    Transition transition = Transition::ColorTint;
    Color normalColor = Color::white();
    Color highlightedColor = Color::FromBytes(245, 245, 245);
    Color pressedColor = Color::FromBytes(200, 200, 200);
    Color selectedColor = Color::FromBytes(245, 245, 245);
    Color disabledColor = Color::FromBytes(200, 200, 200, 128);
    float colorMultiplier = 1;
    NavigationMode navigation = NavigationMode::Automatic;

    static void Reflect(Reflector<Selectable>& r);

    bool IsInteractable() const;
    // The state colour its target graphic is multiplied by.
    Color CurrentTint() const;
    bool IsPressed() const { return pressed_; }
    bool IsHighlighted() const { return hovered_; }
    bool IsSelected() const;

    // Makes this the event system's selected object.
    void Select();
    // The nearest usable selectable in that direction on screen, or null.
    Selectable* FindSelectable(MoveDirection direction) const;
    void SetTargetGraphic(Graphic* graphic);
    // The graphic it tints: targetGraphic, or else the graphic on its own object.
    Graphic* graphic() const;

    // Events from the event system; screen points in pixels.
    virtual void OnPointerEnter() { hovered_ = true; }
    virtual void OnPointerExit() { hovered_ = false; }
    virtual void OnPointerDown(Vector2 /*point*/) { pressed_ = true; }
    // `releasedOver` is true when the pointer goes up over this widget.
    virtual void OnPointerUp(Vector2 /*point*/, bool /*releasedOver*/) { pressed_ = false; }
    virtual void OnDrag(Vector2 /*point*/) {}
    virtual void OnSubmit() {}
    // True when the widget used the move itself (a slider changing its value).
    virtual bool OnMove(MoveDirection /*direction*/) { return false; }

    // Every usable selectable in the scene, in scene order.
    static std::vector<Selectable*> AllUsable();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    bool hovered_ = false;
    bool pressed_ = false;
};

} // namespace cd

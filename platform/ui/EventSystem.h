#pragma once

#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/Ref.h"
#include "platform/ui/Selectable.h"

namespace cd {

// Delivers the pointer and the keyboard or gamepad to the widgets, and holds the selected
// widget. A press goes to the selectable above the topmost raycast target under the pointer
// (WidgetTree); a covering panel takes it even when it is no button. A release over the same
// selectable clicks it. Arrow keys move the selection to the nearest selectable on screen in
// that direction, and "Submit" presses the selected one.
//
// Each frame it reads the pointer and keys from Input; scenario scripts and tests call the
// pointer operations directly (UiInput).
class EventSystem : public Component {
    CD_COMPONENT(EventSystem, Component)
public:
    Ref<GameObject> firstSelectedGameObject;
    bool sendNavigationEvents = true;

    static void Reflect(Reflector<EventSystem>& r);

    // The event system in use: the one enabled last.
    static EventSystem* current();

    GameObject* currentSelectedGameObject() const { return selected_.get(); }
    void SetSelectedGameObject(GameObject* object);

    // The selectable a press at this point would reach, if any; `hit` receives the topmost
    // raycast target there.
    static Selectable* SelectableAt(Vector2 screenPoint, Graphic** hit = nullptr);
    bool IsPointerOverGameObject() const;

    void PointerMove(Vector2 screenPoint);
    void PointerDown(Vector2 screenPoint);
    void PointerUp(Vector2 screenPoint);
    // True when the selection moved or the selected widget used the move.
    bool Move(MoveDirection direction);
    // Presses the selected widget; false when nothing usable is selected.
    bool Submit();

    void Update() override;
    ~EventSystem() override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void ReadPointer();
    void ReadNavigation();
    void SetHovered(Selectable* hovered);

    Ref<GameObject> selected_;
    Ref<Selectable> pressed_;
    Ref<Selectable> hovered_;
    Vector2 lastPointer_;
    bool pointerSeen_ = false;
};

} // namespace cd

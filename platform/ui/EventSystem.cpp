/*
 * Turns each frame's pointer and key state into calls on the widgets. Update() reads the pointer
 * before the keys, so a click can change the selection that a key press in the same frame then
 * acts on. Three references carry over between frames: the selected object, the pressed selectable
 * and the hovered one. A press on a usable widget sets all three, and the release goes to the
 * pressed widget wherever the pointer is by then.
 */
#include "platform/ui/EventSystem.h"

#include "platform/input/Input.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/WidgetTree.h"

namespace cd {
namespace {

EventSystem* currentSystem = nullptr;

Vector2 PointerPosition() {
    Vector3 p = Input::mousePosition();
    return {p.x, p.y};
}

} // namespace

CD_REGISTER(EventSystem)

void EventSystem::Reflect(Reflector<EventSystem>& r) {
    CD_FIELDS(r, firstSelectedGameObject, sendNavigationEvents);
}

EventSystem* EventSystem::current() {
    return currentSystem;
}

void EventSystem::OnEnable() {
    currentSystem = this;
    // OnDisable() leaves the selection alone, so enabling again keeps it, and the first object
    // serves only when nothing is selected.
    if (!selected_ && firstSelectedGameObject) {
        SetSelectedGameObject(firstSelectedGameObject.get());
    }
    lastPointer_ = PointerPosition();
    // A mouse already present counts as seen, so hovering starts only once it moves or presses.
    pointerSeen_ = Input::mousePresent();
}

void EventSystem::OnDisable() {
    if (currentSystem == this) {
        currentSystem = nullptr;
        for (EventSystem* other : FindObjectsOfType<EventSystem>()) {
            if (other != this && other->isActiveAndEnabled()) {
                // With several candidates, the last one the search returns takes over.
                currentSystem = other;
            }
        }
    }
    // Forgets a press in progress, so its later release clicks nothing.
    pressed_.Reset();
    SetHovered(nullptr);
}

EventSystem::~EventSystem() {
    // currentSystem is a plain pointer and would dangle if the object went away while still
    // current.
    if (currentSystem == this) {
        currentSystem = nullptr;
    }
}

void EventSystem::SetSelectedGameObject(GameObject* object) {
    selected_.Reset(object);
}

Selectable* EventSystem::SelectableAt(Vector2 screenPoint, Graphic** hit) {
    Graphic* top = WidgetTree::RaycastTopmost(screenPoint);
    if (hit) {
        *hit = top;
    }
    return top ? top->gameObject()->GetComponentInParent<Selectable>() : nullptr;
}

bool EventSystem::IsPointerOverGameObject() const {
    return WidgetTree::RaycastTopmost(PointerPosition()) != nullptr;
}

// Sends the exit before the enter, and nothing when the widget is unchanged, so callers may pass
// the same one repeatedly.
void EventSystem::SetHovered(Selectable* hovered) {
    Selectable* before = hovered_.get();
    if (before == hovered) {
        return;
    }
    if (before) {
        before->OnPointerExit();
    }
    hovered_.Reset(hovered);
    if (hovered) {
        hovered->OnPointerEnter();
    }
}

void EventSystem::PointerMove(Vector2 screenPoint) {
    SetHovered(SelectableAt(screenPoint));
    // Drags follow the pressed widget even after the pointer has left it.
    if (Selectable* pressed = pressed_.get()) {
        pressed->OnDrag(screenPoint);
    }
}

void EventSystem::PointerDown(Vector2 screenPoint) {
    Selectable* target = SelectableAt(screenPoint);
    SetHovered(target);
    // A press on anything but a usable widget clears the selection, as on a touch screen.
    if (!target || !target->IsInteractable()) {
        pressed_.Reset();
        SetSelectedGameObject(nullptr);
        return;
    }
    pressed_.Reset(target);
    SetSelectedGameObject(target->gameObject());
    target->OnPointerDown(screenPoint);
}

void EventSystem::PointerUp(Vector2 screenPoint) {
    Selectable* pressed = pressed_.get();
    // Cleared before the callback, so a click listener that calls back into the event system finds
    // no press in progress.
    pressed_.Reset();
    if (!pressed) {
        return;
    }
    // The hit test is repeated at the release point: a press that slid off the widget, or is now
    // covered by another target, still gets its release but with releasedOver false.
    pressed->OnPointerUp(screenPoint, SelectableAt(screenPoint) == pressed);
}

bool EventSystem::Move(MoveDirection direction) {
    GameObject* object = selected_.get();
    Selectable* from = object ? object->GetComponent<Selectable>() : nullptr;
    // With nothing usable selected the arrows do nothing; they do not pick a first widget.
    if (!from || !from->IsInteractable()) {
        return false;
    }
    // The widget gets first use of the move; only when it declines does the selection look for a
    // neighbour.
    if (from->OnMove(direction)) {
        return true;
    }
    Selectable* next = from->FindSelectable(direction);
    if (!next) {
        return false;
    }
    SetSelectedGameObject(next->gameObject());
    return true;
}

bool EventSystem::Submit() {
    GameObject* object = selected_.get();
    Selectable* target = object ? object->GetComponent<Selectable>() : nullptr;
    if (!target || !target->IsInteractable()) {
        return false;
    }
    target->OnSubmit();
    return true;
}

void EventSystem::Update() {
    ReadPointer();
    if (sendNavigationEvents) {
        ReadNavigation();
    }
}

void EventSystem::ReadPointer() {
    if (!Input::mousePresent()) {
        return;
    }
    Vector2 pointer = PointerPosition();
    // A resting pointer sends no moves, so a widget that appears beneath it is not hovered until
    // the pointer moves or presses.
    if (!pointerSeen_ || !(pointer == lastPointer_)) {
        PointerMove(pointer);
    }
    pointerSeen_ = true;
    lastPointer_ = pointer;
    // Down comes before up, so a press and release within one frame can still click.
    if (Input::GetMouseButtonDown(0)) {
        PointerDown(pointer);
    }
    if (Input::GetMouseButtonUp(0)) {
        PointerUp(pointer);
    }
}

void EventSystem::ReadNavigation() {
    // Keys only: the "Horizontal" axis also carries on-screen steering, which must not move
    // the selection.
    static const std::pair<const char*, MoveDirection> keys[] = {{"left", MoveDirection::Left},
                                                                 {"right", MoveDirection::Right},
                                                                 {"up", MoveDirection::Up},
                                                                 {"down", MoveDirection::Down}};
    // Each key is tested on its own: left and up in one frame make two moves, left first. Submit
    // follows, so it presses the widget the moves ended on.
    for (const auto& [key, direction] : keys) {
        if (Input::GetKeyDown(key)) {
            Move(direction);
        }
    }
    if (Input::GetButtonDown("Submit")) {
        Submit();
    }
}

} // namespace cd

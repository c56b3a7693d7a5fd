/*
 * Sends a click through the event system as a press and a release at one screen point, and puts
 * any failure into words. The PointerClick overloads go from object to selectable, check its state
 * and what lies at its centre, and then hand that point to ClickAt. ClickAt sends both events
 * whenever an EventSystem is current, even where it goes on to report a failure.
 */
#include "platform/ui/UiInput.h"

#include "platform/runtime/GameObject.h"
#include "platform/runtime/ValueType.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"

namespace cd {
namespace {

// Returns false so that callers can fail in one return statement; a null reason just drops the
// text.
bool Fail(std::string* reason, std::string text) {
    if (reason) {
        *reason = std::move(text);
    }
    return false;
}

std::string PointText(Vector2 p) {
    // Appended rather than added: GCC 12 at -O3 takes "(" + text for overlapping copies.
    return std::string("(")
        .append(detail::FloatText(p.x))
        .append(", ")
        .append(detail::FloatText(p.y))
        .append(")");
}

// The upper bounds are exclusive: at a width of 1280, x = 1279.5 is on screen and 1280 is not.
bool OnScreen(Vector2 p) {
    return p.x >= 0 && p.y >= 0 && p.x < static_cast<float>(Screen::width()) &&
           p.y < static_cast<float>(Screen::height());
}

} // namespace

bool UiInput::ClickAt(Vector2 screenPoint, std::string* reason) {
    EventSystem* events = EventSystem::current();
    if (!events) {
        return Fail(reason, "no EventSystem is active, so the pointer reaches no widget");
    }
    Graphic* hit = nullptr;
    // `hit` tells an empty spot from a graphic that belongs to no selectable, which get different
    // messages below.
    Selectable* target = EventSystem::SelectableAt(screenPoint, &hit);
    // Judged before the press: a button may hide its own panel when clicked.
    bool usable = target && target->IsInteractable();
    // Copied before the events go out, because a click handler may destroy the target.
    std::string targetPath = target ? target->gameObject()->Path() : "";
    events->PointerDown(screenPoint);
    events->PointerUp(screenPoint);
    if (!hit) {
        return Fail(reason, "no widget under the pointer at " + PointText(screenPoint));
    }
    if (!target) {
        return Fail(reason, hit->gameObject()->Path() + " is under the pointer at " +
                                PointText(screenPoint) + " and takes no clicks");
    }
    if (!usable) {
        return Fail(reason, targetPath + " is not interactable");
    }
    return true;
}

bool UiInput::PointerClick(Selectable* target, std::string* reason) {
    if (!target || !target->IsAlive()) {
        return Fail(reason, "the widget does not exist");
    }
    const std::string path = target->gameObject()->Path();
    if (!target->gameObject()->activeInHierarchy()) {
        return Fail(reason, path + " is inactive");
    }
    if (!target->enabled()) {
        return Fail(reason, path + "'s " + target->Type().name + " is disabled");
    }
    if (!target->IsInteractable()) {
        // The active and enabled checks have already passed, so if the widget's own flag is set,
        // only a CanvasGroup can be the cause.
        return Fail(reason, target->interactable
                                ? path + " is not interactable: a CanvasGroup above it is not"
                                : path + " is not interactable");
    }
    Vector2 centre = RectTransform::ScreenRectOf(*target->gameObject()).center();
    if (!OnScreen(centre)) {
        return Fail(reason, path + " is off screen, its centre at " + PointText(centre));
    }
    Graphic* hit = nullptr;
    Selectable* reached = EventSystem::SelectableAt(centre, &hit);
    if (!hit) {
        return Fail(reason, path + " has no raycast target at its centre " + PointText(centre));
    }
    // `reached` is null when the topmost graphic has no selectable, so a plain image in front
    // counts as a cover too.
    if (reached != target) {
        return Fail(reason, path + " is covered by " + hit->gameObject()->Path());
    }
    return ClickAt(centre, reason);
}

bool UiInput::PointerClick(GameObject* target, std::string* reason) {
    if (!target || !target->IsAlive()) {
        return Fail(reason, "the object does not exist");
    }
    // Having found the selectable, the other overload does the remaining checks.
    Selectable* selectable = target->GetComponent<Selectable>();
    if (!selectable) {
        return Fail(reason, target->Path() + " has no button or other selectable");
    }
    return PointerClick(selectable, reason);
}

} // namespace cd

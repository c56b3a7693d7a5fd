/*
 * Works out which widget a key press is meant for and acts on it through the UI's own selection
 * and click calls. Focus moves only among widgets that a press at their centre would hit, and that
 * list is rebuilt at each key, so nothing is remembered between calls. The back key instead ranks
 * usable buttons by object name and clicks the best one. The camera key steps the current driving
 * camera through its modes.
 */
#include "platform/desktop/PlayerKeys.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

#include "platform/driving/DrivingCamera.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/ValueType.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiInput.h"

namespace cd {
namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// `name` must already be in lower case. The whole rest has to match, so "backbutton" and "back"
// pass for "back" while "background" does not.
bool NamedAs(const std::string& name, std::string_view word) {
    if (name.rfind(word, 0) != 0) {
        return false;
    }
    std::string_view rest = std::string_view(name).substr(word.size());
    return rest.empty() || rest == "button" || rest == "btn";
}

// The widgets a press at their centre would reach: the ones not covered by another panel.
std::vector<Selectable*> Reachable() {
    std::vector<Selectable*> out;
    for (Selectable* selectable : Selectable::AllUsable()) {
        Vector2 centre = RectTransform::ScreenRectOf(*selectable->gameObject()).center();
        if (EventSystem::SelectableAt(centre) == selectable) {
            out.push_back(selectable);
        }
    }
    return out;
}

// A selected object that has been switched off, or whose widget cannot be used now, counts as no
// focus, so the next key picks a new widget.
Selectable* Focused(EventSystem& events) {
    GameObject* object = events.currentSelectedGameObject();
    Selectable* selectable = object ? object->GetComponent<Selectable>() : nullptr;
    return selectable && selectable->IsInteractable() && object->activeInHierarchy() ? selectable
                                                                                     : nullptr;
}

} // namespace

bool PlayerKeys::EnsureFocus() {
    EventSystem* events = EventSystem::current();
    // True without an event system as well: there is nothing to focus, so the key is not used up.
    // `CycleFocus` therefore tests for the event system itself.
    if (!events || Focused(*events)) {
        return true;
    }
    std::vector<Selectable*> reachable = Reachable();
    if (!reachable.empty()) {
        events->SetSelectedGameObject(reachable.front()->gameObject());
    }
    return false;
}

void PlayerKeys::CycleFocus(bool backwards) {
    EventSystem* events = EventSystem::current();
    if (!events || !EnsureFocus()) {
        return;
    }
    std::vector<Selectable*> reachable = Reachable();
    if (reachable.empty()) {
        return;
    }
    auto at = std::find(reachable.begin(), reachable.end(), Focused(*events));
    // A focused widget that is now covered is not in the list and counts as the first, so going
    // forwards lands on the second.
    size_t index = at == reachable.end() ? 0 : static_cast<size_t>(at - reachable.begin());
    size_t count = reachable.size();
    // `count` is added before the subtraction because the index is unsigned: going back from 0 of
    // 3 gives (0 + 3 - 1) % 3 = 2.
    size_t next = backwards ? (index + count - 1) % count : (index + 1) % count;
    events->SetSelectedGameObject(reachable[next]->gameObject());
}

int PlayerKeys::BackRank(std::string_view objectName) {
    static constexpr std::array<std::string_view, 6> closing = {"back",  "close",  "no",
                                                                "later", "cancel", "resume"};
    static constexpr std::array<std::string_view, 3> leaving = {"exit", "quit", "pause"};
    std::string name = Lower(objectName);
    for (std::string_view word : closing) {
        if (NamedAs(name, word)) {
            return 2;
        }
    }
    for (std::string_view word : leaving) {
        if (NamedAs(name, word)) {
            return 1;
        }
    }
    return 0;
}

Selectable* PlayerKeys::BackButton() {
    Selectable* best = nullptr;
    int bestRank = 0;
    // Scene order is drawing order: a later button of the same rank lies on top.
    for (Selectable* selectable : Selectable::AllUsable()) {
        if (!dynamic_cast<Button*>(selectable)) {
            continue;
        }
        int rank = BackRank(selectable->gameObject()->name());
        // Among Quit, Close and Pause in scene order the ranks are 1, 2 and 1, so Close is kept: a
        // later button replaces the best only at an equal or higher rank.
        if (rank > 0 && rank >= bestRank) {
            best = selectable;
            bestRank = rank;
        }
    }
    return best;
}

bool PlayerKeys::PressBack(std::string& what) {
    Selectable* button = BackButton();
    if (!button) {
        what = "no back button on this screen";
        return false;
    }
    what = button->gameObject()->Path();
    std::string reason;
    // The best button may still lie under a panel; the click then fails and its reason replaces
    // the path in `what`.
    if (!UiInput::PointerClick(button, &reason)) {
        what = reason;
        return false;
    }
    return true;
}

bool PlayerKeys::CycleCamera(std::string& what) {
    DrivingCamera* camera = DrivingCamera::Current();
    if (!camera || !camera->isActiveAndEnabled()) {
        what = "no driving camera";
        return false;
    }
    DrivingCameraMode next = camera->mode == DrivingCameraMode::Chase ? DrivingCameraMode::Fixed
                             : camera->mode == DrivingCameraMode::Fixed
                                 ? DrivingCameraMode::Cinematic
                                 : DrivingCameraMode::Chase;
    camera->SetMode(next);
    // The enum's value is the index into its names, so the names must stand in value order,
    // starting from zero.
    what = EnumNamesOf(next)[static_cast<size_t>(next)];
    return true;
}

} // namespace cd

#pragma once

#include <string>
#include <vector>

#include "platform/runtime/Runtime.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"

namespace cd::test {

// A 1280x720 screen with an event system and helpers that place widgets in pixels.
class UiTestScene {
public:
    UiTestScene() {
        Screen::SetResolution(1280, 720);
        runtime.CreateObject("EventSystem")->AddComponent<EventSystem>();
    }
    // Tests that resize the window leave the headless default behind for the tests after them.
    ~UiTestScene() { Screen::SetResolution(1280, 720); }

    GameObject* AddCanvas(const std::string& name, int sortOrder = 0) {
        GameObject* object = runtime.CreateObject(name);
        object->AddComponent<Canvas>()->sortOrder = sortOrder;
        return object;
    }

    // A widget with its lower-left corner at (x, y) pixels of its parent.
    GameObject* AddRect(GameObject* parent, const std::string& name, Rect r) {
        GameObject* object = runtime.CreateObject(name, &parent->transform());
        auto* rect = object->AddComponent<RectTransform>();
        rect->anchorMin = rect->anchorMax = rect->pivot = {0, 0};
        rect->anchoredPosition = {r.x, r.y};
        rect->sizeDelta = {r.width, r.height};
        return object;
    }

    GameObject* AddPanel(GameObject* parent, const std::string& name, Rect r) {
        GameObject* object = AddRect(parent, name, r);
        object->AddComponent<Image>();
        return object;
    }

    Button* AddButton(GameObject* parent, const std::string& name, Rect r) {
        GameObject* object = AddPanel(parent, name, r);
        auto* button = object->AddComponent<Button>();
        button->onClick.AddListener([this, name] { clicks.push_back(name); });
        return button;
    }

    Runtime runtime;
    std::vector<std::string> clicks;
};

} // namespace cd::test

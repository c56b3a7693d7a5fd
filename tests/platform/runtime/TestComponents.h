#pragma once

#include <string>
#include <vector>

#include "platform/runtime/Component.h"

namespace cd::test {

// Every callback appends "<object>.<Callback>" to one shared journal.
std::vector<std::string>& Journal();

class Recorder : public Component {
    CD_COMPONENT(Recorder, Component)
public:
    static void Reflect(Reflector<Recorder>& r);
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void OnDisable() override { Note("OnDisable"); }
    void Start() override { Note("Start"); }
    void Update() override;
    void LateUpdate() override { Note("LateUpdate"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void OnDestroy() override { Note("OnDestroy"); }

    // Scripted behaviour inside Update, so tests can act from within a callback.
    bool destroySelfInUpdate = false;
    bool hideSelfInUpdate = false;
    int updates = 0;
    Ref<GameObject> other;
    Ref<Recorder> buddy;
    std::vector<Ref<GameObject>> list;
    int number = 0;
    void Bump() { ++number; }
    void Add(int amount) { number += amount; }

private:
    void Note(const char* what) { Journal().push_back(gameObject()->name() + "." + what); }
};

class LateOnly : public Component {
    CD_COMPONENT(LateOnly, Component)
public:
    void Update() override { Journal().push_back(gameObject()->name() + ".LateOnly.Update"); }
};

} // namespace cd::test

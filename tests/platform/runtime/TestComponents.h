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

// A plain struct reflected as a value, with a reference inside and an operation.
struct Gauge {
    Ref<GameObject> needle;
    int count = 0;
    void Bump() { ++count; }
    static void Reflect(Reflector<Gauge>& r);
};

// Declared with the short forms; `target` must be filled by the file.
class Wired : public Component {
    CD_COMPONENT(Wired, Component)
public:
    static void Reflect(Reflector<Wired>& r);
    Ref<GameObject> target;
    float level = 0;
    Gauge gauge;
    void Raise(int by) { level += static_cast<float>(by); }
};

class LateOnly : public Component {
    CD_COMPONENT(LateOnly, Component)
public:
    void Update() override { Journal().push_back(gameObject()->name() + ".LateOnly.Update"); }
};

} // namespace cd::test

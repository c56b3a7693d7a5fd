#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/GameObject.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/ValueType.h"

namespace cd {

// A call of an operation by name, stored in scene data:
//   {"target": "/Canvas/Menu", "call": "MainMenuHandler.Play", "arg": 1}
// The component is the first of that type on the target object.
struct Binding {
    Ref<GameObject> target;
    std::string component;
    std::string operation;
    OpArg arg;

    // Logs an error naming the binding when the target, component or operation is missing.
    void Invoke() const;
};

// The listeners of a button click or animation event: bindings from scene data, then
// listeners added in code, in the order they were added.
class Event {
public:
    std::vector<Binding> bindings;

    void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
    void RemoveAllListeners() { listeners_.clear(); }
    void Invoke() const;
    size_t ListenerCount() const { return bindings.size() + listeners_.size(); }

private:
    std::vector<std::function<void()>> listeners_;
};

template <> struct ValueTraits<Binding> {
    static constexpr bool kReference = true;
    static std::string Name() { return "Binding"; }
    static bool IsEmpty(const Binding& b) { return !b.target; }
    static void FromJson(Binding& d, const Json& j, LoadContext& c);
    static std::string ToText(const Binding& b);
    static bool FromText(Binding&, std::string_view, std::string& e) {
        e = "bindings are set in scene data";
        return false;
    }
    static void Copy(Binding& dst, const Binding& src, const CloneMap& remap);
};

template <> struct ValueTraits<Event> {
    static constexpr bool kReference = true;
    static std::string Name() { return "Event"; }
    static bool IsEmpty(const Event& e) { return e.ListenerCount() == 0; }
    static void FromJson(Event& d, const Json& j, LoadContext& c) {
        ValueTraits<std::vector<Binding>>::FromJson(d.bindings, j, c);
    }
    static std::string ToText(const Event& e) {
        return ValueTraits<std::vector<Binding>>::ToText(e.bindings);
    }
    static bool FromText(Event&, std::string_view, std::string& e) {
        e = "events are set in scene data";
        return false;
    }
    static void Copy(Event& dst, const Event& src, const CloneMap& remap) {
        ValueTraits<std::vector<Binding>>::Copy(dst.bindings, src.bindings, remap);
    }
};

} // namespace cd

/*
 * Turns a call named in scene data into a call on a live component. FromJson splits and checks the
 * names at load time, then leaves the target's component check until the path resolves. Invoke
 * looks type, component and operation up afresh on each call, so it holds no component pointer
 * that could go stale. Event runs its bindings first, then its code listeners, all inside one
 * commit scope.
 */
#include "platform/runtime/Binding.h"

#include "platform/runtime/CommitScope.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/Log.h"

namespace cd {

void Binding::Invoke() const {
    GameObject* object = target.get();
    std::string what = component + "." + operation;
    if (!object) {
        Log::Error("A binding to " + what + " has no target object (destroyed or unset)");
        return;
    }
    const TypeInfo* type = TypeRegistry::Find(component);
    // An unknown type leaves both lookups null, so the single test below covers a missing type,
    // component or operation.
    Component* c = type ? object->GetComponent(*type) : nullptr;
    const OpInfo* op = type ? type->FindOp(operation) : nullptr;
    if (!c || !op) {
        Log::Error("A binding calls " + what + ", which " + object->Path() + " does not have");
        return;
    }
    // Nested inside Event::Invoke this only raises the depth, and the commit waits for the
    // outermost scope. A binding invoked alone commits here.
    CommitScope scope;
    op->call(c, arg);
}

void Event::Invoke() const {
    // Copies, so a listener may change the listeners it belongs to.
    auto bindingsNow = bindings;
    auto listenersNow = listeners_;
    // One press is one event: every binding's and listener's writes land together.
    CommitScope scope;
    for (const Binding& b : bindingsNow) {
        b.Invoke();
    }
    for (const auto& listener : listenersNow) {
        listener();
    }
}

void ValueTraits<Binding>::FromJson(Binding& d, const Json& j, LoadContext& c) {
    const Json* callValue = JsonMember(j, "call");
    if (!callValue || !callValue->is_string()) {
        c.Fail("a binding is {\"target\": PATH, \"call\": \"Type.Operation\", \"arg\": VALUE}");
        return;
    }
    std::string call = callValue->get<std::string>();
    // Splits at the first dot: "MainMenuHandler.Play" gives component "MainMenuHandler" and
    // operation "Play".
    size_t dot = call.find('.');
    if (dot == std::string::npos) {
        c.Fail("a binding's call is \"Type.Operation\", got \"" + call + "\"");
        return;
    }
    // Written before the lookups below, so a binding that fails them still carries these names.
    d.component = call.substr(0, dot);
    d.operation = call.substr(dot + 1);
    const TypeInfo* type = TypeRegistry::Find(d.component);
    if (!type) {
        c.Fail("a binding calls unknown type " + d.component);
        return;
    }
    const OpInfo* op = type->FindOp(d.operation);
    if (!op) {
        c.Fail("a binding calls unknown operation " + call);
        return;
    }
    if (const Json* arg = JsonMember(j, "arg")) {
        detail::JsonToOpArg(d.arg, *arg, c);
    }
    const Json* target = JsonMember(j, "target");
    if (!target) {
        c.Fail("a binding needs a \"target\" object path");
        return;
    }
    ValueTraits<Ref<GameObject>>::FromJson(d.target, *target, c);
    // The target object may not be resolved yet, so the check is deferred. A null object passes
    // here, since this check only concerns the component.
    if (target->is_string()) {
        // Check the component is there once the target resolves.
        c.DeferReference(target->get<std::string>(),
                         [type](GameObject* object, std::string& error) {
                             if (object && !object->GetComponent(*type)) {
                                 error = "the binding's target has no " + type->name;
                                 return false;
                             }
                             return true;
                         });
    }
}

std::string ValueTraits<Binding>::ToText(const Binding& b) {
    return detail::PathOf(b.target.get()) + ":" + b.component + "." + b.operation;
}

void ValueTraits<Binding>::Copy(Binding& dst, const Binding& src, const CloneMap& remap) {
    // The remap lets a copied hierarchy's binding point at the copy's own object; names and
    // argument carry over as they are.
    ValueTraits<Ref<GameObject>>::Copy(dst.target, src.target, remap);
    dst.component = src.component;
    dst.operation = src.operation;
    dst.arg = src.arg;
}

} // namespace cd

/*
 * Handles a component's enabled flag, its timed sequences and delayed calls by name, passing the
 * live work to the current Runtime and its scheduler.
 */
#include "platform/runtime/Component.h"

#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"

namespace cd {

Component::~Component() = default;

void Component::set_enabled(bool enabled) {
    if (enabled_ == enabled) {
        return;
    }
    enabled_ = enabled;
    // Before the object is registered only the flag changes; no callback is triggered.
    if (owner_ && owner_->IsRegistered() && !destroyed_) {
        Runtime::Current().OnSetEnabled(this);
    }
}

void Component::RefreshTicking() {
    // A cached result, so it must be refreshed whenever one of these flags changes.
    ticking_ = activeAndEnabled_ && started_ && !destroyed_;
}

Sequence Component::StartCoroutine(Task<> task) {
    // A refused start returns an empty Sequence, which StopCoroutine ignores.
    if (!owner_ || !owner_->activeInHierarchy() || destroyed_) {
        Log::Warning("Coroutine couldn't be started because the game object '" +
                     (owner_ ? owner_->name() : std::string("?")) + "' is inactive!");
        return {};
    }
    return Runtime::Current().scheduler().Start(this, std::move(task));
}

void Component::StopCoroutine(const Sequence& sequence) {
    if (sequence) {
        Runtime::Current().scheduler().Stop(sequence.Id());
    }
}

void Component::StopAllCoroutines() {
    Runtime::Current().scheduler().StopAllOf(this);
}

namespace {
// The operation is taken by value because the coroutine outlives the caller's string_view.
Task<> InvokeLater(Component* self, std::string operation, float delay) {
    co_await WaitForSeconds{delay};
    if (const OpInfo* op = self->Type().FindOp(operation)) {
        op->call(self, OpArg{});
    }
}
} // namespace

void Component::Invoke(std::string_view operation, float delaySeconds) {
    // Checked now so that a wrong name is logged at the call, not silently skipped after the
    // delay.
    if (!Type().FindOp(operation)) {
        Log::Error("Trying to Invoke method: " + Type().name + "." + std::string(operation) +
                   " couldn't be called.");
        return;
    }
    StartCoroutine(InvokeLater(this, std::string(operation), delaySeconds));
}

} // namespace cd

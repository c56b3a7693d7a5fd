/*
 * Spots a new Runtime by an expired token, whose only lasting owner is the hook added to that
 * Runtime.
 */
#include "platform/app/RuntimeWatch.h"

namespace cd {

bool RuntimeWatch::CheckNewRuntime() {
    if (!Runtime::Exists()) {
        return false;
    }
    if (!token_.expired()) {
        return false;
    }
    auto token = std::make_shared<int>(0);
    token_ = token;
    // Calling an empty std::function throws, so a watch without a hook installs one that does
    // nothing.
    std::function<void()> hook = hook_ ? hook_ : [] {};
    Runtime::Current().AddHook(phase_, [token, hook] { hook(); });
    return true;
}

} // namespace cd

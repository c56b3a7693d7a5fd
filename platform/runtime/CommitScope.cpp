#include "platform/runtime/CommitScope.h"

namespace cd {
namespace {

CommitScope::CommitHook& Hook() {
    static CommitScope::CommitHook hook;
    return hook;
}

} // namespace

CommitScope::~CommitScope() {
    if (--depth_ == 0) {
        CommitNow();
    }
}

void CommitScope::SetCommitHook(CommitHook hook) {
    Hook() = std::move(hook);
}

void CommitScope::CommitNow() {
    if (Hook()) {
        Hook()();
    }
}

CommitScope::Detached::Detached() : outerDepth_(depth_) {
    if (outerDepth_ > 0) {
        CommitNow();
    }
    depth_ = 0;
}

CommitScope::Detached::~Detached() {
    depth_ = outerDepth_;
}

} // namespace cd

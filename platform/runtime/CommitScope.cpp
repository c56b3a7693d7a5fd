/*
 * Commits pending writes, then zeroes the shared depth until the detached span ends.
 */
#include "platform/runtime/CommitScope.h"

namespace cd {

CommitScope::Detached::Detached() : outerDepth_(depth_) {
    if (outerDepth_ > 0 && hook_) {
        hook_();
    }
    depth_ = 0;
}

CommitScope::Detached::~Detached() {
    depth_ = outerDepth_;
}

} // namespace cd

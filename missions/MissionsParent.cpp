/*
 * Publishes the scene's mission registry through a static reference and looks up list entries with
 * bounds and null checks. Entry is static and takes the list from its caller.
 */
#include "missions/MissionsParent.h"

#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"

namespace cd {
namespace {

// The static reference outlives a single component, so it gets a hook that empties it.
StaticReset resetInstance([] { MissionsParent::instance.Reset(); });

} // namespace

void MissionsParent::Reflect(Reflector<MissionsParent>& r) {
    r.Field("Missions", &MissionsParent::Missions)
        .Field("Destruction", &MissionsParent::Destruction);
}

void MissionsParent::Start() {
    instance = this;
}

GameObject* MissionsParent::Entry(const std::vector<Ref<GameObject>>& list, int index,
                                  const char* listName, const std::string& who) {
    // The cast keeps the comparison signed: with 3 entries, -1 and 3 are both refused.
    if (index < 0 || index >= static_cast<int>(list.size())) {
        Log::Error(who + ": mission index " + std::to_string(index) + " is not an entry of " +
                   "MissionsParent." + listName + " (" + std::to_string(list.size()) + " entries)");
        return nullptr;
    }
    if (!list[index]) {
        Log::Error(who + ": MissionsParent." + listName + "[" + std::to_string(index) +
                   "] refers to no object");
        return nullptr;
    }
    return list[index].get();
}

CD_REGISTER(MissionsParent)

} // namespace cd

/*
 * Runs the game world: it owns the objects, steps the clock, calls component callbacks in a set
 * order and swaps scenes. Objects are linked and registered first, which puts their components
 * into per-type buckets and a list awaiting Start, and then UpdateActive wakes them; the frame
 * loop walks the buckets phase by phase. Destruction is queued during the frame, then callbacks
 * run and references go dead, and memory is freed only after the buckets have dropped their
 * pointers. Scene requests wait too, so a scene is replaced after the frame's updates and before
 * drawing.
 */
#include "platform/runtime/Runtime.h"

#include <algorithm>
#include <cassert>
#include <nlohmann/json.hpp>

#include "platform/runtime/CommitScope.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/SceneBuilder.h"

namespace cd {
namespace {

// Set first in the constructor and cleared last in the destructor, so callbacks that run during
// teardown can still reach the Runtime.
Runtime* current = nullptr;

// Fixed steps one frame may run: a long frame (a hitch, a debugger stop) must not spiral.
constexpr int kMaxFixedStepsPerFrame = 17;

std::filesystem::path SceneFile(std::string_view name) {
    return AssetDatabase::PathOf("scenes", std::string(name) + ".json");
}

void LogMissingScene(const std::string& name) {
    Log::Error("Scene '" + name + "' couldn't be loaded: the game has no scene file " +
               SceneFile(name).string());
}

} // namespace

namespace {
std::vector<std::function<void()>>& StaticResets() {
    // A function-local static, so StaticReset objects in other files can register during static
    // initialization, whatever order those files are initialized in.
    static std::vector<std::function<void()>> resets;
    return resets;
}
} // namespace

StaticReset::StaticReset(std::function<void()> reset) {
    // Only stores the function. It runs each time a Runtime is constructed, so game statics do not
    // carry over from one Runtime to the next.
    StaticResets().push_back(std::move(reset));
}

void StaticReset::RunAll() {
    for (auto& reset : StaticResets()) {
        reset();
    }
}

Runtime::Runtime() {
    assert(!current && "only one Runtime exists at a time");
    current = this;
    StaticReset::RunAll();
    RebuildBuckets();
}

Runtime::~Runtime() {
    // Must come before the hooks and buckets are emptied: OnDestroy callbacks may still remove
    // hooks, and DeleteReleased walks the buckets to drop dead components.
    Clear();
    for (auto& hooks : hooks_) {
        hooks.clear();
    }
    for (int p = 0; p < kPhaseCount; ++p) {
        phaseBuckets_[p].clear();
        bucketByType_[p].clear();
    }
    current = nullptr;
}

Runtime& Runtime::Current() {
    assert(current && "no Runtime is running");
    return *current;
}

bool Runtime::Exists() {
    return current != nullptr;
}

// ---------------------------------------------------------------- frame loop

void Runtime::Frame(double realDelta) {
    // A frame is played as the game plays it even when a scenario command steps it: each
    // callback in it commits its own writes.
    CommitScope::Detached ownCommits;
    // Real time takes the whole delta, while the game clock takes at most maximumDeltaTime. With a
    // cap of 0.3, a 2 second hitch moves realTime_ by 2 and unscaledTime by 0.3.
    realTime_ += realDelta;
    clock_.unscaledDeltaTime = std::min(realDelta, clock_.maximumDeltaTime);
    clock_.deltaTime = clock_.unscaledDeltaTime * clock_.timeScale;
    clock_.unscaledTime += clock_.unscaledDeltaTime;
    clock_.time += clock_.deltaTime;
    ++clock_.frameCount;

    RunHooks(FramePhase::FrameStart);
    // Start comes before the first update of a component, including one made at the end of the
    // previous frame.
    RunPendingStarts();
    RunFixedSteps();
    // Run again for components created in the fixed steps, so they are started before the Update
    // that follows.
    RunPendingStarts();
    Dispatch(kUpdate);
    // Sequences resume between Update and LateUpdate, so LateUpdate sees what they changed.
    scheduler_.ResumeDue(clock_.time, realTime_, clock_.frameCount);
    Dispatch(kLateUpdate);
    RunHooks(FramePhase::LateFrame);
    // Objects destroyed during the frame stay usable until here. The scene steps come after it,
    // when no update callback is on the stack, and Draw then sees only the outcome.
    ApplyDestroys();
    AdvanceAsyncLoads();
    ApplySceneChange();
    RunHooks(FramePhase::Draw);
}

void Runtime::RunFixedSteps() {
    // What is left over carries to the next frame. With 0.03 s frames and 0.02 s steps, the first
    // frame runs one step and keeps 0.01, and the second has 0.04 and runs two.
    fixedAccumulator_ += clock_.deltaTime;
    int steps = 0;
    const double step = clock_.fixedDeltaTime;
    // The small tolerance keeps 0.02 s steps from slipping a frame through rounding.
    while (fixedAccumulator_ + 1e-9 >= step && steps < kMaxFixedStepsPerFrame) {
        fixedAccumulator_ -= step;
        ++steps;
        clock_.fixedTime += step;
        clock_.inFixedStep = true;
        double frameDelta = clock_.deltaTime;
        // During a fixed step deltaTime reads as the step length, so the same code works in Update
        // and FixedUpdate. The frame's own value is put back afterwards.
        clock_.deltaTime = step;
        Dispatch(kFixedUpdate);
        RunHooks(FramePhase::FixedStep);
        clock_.deltaTime = frameDelta;
        clock_.inFixedStep = false;
    }
    // At the limit the backlog is dropped, not carried over: with 0.02 s steps a frame simulates
    // at most 0.34 s, and the next starts from zero.
    if (steps == kMaxFixedStepsPerFrame) {
        fixedAccumulator_ = 0;
    }
}

void Runtime::RunHooks(FramePhase phase) {
    auto& hooks = hooks_[static_cast<int>(phase)];
    // A count rather than a flag, since a hook may lead to another RunHooks. Only the outermost
    // call below changes the lists.
    ++runningHooks_;
    // Index walk: a hook may add hooks; removed ones are only marked while hooks run.
    for (size_t i = 0; i < hooks.size(); ++i) {
        if (!hooks[i].removed) {
            CommitScope scope;
            hooks[i].fn();
        }
    }
    if (--runningHooks_ > 0) {
        return;
    }
    // Covers the lists of all phases, because a hook may add one for any phase. One added in
    // FrameStart for LateFrame is in place in time to run in the same frame.
    for (int p = 0; p < static_cast<int>(FramePhase::Count); ++p) {
        for (Hook& added : addedHooks_[p]) {
            hooks_[p].push_back(std::move(added));
        }
        addedHooks_[p].clear();
    }
    // Comes after the merge, so a hook that was added and removed during the same run is erased
    // too.
    if (hooksRemoved_) {
        hooksRemoved_ = false;
        for (auto& list : hooks_) {
            std::erase_if(list, [](const Hook& h) { return h.removed; });
        }
    }
}

int Runtime::AddHook(FramePhase phase, std::function<void()> hook) {
    // Hooks and scene-loaded listeners draw on the same counter, so a handle of one kind never
    // equals a handle of the other.
    int handle = nextHandle_++;
    // While hooks run, a new one waits: growing the list would move the hook being called.
    auto& list =
        runningHooks_ > 0 ? addedHooks_[static_cast<int>(phase)] : hooks_[static_cast<int>(phase)];
    list.push_back(Hook{handle, std::move(hook), false});
    return handle;
}

void Runtime::RemoveHook(int handle) {
    // The waiting list is searched as well, for a hook removed before it was merged.
    for (auto* lists : {&hooks_, &addedHooks_}) {
        for (auto& hooks : *lists) {
            for (Hook& h : hooks) {
                if (h.handle == handle) {
                    h.removed = true;
                    hooksRemoved_ = true;
                }
            }
        }
    }
    // With no hook running, the marked entry can go at once; otherwise RunHooks erases it when the
    // outermost run ends.
    for (auto& hooks : hooks_) {
        if (runningHooks_ == 0) {
            std::erase_if(hooks, [](const Hook& h) { return h.removed; });
        }
    }
}

bool Runtime::SetUpdateOrder(const std::vector<std::string>& typeNames) {
    // Unknown names are collected first, so the message lists them together and a refused order
    // leaves the old one in force.
    std::string unknown;
    for (const std::string& name : typeNames) {
        if (!TypeRegistry::Find(name)) {
            unknown += (unknown.empty() ? "" : ", ") + name;
        }
    }
    if (!unknown.empty()) {
        Log::Error("The update order names what is not a component type: " + unknown);
        return false;
    }
    updateOrder_ = typeNames;
    RebuildBuckets();
    return true;
}

// Makes missing buckets and sorts the buckets of each phase afresh. Existing buckets are kept,
// since they hold the registered components; only their rank and place change.
void Runtime::RebuildBuckets() {
    const auto& types = TypeRegistry::All();
    std::vector<std::string> byName;
    for (const TypeInfo* t : types) {
        byName.push_back(t->name);
    }
    std::sort(byName.begin(), byName.end());
    // Types in the declared order come first, by position; the others follow by name. With the
    // order {B} and types A, B and C, B ranks 0, A ranks 1 + 0 and C ranks 1 + 2. Ranking by name
    // keeps the order independent of the order of registration.
    auto rankOf = [&](const TypeInfo& t) {
        auto declared = std::find(updateOrder_.begin(), updateOrder_.end(), t.name);
        if (declared != updateOrder_.end()) {
            return static_cast<int>(declared - updateOrder_.begin());
        }
        auto named = std::lower_bound(byName.begin(), byName.end(), t.name);
        return static_cast<int>(updateOrder_.size() + (named - byName.begin()));
    };
    // Indexed by Phase, so the entries must stay in the order of that enum.
    const CallbackBits bits[kPhaseCount] = {kCallbackUpdate, kCallbackLateUpdate,
                                            kCallbackFixedUpdate};
    for (int p = 0; p < kPhaseCount; ++p) {
        for (const TypeInfo* t : types) {
            if (t->Has(bits[p]) && !bucketByType_[p].count(t->index)) {
                auto bucket = std::make_unique<Bucket>();
                bucket->type = t;
                bucketByType_[p][t->index] = std::move(bucket);
            }
        }
        // These are plain pointers into the buckets owned by bucketByType_, so they are gathered
        // again after new ones are made.
        phaseBuckets_[p].clear();
        for (auto& [index, bucket] : bucketByType_[p]) {
            bucket->rank = rankOf(*bucket->type);
            phaseBuckets_[p].push_back(bucket.get());
        }
        std::sort(phaseBuckets_[p].begin(), phaseBuckets_[p].end(),
                  [](const Bucket* a, const Bucket* b) { return a->rank < b->rank; });
    }
}

Runtime::Bucket& Runtime::BucketFor(Phase phase, const TypeInfo& type) {
    auto it = bucketByType_[phase].find(type.index);
    if (it == bucketByType_[phase].end()) {
        // A miss means the type was registered after the last rebuild. The type must have this
        // phase's callback, or the rebuild makes no bucket for it either.
        RebuildBuckets();
        it = bucketByType_[phase].find(type.index);
    }
    return *it->second;
}

void Runtime::Dispatch(Phase phase) {
    auto& buckets = phaseBuckets_[phase];
    for (size_t b = 0; b < buckets.size(); ++b) {
        Bucket& bucket = *buckets[b];
        // Components added during this pass wait for the next frame, after their Start.
        const size_t count = bucket.items.size();
        for (size_t i = 0; i < count; ++i) {
            Component* c = bucket.items[i];
            // Dead components keep their place in the bucket until DeleteReleased, so the pointer
            // is valid here. RefreshTicking updates the flag when a component starts, is switched
            // or dies, which leaves one test in this loop.
            if (!c->ticking_) {
                continue;
            }
            CommitScope scope;
            switch (phase) {
            case kUpdate:
                c->Update();
                break;
            case kLateUpdate:
                c->LateUpdate();
                break;
            case kFixedUpdate:
                c->FixedUpdate();
                break;
            case kPhaseCount:
                break;
            }
        }
    }
}

void Runtime::RunPendingStarts() {
    // Spares a walk over the waiting list in frames where nothing new could start; inactive
    // components may wait there for long.
    if (!startsDirty_) {
        return;
    }
    // Cleared before the walk, so a callback that sets it again during the walk brings on another
    // pass.
    startsDirty_ = false;
    // Start may create components, which join this same pass.
    size_t kept = 0;
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i];
        if (c->destroyed_) {
            continue;
        }
        if (!c->activeAndEnabled_) {
            // Those still waiting are packed toward the front. kept never passes i, so no unread
            // entry is overwritten: [A inactive, B active, C inactive] ends as [A, C].
            pendingStart_[kept++] = c;
            continue;
        }
        // Set even for a type without a Start callback, because updates wait for it.
        c->started_ = true;
        if (c->Type().Has(kCallbackStart)) {
            CommitScope scope;
            c->Start();
        }
        c->RefreshTicking();
    }
    pendingStart_.resize(kept);
}

// ---------------------------------------------------------------- objects

GameObject* Runtime::CreateObject(std::string name, Transform* parent) {
    auto owned = std::make_unique<GameObject>(std::move(name));
    GameObject* object = owned.get();
    // Keyed by the raw pointer, so ReleaseSubtree can find the owner of an object it reached
    // through a transform.
    owned_[object] = std::move(owned);
    if (parent) {
        object->transform_.parent_ = parent;
        parent->children_.push_back(&object->transform_);
    } else {
        sceneRoots_.push_back(object);
    }
    // From now on AddComponentTo registers and wakes components at once instead of leaving them
    // for RegisterSubtree.
    object->registered_ = true;
    UpdateActive(object, parent ? parent->gameObject()->activeInHierarchy() : true);
    return object;
}

Component* Runtime::AddComponentTo(GameObject* object, const TypeInfo& type) {
    if (!type.create) {
        Log::Error("Cannot add a component of abstract type " + type.name);
        return nullptr;
    }
    Component* c = type.create();
    c->owner_ = object;
    object->components_.emplace_back(c);
    // An object still being assembled: its components are registered and woken later, when the
    // whole tree is in place.
    if (!object->registered_) {
        return c;
    }
    RegisterComponent(c);
    if (object->activeInHierarchy_) {
        CommitScope scope;
        // Awake and OnEnable run inside this call, so the caller gets a component that is already
        // set up. Start waits for the next RunPendingStarts. On an inactive object, UpdateActive
        // does the waking later.
        c->awoken_ = true;
        c->Awake();
        // Checked after Awake, which may have disabled the component or led to its destruction.
        if (c->enabled_ && !c->destroyed_) {
            c->activeAndEnabled_ = true;
            c->OnEnable();
        }
        startsDirty_ = true;
    }
    return c;
}

void Runtime::RegisterComponent(Component* c) {
    c->creationIndex_ = nextCreationIndex_++;
    const TypeInfo& type = c->Type();
    if (type.Has(kCallbackUpdate)) {
        BucketFor(kUpdate, type).items.push_back(c);
    }
    if (type.Has(kCallbackLateUpdate)) {
        BucketFor(kLateUpdate, type).items.push_back(c);
    }
    if (type.Has(kCallbackFixedUpdate)) {
        BucketFor(kFixedUpdate, type).items.push_back(c);
    }
    // Types without a Start callback wait here too, since only RunPendingStarts sets started_.
    pendingStart_.push_back(c);
}

void Runtime::RegisterSubtree(GameObject* object) {
    // Parents are registered before their children, so within a bucket and in the waiting list a
    // parent's component comes before a child's of the same type.
    object->registered_ = true;
    for (auto& c : object->components_) {
        RegisterComponent(c.get());
    }
    for (Transform* child : object->transform_.children_) {
        RegisterSubtree(child->owner_);
    }
}

void Runtime::OnSetActive(GameObject* object) {
    Transform* parent = object->transform_.parent_;
    UpdateActive(object, parent ? parent->owner_->activeInHierarchy_ : true);
}

// Awake the first time an object is active, then OnEnable; OnDisable and the end of its
// sequences when it goes inactive. Parents before children.
void Runtime::UpdateActive(GameObject* object, bool parentActive) {
    // An object being destroyed counts as inactive whatever its own switch says, so a callback
    // cannot bring it back.
    bool nowActive = parentActive && object->activeSelf_ && !object->destroying_;
    if (nowActive != object->activeInHierarchy_) {
        // Set before the callbacks, so a component added in Awake finds the object active and is
        // woken by AddComponentTo. The count below leaves such additions out, and they are not
        // enabled twice.
        object->activeInHierarchy_ = nowActive;
        // Callbacks may add components: walk by index over what is there now.
        const size_t count = object->components_.size();
        for (size_t i = 0; i < count; ++i) {
            Component* c = object->components_[i].get();
            if (c->destroyed_) {
                continue;
            }
            CommitScope scope;
            if (nowActive) {
                if (!c->awoken_) {
                    // Set before the call, so switching the object off and on inside Awake does
                    // not wake the component again.
                    c->awoken_ = true;
                    c->Awake();
                }
                // Awake may have disabled the component, or switched the object off; OnEnable is
                // then skipped.
                if (c->enabled_ && !c->activeAndEnabled_ && object->activeInHierarchy_) {
                    c->activeAndEnabled_ = true;
                    c->OnEnable();
                    // Only a component yet to start sends the next frame through the list of
                    // those waiting: a car's model shown again every frame has long started.
                    startsDirty_ = startsDirty_ || !c->started_;
                }
            } else if (c->activeAndEnabled_) {
                // Cleared before the call, so a nested switch inside OnDisable does not run it a
                // second time.
                c->activeAndEnabled_ = false;
                c->OnDisable();
            }
            if (!nowActive) {
                // Reached for disabled components too: disabling a component leaves its sequences
                // running, while switching off the object ends them.
                scheduler_.StopAllOf(c);
            }
            c->RefreshTicking();
        }
    }
    if (object->activeInHierarchy_ != nowActive) {
        return; // a callback switched it again; that call has already updated the children
    }
    if (object->transform_.children_.empty()) {
        return;
    }
    auto children = object->transform_.children_; // callbacks may reparent
    for (Transform* child : children) {
        UpdateActive(child->owner_, object->activeInHierarchy_);
    }
}

void Runtime::OnSetEnabled(Component* c) {
    GameObject* object = c->owner_;
    // Nothing to do yet: enabled_ is already changed, and UpdateActive reads it when the object
    // becomes active.
    if (!object->activeInHierarchy_) {
        return;
    }
    CommitScope scope;
    if (c->enabled_ && !c->activeAndEnabled_) {
        c->activeAndEnabled_ = true;
        c->OnEnable();
        startsDirty_ = startsDirty_ || !c->started_;
    } else if (!c->enabled_ && c->activeAndEnabled_) {
        c->activeAndEnabled_ = false;
        c->OnDisable();
    }
    c->RefreshTicking();
}

void Runtime::Destroy(GameObject* object, float delaySeconds) {
    if (!object || !object->IsAlive()) {
        return;
    }
    if (delaySeconds > 0) {
        // Due in scaled game time, so a timeScale of 0 holds the countdown. The life token is
        // stored beside the pointer, so a target destroyed earlier is recognized without touching
        // its memory.
        delayedDestroy_.push_back({clock_.time + delaySeconds, object->Life(), object});
        return;
    }
    // The object stays alive until ApplyDestroys. Queuing it twice does no harm, as the second
    // entry finds the token dead.
    pendingDestroy_.push_back({object->Life(), object});
}

void Runtime::Destroy(Component* component, float delaySeconds) {
    if (!component || !component->IsAlive()) {
        return;
    }
    if (delaySeconds > 0) {
        delayedDestroy_.push_back({clock_.time + delaySeconds, component->Life(), component});
        return;
    }
    pendingDestroy_.push_back({component->Life(), component});
}

void Runtime::DontDestroyOnLoad(GameObject* object) {
    if (!object) {
        return;
    }
    // A scene change destroys the scene's roots with everything below them, so a child can outlast
    // it only if its whole root does.
    GameObject* root = object->transform_.root()->owner_;
    if (root != object) {
        Log::Warning("DontDestroyOnLoad only works for root objects: keeping " + root->name() +
                     " instead");
    }
    if (root->survivor_) {
        return;
    }
    auto it = std::find(sceneRoots_.begin(), sceneRoots_.end(), root);
    if (it != sceneRoots_.end()) {
        // Moving the root to the other list is what makes it survive, since ReplaceScene walks
        // only sceneRoots_.
        sceneRoots_.erase(it);
        survivorRoots_.push_back(root);
    }
    root->survivor_ = true;
}

void Runtime::ApplyDestroys() {
    for (auto it = delayedDestroy_.begin(); it != delayedDestroy_.end();) {
        // The token is read before anything else, because the target may already be freed.
        if (!it->life->alive) {
            it = delayedDestroy_.erase(it);
        } else if (clock_.time + 1e-9 >= it->at) {
            // Due targets join the ordinary queue and go in this same pass. The tolerance in the
            // test lets one due exactly now go despite rounding.
            pendingDestroy_.push_back({it->life, it->target});
            it = delayedDestroy_.erase(it);
        } else {
            ++it;
        }
    }
    // OnDestroy may destroy more: keep going until nothing is pending.
    while (!pendingDestroy_.empty()) {
        // The queue is taken out first, so an OnDestroy that destroys more adds to a fresh queue
        // and does not disturb this loop. A moved-from vector has no promised content, hence the
        // clear.
        auto batch = std::move(pendingDestroy_);
        pendingDestroy_.clear();
        for (const PendingDestroy& pending : batch) {
            if (!pending.life->alive) {
                continue;
            }
            // Objects and components share the queue as Object pointers; the cast tells them apart
            // and relies on the memory still being there.
            if (auto* object = dynamic_cast<GameObject*>(pending.target)) {
                DestroyNow(object);
            } else if (auto* c = dynamic_cast<Component*>(pending.target)) {
                DestroyComponentNow(c);
            }
        }
    }
    // Memory is freed only here, after the last batch, so pointers held by the loops above stay
    // valid throughout.
    DeleteReleased();
}

void Runtime::DestroyNow(GameObject* object) {
    if (object->destroying_) {
        return;
    }
    // Switch it off first, so OnDisable runs and its sequences end.
    object->destroying_ = true;
    // Reaches the children as well, so OnDisable has run in the whole subtree before the first
    // OnDestroy.
    UpdateActive(object, false);
    // Taken off its parent or root list now, so searches and walks no longer reach it while
    // OnDestroy callbacks run.
    DetachFromParent(object);
    ReleaseSubtree(object);
}

void Runtime::ReleaseSubtree(GameObject* object) {
    object->destroying_ = true;
    for (auto& c : object->components_) {
        if (!c->destroyed_) {
            // A component that was never awake gets no OnDestroy, since it had no chance to set
            // anything up.
            if (c->awoken_) {
                CommitScope scope;
                c->OnDestroy();
            }
            c->destroyed_ = true;
            c->RefreshTicking();
            scheduler_.StopAllOf(c.get());
            // Comes after OnDestroy, so references to the component still resolve inside that
            // callback and read null afterwards.
            c->MarkDead();
        }
    }
    for (Transform* child : object->transform_.children_) {
        ReleaseSubtree(child->owner_);
    }
    object->MarkDead();
    auto it = owned_.find(object);
    if (it != owned_.end()) {
        // Ownership moves to a holding list, which keeps the object in memory until
        // DeleteReleased.
        released_.push_back(std::move(it->second));
        owned_.erase(it);
    }
}

void Runtime::DestroyComponentNow(Component* c) {
    if (c->destroyed_) {
        return;
    }
    {
        CommitScope scope;
        // The same order as for a whole object: OnDisable, OnDestroy, then the token. OnDisable is
        // skipped if the component was already off.
        if (c->activeAndEnabled_) {
            c->activeAndEnabled_ = false;
            c->OnDisable();
        }
        if (c->awoken_) {
            c->OnDestroy();
        }
    }
    c->destroyed_ = true;
    c->RefreshTicking();
    scheduler_.StopAllOf(c);
    c->MarkDead();
    // Its memory goes once the buckets have let go of it.
    auto& list = c->owner_->components_;
    auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
    if (it != list.end()) {
        // Moved out before the erase, which would otherwise delete the component while buckets
        // still point to it.
        releasedComponents_.push_back(std::move(*it));
        list.erase(it);
    }
}

void Runtime::DeleteReleased() {
    if (released_.empty() && releasedComponents_.empty()) {
        return;
    }
    // Buckets and pending starts drop dead components before their memory goes.
    for (int p = 0; p < kPhaseCount; ++p) {
        for (Bucket* bucket : phaseBuckets_[p]) {
            // Relies on destroyed_ having been set before a component is released; one released
            // without it would leave a dangling pointer here.
            std::erase_if(bucket->items, [](Component* c) { return c->destroyed_; });
        }
    }
    std::erase_if(pendingStart_, [](Component* c) { return c->destroyed_; });
    scheduler_.Collect();
    // Children are owned through the same list; clear their links before deleting.
    for (auto& object : released_) {
        object->transform_.children_.clear();
        object->transform_.parent_ = nullptr;
    }
    released_.clear();
    releasedComponents_.clear();
}

void Runtime::DetachFromParent(GameObject* object) {
    Transform* parent = object->transform_.parent_;
    if (parent) {
        auto& siblings = parent->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), &object->transform_),
                       siblings.end());
        object->transform_.parent_ = nullptr;
        // Invalidate follows a change of parent or local pose in this code, as the world pose
        // depends on both.
        object->transform_.Invalidate();
    } else {
        auto& roots = RootListOf(object);
        roots.erase(std::remove(roots.begin(), roots.end(), object), roots.end());
    }
}

std::vector<GameObject*>& Runtime::RootListOf(GameObject* object) {
    // A root's survivor_ flag must agree with the list it is in, or detaching it would search the
    // wrong one.
    return object->survivor_ ? survivorRoots_ : sceneRoots_;
}

void Runtime::Reparent(GameObject* object, GameObject* newParent) {
    // The local pose is left as it is, so the world pose changes with the parent unless the caller
    // makes up for it.
    DetachFromParent(object);
    if (newParent) {
        // Below a parent, the object's survival depends on its new root. If it is detached again
        // later it becomes an ordinary scene root.
        object->survivor_ = false;
        object->transform_.parent_ = &newParent->transform_;
        newParent->transform_.children_.push_back(&object->transform_);
        object->transform_.Invalidate();
    } else {
        RootListOf(object).push_back(object);
    }
    // Moving under an inactive parent switches the object off, and moving out may switch it on,
    // with the usual callbacks.
    if (object->registered_) {
        UpdateActive(object, newParent ? newParent->activeInHierarchy_ : true);
    }
}

size_t Runtime::RootIndex(const GameObject* object) const {
    const auto& roots = object->survivor_ ? survivorRoots_ : sceneRoots_;
    // Gives the size of the list when the object is not a root.
    auto it = std::find(roots.begin(), roots.end(), object);
    return static_cast<size_t>(it - roots.begin());
}

void Runtime::MoveRootToEnd(GameObject* object) {
    auto& roots = RootListOf(object);
    // The place in the list sets the order in which name searches and ForEachObject reach the
    // roots.
    roots.erase(std::remove(roots.begin(), roots.end(), object), roots.end());
    roots.push_back(object);
}

// Brings a finished build into the world in three steps: take ownership, link and register the
// roots, then wake them. Waking comes last so that an Awake in one root can find objects in the
// others.
void Runtime::Commit(SceneBuilder& builder, Transform* parent, bool sceneRoots) {
    std::vector<GameObject*> roots = builder.Roots();
    auto objects = builder.TakeObjects();
    for (auto& o : objects) {
        GameObject* raw = o.get();
        owned_[raw] = std::move(o);
    }
    for (GameObject* root : roots) {
        if (parent) {
            root->transform_.parent_ = parent;
            parent->children_.push_back(&root->transform_);
            root->transform_.Invalidate();
        } else if (sceneRoots) {
            sceneRoots_.push_back(root);
        }
        RegisterSubtree(root);
    }
    for (GameObject* root : roots) {
        // The callbacks of an earlier root may have ended this one, so it is checked again before
        // being woken.
        if (root->IsAlive() && !root->destroying_) {
            UpdateActive(root, parent ? parent->owner_->activeInHierarchy_ : true);
        }
    }
}

GameObject* Runtime::Instantiate(const Prefab& prefab, const Vector3& position,
                                 const Quaternion& rotation, Transform* parent) {
    // The template is built apart from the world, so a faulty one is logged and leaves nothing
    // behind.
    SceneBuilder builder(prefab.File());
    if (!builder.BuildTemplate(prefab.Data())) {
        Log::Error(builder.Error());
        return nullptr;
    }
    GameObject* root = builder.Roots().front();
    root->set_name(root->name() + "(Clone)");
    // The pose is set before Commit, so Awake and OnEnable already see the object in its place.
    root->transform_.localPosition_ = position;
    root->transform_.localRotation_ = rotation;
    if (parent) {
        // The pose is in world space, as for a copy placed under a parent.
        root->transform_.localPosition_ = parent->InverseTransformPoint(position);
        // Undoes the parent's rotation: under a parent turned 90 degrees about Y, a wanted world
        // turn of 90 gives a local turn of 0.
        root->transform_.localRotation_ = Quaternion::Inverse(parent->rotation()) * rotation;
    }
    root->transform_.Invalidate();
    Commit(builder, parent, true);
    return root;
}

GameObject* Runtime::Instantiate(GameObject* original, const Vector3& position,
                                 const Quaternion& rotation, Transform* parent) {
    // The copy is woken in this call at the original's world pose; the requested pose is applied
    // afterwards.
    GameObject* copy = Instantiate(original, parent);
    if (copy) {
        copy->transform_.set_position(position);
        copy->transform_.set_rotation(rotation);
    }
    return copy;
}

GameObject* Runtime::Instantiate(GameObject* original, Transform* parent) {
    if (!original || !original->IsAlive()) {
        Log::Error("The object you want to instantiate is null.");
        return nullptr;
    }
    // First copy the hierarchy and make every component, so references anywhere inside the
    // copy can be mapped; then copy the fields.
    CloneMap map;
    std::vector<std::unique_ptr<GameObject>> objects;
    std::vector<std::pair<Component*, Component*>> pairs;
    std::function<GameObject*(GameObject*, GameObject*)> copyTree = [&](GameObject* src,
                                                                        GameObject* dstParent) {
        objects.push_back(std::make_unique<GameObject>(src->name()));
        GameObject* dst = objects.back().get();
        // Notes which copy stands for which original, for objects here and for components below.
        map.map[src] = dst;
        dst->tag_ = src->tag_;
        dst->layer_ = src->layer_;
        dst->activeSelf_ = src->activeSelf_;
        dst->static_ = src->static_;
        dst->transform_.localPosition_ = src->transform_.localPosition_;
        dst->transform_.localRotation_ = src->transform_.localRotation_;
        dst->transform_.localScale_ = src->transform_.localScale_;
        if (dstParent) {
            dst->transform_.parent_ = &dstParent->transform_;
            dstParent->transform_.children_.push_back(&dst->transform_);
        }
        for (auto& c : src->components_) {
            // Components already destroyed, and types that cannot be created, are left out of the
            // copy.
            if (c->destroyed_ || !c->Type().create) {
                continue;
            }
            Component* cc = c->Type().create();
            cc->owner_ = dst;
            // Copied now rather than with the fields, as it decides whether OnEnable runs.
            cc->enabled_ = c->enabled_;
            dst->components_.emplace_back(cc);
            map.map[c.get()] = cc;
            pairs.emplace_back(c.get(), cc);
        }
        for (Transform* child : src->transform_.children_) {
            copyTree(child->owner_, dst);
        }
        return dst;
    };
    GameObject* root = copyTree(original, nullptr);
    root->set_name(original->name() + "(Clone)");
    for (auto& pair : pairs) {
        Component* src = pair.first;
        Component* dst = pair.second;
        // Runs only once the map is complete, since a field of the first component may refer to an
        // object copied last.
        src->Type().ForEachField(
            [&](const FieldInfo& f) { f.type->Copy(f.address(dst), f.address(src), map); });
    }
    // World pose of the original, under the new parent.
    Vector3 worldPos = original->transform_.position();
    Quaternion worldRot = original->transform_.rotation();
    for (auto& o : objects) {
        GameObject* raw = o.get();
        owned_[raw] = std::move(o);
    }
    if (parent) {
        root->transform_.parent_ = parent;
        parent->children_.push_back(&root->transform_);
        root->transform_.Invalidate();
        // Set after the parent is linked, because the local pose that keeps the copy at this world
        // position depends on the parent.
        root->transform_.set_position(worldPos);
        root->transform_.set_rotation(worldRot);
    } else {
        sceneRoots_.push_back(root);
        root->transform_.localPosition_ = worldPos;
        root->transform_.localRotation_ = worldRot;
        root->transform_.Invalidate();
    }
    // The whole copy is linked and its fields filled before this point, so its callbacks meet a
    // finished hierarchy.
    RegisterSubtree(root);
    UpdateActive(root, parent ? parent->owner_->activeInHierarchy_ : true);
    return root;
}

GameObject* Runtime::Find(std::string_view nameOrPath) const {
    // A slash selects the path search, which starts at the roots; a plain name matches at any
    // depth. Inactive objects are not returned either way.
    if (nameOrPath.find('/') != std::string_view::npos) {
        GameObject* found = FindByPath(nameOrPath);
        return found && found->activeInHierarchy_ ? found : nullptr;
    }
    GameObject* result = nullptr;
    ForEachObject([&](GameObject* o) {
        // The walk cannot be stopped, so later matches are ignored. Scene roots are walked before
        // survivors, and a parent before its children.
        if (!result && o->activeInHierarchy_ && o->name() == nameOrPath) {
            result = o;
        }
    });
    return result;
}

GameObject* Runtime::FindByPath(std::string_view path) const {
    while (!path.empty() && path.front() == '/') {
        path.remove_prefix(1);
    }
    // "/Car/Body/Wheel" splits into the root "Car" and "Body/Wheel" below it. Without a slash the
    // whole text is the root's name.
    size_t slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    std::string_view below =
        slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (const auto* roots : {&sceneRoots_, &survivorRoots_}) {
        for (GameObject* root : *roots) {
            if (root->name() != rootName || root->destroying_) {
                continue;
            }
            if (below.empty()) {
                return root;
            }
            // If this root lacks the rest of the path, the search goes on, as another root may
            // have the same name.
            if (Transform* t = root->transform_.Find(below)) {
                return t->owner_;
            }
        }
    }
    return nullptr;
}

std::vector<GameObject*> Runtime::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    ForEachObject([&](GameObject* o) {
        if (o->activeInHierarchy_ && o->tag_ == tag) {
            out.push_back(o);
        }
    });
    return out;
}

void Runtime::ForEachObject(const std::function<void(GameObject*)>& visit) const {
    std::function<void(GameObject*)> walk = [&](GameObject* o) {
        // Leaves out the whole subtree of an object being destroyed.
        if (o->destroying_) {
            return;
        }
        visit(o);
        // Walks the live child list, so a visitor must not add, remove or reparent children. The
        // root lists are copied below, so those may change during the walk.
        for (Transform* child : o->transform_.children_) {
            walk(child->owner_);
        }
    };
    for (GameObject* root : std::vector<GameObject*>(sceneRoots_)) {
        walk(root);
    }
    for (GameObject* root : std::vector<GameObject*>(survivorRoots_)) {
        walk(root);
    }
}

std::vector<Component*> Runtime::FindComponents(const TypeInfo& type, bool includeInactive) const {
    std::vector<Component*> out;
    ForEachObject([&](GameObject* o) {
        if (!includeInactive && !o->activeInHierarchy_) {
            return;
        }
        for (auto& c : o->components_) {
            // Derived types match too. Without includeInactive, both the object and the component
            // itself must be switched on.
            if (!c->destroyed_ && c->Type().IsA(type) && (includeInactive || c->enabled_)) {
                out.push_back(c.get());
            }
        }
    });
    return out;
}

Component* Runtime::FindComponent(const TypeInfo& type, int nth, bool includeInactive) const {
    auto all = FindComponents(type, includeInactive);
    // nth counts from 0; a negative or too large one gives null. The full list is built on each
    // call.
    return nth >= 0 && nth < static_cast<int>(all.size()) ? all[nth] : nullptr;
}

// ---------------------------------------------------------------- scenes

bool Runtime::SceneExists(std::string_view name) {
    // The error_code form reports a failed file check as false instead of throwing.
    std::error_code ec;
    // The name becomes part of a file path, so an empty one, or one with a slash or two dots, is
    // refused before the disk is asked.
    return !name.empty() && name.find('/') == std::string_view::npos &&
           name.find("..") == std::string_view::npos &&
           std::filesystem::is_regular_file(SceneFile(name), ec);
}

bool Runtime::LoadScene(const std::string& name) {
    if (!SceneExists(name)) {
        LogMissingScene(name);
        return false;
    }
    // Only noted here and acted on in ApplySceneChange. A later request in the same frame replaces
    // it, and true means accepted, not loaded.
    requestedScene_ = name;
    return true;
}

bool Runtime::BuildScene(const std::string& name, SceneBuilder& builder, const Json* preParsed) {
    // A background load has parsed the file already; otherwise it is read and parsed here.
    // Failures are left in the builder for the caller to log.
    if (preParsed) {
        return builder.BuildScene(*preParsed);
    }
    auto text = AssetDatabase::ReadText(SceneFile(name));
    if (!text) {
        builder.Fail("cannot read the scene file");
        return false;
    }
    Json data;
    std::string error;
    if (!ParseJson(*text, data, error)) {
        builder.Fail(error);
        return false;
    }
    return builder.BuildScene(data);
}

bool Runtime::LoadSceneNow(const std::string& name) {
    if (!SceneExists(name)) {
        LogMissingScene(name);
        return false;
    }
    // The new scene is built beside the running one, so a refused file leaves the current scene as
    // it was.
    SceneBuilder builder(SceneFile(name).string());
    if (!BuildScene(name, builder, nullptr)) {
        Log::Error("Scene '" + name + "' refused: " + builder.Error());
        return false;
    }
    ReplaceScene(builder, name);
    return true;
}

void Runtime::ReplaceScene(SceneBuilder& builder, const std::string& name) {
    // Walks a copy, because DestroyNow takes the root out of sceneRoots_.
    for (GameObject* root : std::vector<GameObject*>(sceneRoots_)) {
        if (root->IsAlive()) {
            DestroyNow(root);
        }
    }
    // Whatever was queued for destruction in the old scene goes with it.
    ApplyDestroys();
    // Set before Commit, so an Awake that asks for the active scene gets the new name.
    activeScene_ = name;
    Commit(builder, nullptr, true);
    Log::Info("Scene loaded: " + name);
    // Copied so that a listener may add or remove listeners. They run after the new scene's Awake
    // and OnEnable, but before its first Start.
    auto listeners = sceneLoadedListeners_;
    for (auto& [handle, listener] : listeners) {
        CommitScope scope;
        listener(name);
    }
}

void Runtime::ApplySceneChange() {
    if (requestedScene_.empty()) {
        return;
    }
    std::string name = std::move(requestedScene_);
    // Emptied before the load, so a request made by the new scene's own callbacks is kept for the
    // next frame.
    requestedScene_.clear();
    LoadSceneNow(name);
}

std::shared_ptr<AsyncLoad> Runtime::LoadSceneAsync(const std::string& name) {
    auto load = std::make_shared<AsyncLoad>();
    load->sceneName = name;
    if (!SceneExists(name)) {
        LogMissingScene(name);
        // The caller gets a load object even for a missing scene and must look at failed, as
        // isDone is not set here.
        load->failed = true;
        return load;
    }
    load->file = SceneFile(name).string();
    asyncLoads_.push_back(load);
    return load;
}

// A background load reads, then parses, then waits for activation, one stage per frame; the
// scene replaces the current one at the end of the frame in which it is ready.
void Runtime::AdvanceAsyncLoads() {
    if (asyncLoads_.empty()) {
        return;
    }
    // Only the first load advances; the others wait their turn. The copied pointer keeps it alive
    // after it is taken off the queue.
    auto load = asyncLoads_.front();
    switch (load->stage) {
    case 0: {
        auto text = AssetDatabase::ReadText(load->file);
        if (!text) {
            Log::Error("Scene '" + load->sceneName + "' couldn't be read from " + load->file);
            load->failed = true;
            asyncLoads_.erase(asyncLoads_.begin());
            return;
        }
        load->data = std::make_shared<Json>();
        if (std::string error; !ParseJson(*text, *load->data, error)) {
            Log::Error("Scene '" + load->sceneName + "' refused: " + load->file + ": " + error);
            load->failed = true;
            asyncLoads_.erase(asyncLoads_.begin());
            return;
        }
        load->stage = 1;
        load->progress = 0.45f;
        return;
    }
    case 1:
        load->stage = 2;
        load->progress = 0.9f;
        return;
    case 2:
        // Ready: a frame passes at 0.9 before activation, as it does while a real device
        // finishes its upload, so a loading bar shows its full length.
        load->stage = 3;
        return;
    default:
        break;
    }
    // A load not allowed to activate stays first at 0.9 and is looked at again each frame, holding
    // up those behind it.
    if (!load->allowSceneActivation) {
        return;
    }
    // Off the queue before the build, so success and failure both leave the next load at the
    // front.
    asyncLoads_.erase(asyncLoads_.begin());
    SceneBuilder builder(load->file);
    if (!BuildScene(load->sceneName, builder, load->data.get())) {
        Log::Error("Scene '" + load->sceneName + "' refused: " + builder.Error());
        load->failed = true;
        return;
    }
    load->data.reset();
    ReplaceScene(builder, load->sceneName);
    load->progress = 1;
    // Set after the new scene's Awake callbacks and the listeners have run, so isDone means the
    // scene is in place.
    load->isDone = true;
}

int Runtime::AddSceneLoadedListener(std::function<void(const std::string&)> listener) {
    int handle = nextHandle_++;
    sceneLoadedListeners_.emplace_back(handle, std::move(listener));
    return handle;
}

void Runtime::RemoveSceneLoadedListener(int handle) {
    std::erase_if(sceneLoadedListeners_, [handle](const auto& l) { return l.first == handle; });
}

void Runtime::Clear() {
    // Survivors are destroyed as well, unlike in a scene change.
    for (auto* roots : {&sceneRoots_, &survivorRoots_}) {
        for (GameObject* root : std::vector<GameObject*>(*roots)) {
            if (root->IsAlive()) {
                DestroyNow(root);
            }
        }
    }
    ApplyDestroys();
    scheduler_.Clear();
    asyncLoads_.clear();
    // Emptied after the destroys, so scene requests and delayed destroys made by OnDestroy
    // callbacks are dropped too.
    requestedScene_.clear();
    delayedDestroy_.clear();
    activeScene_.clear();
}

} // namespace cd

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/runtime/Assets.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Sequence.h"
#include "platform/runtime/Time.h"

namespace cd {

class SceneBuilder;

// A background scene load. Progress stops at 0.9 until the scene is activated.
struct AsyncLoad {
    std::string sceneName;
    float progress = 0;
    bool isDone = false;
    bool failed = false;
    bool allowSceneActivation = true;

private:
    friend class Runtime;
    int stage = 0;
    std::shared_ptr<Json> data;
    std::string file;
};

enum class FramePhase {
    FrameStart, // input and platform events, before anything runs
    FixedStep,  // after FixedUpdate, each fixed step: the physics world steps here
    LateFrame,  // after LateUpdate, before destroys: audio and other followers
    Draw,       // after the frame's changes are applied
    Count
};

// The live world and its frame loop. One exists per running game (and per test).
//
// A frame, in this order:
//   FrameStart hooks (input, queued platform events)
//   Start of every component not yet started
//   as many fixed steps as scaled time allows: FixedUpdate, then FixedStep hooks (physics and
//     its trigger and hit callbacks)
//   Update, by component type in the declared order, then instances in creation order
//   timed sequences whose wait is over, in the order they were started
//   LateUpdate, in the same order as Update
//   LateFrame hooks
//   destroys that are due, then a requested scene change
//   Draw hooks
class Runtime {
public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime& Current();
    static bool Exists();

    // ---- frame loop
    void Frame(double realDelta);
    Clock& clock() { return clock_; }
    Scheduler& scheduler() { return scheduler_; }
    // Component types in the order their Update, LateUpdate and FixedUpdate run; types not
    // named run after these, by name. An order naming something that is not a registered
    // component type (a misspelling) is refused whole with an error naming it, and the order
    // before stays.
    bool SetUpdateOrder(const std::vector<std::string>& typeNames);
    int AddHook(FramePhase phase, std::function<void()> hook);
    void RemoveHook(int handle);
    void SetRealTime(double seconds) { realTime_ = seconds; }
    double RealTime() const { return realTime_; }

    // ---- objects
    GameObject* CreateObject(std::string name, Transform* parent = nullptr);
    void Destroy(GameObject* object, float delaySeconds = 0);
    void Destroy(Component* component, float delaySeconds = 0);
    void DontDestroyOnLoad(GameObject* object);
    GameObject* Instantiate(const Prefab& prefab, const Vector3& position,
                            const Quaternion& rotation, Transform* parent = nullptr);
    GameObject* Instantiate(GameObject* original, const Vector3& position,
                            const Quaternion& rotation, Transform* parent = nullptr);
    GameObject* Instantiate(GameObject* original, Transform* parent = nullptr);

    // Active objects only, by name or by a path of names ("Canvas/Panel").
    GameObject* Find(std::string_view nameOrPath) const;
    // Any object, active or not, by its scene path "/Root/Child".
    GameObject* FindByPath(std::string_view path) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    // Scene objects, then the survivors, depth first.
    void ForEachObject(const std::function<void(GameObject*)>& visit) const;
    Component* FindComponent(const TypeInfo& type, int nth, bool includeInactive = true) const;
    std::vector<Component*> FindComponents(const TypeInfo& type, bool includeInactive) const;
    const std::vector<GameObject*>& SceneRoots() const { return sceneRoots_; }
    const std::vector<GameObject*>& SurvivorRoots() const { return survivorRoots_; }

    // ---- scenes
    static bool SceneExists(std::string_view name);
    // Replaces the scene at the end of this frame. A missing scene logs an error and changes
    // nothing.
    bool LoadScene(const std::string& name);
    // Replaces the scene at once (boot, tests).
    bool LoadSceneNow(const std::string& name);
    std::shared_ptr<AsyncLoad> LoadSceneAsync(const std::string& name);
    const std::string& ActiveSceneName() const { return activeScene_; }
    int AddSceneLoadedListener(std::function<void(const std::string&)> listener);
    void RemoveSceneLoadedListener(int handle);
    // Destroys every object, survivors included (quit, restart).
    void Clear();

    // ---- used by the object model
    void Reparent(GameObject* object, GameObject* newParent);
    size_t RootIndex(const GameObject* object) const;
    void MoveRootToEnd(GameObject* object);
    void OnSetActive(GameObject* object);
    void OnSetEnabled(Component* component);
    Component* AddComponentTo(GameObject* object, const TypeInfo& type);
    void Commit(SceneBuilder& builder, Transform* parent, bool sceneRoots);

private:
    struct Bucket {
        const TypeInfo* type = nullptr;
        int rank = 0;
        std::vector<Component*> items;
        bool dirty = false;
    };
    enum Phase { kUpdate, kLateUpdate, kFixedUpdate, kPhaseCount };
    struct Hook {
        int handle;
        std::function<void()> fn;
        bool removed;
    };
    struct DelayedDestroy {
        double at;
        std::shared_ptr<LifeToken> life;
        Object* target;
    };

    void RunHooks(FramePhase phase);
    void RunPendingStarts();
    void Dispatch(Phase phase);
    void RunFixedSteps();
    void ApplyDestroys();
    void ApplySceneChange();
    void AdvanceAsyncLoads();
    void RebuildBuckets();
    Bucket& BucketFor(Phase phase, const TypeInfo& type);
    void RegisterComponent(Component* c);
    void RegisterSubtree(GameObject* object);
    void UpdateActive(GameObject* object, bool parentActive);
    void DestroyNow(GameObject* object);
    void DestroyComponentNow(Component* c);
    void ReleaseSubtree(GameObject* object);
    void DetachFromParent(GameObject* object);
    void DeleteReleased();
    void ReplaceScene(SceneBuilder& builder, const std::string& name);
    bool BuildScene(const std::string& name, SceneBuilder& builder, const Json* preParsed);
    std::vector<GameObject*>& RootListOf(GameObject* object);

    Clock clock_;
    double realTime_ = 0;
    double fixedAccumulator_ = 0;
    Scheduler scheduler_;

    std::unordered_map<GameObject*, std::unique_ptr<GameObject>> owned_;
    std::vector<GameObject*> sceneRoots_;
    std::vector<GameObject*> survivorRoots_;
    std::vector<std::unique_ptr<GameObject>> released_;
    std::vector<std::unique_ptr<Component>> releasedComponents_;

    std::vector<Bucket*> phaseBuckets_[kPhaseCount];
    std::unordered_map<int, std::unique_ptr<Bucket>> bucketByType_[kPhaseCount];
    std::vector<std::string> updateOrder_;
    std::vector<Component*> pendingStart_;
    bool startsDirty_ = false;
    uint64_t nextCreationIndex_ = 1;

    struct PendingDestroy {
        std::shared_ptr<LifeToken> life;
        Object* target;
    };
    std::vector<PendingDestroy> pendingDestroy_;
    std::vector<DelayedDestroy> delayedDestroy_;

    std::string activeScene_;
    std::string requestedScene_;
    std::vector<std::shared_ptr<AsyncLoad>> asyncLoads_;
    std::vector<std::pair<int, std::function<void(const std::string&)>>> sceneLoadedListeners_;
    std::vector<Hook> hooks_[static_cast<int>(FramePhase::Count)];
    std::vector<Hook> addedHooks_[static_cast<int>(FramePhase::Count)];
    int nextHandle_ = 1;
    int runningHooks_ = 0;
    bool hooksRemoved_ = false;
};

// Static state that belongs to one run of the game (singleton instances, "a fade is running"
// flags) registers a reset here; every new Runtime (a launch, a restart, a test) runs them all
// first, so nothing stale crosses from one run to the next.
//   static StaticReset resetFading([] { Initiate::areWeFading = false; });
struct StaticReset {
    explicit StaticReset(std::function<void()> reset);
    static void RunAll();
};

// The game's everyday calls, as components make them.
inline void Destroy(GameObject* object, float delay = 0) {
    Runtime::Current().Destroy(object, delay);
}
inline void Destroy(Component* component, float delay = 0) {
    Runtime::Current().Destroy(component, delay);
}
inline void DontDestroyOnLoad(GameObject* object) {
    Runtime::Current().DontDestroyOnLoad(object);
}
template <class T> T* FindObjectOfType(bool includeInactive = false) {
    return static_cast<T*>(Runtime::Current().FindComponent(T::StaticType(), 0, includeInactive));
}
template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<T*> out;
    for (Component* c : Runtime::Current().FindComponents(T::StaticType(), includeInactive)) {
        out.push_back(static_cast<T*>(c));
    }
    return out;
}

} // namespace cd

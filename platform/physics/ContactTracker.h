#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsRecords.h"
#include "platform/runtime/Ref.h"

namespace cd {

class BulletScene;

// Trigger enter and leave, and hits, from the pairs Bullet found touching in each step:
// collect the step's pairs, drop the duplicates, diff with the last step, then call the
// components once Bullet is done (they may change the world and the object tree).
class ContactTracker {
public:
    // Diffs the pairs touching after this step with the last step's and queues the events.
    void Collect(const BulletScene& scene, btDispatcher& dispatcher, btOverlappingPairCache& pairs);
    // Calls the queued events' components, in order.
    void Deliver();
    // A collider left the world: its pairs end now. With announce, a trigger pair that had
    // announced its enter reports the leave with the next step.
    void Forget(const ColliderRecord& record, bool announce = true);

private:
    struct PairKey {
        uint32_t low = 0, high = 0; // the two colliders' serials
        auto operator<=>(const PairKey&) const = default;
    };
    // Two colliders found touching in the step, as the manifold orders them: one contact
    // point of a compound, or all touching points of a manifold between single shapes.
    struct Sample {
        PairKey key;
        uint32_t order;
        const ColliderRecord* first;          // manifold body 0
        const ColliderRecord* second;         // manifold body 1
        const btPersistentManifold* manifold; // hits only
        int point;                            // its index, or -1 for all touching points
    };
    struct ActivePair {
        PairKey key;
        const ColliderRecord* low = nullptr; // live while the pair is: Forget drops it first
        const ColliderRecord* high = nullptr;
        bool trigger = false;
        bool announced = false; // its enter was delivered, so its end is reported
    };
    enum class EventKind { TriggerEnter, TriggerExit, CollisionEnter };
    struct Event {
        EventKind kind;
        PairKey key;
        Ref<Collider> low, high;
        Collision lowSees, highSees; // hits only
        // Hits go only to a side with a component that hears them; triggers reach both.
        bool lowHears = true, highHears = true;
    };
    using Listener = std::pair<Component*, std::shared_ptr<LifeToken>>;

    void GatherHits(const BulletScene& scene, btDispatcher& dispatcher);
    void GatherTriggers(const BulletScene& scene, btOverlappingPairCache& pairs);
    void TestTriggerPair(const BulletScene& scene, const btCollisionObject& a,
                         const btCollisionObject& b);
    void AddSample(const ColliderRecord* first, const ColliderRecord* second,
                   const btPersistentManifold* manifold, int point);
    void Diff(const BulletScene& scene);
    void QueueEnter(const BulletScene& scene, const ActivePair& pair, size_t firstSample,
                    size_t endSample);
    void FillHit(Collision& hit, const BulletScene& scene, const ColliderRecord& receiver,
                 const ColliderRecord& other, size_t firstSample, size_t endSample) const;
    static Event MakeExit(const ActivePair& pair);
    static bool HearsHits(const ColliderRecord& record);
    ActivePair* FindActive(const PairKey& key);
    void Send(const Event& event, Collider* receiver, Collider* other, const Collision* hit);

    std::vector<Sample> samples_;
    std::vector<ActivePair> active_; // sorted by key
    std::vector<ActivePair> merged_;
    std::vector<Event> pending_;
    std::vector<Event> enters_;
    // Kept between steps so that a step's events and listeners do not allocate afresh.
    std::vector<Event> delivering_;
    std::vector<Listener> listeners_;
};

} // namespace cd

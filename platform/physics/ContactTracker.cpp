#include "platform/physics/ContactTracker.h"

#include <algorithm>

#include "platform/physics/BulletScene.h"
#include "platform/physics/TriggerOverlap.h"
#include "platform/runtime/CommitScope.h"
#include "platform/runtime/GameObject.h"

namespace cd {
namespace {

// Bullet keeps resting contacts a hair apart; within this they still touch.
constexpr btScalar kTouchSlop = 0.01f;

// Children of a compound are tested only where their boxes meet.
bool BoxesMeet(const btCollisionShape& a, const btTransform& ta, const btCollisionShape& b,
               const btTransform& tb) {
    btVector3 minA, maxA, minB, maxB;
    a.getAabb(ta, minA, maxA);
    b.getAabb(tb, minB, maxB);
    return TestAabbAgainstAabb2(minA, maxA, minB, maxB);
}

// The shapes a Bullet object carries where it stands now, straight from Bullet: a compound's
// children with their index, or its one shape.
template <class Visit> void ForEachShape(const btCollisionObject& object, Visit visit) {
    const btCollisionShape* shape = object.getCollisionShape();
    if (!shape->isCompound()) {
        visit(-1, *shape, object.getWorldTransform());
        return;
    }
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    for (int i = 0; i < compound->getNumChildShapes(); ++i) {
        visit(i, *compound->getChildShape(i),
              object.getWorldTransform() * compound->getChildTransform(i));
    }
}

} // namespace

void ContactTracker::Collect(const BulletScene& scene, btDispatcher& dispatcher,
                             btOverlappingPairCache& pairs) {
    samples_.clear();
    GatherHits(scene, dispatcher);
    GatherTriggers(scene, pairs);
    // Bullet may report one pair several times (a body's compound children, a mesh's
    // triangles): sorted, the duplicates sit side by side.
    std::sort(samples_.begin(), samples_.end(), [](const Sample& x, const Sample& y) {
        return x.key != y.key ? x.key < y.key : x.order < y.order;
    });
    Diff(scene);
}

void ContactTracker::GatherHits(const BulletScene& scene, btDispatcher& dispatcher) {
    const int manifolds = dispatcher.getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
        // Most manifolds belong to boxes that merely overlap: their objects are not visited.
        if (manifold->getNumContacts() == 0) {
            continue;
        }
        const btCollisionObject* a = manifold->getBody0();
        const btCollisionObject* b = manifold->getBody1();
        // Between two single shapes every point names the same two colliders.
        const bool byPoint =
            a->getCollisionShape()->isCompound() || b->getCollisionShape()->isCompound();
        for (int p = 0, n = manifold->getNumContacts(); p < n; ++p) {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            if (point.getDistance() > kTouchSlop) {
                continue;
            }
            const ColliderRecord* first = scene.Resolve(a, point.m_index0);
            const ColliderRecord* second = scene.Resolve(b, point.m_index1);
            if (first && second && first != second) {
                AddSample(first, second, manifold, byPoint ? p : -1);
            }
            if (!byPoint) {
                break;
            }
        }
    }
}

// Bullet leaves trigger pairs to us (see BulletScene::NearCallback): each broadphase pair with
// a trigger is tested collider by collider where the step left them.
void ContactTracker::GatherTriggers(const BulletScene& scene, btOverlappingPairCache& pairs) {
    const btBroadphasePairArray& array = pairs.getOverlappingPairArray();
    for (int i = 0; i < array.size(); ++i) {
        const auto* a = static_cast<const btCollisionObject*>(array[i].m_pProxy0->m_clientObject);
        const auto* b = static_cast<const btCollisionObject*>(array[i].m_pProxy1->m_clientObject);
        if (!a->hasContactResponse() || !b->hasContactResponse()) {
            TestTriggerPair(scene, *a, *b);
        }
    }
}

void ContactTracker::TestTriggerPair(const BulletScene& scene, const btCollisionObject& a,
                                     const btCollisionObject& b) {
    const bool several = a.getCollisionShape()->isCompound() || b.getCollisionShape()->isCompound();
    ForEachShape(a, [&](int childA, const btCollisionShape& shapeA, const btTransform& poseA) {
        ForEachShape(b, [&](int childB, const btCollisionShape& shapeB, const btTransform& poseB) {
            if (several && !BoxesMeet(shapeA, poseA, shapeB, poseB)) {
                return;
            }
            if (!ShapesOverlap(shapeA, poseA, shapeB, poseB)) {
                return;
            }
            const ColliderRecord* first = scene.Resolve(&a, childA);
            const ColliderRecord* second = scene.Resolve(&b, childB);
            if (first && second && first != second) {
                AddSample(first, second, nullptr, -1);
            }
        });
    });
}

void ContactTracker::AddSample(const ColliderRecord* first, const ColliderRecord* second,
                               const btPersistentManifold* manifold, int point) {
    PairKey key{std::min(first->serial, second->serial), std::max(first->serial, second->serial)};
    samples_.push_back({key, uint32_t(samples_.size()), first, second, manifold, point});
}

// Merges this step's pairs (sorted samples) with the last step's (sorted active pairs).
void ContactTracker::Diff(const BulletScene& scene) {
    merged_.clear();
    enters_.clear();
    size_t i = 0, j = 0;
    while (i < samples_.size() || j < active_.size()) {
        size_t end = i;
        while (end < samples_.size() && samples_[end].key == samples_[i].key) {
            ++end;
        }
        const bool haveNew = i < samples_.size();
        const bool haveOld = j < active_.size();
        if (haveNew && (!haveOld || samples_[i].key < active_[j].key)) {
            const Sample& s = samples_[i];
            ActivePair pair{s.key, s.first->serial == s.key.low ? s.first : s.second,
                            s.first->serial == s.key.low ? s.second : s.first, false, false};
            pair.trigger = pair.low->isTrigger || pair.high->isTrigger;
            merged_.push_back(pair);
            QueueEnter(scene, pair, i, end);
            i = end;
        } else if (haveOld && (!haveNew || active_[j].key < samples_[i].key)) {
            if (active_[j].trigger && active_[j].announced) {
                pending_.push_back(MakeExit(active_[j]));
            }
            ++j;
        } else {
            merged_.push_back(active_[j]);
            i = end;
            ++j;
        }
    }
    active_.swap(merged_);
    // Leaves before enters: a car crossing from one zone into the next leaves the first.
    for (Event& e : enters_) {
        pending_.push_back(std::move(e));
    }
}

// A hit nobody hears is not built: crates knocking into one another cost only their pair.
// Listeners are looked up as the step ends, so a component added by an earlier callback of
// the same step hears the next new contact rather than this one.
void ContactTracker::QueueEnter(const BulletScene& scene, const ActivePair& pair,
                                size_t firstSample, size_t endSample) {
    const bool lowHears = pair.trigger || HearsHits(*pair.low);
    const bool highHears = pair.trigger || HearsHits(*pair.high);
    if (!lowHears && !highHears) {
        return;
    }
    Event& e = enters_.emplace_back();
    e.kind = pair.trigger ? EventKind::TriggerEnter : EventKind::CollisionEnter;
    e.key = pair.key;
    e.low = Ref<Collider>(pair.low->collider);
    e.high = Ref<Collider>(pair.high->collider);
    e.lowHears = lowHears;
    e.highHears = highHears;
    if (pair.trigger) {
        return;
    }
    if (lowHears) {
        FillHit(e.lowSees, scene, *pair.low, *pair.high, firstSample, endSample);
    }
    if (highHears) {
        FillHit(e.highSees, scene, *pair.high, *pair.low, firstSample, endSample);
    }
}

// The components Send reaches: those of the collider's object and of its body's object.
bool ContactTracker::HearsHits(const ColliderRecord& record) {
    const GameObject* own = record.owner;
    const GameObject* bodyObject = record.body ? record.body->rigidbody->gameObject() : nullptr;
    for (const GameObject* object : {own, bodyObject}) {
        if (!object) {
            continue;
        }
        for (const auto& c : object->Components()) {
            if (c->Type().Has(kCallbackCollisionEnter)) {
                return true;
            }
        }
    }
    return false;
}

void ContactTracker::FillHit(Collision& hit, const BulletScene& scene,
                             const ColliderRecord& receiver, const ColliderRecord& other,
                             size_t firstSample, size_t endSample) const {
    hit.collider = other.collider;
    hit.rigidbody = other.body ? other.body->rigidbody : nullptr;
    hit.gameObject = hit.rigidbody ? hit.rigidbody->gameObject() : other.collider->gameObject();
    hit.transform = &hit.gameObject->transform();
    btVector3 relative(0, 0, 0), impulse(0, 0, 0);
    for (size_t k = firstSample; k < endSample; ++k) {
        const Sample& s = samples_[k];
        const int from = s.point >= 0 ? s.point : 0;
        const int to = s.point >= 0 ? s.point + 1 : s.manifold->getNumContacts();
        for (int i = from; i < to; ++i) {
            const btManifoldPoint& p = s.manifold->getContactPoint(i);
            if (p.getDistance() > kTouchSlop) {
                continue;
            }
            // Bullet's normal leaves body 1 towards body 0.
            const btVector3 normal =
                s.first == &receiver ? p.m_normalWorldOnB : -p.m_normalWorldOnB;
            const btVector3 at = (p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f;
            relative += scene.VelocityAt(other, at) - scene.VelocityAt(receiver, at);
            impulse += normal * p.getAppliedImpulse();
            hit.contacts.push_back({FromBt(at), FromBt(normal), float(p.getDistance()),
                                    receiver.collider, other.collider});
        }
    }
    if (!hit.contacts.empty()) {
        relative /= btScalar(hit.contacts.size());
    }
    hit.relativeVelocity = FromBt(relative);
    hit.impulse = FromBt(impulse);
}

ContactTracker::Event ContactTracker::MakeExit(const ActivePair& pair) {
    return {EventKind::TriggerExit,
            pair.key,
            Ref<Collider>(pair.low->collider),
            Ref<Collider>(pair.high->collider),
            {},
            {}};
}

void ContactTracker::Forget(const ColliderRecord& record, bool announce) {
    std::erase_if(active_, [&](const ActivePair& pair) {
        if (pair.low != &record && pair.high != &record) {
            return false;
        }
        if (announce && pair.trigger && pair.announced) {
            pending_.push_back(MakeExit(pair));
        }
        return true;
    });
}

ContactTracker::ActivePair* ContactTracker::FindActive(const PairKey& key) {
    auto it = std::lower_bound(active_.begin(), active_.end(), key,
                               [](const ActivePair& p, const PairKey& k) { return p.key < k; });
    return it != active_.end() && it->key == key ? &*it : nullptr;
}

void ContactTracker::Deliver() {
    // Callbacks may switch colliders off, which queues their leaves for the next step.
    std::vector<Event> events = std::move(delivering_);
    events.clear();
    events.swap(pending_);
    for (const Event& e : events) {
        if (!e.low || !e.high) {
            continue; // destroyed since
        }
        if (e.kind != EventKind::TriggerExit) {
            ActivePair* pair = FindActive(e.key);
            if (!pair) {
                continue; // ended by an earlier callback before anyone heard of it
            }
            pair->announced = true;
        }
        const bool hit = e.kind == EventKind::CollisionEnter;
        if (e.lowHears) {
            Send(e, e.low.get(), e.high.get(), hit ? &e.lowSees : nullptr);
        }
        if (e.highHears && e.low && e.high) {
            Send(e, e.high.get(), e.low.get(), hit ? &e.highSees : nullptr);
        }
    }
    delivering_ = std::move(events);
}

// Every component of the receiving collider's object hears it, and those of the body it
// moves with (a car's controller sits on the body, its colliders on children).
void ContactTracker::Send(const Event& event, Collider* receiver, Collider* other,
                          const Collision* hit) {
    GameObject* own = receiver->gameObject();
    Rigidbody* body = receiver->attachedRigidbody();
    GameObject* bodyObject = body && body->gameObject() != own ? body->gameObject() : nullptr;
    for (GameObject* object : {own, bodyObject}) {
        if (!object || !object->IsAlive()) {
            continue;
        }
        // A callback may add or remove components, or deliver a nested event: this call's
        // listeners sit above `first` in the shared list and leave with it.
        const size_t first = listeners_.size();
        for (const auto& c : object->Components()) {
            listeners_.emplace_back(c.get(), c->Life());
        }
        for (size_t i = first; i < listeners_.size(); ++i) {
            Component* component = listeners_[i].first;
            if (!listeners_[i].second->alive) {
                continue;
            }
            CommitScope scope;
            switch (event.kind) {
            case EventKind::TriggerEnter:
                component->OnTriggerEnter(other);
                break;
            case EventKind::TriggerExit:
                component->OnTriggerExit(other);
                break;
            case EventKind::CollisionEnter:
                component->OnCollisionEnter(*hit);
                break;
            }
        }
        listeners_.resize(first);
    }
}

} // namespace cd

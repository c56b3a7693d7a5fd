/*
 * Fills the sidewalks once, in Start: the path text is parsed, the random state is derived from
 * the seed, and people are then spawned one by one. A missing resource or a parse error is logged
 * and nobody is made.
 */
#include "platform/pedestrians/PedestrianPopulation.h"

#include "platform/pedestrians/Pedestrian.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"

namespace cd {

CD_REGISTER(PedestrianPopulation)

void PedestrianPopulation::Reflect(Reflector<PedestrianPopulation>& r) {
    CD_FIELDS(r, paths, templates, count, seed, walkSpeedMin, walkSpeedMax);
}

// Three shift-and-xor steps advance the shared state, so the order of calls decides who gets which
// value. The result runs from 0 to 0.99999.
float PedestrianPopulation::NextUnit() {
    random_ ^= random_ << 13;
    random_ ^= random_ >> 17;
    random_ ^= random_ << 5;
    return static_cast<float>(random_ % 100000u) / 100000.0f;
}

void PedestrianPopulation::Start() {
    const std::string where = "PedestrianPopulation on " + gameObject()->Path();
    if (!paths) {
        Log::Error(where + ": no sidewalk paths (\"paths\" names a resource file)");
        return;
    }
    std::string error;
    if (!sidewalks_.Parse(paths->text, error)) {
        Log::Error(where + ": sidewalk paths \"" + paths->assetName() + "\": " + error);
        return;
    }
    random_ = static_cast<uint32_t>(seed) * 2246822519u + 374761393u;
    Populate();
}

// Spread evenly over all paths by length, each a little off its slot so they do not march in
// step, half of them walking each way.
void PedestrianPopulation::Populate() {
    const float total = sidewalks_.TotalLength();
    if (templates.empty() || total <= 0) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        // With a count of 20, the first person lands between 0.2 / 20 = 0.01 and 0.8 / 20 = 0.04
        // of the total length, the second between 0.06 and 0.09, so neighbours keep a gap.
        const float slot =
            (static_cast<float>(i) + 0.2f + 0.6f * NextUnit()) / static_cast<float>(count);
        const float speed = Mathf::Lerp(walkSpeedMin, walkSpeedMax, NextUnit());
        // One failed spawn ends the loop; those already placed stay.
        if (!SpawnOne(slot * total, NextUnit() < 0.5f, speed)) {
            return;
        }
    }
}

bool PedestrianPopulation::SpawnOne(float along, bool forward, float speed) {
    const SidewalkPath* path = nullptr;
    // The distance runs over the paths laid end to end. With paths of 30 m and 50 m, 42 passes the
    // first and becomes 12 m into the second.
    for (const SidewalkPath& p : sidewalks_.paths) {
        if (along <= p.Length()) {
            path = &p;
            break;
        }
        along -= p.Length();
    }
    // Rounding in the subtractions can leave a little over after the last path; that person starts
    // at its end.
    if (!path) {
        path = &sidewalks_.paths.back();
        along = path->Length();
    }
    const auto& prefab = templates[nextTemplate_++ % templates.size()];
    GameObject* person = prefab
                             ? Runtime::Current().Instantiate(*prefab, path->PointAt(along),
                                                              Quaternion::identity(), &transform())
                             : nullptr;
    auto* walker = person ? person->GetComponent<Pedestrian>() : nullptr;
    if (!walker) {
        Log::Error("PedestrianPopulation on " + gameObject()->Path() +
                   ": a template has no Pedestrian; nobody is placed");
        if (person) {
            Destroy(person);
        }
        return false;
    }
    walker->walkSpeed = speed;
    walker->WalkPath(*path, along, forward);
    return true;
}

std::vector<Pedestrian*> PedestrianPopulation::People() const {
    return gameObject()->GetComponentsInChildren<Pedestrian>();
}

} // namespace cd

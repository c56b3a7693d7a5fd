/*
 * Writes a car's speed and gear into two text labels on each update. Enabled dashboards also enter
 * themselves in a shared list in the order they were switched on, and Current answers from its
 * front without searching the scene.
 */
#include "platform/driving/Dashboard.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/driving/PlayerCarController.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/Text.h"

namespace cd {

CD_REGISTER(Dashboard)

namespace {
std::vector<Dashboard*> enabledDashboards;
StaticReset resetDashboards([] { enabledDashboards.clear(); });
} // namespace

void Dashboard::Reflect(Reflector<Dashboard>& r) {
    CD_FIELDS(r, speedLabel, gearLabel, car);
}

Dashboard* Dashboard::Current() {
    return enabledDashboards.empty() ? nullptr : enabledDashboards.front();
}

void Dashboard::OnEnable() {
    enabledDashboards.push_back(this);
}

void Dashboard::OnDisable() {
    // Removal keeps the order of the rest, so the front stays the one enabled earliest.
    std::erase(enabledDashboards, this);
}

// Rounded, not cut: a car held at 50 km/h that reads 49.9999 must show 50.
void Dashboard::Update() {
    // The car is looked up anew on each update, so a change of active car shows at once. With no
    // car at all the labels read 0 and N.
    const PlayerCarController* shown = car.get() ? car.get() : PlayerCarController::Active();
    const float kmh = shown ? shown->SpeedKmh() : 0;
    if (Text* label = speedLabel.get()) {
        label->text = std::to_string(static_cast<long>(std::lround(kmh)));
    }
    if (Text* label = gearLabel.get()) {
        label->text = shown ? shown->GearLabel() : "N";
    }
}

} // namespace cd

/*
 * Switches a car between wheel sets by hiding and showing objects held in four lists, one for each
 * corner, indexed by set number. Awake reads the saved choice for carName and shows it. Next and
 * Previous move a separate browsing index, and SaveSelectedWheels writes that index to the record.
 * ShowSet does the switching for all of them, and the length of FrontLeft gives the number of
 * sets.
 */
#include "garage/Wheels_Customization.h"

#include "core/PlayerRecord.h"
#include "platform/runtime/Log.h"

namespace cd {
namespace {

// A corner's list may be shorter than FrontLeft or hold empty slots; those are skipped, and that
// corner shows no wheel for the set.
void SetShown(const std::vector<Ref<GameObject>>& wheels, int set, bool shown) {
    if (set >= 0 && set < static_cast<int>(wheels.size()) && wheels[set]) {
        wheels[set]->SetActive(shown);
    }
}

} // namespace

void Wheels_Customization::Reflect(Reflector<Wheels_Customization>& r) {
    r.Field("carName", &Wheels_Customization::carName)
        .Field("FrontLeft", &Wheels_Customization::FrontLeft)
        .Field("FrontRight", &Wheels_Customization::FrontRight)
        .Field("RareLeft", &Wheels_Customization::RareLeft)
        .Field("RareRight", &Wheels_Customization::RareRight)
        .Field("currentWheelsIndex", &Wheels_Customization::currentWheelsIndex)
        .Field("tempWheelsIndex", &Wheels_Customization::tempWheelsIndex)
        .Op("CheckWheels", &Wheels_Customization::CheckWheels)
        .Op("SwaitchWeels_Next", &Wheels_Customization::SwaitchWeels_Next)
        .Op("SwitchWeels_Previous", &Wheels_Customization::SwitchWeels_Previous)
        .Op("SaveSelectedWheels", &Wheels_Customization::SaveSelectedWheels);
}

void Wheels_Customization::Awake() {
    instance = this;
    tempWheelsIndex = 0;
    currentWheelsIndex = PlayerRecord::GetInt(PlayerRecord::SelectedWheelsKey(carName));
    CheckWheels();
}

// Hides sets 0 to SetCount() - 1 first, so the one shown before does not stay visible beside the
// new one.
void Wheels_Customization::ShowSet(int set) {
    for (int i = 0; i < SetCount(); ++i) {
        for (const auto* wheels : {&FrontLeft, &FrontRight, &RareLeft, &RareRight}) {
            SetShown(*wheels, i, false);
        }
    }
    for (const auto* wheels : {&FrontLeft, &FrontRight, &RareLeft, &RareRight}) {
        SetShown(*wheels, set, true);
    }
}

// A choice saved before the car lost sets shows the first set; the record keeps the old choice
// until the player saves another.
void Wheels_Customization::CheckWheels() {
    int set = currentWheelsIndex;
    if (set < 0 || set >= SetCount()) {
        Log::Warning("Wheels_Customization: " + carName + " has no wheel set " +
                     std::to_string(set) + "; set 0 is shown");
        set = 0;
    }
    ShowSet(set);
}

void Wheels_Customization::SwaitchWeels_Next() {
    // Wraps at the end: with three sets, 2 becomes 3 and returns to 0.
    if (++tempWheelsIndex >= SetCount()) {
        tempWheelsIndex = 0;
    }
    ShowSet(tempWheelsIndex);
}

void Wheels_Customization::SwitchWeels_Previous() {
    // Wraps from 0 to 2 with three sets. With none the index becomes -1, which SetShown ignores.
    if (--tempWheelsIndex < 0) {
        tempWheelsIndex = SetCount() - 1;
    }
    ShowSet(tempWheelsIndex);
}

void Wheels_Customization::SaveSelectedWheels() {
    PlayerRecord::SetInt(PlayerRecord::SelectedWheelsKey(carName), tempWheelsIndex);
}

CD_REGISTER(Wheels_Customization)

} // namespace cd

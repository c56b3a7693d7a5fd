/*
 * Runs the car shop: shows one car at a time, lets the player browse, buy or select it, and goes
 * back to the main menu. Scene data fills Cars through ValueTraits<ShopCar>, which keeps entries
 * whose template fails to load. The shared state is carindex: the arrow methods move it, ShowCar
 * swaps the spawned TempCar, and PresentOwnership picks one of three looks for the buttons and
 * labels. Start must correct carindex and spawn the car before the first labels are set.
 * Ownership, cash and the selection are kept in PlayerRecord.
 */
#include "garage/VehicleSelection.h"

#include "ads/AdsManager.h"
#include "core/LoadingManager.h"
#include "core/PlayerRecord.h"
#include "garage/Garage.h"
#include "platform/audio/AudioListener.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Time.h"

namespace cd {
namespace {

constexpr const char* kMenuScene = "MainMenu";

// Scene references may be unset; a missing object is skipped, so a scene with fewer widgets still
// runs.
void SetShown(GameObject* object, bool shown) {
    if (object) {
        object->SetActive(shown);
    }
}

void SetShown(Component* component, bool shown) {
    if (component) {
        component->gameObject()->SetActive(shown);
    }
}

void SetText(Text* label, const std::string& value) {
    if (label) {
        label->text = value;
    }
}

void Play(AudioSource* source) {
    if (source) {
        source->Play();
    }
}

// The ownership key in the record, such as "Car3" for index 3. The position in Cars is the key, so
// reordering that list would hand saved ownership to different cars.
std::string CarKey(int index) {
    return "Car" + std::to_string(index);
}

// Not every test or tool scene carries the ads manager; the shop goes on without it.
void RequestInterstitial() {
    if (AdsManager::instance) {
        AdsManager::instance->ShowInterstitialAd();
    }
}

void LoadMenu() {
    if (!LoadingManager::instance) {
        Log::Error("VehicleSelection: no loading screen to load MainMenu with");
        return;
    }
    LoadingManager::instance->LoadScene(kMenuScene);
}

void ShowEntryButtons(bool shown) {
    if (Garage* garage = Garage::instance) {
        SetShown(garage->CustomizationBtn.get(), shown);
        SetShown(garage->UpgradesBtn.get(), shown);
    }
}

} // namespace

// A missing template does not stop the load: the entry keeps its name and the error for
// ReportMissingCars to print. A null value gives an empty entry.
void ValueTraits<ShopCar>::FromJson(ShopCar& d, const Json& j, LoadContext& c) {
    d = ShopCar();
    if (detail::JsonIsNull(j) || !detail::JsonAsPath(j, d.name, c)) {
        return;
    }
    d.prefab = AssetDatabase::Load<Prefab>(d.name, d.error);
    if (!d.prefab && d.error.empty()) {
        d.error = "it cannot be loaded";
    }
}

// Unlike FromJson this reports a failed load to its caller, though the entry still keeps the name
// and error. Both "null" and empty text clear the entry and count as success, matching the "null"
// that ToText writes for a nameless one.
bool ValueTraits<ShopCar>::FromText(ShopCar& d, std::string_view t, std::string& e) {
    d = ShopCar();
    if (t == "null" || t.empty()) {
        return true;
    }
    d.name = std::string(t);
    d.prefab = AssetDatabase::Load<Prefab>(d.name, e);
    d.error = e;
    return d.prefab != nullptr;
}

void VehicleSelection::Reflect(Reflector<VehicleSelection>& r) {
    r.Field("BtnClick", &VehicleSelection::BtnClick)
        .Field("SelectBtnClick", &VehicleSelection::SelectBtnClick)
        .Field("BackBtnClick", &VehicleSelection::BackBtnClick)
        .Field("MainSelectionPanel", &VehicleSelection::MainSelectionPanel)
        .Field("WarningPanel", &VehicleSelection::WarningPanel)
        .Field("SpawnPoint", &VehicleSelection::SpawnPoint)
        .Field("Cars", &VehicleSelection::Cars)
        .Field("Price", &VehicleSelection::Price)
        .Field("Name", &VehicleSelection::Name)
        .Field("Speed", &VehicleSelection::Speed)
        .Field("Acceleration", &VehicleSelection::Acceleration)
        .Field("Handle", &VehicleSelection::Handle)
        .Field("Grip", &VehicleSelection::Grip)
        .Field("SpeedValue", &VehicleSelection::SpeedValue)
        .Field("AccelerationValue", &VehicleSelection::AccelerationValue)
        .Field("HandleValue", &VehicleSelection::HandleValue)
        .Field("GripValue", &VehicleSelection::GripValue)
        .Field("PriceText", &VehicleSelection::PriceText)
        .Field("NameText", &VehicleSelection::NameText)
        .Field("StatusText", &VehicleSelection::StatusText)
        .Field("EarningText", &VehicleSelection::EarningText)
        .Field("DiamondsText", &VehicleSelection::DiamondsText)
        .Field("LeftBtn", &VehicleSelection::LeftBtn)
        .Field("RightBtn", &VehicleSelection::RightBtn)
        .Field("selectbtn", &VehicleSelection::selectbtn)
        .Field("buyBtn", &VehicleSelection::buyBtn)
        .Field("carindex", &VehicleSelection::carindex)
        .Field("TempCar", &VehicleSelection::TempCar)
        .Op("LeftBtnFun", &VehicleSelection::LeftBtnFun)
        .Op("RightBtnFun", &VehicleSelection::RightBtnFun)
        .Op("BuyBtn", &VehicleSelection::BuyBtn)
        .Op("WarningPanelOKBtn", &VehicleSelection::WarningPanelOKBtn)
        .Op("SelectBtn", &VehicleSelection::SelectBtn)
        .Op("BackToMain", &VehicleSelection::BackToMain)
        .Op("FreeCashVideo", &VehicleSelection::FreeCashVideo)
        .Op("PlayBtnSound", &VehicleSelection::PlayBtnSound)
        .Op("SelectDelay", &VehicleSelection::SelectDelay);
}

void VehicleSelection::OnEnable() {
    instance = this;
    // Sets normal speed whatever the scale was before; SelectDelay's wait is counted in game time.
    Time::set_timeScale(1);
}

void VehicleSelection::Start() {
    ReportMissingCars();
    // An empty list has no first car to fall back to, so the index is left alone and
    // CreateShownCar logs the problem.
    if (CarCount() > 0 && (carindex < 0 || carindex >= CarCount())) {
        Log::Warning("VehicleSelection: car index " + std::to_string(carindex) +
                     " is outside the list of " + std::to_string(CarCount()) +
                     " cars; showing the first");
        carindex = 0;
    }
    // Must precede StartFunctionCall: a failed spawn clears the prefab, and the labels then have
    // to read unavailable.
    CreateShownCar();
    // A non-zero GameSound record pauses the listener; zero lets it run.
    AudioListener::set_pause(PlayerRecord::GetInt(PlayerRecord::GameSound) != 0);
    StartFunctionCall();
}

void VehicleSelection::StartFunctionCall() {
    SetShown(LeftBtn.get(), false);
    // Car 0 needs no purchase: its ownership is written on each start.
    PlayerRecord::SetInt("Car0", 1);
    SetText(EarningText, std::to_string(PlayerRecord::GetInt(PlayerRecord::TotalCash)));
    SetText(DiamondsText, std::to_string(PlayerRecord::GetInt(PlayerRecord::TotalDiamond)));
    SetShown(PriceText.get(), false);
    SetText(StatusText, "Status: OWNED");
    if (carindex >= 0 && carindex < static_cast<int>(Name.size())) {
        SetText(NameText, Name[carindex]);
    }
    // Comes last so that it replaces the OWNED status set above.
    if (!CarAvailable(carindex)) {
        UnavailablePresentation();
    }
}

void VehicleSelection::ReportMissingCars() const {
    for (int i = 0; i < CarCount(); ++i) {
        const ShopCar& car = Cars[i];
        if (!car) {
            std::string shown = i < static_cast<int>(Name.size()) ? " (\"" + Name[i] + "\")" : "";
            Log::Error("VehicleSelection: car " + std::to_string(i) + shown + ": no template \"" +
                       car.name + "\" (" + car.error +
                       "); the shop shows it as unavailable and goes on with the others");
        }
    }
}

bool VehicleSelection::CarAvailable(int index) const {
    return index >= 0 && index < CarCount() && Cars[index];
}

// A car whose template is missing can be browsed past but neither bought nor selected, so no
// cash goes without a car and no drive starts with a car that cannot be made.
void VehicleSelection::UnavailablePresentation() {
    SetShown(buyBtn.get(), false);
    SetShown(selectbtn.get(), false);
    ShowEntryButtons(false);
    SetShown(PriceText.get(), false);
    SetText(StatusText, "Status: Unavailable");
}

void VehicleSelection::Update() {
    // Read from the record each frame, so cash spent in Upgrades::ApplyUpgrades shows up without a
    // call to this class.
    SetText(EarningText, std::to_string(PlayerRecord::GetInt(PlayerRecord::TotalCash)) + " $");
    // An available car that is not owned is left as it is here; PresentOwnership draws its locked
    // look after an arrow press.
    if (!CarAvailable(carindex)) {
        UnavailablePresentation();
    } else if (ShownCarOwned()) {
        OwnedPresentation();
    }
    float factor = Time::deltaTime() * 3;
    MoveBar(Speed, SpeedValue, factor);
    MoveBar(Acceleration, AccelerationValue, factor);
    MoveBar(Handle, HandleValue, factor);
    MoveBar(Grip, GripValue, factor);
}

// Eases the bar by a share of the remaining distance. With a 0.02 s frame the factor is 0.06, so a
// bar at 0 heading for 0.5 moves to 0.03. A 0.5 s frame gives 1.5, clamped to 1, and the bar lands
// on the value instead of passing it.
void VehicleSelection::MoveBar(Slider* bar, const std::vector<float>& values, float factor) {
    if (!bar || carindex < 0 || carindex >= static_cast<int>(values.size())) {
        return;
    }
    bar->set_value(Mathf::Lerp(bar->value(), values[carindex], Mathf::Clamp01(factor)));
}

bool VehicleSelection::ShownCarOwned() const {
    return PlayerRecord::GetInt(CarKey(carindex)) == 1;
}

// Price may be shorter than Cars; an index beyond it yields 0 instead of reading past the end.
int VehicleSelection::ShownPrice() const {
    if (carindex < 0 || carindex >= static_cast<int>(Price.size())) {
        return 0;
    }
    return Price[carindex];
}

void VehicleSelection::CreateShownCar() {
    if (!CarAvailable(carindex) || !SpawnPoint) {
        // A missing template is not logged here because it was reported earlier; a bad index or an
        // absent spawn point is.
        if (!SpawnPoint || carindex < 0 || carindex >= CarCount()) {
            Log::Error("VehicleSelection: no car template at index " + std::to_string(carindex) +
                       " (or no spawn point); nothing is shown");
        }
        TempCar = nullptr;
        if (carindex >= 0 && carindex < static_cast<int>(Name.size())) {
            SetText(NameText, Name[carindex]);
        }
        return;
    }
    Transform& spot = SpawnPoint->transform();
    TempCar = Runtime::Current().Instantiate(*Cars[carindex], spot.position(), spot.rotation());
    if (carindex < static_cast<int>(Name.size())) {
        SetText(NameText, Name[carindex]);
    }
    if (!TempCar) {
        // The template loaded but cannot be made (its model is missing, say): from now on the
        // car is unavailable like one whose template is missing.
        ShopCar& car = Cars[carindex];
        Log::Error("VehicleSelection: car " + std::to_string(carindex) + ": template \"" +
                   car.name + "\" cannot be made; the shop shows it as unavailable");
        car.error = "it cannot be made";
        // Clearing the prefab makes CarAvailable false, which blocks BuyBtn and SelectBtn and
        // stops further attempts to make the car.
        car.prefab = nullptr;
    }
}

// Expects carindex to point at the new car already. The old car is destroyed first, because
// CreateShownCar overwrites TempCar, the handle to it.
void VehicleSelection::ShowCar() {
    if (TempCar) {
        Runtime::Current().Destroy(TempCar.get());
    }
    CreateShownCar();
}

// Update repeats this each frame for an owned car, so a change made to these objects elsewhere
// does not last.
void VehicleSelection::OwnedPresentation() {
    SetShown(PriceText.get(), false);
    SetText(StatusText, "Status: OWNED");
    SetShown(buyBtn.get(), false);
    SetShown(selectbtn.get(), true);
    ShowEntryButtons(true);
}

void VehicleSelection::LockedPresentation() {
    SetShown(buyBtn.get(), true);
    SetShown(selectbtn.get(), false);
    ShowEntryButtons(false);
    SetShown(PriceText.get(), true);
    SetText(StatusText, "Status: Locked");
    SetText(PriceText, "Price: " + std::to_string(ShownPrice()) + " $");
}

// Availability is tested first: an owned car whose template is missing must still show as
// unavailable.
void VehicleSelection::PresentOwnership() {
    if (!CarAvailable(carindex)) {
        UnavailablePresentation();
    } else if (ShownCarOwned()) {
        OwnedPresentation();
    } else {
        LockedPresentation();
    }
}

// Stops at the first car and does not wrap. From index 1 it shows car 0, turns the right arrow on
// and hides the left one. A call at 0 keeps the spawned car and redraws the buttons.
void VehicleSelection::LeftBtnFun() {
    PlayBtnSound();
    if (carindex >= 1) {
        --carindex;
        ShowCar();
        SetShown(RightBtn.get(), true);
    }
    if (carindex <= 0) {
        SetShown(LeftBtn.get(), false);
        SetShown(RightBtn.get(), true);
    }
    PresentOwnership();
}

void VehicleSelection::RightBtnFun() {
    PlayBtnSound();
    // With three cars, index 1 becomes 2, the last one, so the right arrow is hidden below. At 2
    // this test fails and the same car stays in place.
    if (carindex < CarCount() - 1) {
        ++carindex;
        ShowCar();
        SetShown(LeftBtn.get(), true);
    }
    if (carindex == CarCount() - 1) {
        SetShown(RightBtn.get(), false);
        SetShown(LeftBtn.get(), true);
    }
    PresentOwnership();
}

void VehicleSelection::BuyBtn() {
    PlayBtnSound();
    if (!CarAvailable(carindex)) {
        return;
    }
    int cash = PlayerRecord::GetInt(PlayerRecord::TotalCash);
    int price = ShownPrice();
    // Exact cash is enough: 500 for a price of 500 leaves 0.
    if (cash < price) {
        SetShown(MainSelectionPanel.get(), false);
        SetShown(WarningPanel.get(), true);
        return;
    }
    // One callback: the debit and the ownership commit together.
    PlayerRecord::SetInt(CarKey(carindex), 1);
    PlayerRecord::SetInt(PlayerRecord::TotalCash, cash - price);
    SetText(EarningText, std::to_string(cash - price) + " $");
    SetShown(buyBtn.get(), false);
    SetShown(selectbtn.get(), true);
    ShowEntryButtons(true);
}

// Undoes the panel swap BuyBtn makes when cash is short; Upgrades::ApplyUpgrades makes the same
// swap through instance.
void VehicleSelection::WarningPanelOKBtn() {
    SetShown(MainSelectionPanel.get(), true);
    SetShown(WarningPanel.get(), false);
}

void VehicleSelection::SelectBtn() {
    Play(SelectBtnClick);
    if (!CarAvailable(carindex)) {
        return;
    }
    // Written before the menu load is requested, so the choice is in the record before this scene
    // goes away.
    PlayerRecord::SetInt(PlayerRecord::SelectedVehicle, carindex);
    RequestInterstitial();
    LoadMenu();
}

void VehicleSelection::BackToMain() {
    Play(BackBtnClick);
    RequestInterstitial();
    LoadMenu();
}

void VehicleSelection::FreeCashVideo() {
    PlayBtnSound();
}

void VehicleSelection::PlayBtnSound() {
    Play(BtnClick);
}

void VehicleSelection::SelectDelay() {
    StartCoroutine(LoadMenuAfterDelay());
}

Task<> VehicleSelection::LoadMenuAfterDelay() {
    co_await WaitForSeconds{3};
    // Goes straight to the runtime, so it needs no LoadingManager, and it requests no
    // interstitial, unlike SelectBtn and BackToMain.
    Runtime::Current().LoadScene(kMenuScene);
}

CD_REGISTER(VehicleSelection)

} // namespace cd

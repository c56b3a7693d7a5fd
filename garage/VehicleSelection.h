#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/Component.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace cd {

// One car of the shop's list: its template, or, when that cannot be loaded, the name scene data
// gave and why it failed. The shop keeps the entry (indices are shared with the city's list)
// and shows it as unavailable instead of refusing the whole scene.
struct ShopCar {
    std::shared_ptr<Prefab> prefab;
    std::string name;
    std::string error;

    ShopCar() = default;
    ShopCar(std::shared_ptr<Prefab> loaded) // NOLINT: a loaded template is a shop car
        : prefab(std::move(loaded)), name(prefab ? prefab->assetName() : std::string()) {}
    explicit operator bool() const { return prefab != nullptr; }
    const Prefab& operator*() const { return *prefab; }
};

template <> struct ValueTraits<ShopCar> {
    static constexpr bool kReference = false;
    static std::string Name() { return "templates"; }
    static bool IsEmpty(const ShopCar& v) { return !v.prefab && v.name.empty(); }
    static void FromJson(ShopCar& d, const Json& j, LoadContext& c);
    static std::string ToText(const ShopCar& v) { return v.name.empty() ? "null" : v.name; }
    static bool FromText(ShopCar& d, std::string_view t, std::string& e);
    static void Copy(ShopCar& dst, const ShopCar& src, const CloneMap&) { dst = src; }
};

// The shop front of the garage: one car at a time on the spawn point, browsed with two
// arrows, bought for cash or selected for the next drive.
class VehicleSelection : public Component {
    CD_COMPONENT(VehicleSelection, Component)
public:
    static inline Ref<VehicleSelection> instance;

    Ref<AudioSource> BtnClick;
    Ref<AudioSource> SelectBtnClick;
    Ref<AudioSource> BackBtnClick;
    Ref<GameObject> MainSelectionPanel;
    Ref<GameObject> WarningPanel;
    Ref<GameObject> SpawnPoint;
    std::vector<ShopCar> Cars;
    std::vector<int> Price;
    std::vector<std::string> Name;
    Ref<Slider> Speed;
    Ref<Slider> Acceleration;
    Ref<Slider> Handle;
    Ref<Slider> Grip;
    std::vector<float> SpeedValue;
    std::vector<float> AccelerationValue;
    std::vector<float> HandleValue;
    std::vector<float> GripValue;
    Ref<Text> PriceText;
    Ref<Text> NameText;
    Ref<Text> StatusText;
    Ref<Text> EarningText;
    Ref<Text> DiamondsText;
    Ref<GameObject> LeftBtn;
    Ref<GameObject> RightBtn;
    Ref<GameObject> selectbtn;
    Ref<GameObject> buyBtn;
    int carindex = 0;
    Ref<GameObject> TempCar;

    static void Reflect(Reflector<VehicleSelection>& r);
    void OnEnable() override;
    void Start() override;
    void Update() override;

    void LeftBtnFun();
    void RightBtnFun();
    void BuyBtn();
    void WarningPanelOKBtn();
    void SelectBtn();
    void BackToMain();
    void FreeCashVideo();
    void PlayBtnSound();
    void StartFunctionCall();
    // Loads the main menu 3 s of game time later, directly; nothing in the game starts it.
    void SelectDelay();

    int CarCount() const { return static_cast<int>(Cars.size()); }
    // Whether the car at the index has a template the shop can show.
    bool CarAvailable(int index) const;

private:
    void ShowCar();
    void CreateShownCar();
    void OwnedPresentation();
    void LockedPresentation();
    void PresentOwnership();
    void UnavailablePresentation();
    void ReportMissingCars() const;
    bool ShownCarOwned() const;
    int ShownPrice() const;
    void MoveBar(Slider* bar, const std::vector<float>& values, float factor);
    Task<> LoadMenuAfterDelay();
};

} // namespace cd

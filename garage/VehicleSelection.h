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
    std::vector<std::shared_ptr<Prefab>> Cars;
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

private:
    void ShowCar();
    void CreateShownCar();
    void OwnedPresentation();
    void LockedPresentation();
    void PresentOwnership();
    bool ShownCarOwned() const;
    int ShownPrice() const;
    void MoveBar(Slider* bar, const std::vector<float>& values, float factor);
    Task<> LoadMenuAfterDelay();
};

} // namespace cd

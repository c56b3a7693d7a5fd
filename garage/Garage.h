#pragma once

#include <memory>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/runtime/Component.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace cd {

// The garage's screens (shop, customisation with four sub-screens, upgrades), its two cameras,
// and the forwarders from the customisation and upgrade buttons to the shown car's components.
class Garage : public Component {
    CD_COMPONENT(Garage, Component)
public:
    static inline Ref<Garage> instance;

    Ref<GameObject> VehicleSelectionPanel;
    Ref<GameObject> CustomizationPanel_Parent;
    Ref<GameObject> UpgradesPanel;
    Ref<GameObject> CustomizationPanel_Main;
    Ref<GameObject> CustomizationPanel_Rim;
    Ref<GameObject> CustomizationPanel_Paint;
    Ref<GameObject> CustomizationPanel_Window;
    Ref<GameObject> CustomizationPanel_Vinyls;
    Ref<GameObject> PaintPanel;
    Ref<GameObject> StickersPanel;
    Ref<GameObject> PaintBtn;
    Ref<GameObject> StickersBtn;
    Ref<GameObject> CustomizationBtn;
    Ref<GameObject> UpgradesBtn;
    Ref<GameObject> OrbitCam;
    Ref<GameObject> AnimCam;
    Ref<GameObject> Buttons3DCanvas;
    Ref<AudioSource> UpgradesAudioSource;
    std::shared_ptr<AudioClip> UpgradeSuccess;
    Ref<Text> EnginePrice, TurboPrice, BreakPrice, SuspensionPrice, WheelsPrice, NitroPrice;
    Ref<Button> EngineButton, TurboButton, BreakButton, SuspensionButton, WheelsButton, NitroButton;
    Ref<GameObject> EngineExtras, TurboExtras, BreakExtras, SuspensionExtras, WheelsExtras,
        NitroExtras;
    Ref<AudioSource> SFX_Audio;
    std::shared_ptr<AudioClip> DoorOpen, DoorClose, BonutOpen, BonutClose, TrunkOpen, TrunkClose;

    static void Reflect(Reflector<Garage>& r);
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    void Customization_Parent_Btn();
    void Customization_Parent_BackBtn();
    void Upgrades_Parent_Btn();
    void Upgrades_Parent_Back();
    void Customization_Rim();
    void Customization_Paint();
    void Customization_Window();
    void Customization_Vinyls();
    void Customization_Rim_Back();
    void Customization_Paint_Back();
    void Customization_Window_Back();
    void Customization_Vinyls_Back();
    void PaintBtnFunct();
    void StickersBtnFunct();

    void ApplyBlack();
    void ApplyGreen();
    void ApplyOrange();
    void ApplyWhite();
    void ApplyYellow();
    void ApplyBlue();
    void ApplyRed();
    void ApplyBlack_Window();
    void ApplyGreen_Window();
    void ApplyOrange_Window();
    void ApplyWhite_Window();
    void ApplyYellow_Window();
    void ApplyBlue_Window();
    void ApplyRed_Window();
    void ApplySticker_Default();
    void ApplySticker_0();
    void ApplySticker_1();
    void ApplySticker_2();
    void ApplySticker_3();
    void ApplySticker_4();
    void ApplySticker_5();
    void ApplySticker_6();
    void NextWheels();
    void PreviousWheels();
    void ApplyUpgrades(int index);
    // The rewarded sticker and the wheel save, whose buttons sit on the garage's screens while
    // the components live on the shown car.
    void SelectTheSticker(std::string sticker);
    void PlayRewardedVideo();
    void SaveSelectedWheels();

    void CheckSound();
    void BackToMenu();
    void DisableOrbitCam();
    void EnableOrbitCam();
    // Loads the main menu 3 s of game time later, directly; nothing in the game starts it.
    void BackToMenudelay();

    // The six upgrades' label, button and extras by upgrade index 0..5.
    Text* PriceLabel(int index) const;
    Button* BuyButton(int index) const;
    GameObject* Extras(int index) const;

private:
    void SubScreen(int viewpoint, GameObject* hide, GameObject* show);
    Task<> LoadMenuAfterDelay();

    int cameraSwitch_ = 0;
};

} // namespace cd

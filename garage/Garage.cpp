/*
 * Switches the garage between its screens and its two cameras, and passes button presses on to
 * other components. Entering or leaving customisation or upgrades starts a fade and swaps panels
 * in the same call, while the cameras change when the callback given to Fader in OnEnable runs
 * DisableOrbitCam or EnableOrbitCam. Inside customisation, SubScreen moves the travelling camera
 * and swaps panels together. The forwarders look up their receiver's static instance on each call,
 * so a press with no receiver does nothing.
 */
#include "garage/Garage.h"

#include "core/Fader.h"
#include "core/Initiate.h"
#include "core/LoadingManager.h"
#include "core/PlayerRecord.h"
#include "garage/ColorChanger.h"
#include "garage/OcrevaCameraLerping.h"
#include "garage/Upgrades.h"
#include "garage/Wheels_Customization.h"
#include "platform/audio/AudioListener.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/Image.h"

namespace cd {
namespace {

constexpr Color kFadeColor{0, 0, 0, 1};
constexpr float kFadeSpeed = 3;
// The tab whose panel is open is yellow and the other white; both tab handlers set both colours,
// since no record is kept of which tab was active.
constexpr Color kActiveTab = Color::FromBytes(255, 235, 4, 255);
constexpr Color kIdleTab = Color::FromBytes(255, 255, 255, 255);

// Accepts null, so a panel or camera left unassigned is skipped and the rest of a screen change
// still goes through.
void SetShown(GameObject* object, bool shown) {
    if (object) {
        object->SetActive(shown);
    }
}

void Swap(GameObject* hide, GameObject* show) {
    SetShown(hide, false);
    SetShown(show, true);
}

void Tint(GameObject* object, const Color& color) {
    if (!object) {
        return;
    }
    if (Image* image = object->GetComponent<Image>()) {
        image->color = color;
    }
}

// Runs fn on the present ColorChanger before returning, or not at all when there is none. Nothing
// is queued, so a colour or sticker chosen while no instance is set is not applied later.
template <class Fn> void OnPaint(Fn fn) {
    if (ColorChanger* paint = ColorChanger::instance) {
        fn(*paint);
    }
}

} // namespace

// Each string repeats its member's C++ spelling, odd ones such as BonutOpen included. The static
// instance and cameraSwitch_ are left out because Start and OnEnable fill them at run time.
void Garage::Reflect(Reflector<Garage>& r) {
    r.Field("VehicleSelectionPanel", &Garage::VehicleSelectionPanel)
        .Field("CustomizationPanel_Parent", &Garage::CustomizationPanel_Parent)
        .Field("UpgradesPanel", &Garage::UpgradesPanel)
        .Field("CustomizationPanel_Main", &Garage::CustomizationPanel_Main)
        .Field("CustomizationPanel_Rim", &Garage::CustomizationPanel_Rim)
        .Field("CustomizationPanel_Paint", &Garage::CustomizationPanel_Paint)
        .Field("CustomizationPanel_Window", &Garage::CustomizationPanel_Window)
        .Field("CustomizationPanel_Vinyls", &Garage::CustomizationPanel_Vinyls)
        .Field("PaintPanel", &Garage::PaintPanel)
        .Field("StickersPanel", &Garage::StickersPanel)
        .Field("PaintBtn", &Garage::PaintBtn)
        .Field("StickersBtn", &Garage::StickersBtn)
        .Field("CustomizationBtn", &Garage::CustomizationBtn)
        .Field("UpgradesBtn", &Garage::UpgradesBtn)
        .Field("OrbitCam", &Garage::OrbitCam)
        .Field("AnimCam", &Garage::AnimCam)
        .Field("Buttons3DCanvas", &Garage::Buttons3DCanvas)
        .Field("UpgradesAudioSource", &Garage::UpgradesAudioSource)
        .Field("UpgradeSuccess", &Garage::UpgradeSuccess)
        .Field("EnginePrice", &Garage::EnginePrice)
        .Field("TurboPrice", &Garage::TurboPrice)
        .Field("BreakPrice", &Garage::BreakPrice)
        .Field("SuspensionPrice", &Garage::SuspensionPrice)
        .Field("WheelsPrice", &Garage::WheelsPrice)
        .Field("NitroPrice", &Garage::NitroPrice)
        .Field("EngineButton", &Garage::EngineButton)
        .Field("TurboButton", &Garage::TurboButton)
        .Field("BreakButton", &Garage::BreakButton)
        .Field("SuspensionButton", &Garage::SuspensionButton)
        .Field("WheelsButton", &Garage::WheelsButton)
        .Field("NitroButton", &Garage::NitroButton)
        .Field("EngineExtras", &Garage::EngineExtras)
        .Field("TurboExtras", &Garage::TurboExtras)
        .Field("BreakExtras", &Garage::BreakExtras)
        .Field("SuspensionExtras", &Garage::SuspensionExtras)
        .Field("WheelsExtras", &Garage::WheelsExtras)
        .Field("NitroExtras", &Garage::NitroExtras)
        .Field("SFX_Audio", &Garage::SFX_Audio)
        .Field("DoorOpen", &Garage::DoorOpen)
        .Field("DoorClose", &Garage::DoorClose)
        .Field("BonutOpen", &Garage::BonutOpen)
        .Field("BonutClose", &Garage::BonutClose)
        .Field("TrunkOpen", &Garage::TrunkOpen)
        .Field("TrunkClose", &Garage::TrunkClose)
        .Op("Customization_Parent_Btn", &Garage::Customization_Parent_Btn)
        .Op("Customization_Parent_BackBtn", &Garage::Customization_Parent_BackBtn)
        .Op("Upgrades_Parent_Btn", &Garage::Upgrades_Parent_Btn)
        .Op("Upgrades_Parent_Back", &Garage::Upgrades_Parent_Back)
        .Op("Customization_Rim", &Garage::Customization_Rim)
        .Op("Customization_Paint", &Garage::Customization_Paint)
        .Op("Customization_Window", &Garage::Customization_Window)
        .Op("Customization_Vinyls", &Garage::Customization_Vinyls)
        .Op("Customization_Rim_Back", &Garage::Customization_Rim_Back)
        .Op("Customization_Paint_Back", &Garage::Customization_Paint_Back)
        .Op("Customization_Window_Back", &Garage::Customization_Window_Back)
        .Op("Customization_Vinyls_Back", &Garage::Customization_Vinyls_Back)
        .Op("PaintBtnFunct", &Garage::PaintBtnFunct)
        .Op("StickersBtnFunct", &Garage::StickersBtnFunct)
        .Op("ApplyBlack", &Garage::ApplyBlack)
        .Op("ApplyGreen", &Garage::ApplyGreen)
        .Op("ApplyOrange", &Garage::ApplyOrange)
        .Op("ApplyWhite", &Garage::ApplyWhite)
        .Op("ApplyYellow", &Garage::ApplyYellow)
        .Op("ApplyBlue", &Garage::ApplyBlue)
        .Op("ApplyRed", &Garage::ApplyRed)
        .Op("ApplyBlack_Window", &Garage::ApplyBlack_Window)
        .Op("ApplyGreen_Window", &Garage::ApplyGreen_Window)
        .Op("ApplyOrange_Window", &Garage::ApplyOrange_Window)
        .Op("ApplyWhite_Window", &Garage::ApplyWhite_Window)
        .Op("ApplyYellow_Window", &Garage::ApplyYellow_Window)
        .Op("ApplyBlue_Window", &Garage::ApplyBlue_Window)
        .Op("ApplyRed_Window", &Garage::ApplyRed_Window)
        .Op("ApplySticker_Default", &Garage::ApplySticker_Default)
        .Op("ApplySticker_0", &Garage::ApplySticker_0)
        .Op("ApplySticker_1", &Garage::ApplySticker_1)
        .Op("ApplySticker_2", &Garage::ApplySticker_2)
        .Op("ApplySticker_3", &Garage::ApplySticker_3)
        .Op("ApplySticker_4", &Garage::ApplySticker_4)
        .Op("ApplySticker_5", &Garage::ApplySticker_5)
        .Op("ApplySticker_6", &Garage::ApplySticker_6)
        .Op("NextWheels", &Garage::NextWheels)
        .Op("PreviousWheels", &Garage::PreviousWheels)
        .Op("ApplyUpgrades", &Garage::ApplyUpgrades)
        .Op("SelectTheSticker", &Garage::SelectTheSticker)
        .Op("PlayRewardedVideo", &Garage::PlayRewardedVideo)
        .Op("SaveSelectedWheels", &Garage::SaveSelectedWheels)
        .Op("CheckSound", &Garage::CheckSound)
        .Op("BackToMenu", &Garage::BackToMenu)
        .Op("DisableOrbitCam", &Garage::DisableOrbitCam)
        .Op("EnableOrbitCam", &Garage::EnableOrbitCam)
        .Op("BackToMenudelay", &Garage::BackToMenudelay);
}

// The instance is set here and not in OnEnable, so a camera switch that comes before any garage
// has started is dropped.
void Garage::Start() {
    instance = this;
    CheckSound();
}

// The callback captures nothing and reads instance when it is called, so it acts on the garage
// that is current then, not necessarily the one that registered it. The returned id is kept
// because OnDisable needs it to remove the callback.
void Garage::OnEnable() {
    cameraSwitch_ = Fader::AddCameraSwitch([](Fader::OrbitCam change) {
        if (Garage* garage = Garage::instance) {
            if (change == Fader::OrbitCam::Disable) {
                garage->DisableOrbitCam();
            } else {
                garage->EnableOrbitCam();
            }
        }
    });
}

// Must run between two enablings: OnEnable overwrites the id, and an earlier callback whose id is
// gone could no longer be removed. The id returns to 0, its value before the first registration.
void Garage::OnDisable() {
    Fader::RemoveCameraSwitch(cameraSwitch_);
    cameraSwitch_ = 0;
}

// ---------------------------------------------------------------- screens

void Garage::Customization_Parent_Btn() {
    // The panels change in this call, without waiting for the fade. The cameras are not touched
    // here; DisableOrbitCam does that once Fader calls the switch registered in OnEnable.
    Initiate::StartFadeDelay_EnableAnimCam(kFadeColor, kFadeSpeed);
    Swap(VehicleSelectionPanel, CustomizationPanel_Parent);
}

// Hides only CustomizationPanel_Parent and leaves the active flags of the sub-screen panels alone;
// getting back to CustomizationPanel_Main is the job of the four sub-screen Back methods.
void Garage::Customization_Parent_BackBtn() {
    Initiate::StartFadeDelay_EnableOrbitCam(kFadeColor, kFadeSpeed);
    Swap(CustomizationPanel_Parent, VehicleSelectionPanel);
}

void Garage::Upgrades_Parent_Btn() {
    Initiate::StartFadeDelay_EnableAnimCam(kFadeColor, kFadeSpeed);
    Swap(VehicleSelectionPanel, UpgradesPanel);
}

void Garage::Upgrades_Parent_Back() {
    Initiate::StartFadeDelay_EnableOrbitCam(kFadeColor, kFadeSpeed);
    Swap(UpgradesPanel, VehicleSelectionPanel);
}

// The camera move and the panel swap do not depend on each other. With no travelling camera, or a
// viewpoint that CameraLerp refuses, the panels still change and the view stays where it was. The
// swap does not wait for the camera to arrive either.
void Garage::SubScreen(int viewpoint, GameObject* hide, GameObject* show) {
    if (OcrevaCameraLerping* camera = OcrevaCameraLerping::instance) {
        camera->CameraLerp(viewpoint);
    }
    Swap(hide, show);
}

// The numbers are indexes into OcrevaCameraLerping's CameraPositions: 1 to 4 for the sub-screens
// and 0 for the main panel, so that list needs five entries in this order. With only four,
// Customization_Vinyls would swap its panels but leave the camera in place.
void Garage::Customization_Rim() {
    SubScreen(1, CustomizationPanel_Main, CustomizationPanel_Rim);
}
void Garage::Customization_Paint() {
    SubScreen(2, CustomizationPanel_Main, CustomizationPanel_Paint);
}
void Garage::Customization_Window() {
    SubScreen(3, CustomizationPanel_Main, CustomizationPanel_Window);
}
void Garage::Customization_Vinyls() {
    SubScreen(4, CustomizationPanel_Main, CustomizationPanel_Vinyls);
}
// Each Back method must hide the panel its counterpart showed, as the garage keeps no record of
// the open sub-screen. Naming a different panel here would leave the rim panel up beside the main
// one.
void Garage::Customization_Rim_Back() {
    SubScreen(0, CustomizationPanel_Rim, CustomizationPanel_Main);
}
void Garage::Customization_Paint_Back() {
    SubScreen(0, CustomizationPanel_Paint, CustomizationPanel_Main);
}
void Garage::Customization_Window_Back() {
    SubScreen(0, CustomizationPanel_Window, CustomizationPanel_Main);
}
void Garage::Customization_Vinyls_Back() {
    SubScreen(0, CustomizationPanel_Vinyls, CustomizationPanel_Main);
}

// Tints and panels are set together so that the yellow tab matches the visible panel;
// StickersBtnFunct does the exact reverse.
void Garage::PaintBtnFunct() {
    Tint(PaintBtn, kActiveTab);
    Tint(StickersBtn, kIdleTab);
    Swap(StickersPanel, PaintPanel);
}

void Garage::StickersBtnFunct() {
    Tint(PaintBtn, kIdleTab);
    Tint(StickersBtn, kActiveTab);
    Swap(PaintPanel, StickersPanel);
}

// ---------------------------------------------------------------- forwarders

void Garage::ApplyBlack() {
    // The lambda needs no capture, as OnPaint hands it the ColorChanger; the forwarders below
    // differ only in the method they call.
    OnPaint([](ColorChanger& p) { p.ApplyBlack(); });
}
void Garage::ApplyGreen() {
    OnPaint([](ColorChanger& p) { p.ApplyGreen(); });
}
void Garage::ApplyOrange() {
    OnPaint([](ColorChanger& p) { p.ApplyOrange(); });
}
void Garage::ApplyWhite() {
    OnPaint([](ColorChanger& p) { p.ApplyWhite(); });
}
void Garage::ApplyYellow() {
    OnPaint([](ColorChanger& p) { p.ApplyYellow(); });
}
void Garage::ApplyBlue() {
    OnPaint([](ColorChanger& p) { p.ApplyBlue(); });
}
void Garage::ApplyRed() {
    OnPaint([](ColorChanger& p) { p.ApplyRed(); });
}
void Garage::ApplyBlack_Window() {
    OnPaint([](ColorChanger& p) { p.ApplyBlack_Window(); });
}
void Garage::ApplyGreen_Window() {
    OnPaint([](ColorChanger& p) { p.ApplyGreen_Window(); });
}
void Garage::ApplyOrange_Window() {
    OnPaint([](ColorChanger& p) { p.ApplyOrange_Window(); });
}
void Garage::ApplyWhite_Window() {
    OnPaint([](ColorChanger& p) { p.ApplyWhite_Window(); });
}
void Garage::ApplyYellow_Window() {
    OnPaint([](ColorChanger& p) { p.ApplyYellow_Window(); });
}
void Garage::ApplyBlue_Window() {
    OnPaint([](ColorChanger& p) { p.ApplyBlue_Window(); });
}
void Garage::ApplyRed_Window() {
    OnPaint([](ColorChanger& p) { p.ApplyRed_Window(); });
}
void Garage::ApplySticker_Default() {
    OnPaint([](ColorChanger& p) { p.ApplySticker_Default(); });
}
void Garage::ApplySticker_0() {
    OnPaint([](ColorChanger& p) { p.ApplySticker0(); });
}
void Garage::ApplySticker_1() {
    OnPaint([](ColorChanger& p) { p.ApplySticker1(); });
}
void Garage::ApplySticker_2() {
    OnPaint([](ColorChanger& p) { p.ApplySticker2(); });
}
void Garage::ApplySticker_3() {
    OnPaint([](ColorChanger& p) { p.ApplySticker3(); });
}
void Garage::ApplySticker_4() {
    OnPaint([](ColorChanger& p) { p.ApplySticker4(); });
}
void Garage::ApplySticker_5() {
    OnPaint([](ColorChanger& p) { p.ApplySticker5(); });
}
void Garage::ApplySticker_6() {
    OnPaint([](ColorChanger& p) { p.ApplySticker6(); });
}

// The garage keeps no wheel index of its own; which set comes next, and what happens at the ends,
// is decided in Wheels_Customization.
void Garage::NextWheels() {
    if (Wheels_Customization* wheels = Wheels_Customization::instance) {
        wheels->SwaitchWeels_Next();
    }
}

void Garage::PreviousWheels() {
    if (Wheels_Customization* wheels = Wheels_Customization::instance) {
        wheels->SwitchWeels_Previous();
    }
}

void Garage::ApplyUpgrades(int index) {
    if (Upgrades* upgrades = Upgrades::instance) {
        upgrades->ApplyUpgrades(index);
    }
}

// Capturing sticker by reference works because OnPaint calls the lambda before returning; a call
// put off until later would read a parameter that no longer exists.
void Garage::SelectTheSticker(std::string sticker) {
    OnPaint([&](ColorChanger& p) { p.SelectTheSticker(sticker); });
}

void Garage::PlayRewardedVideo() {
    OnPaint([](ColorChanger& p) { p.PlayRewardedVideo(); });
}

void Garage::SaveSelectedWheels() {
    if (Wheels_Customization* wheels = Wheels_Customization::instance) {
        wheels->SaveSelectedWheels();
    }
}

// ---------------------------------------------------------------- other operations

void Garage::CheckSound() {
    // A stored GameSound other than 0 means silence: 1 gives set_pause(true), 0 gives
    // set_pause(false). Because the pause is set both ways, calling this again after the setting
    // changes also brings the sound back.
    AudioListener::set_pause(PlayerRecord::GetInt(PlayerRecord::GameSound) != 0);
}

// Unlike BackToMenudelay, this goes through the loading screen. Without a LoadingManager it logs
// an error and the player stays in the garage; there is no direct load to fall back on.
void Garage::BackToMenu() {
    if (!LoadingManager::instance) {
        Log::Error("Garage: no loading screen to load MainMenu with");
        return;
    }
    LoadingManager::instance->LoadScene("MainMenu");
}

// Buttons3DCanvas goes with the orbit camera: hidden here and shown again by EnableOrbitCam. A
// second call in a row changes nothing further.
void Garage::DisableOrbitCam() {
    SetShown(Buttons3DCanvas, false);
    SetShown(OrbitCam, false);
    SetShown(AnimCam, true);
}

// The orbit camera comes on before the animated one goes off, so at no point in the call are both
// switched off.
void Garage::EnableOrbitCam() {
    SetShown(OrbitCam, true);
    SetShown(AnimCam, false);
    SetShown(Buttons3DCanvas, true);
}

void Garage::BackToMenudelay() {
    StartCoroutine(LoadMenuAfterDelay());
}

Task<> Garage::LoadMenuAfterDelay() {
    co_await WaitForSeconds{3};
    Runtime::Current().LoadScene("MainMenu");
}

// The order engine, turbo, break, suspension, wheels, nitro must be the same in this table and
// those of BuyButton and Extras, because callers use one index for all three: 2 gives BreakPrice,
// BreakButton and BreakExtras. The table holds pointers to the Ref members, so no Ref is copied.
Text* Garage::PriceLabel(int index) const {
    const Ref<Text>* labels[] = {&EnginePrice,     &TurboPrice,  &BreakPrice,
                                 &SuspensionPrice, &WheelsPrice, &NitroPrice};
    // The range is tested before the table is read, so -1 or 6 gives null instead of reading
    // outside it. Callers must check for null.
    return index >= 0 && index < 6 ? labels[index]->get() : nullptr;
}

Button* Garage::BuyButton(int index) const {
    const Ref<Button>* buttons[] = {&EngineButton,     &TurboButton,  &BreakButton,
                                    &SuspensionButton, &WheelsButton, &NitroButton};
    return index >= 0 && index < 6 ? buttons[index]->get() : nullptr;
}

GameObject* Garage::Extras(int index) const {
    const Ref<GameObject>* extras[] = {&EngineExtras,     &TurboExtras,  &BreakExtras,
                                       &SuspensionExtras, &WheelsExtras, &NitroExtras};
    return index >= 0 && index < 6 ? extras[index]->get() : nullptr;
}

CD_REGISTER(Garage)

} // namespace cd

#pragma once

#include <memory>
#include <string>

#include "ads/AdsManager.h"
#include "platform/render/Material.h"
#include "platform/render/Texture.h"
#include "platform/runtime/Component.h"

namespace cd {

// A car's look: seven body colours, seven window tints and eight stickers. The sticker is
// stored per car and put back whenever the car model comes to life; colour and tint are not.
class ColorChanger : public Component, public RewardedStickerTarget {
    CD_COMPONENT(ColorChanger, Component)
public:
    // The car model started last, which is the shown car.
    static inline Ref<ColorChanger> instance;

    std::string carName;
    std::shared_ptr<Material> BodyMat;
    std::shared_ptr<Material> GlassMat;
    std::shared_ptr<Texture> Default;
    std::shared_ptr<Texture> Sticker0, Sticker1, Sticker2, Sticker3, Sticker4, Sticker5, Sticker6;
    std::string SelectedSticker;

    static void Reflect(Reflector<ColorChanger>& r);
    void Start() override;

    void CheckColor() override;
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
    void ApplySticker0();
    void ApplySticker1();
    void ApplySticker2();
    void ApplySticker3();
    void ApplySticker4();
    void ApplySticker5();
    void ApplySticker6();
    void SelectTheSticker(std::string sticker);
    void PlayRewardedVideo();

    std::string StickerCarName() const override { return carName; }
    std::string PickedSticker() const override { return SelectedSticker; }

    // The texture a stored sticker name stands for; null for a name outside the table.
    const std::shared_ptr<Texture>* StickerNamed(const std::string& name) const;

private:
    void ApplyBody(const Color& color);
    void ApplyWindow(const Color& color);
    void ApplyStickerDirectly(const std::string& name);
    bool PutOnBody(const std::string& name);
};

} // namespace cd

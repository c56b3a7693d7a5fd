/*
 * Applies body colours, window tints and stickers to a car's two materials and keeps the sticker
 * choice in the player record under a key made from carName. Start publishes the component as the
 * shown car and restores its stored sticker. The button operations funnel into three helpers, for
 * body, window and sticker, and the body helper also clears the stored sticker. Stickers can be
 * put on directly, or selected by name and left for the ads side to read through the
 * RewardedStickerTarget interface.
 */
#include "garage/ColorChanger.h"

#include "core/PlayerRecord.h"
#include "platform/runtime/Log.h"

namespace cd {
namespace {

// The stored text for a car without a sticker. It is an ordinary four-letter string, not a null
// pointer, and must never match a name that StickerNamed knows.
constexpr const char* kNoSticker = "null";

// Handed to AdsManager as a function rather than a pointer, so each call yields the car shown at
// that moment, or null if there is none.
RewardedStickerTarget* ShownPaint() {
    return ColorChanger::instance.get();
}

} // namespace

void ColorChanger::Reflect(Reflector<ColorChanger>& r) {
    r.Field("carName", &ColorChanger::carName)
        .Field("BodyMat", &ColorChanger::BodyMat)
        .Field("GlassMat", &ColorChanger::GlassMat)
        .Field("Default", &ColorChanger::Default)
        .Field("Sticker0", &ColorChanger::Sticker0)
        .Field("Sticker1", &ColorChanger::Sticker1)
        .Field("Sticker2", &ColorChanger::Sticker2)
        .Field("Sticker3", &ColorChanger::Sticker3)
        .Field("Sticker4", &ColorChanger::Sticker4)
        .Field("Sticker5", &ColorChanger::Sticker5)
        .Field("Sticker6", &ColorChanger::Sticker6)
        .Field("SelectedSticker", &ColorChanger::SelectedSticker)
        .Op("CheckColor", &ColorChanger::CheckColor)
        .Op("ApplyBlack", &ColorChanger::ApplyBlack)
        .Op("ApplyGreen", &ColorChanger::ApplyGreen)
        .Op("ApplyOrange", &ColorChanger::ApplyOrange)
        .Op("ApplyWhite", &ColorChanger::ApplyWhite)
        .Op("ApplyYellow", &ColorChanger::ApplyYellow)
        .Op("ApplyBlue", &ColorChanger::ApplyBlue)
        .Op("ApplyRed", &ColorChanger::ApplyRed)
        .Op("ApplyBlack_Window", &ColorChanger::ApplyBlack_Window)
        .Op("ApplyGreen_Window", &ColorChanger::ApplyGreen_Window)
        .Op("ApplyOrange_Window", &ColorChanger::ApplyOrange_Window)
        .Op("ApplyWhite_Window", &ColorChanger::ApplyWhite_Window)
        .Op("ApplyYellow_Window", &ColorChanger::ApplyYellow_Window)
        .Op("ApplyBlue_Window", &ColorChanger::ApplyBlue_Window)
        .Op("ApplyRed_Window", &ColorChanger::ApplyRed_Window)
        .Op("ApplySticker_Default", &ColorChanger::ApplySticker_Default)
        .Op("ApplySticker0", &ColorChanger::ApplySticker0)
        .Op("ApplySticker1", &ColorChanger::ApplySticker1)
        .Op("ApplySticker2", &ColorChanger::ApplySticker2)
        .Op("ApplySticker3", &ColorChanger::ApplySticker3)
        .Op("ApplySticker4", &ColorChanger::ApplySticker4)
        .Op("ApplySticker5", &ColorChanger::ApplySticker5)
        .Op("ApplySticker6", &ColorChanger::ApplySticker6)
        .Op("SelectTheSticker", &ColorChanger::SelectTheSticker)
        .Op("PlayRewardedVideo", &ColorChanger::PlayRewardedVideo);
}

void ColorChanger::Start() {
    instance = this;
    AdsManager::paintInstance = &ShownPaint;
    CheckColor();
}

// Returns the address of the member slot, so a known name gives a non-null result even when the
// slot holds no texture; callers have to test both. "Sticker3" gives &Sticker3, while "Sticker7",
// "null" and an empty string give null.
const std::shared_ptr<Texture>* ColorChanger::StickerNamed(const std::string& name) const {
    if (name == "Sticker_Default") {
        return &Default;
    }
    // The order matters, since the index is the number in the name. Another sticker needs an entry
    // here and a higher loop bound, besides its own field and operation.
    const std::shared_ptr<Texture>* numbered[] = {&Sticker0, &Sticker1, &Sticker2, &Sticker3,
                                                  &Sticker4, &Sticker5, &Sticker6};
    for (int i = 0; i < 7; ++i) {
        if (name == "Sticker" + std::to_string(i)) {
            return numbered[i];
        }
    }
    return nullptr;
}

// A texture that could not be read shows as the loader's placeholder: better to keep the body
// as it is and say which one.
bool ColorChanger::PutOnBody(const std::string& name) {
    const std::shared_ptr<Texture>* sticker = StickerNamed(name);
    // The order of the tests matters: unknown name first, then empty slot, and only then the
    // texture itself.
    if (!sticker || !*sticker || (*sticker)->isPlaceholder()) {
        Log::Error("ColorChanger: the sticker texture " + name + " of " + carName +
                   " is missing or could not be read; the body keeps its look");
        return false;
    }
    // Without a body material the result is still true, so ApplyStickerDirectly stores the name
    // anyway.
    if (BodyMat) {
        BodyMat->set_mainTexture(*sticker);
    }
    return true;
}

// Only reads the record. A known name is put on the body, an empty or "null" entry passes
// silently, and other text is logged. If the texture of a known name fails to load, the entry
// stays and is tried again at the next check.
void ColorChanger::CheckColor() {
    std::string stored = PlayerRecord::GetString(PlayerRecord::SkinKey(carName));
    if (StickerNamed(stored)) {
        PutOnBody(stored);
    } else if (!stored.empty() && stored != kNoSticker) {
        Log::Warning("ColorChanger: the stored sticker \"" + stored + "\" of " + carName +
                     " names no sticker; none is applied");
    }
}

void ColorChanger::ApplyBody(const Color& color) {
    // Choosing a body colour drops the stored sticker, even when there is no material to colour.
    // The colour itself is not written.
    PlayerRecord::SetString(PlayerRecord::SkinKey(carName), kNoSticker);
    if (BodyMat) {
        BodyMat->set_color(color);
    }
}

// Leaves the record alone, so a tint never affects the stored sticker.
void ColorChanger::ApplyWindow(const Color& color) {
    if (GlassMat) {
        GlassMat->set_color(color);
    }
}

void ColorChanger::ApplyBlack() {
    ApplyBody(Color::FromBytes(0, 0, 0, 255));
}
void ColorChanger::ApplyGreen() {
    ApplyBody(Color::FromBytes(25, 101, 0, 255));
}
void ColorChanger::ApplyOrange() {
    ApplyBody(Color::FromBytes(152, 64, 0, 255));
}
// Also the base that ApplyStickerDirectly sets under each sticker, so changing this grey changes
// how the stickers look.
void ColorChanger::ApplyWhite() {
    ApplyBody(Color::FromBytes(154, 154, 154, 255));
}
void ColorChanger::ApplyYellow() {
    ApplyBody(Color::FromBytes(132, 135, 4, 255));
}
void ColorChanger::ApplyBlue() {
    ApplyBody(Color::FromBytes(3, 101, 178, 255));
}
void ColorChanger::ApplyRed() {
    ApplyBody(Color::FromBytes(132, 4, 4, 255));
}

// The tints share alpha 76, about 0.3 of 255, which keeps the glass see-through.
void ColorChanger::ApplyBlack_Window() {
    ApplyWindow(Color::FromBytes(0, 0, 0, 76));
}
void ColorChanger::ApplyGreen_Window() {
    ApplyWindow(Color::FromBytes(57, 162, 24, 76));
}
void ColorChanger::ApplyOrange_Window() {
    ApplyWindow(Color::FromBytes(217, 109, 30, 76));
}
void ColorChanger::ApplyWhite_Window() {
    ApplyWindow(Color::FromBytes(236, 236, 236, 76));
}
void ColorChanger::ApplyYellow_Window() {
    ApplyWindow(Color::FromBytes(198, 202, 7, 76));
}
void ColorChanger::ApplyBlue_Window() {
    ApplyWindow(Color::FromBytes(7, 129, 224, 76));
}
void ColorChanger::ApplyRed_Window() {
    ApplyWindow(Color::FromBytes(162, 24, 24, 76));
}

void ColorChanger::ApplyStickerDirectly(const std::string& name) {
    // Has to come before the name is stored, because it writes "null" to the same key. Picking
    // Sticker2 takes the entry to "null" and then to "Sticker2"; if the texture fails, it stays
    // "null" and the body keeps this white.
    ApplyWhite();
    // The sticker does not wait for the advertisement; a scene without the ads manager skips it.
    if (AdsManager::instance) {
        AdsManager::instance->ShowVideoAd();
    }
    if (PutOnBody(name)) {
        PlayerRecord::SetString(PlayerRecord::SkinKey(carName), name);
    }
}

void ColorChanger::ApplySticker_Default() {
    ApplyStickerDirectly("Sticker_Default");
}
void ColorChanger::ApplySticker0() {
    ApplyStickerDirectly("Sticker0");
}
void ColorChanger::ApplySticker1() {
    ApplyStickerDirectly("Sticker1");
}
void ColorChanger::ApplySticker2() {
    ApplyStickerDirectly("Sticker2");
}
void ColorChanger::ApplySticker3() {
    ApplyStickerDirectly("Sticker3");
}
void ColorChanger::ApplySticker4() {
    ApplyStickerDirectly("Sticker4");
}
void ColorChanger::ApplySticker5() {
    ApplyStickerDirectly("Sticker5");
}
void ColorChanger::ApplySticker6() {
    ApplyStickerDirectly("Sticker6");
}

// Only remembers the name, unchecked; nothing is shown or stored here. PickedSticker later hands
// it out.
void ColorChanger::SelectTheSticker(std::string sticker) {
    SelectedSticker = std::move(sticker);
}

// Without an ads manager this does nothing, whereas the direct sticker operations still apply
// their sticker.
void ColorChanger::PlayRewardedVideo() {
    if (AdsManager::instance) {
        AdsManager::instance->ShowRewardedVideo();
    }
}

CD_REGISTER(ColorChanger)

} // namespace cd

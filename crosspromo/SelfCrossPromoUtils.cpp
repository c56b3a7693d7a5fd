/*
 * Names the cache files the catalogue keeps in the app's persistent data folder, reads icons back
 * from them and opens store pages. An icon is known only by its place in the list: GetSprite(2)
 * reads SelfCrossPromo_2.png, decodes it and returns a copy, or null if the file cannot be read or
 * decoded.
 */
#include "crosspromo/SelfCrossPromoUtils.h"

#include "ads/BuildSettings.h"
#include "platform/app/Application.h"
#include "platform/runtime/Log.h"
#include "platform/web/Files.h"
#include "platform/web/Picture.h"
#include "platform/web/WebRules.h"

namespace cd {

std::string SelfCrossPromoUtils::GetSettingsFilePath() {
    return Files::Combine(Application::persistentDataPath(), kSettingsFile).string();
}

bool SelfCrossPromoUtils::ConfigFileExists() {
    return Files::Exists(GetSettingsFilePath());
}

std::string SelfCrossPromoUtils::GetImagePath(int index) {
    return Files::Combine(Application::persistentDataPath(),
                          "SelfCrossPromo_" + std::to_string(index) + ".png")
        .string();
}

std::shared_ptr<Texture> SelfCrossPromoUtils::LoadPNG(const std::string& filePath) {
    // The 4 MiB cap applies to the file as stored, before decoding.
    auto bytes = Files::ReadAllBytes(filePath, kMaxIconBytes);
    if (!bytes) {
        return nullptr;
    }
    std::string error;
    return Picture::Decode(*bytes, error);
}

std::shared_ptr<Texture> SelfCrossPromoUtils::SpriteFromTex2d(const std::shared_ptr<Texture>& tex) {
    if (!tex) {
        return nullptr;
    }
    return std::make_shared<Texture>(*tex);
}

std::shared_ptr<Texture> SelfCrossPromoUtils::GetSprite(int index) {
    return SpriteFromTex2d(LoadPNG(GetImagePath(index)));
}

std::string SelfCrossPromoUtils::StorePageOf(const std::string& packageId) {
    // Without a configured base page the result is empty; otherwise the encoded id is appended, so
    // the base text must end where the id belongs.
    std::string base = BuildSettings::Text("StoreDetailsPage");
    return base.empty() ? "" : base + BuildSettings::QueryEncoded(packageId);
}

bool SelfCrossPromoUtils::OpenAddress(const std::string& url) {
    if (!WebRules::IsOpenable(url)) {
        Log::Warning("Not opening \"" + url + "\": only web and store pages are opened");
        return false;
    }
    Application::OpenURL(url);
    return true;
}

} // namespace cd

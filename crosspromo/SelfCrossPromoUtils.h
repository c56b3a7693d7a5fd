#pragma once

#include <memory>
#include <string>

#include "platform/render/Texture.h"

namespace cd {

// The file and path conventions of the catalogue's caches, in the app's data folder.
class SelfCrossPromoUtils {
public:
    static constexpr const char* kSettingsFile = "Zentil_SelfCrossPromo.json";
    static constexpr size_t kMaxDescriptorBytes = 1 << 20;
    static constexpr size_t kMaxIconBytes = 4 << 20;

    static std::string GetSettingsFilePath();
    static bool ConfigFileExists();
    static std::string GetImagePath(int index);
    // Null when the file is missing, over its cap or not a picture.
    static std::shared_ptr<Texture> LoadPNG(const std::string& filePath);
    // A copy of the picture, as the image shows it.
    static std::shared_ptr<Texture> SpriteFromTex2d(const std::shared_ptr<Texture>& tex);
    static std::shared_ptr<Texture> GetSprite(int index);

    // The store's details page of a package id.
    static std::string StorePageOf(const std::string& packageId);
    // Hands the address to the system's opener when it is a web page or a store page; anything
    // else is refused with a warning.
    static bool OpenAddress(const std::string& url);
};

} // namespace cd

#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/render/Texture.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/Math.h"

namespace cd {

// How a surface is drawn: a shader name and its named properties. Colours and textures are
// looked up by property name; "_Color" is the main colour and "_MainTex" the main texture.
//
// Materials are shared: every renderer and projector that names a material holds the same
// one, so a change shows on all of them. Instantiate() makes a private copy (what a renderer
// does when the game asks for its own material).
//
// File: assets/materials/<name>.json, every key optional:
//   {"shader": "Standard", "colors": {"_Color": [r, g, b, a]}, "floats": {"_Glossiness": 0.5},
//    "textures": {"_MainTex": "CarBody"}}
// with colours as 0..1 fractions (alpha defaults to 1) and textures by asset name.
class Material : public Asset {
public:
    static constexpr const char* kKind = "materials";
    static std::shared_ptr<Material> LoadAsset(const std::filesystem::path& root,
                                               const std::string& name, std::string& error);
    // A material from the file's JSON text; `source` names it in errors.
    static std::shared_ptr<Material> FromJson(std::string_view text, const std::string& source,
                                              std::string& error);
    static std::shared_ptr<Material> Create(std::string name, std::string shader = "Standard");

    std::string name;
    std::string shader = "Standard";

    std::shared_ptr<Material> Instantiate() const;

    bool HasProperty(std::string_view property) const;
    // A colour property that was never set reads clear (0, 0, 0, 0).
    Color GetColor(std::string_view property) const;
    void SetColor(std::string_view property, const Color& value);
    float GetFloat(std::string_view property) const;
    void SetFloat(std::string_view property, float value);
    std::shared_ptr<Texture> GetTexture(std::string_view property) const;
    void SetTexture(std::string_view property, std::shared_ptr<Texture> texture);

    Color color() const { return GetColor("_Color"); }
    void set_color(const Color& value) { SetColor("_Color", value); }
    std::shared_ptr<Texture> mainTexture() const { return GetTexture("_MainTex"); }
    void set_mainTexture(std::shared_ptr<Texture> texture) {
        SetTexture("_MainTex", std::move(texture));
    }

    const std::map<std::string, Color, std::less<>>& colors() const { return colors_; }
    const std::map<std::string, float, std::less<>>& floats() const { return floats_; }
    const std::map<std::string, std::shared_ptr<Texture>, std::less<>>& textures() const {
        return textures_;
    }
    // Grows with every change, so the renderer knows when to upload again.
    uint32_t version() const { return version_; }

private:
    std::map<std::string, Color, std::less<>> colors_;
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, std::shared_ptr<Texture>, std::less<>> textures_;
    uint32_t version_ = 1;
};

} // namespace cd

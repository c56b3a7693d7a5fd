#include "platform/render/Material.h"

#include <nlohmann/json.hpp>

namespace cd {
namespace {

bool ReadColor(const Json& j, Color& out) {
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) {
        return false;
    }
    float c[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) {
            return false;
        }
        c[i] = j[i].get<float>();
    }
    out = Color(c[0], c[1], c[2], c[3]);
    return true;
}

bool Fail(std::string& error, const std::string& source, const std::string& what) {
    error = source + ": " + what;
    return false;
}

bool ReadColors(const Json& j, Material& m, const std::string& source, std::string& error) {
    for (const auto& [key, value] : j.items()) {
        Color c;
        if (!ReadColor(value, c)) {
            return Fail(error, source, "colors." + key + " is not [r, g, b] or [r, g, b, a]");
        }
        m.SetColor(key, c);
    }
    return true;
}

bool ReadFloats(const Json& j, Material& m, const std::string& source, std::string& error) {
    for (const auto& [key, value] : j.items()) {
        if (!value.is_number()) {
            return Fail(error, source, "floats." + key + " is not a number");
        }
        m.SetFloat(key, value.get<float>());
    }
    return true;
}

bool ReadTextures(const Json& j, Material& m, const std::string& source, std::string& error) {
    for (const auto& [key, value] : j.items()) {
        if (!value.is_string()) {
            return Fail(error, source, "textures." + key + " is not a texture name");
        }
        m.SetTexture(key, AssetDatabase::Load<Texture>(value.get<std::string>()));
    }
    return true;
}

bool ReadSection(const Json& doc, const char* key, Material& m, const std::string& source,
                 std::string& error,
                 bool (*read)(const Json&, Material&, const std::string&, std::string&)) {
    if (!doc.contains(key)) {
        return true;
    }
    if (!doc[key].is_object()) {
        return Fail(error, source, std::string(key) + " is not an object");
    }
    return read(doc[key], m, source, error);
}

} // namespace

std::shared_ptr<Material> Material::Create(std::string name, std::string shader) {
    auto m = std::make_shared<Material>();
    m->name = std::move(name);
    m->shader = std::move(shader);
    m->SetColor("_Color", Color::white());
    return m;
}

std::shared_ptr<Material> Material::FromJson(std::string_view text, const std::string& source,
                                             std::string& error) {
    Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = source + ": not a JSON object";
        return nullptr;
    }
    for (const auto& [key, value] : doc.items()) {
        if (key != "shader" && key != "colors" && key != "floats" && key != "textures") {
            error = source + ": unknown key \"" + key + "\"";
            return nullptr;
        }
    }
    auto m = Create("", doc.value("shader", std::string("Standard")));
    if (!ReadSection(doc, "colors", *m, source, error, ReadColors) ||
        !ReadSection(doc, "floats", *m, source, error, ReadFloats) ||
        !ReadSection(doc, "textures", *m, source, error, ReadTextures)) {
        return nullptr;
    }
    return m;
}

std::shared_ptr<Material> Material::LoadAsset(const std::filesystem::path& root,
                                              const std::string& name, std::string& error) {
    std::filesystem::path file = root / kKind / (name + ".json");
    auto text = AssetDatabase::ReadText(file);
    if (!text) {
        error = "no material file " + file.string();
        return nullptr;
    }
    auto m = FromJson(*text, file.string(), error);
    if (m) {
        m->name = name;
    }
    return m;
}

std::shared_ptr<Material> Material::Instantiate() const {
    auto copy = std::make_shared<Material>();
    copy->name = name + " (Instance)";
    copy->shader = shader;
    copy->colors_ = colors_;
    copy->floats_ = floats_;
    copy->textures_ = textures_;
    return copy;
}

bool Material::HasProperty(std::string_view property) const {
    return colors_.contains(property) || floats_.contains(property) || textures_.contains(property);
}

Color Material::GetColor(std::string_view property) const {
    auto it = colors_.find(property);
    return it == colors_.end() ? Color::clear() : it->second;
}

void Material::SetColor(std::string_view property, const Color& value) {
    auto it = colors_.find(property);
    if (it == colors_.end()) {
        colors_.emplace(std::string(property), value);
    } else {
        it->second = value;
    }
    ++version_;
}

float Material::GetFloat(std::string_view property) const {
    auto it = floats_.find(property);
    return it == floats_.end() ? 0.0f : it->second;
}

void Material::SetFloat(std::string_view property, float value) {
    auto it = floats_.find(property);
    if (it == floats_.end()) {
        floats_.emplace(std::string(property), value);
    } else {
        it->second = value;
    }
    ++version_;
}

std::shared_ptr<Texture> Material::GetTexture(std::string_view property) const {
    auto it = textures_.find(property);
    return it == textures_.end() ? nullptr : it->second;
}

void Material::SetTexture(std::string_view property, std::shared_ptr<Texture> texture) {
    auto it = textures_.find(property);
    if (it == textures_.end()) {
        textures_.emplace(std::string(property), std::move(texture));
    } else {
        it->second = std::move(texture);
    }
    ++version_;
}

} // namespace cd

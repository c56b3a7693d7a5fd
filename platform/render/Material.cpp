/*
 * Builds materials from JSON text or from defaults, and keeps their colours, floats and textures
 * in three maps keyed by property name. Loading runs from LoadAsset through FromJson, which starts
 * from Create's defaults and lets each section of the file overwrite them through the same setters
 * the game uses. The first error ends the load with a null result and a message, and the
 * half-filled material is dropped. Each setter call raises the version.
 */
#include "platform/render/Material.h"

#include "platform/runtime/JsonFile.h"

namespace cd {
namespace {

bool ReadColor(const Json& j, Color& out, JsonFileContext& ctx) {
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) {
        ctx.Fail("not [r, g, b] or [r, g, b, a]");
        return false;
    }
    // Alpha starts at 1, so [0.2, 0.4, 0.6] becomes (0.2, 0.4, 0.6, 1). `out` is written even when
    // a number fails to convert, so callers must go by the return value.
    float c[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < j.size() && !ctx.failed(); ++i) {
        detail::JsonToFloat(c[i], j[i], ctx);
    }
    out = Color(c[0], c[1], c[2], c[3]);
    return !ctx.failed();
}

bool ReadColors(const Json& j, Material& m, JsonFileContext& ctx) {
    for (const auto& [key, value] : j.items()) {
        JsonField field(ctx, key);
        Color c;
        if (!ReadColor(value, c, ctx)) {
            return false;
        }
        m.SetColor(key, c);
    }
    return true;
}

bool ReadFloats(const Json& j, Material& m, JsonFileContext& ctx) {
    for (const auto& [key, value] : j.items()) {
        JsonField field(ctx, key);
        float number = 0;
        detail::JsonToFloat(number, value, ctx);
        if (ctx.failed()) {
            return false;
        }
        m.SetFloat(key, number);
    }
    return true;
}

bool ReadTextures(const Json& j, Material& m, JsonFileContext& ctx) {
    for (const auto& [key, value] : j.items()) {
        JsonField field(ctx, key);
        std::string texture;
        detail::JsonToString(texture, value, ctx);
        if (ctx.failed()) {
            return false;
        }
        m.SetTexture(key, AssetDatabase::Load<Texture>(texture));
    }
    return true;
}

// A section that is absent counts as success and leaves the material as it was; one that is
// present must be an object before `read` walks its entries.
bool ReadSection(const Json& doc, const char* key, Material& m, JsonFileContext& ctx,
                 bool (*read)(const Json&, Material&, JsonFileContext&)) {
    const Json* section = JsonMember(doc, key);
    if (!section) {
        return true;
    }
    JsonField field(ctx, key);
    if (!section->is_object()) {
        ctx.Fail("not an object");
        return false;
    }
    return read(*section, m, ctx);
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
    JsonFileContext ctx(source);
    Json doc;
    if (!ctx.ParseObject(text, doc)) {
        error = ctx.error();
        return nullptr;
    }
    for (const auto& [key, value] : doc.items()) {
        // A misspelt key such as "color" fails the load instead of being silently ignored.
        if (key != "shader" && key != "colors" && key != "floats" && key != "textures") {
            error = source + ": unknown key \"" + key + "\"";
            return nullptr;
        }
    }
    std::string shader = "Standard";
    if (const Json* named = JsonMember(doc, "shader")) {
        JsonField field(ctx, "shader");
        detail::JsonToString(shader, *named, ctx);
    }
    // Create has already set "_Color" to white, so a file without that colour gives a white
    // material rather than a clear one. The name stays empty until LoadAsset fills it in.
    auto m = Create("", shader);
    if (ctx.failed() || !ReadSection(doc, "colors", *m, ctx, ReadColors) ||
        !ReadSection(doc, "floats", *m, ctx, ReadFloats) ||
        !ReadSection(doc, "textures", *m, ctx, ReadTextures)) {
        error = ctx.error();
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
    // The maps are copied but the textures in them are still shared with the original. The version
    // isn't carried over: the copy starts again at 1, so versions only compare within one
    // material.
    auto copy = std::make_shared<Material>();
    copy->name = name + " (Instance)";
    copy->shader = shader;
    copy->colors_ = colors_;
    copy->floats_ = floats_;
    copy->textures_ = textures_;
    return copy;
}

bool Material::HasProperty(std::string_view property) const {
    // This tells an unset property from one set to its default: after SetTexture with null the
    // entry exists and this is true, though GetTexture returns null in both cases.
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
    // The version rises even when the new value equals the old one.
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

#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/runtime/ValueType.h"

namespace cd {

// A shared asset: scene data names it and every user holds the same instance, so changing a
// material changes every object that uses it.
class Asset {
public:
    virtual ~Asset() = default;
    const std::string& assetName() const { return assetName_; }

private:
    friend class AssetDatabase;
    std::string assetName_;
};

// Loads assets by name from the asset folder, each kind from its own sub-folder, once.
// An asset type declares `static constexpr const char* kKind` and
// `static std::shared_ptr<A> LoadAsset(const std::filesystem::path& folder,
//                                      const std::string& name, std::string& error)`.
class AssetDatabase {
public:
    static void SetRoot(std::filesystem::path root);
    static const std::filesystem::path& Root();
    static std::filesystem::path PathOf(std::string_view folder, std::string_view file);
    static std::optional<std::string> ReadText(const std::filesystem::path& file);

    template <class A> static std::shared_ptr<A> Load(const std::string& name, std::string& error) {
        std::string key = std::string(A::kKind) + "/" + name;
        if (auto cached = Find(key)) {
            return std::static_pointer_cast<A>(cached);
        }
        std::shared_ptr<A> asset = A::LoadAsset(Root(), name, error);
        if (asset) {
            Store(key, name, asset);
        }
        return asset;
    }
    template <class A> static std::shared_ptr<A> Load(const std::string& name) {
        std::string error;
        return Load<A>(name, error);
    }
    // Registers an asset made in code (generated sounds, built-in meshes).
    template <class A> static void Add(const std::string& name, std::shared_ptr<A> asset) {
        Store(std::string(A::kKind) + "/" + name, name, std::move(asset));
    }
    static void Clear();

private:
    static std::shared_ptr<Asset> Find(const std::string& key);
    static void Store(const std::string& key, const std::string& name,
                      std::shared_ptr<Asset> asset);
};

// A template: an immutable object hierarchy from assets/templates/<name>.json, copied by
// Instantiate.
class Prefab : public Asset {
public:
    static constexpr const char* kKind = "templates";
    static std::shared_ptr<Prefab> LoadAsset(const std::filesystem::path& root,
                                             const std::string& name, std::string& error);
    ~Prefab() override;

    const Json& Data() const { return *data_; }
    const std::string& File() const { return file_; }

private:
    std::unique_ptr<Json> data_;
    std::string file_;
};

// Text and JSON resources loaded by name from assets/resources (build settings, catalogues).
class TextResource : public Asset {
public:
    static constexpr const char* kKind = "resources";
    static std::shared_ptr<TextResource> LoadAsset(const std::filesystem::path& root,
                                                   const std::string& name, std::string& error);
    std::string text;
};

template <class A>
struct ValueTraits<std::shared_ptr<A>, std::enable_if_t<std::is_base_of_v<Asset, A>>> {
    static constexpr bool kReference = false;
    static std::string Name() { return A::kKind; }
    static bool IsEmpty(const std::shared_ptr<A>& v) { return !v; }
    static void FromJson(std::shared_ptr<A>& d, const Json& j, LoadContext& c) {
        d.reset();
        std::string name;
        if (detail::JsonIsNull(j) || !detail::JsonAsPath(j, name, c)) {
            return;
        }
        std::string error;
        d = AssetDatabase::Load<A>(name, error);
        if (!d) {
            c.Fail("cannot load " + std::string(A::kKind) + " asset \"" + name + "\": " + error);
        }
    }
    static std::string ToText(const std::shared_ptr<A>& v) { return v ? v->assetName() : "null"; }
    static bool FromText(std::shared_ptr<A>& d, std::string_view t, std::string& e) {
        if (t == "null" || t.empty()) {
            d.reset();
            return true;
        }
        d = AssetDatabase::Load<A>(std::string(t), e);
        return d != nullptr;
    }
    static void Copy(std::shared_ptr<A>& dst, const std::shared_ptr<A>& src, const CloneMap&) {
        dst = src;
    }
};

} // namespace cd

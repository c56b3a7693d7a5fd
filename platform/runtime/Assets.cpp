/*
 * Keeps one process-wide asset root and a cache of shared assets keyed by "kind/name". The Load
 * template in the header asks Find first, calls the type's LoadAsset only on a miss and hands a
 * successful result to Store, so a failed load is not cached and is tried again next time. The two
 * loaders here read their files through ReadText and report failure with a null pointer and a
 * message in error.
 */
#include "platform/runtime/Assets.h"

#include <fstream>
#include <sstream>
#include <unordered_map>

#include "platform/runtime/Json.h"

namespace cd {
namespace {

struct AssetState {
    std::filesystem::path root = CD_DEFAULT_ASSETS_DIR;
    std::unordered_map<std::string, std::shared_ptr<Asset>> cache;
};

// Built on first call, so assets can be added during static initialisation, before main runs.
AssetState& State() {
    static AssetState state;
    return state;
}

} // namespace

// The cache is keyed by name, not by full path, so it must be emptied here or names would still
// give assets from the old root. Users holding a shared_ptr keep their old instance.
void AssetDatabase::SetRoot(std::filesystem::path root) {
    State().root = std::move(root);
    State().cache.clear();
}

const std::filesystem::path& AssetDatabase::Root() {
    return State().root;
}

std::filesystem::path AssetDatabase::PathOf(std::string_view folder, std::string_view file) {
    return Root() / std::string(folder) / std::string(file);
}

std::optional<std::string> AssetDatabase::ReadText(const std::filesystem::path& file) {
    std::error_code ec;
    // The error_code overload reports a file system failure as false instead of throwing.
    // Requiring a regular file also turns away folders, which matters to TextResource, whose first
    // try adds no extension.
    if (!std::filesystem::is_regular_file(file, ec)) {
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void AssetDatabase::Clear() {
    State().cache.clear();
}

std::shared_ptr<Asset> AssetDatabase::Find(const std::string& key) {
    auto& cache = State().cache;
    auto it = cache.find(key);
    return it == cache.end() ? nullptr : it->second;
}

void AssetDatabase::Store(const std::string& key, const std::string& name,
                          std::shared_ptr<Asset> asset) {
    // The name is stamped before the move leaves asset empty. Storing under a key already in use
    // replaces the cached entry.
    asset->assetName_ = name;
    State().cache[key] = std::move(asset);
}

Prefab::~Prefab() = default;

std::shared_ptr<Prefab> Prefab::LoadAsset(const std::filesystem::path& root,
                                          const std::string& name, std::string& error) {
    std::filesystem::path file = root / kKind / (name + ".json");
    auto text = AssetDatabase::ReadText(file);
    if (!text) {
        error = "no template file " + file.string();
        return nullptr;
    }
    auto prefab = std::make_shared<Prefab>();
    prefab->file_ = file.string();
    prefab->data_ = std::make_unique<Json>();
    if (std::string parseError; !ParseJson(*text, *prefab->data_, parseError)) {
        error = file.string() + ": " + parseError;
        return nullptr;
    }
    return prefab;
}

std::shared_ptr<TextResource> TextResource::LoadAsset(const std::filesystem::path& root,
                                                      const std::string& name, std::string& error) {
    std::filesystem::path folder = root / kKind;
    // The first match wins: "shop" tries shop, shop.json, then shop.txt, while "shop.json" matches
    // at once.
    for (const char* ext : {"", ".json", ".txt"}) {
        if (auto text = AssetDatabase::ReadText(folder / (name + ext))) {
            auto resource = std::make_shared<TextResource>();
            resource->text = std::move(*text);
            return resource;
        }
    }
    error = "no resource named " + name + " in " + folder.string();
    return nullptr;
}

} // namespace cd

/*
 * Fetches text resources through AssetDatabase, as the shared object or as a copied string, with
 * nullopt for a missing one.
 */
#include "platform/app/Resources.h"

namespace cd {

std::shared_ptr<TextResource> Resources::Load(const std::string& name) {
    return AssetDatabase::Load<TextResource>(name);
}

std::optional<std::string> Resources::LoadText(const std::string& name) {
    auto resource = Load(name);
    if (!resource) {
        return std::nullopt;
    }
    return resource->text;
}

} // namespace cd

#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/runtime/Assets.h"

namespace cd {

// The game's built-in resources by name (assets/resources/<name>, .json or .txt): settings
// resources and catalogues that ship with the game.
class Resources {
public:
    // Null when there is no such resource.
    static std::shared_ptr<TextResource> Load(const std::string& name);
    static std::optional<std::string> LoadText(const std::string& name);
};

} // namespace cd

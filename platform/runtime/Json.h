#pragma once

// The game's JSON reader and writer: text parsed into nodes addressed by key and position, and
// records written back by field name. Game code includes this rather than the library.
#include <nlohmann/json.hpp>

namespace cd {
using Json = nlohmann::json;
} // namespace cd

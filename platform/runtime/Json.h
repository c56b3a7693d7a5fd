#pragma once

// The game's JSON reader and writer: text parsed into nodes addressed by key and position, and
// records written back by field name. Game code includes this rather than the library.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace cd {
using Json = nlohmann::json;

// Deeper nesting than any file of ours needs; the bound keeps every walk over a parsed value
// (printing, copying, comparing) far from the end of the stack.
inline constexpr int kJsonDepthLimit = 200;

// Parses `text`, refusing nesting deeper than kJsonDepthLimit and numbers too large for a
// double. Never throws: on failure `out` is null and `error` says why.
bool ParseJson(std::string_view text, Json& out, std::string& error);

// A short excerpt of a value for messages: at most about `maxChars` characters, however large
// or deeply nested the value is.
std::string JsonExcerpt(const Json& j, size_t maxChars = 40);

// The member `key` of an object, or null when `j` is not an object or has no such member.
const Json* JsonMember(const Json& j, std::string_view key);

} // namespace cd
